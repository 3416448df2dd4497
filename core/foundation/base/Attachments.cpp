#include "core/foundation/base/Attachments.h"

#include <atomic>

namespace korr {

std::size_t attachments_detail::nextKey()
{
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Attachments::clear()
{
    // One at a time from the back: an attachment's destructor may still
    // look up the attachments made before it.
    while (!entries_.empty()) {
        Object object = std::move(entries_.back().object);
        entries_.pop_back();
        object.reset();
    }
}

} // namespace korr
