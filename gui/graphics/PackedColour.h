#pragma once
// korr::gui::wx::PackedColour: a colour of four bytes in the order red,
// green, blue, alpha (255 opaque), as the charts keep their colours; and the
// chart colour constants. Its word is 0xAABBGGRR, red in the low byte, like
// the model attribute colours of Colours.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

class wxColour;

namespace korr::gui::wx {

struct PackedColour
{
    // Opaque black.
    constexpr PackedColour() = default;
    constexpr PackedColour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
        : bytes{r, g, b, a}
    {}

    // Opaque black with the given bytes replacing red, green, blue and alpha
    // in that order; bytes beyond the fourth are ignored.
    static constexpr PackedColour fromBytes(std::initializer_list<std::uint8_t> list)
    {
        PackedColour colour;
        std::size_t i = 0;
        for (const std::uint8_t byte : list) {
            if (i == colour.bytes.size())
                break;
            colour.bytes[i++] = byte;
        }
        return colour;
    }

    constexpr std::uint8_t red() const { return bytes[0]; }
    constexpr std::uint8_t green() const { return bytes[1]; }
    constexpr std::uint8_t blue() const { return bytes[2]; }
    constexpr std::uint8_t alpha() const { return bytes[3]; }
    constexpr std::uint32_t word() const
    {
        return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
               std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    }

    friend constexpr bool operator==(const PackedColour&, const PackedColour&) = default;

    std::array<std::uint8_t, 4> bytes{0, 0, 0, 255};
};

// The default colour of a chart data set.
inline constexpr PackedColour kChartRed{255, 0, 0, 255};
// The chart's colour scheme and drawing.
inline constexpr PackedColour kChartBlack{0, 0, 0, 255};
inline constexpr PackedColour kChartWhite{255, 255, 255, 255};

wxColour toColour(const PackedColour& colour);

} // namespace korr::gui::wx
