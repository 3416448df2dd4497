#pragma once
// vellora::IProcessLogDelegate: what a long log operation (validating or
// processing an ECU internal log) reports to and asks of its owner. The
// operation calls it on its own thread; the owner hands the calls on to the
// thread that needs them.
#include "core/foundation/base/String.h"

namespace vellora {

class IProcessLogDelegate
{
public:
    virtual ~IProcessLogDelegate() = default;
    // Polled between steps: false asks the operation to stop at its next
    // check.
    virtual bool keepGoing() = 0;
    // A progress text.
    virtual void message(const korr::String& text) = 0;
    // A fraction from 0.0 to 1.0.
    virtual void progress(double fraction) = 0;
};

} // namespace vellora
