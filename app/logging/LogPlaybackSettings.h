#pragma once
// The log playback panel's own properties, "log_file_name" (the log file
// name) and "playback_rate" (the rate, default 1.0), defined once for the
// panel and for the reader of its settings file
// ("log_playback_settings.xml"): an element "log_transport_setup" holding
// the view's properties (an element "properties" with one element per
// property, named by its id, with its "value"), then "log_playback" with the
// log view's state.
//
// parseLogPlaybackSettings reads the two values from such a document; other
// properties and the log view's state are left to the panel. Text that is
// not XML gives a korr::Exception; a document without the root element
// gives nothing.
//
// Main thread only.
#include "core/foundation/base/String.h"

#include <functional>
#include <optional>

namespace korr {
class PropertyModel;
}

namespace txcore {

struct LogPlaybackSettings
{
    korr::String logFileName;
    double playbackRate = 1.0;
};

// Adds the two properties. Each accessor may throw
// korr::ObjectExpiredException once its owner is gone.
void addLogPlaybackProperties(korr::PropertyModel& model, std::function<korr::String()> fileName,
                              std::function<void(const korr::String&)> setFileName,
                              std::function<double()> rate, std::function<void(double)> setRate);

std::optional<LogPlaybackSettings> parseLogPlaybackSettings(const korr::String& text);

} // namespace txcore
