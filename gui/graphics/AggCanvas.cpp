/*
 * Draws anti-aliased shapes, gradients and text into a four byte per pixel buffer with AGG and
 * hands the result to wxImage or wxBitmap. The canvas works on memory of its own or on memory
 * attached by a caller, and after a change of either it binds its chain of buffer, pixel format,
 * renderer and rasterizer anew. Fills paint the path currently held by the rasterizer, limited by
 * the renderer's clip box. For text, fontconfig finds a font file, FreeType loads it through AGG,
 * and one layout routine serves both measuring and drawing, so the two place glyphs by the same
 * rules.
 */
#include "gui/graphics/AggCanvas.h"

#include "gui/graphics/Gradient.h"

#include <agg2/agg_font_cache_manager.h>
#include <agg2/agg_font_freetype.h>
#include <agg2/agg_gradient_lut.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <numbers>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

namespace korr::gui::wx {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3. NaN gives 0, and values beyond the range
// of int are held at its ends, because casting them would be undefined.
int roundHalfAway(double v)
{
    if (!(v == v))
        return 0;
    const double r = v < 0 ? v - 0.5 : v + 0.5;
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483647.0)
        return -2147483647;
    return static_cast<int>(r);
}

// Takes each wchar_t as one whole code point. U+00E9, for example, becomes the bytes C3 A9. Values
// from 0x110000 on are no code points and are dropped.
std::string toUtf8(std::wstring_view text)
{
    std::string out;
    for (wchar_t wc : text) {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x110000) {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The file and face index fontconfig matches for a family, a weight and a
// slant; false when it matches nothing.
bool matchFontFile(std::wstring_view family, double weight, bool italic, std::string& file,
                   int& index)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    const std::string name = toUtf8(family);
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // A weight of 0 or less leaves the choice to fontconfig. Others are converted, since
    // fontconfig counts weights on its own scale, where the usual 400 is 80.
    if (weight > 0)
        FcPatternAddInteger(
            pattern, FC_WEIGHT,
            FcWeightFromOpenType(static_cast<int>(std::clamp(weight, 1.0, 1000.0))));
    if (italic)
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig requires both substitutions before a match: the first applies the configured
    // rules and aliases, the second fills in values the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the closest font installed, so an unknown family normally still yields a file.
    // The match is a pattern of its own and has to be destroyed separately from the request.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        // The path points into the match, so it is copied before the match is destroyed. The
        // outputs are written only when a file was found.
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
            faceIndex = 0;
        index = faceIndex;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

// Samples the gradient at 256 places. Dividing by 255 makes the first and the last entry fall
// exactly on its two ends.
AggColourTable gradientColourTable(const Gradient& gradient)
{
    AggColourTable table;
    for (int i = 0; i < 256; ++i)
        table[i] = aggColour(gradient.colourAt(i / 255.0));
    return table;
}

AggColourTable twoColourTable(const agg::rgba8& first, const agg::rgba8& last)
{
    AggColourTable table;
    for (int i = 0; i < 256; ++i)
        table[i] = first.gradient(last, i / 255.0);
    return table;
}

// AGG gradient functions measure in sixteenths of a pixel, so 2.5 pixels become 40.
int gradientSubpixels(double distance)
{
    return roundHalfAway(distance * static_cast<int>(agg::gradient_subpixel_scale));
}

// Maps a distance between d1 and d2 to a table entry, held at the ends outside that span. With d1
// = 0 and d2 = 160, 80 gives 128, and 160 gives 256, which is limited to 255. A span below 1
// counts as 1 to avoid dividing by zero, and the product is formed in 64 bits.
int gradientIndex(int v, int d1, int d2)
{
    int dd = d2 - d1;
    if (dd < 1)
        dd = 1;
    const long long index = (static_cast<long long>(v) - d1) * 256 / dd;
    return static_cast<int>(std::clamp<long long>(index, 0, 255));
}

// Turns the direction of a point into a distance from 0 to d2. With a start of 0 and an end of
// half a turn, the point (0, 10) lies at a quarter turn, so t is 0.5 and a d2 of 160 gives 80.
// Directions past the end start the colours over, because fmod keeps just the fraction.
int SweepGradient::calculate(int x, int y, int d2) const
{
    const double turn = end_ - start_;
    if (turn == 0 || !std::isfinite(turn) || !std::isfinite(start_))
        return 0;
    const double a = std::atan2(static_cast<double>(y), static_cast<double>(x));
    // atan2 gives angles from minus half a turn to half a turn, so a direction before the start is
    // moved on by a full turn.
    double diff = a - start_;
    if (diff < 0)
        diff += kTwoPi;
    const double t = std::fmod(diff / turn, 1.0);
    const double v = t * d2;
    // Written as a negated comparison so that NaN is caught too, before a cast that would be
    // undefined.
    if (!(std::fabs(v) < 2147483647.0))
        return 0;
    return static_cast<int>(v);
}

// ---------------------------------------------------------------- canvas

AggCanvas::AggCanvas()
{
    // Even a canvas without pixels has its renderer chain attached, so it can be asked for its
    // clip box before the first resize.
    bind();
}

AggCanvas::~AggCanvas() = default;

// Must run after each change of the pixel pointer, size or stride, since the AGG objects keep
// their own copies. It also widens the clip box to the whole canvas and discards the path in the
// rasterizer.
void AggCanvas::bind()
{
    buffer_.attach(pixels_, static_cast<unsigned>(width_), static_cast<unsigned>(height_), stride_);
    format_.attach(buffer_);
    base_.attach(format_);
    base_.reset_clipping(true);
    rasterizer_.reset();
    rasterizer_.clip_box(0, 0, width_, height_);
}

// Leaves the canvas untouched, contents, path and clip box included, when it already owns memory
// of this size. Otherwise the pixels start out fully transparent.
void AggCanvas::resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (pixels_ == own_.data() && width == width_ && height == height_ && !own_.empty())
        return;
    own_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // An empty canvas has a null pointer, which is what the drawing methods test before they touch
    // pixels.
    pixels_ = own_.empty() ? nullptr : own_.data();
    width_ = width;
    height_ = height;
    stride_ = width * 4;
    bind();
}

// The memory stays the caller's and has to outlive its use by the canvas; the canvas's own storage
// is emptied. A null pointer gives a canvas of size 0.
void AggCanvas::attach(std::uint8_t* pixels, int width, int height, int stride)
{
    own_.clear();
    pixels_ = pixels;
    width_ = pixels ? std::max(width, 0) : 0;
    height_ = pixels ? std::max(height, 0) : 0;
    stride_ = stride;
    bind();
}

agg::rgba8 AggCanvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !pixels_)
        return agg::rgba8(0, 0, 0, 0);
    const std::uint8_t* p = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + x * 4;
    return agg::rgba8(p[0], p[1], p[2], p[3]);
}

