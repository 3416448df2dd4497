#pragma once
// Texts of log times, as marker, cursor and lap times, layer offsets and run
// times show them, and the compact durations of the log playback.
//
// formatLogTime: [-][<days>d][<hours>:]MM:SS[.fraction]. The fraction has
// `decimals` places (at most 6; 0 for none) or, when `decimals` is negative,
// as many as the nanoseconds need but at least 3. Digits beyond the places
// are dropped, not rounded.
//
// formatDuration: [-][<days>d][<hours>h][MMm]SSs, each unit only from the
// first one that is not 0 ("04s", "01m05s", "1d0h00m05s"); no fraction.
//
// Both describe the magnitude of the most negative time too.
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/String.h"

#include <cstdint>

namespace lumo {

// The places a fraction of nanoseconds needs, 0 to 9: 0 for 0, else 9 less
// the trailing zero digits of the nine-digit form (500,000,000 needs 1, 123
// needs 9).
int decimalsNeeded(std::uint64_t nanoseconds);

korr::String formatLogTime(TimeValue time, int decimals);
inline korr::String timeValueText(TimeValue time, int decimals)
{
    return formatLogTime(time, decimals);
}

korr::String formatDuration(TimeValue time);

} // namespace lumo
