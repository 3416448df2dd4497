#pragma once
// The failures of math evaluation: every error of the value operations and
// of the virtual machine is a MathVMException; a built-in given an argument
// it cannot take throws MathVMInvalidArgument, naming itself. Messages pass
// through the translation table before the exception is built.
#include "core/foundation/base/Exception.h"

namespace lumo {

class MathVMException : public korr::Exception
{
public:
    // The message is translated here.
    explicit MathVMException(const korr::String& message);
    MathVMException(const MathVMException&) = default;
};

class MathVMInvalidArgument : public MathVMException
{
public:
    // "Invalid argument passed to %0" with the built-in's name.
    explicit MathVMInvalidArgument(const korr::String& functionName);
    MathVMInvalidArgument(const MathVMInvalidArgument&) = default;
};

} // namespace lumo
