#pragma once
// The tachometer's drawing on an AGG canvas, in two layers: the background
// (`paintTachoBackground`: the dial with bezels and shaded face, threshold
// bands, minor and major ticks, tick labels and the inner label) drawn only
// when something changed, and the foreground (`paintTachoForeground`: value
// text, needle, hub and gloss) on every repaint. The view owns the canvases
// and hands in what the dial shows (`TachoData`); the style comes from the
// renderer's `TachoStyle`. The geometry is pure and apart
// (`tachoMajorTicks`, `tachoMinorTicks`, `tachoThresholdBand`,
// `tachoNeedle`), tested without drawing.
//
// Degenerate input draws something sensible and bounded: equal limits draw
// no threshold bands (their angles would divide by zero) and put the needle
// at the start angle; a band never reaches further than one turn beyond the
// scale's ends; tick counts are those of the layout (bounded there) and at
// most kMaxMinorTicks minor ticks; every coordinate handed to AGG is finite
// and within +-1e6 pixels. Text is drawn in "Arial" bold (DejaVu Sans Bold
// where Arial is missing, AggCanvas.h). Main thread only; no display needed.
#include "app/gauges_model/TachoLayout.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/Gradient.h"

#include <functional>
#include <string>
#include <vector>

namespace korr::gui::wx {
class AggCanvas;
} // namespace korr::gui::wx

namespace txcore {

class TachoStyle;

// One threshold band as the painter takes it: its range in the dial's
// values, a solid colour or a gradient (shading 0: solid).
struct TachoBand
{
    double minimum = 0;
    double maximum = 0;
    korr::ColourRgba colour;
    korr::gui::wx::Gradient gradient;
    int shading = 0;
};

// What the dial shows.
struct TachoData
{
    // The effective range (TachoLayout.h, effectiveRange).
    vellora::Var minimum;
    vellora::Var maximum;
    double multiplier = 1.0;
    // The inner label as shown (the own label, else the input's units).
    std::wstring label;
    std::vector<TachoBand> thresholds;
    // False for an integer-valued input: whole tick labels, integer value text.
    bool floatOutput = true;
    // An input object is there (its decimal places and format are used).
    bool hasSource = false;
    int sourceDecimals = -1;
    // The input's own format of a value, used for automatic value decimals.
    std::function<std::wstring(double)> sourceFormat;
    bool live = false;
    double value = 0;
    // The font sizes of the style are multiplied by it (the window's DPI
    // percentage / 100, so the texts keep their size against the dial).
    double fontScale = 1.0;
};

struct TachoPoint
{
    double x = 0;
    double y = 0;
};
struct TachoTick
{
    TachoPoint outer;
    TachoPoint inner;
};

// The major ticks from the outer tick radius to the major inner radius.
std::vector<TachoTick> tachoMajorTicks(const TachoLayout& layout);
// The minor ticks: m per major interval (m = `minorTicks`), those half-way
// through an interval (m even) reaching the mid radius between the minor
// and major inner radii. None when m or the major count is below 1.
std::vector<TachoTick> tachoMinorTicks(const TachoLayout& layout, int minorTicks);

// A threshold band's arc around the centre: radius, stroke width and the
// angles of its minimum and maximum; `visible` false when the limits are
// equal or a number is not finite.
struct TachoBandArc
{
    bool visible = false;
    double radius = 0;
    double width = 0;
    double startAngle = 0;
    double endAngle = 0;
};
TachoBandArc tachoThresholdBand(const TachoLayout& layout, const TachoStyle& style, double minimum,
                                double maximum);

// The needle's closed polygon: centre, one side, tip, other side.
std::vector<TachoPoint> tachoNeedle(const TachoLayout& layout, const TachoStyle& style,
                                    double angle);

// A tick label's text (empty: none) and the value text.
std::wstring tachoTickLabel(const TachoLayout& layout, const TachoData& data, int i);
std::wstring tachoValueText(const TachoData& data, double value, int decimals);

// The layout of the data on a canvas of that size.
TachoLayout layoutTacho(const TachoStyle& style, const TachoData& data, int width, int height);

// The background layer, filling the whole canvas.
void paintTachoBackground(korr::gui::wx::AggCanvas& canvas, const TachoStyle& style,
                          const TachoData& data);
// The foreground layer over what the canvas holds.
void paintTachoForeground(korr::gui::wx::AggCanvas& canvas, const TachoStyle& style,
                          const TachoData& data);

} // namespace txcore
