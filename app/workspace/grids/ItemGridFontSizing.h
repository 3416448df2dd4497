#pragma once
// The text size a definition-item list chooses from the room it has: the
// first name grows the size up to the maximum while it fits its column, then
// any cell that does not fit its column (the value column excepted) shrinks
// it down to the minimum. Without the GUI: the grid hands in how texts
// measure. Main thread only.
#include "core/foundation/base/String.h"

#include <functional>
#include <optional>
#include <vector>

namespace txcore {

struct ItemGridFontFitRequest
{
    // The grid font's size now, and the bounds (points; a maximum of 0 has
    // no bound).
    double fontSize = 0;
    double minSize = 7.0;
    double maxSize = 24.0;
    // The user's smallest font size, raising both bounds.
    std::optional<int> minSetting;
    int clientWidth = 0;
    int scrollBarWidth = 0;
    // Per column: its kind and weight.
    std::vector<int> kinds;
    std::vector<double> weights;
    int rowCount = 0;
    std::function<korr::String(int row, int column)> text;
    // The room a text takes in a cell at a size (points), in pixels.
    std::function<int(const korr::String& text, double points)> width;
    std::function<int(const korr::String& text, double points)> height;
};

struct ItemGridFontFit
{
    double size = 0;
    // The tallest text of the first row at that size.
    int rowHeight = 0;
    // The grid window itself takes the smallest size while measuring.
    double windowSize = 0;
};

// None when nothing changes: no rows, no columns, or no row with a name.
std::optional<ItemGridFontFit> fitItemGridFont(const ItemGridFontFitRequest& request);

// The auto size mode of a list: "Yes" and "No" decide; "Default" takes the
// user preference, whose own "Default" counts as its default, "No".
enum class AutoFontMode
{
    no = 0,
    yes = 1,
    defaultChoice = 2,
};
bool resolveAutoFontSize(AutoFontMode mode, AutoFontMode preference);

} // namespace txcore
