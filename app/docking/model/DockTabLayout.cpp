/*
 * Turns measured tab widths into rectangles for drawing and hit testing. The layout walks the tabs
 * from left to right, carrying the next tab's x and the room left, with gaps scaled beforehand for
 * the DPI. The outline and the hit index then work on the resulting rectangles; nothing is kept
 * between calls.
 */
#include "app/docking/model/DockTabLayout.h"

#include "gui/widgets/ScreenMetrics.h"

#include <algorithm>

namespace txcore {

DockTabGaps DockTabGaps::forDpiPercent(int dpiPercent)
{
    // A negative percentage counts as 0; 150 gives gaps of 9 and 6.
    const unsigned s = unsigned(std::max(dpiPercent, 0));
    return DockTabGaps{int(s * 6u / 100u), int(s * 4u / 100u)};
}

wxRect dockTabTextArea(const wxRect& client, const DockTabGaps& gaps, int bottomMargin)
{
    return wxRect(client.x, client.y + gaps.p4, client.width,
                  client.height - bottomMargin - gaps.p4);
}

std::vector<DockTabPlacement> layoutDockTabs(const wxRect& client, const DockTabGaps& gaps,
                                             const std::vector<DockTabMeasure>& tabs)
{
    std::vector<DockTabPlacement> placements;
    placements.reserve(tabs.size());
    int x = client.x;
    int room = std::max(client.width, 0);
    for (const DockTabMeasure& measure : tabs) {
        DockTabPlacement placement;
        if (measure.skipped) {
            // The default placement still takes a slot, so that placements[i] belongs to tabs[i].
            placements.push_back(placement);
            continue;
        }
        const bool icon = measure.iconWidth >= 0;
        const int wanted =
            gaps.pad + (icon ? measure.iconWidth + gaps.p4 : 0) + measure.titleWidth + gaps.pad;
        // With 100 pixels of room and tabs wanting 60 and 70, the first takes 60 and leaves 100 -
        // 59 = 41, to which the second is cut.
        placement.tab = wxRect(x, client.y, std::clamp(wanted, 0, room),
                               std::max(client.height - (measure.current ? 0 : 1), 0));
        const wxRect& t = placement.tab;
        placement.inner = wxRect(t.x + 1, t.y, std::max(t.width - 2, 0), std::max(t.height - 1, 0));
        placement.iconX = t.x + gaps.pad;
        placement.titleX = placement.iconX + (icon ? measure.iconWidth + gaps.p4 : 0);
        placement.content =
            wxRect(t.x + gaps.pad, t.y, std::max(t.width - 2 * gaps.pad, 0), t.height);
        // Neighbours share one column; a tab squeezed to nothing moves
        // nothing (a strip without room must not grow to the left).
        const int step = std::max(t.width - 1, 0);
        x += step;
        room -= step;
        placements.push_back(placement);
    }
    return placements;
}

std::array<wxPoint, 6> dockTabOutline(const wxRect& t)
{
    // Right and bottom are the last pixels inside: x 10 with width 20 ends at 29.
    const int right = t.x + t.width - 1;
    const int bottom = t.y + t.height - 1;
    return {wxPoint(t.x, t.y),          wxPoint(right, t.y),      wxPoint(right, bottom - 2),
            wxPoint(right - 2, bottom), wxPoint(t.x + 2, bottom), wxPoint(t.x, bottom - 2)};
}

int centredTop(const wxRect& area, int height)
{
    return area.y + (area.height - height) / 2;
}

int dockTabStripHeight(int lineHeight, int dpiPercent, int bottomMargin)
{
    return korr::gui::wx::standardControlHeightFor(lineHeight, dpiPercent) + bottomMargin;
}

int dockTabIndexAt(const std::vector<wxRect>& rects, const wxPoint& point)
{
    // On a column shared by two tabs the left one wins, being found first.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(point))
            return int(i);
    return -1;
}

} // namespace txcore
