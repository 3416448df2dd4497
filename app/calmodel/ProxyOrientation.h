#pragma once
// How a view's model proxy turns its object: bit 0 exchanges X and Y
// (transpose), bit 1 reverses the columns (invert X), bit 2 reverses the
// rows (invert Y). The arithmetic of the proxy's axis and delta mappings
// lives here so that every proxy (the grid proxies and the 2D graph's
// slices) maps alike.
//
// Reversal always counts along the proxy's own rows and columns. Axis
// numbers are 0 for X (columns) and 1 for Y (rows).
#include <cstdint>
#include <utility>

namespace korr {

struct ProxyOrientation
{
    static constexpr std::uint32_t kTranspose = 0x1;
    static constexpr std::uint32_t kInvertX = 0x2;
    static constexpr std::uint32_t kInvertY = 0x4;

    std::uint32_t flags = 0;

    bool transposed() const { return (flags & kTranspose) != 0; }
    bool invertsX() const { return (flags & kInvertX) != 0; }
    bool invertsY() const { return (flags & kInvertY) != 0; }

    // The source's axis number for one of the proxy's (and back: the
    // exchange is its own inverse).
    int exchangeAxis(int axis) const
    {
        if (!transposed() || (axis != 0 && axis != 1))
            return axis;
        return 1 - axis;
    }

    // Whether the proxy's axis is shown reversed.
    bool invertsAxis(int proxyAxis) const
    {
        return proxyAxis == 0 ? invertsX() : proxyAxis == 1 ? invertsY() : false;
    }

    // A breakpoint (axis, index) of the proxy as the source's: reversed
    // along the proxy's axis (count breakpoints) first, then the axis
    // exchanged.
    std::pair<int, int> axisToSource(int proxyAxis, int index, int proxyCount) const
    {
        if (invertsAxis(proxyAxis))
            index = proxyCount - index - 1;
        return {exchangeAxis(proxyAxis), index};
    }

    // A breakpoint (axis, index) of the source as the proxy's: the axis
    // exchanged first, then reversed along the resulting proxy axis.
    std::pair<int, int> axisFromSource(int sourceAxis, int index, int proxyCount) const
    {
        const int proxyAxis = exchangeAxis(sourceAxis);
        if (invertsAxis(proxyAxis))
            index = proxyCount - index - 1;
        return {proxyAxis, index};
    }

    // A move of a selection by (dx, dy) in the proxy as the move in the
    // source: each reversed axis negates its delta, then a transposed
    // proxy exchanges them.
    std::pair<int, int> deltaToSource(int dx, int dy) const
    {
        if (invertsY())
            dy = -dy;
        if (invertsX())
            dx = -dx;
        return transposed() ? std::pair{dy, dx} : std::pair{dx, dy};
    }
};

} // namespace korr
