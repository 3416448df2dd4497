#pragma once
// The toolkit's sixteen fixed opaque colours, as header constants: each is
// made from its red, green and blue bytes with alpha 255, and kColourConstants
// lists them in their fixed order (black first, dim grey last). Constant
// expressions: nothing runs at start-up, and any thread may read them.
#include "core/foundation/ui/ColourText.h"

#include <array>

namespace korr {

inline constexpr ColourRgba kColourBlack{0, 0, 0};
inline constexpr ColourRgba kColourWhite{255, 255, 255};
inline constexpr ColourRgba kColourTeal{0, 128, 128};
inline constexpr ColourRgba kColourCyan{0, 255, 255};
inline constexpr ColourRgba kColourRed{255, 0, 0};
inline constexpr ColourRgba kColourOrange{255, 127, 0};
inline constexpr ColourRgba kColourYellow{255, 255, 0};
inline constexpr ColourRgba kColourBlue{0, 0, 255};
inline constexpr ColourRgba kColourGreen{0, 128, 0};
inline constexpr ColourRgba kColourLime{0, 255, 0};
inline constexpr ColourRgba kColourSilver{192, 192, 192};
inline constexpr ColourRgba kColourMagenta{255, 0, 255};
// The named colours "CharcoalDark" and "GoldenYellow" (ColourNames.h).
inline constexpr ColourRgba kColourCharcoalDark{22, 29, 31};
inline constexpr ColourRgba kColourGoldenYellow{253, 184, 19};
inline constexpr ColourRgba kColourDodgerBlue{30, 144, 255};
inline constexpr ColourRgba kColourDimGrey{105, 105, 105};

inline constexpr std::array<ColourRgba, 16> kColourConstants{
    kColourBlack,        kColourWhite,        kColourTeal,       kColourCyan,
    kColourRed,          kColourOrange,       kColourYellow,     kColourBlue,
    kColourGreen,        kColourLime,         kColourSilver,     kColourMagenta,
    kColourCharcoalDark, kColourGoldenYellow, kColourDodgerBlue, kColourDimGrey,
};

} // namespace korr
