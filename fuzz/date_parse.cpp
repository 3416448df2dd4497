// Dates typed by people: every reader must give a date or a clean failure.
#include "core/runtime/time/DateTime.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text = korr::String::fromUtf8(reinterpret_cast<const char*>(data),
                                                     reinterpret_cast<const char*>(data) + size);
    bool ok = false;
    korr::DateTime a = korr::parseDayMonthYear(text, &ok);
    if (ok != !a.isEmpty())
        __builtin_trap();
    korr::DateTime b = korr::parseMonthDayYear(text, &ok);
    if (ok != !b.isEmpty())
        __builtin_trap();
    korr::DateTime c = korr::parseIsoDateTime(text, &ok);
    if (ok &&
        korr::parseIsoDateTime(korr::formatDateTime(c, "yyyy-MM-dd hh:mm:ss.ff")).day != c.day)
        __builtin_trap();
    korr::monthFromName(text);
    // The same text as a pattern, over a parsed value when there is one.
    korr::formatDateTime(ok ? c : a, text);
    return 0;
}
