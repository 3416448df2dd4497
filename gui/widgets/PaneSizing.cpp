/*
 * Turns a splitter's length and its two stored sizes into pane lengths, and turns a dragged sash
 * position back into stored sizes. layoutLengths records the usable length in available, and
 * clampLengths and sashMoved work against that value, so a layout has to come before a drag. Here
 * only sashMoved changes the stored sizes.
 */
#include "gui/widgets/PaneSizing.h"

#include <algorithm>
#include <cstdint>

namespace korr::gui::wx {

namespace {

int readPart(const String& part)
{
    bool ok = false;
    const int value = part.toInt(&ok, -1);
    return ok ? value : 0;
}

} // namespace

PaneLengths PaneSizing::layoutLengths(int total, const PaneMinimums* panes)
{
    const std::int64_t room = std::int64_t(total) - sashThickness;
    // A total of 4 gives a room of -1, which is raised to 2, so the ranges clamped below are never
    // reversed.
    available = int(std::clamp<std::int64_t>(room, 2, INT32_MAX));
    // The first pane's share of the available length, truncated, worked out
    // on whole numbers: a ratio restored after a drag gives back the very
    // length the drag ended at.
    const std::int64_t a = available;
    std::int64_t first = a / 2;
    if (firstFixed() && secondFixed()) {
        // With 600 available, stored sizes 100 and 200 give 100 * 600 / 300 = 200 for the first
        // pane.
        const std::int64_t sum = std::int64_t(firstSize) + secondSize;
        // Two fixed sizes of 0 have no ratio: they share equally.
        if (sum > 0)
            first = firstSize * a / sum;
    } else if (firstFixed()) {
        first = firstSize;
    } else if (secondFixed()) {
        // This can go negative: 100 available and a fixed 150 give -50, which the clamp below
        // turns into 0, leaving the second pane all 100.
        first = a - secondSize;
    }
    PaneLengths lengths;
    lengths.first = int(std::clamp<std::int64_t>(first, 0, a));
    lengths.second = available - lengths.first;
    if (panes)
        clampLengths(lengths.first, lengths.second, *panes);
    return lengths;
}

void PaneSizing::clampLengths(int& first, int& second, const PaneMinimums& panes) const
{
    const int min1 = std::max(minimumPaneSize, panes.first);
    const int min2 = std::max(minimumPaneSize, panes.second);
    const std::int64_t room = std::int64_t(available) - min2;
    if (room - min1 > 0) {
        first = int(std::clamp<std::int64_t>(first, min1, room));
        second = available - first;
    } else {
        // The two lengths may now add up to more than available: 30 available with minimums of 24
        // gives 24 and 24.
        first = min1;
        second = min2;
    }
}

void PaneSizing::sashMoved(int& position, const PaneMinimums* panes)
{
    int first = std::clamp(position, 0, std::max(available, 0));
    int second = available - first;
    if (panes)
        clampLengths(first, second, *panes);
    position = first;
    // With neither size fixed, both get recorded, so the first drag switches the splitter from
    // equal shares to a kept ratio. With one fixed, only that one is updated and the mode stays.
    if (!firstFixed()) {
        if (!secondFixed())
            firstSize = position;
        secondSize = available - position;
    } else {
        firstSize = position;
        if (secondFixed())
            secondSize = available - position;
    }
}

String PaneSizing::stateText() const
{
    return String(std::to_string(firstSize) + "," + std::to_string(secondSize));
}

std::optional<std::pair<int, int>> parseSplitterState(const String& text)
{
    if (text.empty())
        return std::nullopt;
    // "120" gives 120 and -1, since the loop stops at the missing comma; in "10,20,30" the third
    // part is never read.
    int sizes[2] = {-1, -1};
    std::size_t start = 0;
    for (int part = 0; part < 2; ++part) {
        const std::size_t comma = text.find(L',', start);
        const std::size_t end = comma == String::npos ? text.length() : comma;
        sizes[part] = readPart(text.mid(start, std::ptrdiff_t(end - start)));
        if (comma == String::npos)
            break;
        start = comma + 1;
    }
    if (sizes[0] == -1 && sizes[1] == -1)
        return std::nullopt;
    return std::make_pair(sizes[0], sizes[1]);
}

} // namespace korr::gui::wx
