#include "core/foundation/ui/ExceptionReporter.h"

#include "core/foundation/base/Logger.h"

#include <utility>

namespace korr::ui {

namespace {

ExceptionReporter& installedReporter()
{
    static ExceptionReporter reporter;
    return reporter;
}

} // namespace

void reportException(const std::exception& e)
{
    String text;
    try {
        text = String::fromUtf8(e.what());
        if (const ExceptionReporter& reporter = installedReporter()) {
            reporter(text);
            return;
        }
    } catch (const std::exception& failure) {
        logging::logError("reportException: the reporter failed: ", failure.what());
    } catch (...) {
        logging::logError("reportException: the reporter failed");
    }
    try {
        logging::logError(text);
    } catch (...) {
    }
}

ExceptionReporter setExceptionReporter(ExceptionReporter reporter)
{
    return std::exchange(installedReporter(), std::move(reporter));
}

} // namespace korr::ui
