#include "core/ports/KvaserBitrate.h"

#include <iterator>

namespace korr {
namespace {

// Fastest first, as the lookup walks it.
const KvaserBitrateRow kRows[] = {
    {-1, 1000000}, {-2, 500000}, {-3, 250000}, {-4, 125000}, {-5, 100000},
    {-8, 83000},   {-6, 62000},  {-7, 50000},  {-9, 10000},
};

} // namespace

const KvaserBitrateRow& kvaserBitrateLookup(std::uint64_t bitrate)
{
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const KvaserBitrateRow& row = kRows[i];
        if (row.bitrate == bitrate)
            return row;
        if (row.bitrate < bitrate) {
            if (i == 0)
                return row;
            const KvaserBitrateRow& faster = kRows[i - 1];
            return faster.bitrate - bitrate < bitrate - row.bitrate ? faster : row;
        }
    }
    return kRows[std::size(kRows) - 1];
}

} // namespace korr
