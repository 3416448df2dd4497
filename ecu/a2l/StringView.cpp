/*
 * Checks and orders text ranges without copying them, and moves the end of a lexeme's range as it
 * grows.
 */
#include "ecu/a2l/StringView.h"

#include "ecu/a2l/Error.h"

#include <cstring>

namespace A2L {

StringView::StringView(const char* first, const char* last) : first_(first), last_(last)
{
    if (!first || last < first)
        throw InternalError("StringView: invalid range");
}

StringView::StringView(std::string_view text)
    : first_(text.data()), last_(text.data() + text.size())
{
    // An empty string_view may hold a null pointer, so it gets a real empty range.
    if (!first_) {
        first_ = "";
        last_ = first_;
    }
}

int StringView::compare(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    // Empty views may hold null pointers, which strncmp must not get.
    if (common) {
        const int c = std::strncmp(a.data(), b.data(), common);
        if (c != 0)
            return c;
    }
    // The common part is equal, so length decides: "AB" against "ABC" gives -1.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void SourceView::setLast(const char* position)
{
    if (first_ == last_) {
        first_ = position;
        last_ = position + 1;
        return;
    }
    // A position + 1 equal to first_ passes and leaves the view empty.
    if (position + 1 < first_)
        throw InternalError("SourceView::setLast: invalid range");
    last_ = position + 1;
}

} // namespace A2L
