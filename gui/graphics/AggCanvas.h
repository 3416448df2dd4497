#pragma once
// korr::gui::wx::AggCanvas: anti-aliased drawing with Anti-Grain Geometry
// over a 32-bit pixel buffer (red, green, blue, alpha bytes in that order,
// not premultiplied), either the canvas's own or one attached from outside.
// It owns a scanline rasterizer, a scanline, a clipping renderer base and a
// current solid colour. Callers build a path in the rasterizer
// (`rasterizer()`, `addPath`) and then fill it:
//
// - `fillSolid`: the current colour, blended by coverage;
// - `strokePath`: a vertex source's outline of a width, in a colour (it
//   replaces what the rasterizer held; an arc source is rewound first);
// - `fillConicGradient`, `fillRadialGradient`, `fillVerticalGradient`,
//   `fillSweepGradient`: AGG's span gradient with a 256-entry colour table.
//   The gradient function yields a value v in sixteenths of a pixel for a
//   sample point (the pixel centre mapped through the transform, which goes
//   from canvas pixels to the gradient's own coordinates); the table index is
//   ((v - D1) * 256) / max(D2 - D1, 1), held to 0 ... 255, where D1 and D2
//   are the distances d1 and d2 times 16, rounded half away from zero.
//
// The sweep gradient (`SweepGradient`) colours a ring segment along its
// angle: a = atan2(y, x); diff = a - start, plus 2 pi once when negative;
// t = fmod(diff / (end - start), 1) (a negative quotient stays negative, so
// its points take entry 0); v = trunc(t * D2). Equal start and end angles
// (or non-finite ones) give v = 0 instead of dividing by zero.
//
// A fill of an empty path draws nothing and allocates nothing.
//
// Text (`AggTextEngine`, created on the first text operation): glyphs from
// AGG's FreeType engine (libaggfontfreetype), the face found by fontconfig
// from the face name and weight. A face the system lacks is replaced by
// fontconfig's best match: "Arial" bold, the tachometer's face, becomes
// DejaVu Sans Bold (Debian's fonts-dejavu-core), the only face of the
// tests. `setTextHeight` re-creates the font only when the height changes;
// `measureText` and `drawText` lay out lines (a CR is skipped, an LF breaks
// the line, wrapping only when the engine's wrap flag is on). Texts are wide
// strings; a character without a glyph is skipped.
//
// Main thread only (one canvas at a time per thread in any case); nothing
// here needs a display.
#include "core/foundation/ui/ColourText.h"

#include <agg2/agg_arc.h>
#include <agg2/agg_color_rgba.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>
#include <agg2/agg_span_allocator.h>
#include <agg2/agg_span_gradient.h>
#include <agg2/agg_span_interpolator_linear.h>
#include <agg2/agg_trans_affine.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class wxBitmap;
class wxImage;

namespace korr::gui::wx {

class Gradient;

// 256 colours, entry 0 at the gradient's start and 255 at its end.
using AggColourTable = std::array<agg::rgba8, 256>;

// The table of a gradient: entry i is its colour at i / 255.
AggColourTable gradientColourTable(const Gradient& gradient);
// A two-colour table from `first` to `last`, linear per channel.
AggColourTable twoColourTable(const agg::rgba8& first, const agg::rgba8& last);

inline agg::rgba8 aggColour(const ColourRgba& colour)
{
    return agg::rgba8(colour.red, colour.green, colour.blue, colour.alpha);
}

// A distance in pixels as AGG's sixteenths, rounded half away from zero.
int gradientSubpixels(double distance);
// The colour index of a gradient value: ((v - D1) * 256) / max(D2 - D1, 1),
// held to 0 ... 255.
int gradientIndex(int v, int d1, int d2);

// The sweep gradient function (see the top of the file).
class SweepGradient
{
public:
    SweepGradient(double start, double end) : start_(start), end_(end) {}
    int calculate(int x, int y, int d2) const;

private:
    double start_;
    double end_;
};

struct AggTextSize
{
    int width = 0;
    int height = 0;
};

class AggTextEngine;

class AggCanvas
{
public:
    using PixelFormat = agg::pixfmt_rgba32;
    using RendererBase = agg::renderer_base<PixelFormat>;
    using Rasterizer = agg::rasterizer_scanline_aa<>;

    AggCanvas();
    ~AggCanvas();
    AggCanvas(const AggCanvas&) = delete;
    AggCanvas& operator=(const AggCanvas&) = delete;

    // Draws into the canvas's own buffer of that size (kept when the size
    // stays; its content is then kept too). Negative sizes count as 0.
    void resize(int width, int height);
    // Draws into an outside buffer of rows `stride` bytes apart (which must
    // outlive the drawing); the clip box becomes the whole buffer.
    void attach(std::uint8_t* pixels, int width, int height, int stride);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    const std::uint8_t* pixels() const { return pixels_; }
    // The pixel at (x, y); transparent black outside.
    agg::rgba8 pixel(int x, int y) const;
    // A copy as a wxImage with alpha.
    wxImage toImage() const;
    // Copies the pixels into a 32-bit bitmap with alpha (made again when its
    // size or depth differ), for a window to show; false when the bitmap's
    // pixels cannot be reached.
    bool copyTo(wxBitmap& bitmap) const;

