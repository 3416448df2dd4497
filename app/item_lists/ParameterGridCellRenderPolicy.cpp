/*
 * Decides how a parameter cell looks without touching any window. The grid asks which columns hold
 * values, what range a bar spans and which colours a cell gets; each function works only from its
 * arguments.
 */
#include "app/item_lists/ParameterGridCellRenderPolicy.h"

namespace txcore::parametercells {

using korr::RgbaColour;

bool isValueColumn(int kind)
{
    return kind == 1 || kind == 3 || kind == 4;
}

int alarmState(const korr::ParamEntry& entry, double value)
{
    return entry.alarmState(value);
}

RgbaColour textOn(const RgbaColour& background)
{
    // Pure red gives 255 - 0.299 * 255 = 178.8, so alarm cells get white text.
    const double darkness =
        255.0 - (0.299 * background.red + 0.587 * background.green + 0.114 * background.blue);
    return darkness < 128.0 ? RgbaColour{0, 0, 0, 255} : RgbaColour{255, 255, 255, 255};
}

ParameterBarRange barRange(const korr::ParamEntry& entry, double objectLower, double objectUpper)
{
    ParameterBarRange range{objectLower, objectUpper};
    if (entry.viewRange.lowerEnabled)
        range.lower = entry.viewRange.lower.toDouble();
    if (entry.viewRange.upperEnabled)
        range.upper = entry.viewRange.upper.toDouble();
    return range;
}

// Value columns fade off-line but are never painted red; the alarm colours go to the parent row's
// other columns. An off-line value in a child row is faded twice.
ParameterCellColours cellColours(const korr::ParamEntry* entry, int kind, bool childRow,
                                 bool connected, double value, const ParameterCellColours& base)
{
    ParameterCellColours colours = base;
    if (childRow)
        colours.text = RgbaColour::mix(colours.text, colours.background, 0.3);
    if (isValueColumn(kind)) {
        if (!connected)
            colours.text = RgbaColour::mix(colours.text, colours.background, 0.5);
    } else if (entry && !childRow && alarmState(*entry, value) != 0) {
        colours.background = kAlarmBackground;
        colours.text = textOn(kAlarmBackground);
    }
    return colours;
}

} // namespace txcore::parametercells
