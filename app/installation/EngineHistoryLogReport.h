#pragma once
// The HTML report of an engine history log: the log start, the run
// distance, the extreme values that have a time, the filters of version 1
// and a table per recorded histogram with its settings and its bins in
// seconds. Without data: "No data loaded.". Texts that come from the
// definition or the log (names, units, values) are escaped, so markup in a
// definition is shown as text.
//
// Pure functions; any thread.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace txcore {

class EngineHistoryLogImage;
struct EHLHistogram;
struct EHLTimestamp;

// The colours as colour texts ("#RRGGBB"): window, window text, highlight
// (links) and button face (every table cell).
struct EHLReportColours
{
    korr::String window;
    korr::String text;
    korr::String link;
    korr::String cell;
};

korr::String engineHistoryLogReport(const EngineHistoryLogImage& log,
                                    const EHLReportColours& colours);

// "%0:%1:%2, %3 %4 %5" (hour, minute, second, day, month name, year);
// "Invalid" for a month outside 1 to 12.
korr::String ehlTimestampText(const EHLTimestamp& time);
// "~ [m]" for an unknown distance; otherwise raw x scalar (the raw value
// when the scalar is 0) with at most two decimals, then " [m]".
korr::String ehlRunDistanceText(std::uint32_t raw, double scalar);
// The label of bin i of n with start S and width W: "&lt; S" for the
// first, "&gt; " and the lower edge for the last, else "lower...upper"; the
// edges rounded to two decimals.
korr::String ehlBinLabel(double start, double width, int i, int n);
// &, <, > and the double quote as entities.
korr::String htmlEscaped(const korr::String& text);

} // namespace txcore
