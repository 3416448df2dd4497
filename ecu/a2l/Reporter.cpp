#include "ecu/a2l/Reporter.h"

#include "ecu/a2l/Error.h"

namespace A2L {

void ThrowingReporter::report(const Report& report)
{
    // Signed comparison on purpose: negative codes are errors too.
    if (report.code != 0 && report.code < 4000)
        throw ReporterError(report);
}

} // namespace A2L
