#include "core/foundation/ui/ColourText.h"

#include <cmath>
#include <list>

namespace korr {
namespace {

int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

bool parseHex(const String& text, RgbaColour& colour)
{
    const std::size_t digits = text.length() - 1;
    if (digits % 2 != 0 || (digits != 6 && digits != 8))
        return false;
    std::uint8_t bytes[4];
    for (std::size_t i = 0; i < digits / 2; ++i) {
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    if (digits == 6)
        colour = {bytes[0], bytes[1], bytes[2], 255};
    else
        colour = {bytes[1], bytes[2], bytes[3], bytes[0]};
    return true;
}

bool parseDecimal(const String& text, RgbaColour& colour)
{
    std::list<String> items;
    split(items, text, L',', true);
    if (items.size() < 3)
        return false;
    std::uint8_t values[4] = {};
    std::size_t count = 0;
    for (const String& item : items) {
        if (count == 4)
            break;
        bool ok = false;
        const std::int32_t value = item.trimmed().toInt(&ok);
        if (!ok)
            return false;
        values[count++] = static_cast<std::uint8_t>(value);
    }
    colour.red = values[0];
    colour.green = values[1];
    colour.blue = values[2];
    if (count == 4)
        colour.alpha = values[3];
    return true;
}

std::uint8_t mixChannel(std::uint8_t a, std::uint8_t b, double weight)
{
    const double v = std::trunc(a + (double(b) - double(a)) * weight);
    if (!(v > 0.0)) // NaN as well
        return 0;
    return v >= 255.0 ? 255 : static_cast<std::uint8_t>(v);
}

} // namespace

RgbaColour RgbaColour::mix(const RgbaColour& a, const RgbaColour& b, double weight)
{
    return RgbaColour{mixChannel(a.red, b.red, weight), mixChannel(a.green, b.green, weight),
                      mixChannel(a.blue, b.blue, weight), mixChannel(a.alpha, b.alpha, weight)};
}

String colourHexText(const RgbaColour& c)
{
    if (c.alpha == 255)
        return String("#%0%1%2")
            .arg(unsigned(c.red), 2, 16, '0')
            .arg(unsigned(c.green), 2, 16, '0')
            .arg(unsigned(c.blue), 2, 16, '0');
    return String("#%0%1%2%3")
        .arg(unsigned(c.alpha), 2, 16, '0')
        .arg(unsigned(c.red), 2, 16, '0')
        .arg(unsigned(c.green), 2, 16, '0')
        .arg(unsigned(c.blue), 2, 16, '0');
}

String colourDecimalText(const RgbaColour& c)
{
    if (c.alpha == 255)
        return String("%1, %2, %3")
            .arg(unsigned(c.red))
            .arg(unsigned(c.green))
            .arg(unsigned(c.blue));
    return String("%1, %2, %3, %4")
        .arg(unsigned(c.red))
        .arg(unsigned(c.green))
        .arg(unsigned(c.blue))
        .arg(unsigned(c.alpha));
}

bool parseColour(const String& text, RgbaColour& colour)
{
    if (text.startsWith(String("#")))
        return parseHex(text, colour);
    return parseDecimal(text, colour);
}

} // namespace korr