// Splits each pixel into the separate colour and alpha planes that wxImage keeps, with the values
// unchanged. An empty canvas still gives a 1 by 1 image, into which the loops write nothing.
wxImage AggCanvas::toImage() const
{
    wxImage image(std::max(width_, 1), std::max(height_, 1), false);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
            rgb[i * 3] = row[x * 4];
            rgb[i * 3 + 1] = row[x * 4 + 1];
            rgb[i * 3 + 2] = row[x * 4 + 2];
            alpha[i] = row[x * 4 + 3];
        }
    }
    return image;
}

bool AggCanvas::copyTo(wxBitmap& bitmap) const
{
    const int w = std::max(width_, 1);
    const int h = std::max(height_, 1);
    // A bitmap that already fits is reused, so repeated copies of the same canvas do not allocate
    // a new one.
    if (!bitmap.IsOk() || bitmap.GetWidth() != w || bitmap.GetHeight() != h ||
        bitmap.GetDepth() != 32) {
        bitmap.Create(w, h, 32);
        bitmap.UseAlpha();
    }
    wxAlphaPixelData data(bitmap);
    if (!data)
        return false;
    wxAlphaPixelData::Iterator rowStart(data);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
        using Format = wxAlphaPixelFormat;
        // Decided at compile time from the toolkit's pixel layout. A row is copied by its width,
        // not by the stride, because the two sides may pad their rows differently.
        if constexpr (Format::RED == 0 && Format::GREEN == 1 && Format::BLUE == 2 &&
                      Format::ALPHA == 3 && Format::SizePixel == 4) {
            // The toolkit's rows hold the canvas's byte order: whole rows.
            std::memcpy(rowStart.m_ptr, row, static_cast<std::size_t>(width_) * 4);
        } else {
            wxAlphaPixelData::Iterator p = rowStart;
            for (int x = 0; x < width_; ++x, ++p) {
                p.Red() = row[x * 4];
                p.Green() = row[x * 4 + 1];
                p.Blue() = row[x * 4 + 2];
                p.Alpha() = row[x * 4 + 3];
            }
        }
        rowStart.OffsetY(data, 1);
    }
    return true;
}

