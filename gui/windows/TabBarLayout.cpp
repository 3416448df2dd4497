#include "gui/windows/TabBarLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korr::gui::wx {

TabMetrics TabMetrics::forDpi(int dpiPercent, bool flat)
{
    TabMetrics metrics;
    metrics.s4 = dpiPercent * 4 / 100;
    metrics.flat = flat;
    metrics.minTabWidth = kMinTabWidth * dpiPercent / 100;
    metrics.maxTabWidth = kMaxTabWidth * dpiPercent / 100;
    return metrics;
}

int clampTabWidth(int width, const TabMetrics& metrics)
{
    if (metrics.minTabWidth >= metrics.maxTabWidth)
        return std::max(width, metrics.minTabWidth);
    return std::clamp(width, metrics.minTabWidth, metrics.maxTabWidth);
}

int naturalTabWidth(int captionWidth, int iconWidth, const TabMetrics& metrics)
{
    int width = captionWidth;
    if (iconWidth > 0)
        width += iconWidth + 2;
    width += 2 * metrics.s4 + 2;
    if (!metrics.flat)
        width += 1;
    return clampTabWidth(width, metrics);
}

int naturalTabWidth(const TabMeasurer& measurer, const String& caption, int iconWidth,
                    const TabMetrics& metrics)
{
    return naturalTabWidth(measurer.textWidth(caption), iconWidth, metrics);
}

int equalTabWidth(int areaWidth, int count, const TabMetrics& metrics)
{
    if (count <= 0)
        return clampTabWidth(areaWidth, metrics);
    const double share = static_cast<double>(areaWidth) / count;
    const double low = metrics.minTabWidth;
    const double high =
        metrics.minTabWidth >= metrics.maxTabWidth ? std::max(share, low) : metrics.maxTabWidth;
    return static_cast<int>(std::clamp(share, low, high));
}

int maxFirstVisible(const std::vector<int>& naturalWidths, int areaWidth)
{
    long long sum = 0;
    for (int i = static_cast<int>(naturalWidths.size()) - 1; i >= 0; --i) {
        sum += naturalWidths[static_cast<std::size_t>(i)];
        if (sum > areaWidth)
            return i + 1;
    }
    return 0;
}

int firstVisibleShowing(const std::vector<int>& naturalWidths, int index, int areaWidth)
{
    index = std::min(index, static_cast<int>(naturalWidths.size()) - 1);
    long long sum = 0;
    for (int i = index; i >= 0; --i) {
        sum += naturalWidths[static_cast<std::size_t>(i)];
        // A tab wider than the area alone still starts the row.
        if (sum > areaWidth)
            return std::min(i + 1, index);
    }
    return 0;
}

TabBarPlacement placeTabBarButtons(int clientWidth, const TabBarButtonWidths& buttons,
                                   const TabMetrics& metrics)
{
    TabBarPlacement p;
    const int margin = metrics.margin();
    int right = clientWidth - margin;
    if (buttons.close) {
        right -= buttons.closeWidth;
        p.close = {true, right, buttons.closeWidth};
    }
    if (buttons.windowList) {
        right -= buttons.windowListWidth;
        p.windowList = {true, right, buttons.windowListWidth};
    }
    if (buttons.group)
        p.group = {true, margin, buttons.groupWidth};
    if (buttons.scroll) {
        p.scrollLeft = {true, buttons.group ? p.group.x + p.group.width : 0, buttons.scrollWidth};
        p.scrollRight = {true, right - buttons.scrollWidth, buttons.scrollWidth};
    }
    if (buttons.scroll)
        p.areaLeft = p.scrollLeft.x + p.scrollLeft.width;
    else if (buttons.group)
        p.areaLeft = p.group.x + p.group.width;
    else
        p.areaLeft = margin;
    if (buttons.scroll)
        p.areaRight = p.scrollRight.x;
    else if (buttons.windowList)
        p.areaRight = p.windowList.x;
    else if (buttons.close)
        p.areaRight = p.close.x;
    else
        p.areaRight = clientWidth;
    return p;
}

