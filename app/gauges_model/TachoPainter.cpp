/*
 * Turns a style and the dial's data into pixels in two passes, each of which recomputes the layout
 * from the canvas size, so both layers line up when they get the same style, data and size.
 * Point-building functions work in plain doubles without limits, and the paint functions bound the
 * numbers just before they reach AGG. A filled shape takes two steps: its outline goes into the
 * canvas's rasterizer, then a fill call colours it. Nothing is sorted by depth, so the order of
 * the calls decides what covers what.
 */
#include "app/gauges_model/TachoPainter.h"

#include "app/gauges_model/TachoStyle.h"
#include "gui/graphics/AggCanvas.h"

#include <agg2/agg_path_storage.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace txcore {

namespace {

using S = TachoSetting;
using korr::ColourRgba;
using korr::gui::wx::AggCanvas;

constexpr double kHalfTurn = std::numbers::pi;
constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kCoordinateLimit = 1e6;

// A coordinate AGG can take: finite and within the limit.
double safe(double v)
{
    // NaN is the one value that differs from itself. It has to be caught first because std::clamp
    // would hand it back unchanged, while an infinity is brought to the limit by the clamp.
    if (!(v == v))
        return 0;
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

double safeLength(double v)
{
    // The negated comparison sends NaN to 0 together with zero and negative lengths; `v <= 0`
    // would let NaN through.
    if (!(v > 0))
        return 0;
    return std::min(v, kCoordinateLimit);
}

TachoPoint polar(double cx, double cy, double r, double angle)
{
    // With y growing downwards an angle of pi/2 gives (cx, cy + r), the point below the centre.
    return {cx + r * std::cos(angle), cy + r * std::sin(angle)};
}

// The colour with alpha = trunc(alpha * factor).
agg::rgba8 withOpacity(const ColourRgba& colour, double factor)
{
    // The clamp comes before the cast because converting a negative or too large double to
    // unsigned is undefined. An alpha of 255 at opacity 0.7 gives 178.5 and is cut to 178.
    const double alpha = std::clamp(colour.alpha * factor, 0.0, 255.0);
    return agg::rgba8(colour.red, colour.green, colour.blue, static_cast<unsigned>(alpha));
}

double textScale(const TachoData& data)
{
    // A scale that is not finite counts as 1, so an infinity does not end up at the upper bound of
    // 8.
    return std::isfinite(data.fontScale) ? std::clamp(data.fontScale, 0.25, 8.0) : 1.0;
}

void ensureFont(AggCanvas& canvas)
{
    // A font already on the canvas is kept. Both paint functions call this before they set a text
    // height or measure text.
    if (!canvas.hasTextEngine())
        korr::gui::wx::setFont(canvas, L"Arial", 700);
}

// An ellipse of `steps` vertices as the rasterizer's path.
void fillEllipse(AggCanvas& canvas, double cx, double cy, double rx, double ry, int steps)
{
    // Only the outline is loaded here; no pixel changes until the caller's next fill call, which
    // also chooses the colours.
    cx = safe(cx);
    cy = safe(cy);
    rx = safeLength(rx);
    ry = safeLength(ry);
    auto& rasterizer = canvas.rasterizer();
    canvas.resetPath();
    for (int i = 0; i < steps; ++i) {
        // The angle stops one step short of a full turn and close_polygon adds the last edge. With
        // 100 steps the vertices lie 3.6 degrees apart, with 36 steps 10 degrees.
        const double a = kTurn * i / steps;
        const double x = cx + rx * std::cos(a);
        const double y = cy + ry * std::sin(a);
        if (i == 0)
            rasterizer.move_to_d(x, y);
        else
            rasterizer.line_to_d(x, y);
    }
    rasterizer.close_polygon();
}

// The transform from canvas pixels to a gradient space placed at (x, y)
// and turned by `rotation`.
agg::trans_affine gradientSpace(double x, double y, double rotation)
{
    // The matrix is built as gradient to canvas, turned first and moved second, since the other
    // order would swing the position around the canvas origin. Inverting it gives the direction
    // the fills need: placed at (200, 150) without rotation, pixel (210, 150) becomes (10, 0).
    agg::trans_affine toCanvas = agg::trans_affine_rotation(rotation);
    toCanvas *= agg::trans_affine_translation(safe(x), safe(y));
    toCanvas.invert();
    return toCanvas;
}

} // namespace

TachoLayout layoutTacho(const TachoStyle& style, const TachoData& data, int width, int height)
{
    TachoLayoutInput input;
    input.windowWidth = width;
    input.windowHeight = height;
    input.minimum = data.minimum;
    input.maximum = data.maximum;
    // A NaN or infinite multiplier counts as 1, so it cannot spread through the geometry.
    input.multiplier = std::isfinite(data.multiplier) ? data.multiplier : 1.0;
    input.hasSource = data.hasSource;
    input.sourceDecimals = data.sourceDecimals;
    return layoutTacho(style, input);
}

std::vector<TachoTick> tachoMajorTicks(const TachoLayout& l)
{
    std::vector<TachoTick> ticks;
    // A negative count would turn into a huge size_t, hence the lower bound of 0.
    ticks.reserve(static_cast<std::size_t>(std::max(l.tickScale.count, 0)));
    for (int i = 0; i < l.tickScale.count; ++i) {
        const double a = l.tickScale.angle(i);
        // Outer end first, inner end second, as TachoTick declares them. The position in the
        // vector is also the tick's index in the scale, which paintTachoBackground relies on when
        // it asks for the label.
        ticks.push_back({polar(l.centreX, l.centreY, l.tickRadius, a),
                         polar(l.centreX, l.centreY, l.majorTickRadius, a)});
    }
    return ticks;
}

std::vector<TachoTick> tachoMinorTicks(const TachoLayout& l, int minorTicks)
{
    std::vector<TachoTick> ticks;
    const int n = l.tickScale.count;
    if (n < 1 || minorTicks < 1)
        return ticks;
    // n major ticks enclose n - 1 intervals, and the 1 is the closing tick: 11 major ticks with 10
    // minor ones give 10 * 10 + 1 = 101. The product is formed in long long so that it cannot
    // overflow before it is cut to kMaxMinorTicks.
    const long long wanted = static_cast<long long>(minorTicks) * (n - 1) + 1;
    const int count = static_cast<int>(std::min<long long>(wanted, kMaxMinorTicks));
    // The bounds passed are the major scale's first and last tick, not the dial's range, because
    // the minor ticks subdivide the major intervals. The loop below runs over the count the scale
    // returns, not over the one requested.
    const TickScale minor =
        makeTickScale(l.tickScale.first, l.tickScale.last, count, l.sweep / count,
                      l.tickScale.angleStart, l.tickScale.angleEnd, kMaxMinorTicks);
    const double midInner = (l.majorTickRadius + l.minorTickRadius) / 2;
    ticks.reserve(static_cast<std::size_t>(std::max(minor.count, 0)));
    for (int i = 0; i < minor.count; ++i) {
        const double a = minor.angle(i);
        // With 10 minor ticks per interval the indices 5, 15, 25 and so on are half-way; an odd
        // number has no tick in the middle.
        const bool half = minorTicks % 2 == 0 && i % minorTicks == minorTicks / 2;
        ticks.push_back({polar(l.centreX, l.centreY, l.tickRadius, a),
                         polar(l.centreX, l.centreY, half ? midInner : l.minorTickRadius, a)});
    }
    return ticks;
}

TachoBandArc tachoThresholdBand(const TachoLayout& l, const TachoStyle& style, double minimum,
                                double maximum)
{
    TachoBandArc arc;
    const double range = l.rangeMaximum - l.rangeMinimum;
    // Each early return hands back the default arc, whose `visible` is false, so the painter skips
    // the band.
    if (range == 0 || !std::isfinite(range))
        return arc;
    const double rx = l.boxWidth / 2; // whole pixels, as the dial's ellipse
    const double inner = style.real(S::ThresholdRadiusInner);
    const double outer = style.real(S::ThresholdRadiusOuter);
    // The radius is the stroke's centre line. With radii 0.85 and 0.95 and rx 200 it is 180 with a
    // width of 20, covering 170 to 190 pixels. Swapped inner and outer radii give the same band.
    arc.radius = (inner + outer) / 2 * rx;
    arc.width = std::fabs(inner - outer) * rx;
    // No clamping to the scale, but no further than a turn beyond its ends:
    // an arc of a million turns would be a million turns of vertices.
    const double low = std::min(l.startAngle, l.endAngle) - kTurn;
    const double high = std::max(l.startAngle, l.endAngle) + kTurn;
    // A linear map from dial value to angle: on a range of 0 to 8000 with a sweep of 270 degrees,
    // a limit of 6000 lies 202.5 degrees past the start.
    const double a1 = l.startAngle + l.sweep * (minimum - l.rangeMinimum) / range;
    const double a2 = l.startAngle + l.sweep * (maximum - l.rangeMinimum) / range;
    // This test has to precede the clamps, which would pass NaN on and turn an infinity into a
    // visible end.
    if (!std::isfinite(a1) || !std::isfinite(a2))
        return arc;
    arc.startAngle = std::clamp(a1, low, high);
    arc.endAngle = std::clamp(a2, low, high);
    arc.visible = arc.radius > 0 && arc.width > 0;
    return arc;
}

std::vector<TachoPoint> tachoNeedle(const TachoLayout& l, const TachoStyle& style, double angle)
{
    const double length = style.real(S::ArmLength) * l.radius;
    // The two side points lie 45 degrees either side of the needle's direction at a twentieth of
    // its length. For a length of 180 that is 9 pixels from the centre, about 6.4 to each side.
    const double b = 0.05 * length;
    double side1 = angle + kHalfTurn / 2;
    // Adding or taking a whole turn changes the number but not the point, as only its cosine and
    // sine are used.
    if (side1 >= kTurn)
        side1 -= kTurn;
    double side2 = angle - kHalfTurn / 2;
    if (side2 < 0)
        side2 += kTurn;
    // The order is the outline's: going from one side over the tip to the other keeps the edges
    // from crossing.
    return {{l.centreX, l.centreY},
            polar(l.centreX, l.centreY, b, side1),
            polar(l.centreX, l.centreY, length, angle),
            polar(l.centreX, l.centreY, b, side2)};
}

std::wstring tachoTickLabel(const TachoLayout& l, const TachoData& data, int i)
{
    // Whole-number labels need both a source and integer output. integerTickLabel may return an
    // empty text, and the tick is then drawn without a label.
    if (data.floatOutput || !data.hasSource)
        return formatGaugeNumber(l.tickScale.value(i), l.tickDecimals);
    return integerTickLabel(l.tickScale, i);
}

std::wstring tachoValueText(const TachoData& data, double value, int decimals)
{
    // Non-finite values leave first, because the cast to long long below is undefined for them and
    // the source's own format should not receive them.
    if (!std::isfinite(value))
        return formatGaugeNumber(value, 0);
    // An integer-valued input ignores `decimals` and cuts towards zero: 2999.7 shows as 2999 and
    // -0.7 as 0.
    if (data.hasSource && !data.floatOutput) {
        char buffer[64];
        // long long ends near 9.223e18, so the bound keeps the cast defined for larger values.
        const double whole = std::clamp(std::trunc(value), -9.2e18, 9.2e18);
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(whole));
        std::wstring text;
        for (const char* p = buffer; *p; ++p)
            text.push_back(static_cast<wchar_t>(*p));
        return text;
    }
    // The source's format applies only to automatic decimals. It is tested for being set because
    // calling an empty std::function throws.
    if (data.hasSource && decimals < 0 && data.sourceFormat)
        return data.sourceFormat(value);
    return formatGaugeNumber(value, decimals);
}

