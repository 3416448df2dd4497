#include "analysis/logs/LogFileKind.h"

#include "analysis/logs/StfFormat.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/streams/Stream.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstring>

namespace lumo {

namespace {

constexpr std::uint32_t kHeaderBytes = 64;
constexpr std::uint64_t kCommaTestLimit = 1048576;
constexpr std::uint32_t kCommaTestMinimumLines = 128;
constexpr std::uint16_t kLastTypeCode = 33;

bool bytesAre(const std::uint8_t* bytes, std::size_t at, const char* text)
{
    return std::memcmp(bytes + at, text, std::strlen(text)) == 0;
}

bool equalsIgnoringCase(const std::string& text, const char* other)
{
    const std::size_t n = std::strlen(other);
    if (text.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i];
        if (a != other[i])
            return false;
    }
    return true;
}

} // namespace

korr::String LogFileFormat::dialogFilter() const
{
    return korr::String(korr::translate("%0 Files (*.%1)|*.%1")).arg(name).arg(extension);
}

const std::vector<LogFileFormat>& logFileFormats()
{
    static const std::vector<LogFileFormat> formats = {
        {logkind::StfBranded, "daq", "NUV DAQ Log"},
        {logkind::Stf, "stf", "STF Log"},
        {logkind::ItLog, "itlog", "ITLog"},
        {logkind::ItLog, "ellog", "ELLog"},
        {logkind::ItLog, "log", "Log"},
        {logkind::KorrLog, "korrlog", "KORR Log"},
        {logkind::Qlo, "qlo", "QLO Log"},
        {logkind::NuvLog, "nuvlog", "NUV Log"},
        {logkind::NuvPcLog, "nuvvlog", "NUV PC Log"},
        {logkind::MarquelQzt, "qzt", "Marquel QZT Log"},
        {logkind::JevLog, "JevLog", "JEV Log"},
        {logkind::JevPcLog, "JevPcLog", "JEV PC Log"},
    };
    return formats;
}

LogFileKind kindByExtension(const korr::String& path)
{
    if (path.empty())
        return logkind::Unknown;
    const korr::String extension = korr::extensionText(path).lower();
    if (extension.empty())
        return logkind::Unknown;
    for (const LogFileFormat& format : logFileFormats())
        if (format.extension == extension)
            return format.kind;
    return logkind::Unknown;
}

LogFileKind detectLogFileKind(const korr::String& path)
{
    if (const LogFileKind kind = kindByExtension(path); kind != logkind::Unknown)
        return kind;
    return LogFileSniffer(path).kind;
}

bool isCommaSeparatedText(korr::TStream& stream)
{
    stream.seek(0, korr::TStream::FromStart);
    const std::uint64_t size = std::min(stream.size(), kCommaTestLimit);
    std::vector<std::uint8_t> bytes(std::size_t(size), 0);
    if (!bytes.empty())
        stream.read(bytes.data(), std::uint32_t(bytes.size()));
    std::uint32_t lines = 0;
    std::uint32_t commaLines = 0;
    bool comma = false;
    for (std::uint8_t byte : bytes) {
        if (byte == '\n') {
            ++lines;
            if (comma)
                ++commaLines;
            comma = false;
        } else if (byte == ',') {
            comma = true;
        }
    }
    return lines > kCommaTestMinimumLines && double(commaLines) / double(lines) > 0.5;
}

std::uint16_t storeTypeCode(const Zephrin5::Item& root)
{
    std::uint16_t code = 0;
    const std::uint32_t count = ZP5_getTypeList(root.handle(), nullptr, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t tid = ZP5_getTypeListItem(root.handle(), i);
        if (tid == stf::TID_INPUT_GROUP || tid < 1 || tid > kLastTypeCode)
            continue;
        code = tid;
        if (tid == kLastTypeCode)
            break;
    }
    return code;
}

LogFileSniffer::LogFileSniffer(const korr::String& path)
{
    detect(path);
}

LogFileSniffer::LogFileSniffer(const Zephrin5::Session& session)
{
    classifyStore(session);
}

