#pragma once
// The rules the "app" and "ecu" script objects apply to what scripts hand
// them, kept apart from the engine so that they are tested on their own:
// the form of setting keys, the conversions of numbers to the 32-bit values
// the application takes, the name analogChannel looks for, the text of
// rawWrite, the texts of notification ids, and the waits of the ECU object.
//
// Main thread only (the waits); the rest are plain functions.
#include "core/foundation/base/String.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace txcore {

// A setting key: one or more segments joined by single "/", each starting
// with an ASCII letter or "_" and going on with ASCII letters, digits or "_".
bool isValidSettingKey(const korr::String& key);

// A double as a 32-bit integer, truncated toward zero: NaN gives 0, values
// beyond the range (infinities too) the nearest end of it.
std::int32_t saturatedInt32(double value);

// The position setLogPlaybackPosition seeks to, in nanoseconds: the
// seconds as whole milliseconds (truncated toward zero, saturated to 32
// bits) times 1,000,000.
std::int64_t playbackPositionNs(double seconds);

// The channel name analogChannel looks for: "Analog " and the index as an
// unsigned decimal number right-aligned in two characters, "0"-padded, cut
// to its first two characters.
korr::String analogChannelName(std::int32_t index);

// The bytes of a text of hexadecimal digit pairs (upper or lower case);
// none for an odd length or a character that is no hexadecimal digit.
std::optional<std::vector<std::uint8_t>> decodeHexBytes(const std::string& text);

// A notification id as scripts get it: the hexadecimal digits of the
// generated UUID text, upper case, without separators.
std::string notificationIdText(const std::string& uuid);

// What a wait of the ECU object uses: the millisecond tick and the pause
// between its tests. `pause` answers false when the script was cancelled
// during it.
struct ScriptWaitClock
{
    std::function<std::uint64_t()> now;
    std::function<bool(unsigned milliseconds)> pause;
    // The tick and the pauses of a running script: inside an asynchronous
    // script its sleep (the events served, a cancel ends the script);
    // outside one the application's events are served for the pause, user
    // input left waiting, so that the waiting script is not started again.
    static ScriptWaitClock standard();
};

enum class ScriptWaitResult
{
    Done,
    TimedOut,
    Cancelled,
};

// Tests the condition, then pauses at most 100 ms at a time until it holds
// or `limitMs` milliseconds have passed since the start (at most one more
// pause past the limit). Throws what the pause throws.
ScriptWaitResult scriptWaitUntil(std::uint32_t limitMs, const std::function<bool()>& condition,
                                 const ScriptWaitClock& clock);

} // namespace txcore
