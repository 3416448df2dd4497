#include "app/logging/LogChannelSetupFile.h"

#include "core/foundation/base/NumberText.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/values/Var.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace txcore {
namespace {

constexpr const wchar_t* kRoot = L"log_channel_setup";
constexpr const wchar_t* kChannels = L"channels";
constexpr const wchar_t* kMapping = L"mapping";

double realOf(const vellora::Var& value)
{
    return value.toDouble();
}

} // namespace

korr::String channelSetupReal(double value)
{
    char buffer[400];
    const int n = std::snprintf(buffer, sizeof buffer, "%.14f", value);
    if (n <= 0 || std::size_t(n) >= sizeof buffer)
        return korr::String("0");
    std::string text(buffer, std::size_t(n));
    korr::trimFixedDecimals(text);
    return korr::String(text.c_str());
}

void writeLogChannelSetup(korr::Archive& archive, const LogChannelMappingList& list)
{
    korr::ArchiveElement root(kRoot, archive);
    korr::ArchiveElement channels(kChannels, archive);
    for (const LogChannelMapping& mapping : list) {
        korr::ArchiveElement element(kMapping, archive);
        korr::String channel = mapping.source;
        korr::String parameter = mapping.outputName();
        korr::String m = channelSetupReal(realOf(mapping.multiplier()));
        korr::String c = channelSetupReal(realOf(mapping.offset()));
        korr::transferAttribute(archive, L"channel", channel);
        korr::transferAttribute(archive, L"parameter", parameter);
        korr::transferAttribute(archive, L"m", m);
        korr::transferAttribute(archive, L"c", c);
    }
}

std::optional<LogChannelMappingList> readLogChannelSetup(korr::Archive& archive,
                                                         const vellora::Vdf* definition)
{
    korr::ArchiveElement root(kRoot, archive);
    if (!root)
        return std::nullopt;
    korr::ArchiveElement channels(kChannels, archive);
    if (!channels)
        return std::nullopt;
    LogChannelMappingList list;
    for (korr::ArchiveElementIterator it(kMapping, archive); it.next();) {
        LogChannelMapping mapping;
        double m = 1.0;
        double c = 0.0;
        korr::transferAttribute(archive, L"channel", mapping.source);
        korr::transferAttribute(archive, L"parameter", mapping.output);
        korr::transferAttribute(archive, L"m", m);
        korr::transferAttribute(archive, L"c", c);
        mapping.setMultiplier(vellora::Var::ofDouble(m));
        mapping.setOffset(vellora::Var::ofDouble(c));
        mapping.resolve(definition);
        list.push_back(std::move(mapping));
    }
    return list;
}

korr::String logChannelSetupText(const LogChannelMappingList& list)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    archive.setPretty(true);
    writeLogChannelSetup(archive, list);
    korr::String text;
    archive.writeToString(text, true);
    return text;
}

std::optional<LogChannelMappingList> parseLogChannelSetup(const korr::String& text,
                                                          const vellora::Vdf* definition)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    return readLogChannelSetup(archive, definition);
}

void saveLogChannelSetup(const korr::String& path, const LogChannelMappingList& list)
{
    korr::ArchiveXml archive(path, korr::ArchiveWrite);
    archive.setPretty(true);
    writeLogChannelSetup(archive, list);
    archive.commit();
}

std::optional<LogChannelMappingList> loadLogChannelSetup(const korr::String& path,
                                                         const vellora::Vdf* definition)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.ToStdWstring()), error))
        return std::nullopt;
    korr::ArchiveXml archive(path, korr::ArchiveRead);
    return readLogChannelSetup(archive, definition);
}

} // namespace txcore