void paintTachoBackground(AggCanvas& canvas, const TachoStyle& style, const TachoData& data)
{
    using korr::gui::wx::gradientColourTable;
    const TachoLayout l = layoutTacho(style, data, canvas.width(), canvas.height());

    // The dial.
    canvas.clear(withOpacity(style.colourValue(TachoColour::Background), 1.0));
    const double rx = l.boxWidth / 2;
    const double ry = l.boxHeight / 2;
    const double bezelOuter = style.real(S::BezelWidthOuter);
    const double bezelInner = style.real(S::BezelWidthInner);
    // The dial is stacked from the outside in, each smaller ellipse leaving a ring of the one
    // below. With rx 200, an outer width of 0.05 and an inner width of 0.1, the rings span 200 to
    // 190 and 190 to 180 pixels, and the face fills the rest.
    if (bezelOuter != 0) {
        fillEllipse(canvas, l.centreX, l.centreY, rx, ry, 100);
        canvas.fillConicGradient(gradientColourTable(style.gradientValue(TachoGradient::Bezel)),
                                 gradientSpace(l.centreX, l.centreY, -4 * kHalfTurn / 3), 0, 100);
    }
    if (bezelInner != 0) {
        fillEllipse(canvas, l.centreX, l.centreY, rx * (1 - bezelOuter), ry * (1 - bezelOuter),
                    100);
        canvas.fillConicGradient(
            gradientColourTable(style.gradientValue(TachoGradient::BezelInner)),
            gradientSpace(l.centreX, l.centreY, kHalfTurn), 0, 100);
    }
    const double faceRx = rx * (1 - bezelInner);
    fillEllipse(canvas, l.centreX, l.centreY, faceRx, ry * (1 - bezelInner), 100);
    // The gradient ends at the horizontal radius and stays circular even when the face is an
    // ellipse, since its space is turned and moved but not scaled.
    canvas.fillRadialGradient(gradientColourTable(style.gradientValue(TachoGradient::Face)),
                              gradientSpace(l.centreX, l.centreY, 0), 0, safeLength(faceRx));

    // The threshold bands, later ones over earlier ones.
    for (const TachoBand& band : data.thresholds) {
        const TachoBandArc arc = tachoThresholdBand(l, style, band.minimum, band.maximum);
        if (!arc.visible)
            continue;
        // The final `true` makes AGG walk towards growing angles, which is clockwise on the
        // screen.
        agg::arc path(safe(l.centreX), safe(l.centreY), safeLength(arc.radius),
                      safeLength(arc.radius), arc.startAngle, arc.endAngle, true);
        if (band.shading == 0) {
            canvas.strokePath(path, withOpacity(band.colour, 1.0), safeLength(arc.width));
            continue;
        }
        // The stroke fills the rasterizer, the sweep colours it; its start is
        // brought within the turn atan2 reports so that one wrap suffices.
        path.rewind(0);
        agg::conv_stroke<agg::arc> stroke(path);
        stroke.width(safeLength(arc.width));
        canvas.resetPath();
        canvas.addPath(stroke);
        // Both angles move by the same whole turns, so the band keeps its length. A start of 4.0
        // gives floor(7.14 / 6.28) = 1 and becomes about -2.28, inside [-pi, pi); the end may
        // still lie beyond pi.
        const double shift = kTurn * std::floor((arc.startAngle + kHalfTurn) / kTurn);
        canvas.fillSweepGradient(arc.startAngle - shift, arc.endAngle - shift,
                                 gradientColourTable(band.gradient),
                                 gradientSpace(l.centreX, l.centreY, 0), 0, 255);
    }

    // The inner label.
    ensureFont(canvas);
    const double fontScale = textScale(data);
    const double offsetX = l.offsetX;
    const double offsetY = l.offsetY;
    if (!data.label.empty()) {
        const double inner = style.real(S::InnerFontSize);
        // An inner size of 0 or less, such as the default -1, means the tick font size.
        korr::gui::wx::setTextHeight(canvas,
                                     fontScale * (inner > 0 ? inner : style.real(S::FontSize)));
        const auto size = korr::gui::wx::measureText(canvas, data.label);
        canvas.setColour(withOpacity(style.colourValue(TachoColour::InnerLabel),
                                     style.real(S::InnerLabelOpacity)));
        // LabelX and LabelY place the text's centre: in a box 400 wide with 0.5 and no offset, a
        // text 60 wide starts at 170.
        korr::gui::wx::drawText(
            canvas, safe(l.boxWidth * style.real(S::LabelX) + offsetX - size.width / 2.0),
            safe(l.boxHeight * style.real(S::LabelY) + offsetY - size.height / 2.0), data.label);
    }

    // The ticks and their labels.
    korr::gui::wx::setTextHeight(canvas, fontScale * style.real(S::FontSize));
    // The tick lines are gathered in two paths and stroked only after the loop has drawn the
    // labels, so they lie over any label they touch.
    agg::path_storage minorPath;
    for (const TachoTick& tick : tachoMinorTicks(l, style.integer(S::MinorTicks))) {
        minorPath.move_to(safe(tick.outer.x), safe(tick.outer.y));
        minorPath.line_to(safe(tick.inner.x), safe(tick.inner.y));
    }
    agg::path_storage majorPath;
    const std::vector<TachoTick> majors = tachoMajorTicks(l);
    const agg::rgba8 labelColour =
        withOpacity(style.colourValue(TachoColour::Label), style.real(S::LabelOpacity));
    const double baseline = korr::gui::wx::textEngine(canvas).baselineOffset;
    for (int i = 0; i < static_cast<int>(majors.size()); ++i) {
        const TachoTick& tick = majors[i];
        majorPath.move_to(safe(tick.outer.x), safe(tick.outer.y));
        majorPath.line_to(safe(tick.inner.x), safe(tick.inner.y));
        const std::wstring text = tachoTickLabel(l, data, i);
        if (text.empty())
            continue;
        const auto size = korr::gui::wx::measureText(canvas, text);
        // The 10 is a margin of 5 pixels on each side; the chamfer of 5 and the + 5 in the
        // drawText call belong to it and have to change with it.
        const double boxW = size.width + 10;
        const double boxH = size.height - baseline + 10;
        // The direction runs outwards along the tick. labelOffset tells where it leaves the
        // label's box, and that point is laid on the tick's inner end. For a tick pointing right
        // and a box of 40 by 20 it is (40, 10), so the text starts 35 pixels left of the tick.
        double ux = tick.outer.x - tick.inner.x;
        double uy = tick.outer.y - tick.inner.y;
        const double length = std::hypot(ux, uy);
        // Equal inner and outer radii give a tick of length 0, which must not be divided by.
        if (length > 0) {
            ux /= length;
            uy /= length;
        }
        const Offset o = labelOffset(boxW, boxH, ux, uy, 5.0);
        canvas.setColour(labelColour);
        korr::gui::wx::drawText(canvas, safe(tick.inner.x - o.x + 5), safe(tick.inner.y - o.y + 5),
                                text);
    }
    const agg::rgba8 tickColour =
        withOpacity(style.colourValue(TachoColour::Tick), style.real(S::TickOpacity));
    // The wider major ticks come second and cover the minor ticks that share their angles.
    canvas.strokePath(minorPath, tickColour, 1.0);
    canvas.strokePath(majorPath, tickColour, 3.0);
}

