#include "ecu/firmware/KorrVersion.h"

namespace vellora {

namespace {

// Only the ten decimal digits: the character class of a byte above 127
// depends on the locale (and is undefined for a negative char).
bool isDecimalDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

} // namespace

bool KorrVersion::isWellFormed(std::string_view text)
{
    return text.size() == 5 && isDecimalDigit(text[0]) && isDecimalDigit(text[1]) &&
           isDecimalDigit(text[3]) && isDecimalDigit(text[4]);
}

bool KorrVersion::tryParse(std::string_view text)
{
    if (!isWellFormed(text))
        return false;
    major = 10 * (text[0] - '0') + (text[1] - '0');
    separator = text[2];
    minor = 10 * (text[3] - '0') + (text[4] - '0');
    return true;
}

void KorrVersion::parse(std::string_view text)
{
    reset();
    if (!tryParse(text))
        throw KorrVersionParseException(korr::translate("Invalid version string"));
}

bool isVersionLess(std::string_view a, std::string_view b)
{
    KorrVersion first, second;
    first.parse(a);
    second.parse(b);
    return first < second;
}

} // namespace vellora
