#pragma once
// korr::ModelRowMap: the row map of the sorting proxy, one source row number
// per proxy row (entry i: the source row shown as row i).
//
// The entries are one contiguous array, so that sort policies and the
// standard stable sort work on them in place. Growing to n entries keeps the
// capacity when it holds n already, else takes the larger of n and twice the
// capacity, so that a source growing row by row costs amortised constant
// time per row; the new entries are the new source rows in source order.
//
// erase(first, last) removes the entries first to last - 1: a range whose
// last is before its first throws std::range_error "Invalid range for
// erase" and changes nothing; a last beyond the end is taken as the end.
//
// Not thread-safe; used by its proxy only.
#include <cstddef>
#include <vector>

namespace korr {

class ModelRowMap
{
public:
    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    std::size_t capacity() const { return entries_.capacity(); }
    int operator[](int i) const { return entries_[static_cast<std::size_t>(i)]; }

    // Appends the rows size() to n - 1; nothing when n is not above size().
    void growTo(int n);
    // After the source lost rows: removes the entries of n or more, wherever
    // they stand; the others keep their order.
    void shrinkTo(int n);
    void erase(int first, int last);
    void clear() { entries_.clear(); }

    // The entries themselves, for sorting in place.
    std::vector<int>& entries() { return entries_; }
    const std::vector<int>& entries() const { return entries_; }

private:
    std::vector<int> entries_;
};

} // namespace korr
