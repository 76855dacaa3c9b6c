#pragma once

// The singleton frame lives below the options store, which needs it too.
#include "platform/os/KVSingleton.h"
