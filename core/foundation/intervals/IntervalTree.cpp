#include "core/foundation/intervals/IntervalTree.h"

#include <stdexcept>

namespace korr {

ClosedInterval::ClosedInterval(std::uint64_t lowBound, std::uint64_t highBound)
    : low(lowBound), high(highBound)
{
    if (high < low)
        throw std::invalid_argument("Low border is not lower or equal to high border.");
}

bool IntervalTree::insert(const ClosedInterval& interval)
{
    if (!members_.insert(interval).second)
        return false;
    indexValid_ = false;
    return true;
}

bool IntervalTree::contains(const ClosedInterval& interval) const
{
    return members_.count(interval) != 0;
}

bool IntervalTree::erase(const ClosedInterval& interval)
{
    if (members_.erase(interval) == 0)
        return false;
    indexValid_ = false;
    return true;
}

void IntervalTree::clear()
{
    members_.clear();
    nodes_.clear();
    indexValid_ = true;
}

void IntervalTree::ensureIndex() const
{
    if (indexValid_)
        return;
    const std::vector<ClosedInterval> sorted(members_.begin(), members_.end());
    std::vector<bool> used(sorted.size(), false);
    nodes_.clear();
    nodes_.reserve(sorted.size());
    build(sorted, used, 0, sorted.size());
    indexValid_ = true;
}

// The node of the members in [begin, end) not yet placed higher up: the one
// with the greatest upper bound, then the two halves of the range below it.
// The members are sorted, so the first one not placed higher up holds the
// subtree's smallest lower bound.
std::int32_t IntervalTree::build(const std::vector<ClosedInterval>& sorted, std::vector<bool>& used,
                                 std::size_t begin, std::size_t end) const
{
    std::size_t top = end;
    std::size_t first = end;
    for (std::size_t i = begin; i < end; ++i) {
        if (used[i])
            continue;
        if (first == end)
            first = i;
        if (top == end || sorted[i].high > sorted[top].high)
            top = i;
    }
    if (top == end)
        return -1;
    used[top] = true;
    const auto index = std::int32_t(nodes_.size());
    nodes_.push_back(Node{sorted[top], sorted[first].low});
    if (end - begin > 1) {
        const std::size_t middle = begin + (end - begin) / 2;
        const std::int32_t left = build(sorted, used, begin, middle);
        const std::int32_t right = build(sorted, used, middle, end);
        nodes_[std::size_t(index)].left = left;
        nodes_[std::size_t(index)].right = right;
    }
    return index;
}

} // namespace korr
