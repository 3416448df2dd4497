/*
 * Turns the relative widths of a wire's colours into start steps on a 256-step period, then into a
 * table that gives the colour of each step. wireBandTable() builds on wireBandStarts() and relies
 * on the first colour starting at 0.
 */
#include "ecu/objects/PinoutModel.h"

#include <algorithm>
#include <limits>

namespace vellora {

std::vector<std::int64_t> wireBandStarts(std::size_t colourCount,
                                         const std::vector<std::int64_t>& widths)
{
    std::vector<std::int64_t> starts;
    if (colourCount == 0)
        return starts;
    starts.reserve(colourCount);
    const auto widthOf = [&](std::size_t i) -> std::int64_t {
        if (widths.empty())
            return 1;
        return i < widths.size() ? widths[i] : widths.back();
    };
    // 128-bit sums: 64-bit widths of any sign cannot overflow them.
    __int128 total = 0;
    for (std::size_t i = 0; i < colourCount; ++i)
        total += widthOf(i);
    // No proportion can be formed from such a total, so the colours share the period evenly: three
    // colours start at 0, 85 and 170.
    if (total <= 0) {
        for (std::size_t i = 0; i < colourCount; ++i)
            starts.push_back(static_cast<std::int64_t>(i * 256 / colourCount));
        return starts;
    }
    __int128 sum = 0;
    // Widths {2, 1} for three colours count as 2, 1, 1 with a total of 4, which gives the starts
    // 0, 128 and 192.
    for (std::size_t i = 0; i < colourCount; ++i) {
        // |sum| * 256 / total: clamp to the 64-bit range for absurd negatives.
        __int128 start = sum * 256 / total;
        const __int128 low = std::numeric_limits<std::int64_t>::min();
        const __int128 high = std::numeric_limits<std::int64_t>::max();
        starts.push_back(static_cast<std::int64_t>(start < low    ? low
                                                   : start > high ? high
                                                                  : start));
        sum += widthOf(i);
    }
    return starts;
}

std::array<std::uint16_t, 256> wireBandTable(std::size_t colourCount,
                                             const std::vector<std::int64_t>& widths)
{
    std::array<std::uint16_t, 256> table{};
    const std::vector<std::int64_t> starts = wireBandStarts(colourCount, widths);
    if (starts.empty())
        return table;
    // More colours than steps cannot show: the table holds the first 65536.
    const std::size_t usable = std::min<std::size_t>(starts.size(), 65536);
    for (int s = 1; s < 256; ++s) {
        std::size_t best = 0;
        bool found = false;
        // Negative widths can put the starts out of order, so the whole list is searched. Starts 0
        // and 192 give colour 0 for steps 1 to 192 and colour 1 from 193. With >=, a colour of
        // width 0 yields to the next one that starts at the same step.
        for (std::size_t i = 0; i < usable; ++i) {
            if (starts[i] < s && (!found || starts[i] >= starts[best])) {
                best = i;
                found = true;
            }
        }
        table[s] = static_cast<std::uint16_t>(best);
    }
    return table;
}

} // namespace vellora
