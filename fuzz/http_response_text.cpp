// Response bodies decoded by their Content-Type: the input's first line is
// the header's value, the rest the body. Every input gives a text.
#include "core/runtime/http/ResponseText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view contentType = input.substr(0, lineEnd);
    const std::string_view body =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    const std::string charset = korr::winhttp::charsetOf(contentType);
    if (charset.size() > contentType.size())
        __builtin_trap();
    const korr::String text = korr::winhttp::decodeResponseText(contentType, body);
    // One character at most per byte, whatever the character set.
    if (text.length() > body.size())
        __builtin_trap();
    return 0;
}
