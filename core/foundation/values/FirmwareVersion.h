#pragma once
// The co-processor firmware version text: a major number, a separator letter
// and a minor number, "02X00" or "04S01", after any leading non-digits.
#include <cstdint>
#include <string>

namespace korr {

struct FirmwareVersion
{
    std::string text;        // empty while invalid
    std::int32_t major = -1; // -1 while invalid
    std::int32_t minor = -1;
    char separator = 0; // 0 while invalid

    // Reads `version`: characters before the first digit are skipped; the
    // first run of digits is the major number, the character after it the
    // separator, the next run of digits the minor number. Anything after
    // that, a missing part, or a number beyond 32 bits makes it invalid: the
    // fields are then cleared and the result is false.
    bool parse(const std::string& version);
    bool isValid() const { return major >= 0; }
};

} // namespace korr