void LogFileSniffer::detect(const korr::String& path)
{
    korr::TFileStream file(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare |
                                     korr::TFileStream::ModeOpenRead);
    std::uint8_t header[kHeaderBytes];
    file.read(header, kHeaderBytes);
    if (bytesAre(header, 0, "ZEPHRIN")) {
        Zephrin5::Session session;
        file.seek(0, korr::TStream::FromStart);
        ZP5_IoOptions source{};
        source.flags = ZP5_IO_FILE | ZP5_IO_STREAMED;
        source.fd = file.handle().fd();
        int result = ZP5_open(session.handle(), &source);
        if (result == ZP5_E_ACCESS_DENIED) {
            // A protected store opens with the store password of the format.
            const std::string password = stf::stfStorePassword();
            const ZP5_Option key{ZP5_OPTION_ACCESS_KEY, password.size(), password.data()};
            source.optionCount = 1;
            source.options = &key;
            result = ZP5_open(session.handle(), &source);
        }
        if (result == ZP5_OK)
            classifyStore(session);
    } else if (bytesAre(header, 36, "KORR COMPOUND FILE")) {
        if (korr::hasExtension(path, "nuvvlog"))
            kind = logkind::NuvPcLog;
        else if (korr::hasExtension(path, "jevpclog"))
            kind = logkind::JevPcLog;
        else
            kind = logkind::Qlo;
    } else if (bytesAre(header, 0, "EL-L") || bytesAre(header, 0, "L-LE")) {
        kind = logkind::ItLog;
    } else if (isCommaSeparatedText(file)) {
        kind = logkind::CommaSeparated;
    }
    file.close();
}

void LogFileSniffer::classifyStore(const Zephrin5::Session& session)
{
    kind = logkind::Unknown;
    hasChannelList = 0;
    brand.clear();
    const Zephrin5::Item root(ZP5_getRoot(session.handle()));
    typeCode = storeTypeCode(root);
    if (typeCode == 0 || typeCode == kLastTypeCode)
        return;

    const Zephrin5::Item typeItem =
        root.childCount(typeCode) == 0 ? Zephrin5::Item() : root.child(typeCode, 0);
    hasChannelList = typeItem.handle() && typeItem.childCount(stf::TID_DATA) > 0 ? 1 : 0;

    // One byte past the identity's length tells a longer text from it.
    const std::size_t identityLength = sizeof kBrandedStoreIdentity - 1;
    const Zephrin5::Item header = root.child(stf::TID_HEADER, 0);
    bool branded = false;
    if (header.handle() && !header.isDetached())
        branded = stf::readNarrow(header, stf::VID_IDENTITY, identityLength + 1) ==
                  std::string(kBrandedStoreIdentity);

    if (typeItem.handle())
        brand = stf::readNarrow(typeItem, stf::VID_BRAND, kMaxBrandLength).value_or(std::string());
    if (!brand.empty() && !equalsIgnoringCase(brand, "korr"))
        branded = branded || equalsIgnoringCase(brand, "nuv");

    kind = (hasChannelList ? logkind::Stf : logkind::StfSetup) + (branded ? 1 : 0);
}

korr::String logFileDialogFilter(const std::vector<LogFileFormat>& formats, bool withAllFiles)
{
    korr::String patterns;
    korr::String filters;
    for (const LogFileFormat& format : formats) {
        if (!patterns.empty())
            patterns += ";";
        patterns += korr::String("*.") + format.extension;
        if (!filters.empty())
            filters += "|";
        filters += format.dialogFilter();
    }
    if (withAllFiles) {
        if (formats.size() == 1)
            return korr::String(korr::translate("%1|All Files (*)|*")).arg(filters);
        if (!filters.empty())
            return korr::String(korr::translate("Log Files (%0)|%0|%1|All Files (*)|*"))
                .arg(patterns)
                .arg(filters);
        return korr::String(korr::translate("Log Files (%0)|%0|All Files (*)|*")).arg(patterns);
    }
    if (formats.size() == 1)
        return filters;
    if (!filters.empty())
        return korr::String(korr::translate("Log Files (%0)|%0|%1")).arg(patterns).arg(filters);
    return korr::String(korr::translate("Log Files (%0)|%0")).arg(patterns);
}

korr::String logFileDialogFilter(bool withAllFiles)
{
    return logFileDialogFilter(logFileFormats(), withAllFiles);
}

LogFileFormat stfLogFormat()
{
    for (const LogFileFormat& format : logFileFormats())
        if (format.kind == logkind::Stf)
            return format;
    return LogFileFormat{};
}

korr::String stfLogFileFilter()
{
    const LogFileFormat format = stfLogFormat();
    return format.kind == logkind::Unknown ? korr::String() : format.dialogFilter();
}

} // namespace lumo
