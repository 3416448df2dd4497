// Untrusted script files an automation client names: the bytes are decoded
// as their mark or content says, bad bytes replaced. Every input must give a
// text of valid code points without a crash.
#include "app/automation/ScriptFileText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text = korr::automation::scriptFileText(
        std::string_view(reinterpret_cast<const char*>(data), size));
    for (const wchar_t c : text.toStdWString())
        if (std::uint32_t(c) > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            std::abort();
    return 0;
}
