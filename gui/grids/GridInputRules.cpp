/*
 * Works out the grid's input decisions from its arguments alone, so nothing is remembered between
 * calls. A key passes through classifyGridKey first and its class through gridKeyDownStep, which
 * names an action and how the key ends. A press brings withinDoubleClick's answer along in
 * GridPressFacts, to be weighed against the behaviour flags. gripSectionAt asks gripReachable
 * before it looks up a section, and auto-scrolling builds on clampToCells.
 */
#include "gui/grids/GridInputRules.h"

#include "gui/grids/axes/GridAxis.h"

#include <algorithm>
#include <cstdlib>
#include <wx/defs.h>

namespace korr::gui::wx {

bool withinDoubleClick(const GridDoubleClickMark& last, long time, int x, int y,
                       const GridDoubleClickLimits& limits)
{
    if (!last.valid)
        return false;
    // Time stamps are unsigned milliseconds that wrap; a press stamped before
    // the double click (another clock, or a synthetic event) never counts.
    long elapsed = time - last.time;
    // Both ends count: with a limit of 500, a press after 0 or 500 ms passes and one after 501
    // fails.
    if (elapsed < 0 || elapsed > limits.milliseconds)
        return false;
    return std::abs(x - last.x) <= limits.dx && std::abs(y - last.y) <= limits.dy;
}

bool pressOpensEditor(int flags, const GridPressFacts& press)
{
    if (!press.leftButton)
        return false;
    if (flags & kEditOnPress)
        return true;
    if ((flags & kEditOnPressSelected) && press.selected)
        return true;
    return (flags & kEditOnPressAfterDoubleClick) && press.selected && press.nearLastDoubleClick;
}

bool clickOpensEditor(int flags, bool fewerThanTwoSelected, bool selectedAtPress)
{
    if (!fewerThanTwoSelected)
        return false;
    return (flags & kEditOnClick) || ((flags & kEditOnClickSelected) && selectedAtPress);
}

bool doubleClickOpensEditor(int flags)
{
    return (flags & kEditOnDoubleClick) != 0;
}

bool typesToEdit(int flags)
{
    return (flags & kTypeToEdit) != 0;
}

GridKey classifyGridKey(int keyCode, int modifiers)
{
    switch (keyCode) {
    case WXK_TAB:
        // The comparison is exact, so Ctrl+Tab is Other and stays out of cell navigation; the
        // cases below ignore modifiers.
        if (modifiers == wxMOD_NONE)
            return GridKey::Tab;
        if (modifiers == wxMOD_SHIFT)
            return GridKey::ShiftTab;
        return GridKey::Other;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_F2:
        return GridKey::Edit;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        return GridKey::Left;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return GridKey::Up;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        return GridKey::Right;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return GridKey::Down;
    case WXK_BACK:
    case WXK_DELETE:
        return GridKey::Delete;
    case WXK_ESCAPE:
        return GridKey::Escape;
    case WXK_PAGEUP:
        return GridKey::PageUp;
    case WXK_PAGEDOWN:
        return GridKey::PageDown;
    default:
        return GridKey::Other;
    }
}

GridKeyStep gridKeyDownStep(GridKey key, int flags, bool backDeletes)
{
    using A = GridKeyAction;
    using E = GridKeyEnd;
    switch (key) {
    case GridKey::Tab:
        return {A::Tab, 1, 0, E::Consumed};
    case GridKey::ShiftTab:
        return {A::Tab, -1, 0, E::Consumed};
    case GridKey::Edit:
        if (flags & kEditOnReturn)
            return {A::EditCurrent, 0, 0, E::Consumed};
        return {};
    case GridKey::Left:
        return {A::MoveSelection, -1, 0, E::Consumed};
    case GridKey::Up:
        return {A::MoveSelection, 0, -1, E::Consumed};
    case GridKey::Right:
        return {A::MoveSelection, 1, 0, E::Consumed};
    case GridKey::Down:
        return {A::MoveSelection, 0, 1, E::Consumed};
    case GridKey::Delete:
        if (backDeletes)
            return {A::DeleteSelection, 0, 0, E::ConsumedIfHandled};
        return {};
    case GridKey::Escape:
        return {A::CancelEditor, 0, 0, E::FallsThrough};
    case GridKey::PageUp:
        return {A::ScrollPage, 0, -1, E::FallsThrough};
    case GridKey::PageDown:
        return {A::ScrollPage, 0, 1, E::FallsThrough};
    case GridKey::Other:
        break;
    }
    return {};
}

std::optional<GridCell> nextEditCell(GridCell from, int rowCount, int columnCount)
{
    if (from.row < 0 || from.column < 0)
        return std::nullopt;
    if (from.column < columnCount - 1)
        return GridCell{from.row, from.column + 1};
    // With 3 rows and 4 columns, (0, 3) gives (1, 0) and (2, 3) gives nothing. The columnCount
    // test keeps a grid without columns from yielding column 0.
    if (from.row < rowCount - 1 && columnCount > 0)
        return GridCell{from.row + 1, 0};
    return std::nullopt;
}

std::optional<GridCell> previousEditCell(GridCell from, int rowCount, int columnCount)
{
    if (from.row < 0 || from.column < 0)
        return std::nullopt;
    // A start beyond the last column or row is pulled back first: with 3 rows and 4 columns, (1,
    // 9) gives (1, 3) and (7, 0) gives (2, 3).
    if (from.column > 0)
        return GridCell{from.row, std::min(from.column, columnCount) - 1};
    if (from.row > 0 && columnCount > 0)
        return GridCell{std::min(from.row, rowCount) - 1, columnCount - 1};
    return std::nullopt;
}

bool gripReachable(int position, int spacing, int distanceToBoundary)
{
    // Both tests are strict: with a spacing of 1, the first usable position is 5, and the boundary
    // may be at most 3 pixels away.
    return position > spacing + kGripStartGuard && distanceToBoundary < kGripReach;
}

int gripSectionAt(const GridAxis& axis, int position)
{
    if (!gripReachable(position, axis.spacing(), axis.distanceToResizeBoundary(position)))
        return -1;
    // Adding the spacing steps over the gap behind the boundary into the following section; one
    // less is the section that ends there.
    int section = axis.cellAt(axis.resizeBoundaryAt(position) + axis.spacing()) - 1;
    if (section < 0 || section >= axis.count() || !axis.isResizable(section))
        return -1;
    return section;
}

int resizedSectionSize(int startSize, int dragStart, int pointer, float minSize)
{
    // Widened to 64 bits so that extreme coordinates can't overflow before the limits apply. A
    // size of 80 dragged from 200 to 150 wants 30; a minimum of 40.7 is cut to 40 and wins.
    long long wanted = static_cast<long long>(startSize) + pointer - dragStart;
    long long floor = std::max(1LL, static_cast<long long>(minSize));
    long long size = std::max(wanted, floor);
    return static_cast<int>(std::min<long long>(size, 0x7fffffff));
}

int clampToCells(int index, int count)
{
    // std::clamp needs a lower bound that is not above the upper one, which a count of 0 would
    // break.
    if (count <= 0)
        return -1;
    return std::clamp(index, 0, count - 1);
}

int cellOrNone(int index, int count)
{
    return index >= 0 && index < count ? index : -1;
}

int autoScrollIndex(int index, int step, int count)
{
    // Only the direction counts: from index 4 of 10, a step of 7 leads to 5, and index 9 stays at
    // 9.
    int sign = step > 0 ? 1 : (step < 0 ? -1 : 0);
    return clampToCells(index + sign, count);
}

GridDragZone gridDragZone(int x, int y, int left, int top, int width, int height)
{
    // The spans are half-open: left 10 and width 100 take in x from 10 to 109.
    bool inX = x >= left && x < left + width;
    bool inY = y >= top && y < top + height;
    if (inX && inY)
        return GridDragZone::Inside;
    if (inX)
        return GridDragZone::AboveOrBelow;
    if (inY)
        return GridDragZone::LeftOrRight;
    return GridDragZone::Corner;
}

} // namespace korr::gui::wx
