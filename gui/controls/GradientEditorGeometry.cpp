/*
 * Lays out the gradient editor, converts between stop positions and client pixels, and rasterises
 * the markers into a map of numbers for hit testing. forClient fixes the rectangles, and the shape
 * functions and both drag directions work from its markers rectangle. GradientPickMap::render
 * draws those shapes into ids_, and a later idAt plus hitOfPickId turns a client point back into a
 * stop or the mid point. The map is a snapshot, so it must be rendered again after the layout, the
 * gradient or the selection changes.
 */
#include "gui/controls/GradientEditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace korr::gui::wx {

GradientEditorGeometry GradientEditorGeometry::forClient(const wxSize& client, int dpiPercent)
{
    GradientEditorGeometry g;
    g.dpiPercent = dpiPercent;
    g.client = client;
    const int W = client.x;
    const int H = client.y;
    const int s3 = g.scaled(3);
    const int s16 = g.scaled(16);
    // The width uses scaled(6) rather than twice s3, because integer scaling rounds each length
    // down: at 150 percent scaled(6) is 9 while 2 * s3 is 8.
    g.strip = wxRect(s3, 0, W - g.scaled(6), H - s16);
    g.band = wxRect(0, H - s16, W, s16);
    // The inset leaves room for a marker at either end. At 100 percent and 200 pixels wide,
    // markers spans x = 4 with width 192, so the box of a stop at position 1 covers 193 to 199,
    // still inside the band.
    g.markers =
        wxRect(g.band.x + s3 + 1, g.band.y + 1, g.band.width - 2 * (s3 + 1), g.band.height - 2);
    return g;
}

wxSize GradientEditorGeometry::minimumSize(int dpiPercent)
{
    return wxSize(64 * dpiPercent / 100, 24 * dpiPercent / 100);
}

int GradientEditorGeometry::xOf(double position) const
{
    return static_cast<int>(std::floor(markers.x + markers.width * position));
}

double GradientEditorGeometry::positionAt(int x) const
{
    // A client area narrower than the insets gives a width of zero or less, which must not reach
    // the division.
    if (markers.width <= 0)
        return 0.0;
    return std::clamp(double(x - markers.x) / double(markers.width), 0.0, 1.0);
}

StopMarkerShape stopMarkerShape(const GradientEditorGeometry& g, int x)
{
    // x is the column of the tip, so the shape starts s3 to its left. For x = 100 at 100 percent
    // the box covers columns 97 to 103.
    const int s3 = g.scaled(3);
    const int left = x - s3;
    const int top = g.markers.y;
    StopMarkerShape shape;
    shape.triangle = {wxPoint(left + s3, top), wxPoint(left + g.scaled(7), top + s3 + 1),
                      wxPoint(left, top + s3 + 1)};
    shape.box = wxRect(left, top + s3 + 1, g.scaled(7), g.markers.height - s3 - 1);
    return shape;
}

std::array<wxPoint, 4> midPointMarkerShape(const GradientEditorGeometry& g, int x)
{
    const int s3 = g.scaled(3);
    const int s6 = g.scaled(6);
    const int left = x - s3;
    const int top = g.markers.y;
    return {wxPoint(left + s3, top), wxPoint(left + s6, top + s3), wxPoint(left + s3, top + s6),
            wxPoint(left, top + s3)};
}

std::optional<int> midPointX(const GradientEditorGeometry& g, const Gradient& gradient, int stop)
{
    if (stop < 0 || stop >= gradient.stopCount() - 1)
        return std::nullopt;
    const double a = gradient.stopPosition(stop);
    const double b = gradient.stopPosition(stop + 1);
    // The bias is turned back into a fraction of the segment: stops at 0.2 and 0.6 with bias 0.25
    // give m = 0.75 and position 0.5.
    const double m = midPointOfBias(gradient.stopNode(stop).bias());
    return g.xOf(a + m * (b - a));
}

GradientEditorHit hitOfPickId(std::uint32_t id, int stopCount)
{
    if (id == kPickMidPoint)
        return {GradientEditorHit::midPoint, -1};
    // A negative stopCount is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned limit and let every id through.
    if (id >= 1 && id <= std::uint32_t(std::max(stopCount, 0)))
        return {GradientEditorHit::stop, int(id) - 1};
    return {};
}

