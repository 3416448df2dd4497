#pragma once
// korr::gui::wx::TabBarLayout: the geometry of the tab bar worked out without
// a window, so that widths, placement, scrolling, sliding and dragging can be
// checked without a display. The bar measures captions and icons through a
// TabMeasurer; here they are plain numbers.
//
// Tabs slide: every change of a tab's x or width starts a transition from its
// current value to the new target, eased by sin(progress * pi / 2) over
// kTabAnimationMs of real elapsed time, so a slow frame does not slow it.
// Pure functions and plain records; any thread, no locking.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace korr::gui::wx {

// How long every slide and hover change of the tab bar takes.
inline constexpr int kTabAnimationMs = 200;
// A held scroll button scrolls one more tab each time this much has passed.
inline constexpr int kTabAutoScrollMs = 400;
// The width limits of a tab at 100 % DPI.
inline constexpr int kMaxTabWidth = 190;
inline constexpr int kMinTabWidth = 10;

// The icons of the bar's buttons: path data in a 16 x 16 box.
inline constexpr const char* kScrollLeftPath = "M 10,12 10,4 6,8 Z";
inline constexpr const char* kScrollRightPath = "M 6,12 10,8 6,4 Z";
inline constexpr const char* kDropDownPath = "m 4,6 4,4 4,-4 z";
inline constexpr const char* kClosePath =
    "M 4.7089844,3.2949219 3.2929688,4.7050781 6.5878906,8 3.2929688,11.291016 "
    "4.7089844,12.707031 8,9.4121094 11.294922,12.707031 12.705078,11.291016 "
    "9.4140625,8 12.705078,4.7050781 11.294922,3.2949219 8,6.5859375 Z";

// Measures what a tab shows; the bar answers with its font on a screen
// device context, tests with fixed numbers.
class TabMeasurer
{
public:
    virtual ~TabMeasurer() = default;
    virtual int textWidth(const String& text) const = 0;
};

// The scale and look the widths depend on.
struct TabMetrics
{
    // DPI percentage * 4 / 100.
    int s4 = 4;
    bool flat = false;
    int minTabWidth = kMinTabWidth;
    int maxTabWidth = kMaxTabWidth;

    static TabMetrics forDpi(int dpiPercent, bool flat);
    int margin() const { return flat ? 0 : 2; }
    // The top of every element's rectangle.
    int top() const { return flat ? 0 : 4; }
};

// Clamps to [min, max]; when the minimum is not below the maximum only the
// minimum counts.
int clampTabWidth(int width, const TabMetrics& metrics);
// caption + (icon + 2 when there is an icon) + 2 * s4 + 2 (+1 classic),
// clamped.
int naturalTabWidth(int captionWidth, int iconWidth, const TabMetrics& metrics);
int naturalTabWidth(const TabMeasurer& measurer, const String& caption, int iconWidth,
                    const TabMetrics& metrics);
// The area's width shared by `count` tabs (float division, truncated), clamped.
int equalTabWidth(int areaWidth, int count, const TabMetrics& metrics);
// Counting from the last tab backwards, the index after the first tab that
// no longer fits into the area; 0 when all fit.
int maxFirstVisible(const std::vector<int>& naturalWidths, int areaWidth);
// The smallest first-visible index from which the tabs up to and including
// `index` fit into the area.
int firstVisibleShowing(const std::vector<int>& naturalWidths, int index, int areaWidth);

// Element ids of the hit test and the pressed state.
enum class TabBarElement
{
    None = 0,
    WindowList = 1,
    Close = 2,
    Group = 3,
    ScrollLeft = 4,
    ScrollRight = 5
};

// Where the buttons stand and the tab area between them.
struct TabBarPlacement
{
    struct Button
    {
        bool shown = false;
        int x = 0;
        int width = 0;
    };
    Button windowList, close, group, scrollLeft, scrollRight;
    int areaLeft = 0;
    int areaRight = 0;
    int areaWidth() const { return areaRight - areaLeft; }
};

struct TabBarButtonWidths
{
    bool windowList = true;
    bool close = false;
    bool group = true;
    bool scroll = true;
    int windowListWidth = 0;
    int closeWidth = 0;
    // The width of "Ungrouped12345" in the bar's font.
    int groupWidth = 0;
    int scrollWidth = 0;
};

TabBarPlacement placeTabBarButtons(int clientWidth, const TabBarButtonWidths& buttons,
                                   const TabMetrics& metrics);

// One tab's animated geometry.
struct TabMotion
{
    int x = 0;
    int width = 0;
    int startX = 0;
    int targetX = 0;
    int startWidth = 0;
    int targetWidth = 0;
    double xProgress = 1.0;
    double widthProgress = 1.0;
    bool hidden = false;
    bool dragging = false;

    bool moving() const { return xProgress < 1.0 || widthProgress < 1.0; }
};

struct TabRowLayout
{
    int areaLeft = 0;
    int areaRight = 0;
    int firstVisible = 0;
    bool naturalWidths = true;
    bool animate = true;
};

// Sets the targets of the tabs of one group (display order, their natural
// widths alongside). True when any tab now moves.
bool layoutTabRow(std::vector<TabMotion*>& tabs, const std::vector<int>& naturalWidths,
                  const TabRowLayout& row, const TabMetrics& metrics);
// Advances every tab by `step` (elapsed ms / 200) and eases its current
// values. True while any tab still moves.
bool advanceTabRow(std::vector<TabMotion*>& tabs, double step);
// Moves a hover level toward 1 or 0 by `step`, clamped. True while it moves.
bool stepHover(double& level, bool hovered, double step);

// The time a held scroll button has been held; step() answers how many tabs
// to scroll in `direction`.
struct TabAutoScroll
{
    int direction = 0;
    int accumulatedMs = 0;

    void stop()
    {
        direction = 0;
        accumulatedMs = 0;
    }
    // 1 when one more tab is due, else 0.
    int step(int elapsedMs);
};

// The x of a dragged tab: where it began plus the pointer's distance, kept
// inside the area.
int draggedTabX(int startX, int distance, int width, int areaLeft, int areaRight);
// The first other tab whose target span holds the dragged tab's centre, or -1.
int dragSwapIndex(const std::vector<TabMotion*>& tabs, int dragged);

} // namespace korr::gui::wx
