#include "core/foundation/ui/ExceptionReporter.h"

#include "core/foundation/base/Logger.h"

namespace korr::ui {

void reportException(const std::exception& e)
{
    String text;
    try {
        text = String::fromUtf8(e.what());
        if (const ExceptionReporter& reporter = ExceptionReporterHook::get()) {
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

} // namespace korr::ui