namespace {

void retarget(int& current, int& start, int& target, double& progress, int value, bool animate)
{
    target = value;
    if (animate) {
        start = current;
        progress = 0.0;
    } else {
        current = start = target;
        progress = 1.0;
    }
}

int ease(int start, int target, double progress)
{
    if (progress >= 1.0)
        return target;
    return start + static_cast<int>((target - start) * std::sin(progress * std::numbers::pi / 2));
}

} // namespace

bool layoutTabRow(std::vector<TabMotion*>& tabs, const std::vector<int>& naturalWidths,
                  const TabRowLayout& row, const TabMetrics& metrics)
{
    if (tabs.empty())
        return false;
    const int equal =
        equalTabWidth(row.areaRight - row.areaLeft, static_cast<int>(tabs.size()), metrics);
    int x = row.areaLeft;
    if (row.naturalWidths)
        for (int i = 0; i < row.firstVisible && i < static_cast<int>(tabs.size()); ++i)
            if (!tabs[static_cast<std::size_t>(i)]->hidden)
                x -= naturalWidths[static_cast<std::size_t>(i)];
    bool moving = false;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        TabMotion& tab = *tabs[i];
        const int w = tab.hidden ? 0 : (row.naturalWidths ? naturalWidths[i] : equal);
        if (!tab.dragging && (x != tab.targetX || x != tab.x))
            retarget(tab.x, tab.startX, tab.targetX, tab.xProgress, x, row.animate);
        // A hidden tab shrinks to nothing; the tabs after it follow it as it
        // shrinks.
        x += tab.hidden ? tab.width : w;
        // Like x, a layout without animation also ends a width change in
        // flight.
        if (w != tab.targetWidth || (!row.animate && w != tab.width))
            retarget(tab.width, tab.startWidth, tab.targetWidth, tab.widthProgress, w, row.animate);
        moving = moving || tab.moving();
    }
    return moving;
}

bool advanceTabRow(std::vector<TabMotion*>& tabs, double step)
{
    bool moving = false;
    for (TabMotion* tab : tabs) {
        if (tab->xProgress < 1.0) {
            tab->xProgress = std::min(1.0, tab->xProgress + step);
            if (!tab->dragging)
                tab->x = ease(tab->startX, tab->targetX, tab->xProgress);
        }
        if (tab->widthProgress < 1.0) {
            tab->widthProgress = std::min(1.0, tab->widthProgress + step);
            tab->width = ease(tab->startWidth, tab->targetWidth, tab->widthProgress);
        }
        moving = moving || tab->moving();
    }
    return moving;
}

bool stepHover(double& level, bool hovered, double step)
{
    const double target = hovered ? 1.0 : 0.0;
    if (level == target)
        return false;
    level = hovered ? std::min(1.0, level + step) : std::max(0.0, level - step);
    return level != target;
}

int TabAutoScroll::step(int elapsedMs)
{
    if (direction == 0)
        return 0;
    accumulatedMs += elapsedMs;
    if (accumulatedMs <= kTabAutoScrollMs)
        return 0;
    accumulatedMs -= kTabAutoScrollMs;
    if (accumulatedMs > kTabAutoScrollMs)
        accumulatedMs = 0;
    return 1;
}

int draggedTabX(int startX, int distance, int width, int areaLeft, int areaRight)
{
    const int x = startX + distance;
    return std::max(areaLeft, std::min(x, areaRight - width));
}

int dragSwapIndex(const std::vector<TabMotion*>& tabs, int dragged)
{
    if (dragged < 0 || dragged >= static_cast<int>(tabs.size()))
        return -1;
    const TabMotion& tab = *tabs[static_cast<std::size_t>(dragged)];
    const int centre = tab.x + tab.width / 2;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        if (i == dragged)
            continue;
        const TabMotion& other = *tabs[static_cast<std::size_t>(i)];
        if (centre >= other.targetX && centre < other.targetX + other.targetWidth)
            return i;
    }
    return -1;
}

} // namespace korr::gui::wx
