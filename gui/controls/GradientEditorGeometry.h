#pragma once
// The geometry of the gradient editor and its pick hit test, as pure
// functions (no window, no display): where the strip and the marker area lie
// in a client area, where a stop or a mid point sits, the shapes of the
// markers, the identifying colours of pick mode and what a pick pixel hits,
// and where a drag puts a stop or a mid point.
//
// Scaled lengths use s = dpiPercent / 100 in integer arithmetic: "3s" is
// dpiPercent * 3 / 100. The marker area is the band 16s high at the bottom
// of the client area; the pick bitmap covers exactly that band, so pick
// coordinates are client coordinates minus the band's top-left corner.
//
// Pick mode paints stop i in the 24-bit number i + 1 (red the high byte) and
// the mid-point marker in 0xFFFFFE; 0 (black) is no marker.
//
// The mid point m of a stop is the place between it and the next stop where
// the blend is half way; its node holds it as the bias t = 1 - m, kept at
// least GradientNode::minimumBias (a mid point of 1 would give t = 0, and
// 1 - 1/t is not finite).
#include "gui/graphics/Gradient.h"

#include <wx/gdicmn.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace korr::gui::wx {

struct GradientEditorGeometry
{
    int dpiPercent = 100;
    wxSize client;
    // The strip drawn with drawGradientSwatch: (3s, 0, W - 6s, H - 16s).
    wxRect strip;
    // The band (0, H - 16s, W, 16s); the pick bitmap has its size.
    wxRect band;
    // The band shrunk by 3s + 1 left and right and by 1 at top and bottom:
    // position p lies at x = left + width * p.
    wxRect markers;

    static GradientEditorGeometry forClient(const wxSize& client, int dpiPercent);
    // 64 by 24 scaled.
    static wxSize minimumSize(int dpiPercent);

    // n * dpiPercent / 100.
    int scaled(int n) const { return n * dpiPercent / 100; }
    // The x of a position (client coordinates, truncated).
    int xOf(double position) const;
    // The position under a client x, clamped to 0..1.
    double positionAt(int x) const;
};

// A stop marker at client x: the triangle above (three corners, client
// coordinates) and the rectangle below it.
struct StopMarkerShape
{
    std::array<wxPoint, 3> triangle;
    wxRect box;
};
StopMarkerShape stopMarkerShape(const GradientEditorGeometry& geometry, int x);

// The diamond of the mid-point marker at client x (four corners).
std::array<wxPoint, 4> midPointMarkerShape(const GradientEditorGeometry& geometry, int x);

// The client x of stop i's mid-point marker; none for the last stop or an
// index out of range.
std::optional<int> midPointX(const GradientEditorGeometry& geometry, const Gradient& gradient,
                             int stop);

// --- Pick mode --------------------------------------------------------------

inline constexpr std::uint32_t kPickNone = 0;
inline constexpr std::uint32_t kPickMidPoint = 0xFFFFFE;

// The identifying number of stop i: i + 1.
inline std::uint32_t pickIdOfStop(int stop)
{
    return std::uint32_t(stop) + 1;
}
inline std::uint32_t pickId(unsigned char red, unsigned char green, unsigned char blue)
{
    return (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue;
}

struct GradientEditorHit
{
    enum Kind
    {
        none,
        stop,
        midPoint,
    };
    Kind kind = none;
    // The stop for kind stop, else -1.
    int index = -1;

    static GradientEditorHit noHit() { return {}; }
    bool operator==(const GradientEditorHit& other) const
    {
        return kind == other.kind && index == other.index;
    }
};

// What the pick number names: the mid point for kPickMidPoint, stop n - 1
// for 1 <= n <= stopCount, otherwise nothing.
GradientEditorHit hitOfPickId(std::uint32_t id, int stopCount);

// The pick map: the identifying numbers of the band's pixels, every stop
// marker drawn, then the selected stop's mid-point marker. It is rasterised
// here rather than drawn through a device context, which would smooth the
// shapes' edges into mixtures of two numbers.
class GradientPickMap
{
public:
    void render(const GradientEditorGeometry& geometry, const Gradient& gradient, int selected);
    const wxRect& band() const { return band_; }
    // The number at a client point; kPickNone outside the band.
    std::uint32_t idAt(const wxPoint& client) const;
    GradientEditorHit hitTest(const wxPoint& client, int stopCount) const
    {
        return hitOfPickId(idAt(client), stopCount);
    }

private:
    void fillRect(const wxRect& rect, std::uint32_t id);
    template <std::size_t N>
    void fillPolygon(const std::array<wxPoint, N>& corners, std::uint32_t id);

    wxRect band_;
    std::vector<std::uint32_t> ids_;
};

// --- Dragging -----------------------------------------------------------------

// The bias a mid point gives: 1 - m for m clamped to 0..1, at least
// GradientNode::minimumBias; not a number gives 0.5.
double biasOfMidPoint(double midPoint);
inline double midPointOfBias(double bias)
{
    return 1.0 - bias;
}

// The bias when the mid-point marker of the stop is dragged to client x;
// none when the stop is the last one or it shares its position with the
// next (the bias then stays).
std::optional<double> draggedMidPointBias(const GradientEditorGeometry& geometry,
                                          const Gradient& gradient, int stop, int x);

} // namespace korr::gui::wx