void AggCanvas::clear(const agg::rgba8& colour)
{
    // AGG's clear fills the whole buffer and does not look at the clip box.
    if (pixels_)
        base_.clear(colour);
}

// Lays the source over this canvas on the assumption that colours are already multiplied by alpha:
// the result is from + to * (255 - alpha) / 255 for each of the four channels. A red of 128 with
// alpha 128 over opaque white gives 128 + 127 = 255 for red and 127 for green.
void AggCanvas::blendOver(const AggCanvas& source, int x, int y)
{
    if (!pixels_ || !source.pixels_)
        return;
    // The clip box is inclusive.
    const int left = std::max(x, base_.xmin());
    const int top = std::max(y, base_.ymin());
    const int right = std::min(x + source.width_ - 1, base_.xmax());
    const int bottom = std::min(y + source.height_ - 1, base_.ymax());
    for (int row = top; row <= bottom; ++row) {
        const std::uint8_t* from =
            source.pixels_ + std::size_t(row - y) * source.stride_ + std::size_t(left - x) * 4;
        std::uint8_t* to = pixels_ + std::size_t(row) * stride_ + std::size_t(left) * 4;
        for (int column = left; column <= right; ++column, from += 4, to += 4) {
            const unsigned alpha = from[3];
            if (alpha == 0)
                continue;
            // Nothing of the pixel below remains at full alpha, so the result is the plain copy
            // that the formula would give too.
            if (alpha == 255) {
                std::memcpy(to, from, 4);
                continue;
            }
            const unsigned keep = 255 - alpha;
            // The sum can pass 255 when a colour channel is larger than its alpha. It is held
            // there, since the cast to a byte would otherwise wrap round to a dark value.
            for (int c = 0; c < 4; ++c)
                to[c] = std::uint8_t(std::min(
                    255u, from[c] + unsigned(agg::rgba8::multiply(to[c], std::uint8_t(keep)))));
        }
    }
}

// Limits the renderer only. The rasterizer keeps clipping to the whole canvas, so a path may be
// built before or after this call.
void AggCanvas::setClipBox(int x1, int y1, int x2, int y2)
{
    base_.clip_box(x1, y1, x2, y2);
}

void AggCanvas::resetClipBox()
{
    base_.reset_clipping(true);
}

void AggCanvas::renderSolid(const agg::rgba8& colour)
{
    // rewind_scanlines is false when the path covers nothing. The path is not reset here, so the
    // same one can be filled again in another colour.
    if (!pixels_ || !rasterizer_.rewind_scanlines())
        return;
    agg::render_scanlines_aa_solid(rasterizer_, scanline_, base_, colour);
}

void AggCanvas::fillSolid()
{
    renderSolid(colour_);
}

void AggCanvas::fillConicGradient(const AggColourTable& colours, const agg::trans_affine& transform,
                                  double d1, double d2)
{
    fillGradient(agg::gradient_conic(), colours, transform, d1, d2);
}

void AggCanvas::fillRadialGradient(const AggColourTable& colours,
                                   const agg::trans_affine& transform, double d1, double d2)
{
    fillGradient(agg::gradient_circle(), colours, transform, d1, d2);
}

void AggCanvas::fillVerticalGradient(const AggColourTable& colours,
                                     const agg::trans_affine& transform, double d1, double d2)
{
    fillGradient(agg::gradient_y(), colours, transform, d1, d2);
}

void AggCanvas::fillSweepGradient(double startAngle, double endAngle, const AggColourTable& colours,
                                  const agg::trans_affine& transform, double d1, double d2)
{
    // This gradient carries its two angles, so it is built for each call, while the other fills
    // pass AGG functions that hold no values.
    fillGradient(SweepGradient(startAngle, endAngle), colours, transform, d1, d2);
}

AggTextEngine& AggCanvas::textEngine()
{
    // Made on first use, so a canvas that never shows text does not start a FreeType engine.
    if (!text_)
        text_ = std::make_unique<AggTextEngine>();
    return *text_;
}

