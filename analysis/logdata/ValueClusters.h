#pragma once
// The ranges in which the values of a channel gather: a sorted list of at
// most four closed intervals that grow with the values inserted. The track's
// outlier rejection keeps the positions whose coordinates lie in the clusters
// of the whole range; a spike forms an interval of its own, narrow enough to
// be pruned.
#include <cstddef>
#include <vector>

namespace lumo {

class ValueClusters
{
public:
    static constexpr std::size_t kMaxIntervals = 4;

    struct Interval
    {
        double low = 0;
        double high = 0;
        double width() const { return high - low; }
        bool operator==(const Interval&) const = default;
    };

    // Adds a finite value (others are ignored): it extends the interval it touches (within the
    // merge tolerance) or forms one of its own; past four intervals, neighbours are merged with a
    // tolerance that grows as needed.
    void insert(double value);
    // Merges within the tolerance; then, when two or more intervals remain and
    // the widest is at least `width` wide, drops every interval narrower than
    // `width`.
    void prune(double width);
    // Whether the value lies in an interval, both ends included.
    bool contains(double value) const;

    const std::vector<Interval>& intervals() const { return intervals_; }
    double tolerance() const { return tolerance_; }

private:
    // Joins neighbours whose gap is at or below the tolerance.
    void merge();
    void reduce();

    std::vector<Interval> intervals_;
    double tolerance_ = 0;
};

} // namespace lumo
