#pragma once
// Time values in archives and the integer reading behind them.
//
// Text form: a whole number of microseconds is written as a plain decimal
// integer ("1500" for 1,500,000 ns), any other count as decimal nanoseconds
// with the suffix "ns" ("1500001ns"). Reading takes a leading integer
// (decimal, or hexadecimal after "0x") and the rest of the text as its
// suffix: none (microseconds), "ns", "us", "ms", "ps" or "fs"; an empty text
// reads as 0. Another suffix fails with korr::Exception "Timestamp: unknown
// suffix '%0'", a product beyond the 64-bit range with "Timestamp: value out
// of range '%0'" (the whole text); binary archives fail with "Timestamp:
// binary serialization not implemented". A failed read leaves the value as
// it was.
//
// Plain functions without state; any thread.
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <string_view>

namespace korr {
class Archive;
}

namespace lumo {

// The archive text of a time value.
korr::String timeArchiveText(TimeValue time);
// The time value of an archive text; korr::Exception as above.
TimeValue parseTimeArchiveText(const korr::String& text);

// Writes or reads `time` in the current element or attribute of a text
// archive, in the archive's direction.
void serializeTime(korr::Archive& archive, TimeValue& time);
// Opens the attribute `name`, archives the value in it when it could be
// opened and closes it in every case; whether the attribute was there.
bool serializeTimeAttribute(korr::Archive& archive, const wchar_t* name, TimeValue& time);

// The decimal digits the sub-second part of a time needs: 9 less the
// trailing decimal zeros of the remainder modulo one second; 0 for a whole
// number of seconds.
int significantFractionDigits(TimeValue nanoseconds);

// Reads a signed 64-bit integer from at most the first 63 characters: base
// 16 when they begin with "0x", else base 10; leading white space skipped, a
// sign accepted, reading stops at the first character that cannot belong to
// the number; out of range saturates. 0 when no digit could be read.
std::int64_t parseInteger(std::string_view text);
// The same reading; returns how many characters of `text` the number took (0
// when no digit could be read).
std::size_t parseLeadingInteger(std::string_view text, std::int64_t& value);

} // namespace lumo
