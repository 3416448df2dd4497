#pragma once
// The setup of a display logger: the logger item of its store holds the
// screens of the display, and screen 0 holds the record table that gives the
// logger's schedule (the records sampled at every tick, ticks separated by
// 0x00FF, the table ended by 0xFFFF) and its tick period. The display-logger
// processor reads these before it decodes a run; its messages are posted at
// Info through the sink, and a setup that lacks one of them fails.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace korr {
class ECCStreamMessage;
}

namespace lumo {
class LogNotes;
}

namespace lumo::logger {

// The logger type text the display-logger processor gives its log notes.
inline constexpr const char* kDisplayLoggerTypeText = "Display Logger";

// Type ids and value ids of the display-logger setup.
inline constexpr std::uint16_t kTidDisplayScreen = 105;
inline constexpr std::uint16_t kTidDisplayRecordTable = 109;
inline constexpr std::uint16_t kVidScreenNumber = 1029;     // u16, 0xFFFF when absent
inline constexpr std::uint16_t kVidTableKind = 1019;        // 30: the record table
inline constexpr std::uint16_t kVidTickMilliseconds = 1067; // u16, 10 when absent
inline constexpr std::uint16_t kVidSetupFileText = 2001;    // UTF-16 text of screen 0

inline constexpr std::uint16_t kRecordTableKind = 30;
inline constexpr std::uint16_t kDefaultTickMilliseconds = 10;

// Where the notes name the setup file a display logger was set up from.
inline constexpr const char* kSetupFileNotePath = "notes/main/log/setup_file";

struct DisplayLoggerSetup
{
    Zephrin5::Item screen;      // screen 0
    Zephrin5::Item recordTable; // its record table
    // Seconds per tick: the table's milliseconds (10 when absent) / 1000.
    korr::RationalS64 tickPeriod;
    // The text screen 0 names its setup file with, when it has one.
    std::optional<korr::String> setupFile;
    // The u16 entries of the record table, in order.
    std::vector<std::uint16_t> entries;
};

// Reads the setup below the logger item. Fails (none), after posting the
// reason, when the logger item is missing ("Invalid logger type in setup
// file."), when no tid-105 child has a screen number (vid 1029) of 0 ("Failed
// to find screen 0."), when screen 0 has no tid-109 child of kind 30 ("Failed
// to find record table."), when the table's data size (VID_DATA_SIZE) is 0 or absent
// ("Record table is empty.") and when its data (VID_DATA) is not exactly that
// many bytes, or an odd number of them ("Failed to get record table data.").
// A tick period of 0 ms throws korr::Exception (checkTickPeriod).
std::optional<DisplayLoggerSetup> readDisplayLoggerSetup(const Zephrin5::Item& loggerItem,
                                                         korr::ECCStreamMessage& sink);

// Adds the field "notes/main/log/setup_file", captioned "Setup File", with
// the text.
void addSetupFileNote(LogNotes& notes, const korr::String& setupFile);

} // namespace lumo::logger
