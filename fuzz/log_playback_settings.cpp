// The log playback panel's settings file ("log_playback_settings.xml"): any
// bytes are either refused with an exception of the program's family or
// give the log file name and the playback rate through the panel's own
// property definitions.
#include "app/logging/LogPlaybackSettings.h"

#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const auto settings = txcore::parseLogPlaybackSettings(
            korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
        if (settings)
            (void)settings->logFileName.size();
    } catch (const korr::Exception&) {
    }
    return 0;
}
