#pragma once
// Clock-like texts of time values, as marker, cursor and lap times show:
// [-][<days>d][<hours>:]MM:SS[.fraction]. The fraction has `decimals` places
// (at most 6; 0 for none) or, when `decimals` is negative, as many as the
// nanoseconds need but at least 3. Digits beyond the places are dropped, not
// rounded.
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/String.h"

namespace lumo {

korr::String timeValueText(TimeValue time, int decimals);

} // namespace lumo
