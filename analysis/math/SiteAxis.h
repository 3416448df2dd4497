#pragma once
// lumo::SiteAxis: the breakpoints of one axis of a log map's sites, as the
// log map builder places samples on them.
//
// A scan of the breakpoints notes whether they ever step up (rising) or down
// (falling); equal neighbours change neither, and fewer than two breakpoints
// set neither. An axis that does both is not monotonic.
//
// lookup(value) gives the two breakpoints that bracket the value and the
// fraction of the way from the first to the second (0 at the first), for
// rising and falling axes alike. At or beyond an end both indices are that
// end and the fraction is 0; with fewer than two breakpoints both are 0.
#include <cstddef>
#include <vector>

namespace lumo {

struct SiteAxisLookup
{
    std::size_t i0 = 0;
    std::size_t i1 = 0;
    double fraction = 0.0;
};

class SiteAxis
{
public:
    SiteAxis() = default;
    explicit SiteAxis(std::vector<double> breakpoints) { setBreakpoints(std::move(breakpoints)); }

    void setBreakpoints(std::vector<double> breakpoints);
    const std::vector<double>& breakpoints() const { return points_; }
    std::size_t count() const { return points_.size(); }
    double first() const { return points_.empty() ? 0.0 : points_.front(); }
    double last() const { return points_.empty() ? 0.0 : points_.back(); }
    bool isRising() const { return rising_; }
    bool isFalling() const { return falling_; }
    bool isMonotonic() const { return !(rising_ && falling_); }

    SiteAxisLookup lookup(double value) const;

private:
    std::vector<double> points_;
    bool rising_ = false;
    bool falling_ = false;
};

} // namespace lumo
