#include "app/help/ContextHelp.h"

#include "core/foundation/base/Logger.h"

namespace korr {

String helpTopicPage(int topic)
{
    switch (topic) {
    case 1:
        return String("/ecu/connection.html");
    case kCalibrationAspectsHelpTopic:
        return String("/calibrations/calibration-aspects.html");
    case 3:
        return String("/calibrations/virtual-potbox.html");
    case 1500:
        return String("/functions/function-editor.html");
    case kUnitsHelpTopic:
        return String("/workspace/units.html");
    case 1861:
        return String("/scripting/function-objects.html");
    default:
        return String("/index.html");
    }
}

bool showContextHelp(int topic)
{
    const auto viewer = ContextHelpHook::get();
    if (!viewer) {
        logging::logInfo(String("No help viewer for the page "), helpTopicPage(topic));
        return false;
    }
    return viewer(topic);
}

} // namespace korr
