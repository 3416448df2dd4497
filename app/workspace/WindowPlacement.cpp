#include "app/workspace/WindowPlacement.h"

#include <algorithm>

namespace txcore {

bool rectsIntersect(const DockRect& a, const DockRect& b)
{
    if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0)
        return false;
    const long long ar = static_cast<long long>(a.x) + a.width - 1;
    const long long ab = static_cast<long long>(a.y) + a.height - 1;
    const long long br = static_cast<long long>(b.x) + b.width - 1;
    const long long bb = static_cast<long long>(b.y) + b.height - 1;
    return a.x <= br && b.x <= ar && a.y <= bb && b.y <= ab;
}

namespace {

void addPiece(std::vector<DockRect>& out, long long x, long long y, long long w, long long h)
{
    if (w > 0 && h > 0)
        out.push_back(DockRect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                               static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
}

} // namespace

std::vector<DockRect> freeRectangles(int clientWidth, int clientHeight,
                                     const std::vector<DockRect>& windows, bool* overflow)
{
    if (overflow)
        *overflow = false;
    std::vector<DockRect> free;
    addPiece(free, 0, 0, clientWidth, clientHeight);
    for (const DockRect& c : windows) {
        std::vector<DockRect> next;
        next.reserve(free.size() + 4);
        const long long cR = static_cast<long long>(c.x) + c.width - 1;
        const long long cB = static_cast<long long>(c.y) + c.height - 1;
        for (const DockRect& f : free) {
            if (!rectsIntersect(f, c)) {
                next.push_back(f);
                continue;
            }
            const long long fR = static_cast<long long>(f.x) + f.width - 1;
            const long long fB = static_cast<long long>(f.y) + f.height - 1;
            if (c.x > f.x)
                addPiece(next, f.x, f.y, static_cast<long long>(c.x) - f.x, f.height);
            if (c.y > f.y)
                addPiece(next, f.x, f.y, f.width, static_cast<long long>(c.y) - f.y);
            if (cR < fR)
                addPiece(next, cR, f.y, fR - cR, f.height);
            if (cB < fB)
                addPiece(next, f.x, cB, f.width, fB - cB);
        }
        if (next.size() > kMaxFreeRects) {
            next.resize(kMaxFreeRects);
            if (overflow)
                *overflow = true;
            free = std::move(next);
            break;
        }
        free = std::move(next);
    }
    std::stable_sort(free.begin(), free.end(), [](const DockRect& a, const DockRect& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    return free;
}

PlacementPoint placeWindowRect(int clientWidth, int clientHeight,
                               const std::vector<DockRect>& windows, int width, int height)
{
    if (windows.empty())
        return PlacementPoint{0, 0};
    bool overflow = false;
    const std::vector<DockRect> free =
        freeRectangles(clientWidth, clientHeight, windows, &overflow);
    if (overflow)
        return kNoFitPosition;
    const auto fits = [&](const DockRect& f) {
        return static_cast<long long>(width) <= static_cast<long long>(f.width) + 1 &&
               static_cast<long long>(height) <= static_cast<long long>(f.height) + 1;
    };
    for (const DockRect& f : free)
        if (fits(f) && (static_cast<long long>(width) == static_cast<long long>(f.width) + 1 ||
                        static_cast<long long>(height) == static_cast<long long>(f.height) + 1))
            return PlacementPoint{f.x, f.y};
    for (const DockRect& f : free)
        if (fits(f))
            return PlacementPoint{f.x, f.y};
    return kNoFitPosition;
}

DockRect unionRect(const DockRect& a, const DockRect& b)
{
    const long long left = std::min(a.x, b.x);
    const long long top = std::min(a.y, b.y);
    const long long right =
        std::max(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width);
    const long long bottom =
        std::max(static_cast<long long>(a.y) + a.height, static_cast<long long>(b.y) + b.height);
    return DockRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                    static_cast<std::int32_t>(right - left),
                    static_cast<std::int32_t>(bottom - top)};
}

DockRect groupWindowRect(const DockRect& bounds, int border, int title)
{
    DockRect r;
    r.width = bounds.width + border + 2;
    r.height = bounds.height + border + title + 2;
    const int x = bounds.x - (border + 2) / 2;
    const int y = bounds.y + (border + 2) / 2 - (border + title + 2);
    r.x = x > 0 ? x : 0;
    r.y = y > 0 ? y : 0;
    return r;
}

} // namespace txcore
