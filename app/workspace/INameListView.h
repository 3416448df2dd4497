#pragma once
// INameListView: a list view of definition items that takes items by name
// (the channel and option lists): the names are looked up in the view's
// session's definition, unknown ones skipped, and appended in order. The
// catalogue's host fills the lists it opens through it. Main thread only.
#include "core/foundation/base/String.h"

#include <vector>

namespace txcore {

class INameListView
{
public:
    // The number of rows added.
    virtual int appendItemsByName(const std::vector<korr::String>& names) = 0;

protected:
    ~INameListView() = default;
};

} // namespace txcore
