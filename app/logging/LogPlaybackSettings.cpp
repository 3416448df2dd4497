/*
 * Describes the two settings once as model properties and fills a plain struct from archived XML
 * by running that same description over it. The properties get their values through accessor
 * functions passed in by the caller. The parser supplies accessors on a temporary struct, lets the
 * model read the archive through them, then returns a copy.
 */
#include "app/logging/LogPlaybackSettings.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"

#include <memory>

namespace txcore {

void addLogPlaybackProperties(korr::PropertyModel& model, std::function<korr::String()> fileName,
                              std::function<void(const korr::String&)> setFileName,
                              std::function<double()> rate, std::function<void(double)> setRate)
{
    // The property id is the name looked up in the archive, so changing it makes saved settings
    // unreadable under the old name.
    korr::StringPropertyPolicy text;
    text.editorStyle = 0x200000;
    auto name = korr::makeProperty(
        text,
        korr::describeProperty(korr::String("log_file_name"),
                               korr::translate(korr::String("Log File Name")),
                               korr::translate(korr::String("Sets the log file name."))),
        [fileName] { return fileName(); },
        [setFileName](const korr::String& value) { setFileName(value); });
    model.addProperty(name.get());
    korr::RealPropertyPolicy real;
    real.editorStyle = 0x200000;
    real.setDefault(1.0);
    auto speed = korr::makeProperty(
        real,
        korr::describeProperty(korr::String("playback_rate"),
                               korr::translate(korr::String("Playback Rate")),
                               korr::translate(korr::String("Sets the playback rate."))),
        [rate] { return rate(); }, [setRate](double value) { setRate(value); });
    model.addProperty(speed.get());
}

std::optional<LogPlaybackSettings> parseLogPlaybackSettings(const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"log_transport_setup", archive);
    if (!root)
        return std::nullopt;
    // Shared ownership, because the four accessors are copied into the properties and each copy
    // must keep the struct alive.
    auto settings = std::make_shared<LogPlaybackSettings>();
    korr::PropertyModel model;
    addLogPlaybackProperties(
        model, [settings] { return settings->logFileName; },
        [settings](const korr::String& value) { settings->logFileName = value; },
        [settings] { return settings->playbackRate; },
        [settings](double value) { settings->playbackRate = value; });
    {
        // The block closes this element before the root closes. A root without it still yields a
        // result: an empty file name and rate 1.0.
        korr::ArchiveElement properties(L"properties", archive);
        if (properties)
            model.serialize(archive);
    }
    return *settings;
}

} // namespace txcore
