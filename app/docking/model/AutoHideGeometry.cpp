/*
 * Computes auto-hide rectangles in independent functions that keep no state and share only the
 * side numbering and a few constants. Tabs are cut one after another from the near end of a
 * shrinking remainder of the strip, and the resulting rectangles stay index for index with the
 * tabs, which is what hit testing relies on. The flyout functions start from the content rectangle
 * instead: one sizes and places the flyout, one limits its sash, and one returns the area beside
 * it.
 */
#include "app/docking/model/AutoHideGeometry.h"

#include "app/docking/model/DockTabLayout.h"

#include <algorithm>
#include <cstdint>

namespace txcore {

namespace {

// Along the strip: the width of a horizontal strip, the height of a
// vertical one.
int lengthOf(const wxRect& r, bool horizontal)
{
    return horizontal ? r.width : r.height;
}

void advance(wxRect& r, bool horizontal, int by)
{
    if (horizontal) {
        r.x += by;
        r.width -= by;
    } else {
        r.y += by;
        r.height -= by;
    }
}

// Negative values become 0, and the upper bound makes the narrowing to int lossless.
int clampExtent(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, 0, kUnboundedExtent));
}

} // namespace

wxRect autoHideIconArea(int side, const wxRect& client, int dpiPercent)
{
    const int p4 = dpiPercent * 4 / 100;
    wxRect a = client;
    if (side == 1 || side == 4)
        a.height -= p4;
    else
        a.width -= p4;
    // Sides 1 and 2 lose their far edge, so shrinking is enough; sides 3 and 4 lose the near one,
    // so the origin moves by the same amount. At 150 % that is 6 pixels.
    if (side == 3)
        a.x += p4;
    if (side == 4)
        a.y += p4;
    return a;
}

std::vector<std::vector<wxRect>>
layoutAutoHideTabs(int side, const wxRect& client, int dpiPercent,
                   const std::vector<std::vector<AutoHideTabMeasure>>& groups)
{
    const bool horizontal = side == 1 || side == 4;
    const DockTabGaps gaps = DockTabGaps::forDpiPercent(dpiPercent);
    const int pad = gaps.pad;
    const int p4 = gaps.p4;
    const int groupGap = p4 * dpiPercent / 100;
    std::vector<std::vector<wxRect>> result;
    result.reserve(groups.size());
    wxRect r = client;
    for (const std::vector<AutoHideTabMeasure>& tabs : groups) {
        std::vector<wxRect>& rects = result.emplace_back();
        const bool anyVisible = std::any_of(tabs.begin(), tabs.end(),
                                            [](const AutoHideTabMeasure& m) { return !m.hidden; });
        // A group without visible tabs still gets one empty rectangle per tab, so indices keep
        // matching, and it still takes up its gap below.
        if (!anyVisible) {
            rects.assign(tabs.size(), wxRect());
        } else {
            for (const AutoHideTabMeasure& m : tabs) {
                // A full strip draws no further tabs.
                if (m.hidden || lengthOf(r, horizontal) <= 0) {
                    rects.emplace_back();
                    continue;
                }
                // An icon width of 0 still brings its p4 gap; only a negative one drops both. The
                // sum is 64-bit so that a huge title width cannot overflow it.
                const std::int64_t n = std::int64_t(pad) +
                                       (m.iconWidth >= 0 ? std::int64_t(m.iconWidth) + p4 : 0) +
                                       std::max(0, m.titleWidth) + pad;
                wxRect t = r;
                const int length = int(std::min<std::int64_t>(n, lengthOf(r, horizontal)));
                if (horizontal)
                    t.width = length;
                else
                    t.height = length;
                // The next tab starts on this one's last pixel: a tab 30 long at x 0 puts the next
                // at x 29. Advancing by at least 1 lets a one-pixel tab use up the strip.
                advance(r, horizontal, std::max(1, length - 1));
                rects.push_back(t);
            }
        }
        advance(r, horizontal, groupGap);
    }
    return result;
}

int hitAutoHideTab(const std::vector<wxRect>& rects, std::size_t entryCount, const wxPoint& point)
{
    if (rects.size() != entryCount)
        return -1;
    // On a pixel shared by two tabs the earlier one wins. Empty rectangles contain no point, so
    // hidden tabs are not hit.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(point))
            return int(i);
    return -1;
}

DockRect autoHideFlyoutRect(int side, const DockRect& content, int horzAutohide, int vertAutohide,
                            const wxSize& sashSize, int animation, int step, int frames)
{
    // Closing reads the step just as opening does, so the flyout shrinks only if the step falls.
    // With no frames, opening gives the full extent at once.
    const auto scaled = [&](std::int64_t v) -> std::int64_t {
        if (animation != kAutoHideStill && frames != 0)
            return std::int64_t(step) * v / frames;
        if (animation == kAutoHideClosing)
            return 0;
        return v;
    };
    // The minimum applies before scaling, so a sliding flyout may be smaller than it. Stored 199
    // with a sash of 4 wants 204, and step 5 of 10 gives 102; in a room of 80 that becomes 79.
    const auto extent = [&](int stored, int sash, int room) {
        const std::int64_t wanted =
            std::max<std::int64_t>(std::int64_t(stored) + sash + 1, kAutoHideMinExtent);
        return clampExtent(std::min<std::int64_t>(scaled(wanted), std::int64_t(room) - 1));
    };
    DockRect r{content.x, content.y, std::max(0, content.width), std::max(0, content.height)};
    switch (side) {
    case 1:
        r.height = extent(vertAutohide, sashSize.y, content.height);
        break;
    case 2:
        r.width = extent(horzAutohide, sashSize.x, content.width);
        break;
    case 3:
        r.width = extent(horzAutohide, sashSize.x, content.width);
        // Needs the final width: the flyout stays flush with the right edge while it slides.
        r.x = content.x + content.width - r.width;
        break;
    case 4:
        r.height = extent(vertAutohide, sashSize.y, content.height);
        r.y = content.y + content.height - r.height;
        break;
    default:
        break;
    }
    return r;
}

// Content 400 high at y 0 allows 106 to 293. At height 150 the upper limit is 43, and the result
// is 106.
wxPoint constrainAutoHideSash(int side, const DockRect& content, const wxPoint& corner)
{
    // The lower limit wins when the content is too small for both.
    const auto limit = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    wxPoint p = corner;
    if (side == 1 || side == 4)
        p.y = limit(p.y, content.y + kAutoHideSashNear,
                    content.y + content.height - kAutoHideSashFar);
    else
        p.x =
            limit(p.x, content.x + kAutoHideSashNear, content.x + content.width - kAutoHideSashFar);
    return p;
}

DockRect autoHideUncoveredRect(bool hasFlyout, const DockRect& content, const wxSize& flyout,
                               int side)
{
    if (!hasFlyout)
        return DockRect{};
    DockRect r = content;
    // A flyout on side 1 or 2 covers the near edge, so the origin moves past it as well: 200 off a
    // height of 600 leaves 400, starting 200 lower.
    switch (side) {
    case 1:
        r.height -= flyout.y;
        r.y += flyout.y;
        break;
    case 2:
        r.width -= flyout.x;
        r.x += flyout.x;
        break;
    case 3:
        r.width -= flyout.x;
        break;
    case 4:
        r.height -= flyout.y;
        break;
    default:
        break;
    }
    return r;
}

} // namespace txcore
