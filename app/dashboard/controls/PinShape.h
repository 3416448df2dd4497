#pragma once
// PinShape: one shape of the pinout view's connector drawing (a pin or an
// outline): a rectangle (kind 1), a rounded rectangle (2) or a circle (3) at
// a position with a size in the drawing's own units; any other kind draws
// nothing. drawPinShape places it with the view's zoom and fitting transform
// and draws it anti-aliased: filled with the colour when filled, then
// outlined with the stroke width in device pixels (not zoomed) when that is
// above 0. A rectangle's edges fall on pixel centres; a rounded rectangle's
// corners are ordered first; a circle takes the smaller side as diameter.
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"

#include <string>

namespace korr::gui::wx {
class AggCanvas;
}

namespace txcore {

struct PinRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool empty() const { return width == 0.0 || height == 0.0; }
};

// The union of two rectangles; an empty one gives way to the other.
PinRect unitePinRects(const PinRect& a, const PinRect& b);

struct PinShape
{
    enum Kind : int
    {
        Rectangle = 1,
        RoundedRectangle = 2,
        Circle = 3,
    };

    korr::String label;
    int kind = Rectangle;
    double cornerRadius = 0.0;
    double strokeWidth = 1.0;
    bool filled = false;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::string identifier;
};

// The view's placing: device point = (scale * x + offsetX, scale * y +
// offsetY); sizes are multiplied by the zoom.
struct PinShapeTransform
{
    double zoom = 1.0;
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

// Draws the shape at (x, y) of the drawing's units in the highlight colour
// when selected, else the normal one.
void drawPinShape(korr::gui::wx::AggCanvas& canvas, const PinShape& shape, double x, double y,
                  const PinShapeTransform& transform, const korr::ColourRgba& normal,
                  const korr::ColourRgba& highlight, bool selected);

} // namespace txcore
