#include "app/docking/model/DockAutoHideTabs.h"

namespace txcore {

AutoHideTabOutline dockAutoHideTabOutline(std::int32_t x, std::int32_t y, std::int32_t width,
                                          std::int32_t height, std::int32_t side)
{
    // In 64 bits, so that no rectangle overflows; the points are cut back
    // to 32 bits.
    const std::int64_t l = x;
    const std::int64_t t = y;
    const std::int64_t r = std::int64_t(x) + width - 1;
    const std::int64_t b = std::int64_t(y) + height - 1;
    struct P
    {
        std::int64_t x;
        std::int64_t y;
    };
    std::array<P, 6> points{};
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    switch (side) {
    case 1:
        points = {{{l, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, b}}};
        dy = -1;
        break;
    case 2:
        points = {{{l, b}, {l, t}, {r, t}, {r, t}, {r, b}, {r, b}}};
        dx = -1;
        break;
    case 3:
        points = {{{r, t}, {r, b}, {l, b}, {l, b}, {l, t}, {l, t}}};
        dx = 1;
        break;
    case 4:
        points = {{{r, b}, {l, b}, {l, t}, {l, t}, {r, t}, {r, t}}};
        dy = 1;
        break;
    default:
        return {};
    }
    AutoHideTabOutline outline;
    for (std::size_t i = 0; i < points.size(); ++i)
        outline[i] = {std::int32_t(points[i].x + dx), std::int32_t(points[i].y + dy)};
    return outline;
}

} // namespace txcore
