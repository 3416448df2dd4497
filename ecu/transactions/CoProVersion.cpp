#include "ecu/transactions/CoProVersion.h"

#include <limits>
#include <string>

namespace vellora {

namespace {
bool isDigitUnit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// Reads the digits from `at` on (saturating); false when there is none.
bool readNumber(const std::wstring& text, std::size_t& at, std::uint32_t& value)
{
    const std::size_t start = at;
    std::uint64_t number = 0;
    for (; at < text.size() && isDigitUnit(text[at]); ++at) {
        number = number * 10 + std::uint64_t(text[at] - L'0');
        if (number > std::numeric_limits<std::uint32_t>::max())
            number = std::numeric_limits<std::uint32_t>::max();
    }
    value = std::uint32_t(number);
    return at > start;
}
} // namespace

CoProVersion::CoProVersion(const korr::String& text) : text_(text)
{
    const std::wstring units = text.toStdWString();
    std::size_t at = 0;
    while (at < units.size() && !isDigitUnit(units[at]))
        ++at;
    if (!readNumber(units, at, major_) || at >= units.size())
        return;
    letter_ = char32_t(units[at++]);
    if (!readNumber(units, at, minor_) || at != units.size())
        return;
    valid_ = true;
}

std::strong_ordering CoProVersion::operator<=>(const CoProVersion& other) const
{
    if (valid_ != other.valid_)
        return valid_ ? std::strong_ordering::greater : std::strong_ordering::less;
    if (!valid_)
        return korr::String::compareSign(text_, other.text_) <=> 0;
    if (major_ != other.major_)
        return major_ <=> other.major_;
    if (minor_ != other.minor_)
        return minor_ <=> other.minor_;
    return letter_ <=> other.letter_;
}

} // namespace vellora
