#pragma once
// korr::ClosedInterval and korr::IntervalTree: a set of closed intervals of
// unsigned 64-bit bounds that finds the members overlapping a given interval.
//
// An interval refuses an upper bound below its lower one (std::invalid_argument
// "Low border is not lower or equal to high border."). Two intervals overlap
// when each lower bound is at most the other's upper bound.
//
// The tree keeps each distinct interval once, in order of (low, high):
// insert, contains and erase take O(log n). Overlap queries run on a priority
// search tree over the members (a heap on the upper bounds, split by the
// lower ones), built on the first query after the members changed
// (O(n log n)); a query then costs O(log n + k) for k overlapping members.
// Callers that add many intervals and then query often, as the calibration
// data matcher does, pay the build once. Not thread-safe: one thread, as its
// owner.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace korr {

struct ClosedInterval
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    ClosedInterval() = default;
    ClosedInterval(std::uint64_t lowBound, std::uint64_t highBound);

    bool overlaps(const ClosedInterval& other) const
    {
        return low <= other.high && other.low <= high;
    }
    bool operator==(const ClosedInterval&) const = default;
    bool operator<(const ClosedInterval& other) const
    {
        return low != other.low ? low < other.low : high < other.high;
    }
};

class IntervalTree
{
public:
    // False when the interval is already a member.
    bool insert(const ClosedInterval& interval);
    bool contains(const ClosedInterval& interval) const;
    // False when the interval is no member.
    bool erase(const ClosedInterval& interval);
    void clear();
    std::size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }

    // Calls visit(member) for every member that overlaps `query`, in no
    // particular order, until visit answers false.
    template <class Visit>
    void forEachOverlap(const ClosedInterval& query, Visit&& visit) const
    {
        ensureIndex();
        if (!nodes_.empty())
            visitFrom(0, query, visit);
    }

    // The members in order of (low, high).
    const std::set<ClosedInterval>& members() const { return members_; }

private:
    struct Node
    {
        ClosedInterval interval;  // the greatest upper bound of its subtree
        std::uint64_t minLow = 0; // the smallest lower bound of its subtree
        std::int32_t left = -1;
        std::int32_t right = -1;
    };

    void ensureIndex() const;
    std::int32_t build(const std::vector<ClosedInterval>& sorted, std::vector<bool>& used,
                       std::size_t begin, std::size_t end) const;

    template <class Visit>
    bool visitFrom(std::int32_t index, const ClosedInterval& query, Visit& visit) const
    {
        const Node& node = nodes_[std::size_t(index)];
        // Every member below holds an upper bound at most this one's, and a
        // lower bound at least minLow.
        if (node.interval.high < query.low || node.minLow > query.high)
            return true;
        if (node.interval.low <= query.high && !visit(node.interval))
            return false;
        if (node.left >= 0 && !visitFrom(node.left, query, visit))
            return false;
        if (node.right >= 0 && !visitFrom(node.right, query, visit))
            return false;
        return true;
    }

    std::set<ClosedInterval> members_;
    mutable std::vector<Node> nodes_;
    mutable bool indexValid_ = true;
};

} // namespace korr
