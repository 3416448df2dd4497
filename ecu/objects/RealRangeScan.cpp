#include "ecu/objects/RealRangeScan.h"

#include <algorithm>

namespace vellora::realrange {
namespace {

void visitDepth(int depth, int axes, AxisPositions& site, const AxisLength& length,
                const std::function<void(const AxisPositions&)>& visit)
{
    if (depth == axes) {
        visit(site);
        return;
    }
    // A 0-length axis still has its index 0 visited.
    const std::uint32_t n = std::max<std::uint32_t>(length(depth), 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        site.index[std::size_t(depth)] = i;
        visitDepth(depth + 1, axes, site, length, visit);
    }
}

} // namespace

void visitSites(int axes, const AxisLength& length,
                const std::function<void(const AxisPositions&)>& visit)
{
    AxisPositions site;
    site.count = std::clamp(axes, 1, 3);
    visitDepth(0, site.count, site, length, visit);
}

std::pair<Var, Var>
scanRealRange(int axes, const AxisLength& length,
              const std::function<Var(const Var& raw, const AxisPositions& site)>& realFromRaw,
              const Var& rawMin, const Var& rawMax)
{
    Var realMin, realMax;
    bool first = true;
    visitSites(axes, length, [&](const AxisPositions& site) {
        const Var a = realFromRaw(rawMin, site);
        const Var b = realFromRaw(rawMax, site);
        if (first) {
            first = false;
            realMin = a;
            realMax = b;
            if (realMin > realMax)
                std::swap(realMin, realMax);
            return;
        }
        if (!(realMax > a))
            realMax = a;
        if (!(realMax > b))
            realMax = b;
        if (!(realMin < a))
            realMin = a;
        if (!(realMin < b))
            realMin = b;
    });
    return {realMin, realMax};
}

Var scanLargestReal(int axes, const AxisLength& length, const SiteConversion& largestAt)
{
    Var result;
    bool first = true;
    visitSites(axes, length, [&](const AxisPositions& site) {
        const Var v = largestAt(site);
        if (first || !(result > v))
            result = v;
        first = false;
    });
    return result;
}

Var scanSmallestReal(int axes, const AxisLength& length, const SiteConversion& smallestAt)
{
    Var result;
    bool first = true;
    visitSites(axes, length, [&](const AxisPositions& site) {
        const Var v = smallestAt(site);
        if (first || !(result < v))
            result = v;
        first = false;
    });
    return result;
}

AxisLength axisLengthsOf(const MetaObject& object, ICalibration* calibration)
{
    return [&object, calibration](int depth) -> std::uint32_t {
        const MetaObject* axis = object.axis(depth, calibration);
        const int n = axis ? axis->siteCount(calibration) : 0;
        return n > 0 ? std::uint32_t(n) : 0;
    };
}

} // namespace vellora::realrange
