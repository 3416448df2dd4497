#pragma once
// The column widths of a grid as settings keep them, by position: the
// attributes "total" (pixels), "total_dp" (device-independent pixels),
// "widths" and "widths_dp" (one number per column, joined by ";"). A display
// scale s (percent, 100 at 96 DPI) turns v pixels into v x 100 / s
// device-independent ones.
//
// Records are read from settings files: lists keep at most kMaxStoredColumns
// entries, and pixelWidths() gives -1 (leave the column as it is) for an
// entry that is not a number of pixels between 0 and kMaxStoredColumnWidth.
// Pure functions, any thread.
#include "core/foundation/base/String.h"

#include <vector>

namespace korr {
class Archive;
}

namespace korr::gui::wx {

inline constexpr int kMaxStoredColumns = 1024;
inline constexpr double kMaxStoredColumnWidth = 100000;

struct GridColumnWidthRecord
{
    int total = 0;
    double totalDp = 0;
    std::vector<double> widths;
    std::vector<double> widthsDp;
};

// Numbers joined by ";" (six significant digits). Parsing keeps every entry
// in its place; one that does not read as a number is NaN, which
// pixelWidths() turns into "leave the column".
String formatWidthList(const std::vector<double>& widths);
std::vector<double> parseWidthList(const String& text);

// Writes or reads the record as attributes of the archive's current element;
// missing attributes keep the record's values.
void transferWidthRecord(Archive& archive, GridColumnWidthRecord& record);

// The widths in pixels at display scale `scalePercent`, from the
// device-independent list when it has entries, else from the pixel list.
std::vector<int> pixelWidths(const GridColumnWidthRecord& record, int scalePercent);

} // namespace korr::gui::wx
