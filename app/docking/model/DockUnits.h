#pragma once
// Style units without a window: the conversion a windowless dock area (and a
// component outside any area) measures lengths with. The screen counts as
// 96 DPI ("1dp" = 1 px) and the font as 9 points at that resolution ("1em"
// = "1rem" = 12 px, "1ch" = 7 px); the viewport units take the given area
// size, "1%" is 0.01. Main thread only.
#include "gui/graphics/StyleContext.h"

namespace txcore {

korr::gui::wx::StyleContext::Delegate windowlessUnitDelegate(int areaWidth, int areaHeight);

} // namespace txcore
