#pragma once

// The registry seam lives below the options store, which needs it too.
#include "platform/os/KVRegistry.h"
