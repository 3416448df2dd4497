#pragma once
// The arithmetic of auto-hide: where a strip draws its tabs, which tab a
// point hits, where the flyout lies beside its strip while it slides, how
// far its sash may go, and which part of the workspace stays visible beside
// a flyout. Plain values in pixels, no windows. Sides are 1 top, 2 left,
// 3 right, 4 bottom. Extents read from layouts may be anything an int32
// holds: the results stay inside the rectangles they are given.
#include "app/docking/model/DockGeometry.h"

#include <wx/gdicmn.h>

#include <cstddef>
#include <vector>

namespace txcore {

// The flyout's slide: still, opening, closing.
constexpr int kAutoHideStill = 0;
constexpr int kAutoHideOpening = 1;
constexpr int kAutoHideClosing = 2;
// The smallest extent of a flyout and the sash's distances from the near and
// the far edge of the content (not scaled with the resolution).
constexpr int kAutoHideMinExtent = 100;
constexpr int kAutoHideSashNear = 106;
constexpr int kAutoHideSashFar = 107;

// What the strip's drawing measures of one tab: hidden tabs are not drawn;
// iconWidth is -1 without a valid icon.
struct AutoHideTabMeasure
{
    bool hidden = false;
    int iconWidth = -1;
    int titleWidth = 0;
};

// The tab rectangles of each group on a strip of `side` with the given
// client rectangle at a DPI percentage: one rectangle per tab (the empty one
// for a hidden tab, and for every tab of a group with no visible tab). Along
// the strip a tab is as long as a docked window's tab (DockTabLayout.h):
// pad + [icon + p4] + title + pad, so its content keeps clear of both ends.
// Tabs share one pixel; groups are separated by a gap of 4 % of the DPI
// percentage, scaled again.
std::vector<std::vector<wxRect>>
layoutAutoHideTabs(int side, const wxRect& client, int dpiPercent,
                   const std::vector<std::vector<AutoHideTabMeasure>>& groups);
// The icon area: the client rectangle less 4 % of the DPI percentage across
// the strip, the lost part on the side facing the workspace content.
wxRect autoHideIconArea(int side, const wxRect& client, int dpiPercent);
// The index of the first rectangle holding the point, or -1; -1 as well
// when there are not exactly `entryCount` rectangles.
int hitAutoHideTab(const std::vector<wxRect>& rects, std::size_t entryCount, const wxPoint& point);

// The flyout's rectangle in screen coordinates for a content rectangle
// (screen coordinates), the window's two auto-hide extents and the sash's
// size: at least 100 pixels, scaled by the animation (step of frames while
// animating; nothing while closing with no frames), less than the content.
DockRect autoHideFlyoutRect(int side, const DockRect& content, int horzAutohide, int vertAutohide,
                            const wxSize& sashSize, int animation, int step, int frames);
// The sash corner limited to 106 pixels from the near and 107 from the far
// edge of the content, across the sash only.
wxPoint constrainAutoHideSash(int side, const DockRect& content, const wxPoint& corner);

// The part of the content rectangle (client coordinates) that a flyout of
// the given size on `side` leaves uncovered; the empty rectangle without a
// flyout.
DockRect autoHideUncoveredRect(bool hasFlyout, const DockRect& content, const wxSize& flyout,
                               int side);

} // namespace txcore
