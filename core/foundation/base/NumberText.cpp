#include "core/foundation/base/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <locale>
#include <sstream>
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

const wchar_t kDigits[] = L"0123456789ABCDEF";

// Digits least significant first, then the run reversed in place.
void writeDigits(String& target, unsigned value, unsigned base, std::size_t room)
{
    target.clear();
    target.reserve(room);
    do {
        target.wxString::append(1, kDigits[value % base]);
        value /= base;
    } while (value != 0);
    std::reverse(target.begin(), target.end());
}

} // namespace

void numberToString(String& target, unsigned value, int base)
{
    switch (base) {
    case 10:
        writeDigits(target, value, 10, 13);
        break;
    case 16:
        writeDigits(target, value, 16, 8);
        break;
    case 2:
        writeDigits(target, value, 2, 32);
        break;
    case 8:
        target.clear();
        StringStream(target) << std::oct << value;
        break;
    default:
        target = String(L"???");
        StringStream(target) << value;
        break;
    }
}

void numberToString(String& target, int value, int base)
{
    switch (base) {
    case 10: {
        // Each digit from the remainder of the signed division: the magnitude
        // of -2147483648 does not fit in an int and is never formed.
        target.clear();
        target.reserve(13);
        int rest = value;
        do {
            int digit = rest % 10;
            target.wxString::append(1, kDigits[digit < 0 ? -digit : digit]);
            rest /= 10;
        } while (rest != 0);
        if (value < 0)
            target.wxString::append(1, L'-');
        std::reverse(target.begin(), target.end());
        break;
    }
    case 16:
    case 2:
    case 8:
        numberToString(target, static_cast<unsigned>(value), base);
        break;
    default:
        target = String(L"???");
        StringStream(target) << value;
        break;
    }
}

String numberToString(unsigned value, int base)
{
    String text;
    numberToString(text, value, base);
    return text;
}

String numberToString(int value, int base)
{
    String text;
    numberToString(text, value, base);
    return text;
}

String twoDigits(std::uint32_t value)
{
    // Padding only: the width formatting of the texts would also cut a longer
    // number down to its first two digits.
    String text = numberToString(static_cast<unsigned>(value), 10);
    if (text.length() < 2)
        text.Prepend(String(2 - text.length(), L'0'));
    return text;
}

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

void trimFixedDecimals(std::string& text)
{
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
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

String floatToText(float value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return String(out.str());
}

} // namespace korr
