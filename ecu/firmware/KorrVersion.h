#pragma once
// vellora::KorrVersion: a two-part firmware version as images and units
// state it, five narrow characters: two digits, any one character, two
// digits ("02X00" is major 2, minor 0). Versions order by major, then minor;
// the middle character is kept but never compared. Plain value; any thread.
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <string_view>

namespace vellora {

class KorrVersionParseException : public korr::Exception
{
public:
    explicit KorrVersionParseException(const korr::String& message) : korr::Exception(message) {}
};

struct KorrVersion
{
    std::int32_t major = 0;
    char separator = 0;
    std::int32_t minor = 0;

    // Exactly five characters, '0' to '9' at positions 0, 1, 3 and 4.
    static bool isWellFormed(std::string_view text);
    // Reads a well-formed text; false, leaving the value as it was, for
    // any other.
    bool tryParse(std::string_view text);
    // Resets to zero, then reads; KorrVersionParseException "Invalid
    // version string" for a malformed text.
    void parse(std::string_view text);
    void reset() { *this = KorrVersion(); }

    friend bool operator<(const KorrVersion& a, const KorrVersion& b)
    {
        return a.major != b.major ? a.major < b.major : a.minor < b.minor;
    }
    friend bool operator==(const KorrVersion& a, const KorrVersion& b)
    {
        return a.major == b.major && a.minor == b.minor;
    }
};

// Whether version text a is below b; either malformed throws as parse does.
bool isVersionLess(std::string_view a, std::string_view b);

} // namespace vellora
