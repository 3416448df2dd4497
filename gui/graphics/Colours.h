#pragma once
// Colours of models as the GUI library paints them.
//
// Models answer their colour queries with korr::RgbaColour; attributes of the
// ECU model keep colours as 32-bit words 0xAABBGGRR (red in the low byte,
// alpha in the top byte, 0xFF opaque). Both convert to wxColour here, and a
// wxColour converts back, so a renderer can hand a painted colour to code
// that knows no GUI library.
#include "core/foundation/ui/ColourText.h"

#include <cstdint>

class wxColour;

namespace korr::gui::wx {

// 0xAABBGGRR to the GUI library's colour.
wxColour toColour(std::uint32_t attribute);
wxColour toColour(const RgbaColour& colour);
// An invalid wxColour gives opaque black.
RgbaColour toRgba(const wxColour& colour);

} // namespace korr::gui::wx
