#pragma once
// korr::Array: a growable array of values, in order. A std::vector with the
// element count as an int, as the callers count rows. Types that need more
// (a list of key and value pairs, for one) specialise it beside their own
// definition. Plain value type; not locked.
#include <vector>

namespace korr {

template <class T>
class Array : public std::vector<T>
{
public:
    using std::vector<T>::vector;

    int count() const { return int(this->size()); }
};

} // namespace korr
