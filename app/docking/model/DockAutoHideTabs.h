#pragma once
// The geometry and bookkeeping of the tabs of an auto-hide strip, kept free
// of windows so that the strip (DockAutoHideStrip) and the tests share one
// form of them.
//
// dockAutoHideTabOutline gives the six points the strip fills as one polygon
// for a tab: the tab's rectangle moved one pixel towards the edge the strip
// lies on (sides 1 top, 2 left, 3 right, 4 bottom); any other side gives six
// points at (0, 0).
//
// A strip's tab entry stands for a window through a guarded reference that
// reads null once the window has died. removeAutoHideTabEntries drops every
// entry of that window and every entry whose window has died (so a null
// window drops only the dead ones), keeping the others in their order.
//
// Pure functions; any thread.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace txcore {

struct AutoHideTabPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const AutoHideTabPoint&) const = default;
};

using AutoHideTabOutline = std::array<AutoHideTabPoint, 6>;

AutoHideTabOutline dockAutoHideTabOutline(std::int32_t x, std::int32_t y, std::int32_t width,
                                          std::int32_t height, std::int32_t side);

// Whether the entry's window, null once it died, is `window`.
template <class Entry, class Window>
bool autoHideTabEntryMatches(const Entry& entry, const Window* window)
{
    return entry.window.get() == window;
}

template <class Entry, class Window>
void removeAutoHideTabEntries(std::vector<Entry>& entries, const Window* window)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [window](const Entry& entry) {
                                     return !entry.window.get() ||
                                            autoHideTabEntryMatches(entry, window);
                                 }),
                  entries.end());
}

} // namespace txcore
