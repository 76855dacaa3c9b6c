#pragma once

// The installation settings live below the options store, which reads its
// option-file key there.
#include "platform/os/KVInstallSettings.h"
