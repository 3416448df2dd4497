/*
 * Cuts the band off a rectangle, left and top first, with sizes stopping at zero.
 */
#include "gui/widgets/Insets.h"

#include <algorithm>

namespace korr::gui::wx {

wxRect Insets::deflate(const wxRect& rect) const
{
    wxRect inner;
    inner.x = rect.x + std::min(rect.width, left);
    // Width 10, left 8, right 5: 2 remains, then 0.
    inner.width = std::max(std::max(rect.width - left, 0) - right, 0);
    inner.y = rect.y + std::min(rect.height, top);
    inner.height = std::max(std::max(rect.height - top, 0) - bottom, 0);
    return inner;
}

} // namespace korr::gui::wx