// ---------------------------------------------------------------- text

struct AggTextEngine::Impl
{
    // Has to stay before the cache, which is initialised with a reference to it and must be
    // destroyed first.
    agg::font_engine_freetype_int32 engine;
    agg::font_cache_manager<agg::font_engine_freetype_int32> cache{engine};
    // False until a face has been loaded and sized; while it is false the layout places no glyphs.
    bool loaded = false;
    // The matched fields hold the last successful fontconfig request and its answer, for
    // createFont to compare with the next one.
    bool matched = false;
    std::wstring matchedName;
    double matchedWeight = 0;
    bool matchedItalic = false;
    std::string matchedFile;
    int matchedIndex = 0;
};

AggTextEngine::AggTextEngine() : impl_(std::make_unique<Impl>()) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
AggTextEngine::~AggTextEngine() = default;

// Applies the public settings: finds the file, loads the face, then sets hinting, direction and
// size, and last reads the descender and fills the glyph cache, both of which depend on the size.
// When fontconfig finds nothing it returns before touching the engine, so a font loaded earlier
// stays in use.
bool AggTextEngine::createFont()
{
    ++creations_;
    // fontconfig's match is the slow part: it is asked again only when the
    // face, weight or slant change.
    std::string file;
    int index = 0;
    // Height and width are not part of the comparison, so a mere change of size loads the
    // remembered file again without asking fontconfig.
    if (impl_->matched && impl_->matchedName == fontName && impl_->matchedWeight == weight &&
        impl_->matchedItalic == italic) {
        file = impl_->matchedFile;
        index = impl_->matchedIndex;
    } else {
        if (!matchFontFile(fontName, weight, italic, file, index))
            return false;
        impl_->matched = true;
        impl_->matchedName = fontName;
        impl_->matchedWeight = weight;
        impl_->matchedItalic = italic;
        impl_->matchedFile = file;
        impl_->matchedIndex = index;
    }
    agg::font_engine_freetype_int32& engine = impl_->engine;
    if (!engine.load_font(file.c_str(), static_cast<unsigned>(index), agg::glyph_ren_agg_gray8)) {
        impl_->loaded = false;
        return false;
    }
    const double h = std::clamp(std::round(height), 1.0, 4096.0);
    // A width of 0 tells FreeType to derive it from the height. A width that differs from the
    // height is divided first: 24 gives 10.
    double w = 0;
    if (width != height)
        w = std::clamp(std::round(width / 2.4), 0.0, 4096.0);
    engine.hinting(hinting);
    // Canvas rows run downwards while font outlines run upwards.
    engine.flip_y(true);
    if (!engine.height(h) || !engine.width(w)) {
        impl_->loaded = false;
        return false;
    }
    impl_->loaded = true;
    file_ = file;
    // FreeType gives the descender as a negative number; here it is the distance from the baseline
    // to the bottom of the line.
    baselineOffset = std::fabs(engine.descender());
    impl_->cache.precache(32, 127);
    return true;
}

AggTextEngine& textEngine(AggCanvas& canvas)
{
    return canvas.textEngine();
}

// Keeps the height and width set before. The name is copied into the engine, so the view need not
// outlive the call.
bool setFont(AggCanvas& canvas, std::wstring_view face, double weight, bool italic)
{
    AggTextEngine& engine = canvas.textEngine();
    engine.fontName = std::wstring(face);
    engine.weight = weight;
    engine.italic = italic;
    return engine.createFont();
}

void setTextHeight(AggCanvas& canvas, double height)
{
    AggTextEngine& engine = canvas.textEngine();
    // An unchanged height costs nothing, and NaN or infinity is ignored before it can reach the
    // engine. Setting a height also resets the line height and any separate width.
    if (height == engine.height || !std::isfinite(height))
        return;
    engine.height = height;
    engine.lineHeight = height;
    engine.width = height;
    engine.createFont();
}

