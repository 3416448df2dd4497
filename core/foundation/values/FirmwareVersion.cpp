#include "core/foundation/values/FirmwareVersion.h"

namespace korr {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a run of digits at `i`; false when there is none or it overflows.
bool readVersionNumber(const std::string& s, std::size_t& i, std::int32_t& value)
{
    if (i >= s.size() || !isDigit(s[i]))
        return false;
    std::int64_t v = 0;
    while (i < s.size() && isDigit(s[i])) {
        v = v * 10 + (s[i] - '0');
        if (v > INT32_MAX)
            return false;
        ++i;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

bool FirmwareVersion::parse(const std::string& version)
{
    std::size_t i = 0;
    while (i < version.size() && !isDigit(version[i]))
        ++i;
    std::int32_t majorValue = 0;
    std::int32_t minorValue = 0;
    char separatorValue = 0;
    bool valid = readVersionNumber(version, i, majorValue) && i < version.size();
    if (valid) {
        separatorValue = version[i++];
        valid = readVersionNumber(version, i, minorValue) && i == version.size();
    }
    if (!valid) {
        *this = FirmwareVersion();
        return false;
    }
    text = version;
    major = majorValue;
    minor = minorValue;
    separator = separatorValue;
    return true;
}

} // namespace korr
