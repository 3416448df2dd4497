#include "ecu/a2l/Source.h"

#include <algorithm>
#include <cstring>

namespace A2L {

void Source::lineAndColumn(std::uint32_t offset, int& line, int& column) const
{
    if (lineStarts_.empty()) {
        lineStarts_.push_back(0);
        const char* p = text_.get();
        const char* e = p + size_;
        while (
            (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p))))) {
            ++p;
            lineStarts_.push_back(static_cast<std::uint32_t>(p - text_.get()));
        }
    }
    // The last line start not after the offset.
    const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    const std::size_t index = static_cast<std::size_t>(it - lineStarts_.begin()) - 1;
    line = static_cast<int>(index + 1);
    column = static_cast<int>(offset - lineStarts_[index] + 1);
}

} // namespace A2L
