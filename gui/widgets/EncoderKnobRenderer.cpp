/*
 * Draws a rotary knob as an anti-aliased picture: a track open at the bottom, limit zones, a
 * pointer, a value arc and an optional caption. Pure steps come first: colours, a layout from side
 * and DPI, then a figure of angles and colours from the knob's state; picture() turns the figure
 * into pixels. The canvas calls paint(), which picks the side and copies the picture into the
 * canvas's bitmap. Angles are degrees clockwise from straight down, and positions run from 0 to 1
 * along the track.
 */
#include "gui/widgets/EncoderKnobRenderer.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Knob.h"

#include <agg2/agg_conv_curve.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace korr::gui::gfx {

namespace {

using Base = agg::renderer_base<agg::pixfmt_rgb24>;

// The track runs from lower left over the top to lower right and leaves 80 degrees open; position
// 0.5 falls on 40 + 280 * 0.5 = 180, the top.
constexpr double kStart = 40.0;
constexpr double kSweep = 280.0;
constexpr double kEnd = kStart + kSweep;
constexpr double kTop = 180.0;

const RgbaColour kBlack{0, 0, 0, 255};
const RgbaColour kWhite{255, 255, 255, 255};
// The theme's defaults, for a program that has not read its colours.
const RgbaColour kDefaultLine{0xFD, 0xB8, 0x13, 255};
const RgbaColour kDefaultLimitLine{255, 0, 0, 255};

// Integer blend with amount from 0 to 255, exact at both ends. From 0 to 255 with amount 128, t is
// 32768 and the result (128 + 32768) >> 8 = 128; with amount 255 it is 255.
std::uint8_t lerp(int from, int to, int amount)
{
    int t = (to - from) * amount + 128;
    if (from > to)
        t -= 1;
    return std::uint8_t(from + (((t >> 8) + t) >> 8));
}

RgbaColour fromWindow(const wxColour& colour)
{
    // Red, green and blue as fractions, alpha 1, and back to bytes.
    const auto byte = [](unsigned char c) { return std::uint8_t(c / 255.0 * 255.0 + 0.5); };
    return {byte(colour.Red()), byte(colour.Green()), byte(colour.Blue()), 255};
}

// The fallback serves both a key that does not parse and a colour that is not set. The theme's
// alpha is dropped.
RgbaColour themeColour(const char* key, const RgbaColour& fallback)
{
    wx::SmartColour colour;
    if (!colour.parse(korr::String(key)) || !colour.isSet())
        return fallback;
    const ColourRgba c = colour.colour();
    return {c.red, c.green, c.blue, 255};
}

agg::rgba8 aggColour(const RgbaColour& c)
{
    return agg::rgba8(c.red, c.green, c.blue, c.alpha);
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

struct Painter
{
    Base& base;
    const EncoderKnobLayout& layout;
    agg::rasterizer_scanline_aa<> rasterizer;

    // Screen y grows downwards, so 0 degrees lies below the centre, 90 to its left, 180 above and
    // 270 to its right.
    double x(double radius, double degrees) const
    {
        return layout.cx - radius * std::sin(radians(degrees));
    }
    double y(double radius, double degrees) const
    {
        return layout.cy + radius * std::cos(radians(degrees));
    }

    void stroke(agg::path_storage& path, double width, const RgbaColour& colour,
                bool roundCaps = false)
    {
        // The path stores arcs as curves; they are flattened to line segments here before the
        // stroker widens them.
        agg::conv_curve<agg::path_storage> curve(path);
        agg::conv_stroke<agg::conv_curve<agg::path_storage>> outline(curve);
        outline.width(width);
        if (roundCaps)
            outline.line_cap(agg::round_cap);
        // One rasterizer serves all strokes of a picture, so each begins by dropping the previous
        // outline.
        rasterizer.reset();
        rasterizer.add_path(outline);
        agg::scanline_u8 scanline;
        agg::render_scanlines_aa_solid(rasterizer, scanline, base, aggColour(colour));
    }

    void arc(const EncoderArc& a, double width, const RgbaColour& colour)
    {
        // Written as a negation so that a NaN angle is rejected along with an empty or reversed
        // span.
        if (!(a.to > a.from))
            return;
        const double r = layout.radius;
        agg::path_storage path;
        path.move_to(x(r, a.from), y(r, a.from));
        // Two arcs of this radius join the end points. The first flag takes the longer one past
        // 180 degrees, as the 280-degree track needs; the second makes it run clockwise.
        path.arc_to(r, r, 0, a.to - a.from > 180.0, true, x(r, a.to), y(r, a.to));
        stroke(path, width, colour);
    }
};

} // namespace

RgbaColour encoderMix(const RgbaColour& from, const RgbaColour& to, int amount)
{
    return {lerp(from.red, to.red, amount), lerp(from.green, to.green, amount),
            lerp(from.blue, to.blue, amount), lerp(from.alpha, to.alpha, amount)};
}

// Rounds to the nearest step: 0.5 gives 128 and 1 gives 255. Nothing is clamped here.
int encoderAmount(double fraction)
{
    return int(fraction * 255.0 + 0.5);
}

EncoderKnobColours encoderKnobColours(const RgbaColour& background, const RgbaColour& line,
                                      const RgbaColour& limitLine)
{
    EncoderKnobColours c;
    c.background = background;
    const int luma = int(0.299 * background.red + 0.587 * background.green +
                         0.114 * background.blue);
    // Black from luma 128 upwards, white below it.
    c.contrast = 255 - luma < 128 ? kBlack : kWhite;
    const auto towards = [](int from, int to) {
        // On white the contrast is black, so a channel becomes 255 - 76.5, cut to 178.
        return std::uint8_t(int(from + (to - from) * 0.3));
    };
    c.track = {towards(background.red, c.contrast.red),
               towards(background.green, c.contrast.green),
               towards(background.blue, c.contrast.blue), 255};
    c.line = line;
    c.limitLine = limitLine;
    c.captionHighlight = encoderMix(c.contrast, line, 179);
    return c;
}

EncoderKnobLayout encoderKnobLayout(int side, int dpiPercent)
{
    EncoderKnobLayout l;
    l.side = std::max(side, 0);
    l.cx = l.side / 2.0;
    l.cy = l.side / 2.0;
    // Two pixels at 100 percent, rounded down: 125 percent still gives 2, 150 gives 3.
    l.margin = int(unsigned(std::max(dpiPercent, 0)) * 2u / 100u);
    l.width = std::max(double(l.margin), 0.08 * l.side);
    // The radius is the middle of the stroke, so its outer edge ends at the margin. With side 100
    // at 100 percent, width is 8 and radius 50 - 2 - 4 = 44.
    l.radius = l.side / 2.0 - l.margin - l.width / 2;
    l.trackWidth = std::max(double(l.margin), l.width / 2);
    // Needs a side above four margins, which also keeps the radius positive.
    l.drawn = l.margin < l.side / 2.0 - l.margin;
    return l;
}

double encoderAngle(double q)
{
    return kStart + kSweep * q;
}

EncoderKnobFigure encoderKnobFigure(const EncoderKnobLayout& layout,
                                    const EncoderKnobColours& colours,
                                    const EncoderKnobState& state)
{
    EncoderKnobFigure f;
    const double p = std::clamp(state.position, 0.0, 1.0);
    f.trackColour = state.hovered ? encoderMix(colours.track, kWhite, 13) : colours.track;
    f.zoneColour = encoderMix(colours.background, colours.limitLine, 128);
    // Equal or reversed limits count as none, both for the zones and for the value's colour.
    const bool limited = state.limits && state.limits->first < state.limits->second;
    if (limited) {
        // Limits past either end of the track are drawn at that end.
        const double lo = std::clamp(state.limits->first, 0.0, 1.0);
        const double hi = std::clamp(state.limits->second, 0.0, 1.0);
        if (lo > 0)
            f.zones.push_back({kStart, encoderAngle(lo)});
        if (hi < 1)
            f.zones.push_back({encoderAngle(hi), kEnd});
    }

    // Kept inside the value arc's inner edge: with radius 44 and width 8, d is 36 and the pointer
    // runs from 14.4 to 36.
    const double d = 0.9 * (layout.radius - layout.width / 2);
    f.pointerAngle = encoderAngle(p);
    f.pointerInner = 0.4 * d;
    f.pointerOuter = d;
    const int toward = state.dragging ? 255 : encoderAmount(state.pointerHighlight);
    f.pointerColour = toward ? encoderMix(f.trackColour, colours.line, toward) : f.trackColour;

    double from = kStart;
    double to = encoderAngle(p);
    const double scale = state.scale == 0 ? 1.0 : state.scale;
    // The position at which the value is zero. Offset -50 and scale 100 give 0.5, so the arc grows
    // from the top to either side: position 0.75 fills 180 to 250 degrees, 0.25 fills 110 to 180.
    // A zero at or before the start leaves the arc beginning at the start.
    const double z = -state.offset / scale;
    if (z > 1e-20) {
        // A zero past the end (every value negative) stands at the end.
        const double zero = encoderAngle(std::min(z, 1.0));
        from = std::min(zero, to);
        to = std::max(zero, to);
    }
    if (to > from) {
        // Split at the top, no piece spans more than 140 degrees.
        if (from < kTop && to > kTop) {
            f.value.push_back({from, kTop});
            f.value.push_back({kTop, to});
        } else {
            f.value.push_back({from, to});
        }
    }
    // Compares the unclamped position, so a value beyond the track's end can still show as outside
    // while the pointer stands at that end.
    const bool outside =
        limited && (state.position < state.limits->first || state.position > state.limits->second);
    f.valueColour = outside ? colours.limitLine : colours.line;
    f.captionColour =
        encoderMix(colours.contrast, colours.captionHighlight, encoderAmount(state.captionHighlight));
    return f;
}

EncoderKnobRenderer::EncoderKnobRenderer()
{
    colours_ = encoderKnobColours(kWhite, kDefaultLine, kDefaultLimitLine);
}

void EncoderKnobRenderer::attach(wx::Canvas& canvas, wx::Knob* knob)
{
    knob_ = knob;
    canvas.attach(knob, wx::Canvas::painter<&EncoderKnobRenderer::paint>(this));
    updateColours(knob);
}

void EncoderKnobRenderer::updateColours(wxWindow* window)
{
    // A null window leaves the previous colours in place.
    if (!window)
        return;
    auto* knob = dynamic_cast<wx::Knob*>(window);
    const wxColour ground = knob ? knob->backgroundColour() : window->GetBackgroundColour();
    colours_ = encoderKnobColours(fromWindow(ground),
                                  themeColour("Preferences/GaugeLine", kDefaultLine),
                                  themeColour("Preferences/GaugeLimitLine", kDefaultLimitLine));
}

EncoderKnobState EncoderKnobRenderer::knobState() const
{
    EncoderKnobState s;
    s.pointerHighlight = pointerHighlight;
    s.captionHighlight = captionHighlight;
    if (!knob_)
        return s;
    s.position = knob_->position();
    s.offset = knob_->offset();
    s.scale = knob_->scale();
    const std::pair<double, double> limits = knob_->highlightPositions();
    if (limits.first < limits.second)
        s.limits = limits;
    s.dragging = knob_->isDragging();
    s.hovered = knob_->isHovered();
    return s;
}

wxImage EncoderKnobRenderer::picture(const wxSize& size, int side)
{
    // Colours are read again for each picture, so a changed theme or background shows at the next
    // paint.
    if (knob_)
        updateColours(knob_);
    // An empty size still yields a valid image of at least one pixel, filled with the background.
    const int width = std::max(size.x, 1);
    const int height = std::max(size.y, 1);
    wxImage image(width, height, false);
    const RgbaColour& ground = colours_.background;
    image.SetRGB(wxRect(0, 0, width, height), ground.red, ground.green, ground.blue);
    // A negative side means the largest square that fits. The layout starts at 0, so the knob sits
    // in the image's top left corner.
    const EncoderKnobLayout layout =
        encoderKnobLayout(side >= 0 ? std::min({side, size.x, size.y}) : std::min(size.x, size.y),
                          knob_ ? wx::dpiPercent(knob_) : 100);
    if (!layout.drawn || size.x <= 0 || size.y <= 0)
        return image;
    const EncoderKnobFigure figure = encoderKnobFigure(layout, colours_, knobState());

    // Draws straight into the image's own memory: three bytes a pixel, rows without padding.
    agg::rendering_buffer rows(image.GetData(), width, height, width * 3);
    agg::pixfmt_rgb24 pixels(rows);
    Base base(pixels);
    Painter painter{base, layout, {}};
    // Order matters: zones cover the track, and the wider value arc goes last over both.
    painter.arc({kStart, kEnd}, layout.trackWidth, figure.trackColour);
    for (const EncoderArc& zone : figure.zones)
        painter.arc(zone, layout.trackWidth, figure.zoneColour);
    {
        agg::path_storage pointer;
        pointer.move_to(painter.x(figure.pointerInner, figure.pointerAngle),
                        painter.y(figure.pointerInner, figure.pointerAngle));
        pointer.line_to(painter.x(figure.pointerOuter, figure.pointerAngle),
                        painter.y(figure.pointerOuter, figure.pointerAngle));
        painter.stroke(pointer, layout.trackWidth / 2, figure.pointerColour, true);
    }
    for (const EncoderArc& piece : figure.value)
        painter.arc(piece, layout.width, figure.valueColour);

    if (caption.empty())
        return image;
    const int s = layout.side;
    // The font is kept between pictures and rebuilt only when half the side changes.
    if (s / 2 != fontSize_ || !font_.IsOk()) {
        fontSize_ = s / 2;
        font_ = wxFont(wxFontInfo(wxSize(0, fontSize_)).FaceName("Arial").Bold());
    }
    wxBitmap drawn(image);
    {
        // The inner scope ends the DC, releasing the bitmap before it is converted.
        wxMemoryDC dc(drawn);
        dc.SetFont(font_);
        const RgbaColour& c = figure.captionColour;
        dc.SetTextForeground(wxColour(c.red, c.green, c.blue));
        wxCoord tw = 0;
        wxCoord th = 0;
        dc.GetTextExtent(caption, &tw, &th);
        dc.DrawText(caption, s / 2 - tw / 2 - 2, s / 2 - th / 2 + 2);
    }
    return drawn.ConvertToImage();
}

void EncoderKnobRenderer::paint(wxBitmap& bitmap)
{
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
        return;
    // The canvas's bitmap only grows: the knob is drawn for the client area.
    const wxSize client = knob_ ? knob_->GetClientSize() : bitmap.GetSize();
    // For a 200 by 200 bitmap and a client area of 100 by 80, the side is 80 and the rest is
    // background.
    const wxImage image = picture(bitmap.GetSize(), std::min(client.x, client.y));
    wxMemoryDC target(bitmap);
    target.DrawBitmap(wxBitmap(image), 0, 0);
}

} // namespace korr::gui::gfx
