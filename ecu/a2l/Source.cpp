#include "ecu/a2l/Source.h"

#include <algorithm>
#include <cstring>

namespace A2L {

bool Source::indexLines(std::size_t bytes) const
{
    if (linesComplete_)
        return true;
    if (lineStarts_.empty())
        lineStarts_.push_back(0);
    const char* text = text_.get();
    const char* p = text + linesIndexed_;
    const char* const stop = std::size_t(size_ - linesIndexed_) > bytes ? p + bytes : text + size_;
    while (p < stop) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(stop - p)));
        if (!lf)
            break;
        p = lf + 1;
        lineStarts_.push_back(static_cast<std::uint32_t>(p - text));
    }
    linesIndexed_ = static_cast<std::uint32_t>(stop - text);
    linesComplete_ = linesIndexed_ == size_;
    return linesComplete_;
}

const std::vector<std::uint32_t>& Source::lineStarts() const
{
    if (!linesComplete_)
        indexLines(size_);
    return lineStarts_;
}

void Source::lineAndColumn(std::uint32_t offset, int& line, int& column) const
{
    const std::vector<std::uint32_t>& starts = lineStarts();
    // The last line start not after the offset.
    const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
    const std::size_t index = static_cast<std::size_t>(it - starts.begin()) - 1;
    line = static_cast<int>(index + 1);
    column = static_cast<int>(offset - starts[index] + 1);
}

void Source::lineAndColumn(std::uint32_t offset, int& line, int& column, std::size_t& hint) const
{
    line = lineAt(offset, hint);
    column = static_cast<int>(offset - lineStarts()[hint] + 1);
}

int Source::lineAt(std::uint32_t offset, std::size_t& hint) const
{
    const std::vector<std::uint32_t>& starts = lineStarts();
    std::size_t index = hint < starts.size() ? hint : 0;
    if (starts[index] > offset) {
        index =
            static_cast<std::size_t>(
                std::upper_bound(starts.begin(), starts.begin() + std::ptrdiff_t(index), offset) -
                starts.begin()) -
            1;
    } else {
        // A few lines on is the common case; further on, a search of the rest.
        std::size_t next = index + 1;
        for (int step = 0; step < 8 && next < starts.size() && starts[next] <= offset; ++step)
            index = next++;
        if (next < starts.size() && starts[next] <= offset)
            index = static_cast<std::size_t>(std::upper_bound(starts.begin() + std::ptrdiff_t(next),
                                                              starts.end(), offset) -
                                             starts.begin()) -
                    1;
    }
    hint = index;
    return static_cast<int>(index + 1);
}

} // namespace A2L
