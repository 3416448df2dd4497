/*
 * Draws pin shapes on an AGG canvas and joins their rectangles. A shape's position goes through
 * scale and offset but its size through zoom alone, so the two can change independently.
 */
#include "app/dashboard/controls/PinShape.h"

#include "gui/graphics/AggCanvas.h"

#include <agg2/agg_path_storage.h>
#include <agg2/agg_rounded_rect.h>

#include <algorithm>
#include <cmath>

namespace txcore {

namespace gw = korr::gui::wx;

// An empty rectangle adds nothing, so its position cannot stretch the result. Spans 10 to 15 and
// 12 to 22 join to x 10, width 12.
PinRect unitePinRects(const PinRect& a, const PinRect& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return PinRect{left, top, right - left, bottom - top};
}

namespace {

// A template because paths and rounded rectangles share no base class. The fill comes first, so
// the outline stays visible on top.
template <class Source>
void paint(gw::AggCanvas& canvas, Source& source, const PinShape& shape, const agg::rgba8& colour)
{
    if (shape.filled) {
        canvas.resetPath();
        canvas.addPath(source);
        canvas.setColour(colour);
        canvas.fillSolid();
    }
    if (shape.strokeWidth > 0.0)
        canvas.strokePath(source, colour, shape.strokeWidth);
}

} // namespace

void drawPinShape(gw::AggCanvas& canvas, const PinShape& shape, double x, double y,
                  const PinShapeTransform& transform, const korr::ColourRgba& normal,
                  const korr::ColourRgba& highlight, bool selected)
{
    // Written as a negated comparison so that a NaN width also counts as no stroke.
    if (!shape.filled && !(shape.strokeWidth > 0.0))
        return;
    // With scale 2 and offset 5, x 10 lands at 25; with zoom 1.5, a width of 8 becomes 12.
    const double cx = transform.scale * x + transform.offsetX;
    const double cy = transform.scale * y + transform.offsetY;
    const double w = transform.zoom * shape.width;
    const double h = transform.zoom * shape.height;
    const agg::rgba8 colour = gw::aggColour(selected ? highlight : normal);
    switch (shape.kind) {
    case PinShape::Rectangle: {
        agg::path_storage path;
        // The half pixel moves the edges to pixel centres, which keeps thin lines sharp.
        const double x1 = cx + 0.5, y1 = cy + 0.5, x2 = cx + w + 0.5, y2 = cy + h + 0.5;
        path.move_to(x1, y1);
        path.line_to(x2, y1);
        path.line_to(x2, y2);
        path.line_to(x1, y2);
        path.close_polygon();
        paint(canvas, path, shape, colour);
        break;
    }
    case PinShape::RoundedRectangle: {
        // Ordering the corners lets a negative width or height still give a proper rectangle.
        agg::rounded_rect rect(std::min(cx, cx + w), std::min(cy, cy + h), std::max(cx, cx + w),
                               std::max(cy, cy + h), transform.zoom * shape.cornerRadius);
        // Reduces a radius too large for the sides.
        rect.normalize_radius();
        paint(canvas, rect, shape, colour);
        break;
    }
    case PinShape::Circle: {
        // The smaller side decides: 20 by 12 gives radius 6, centred in the rectangle.
        const double r = std::min(std::abs(w), std::abs(h)) / 2;
        const double mx = cx + w / 2, my = cy + h / 2;
        // A square whose corners are rounded by half its side.
        agg::rounded_rect circle(mx - r, my - r, mx + r, my + r, r);
        paint(canvas, circle, shape, colour);
        break;
    }
    default:
        break;
    }
}

} // namespace txcore
