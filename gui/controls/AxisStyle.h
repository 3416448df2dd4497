#pragma once
// korr::gui::wx::AxisStyle: how an axis painter draws ticks, labels and grid
// lines; copied by value between painters. `opposite` puts ticks and labels
// on the top or right side instead of the bottom or left. `labelGap` is the
// distance between a tick's end and its label (and the padding around the
// labels of a discrete axis).
#include "core/foundation/ui/SmartColour.h"

namespace korr::gui::wx {

struct AxisStyle
{
    bool horizontal = true;
    bool opposite = false;
    bool showGrid = true;
    bool showLabels = true;
    int minorTickLength = 2;
    int majorTickLength = 4;
    int labelGap = 2;
    SmartColour minorGridColour{ColourRgba{240, 240, 240, 255}};
    SmartColour majorGridColour{ColourRgba{224, 224, 224, 255}};
    SmartColour tickColour{ColourRgba{0, 0, 0, 255}};
};

} // namespace korr::gui::wx
