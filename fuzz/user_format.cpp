// User value formats typed by people, over any typed value: the compiler
// must give a format or an error at a column inside the text, and
// formatting must give a bounded text without undefined behaviour.
//
// Input: the packed value (its type byte, then 8 payload bytes, lowest
// first), then the format text.
#include "analysis/logs/Formatter.h"
#include "analysis/logs/UserFormatEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return 0;
    const korr::TypedNumber value = korr::TypedNumber::unpack(data);
    const std::string text(reinterpret_cast<const char*>(data) + 9, size - 9);

    lumo::UserFormatEngine engine;
    const bool valid = engine.parse(text);
    if (valid != engine.valid() || valid != engine.errorText().empty())
        __builtin_trap();
    const std::string shown = engine.format(value.value, value.type);
    // Zero-filling is bounded by the text's digits; the longest fixed part
    // is a placeholder or a date.
    if (shown.size() > 2 * text.size() + 80)
        __builtin_trap();

    // The same through the formatter, as views use it; a second engine from
    // the same text formats alike.
    const lumo::UserFormatter formatter(korr::String::fromUtf8(text));
    korr::String wide;
    formatter.format(wide, value);
    lumo::UserFormatEngine again;
    again.parse(text);
    if (again.format(value.value, value.type) != shown)
        __builtin_trap();
    return 0;
}
