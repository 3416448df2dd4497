// The time texts of archives (marker, layer and view times in saved files):
// every text reads as a time or fails with korr::Exception, and a time read
// writes back to a text that reads as the same time.
#include "analysis/logs/TimeValueArchive.h"
#include "core/foundation/base/Exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    const korr::String text = korr::String::fromUtf8(begin, begin + size);
    std::int64_t value = 0;
    if (lumo::parseLeadingInteger(std::string_view(begin, size), value) > size)
        __builtin_trap();
    try {
        const lumo::TimeValue time = lumo::parseTimeArchiveText(text);
        if (lumo::parseTimeArchiveText(lumo::timeArchiveText(time)) != time)
            __builtin_trap();
        if (lumo::significantFractionDigits(time) < 0 || lumo::significantFractionDigits(time) > 9)
            __builtin_trap();
    } catch (const korr::Exception&) {
    }
    return 0;
}
