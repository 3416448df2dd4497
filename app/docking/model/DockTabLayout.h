#pragma once
// The geometry of a docked window's tab strip, without a window: where each
// tab goes, where its icon and title are drawn, its outline, the strip's
// height and which tab a point hits.
//
// Gaps scale with the window: pad = s * 6 / 100 and p4 = s * 4 / 100 for a
// DPI percentage s (integer division; 100 at 96 DPI). A tab is
// pad + [icon width + p4] + title width + pad wide, never wider than the
// room left in the strip: its content keeps pad - 1 pixels clear of the
// outline on either side (5 at 100 %, 8 at 150 %), and a title cut to the
// room left is cut that far inside the tab. Each tab starts on the last
// pixel column of the one before, so neighbours share one column. The
// current tab is one pixel taller than the others. Tabs that are not drawn
// (hidden, or being dragged out) take no room and get the empty rectangle,
// which no point hits.
//
// Pure functions; any thread.
#include <wx/gdicmn.h>

#include <array>
#include <vector>

namespace txcore {

struct DockTabGaps
{
    // Between a tab's outline column and its content, the column included.
    int pad = 6;
    // Between the icon and the title, and above the text band.
    int p4 = 4;

    static DockTabGaps forDpiPercent(int dpiPercent);
};

// What the layout needs to know of one tab.
struct DockTabMeasure
{
    // The width of the icon's bitmap; negative when the tab has no icon.
    int iconWidth = -1;
    int titleWidth = 0;
    bool current = false;
    // Hidden or dragged out: not drawn.
    bool skipped = false;
};

struct DockTabPlacement
{
    // The tab; empty for a skipped tab.
    wxRect tab;
    // The filled inside of the tab (the tab less its outline columns and
    // bottom row); never of negative extent.
    wxRect inner;
    // Where the content starts: the icon at iconX (when there is one), the
    // title at titleX.
    int iconX = 0;
    int titleX = 0;
    // The columns icon and title are drawn in (clipped to): the tab less pad
    // on either side, the tab's full height; never of negative extent.
    wxRect content;
};

// The band in which icons and titles are centred vertically: the client
// rectangle moved down by p4 and shortened by bottomMargin + p4.
wxRect dockTabTextArea(const wxRect& client, const DockTabGaps& gaps, int bottomMargin);

// One placement per tab, in order.
std::vector<DockTabPlacement> layoutDockTabs(const wxRect& client, const DockTabGaps& gaps,
                                             const std::vector<DockTabMeasure>& tabs);

// The outline of a tab: flat at the top, both lower corners cut by 2
// pixels. The current tab draws the last four points again as its accent.
std::array<wxPoint, 6> dockTabOutline(const wxRect& tab);

// The top of an item of `height` centred in `area`.
int centredTop(const wxRect& area, int height);

// The strip's minimum height: the standard control height (the larger of
// the font's line height plus 2 * (s * 4 / 100), and s * 20 / 100) plus the
// bottom margin.
int dockTabStripHeight(int lineHeight, int dpiPercent, int bottomMargin);

// The index of the first rectangle that contains the point; -1 for none.
int dockTabIndexAt(const std::vector<wxRect>& rects, const wxPoint& point);

} // namespace txcore
