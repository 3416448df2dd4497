#pragma once
// The info text a data logger writes about itself: its name on the first line,
// then "key: value" lines (serial number, firmware versions, flash geometry,
// counters), 8-bit text with CR LF line ends. The flash page and ECC sizes it
// gives decide how the raw pages of the logger's runs are read, so they pass
// the one geometry check of the page reader before anyone uses them.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <string_view>

namespace korr {
class ECCStreamMessage;
}

namespace lumo {
class LogNotes;
struct ApplicationInfo;
} // namespace lumo

namespace lumo::logger {

// The page size a logger has when its info text does not say.
inline constexpr std::uint32_t kDefaultLoggerPageSize = 2048;

// The info text is a few hundred bytes; a file beyond this is refused
// unread.
inline constexpr std::uint64_t kMaxLoggerInfoSize = 1u << 20;

struct LoggerInfo
{
    korr::String name;                               // the first line
    korr::String serialNumber;                       // "serial number"
    korr::String version;                            // "version"
    korr::String bootVersion;                        // "boot version"
    korr::String identity;                           // "identity"
    std::uint32_t lifeTimer = 0;                     // "life timer"
    std::uint32_t pageSize = kDefaultLoggerPageSize; // "pagesize"
    std::uint32_t eccSize = 0;                       // "eccsize"; 0: pages not checked
    std::uint32_t recordTableMaximum = 0;            // "rectab max"
    std::uint32_t recordMaximum = 0;                 // "record max"
    double odometerKm = 0;                           // "odometer km"
    bool runsFile = false;                           // "qlr"
};

// Splits a line of the info text at its first colon into key and value, both
// trimmed of white space; false for a line without a colon. The views point
// into the line.
bool splitInfoLine(std::string_view line, std::string_view& key, std::string_view& value);

// A flag value: true for a text starting with t, T, y or Y, false for f, F, n
// or N; any other text (the empty one too) is read as an integer (see
// parseLoggerInfo), true when it is not 0.
bool parseInfoBool(std::string_view text);

// Parses the text. The first line is the name; every further line is split
// at its first colon into key and value, both trimmed of white space; a line
// without a colon or without a value is skipped, an unknown key ignored, keys
// compare exactly. A later line of a key replaces an earlier one.
//
// Integers are read from the first 63 characters of the value, in base 16
// after "0x" (or "0X"), else in base 10, up to the first character that is no
// digit; no digit reads 0, and a value beyond 32 bits reads 0xFFFFFFFF (which
// the geometry check refuses as a page size). The odometer is a decimal
// number (a value that is none, or not finite, reads 0). The flag is true for
// a value starting with t, T, y or Y, false for f, F, n or N, and otherwise
// true exactly when the value reads as a non-zero integer.
//
// Nothing is checked here: see settleLoggerInfoGeometry.
LoggerInfo parseLoggerInfo(std::string_view text);

// Makes the geometry of parsed info safe to read pages with. Throws
// korr::Exception (checkPageGeometry's text) for a page size that is 0 or no
// multiple of 256. A non-zero ECC size smaller than the page needs is
// replaced by the size it needs, after the warning "ECC size in %0 appears to
// be incorrect: got %1, expected %2." (%0 = `path`) to the sink, so that the
// check never reads past a page. Then page and ECC size together pass
// checkPageGeometry.
void settleLoggerInfoGeometry(LoggerInfo& info, const korr::String& path,
                              korr::ECCStreamMessage& sink);

// Posts "Reading Logger Info..." and reads the file at `path`: throws
// korr::Exception "Could not read logger info." when it cannot be opened or
// is empty, and "Logger info file is too large (%0 bytes)." beyond
// kMaxLoggerInfoSize. Then parses it (page size 2048 and ECC size 0 unless
// the text says otherwise) and refuses a page size the page reader cannot
// use. The ECC size is not settled yet.
LoggerInfo loadLoggerInfo(const korr::String& path, korr::ECCStreamMessage& sink);

// Reports read info as a logger processor does after writing its notes:
// "%0 version: %1" (%0 = loggerTypeName(loggerType)), "Serial: %0" and
// "Page size: %0, ECC size: %1", then settleLoggerInfoGeometry.
void reportLoggerInfo(LoggerInfo& info, const korr::String& path, std::uint16_t loggerType,
                      korr::ECCStreamMessage& sink);

// The whole reading for a processor with no notes to write in between:
// loadLoggerInfo, then reportLoggerInfo.
LoggerInfo readLoggerInfo(const korr::String& path, std::uint16_t loggerType,
                          korr::ECCStreamMessage& sink);

// The notes a logger processor gives a log from its logger info, in this
// order: the application's name and version, the logger type's name, the
// logger's name, version and serial number, and the creation and
// modification dates (the notes' clock).
void writeLoggerNotes(LogNotes& notes, const ApplicationInfo& application, std::uint16_t loggerType,
                      const LoggerInfo& info);

} // namespace lumo::logger
