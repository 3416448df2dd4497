#pragma once
// The drawing rules of the parameter list's cells, without windows: which
// columns draw value bars, the bar's range from the object's own range and
// the entry's view range, the alarm test, and the colours of a cell (child
// rows and off-line values faded towards the background, values outside the
// alarm range on red with black or white text, whichever reads better).
#include "app/calmodel/ParamEntry.h"
#include "core/foundation/ui/ColourText.h"

namespace txcore {

struct ParameterCellColours
{
    korr::RgbaColour text;
    korr::RgbaColour background;
};

struct ParameterBarRange
{
    double lower = 0.0;
    double upper = 0.0;
};

namespace parametercells {

// The stock red of an alarm.
inline constexpr korr::RgbaColour kAlarmBackground{255, 0, 0, 255};

// The value columns (bars when the grid shows them): kinds 1, 3 and 4.
bool isValueColumn(int kind);

// 1 below an enabled lower alarm limit, else 2 above an enabled upper one,
// else 0.
int alarmState(const korr::ParamEntry& entry, double value);

// Black on a light background, white on a dark one: black when
// 255 - (0.299 R + 0.587 G + 0.114 B) is below 128.
korr::RgbaColour textOn(const korr::RgbaColour& background);

// The bar's range: the object's own range, each end replaced by the view
// range's end when that is enabled.
ParameterBarRange barRange(const korr::ParamEntry& entry, double objectLower, double objectUpper);

// The colours of a cell from the grid's defaults.
ParameterCellColours cellColours(const korr::ParamEntry* entry, int kind, bool childRow,
                                 bool connected, double value, const ParameterCellColours& base);

} // namespace parametercells
} // namespace txcore
