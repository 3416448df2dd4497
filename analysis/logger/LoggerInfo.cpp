#include "analysis/logger/LoggerInfo.h"

#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/FlashPageGeometry.h"
#include "analysis/logs/LogNotes.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace lumo::logger {
namespace {

// Integer and decimal values are read from at most this many characters.
constexpr std::size_t kMaxNumberChars = 63;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::uint32_t readInteger(std::string_view value)
{
    value = value.substr(0, kMaxNumberChars);
    int base = 10;
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        base = 16;
        value.remove_prefix(2);
    }
    std::uint64_t number = 0;
    const auto [end, error] =
        std::from_chars(value.data(), value.data() + value.size(), number, base);
    (void)end;
    if (error == std::errc::result_out_of_range ||
        number > std::numeric_limits<std::uint32_t>::max())
        return std::numeric_limits<std::uint32_t>::max();
    if (error != std::errc())
        return 0;
    return static_cast<std::uint32_t>(number);
}

double readDecimal(std::string_view value)
{
    value = value.substr(0, kMaxNumberChars);
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number,
                                              std::chars_format::general);
    (void)end;
    if (error != std::errc() || !std::isfinite(number))
        return 0;
    return number;
}

korr::String text(std::string_view bytes)
{
    return korr::String(bytes);
}

void setField(LoggerInfo& info, std::string_view key, std::string_view value)
{
    if (key == "serial number")
        info.serialNumber = text(value);
    else if (key == "version")
        info.version = text(value);
    else if (key == "boot version")
        info.bootVersion = text(value);
    else if (key == "identity")
        info.identity = text(value);
    else if (key == "life timer")
        info.lifeTimer = readInteger(value);
    else if (key == "pagesize")
        info.pageSize = readInteger(value);
    else if (key == "eccsize")
        info.eccSize = readInteger(value);
    else if (key == "rectab max")
        info.recordTableMaximum = readInteger(value);
    else if (key == "record max")
        info.recordMaximum = readInteger(value);
    else if (key == "odometer km")
        info.odometerKm = readDecimal(value);
    else if (key == "qlr")
        info.runsFile = parseInfoBool(value);
}

void post(korr::ECCStreamMessage& sink, const korr::String& message)
{
    sink.message(message);
}

} // namespace

bool splitInfoLine(std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    key = trimmed(line.substr(0, colon));
    value = trimmed(line.substr(colon + 1));
    return true;
}

bool parseInfoBool(std::string_view text)
{
    switch (text.empty() ? '\0' : text.front()) {
    case 't':
    case 'T':
    case 'y':
    case 'Y':
        return true;
    case 'f':
    case 'F':
    case 'n':
    case 'N':
        return false;
    default:
        return readInteger(text) != 0;
    }
}

LoggerInfo parseLoggerInfo(std::string_view text)
{
    LoggerInfo info;
    bool first = true;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            info.name = korr::String(line);
            first = false;
            continue;
        }
        std::string_view key, value;
        if (!splitInfoLine(line, key, value) || value.empty())
            continue;
        setField(info, key, value);
    }
    return info;
}

void settleLoggerInfoGeometry(LoggerInfo& info, const korr::String& path,
                              korr::ECCStreamMessage& sink)
{
    // The page size first: the ECC size it needs follows from it.
    checkPageGeometry(info.pageSize, 0);
    const std::uint32_t expected = expectedEccSize(info.pageSize);
    if (info.eccSize != 0 && info.eccSize < expected) {
        post(sink, korr::String(korr::translate(
                                    "ECC size in %0 appears to be incorrect: got %1, expected %2."))
                       .arg(path)
                       .arg(static_cast<unsigned long long>(info.eccSize))
                       .arg(static_cast<unsigned long long>(expected)));
        info.eccSize = expected;
    }
    checkPageGeometry(info.pageSize, info.eccSize);
}

LoggerInfo loadLoggerInfo(const korr::String& path, korr::ECCStreamMessage& sink)
{
    post(sink, korr::translate("Reading Logger Info..."));
    korr::TFileStream file;
    if (!file.tryOpen(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare |
                                korr::TFileStream::ModeOpenRead))
        throw korr::Exception(korr::translate("Could not read logger info."));
    const std::uint64_t size = file.size();
    if (size == 0)
        throw korr::Exception(korr::translate("Could not read logger info."));
    if (size > kMaxLoggerInfoSize) {
        throw korr::Exception(
            korr::String(korr::translate("Logger info file is too large (%0 bytes)."))
                .arg(static_cast<unsigned long long>(size)));
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    file.read(bytes.data(), static_cast<std::uint32_t>(size));
    LoggerInfo info = parseLoggerInfo(bytes);
    checkPageGeometry(info.pageSize, 0);
    return info;
}

void reportLoggerInfo(LoggerInfo& info, const korr::String& path, std::uint16_t loggerType,
                      korr::ECCStreamMessage& sink)
{
    post(sink, korr::String(korr::translate("%0 version: %1"))
                   .arg(loggerTypeName(loggerType))
                   .arg(info.version));
    post(sink, korr::String(korr::translate("Serial: %0")).arg(info.serialNumber));
    post(sink, korr::String(korr::translate("Page size: %0, ECC size: %1"))
                   .arg(static_cast<unsigned long long>(info.pageSize))
                   .arg(static_cast<unsigned long long>(info.eccSize)));
    settleLoggerInfoGeometry(info, path, sink);
}

LoggerInfo readLoggerInfo(const korr::String& path, std::uint16_t loggerType,
                          korr::ECCStreamMessage& sink)
{
    LoggerInfo info = loadLoggerInfo(path, sink);
    reportLoggerInfo(info, path, loggerType, sink);
    return info;
}

void writeLoggerNotes(LogNotes& notes, const ApplicationInfo& application, std::uint16_t loggerType,
                      const LoggerInfo& info)
{
    notes.setApplication(application);
    notes.setLoggerTypeCode(loggerType);
    notes.setLoggerName(info.name);
    notes.setLoggerVersion(info.version);
    notes.setLoggerSerial(info.serialNumber);
    notes.setCreatedNow();
}

} // namespace lumo::logger
