#include "app/workspace/grids/ItemGridFontSizing.h"

#include <algorithm>
#include <cmath>

namespace txcore {

std::optional<ItemGridFontFit> fitItemGridFont(const ItemGridFontFitRequest& r)
{
    const int columns = static_cast<int>(std::min(r.kinds.size(), r.weights.size()));
    if (r.rowCount <= 0 || columns == 0 || !r.text || !r.width)
        return std::nullopt;
    auto raised = [&r](double size) {
        return r.minSetting && *r.minSetting > size ? double(*r.minSetting) : size;
    };
    const double minPx = raised(r.minSize);
    const double maxPx = r.maxSize != 0 ? raised(r.maxSize) : r.maxSize;

    int nameRow = -1;
    for (int row = 0; row < r.rowCount && nameRow < 0; ++row)
        if (!r.text(row, 0).empty())
            nameRow = row;
    if (nameRow < 0)
        return std::nullopt;

    double size = std::max(r.fontSize, minPx);
    // A font already larger than the maximum (a fixed size set before the
    // automatic one) starts at the maximum, so the maximum always holds.
    if (maxPx > 0 && size > maxPx)
        size = std::max(maxPx, minPx);
    size = std::floor(size);

    double weightSum = 0;
    for (int c = 0; c < columns; ++c)
        weightSum += r.weights[std::size_t(c)] > 0 ? r.weights[std::size_t(c)] : 0;
    const int w = std::max(1, r.clientWidth - r.scrollBarWidth);
    std::vector<int> space(std::size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        const double weight = std::max(0.0, r.weights[std::size_t(c)]);
        space[std::size_t(c)] = weightSum > 0 ? int(w * weight / weightSum) : w / columns;
    }
    space[0] = std::max(16, space[0] - 30);

    // Grow by the first name; the maximum ends it (a maximum of 0: the
    // size never grows past the bounds of the shrinking below).
    const korr::String name = r.text(nameRow, 0);
    const double top = maxPx > 0 ? maxPx : 1000.0;
    while (r.width(name, size) < space[0]) {
        const double next = std::floor(size + 1);
        if (next > top) {
            size = top;
            break;
        }
        size = next;
    }

    // Shrink by every cell that does not fit, the value column excepted.
    bool valueSkipped = false;
    for (int c = 0; c < columns && size > minPx; ++c) {
        if (r.kinds[std::size_t(c)] == 1 && !valueSkipped) {
            valueSkipped = true;
            continue;
        }
        for (int row = 0; row < r.rowCount && size > minPx; ++row) {
            const korr::String cell = r.text(row, c);
            while (size > minPx && r.width(cell, size) >= space[std::size_t(c)])
                size = std::max(minPx, std::floor(size - 1));
        }
    }

    ItemGridFontFit fit;
    fit.size = size;
    fit.windowSize = minPx;
    if (r.height)
        for (int c = 0; c < columns; ++c)
            fit.rowHeight = std::max(fit.rowHeight, r.height(r.text(0, c), size));
    return fit;
}

bool resolveAutoFontSize(AutoFontMode mode, AutoFontMode preference)
{
    if (mode == AutoFontMode::defaultChoice)
        return preference == AutoFontMode::yes;
    return mode == AutoFontMode::yes;
}

} // namespace txcore