void paintTachoForeground(AggCanvas& canvas, const TachoStyle& style, const TachoData& data)
{
    using korr::gui::wx::gradientColourTable;
    // Data that is not live halves the alpha of the needle and its outline; the hub and the gloss
    // keep theirs.
    const double dim = data.live ? 1.0 : 0.5;
    const ColourRgba armature = style.colourValue(TachoColour::Armature);
    const ColourRgba glow = style.colourValue(TachoColour::ArmatureGlow);
    auto dimmed = [dim](const ColourRgba& c, double opacity) {
        // The alpha is cut to a whole number twice, first for the opacity and then for the
        // dimming: 255 at 0.4 gives 102, then 51 when not live.
        const int alpha = static_cast<int>(std::clamp(c.alpha * opacity, 0.0, 255.0)) % 256;
        return agg::rgba8(c.red, c.green, c.blue, static_cast<unsigned>(alpha * dim));
    };
    const agg::rgba8 needleColour = dimmed(armature, style.real(S::ArmatureOpacity));
    const agg::rgba8 outlineColour = dimmed(glow, style.real(S::ArmatureGlowOpacity));
    const TachoLayout l = layoutTacho(style, data, canvas.width(), canvas.height());

    // The value text, never dimmed.
    if (style.flag(S::ShowValue)) {
        ensureFont(canvas);
        // The first size above 0 wins: value, inner label, then ticks. With the built-in -1, -1
        // and 18 the text is 18 high before scaling.
        const double valueSize = style.real(S::ValueFontSize);
        const double innerSize = style.real(S::InnerFontSize);
        const double height = valueSize > 0   ? valueSize
                              : innerSize > 0 ? innerSize
                                              : style.real(S::FontSize);
        korr::gui::wx::setTextHeight(canvas, textScale(data) * height);
        const std::wstring text =
            tachoValueText(data, data.value, style.integer(S::ValueDecimalPlaces));
        const auto size = korr::gui::wx::measureText(canvas, text);
        canvas.setColour(
            withOpacity(style.colourValue(TachoColour::ValueText), style.real(S::ValueOpacity)));
        korr::gui::wx::drawText(
            canvas, safe(l.boxWidth * style.real(S::ValueX) + l.offsetX - size.width / 2.0),
            safe(l.boxHeight * style.real(S::ValueY) + l.offsetY - size.height / 2.0), text);
    }

    // The needle.
    const double angle = needleAngle(data.value, l.rangeMinimum, l.rangeMaximum,
                                     style.real(S::StartAngle), style.real(S::EndAngle));
    agg::path_storage needle;
    const std::vector<TachoPoint> points = tachoNeedle(l, style, angle);
    // tachoNeedle returns four points, so reading the first without a test is valid; it opens the
    // path and the loop adds the others.
    needle.move_to(safe(points[0].x), safe(points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i)
        needle.line_to(safe(points[i].x), safe(points[i].y));
    needle.close_polygon();
    canvas.resetPath();
    canvas.addPath(needle);
    canvas.setColour(needleColour);
    canvas.fillSolid();
    // The same path serves the fill and the outline, and the outline comes second so that the fill
    // does not cover its inner half.
    canvas.strokePath(needle, outlineColour, 1.0);

    // The hub: a bevel and a highlight towards the upper left.
    const double hub = style.real(S::ArmLength) * l.radius / 9;
    // The hub's radius is a ninth of the needle's length and the needle's side points lie at a
    // twentieth, so the hub covers the needle's blunt end.
    fillEllipse(canvas, l.centreX, l.centreY, hub, hub, 36);
    canvas.fillConicGradient(gradientColourTable(style.gradientValue(TachoGradient::ArmBaseBevel)),
                             gradientSpace(l.centreX, l.centreY, -4 * kHalfTurn / 3), 0, 100);
    // The smaller disc leaves the outer tenth of the bevel showing as a ring.
    fillEllipse(canvas, l.centreX, l.centreY, 0.9 * hub, 0.9 * hub, 36);
    // The gradient's centre lies about 2.83 hub radii from the hub's. The disc therefore sees
    // distances of roughly 1.93 to 3.73 radii, inside the end at 4.
    canvas.fillRadialGradient(gradientColourTable(style.gradientValue(TachoGradient::ArmBase)),
                              gradientSpace(l.centreX - 2 * hub, l.centreY - 2 * hub, 0), 0,
                              safeLength(4 * hub));

    // The gloss.
    const double glossOpacity = style.real(S::GlossOpacity);
    if (glossOpacity != 0) {
        const ColourRgba gloss = style.colourValue(TachoColour::Gloss);
        // The factor comes first, so the division by 2 is done in doubles and keeps half pixels,
        // unlike the whole-pixel radii of the dial.
        const double gx = 0.8 * l.boxWidth / 2;
        const double gy = 0.7 * l.boxHeight / 2;
        fillEllipse(canvas, l.centreX, l.centreY - 0.15 * l.boxHeight / 2, gx, gy, 36);
        const double top = l.centreY - 2 * hub - gy;
        // The gloss fades from its opacity to nothing over 2 * gy pixels from `top`. The
        // translation already leads from canvas to gradient space, which is why it is negative and
        // not inverted.
        canvas.fillVerticalGradient(
            korr::gui::wx::twoColourTable(withOpacity(gloss, glossOpacity), withOpacity(gloss, 0)),
            agg::trans_affine_translation(0, -safe(top)), 0, safeLength(2 * gy));
    }
}

} // namespace txcore
