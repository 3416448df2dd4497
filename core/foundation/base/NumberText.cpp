#include "core/foundation/base/NumberText.h"

#include <cstdio>
#include <cwchar>
#include <iostream>
#include <locale>
#include <string>

namespace korr {
namespace {

// c as a character of the process's locale, as wxUniChar::FromHi8bit widens
// it, except that a byte which is no character by itself there (any byte with
// the high bit set in a UTF-8 locale) gives false instead of asserting and
// standing for '?'.
bool widen(char c, wchar_t& wide)
{
    wide = static_cast<unsigned char>(c);
    if (!(wide & 0x80))
        return true;
    std::mbstate_t state{};
    return std::mbrtowc(&wide, &c, 1, &state) == 1;
}

} // namespace

void trimTrailingZeros(String& text)
{
    trimTrailingChar(text, '0');
}

void trimTrailingChar(String& text, char c)
{
    wchar_t wide = 0;
    if (!widen(c, wide))
        return;
    std::size_t end = text.length();
    while (end > 0 && text[end - 1] == wide)
        --end;
    text.erase(end);
}

char localeDecimalPoint(const std::ios_base& stream)
{
    return std::use_facet<std::numpunct<char>>(stream.getloc()).decimal_point();
}

void trimNumberText(String& text)
{
    const char point = localeDecimalPoint(std::cout);
    wchar_t wide = 0;
    if (!widen(point, wide) || text.find(wide) == String::npos)
        return;
    if (text.find(L'e') != String::npos || text.find(L'E') != String::npos)
        return;
    trimTrailingZeros(text);
    trimTrailingChar(text, point);
}

String byteSizeText(std::uint64_t bytes)
{
    if (bytes < 1024)
        return String(translate("%0 B")).arg(String(std::to_string(bytes))).str();
    static const char* const kUnits[] = {"%0 KiB", "%0 MiB", "%0 GiB", "%0 TiB"};
    int unit = 0;
    double divisor = 1024.0;
    while (unit < 3 && bytes >= std::uint64_t(divisor * 1024.0)) {
        divisor *= 1024.0;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(bytes) / divisor);
    return String(translate(kUnits[unit])).arg(String(text)).str();
}

} // namespace korr