void GradientPickMap::render(const GradientEditorGeometry& g, const Gradient& gradient,
                             int selected)
{
    band_ = g.band;
    ids_.assign(std::size_t(std::max(band_.width, 0)) * std::size_t(std::max(band_.height, 0)),
                kPickNone);
    // Later shapes overwrite earlier ones, so where markers overlap the higher stop index wins,
    // and the mid point drawn last wins over all stops.
    for (int i = 0; i < gradient.stopCount(); ++i) {
        const StopMarkerShape shape = stopMarkerShape(g, g.xOf(gradient.stopPosition(i)));
        fillPolygon(shape.triangle, pickIdOfStop(i));
        fillRect(shape.box, pickIdOfStop(i));
    }
    if (const std::optional<int> x = midPointX(g, gradient, selected))
        fillPolygon(midPointMarkerShape(g, *x), kPickMidPoint);
}

std::uint32_t GradientPickMap::idAt(const wxPoint& client) const
{
    const int x = client.x - band_.x;
    const int y = client.y - band_.y;
    if (x < 0 || y < 0 || x >= band_.width || y >= band_.height || ids_.empty())
        return kPickNone;
    // Rows are stored one after another: in a band 200 wide, column 97 of row 5 is element 1097.
    return ids_[std::size_t(y) * std::size_t(band_.width) + std::size_t(x)];
}

void GradientPickMap::fillRect(const wxRect& rect, std::uint32_t id)
{
    // Clipping to the band keeps every index below within ids_; a rectangle wholly outside leaves
    // nothing to loop over.
    const wxRect r = rect.Intersect(band_);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            ids_[std::size_t(y - band_.y) * std::size_t(band_.width) + std::size_t(x - band_.x)] =
                id;
}

template <std::size_t N>
void GradientPickMap::fillPolygon(const std::array<wxPoint, N>& corners, std::uint32_t id)
{
    // A convex polygon, corners in either turning order: a pixel is inside
    // when its centre lies on the inner side of (or on) every edge.
    int minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const wxPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The two-point constructor counts both corners as inside, so the box may be a pixel larger
    // than the shape; the edge test rejects the surplus.
    const wxRect box = wxRect(wxPoint(minX, minY), wxPoint(maxX, maxY)).Intersect(band_);
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool positive = false, negative = false;
            for (std::size_t i = 0; i < N; ++i) {
                const wxPoint& a = corners[i];
                const wxPoint& b = corners[(i + 1) % N];
                const double cross =
                    double(b.x - a.x) * (py - a.y) - double(b.y - a.y) * (px - a.x);
                positive = positive || cross > 0;
                negative = negative || cross < 0;
            }
            // Mixed signs mean the centre is left of one edge and right of another, hence outside.
            // Zero counts for neither side, which keeps centres lying on an edge.
            if (!(positive && negative))
                ids_[std::size_t(y - band_.y) * std::size_t(band_.width) +
                     std::size_t(x - band_.x)] = id;
        }
    }
}

double biasOfMidPoint(double midPoint)
{
    // This test has to come first, since clamp and max would both pass a NaN through into the
    // bias.
    if (std::isnan(midPoint))
        return 0.5;
    return std::max(1.0 - std::clamp(midPoint, 0.0, 1.0), GradientNode::minimumBias);
}

std::optional<double> draggedMidPointBias(const GradientEditorGeometry& g, const Gradient& gradient,
                                          int stop, int x)
{
    if (stop < 0 || stop >= gradient.stopCount() - 1)
        return std::nullopt;
    // The marker ends where the stops are drawn, in the same pixels.
    const double a = g.markers.x + g.markers.width * gradient.stopPosition(stop);
    const double b = g.markers.x + g.markers.width * gradient.stopPosition(stop + 1);
    // Written as a negated comparison so that equal ends, a negative marker width and NaN all stop
    // here, before the division.
    if (!(b > a))
        return std::nullopt;
    // With ends at pixels 52 and 148, x = 76 gives 0.25 and so bias 0.75; an x beyond either end
    // is clamped by biasOfMidPoint.
    return biasOfMidPoint((double(x) - a) / (b - a));
}

} // namespace korr::gui::wx
