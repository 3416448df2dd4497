#pragma once
// vellora::CoProVersion: a co-processor firmware version as units report
// it ("02S12": major 2, letter S, minor 12). Reading skips leading
// characters that are not digits, takes the major digits, one separating
// character (kept as the letter) and the minor digits; a text without
// major or minor digits, or with anything after the minor digits, does not
// parse. Versions order by major, then minor, then letter; one that does
// not parse is lower than every one that does, and two that do not parse
// order by their texts. Plain value type; any thread.
#include "core/foundation/base/String.h"

#include <compare>
#include <cstdint>

namespace vellora {

class CoProVersion
{
public:
    CoProVersion() = default;
    explicit CoProVersion(const korr::String& text);

    bool isValid() const { return valid_; }
    std::uint32_t major() const { return major_; }
    char32_t letter() const { return letter_; }
    std::uint32_t minor() const { return minor_; }
    const korr::String& text() const { return text_; }

    std::strong_ordering operator<=>(const CoProVersion& other) const;
    bool operator==(const CoProVersion& other) const
    {
        return (*this <=> other) == std::strong_ordering::equal;
    }

private:
    korr::String text_;
    bool valid_ = false;
    std::uint32_t major_ = 0;
    char32_t letter_ = 0;
    std::uint32_t minor_ = 0;
};

} // namespace vellora