namespace {

// Lays a text out; `glyphAt` is called with each glyph and the pen, the
// largest pen x is kept.
template <class GlyphAt>
double layText(AggTextEngine& engine, std::wstring_view text, double x, double y, double scale,
               double wrapLimit, bool wrapping, GlyphAt&& glyphAt, double& maxX)
{
    AggTextEngine::Impl& impl = engine.impl();
    auto& cache = impl.cache;
    const double lineStart = x;
    // Kerning pairs a glyph with the one before it, so that memory is cleared at the start of a
    // text and after a line break.
    cache.reset_last_glyph();
    maxX = std::max(maxX, x);
    for (wchar_t wc : text) {
        // The carriage return is passed over, so a pair of carriage return and line feed makes one
        // new line.
        if (wc == 13)
            continue;
        if (wc == 10) {
            x = lineStart;
            y += engine.lineHeight * scale;
            cache.reset_last_glyph();
            continue;
        }
        // Tested after the line breaks, so a text still gets its number of lines when no font
        // could be loaded.
        if (!impl.loaded)
            continue;
        const agg::glyph_cache* glyph = cache.glyph(static_cast<unsigned>(wc));
        // Glyph index 0 stands for a character the font lacks; it is left out and takes no room.
        if (!glyph || glyph->glyph_index == 0)
            continue;
        // The cache knows the pair only after the current glyph has been fetched, and the pen must
        // be moved before the glyph is placed.
        if (engine.kerning)
            cache.add_kerning(&x, &y);
        // Breaks between any two characters, not at words, and keeps one character width in
        // reserve: with a limit of 100 and a width of 12 the new line comes from x = 88 on.
        if (wrapping && x >= wrapLimit - engine.width) {
            x = lineStart;
            y += engine.lineHeight * scale;
        }
        glyphAt(glyph, x, y);
        x += glyph->advance_x;
        y += glyph->advance_y;
        maxX = std::max(maxX, x);
    }
    return y;
}

} // namespace

// Lays the text out without drawing. The first baseline lies at height - baselineOffset and the
// offset is added back at the end, so one line is as high as the font: with a height of 20, an
// offset of 4 and a line height of 20, two lines end at 36 + 4 = 40. A negative wrapWidth turns
// wrapping off.
AggTextSize measureText(AggCanvas& canvas, std::wstring_view text, double wrapWidth)
{
    AggTextEngine& engine = canvas.textEngine();
    const bool wrapping = engine.wrap && wrapWidth >= 0;
    double maxX = 0;
    const double y = layText(
        engine, text, 0, engine.height - engine.baselineOffset, 1.0, wrapWidth, wrapping,
        [](const agg::glyph_cache*, double, double) {}, maxX);
    AggTextSize size;
    // Limited before the cast, so that a huge extent still fits an int.
    size.width = static_cast<int>(std::ceil(std::clamp(maxX, 0.0, 1e9)));
    size.height = static_cast<int>(std::ceil(std::clamp(y + engine.baselineOffset, 0.0, 1e9)));
    return size;
}

// x and y are the top left corner of the first line; the baseline is worked out from them as in
// measureText. Glyphs go through the canvas's renderer, so its clip box applies to text too.
void drawText(AggCanvas& canvas, double x, double y, std::wstring_view text)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !canvas.pixels())
        return;
    AggTextEngine& engine = canvas.textEngine();
    AggTextEngine::Impl& impl = engine.impl();
    const double scale = engine.transform.scale();
    agg::renderer_scanline_aa_solid<AggCanvas::RendererBase> solid(canvas.rendererBase());
    solid.color(canvas.colour());
    double maxX = 0;
    // The wrap limit is the canvas's right edge, whatever x the text starts at, and later lines
    // return to that x.
    layText(
        engine, text, x, y + (engine.height - engine.baselineOffset) * scale, scale, canvas.width(),
        engine.wrap,
        [&](const agg::glyph_cache* glyph, double px, double py) {
            if (glyph->data_type != agg::glyph_data_gray8)
                return;
            // A glyph wholly outside the canvas is not rendered (the bounds
            // are taken either way up, whichever way the engine flips them).
            const agg::rect_i& b = glyph->bounds;
            const double reach = std::max(std::abs(b.y1), std::abs(b.y2));
            if (px + b.x2 < 0 || px + b.x1 > canvas.width() || py + reach < 0 ||
                py - reach > canvas.height())
                return;
            // Moves the cache's adaptors to this glyph and pen position; the next line reads the
            // coverage from those same adaptors.
            impl.cache.init_embedded_adaptors(glyph, px, py);
            agg::render_scanlines(impl.cache.gray8_adaptor(), impl.cache.gray8_scanline(), solid);
        },
        maxX);
}

} // namespace korr::gui::wx
