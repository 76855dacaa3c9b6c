#pragma once

#include "src/common/KVGlobalFunc.h"

// Programming errors of the project history and of the tables' hooks into it
// (fixed English texts).
class EProjectHistory : public EKVError {
public:
    using EKVError::EKVError;
};
