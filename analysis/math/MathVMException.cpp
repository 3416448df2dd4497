/*
 * Turns message keys into translated exception text, the invalid-argument case going through the
 * general constructor.
 */
#include "analysis/math/MathVMException.h"

namespace lumo {

MathVMException::MathVMException(const korr::String& message)
    : korr::Exception(korr::translate(message))
{}

// The name goes in after translation, so one table entry with %0 serves every function.
MathVMInvalidArgument::MathVMInvalidArgument(const korr::String& functionName)
    : MathVMException(
          korr::String(korr::translate("Invalid argument passed to %0")).arg(functionName))
{}

} // namespace lumo
