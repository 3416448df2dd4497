#pragma once
// The column widths of a grid as settings keep them, by position: the
// attributes "total" (pixels), "total_dp" (device-independent pixels),
// "widths" and "widths_dp" (one number per column, joined by ";"). A display
// scale s (percent, 100 at 96 DPI) turns v pixels into v x 100 / s
// device-independent ones.
//
// Records are read from settings files: lists keep at most kMaxStoredColumns
// entries, and pixelWidths() gives -1 (leave the column as it is) for an
// entry that is not a number of pixels between 0 and kMaxStoredColumnWidth
// (NaN, infinities and negative widths among them). The record functions are
// pure (any thread); the grid functions run on the main thread.
//
// On a grid: writing stores the column axis' extent and every column's size;
// reading gives the axis the stored total as its available length, then each
// stored width to its column (a non-resizable column gets it too and stays
// non-resizable; entries beyond the column count are ignored), and lays the
// grid out again. A document that does not read changes no width.
#include "core/foundation/base/String.h"

#include <memory>
#include <vector>

namespace korr {
class Archive;
class SettingsProperty;
} // namespace korr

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
// The same without rounding: 128.25 stays 128.25; NaN for an entry to leave.
std::vector<double> scaledWidths(const GridColumnWidthRecord& record, int scalePercent);
// The total length to lay the columns out in, by the same rule (the stored
// device-independent total when the record has device-independent widths);
// -1 when it is not a sane length.
int scaledTotal(const GridColumnWidthRecord& record, int scalePercent);

class AbstractGrid;

// Writes the grid's columns into the archive's current element, or reads
// them from it. `scalePercent` 0 takes the grid window's display scale.
void transferGridColumns(AbstractGrid& grid, Archive& archive, int scalePercent = 0);
// The same inside the element `element` ("cols", "gridcols", ...); reading
// an archive without it changes nothing.
void serializeGridColumns(AbstractGrid& grid, Archive& archive, const wchar_t* element,
                          int scalePercent = 0);

// The settings property of the grid's widths by position under `key`: the
// stored value is the text of an archive document with the element "cols";
// a text that does not read leaves the grid as it was, and an archive that
// cannot be written gives an empty text. The property holds the grid: it
// must not be used once the grid is gone.
std::shared_ptr<SettingsProperty> GridColumnsSetting(AbstractGrid& grid, const String& key);

} // namespace korr::gui::wx
