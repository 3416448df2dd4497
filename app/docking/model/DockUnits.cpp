/*
 * Supplies the pixels per unit for style lengths where there is no window to ask, from fixed font
 * sizes and the area size given when the delegate is made.
 */
#include "app/docking/model/DockUnits.h"

#include "core/foundation/base/Exception.h"

#include <algorithm>

namespace txcore {

using korr::gui::wx::StyleUnit;

korr::gui::wx::StyleContext::Delegate windowlessUnitDelegate(int areaWidth, int areaHeight)
{
    const double width = std::max(areaWidth, 0);
    const double height = std::max(areaHeight, 0);
    // The sizes are captured by value: a delegate made for 800 x 600 goes on answering 8 for Vw
    // and 6 for Vmin after the area changes.
    return [width, height](StyleUnit unit) -> double {
        switch (unit) {
        case StyleUnit::None:
        case StyleUnit::Px:
        case StyleUnit::Dp:
            return 1;
        case StyleUnit::Ch:
            return 7;
        case StyleUnit::Em:
        case StyleUnit::Rem:
            return 12;
        case StyleUnit::Vw:
            return width / 100.0;
        case StyleUnit::Vh:
            return height / 100.0;
        case StyleUnit::Vmin:
            return std::min(width, height) / 100.0;
        case StyleUnit::Vmax:
            return std::max(width, height) / 100.0;
        case StyleUnit::Percent:
            return 0.01;
        }
        throw korr::Exception(korr::String("StyleContext unit not handled"));
    };
}

} // namespace txcore
