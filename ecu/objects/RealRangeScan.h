#pragma once
// The real range of an object whose scaling differs from site to site: the
// conversions repeated at every site (one index per axis, at most three),
// the extremes collected with Var ordering.
//
// Sites are visited with the first axis outermost and the last varying
// fastest; each depth's axis length is asked once per visit of that depth,
// and an axis of length 0 is still visited at index 0. On a tie the later
// value wins (its type code may differ from the earlier one's). Nothing
// here caches: the object keeps the range until its caches are reset.
// Main thread only, like the objects.
#include "ecu/objects/MetaObject.h"

#include <functional>
#include <utility>

namespace vellora::realrange {

// The site count of the axis at a depth (0 .. axes - 1).
using AxisLength = std::function<std::uint32_t(int depth)>;
// A conversion at one site.
using SiteConversion = std::function<Var(const AxisPositions& site)>;

// Calls `visit` for every site of an object with `axes` axes (1 to 3; other
// counts are held to that range).
void visitSites(int axes, const AxisLength& length,
                const std::function<void(const AxisPositions&)>& visit);

// The smallest and largest of what rawMin and rawMax convert to over all
// sites; a decreasing scaling at the first site is swapped into order.
std::pair<Var, Var>
scanRealRange(int axes, const AxisLength& length,
              const std::function<Var(const Var& raw, const AxisPositions& site)>& realFromRaw,
              const Var& rawMin, const Var& rawMax);
// The largest and the smallest of the per-site values.
Var scanLargestReal(int axes, const AxisLength& length, const SiteConversion& largestAt);
Var scanSmallestReal(int axes, const AxisLength& length, const SiteConversion& smallestAt);

// The site lengths of an object's axes for a calibration.
AxisLength axisLengthsOf(const MetaObject& object, ICalibration* calibration);

} // namespace vellora::realrange