    // Clears the whole buffer (not only the clip box) to the colour.
    void clear(const agg::rgba8& colour);
    // Lays `source` (drawn on transparent pixels, so premultiplied) over the
    // canvas with its top left corner at (x, y), inside the clip box: the
    // same pixels as drawing its shapes here, up to a rounding step, for
    // shapes drawn again and again at whole-pixel offsets.
    void blendOver(const AggCanvas& source, int x, int y);
    void setClipBox(int x1, int y1, int x2, int y2);
    void resetClipBox();

    void setColour(const agg::rgba8& colour) { colour_ = colour; }
    const agg::rgba8& colour() const { return colour_; }

    Rasterizer& rasterizer() { return rasterizer_; }
    RendererBase& rendererBase() { return base_; }
    // Empties the rasterizer.
    void resetPath() { rasterizer_.reset(); }
    template <class VertexSource>
    void addPath(VertexSource& source)
    {
        rasterizer_.add_path(source);
    }

    void fillSolid();
    template <class VertexSource>
    void strokePath(VertexSource& source, const agg::rgba8& colour, double width)
    {
        agg::conv_stroke<VertexSource> stroke(source);
        stroke.width(width);
        rasterizer_.reset();
        rasterizer_.add_path(stroke);
        renderSolid(colour);
    }
    void strokePath(agg::arc& arc, const agg::rgba8& colour, double width)
    {
        arc.rewind(0);
        agg::conv_stroke<agg::arc> stroke(arc);
        stroke.width(width);
        rasterizer_.reset();
        rasterizer_.add_path(stroke);
        renderSolid(colour);
    }

    void fillConicGradient(const AggColourTable& colours, const agg::trans_affine& transform,
                           double d1, double d2);
    void fillRadialGradient(const AggColourTable& colours, const agg::trans_affine& transform,
                            double d1, double d2);
    void fillVerticalGradient(const AggColourTable& colours, const agg::trans_affine& transform,
                              double d1, double d2);
    void fillSweepGradient(double startAngle, double endAngle, const AggColourTable& colours,
                           const agg::trans_affine& transform, double d1, double d2);

    // Any gradient function (anything with int calculate(int x, int y, int d2)).
    template <class GradientFunction>
    void fillGradient(const GradientFunction& function, const AggColourTable& colours,
                      const agg::trans_affine& transform, double d1, double d2)
    {
        if (!rasterizer_.rewind_scanlines())
            return; // an empty path: nothing drawn, nothing allocated
        using Interpolator = agg::span_interpolator_linear<>;
        using Span = agg::span_gradient<agg::rgba8, Interpolator, GradientFunction, AggColourTable>;
        agg::trans_affine matrix = transform;
        Interpolator interpolator(matrix);
        Span span(interpolator, const_cast<GradientFunction&>(function),
                  const_cast<AggColourTable&>(colours), d1, d2);
        agg::render_scanlines_aa(rasterizer_, scanline_, base_, spans_, span);
    }

    // The text engine, made with its initial values on first use.
    AggTextEngine& textEngine();
    bool hasTextEngine() const { return text_ != nullptr; }

private:
    void renderSolid(const agg::rgba8& colour);
    void bind();

    std::vector<std::uint8_t> own_;
    std::uint8_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    agg::rendering_buffer buffer_;
    PixelFormat format_;
    RendererBase base_;
    Rasterizer rasterizer_;
    agg::scanline_u8 scanline_;
    agg::span_allocator<agg::rgba8> spans_;
    agg::rgba8 colour_{0, 0, 0, 255};
    std::unique_ptr<AggTextEngine> text_;
};

// The canvas's text engine. Its settings are plain fields; `createFont`
// applies them (the heights rounded, a width equal to the height meaning
// the face's natural width, else width / 2.4 rounded; flip-y on) and puts
// the glyphs of the characters 32 to 127 into the cache.
class AggTextEngine
{
public:
    AggTextEngine();
    ~AggTextEngine();
    AggTextEngine(const AggTextEngine&) = delete;
    AggTextEngine& operator=(const AggTextEngine&) = delete;

    double height = 12.0;
    double lineHeight = 12.0;
    double width = 12.0;
    // CSS/OpenType weight, 0 for the face's default (400 regular, 700 bold).
    double weight = 0.0;
    bool italic = false;
    bool hinting = true;
    bool kerning = false;
    bool wrap = false;
    // Distance from the baseline to the bottom of the line box: the font's
    // descent, set whenever the font is made.
    double baselineOffset = 0.0;
    std::wstring fontName;
    agg::trans_affine transform;

    // Makes the font from the fields; false (the baseline offset kept) when
    // no face loads.
    bool createFont();
    // How many times a font was made (a height set twice makes one).
    int fontCreations() const { return creations_; }
    // The file fontconfig chose for the current font, empty before one.
    const std::string& fontFile() const { return file_; }

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    int creations_ = 0;
    std::string file_;
};

AggTextEngine& textEngine(AggCanvas& canvas);
// Sets the face, the weight and the italic flag, and makes the font.
bool setFont(AggCanvas& canvas, std::wstring_view face, double weight, bool italic = false);
// A different height sets height, line height and width and re-makes the
// font; an equal one does nothing.
void setTextHeight(AggCanvas& canvas, double height);
// The whole pixels a text needs; wrapping (when the engine's flag is on)
// at `wrapWidth` when it is not negative.
AggTextSize measureText(AggCanvas& canvas, std::wstring_view text, double wrapWidth = -1);
// Draws the text in the canvas's colour with the top of the first line box
// at y; wraps at the canvas width when the engine's flag is on.
void drawText(AggCanvas& canvas, double x, double y, std::wstring_view text);

} // namespace korr::gui::wx
