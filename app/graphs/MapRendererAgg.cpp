/*
 * Draws a map mesh as a shaded surface with wires, axes, markers and a percent preview into an RGB
 * image, and gathers the texts to be painted over it. render() runs the frame in a fixed order:
 * project() turns the vertices into screen points and a list of quads, edges and a live marker,
 * sortPrimitives() orders them far to near, and the draw methods paint over one another without a
 * depth buffer. Later steps read the arrays that project() filled, so it must run before them. The
 * collected texts appear only when drawOverlay() is given a device context.
 */
#include "app/graphs/MapRendererAgg.h"

#include "core/foundation/ui/SmartColour.h"

#include <agg2/agg_basics.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_gamma_functions.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>

#include <wx/dc.h>
#include <wx/font.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korr {

namespace gw = gui::wx;

namespace {

using PixFmt = agg::pixfmt_rgb24;
using RendererBase = agg::renderer_base<PixFmt>;

agg::rgba8 toAgg(const ColourRgba& c)
{
    return agg::rgba8(c.red, c.green, c.blue, c.alpha);
}

// The fraction counts in 256ths: from 0 to 255 at 128 gives 127. The result is opaque whatever the
// two alphas were.
ColourRgba blend8(const ColourRgba& a, const ColourRgba& b, int fraction)
{
    const auto mix = [fraction](int x, int y) {
        return std::uint8_t(x + (((y - x) * fraction) >> 8));
    };
    return ColourRgba{mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), 255};
}

ColourRgba lookup(const std::array<ColourRgba, 256>& table, float s)
{
    const float x = 255.0f * s;
    // Negated so that NaN also takes the first entry instead of becoming an index.
    if (!(x >= 0.0f))
        return table[0];
    if (x >= 255.0f)
        return table[255];
    // x is below 255 here, so i + 1 stays inside the table. A scalar of 0.5 gives x = 127.5, hence
    // entry 127 with fraction 128, half way to entry 128.
    const int i = int(x);
    const int f = int((x - float(i)) * 256.0f);
    return blend8(table[std::size_t(i)], table[std::size_t(i + 1)], f);
}

// The scalar of a triangle as a plane over the screen, turned into colours
// through the table pixel by pixel (Gouraud shading of one scalar).
class ScalarSpan
{
public:
    ScalarSpan(const ScreenPoint& p0, float s0, const ScreenPoint& p1, float s1,
               const ScreenPoint& p2, float s2)
    {
        // The corners' own range limits fill(), where rounding could otherwise carry a pixel at
        // the rim beyond the colours of the corners.
        lo_ = std::min({s0, s1, s2});
        hi_ = std::max({s0, s1, s2});
        const double x10 = p1.x - p0.x, y10 = p1.y - p0.y;
        const double x20 = p2.x - p0.x, y20 = p2.y - p0.y;
        // Solves s = a x + b y + c through the three corners. det is twice the signed area; for a
        // triangle seen edge on it is near 0, and the mean of the scalars replaces the division.
        const double det = x10 * y20 - x20 * y10;
        if (std::fabs(det) < 1e-12) {
            a_ = b_ = 0.0;
            c_ = (double(s0) + s1 + s2) / 3.0;
            return;
        }
        a_ = ((s1 - s0) * y20 - (s2 - s0) * y10) / det;
        b_ = (x10 * (s2 - s0) - x20 * (s1 - s0)) / det;
        c_ = s0 - a_ * p0.x - b_ * p0.y;
    }
    // The same scalars at 16 steps between table entries, written as RGB
    // bytes from `out` on.
    void fill(const std::uint8_t* fine, std::uint8_t* out, int x, int y, unsigned len) const
    {
        // Sampled at the pixel's centre, the same point that scanTriangle() tests for coverage.
        const double s0 = a_ * (x + 0.5) + b_ * (y + 0.5) + c_;
        // Table positions in fixed point with 16 fraction bits, so 1.0 is 255 x 65536. Shifting
        // right by 12 leaves 16 steps per entry: a scalar of 0.5 becomes 8355840 and picks fine
        // step 2040, which is entry 127 plus 8 sixteenths.
        constexpr double kOne = 255.0 * 65536.0;
        const double lo = double(lo_) * kOne, hi = double(hi_) * kOne;
        // Clamped while still a double, because converting a value outside the integer's range has
        // no defined result.
        std::int64_t fixed = std::int64_t(std::clamp(s0 * kOne, lo, hi));
        const std::int64_t step = std::int64_t(a_ * kOne);
        const std::int64_t low = std::int64_t(std::max(lo, 0.0));
        // One below full scale keeps the look-up at step 4079 or less. The mesh's scalars lie in
        // 0.01 to 0.99, so low does not pass high.
        const std::int64_t high = std::int64_t(std::min(hi, kOne - 1.0));
        // The scalar is linear along the span: when both ends lie in the
        // range, every pixel between does.
        const std::int64_t last = fixed + step * std::int64_t(len ? len - 1 : 0);
        // A span inside the range skips the clamp per pixel; the loop further down clamps each
        // position before its look-up.
        if (fixed >= low && fixed <= high && last >= low && last <= high) {
            for (unsigned i = 0; i < len; ++i, fixed += step, out += 3) {
                const std::uint8_t* c = fine + (fixed >> 12) * 3;
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            }
            return;
        }
        for (unsigned i = 0; i < len; ++i, fixed += step, out += 3) {
            const std::uint8_t* c = fine + (std::clamp(fixed, low, high) >> 12) * 3;
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
        }
    }

private:
    double a_ = 0.0, b_ = 0.0, c_ = 0.0;
    float lo_ = 0.0f, hi_ = 0.0f;
};

// The rows of a triangle and, in each, the pixels whose centres it covers
// (a centre on a left or top edge belongs to the triangle, one on a right
// or bottom edge to its neighbour): triangles that share an edge fill every
// pixel along it once, without seams or overlap. `span(y, x0, x1)` gets
// each row's pixels x0 up to (not including) x1, clipped to the image.
template <class Span>
void scanTriangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, int width,
                  int height, Span&& span)
{
    const ScreenPoint* v[3] = {&a, &b, &c};
    // Sorting pointers leaves the corners themselves in place. v[0] to v[2] is then the long edge,
    // and v[1] is the bend of the other side.
    std::sort(v, v + 3, [](const ScreenPoint* l, const ScreenPoint* r) { return l->y < r->y; });
    const double x0 = v[0]->x, y0 = v[0]->y, x1 = v[1]->x, y1 = v[1]->y, x2 = v[2]->x, y2 = v[2]->y;
    // Drops flat triangles, for which longSlope would divide by zero.
    if (!(y2 > y0))
        return;
    // The first row whose centre is at or below the top corner, and then the first one no longer
    // covered: y from 2.3 to 5.5 gives rows 2 to 4, because the centre 5.5 lies on the bottom end
    // and is left to the neighbour.
    const int top = std::max(0, int(std::ceil(y0 - 0.5)));
    const int bottom = std::min(height, int(std::ceil(y2 - 0.5)));
    const double longSlope = (x2 - x0) / (y2 - y0);
    // The slope 0 given to a half of no height is never used, as no row centre falls into that
    // half.
    const double upperSlope = y1 > y0 ? (x1 - x0) / (y1 - y0) : 0.0;
    const double lowerSlope = y2 > y1 ? (x2 - x1) / (y2 - y1) : 0.0;
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        const double xl = x0 + (yc - y0) * longSlope;
        const double xs = yc < y1 ? x0 + (yc - y0) * upperSlope : x1 + (yc - y1) * lowerSlope;
        // The bend may be on either side, so left and right are decided per row. Where no pixel
        // centre lies between the edges, to is not above from and the row is passed over.
        const double left = std::min(xl, xs), right = std::max(xl, xs);
        const int from = std::max(0, int(std::ceil(left - 0.5)));
        const int to = std::min(width, int(std::ceil(right - 0.5)));
        if (to > from)
            span(y, from, to);
    }
}

// Tells whether the resize has to allocate. Shrinking keeps the capacity, so redrawing a map of
// the same or a smaller size allocates nothing here.
template <class T>
bool sizeKeeping(std::vector<T>& v, std::size_t n)
{
    const bool grows = n > v.capacity();
    v.resize(n);
    return grows;
}

ColourRgba withAlpha(ColourRgba c, int alpha)
{
    c.alpha = std::uint8_t(std::clamp(alpha, 0, 255));
    return c;
}

// Finds the smallest of 1, 2, 5 or 10 times a power of ten that covers the span in at most count
// steps: 100 in 6 parts is 16.7, the power is 10, and 2 x 10 = 20 is the first to reach it. An
// empty span or a count below 1 gives 1, so the caller can divide by the result.
double niceStep(double span, int count)
{
    if (!(span > 0.0) || count < 1)
        return 1.0;
    const double raw = span / count;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw)
            return m * p;
    return 10.0 * p;
}

} // namespace

constexpr int kFineSteps = 256 * 16;

void expandTable(const std::array<ColourRgba, 256>& table,
                 std::array<std::uint8_t, kFineSteps * 3>& fine)
{
    // The upper bits of j name the entry and the low four the way to the next, in 256ths: j = 24
    // is entry 1 with fraction 128. Entry 255 has no successor and is blended with itself, so the
    // last sixteen steps are one colour.
    for (int j = 0; j < kFineSteps; ++j) {
        const ColourRgba& c0 = table[std::size_t(j >> 4)];
        const ColourRgba& c1 = table[std::size_t(std::min((j >> 4) + 1, 255))];
        const int fraction = (j & 15) << 4;
        std::uint8_t* out = &fine[std::size_t(j) * 3u];
        out[0] = std::uint8_t(c0.red + (((c1.red - c0.red) * fraction) >> 8));
        out[1] = std::uint8_t(c0.green + (((c1.green - c0.green) * fraction) >> 8));
        out[2] = std::uint8_t(c0.blue + (((c1.blue - c0.blue) * fraction) >> 8));
    }
}

struct MapRendererAgg::Impl
{
    // The order of the members matters: pixf refers to buffer and base to pixf, so each must be
    // built before the next.
    agg::rendering_buffer buffer;
    PixFmt pixf{buffer};
    RendererBase base{pixf};
    // Lines and the marker anti-aliased (the triangles are filled by
    // scanTriangle).
    agg::rasterizer_scanline_aa<> smooth;
    agg::scanline_u8 scanline;
    // Kept between frames, like the rasteriser and the scanline, so that their storage can be
    // reused.
    agg::path_storage path;
    // The colour tables at 16 steps between entries, as RGB bytes: a
    // gradient triangle's pixel is one look-up.
    std::array<std::uint8_t, kFineSteps * 3> mapFine{};
    std::array<std::uint8_t, kFineSteps * 3> trailFine{};
};

// ---- MapImage ----

void MapImage::resize(int w, int h)
{
    // The pixels are not moved to the new row length, so what the image held is meaningless after
    // a change of width; render() clears its frame afterwards.
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.resize(std::size_t(width) * std::size_t(height) * 3u);
}

ColourRgba MapImage::at(int x, int y) const
{
    // Outside the image a default colour is returned instead of reading past the pixels.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return ColourRgba{};
    const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3u];
    return ColourRgba{p[0], p[1], p[2], 255};
}

// ---- MapRendererAgg ----

MapRendererAgg::MapRendererAgg(const MapGraphState& state, const MapMeshAgg& mesh)
    : state_(state), mesh_(mesh), impl_(std::make_unique<Impl>())
{
    // A fixed 7 pixels per character and 13 in height, so that measure can be called before
    // setContext() has supplied one: "abcd" counts as 28 by 13.
    context_.measure = [](const String& text) { return MapTextSize{int(text.length()) * 7, 13}; };
}

MapRendererAgg::~MapRendererAgg() = default;

MapImage& MapRendererAgg::sharedImage()
{
    // One image for every renderer that is given none: it holds the frame rendered last, and the
    // next such frame replaces it.
    static MapImage image;
    return image;
}

void MapRendererAgg::setContext(MapRenderContext context)
{
    // Must run before the move below. A context without a measure inherits the one in use, which
    // is why buildAxis() and collectTexts() call it without a test.
    if (!context.measure)
        context.measure = context_.measure;
    context_ = std::move(context);
    // These limits bound the sizes derived from them; lineHeight is also a divisor in buildAxis()
    // and must not be 0.
    context_.dpiPercent = std::clamp(context_.dpiPercent, 25, 800);
    context_.lineHeight = std::clamp(context_.lineHeight, 1, 400);
}

String MapRendererAgg::percentText(double change)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", change * 100.0);
    // snprintf writes the minus sign itself, so only the plus is added: 0.05 gives +5.00% and
    // -0.05 gives -5.00%. Zero gets no sign.
    String out = change > 0.0 ? String("+") : String();
    out += String(text);
    out += String("%");
    return out;
}

ColourRgba MapRendererAgg::tableColour(float scalar, bool trails) const
{
    // The tables are filled by render(), so the answer belongs to the last frame.
    return lookup(trails ? trailTable_ : mapTable_, scalar);
}

ScreenPoint MapRendererAgg::transform(float x, float y, float z) const
{
    // The matrix is stored row by row. After the division by w, x and y are pixels and the third
    // value is the depth, which grows away from the viewer; a w of 0 yields the point 0, 0, 0
    // instead of a division by zero.
    const std::array<float, 16>& m = matrix_;
    const float w = m[12] * x + m[13] * y + m[14] * z + m[15];
    const float inv = w != 0.0f ? 1.0f / w : 0.0f;
    return ScreenPoint{(m[0] * x + m[1] * y + m[2] * z + m[3]) * inv,
                       (m[4] * x + m[5] * y + m[6] * z + m[7]) * inv,
                       (m[8] * x + m[9] * y + m[10] * z + m[11]) * inv};
}

void MapRendererAgg::render(int width, int height, MapImage* image)
{
    image_ = image ? image : &sharedImage();
    // Limits the frame to 16384 pixels a side; a negative size becomes an empty frame.
    width_ = std::clamp(width, 0, 16384);
    height_ = std::clamp(height, 0, 16384);
    // The image only grows, so alternating small and large frames do not reallocate it. A smaller
    // frame uses the upper left corner, which is why the fillers below step rows by the image's
    // width but clip to width_ and height_.
    if (image_->width < width_ || image_->height < height_)
        image_->resize(std::max(image_->width, width_), std::max(image_->height, height_));
    // These lists are appended to while drawing and would otherwise carry over the entries of the
    // previous frame.
    labels_.clear();
    placedBoxes_.clear();
    texts_.clear();
    for (auto& p : placed_)
        p.clear();

    showAxes_ = state_.option(RenderShowAxes);
    colourOn_ = state_.option(RenderColour);
    surfaceColour_ = state_.colour(MapColourFill);
    // The mode becomes two independent flags, which drawPrimitives() combines: colours from the
    // scalar table, and one colour per site. A mode not named here gives the plain gradient.
    switch (state_.colourMode) {
    case ColourGraphSolid:
        gradientShading_ = false;
        siteColours_ = false;
        break;
    case ColourGraphState:
        gradientShading_ = false;
        siteColours_ = true;
        break;
    case ColourGraphStateAndGradient:
        gradientShading_ = true;
        siteColours_ = true;
        break;
    default:
        gradientShading_ = true;
        siteColours_ = false;
    }
    // project() indexes siteColours by site, so an array that was not filled for this surface
    // switches the site colours off.
    if (siteColours_ && mesh_.surface().siteColours.size() != mesh_.surface().values.size())
        siteColours_ = false;
    wireColour_ =
        colourOn_ ? state_.colour(MapColourWireframe) : state_.colour(MapColourWireframeNoTexture);
    for (int i = 0; i < 256; ++i) {
        // Entry i stands for the scalar i / 255, which lookup() and ScalarSpan::fill() rely on.
        // Alpha is forced to 255, as the gradient pixels are copied without blending.
        ColourRgba c = state_.gradient.colourAt(i / 255.0);
        c.alpha = 255;
        mapTable_[std::size_t(i)] = c;
    }
    {
        gw::Gradient trail(gw::GradientNode(gw::SmartColour(ColourRgba{255, 255, 255, 255}), 0.4),
                           gw::GradientNode(gw::SmartColour(ColourRgba{255, 0, 0, 255})));
        for (int i = 0; i < 256; ++i) {
            ColourRgba c = trail.colourAt(i / 255.0);
            c.alpha = 255;
            trailTable_[std::size_t(i)] = c;
        }
    }
    // Trails go either into the fill or onto the wires, never both. The same flag selects the
    // scalars in project() and the table in triangleGradient(), which have to agree.
    trailsOnFill_ = context_.trailsShown && state_.option(RenderTrailsOnFill);
    trailsOnWire_ = context_.trailsShown && !state_.option(RenderTrailsOnFill);

    // The frame's rows are the image's rows over the frame's width.
    impl_->buffer.attach(image_->pixels.data(), unsigned(width_), unsigned(height_),
                         image_->width * 3);
    // Attached anew in each frame: the image may have reallocated its pixels, and attaching also
    // sets the clip box to the frame's size.
    impl_->base.attach(impl_->pixf);
    // Must follow the filling of both tables above.
    expandTable(mapTable_, impl_->mapFine);
    expandTable(trailTable_, impl_->trailFine);
    impl_->smooth.clip_box(0, 0, width_, height_);
    impl_->base.clear(toAgg(state_.colour(MapColourBackground)));

    // project() computes the matrix and the arrays that everything below reads, and
    // sortPrimitives() needs its depths.
    project();
    sortPrimitives();
    // The axes are drawn before the surface, so that the surface covers them where they overlap.
    if (showAxes_)
        buildAxes();
    drawPrimitives();
    // The marker's second drawing: drawPrimitives() has painted it solid at its own depth, and
    // this faint one on top keeps it visible where nearer cells cover it.
    drawLiveMarker(80);
    drawCursorRange();
    drawPercentPreview();
    collectTexts();
}

void MapRendererAgg::computeLive()
{
    // Reset first, so that each early return leaves no marker for project() to count.
    liveValid_ = false;
    if (!context_.online || !state_.option(RenderShowEcuPosition) || mesh_.empty())
        return;
    // Whole and fractional part add up: index 2 with fraction 0.25 is position 2.25.
    double x = state_.liveIndex[0] + state_.liveFraction[0];
    double y = state_.liveIndex[1] + state_.liveFraction[1];
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    const double columns = mesh_.columns();
    const double rows = mesh_.rows();
    const int flags = context_.orientation;
    // The bits of the orientation: 2 mirrors the columns, 4 leaves out the row mirroring that is
    // otherwise done, and 1 swaps the two at the end. With 8 rows and bit 4 clear, 2.25 becomes 8
    // - 1 - 2.25 = 4.75.
    if (flags & 2)
        x = columns - 1 - x;
    if (!(flags & 4))
        y = rows - 1 - y;
    if (flags & 1)
        std::swap(x, y);
    // Kept beside the point itself because markerColour() derives the distance to the nearest site
    // from them.
    liveX_ = x;
    liveY_ = y;
    live_ = mesh_.bilinearPoint(x, y);
    liveValid_ = true;
}

void MapRendererAgg::project()
{
    // Comes first, since liveValid_ decides whether the list gets a marker.
    computeLive();
    const unsigned rows = mesh_.rows();
    const unsigned columns = mesh_.columns();
    const std::size_t n = std::size_t(rows) * columns;
    bool grew = false;
    // The compound form runs every call; joining them with || would skip the resizes after the
    // first one that grew.
    grew |= sizeKeeping(screen_, n);
    grew |= sizeKeeping(floor_, n);
    grew |= sizeKeeping(scalars_, n);
    grew |= sizeKeeping(siteColourArray_, siteColours_ ? n : 0);
    grew |= sizeKeeping(selected_, n);
    // Counted ahead so that the loops below can fill primitives_ by index. The tests against 1
    // keep the unsigned subtractions from wrapping for an empty mesh. 3 rows by 4 columns give 6
    // quads, 9 row edges and 8 column edges, 23 in all, plus the marker.
    const std::size_t quads = rows > 1 && columns > 1 ? std::size_t(rows - 1) * (columns - 1) : 0;
    const std::size_t rowEdges = columns > 1 ? std::size_t(rows) * (columns - 1) : 0;
    const std::size_t columnEdges = rows > 1 ? std::size_t(rows - 1) * columns : 0;
    const std::size_t count = quads + rowEdges + columnEdges + (liveValid_ ? 1 : 0);
    grew |= sizeKeeping(primitives_, count);

    // The view matrix: viewport x perspective x translation x model.
    {
        const float aspect = height_ > 0 ? float(width_) / float(height_) : 1.0f;
        const float nearPlane = 1.0f;
        const float farPlane = 500.0f;
        // Half of a 30 degree field of view from top to bottom; the width follows from the aspect.
        const float top = std::tan(30.0f * float(M_PI) / 360.0f) * nearPlane;
        const float right = top * aspect;
        const float left = -right;
        const float bottom = -top;
        // The usual OpenGL perspective matrix, written by rows. Its last row puts -z into w, so
        // points farther away are divided by more and appear smaller.
        float P[16] = {2 * nearPlane / (right - left),
                       0,
                       (right + left) / (right - left),
                       0,
                       0,
                       2 * nearPlane / (top - bottom),
                       (top + bottom) / (top - bottom),
                       0,
                       0,
                       0,
                       -(farPlane + nearPlane) / (farPlane - nearPlane),
                       -2 * farPlane * nearPlane / (farPlane - nearPlane),
                       0,
                       0,
                       -1,
                       0};
        float T[16] = {1, 0, 0, state_.translation[0], 0, 1, 0, state_.translation[1],
                       0, 0, 1, state_.translation[2], 0, 0, 0, 1};
        float R[16];
        // modelMatrix is stored by columns and the local matrices by rows, so it is transposed
        // here.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                R[r * 4 + c] = state_.modelMatrix[std::size_t(c * 4 + r)];
        const float hw = float(width_) / 2.0f;
        const float hh = float(height_) / 2.0f;
        // Maps -1..1 to pixels and turns y over, as image rows run downwards: at a width of 800, x
        // = -1 becomes 0 and x = 1 becomes 800. The depth passes through unchanged.
        float V[16] = {hw, 0, 0, hw, 0, -hh, 0, hh, 0, 0, 1, 0, 0, 0, 0, 1};
        // out must be neither a nor b, whose elements are still read while it is written.
        const auto mul = [](const float* a, const float* b, float* out) {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    float s = 0.0f;
                    for (int k = 0; k < 4; ++k)
                        s += a[r * 4 + k] * b[k * 4 + c];
                    out[r * 4 + c] = s;
                }
        };
        float VP[16], VPT[16], M[16];
        // The rightmost matrix acts first, so a vertex is turned by the model matrix, moved,
        // projected and then put on the viewport.
        mul(V, P, VP);
        mul(VP, T, VPT);
        mul(VPT, R, M);
        std::copy(M, M + 16, matrix_.begin());
    }

    const SiteSelection& selection = state_.selection;
    const auto& siteColours = mesh_.surface().siteColours;
    for (unsigned i = 0; i < rows; ++i)
        for (unsigned j = 0; j < columns; ++j) {
            const std::size_t v = std::size_t(i) * columns + j;
            const MeshVertex& mv = mesh_.vertices()[v];
            screen_[v] = transform(mv.x, mv.y, mv.z);
            // The same site at mid height of the box. Quads and edges are sorted by this flat
            // grid, so high or low values do not change their drawing order.
            floor_[v] = transform(mv.x, mv.y, 0.0f);
            scalars_[v] = trailsOnFill_ ? mv.trail : mv.colour;
            const int modelRow = int(rows - 1 - i);
            // The selection is kept in model rows, hence the flipped row. A site also counts as
            // selected when its weight is practically 1; partly weighted sites do not.
            selected_[v] = selection.contains(ModelIndex(modelRow, int(j))) ||
                                   selection.weight(modelRow, int(j)) >= 0.999f
                               ? 1
                               : 0;
            if (siteColours_)
                siteColourArray_[v] = siteColours[std::size_t(modelRow) * columns + j];
        }

    std::size_t p = 0;
    // Valid because the quads are written first, row by row from the start of primitives_;
    // anything put ahead of them would break the references held by the edges.
    const auto quadIndex = [columns](unsigned r, unsigned k) {
        return std::int32_t(r * (columns - 1) + k);
    };
    const auto vertexIndex = [columns](unsigned r, unsigned k) {
        return std::int32_t(r * columns + k);
    };
    // Written as r + 1 < rows because rows - 1 would wrap for an empty mesh.
    for (unsigned r = 0; r + 1 < rows && columns > 1; ++r)
        for (unsigned k = 0; k + 1 < columns; ++k) {
            MapPrimitive& q = primitives_[p++];
            q.kind = MapPrimitiveKind::Quad;
            // The corners go round the cell, so successive ones share a side; the triangles in
            // drawPrimitives() depend on that.
            q.a = vertexIndex(r, k);
            q.b = vertexIndex(r, k + 1);
            q.c = vertexIndex(r + 1, k + 1);
            q.d = vertexIndex(r + 1, k);
            // A quad counts as far away as its farthest corner.
            q.depth = std::max({floor_[std::size_t(q.a)].depth, floor_[std::size_t(q.b)].depth,
                                floor_[std::size_t(q.c)].depth, floor_[std::size_t(q.d)].depth});
        }
    // An edge takes the depth of the nearer of its cells, less a tiny bias towards the viewer. It
    // reads the depths stored in the quads, so these must be complete by now. Without a cell, in a
    // map of one row or column, the farther of its own ends counts.
    const auto edgeDepth = [&](const MapPrimitive& e) {
        double depth;
        if (e.c >= 0) {
            depth = primitives_[std::size_t(e.c)].depth;
            if (e.d >= 0)
                depth = std::min(depth, primitives_[std::size_t(e.d)].depth);
        } else {
            depth = std::max(floor_[std::size_t(e.a)].depth, floor_[std::size_t(e.b)].depth);
        }
        return depth - 1e-15;
    };
    for (unsigned r = 0; r < rows && columns > 1; ++r)
        for (unsigned k = 0; k + 1 < columns; ++k) {
            MapPrimitive& e = primitives_[p++];
            e.kind = MapPrimitiveKind::Edge;
            e.a = vertexIndex(r, k);
            e.b = vertexIndex(r, k + 1);
            // c and d name the cells on either side, -1 for none. With 3 rows and 4 columns the
            // edge r = 1, k = 0 lies between quads 3 and 0; an edge on the rim has one cell, and
            // in a single row there is none.
            if (rows < 2) {
                e.c = e.d = -1;
            } else if (r == 0) {
                e.c = quadIndex(r, k);
                e.d = -1;
            } else if (r + 1 == rows) {
                e.c = quadIndex(r - 1, k);
                e.d = -1;
            } else {
                e.c = quadIndex(r, k);
                e.d = quadIndex(r - 1, k);
            }
            e.depth = edgeDepth(e);
        }
    for (unsigned k = 0; k < columns && rows > 1; ++k)
        for (unsigned r = 0; r + 1 < rows; ++r) {
            MapPrimitive& e = primitives_[p++];
            e.kind = MapPrimitiveKind::Edge;
            e.a = vertexIndex(r, k);
            e.b = vertexIndex(r + 1, k);
            // The same for edges that run from row to row: with 4 columns, r = 0, k = 1 lies
            // between quads 1 and 0.
            if (columns < 2) {
                e.c = e.d = -1;
            } else if (k == 0) {
                e.c = quadIndex(r, k);
                e.d = -1;
            } else if (k + 1 == columns) {
                e.c = quadIndex(r, k - 1);
                e.d = -1;
            } else {
                e.c = quadIndex(r, k);
                e.d = quadIndex(r, k - 1);
            }
            e.depth = edgeDepth(e);
        }
    // The marker is sorted by its real height, unlike the cells, and refers to no vertices.
    if (liveValid_) {
        MapPrimitive& m = primitives_[p++];
        m.kind = MapPrimitiveKind::Marker;
        m.a = m.b = m.c = m.d = -1;
        m.depth = transform(live_.x, live_.y, live_.z).depth;
    }
    grew |= sizeKeeping(order_, primitives_.size());
    // At most one growth is counted per call, however many arrays grew.
    if (grew)
        ++growths_;
}

void MapRendererAgg::sortPrimitives()
{
    // project() has already given order_ its size. Sorting indexes instead of the primitives keeps
    // the quad numbers held by the edges valid.
    for (std::size_t i = 0; i < order_.size(); ++i)
        order_[i] = std::uint32_t(i);
    const std::vector<MapPrimitive>& prims = primitives_;
    std::sort(order_.begin(), order_.end(), [&prims](std::uint32_t a, std::uint32_t b) {
        // The larger depth is farther and comes first. Equal depths have no fixed order, as
        // std::sort is not stable.
        return prims[a].depth > prims[b].depth;
    });
}

void MapRendererAgg::triangleGradient(const ScreenPoint& p0, float s0, const ScreenPoint& p1,
                                      float s1, const ScreenPoint& p2, float s2)
{
    const float minX = std::min({p0.x, p1.x, p2.x}), maxX = std::max({p0.x, p1.x, p2.x});
    const float minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
    // Written as a negated condition so that NaN coordinates fail it too. A triangle reaching more
    // than 1000 pixels out is dropped whole, which also keeps the later conversions to int in
    // range.
    if (!(minX >= -1000.0f && minY >= -1000.0f && maxX <= width_ + 1000.0f &&
          maxY <= height_ + 1000.0f))
        return;
    if (maxX < 0.0f || maxY < 0.0f || minX > width_ || minY > height_)
        return;
    // Filled without anti-aliasing: the cells' edges are drawn over them.
    ScalarSpan span(p0, s0, p1, s1, p2, s2);
    const std::uint8_t* fine = (trailsOnFill_ ? impl_->trailFine : impl_->mapFine).data();
    std::uint8_t* pixels = image_->pixels.data();
    // Rows advance by the image's width, which may exceed the frame's.
    const std::size_t stride = std::size_t(image_->width) * 3u;
    scanTriangle(p0, p1, p2, width_, height_, [&](int y, int from, int to) {
        span.fill(fine, pixels + std::size_t(y) * stride + std::size_t(from) * 3u, from, y,
                  unsigned(to - from));
    });
}

void MapRendererAgg::triangleSolid(const ScreenPoint& p0, const ScreenPoint& p1,
                                   const ScreenPoint& p2, ColourRgba colour)
{
    const float minX = std::min({p0.x, p1.x, p2.x}), maxX = std::max({p0.x, p1.x, p2.x});
    const float minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
    if (!(minX >= -1000.0f && minY >= -1000.0f && maxX <= width_ + 1000.0f &&
          maxY <= height_ + 1000.0f))
        return;
    if (maxX < 0.0f || maxY < 0.0f || minX > width_ || minY > height_)
        return;
    std::uint8_t* pixels = image_->pixels.data();
    const std::size_t stride = std::size_t(image_->width) * 3u;
    const unsigned alpha = colour.alpha;
    scanTriangle(p0, p1, p2, width_, height_, [&](int y, int from, int to) {
        std::uint8_t* out = pixels + std::size_t(y) * stride + std::size_t(from) * 3u;
        std::uint8_t* const end = out + std::size_t(to - from) * 3u;
        // Opaque colours overwrite the bytes. Others are blended with what the farther primitives
        // left there, so their result depends on the drawing order.
        if (alpha == 255) {
            for (; out != end; out += 3) {
                out[0] = colour.red;
                out[1] = colour.green;
                out[2] = colour.blue;
            }
            return;
        }
        // Adding 127 before the division rounds an increase to the nearest step: 200 over 100 at
        // alpha 128 gives 100 + 12927 / 255 = 150.
        const auto blend = [alpha](std::uint8_t under, std::uint8_t over) {
            return std::uint8_t(under + ((int(over) - int(under)) * int(alpha) + 127) / 255);
        };
        for (; out != end; out += 3) {
            out[0] = blend(out[0], colour.red);
            out[1] = blend(out[1], colour.green);
            out[2] = blend(out[2], colour.blue);
        }
    });
}

bool MapRendererAgg::edgeVisible(float x0, float y0, float x1, float y1) const
{
    const float minX = std::min(x0, x1), maxX = std::max(x0, x1);
    const float minY = std::min(y0, y1), maxY = std::max(y0, y1);
    // Tests the box around the segment, so a line that just passes a corner of the frame still
    // counts as visible and is clipped while drawing. NaN and ends more than 5000 pixels out are
    // refused.
    if (!(minX >= -5000.0f && minY >= -5000.0f && maxX <= width_ + 5000.0f &&
          maxY <= height_ + 5000.0f))
        return false;
    return !(maxX < 0.0f || maxY < 0.0f || minX > width_ || minY > height_);
}

void MapRendererAgg::line(float x0, float y0, float x1, float y1, double width, ColourRgba colour)
{
    if (!edgeVisible(x0, y0, x1, y1))
        return;
    // One segment with butt ends is the rectangle around it: built here
    // rather than by a stroke converter, the same outline at less cost.
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A single point has no direction, and the normal below divides by the length.
    if (!(length > 0.0))
        return;
    if (width <= 1.0) {
        thinLine(x0, y0, x1, y1, width, colour);
        return;
    }
    // Half the width along the normal: a horizontal line of width 4 gets its corners 2 pixels
    // above and below.
    const double nx = -dy / length * width / 2.0, ny = dx / length * width / 2.0;
    auto& ras = impl_->smooth;
    ras.reset();
    ras.move_to_d(x0 + nx, y0 + ny);
    ras.line_to_d(x1 + nx, y1 + ny);
    ras.line_to_d(x1 - nx, y1 - ny);
    ras.line_to_d(x0 - nx, y0 - ny);
    agg::render_scanlines_aa_solid(ras, impl_->scanline, impl_->base, toAgg(colour));
}

// A line of at most a pixel's width, anti-aliased by its coverage of each
// pixel across its major axis (the cells' edges: a rasteriser pass per
// edge costs more than the edge).
void MapRendererAgg::thinLine(float x0, float y0, float x1, float y1, double width,
                              ColourRgba colour)
{
    // Stepping along the longer extent keeps the slope within -1 to 1, so no gaps open between
    // neighbouring pixels.
    const bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    // Along the major axis u, across it v.
    double u0 = steep ? y0 : x0, v0 = steep ? x0 : y0;
    double u1 = steep ? y1 : x1, v1 = steep ? x1 : y1;
    // The loop counts upwards, so the ends are put in order; v is swapped along with u to keep the
    // same line.
    if (u1 < u0) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    const double slope = u1 > u0 ? (v1 - v0) / (u1 - u0) : 0.0;
    // The thickness is measured across the major axis and not square to the line: at slope 1 a
    // width of 1 becomes 1.414, hence a half of 0.707.
    const double half = width * std::sqrt(1.0 + slope * slope) / 2.0;
    const int uLimit = steep ? height_ : width_;
    const int vLimit = steep ? width_ : height_;
    // Takes the pixels whose centres lie from u0 up to but not including u1, so that two halves
    // meeting in the middle of an edge do not both paint the pixel there.
    const int first = std::max(0, int(std::ceil(u0 - 0.5)));
    const int last = std::min(uLimit, int(std::ceil(u1 - 0.5)));
    std::uint8_t* pixels = image_->pixels.data();
    const std::size_t stride = std::size_t(image_->width) * 3u;
    const int alpha = colour.alpha;
    for (int u = first; u < last; ++u) {
        const double centre = v0 + (u + 0.5 - u0) * slope;
        const double top = centre - half, bottom = centre + half;
        const int from = std::max(0, int(std::floor(top)));
        const int to = std::min(vLimit - 1, int(std::floor(bottom)));
        for (int v = from; v <= to; ++v) {
            // The overlap between the line's band and pixel v, at most 1. A band from 10.2 to 11.2
            // covers pixel 10 by 0.8 and pixel 11 by 0.2, and these shares scale the alpha.
            const double cover = std::min(bottom, v + 1.0) - std::max(top, double(v));
            const int a = int(cover * alpha + 0.5);
            if (a <= 0)
                continue;
            const int x = steep ? v : u, y = steep ? u : v;
            std::uint8_t* out = pixels + std::size_t(y) * stride + std::size_t(x) * 3u;
            out[0] = std::uint8_t(out[0] + ((int(colour.red) - out[0]) * a + 127) / 255);
            out[1] = std::uint8_t(out[1] + ((int(colour.green) - out[1]) * a + 127) / 255);
            out[2] = std::uint8_t(out[2] + ((int(colour.blue) - out[2]) * a + 127) / 255);
        }
    }
}

void MapRendererAgg::drawPrimitives()
{
    const ColourRgba red{255, 0, 0, 255};
    for (std::uint32_t index : order_) {
        const MapPrimitive& prim = primitives_[index];
        // Reached at its sorted place, so nearer cells painted afterwards cover it.
        if (prim.kind == MapPrimitiveKind::Marker) {
            drawLiveMarker(255);
            continue;
        }
        if (prim.kind == MapPrimitiveKind::Quad) {
            const std::size_t ia = std::size_t(prim.a), ib = std::size_t(prim.b),
                              ic = std::size_t(prim.c), id = std::size_t(prim.d);
            const ScreenPoint p[4] = {screen_[ia], screen_[ib], screen_[ic], screen_[id]};
            const float s[4] = {scalars_[ia], scalars_[ib], scalars_[ic], scalars_[id]};
            const auto mid = [](const ScreenPoint& a, const ScreenPoint& b) {
                return ScreenPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.depth + b.depth) / 2};
            };
            // The mean of the corners splits the cell into four triangles round a common point, so
            // the shading does not depend on the choice of a diagonal. Filling uses no depth,
            // which stays 0.
            const ScreenPoint centre{(p[0].x + p[1].x + p[2].x + p[3].x) / 4,
                                     (p[0].y + p[1].y + p[2].y + p[3].y) / 4, 0.0f};
            const float sc = (s[0] + s[1] + s[2] + s[3]) / 4;
            if (!siteColours_) {
                for (int k = 0; k < 4; ++k) {
                    const int n = (k + 1) % 4;
                    if (gradientShading_)
                        triangleGradient(p[k], s[k], p[n], s[n], centre, sc);
                    else
                        triangleSolid(p[k], p[n], centre, surfaceColour_);
                }
            } else {
                const std::size_t corner[4] = {ia, ib, ic, id};
                ScreenPoint m[4];
                float sm[4];
                // m[k] is the middle of the side from corner k to the next one. Corner k therefore
                // lies between m[k - 1], written as (k + 3) % 4 so that it wraps, and m[k].
                for (int k = 0; k < 4; ++k) {
                    m[k] = mid(p[k], p[(k + 1) % 4]); // p5, p6, p7, p8
                    sm[k] = (s[k] + s[(k + 1) % 4]) / 2;
                }
                for (int k = 0; k < 4; ++k) {
                    const ColourRgba colour = siteColourArray_[corner[k]];
                    const ScreenPoint& before = m[(k + 3) % 4];
                    const ScreenPoint& after = m[k];
                    // With the gradient a site colours just the triangle cut off at its corner,
                    // and the inner diamond gets the scalar colours. Without it the site's share
                    // reaches the centre, as two triangles that together form its part of the
                    // cell.
                    if (gradientShading_) {
                        triangleSolid(before, p[k], after, colour);
                    } else {
                        triangleSolid(p[k], after, centre, colour);
                        triangleSolid(p[k], centre, before, colour);
                    }
                }
                if (gradientShading_)
                    for (int k = 0; k < 4; ++k)
                        triangleGradient(m[(k + 3) % 4], sm[(k + 3) % 4], m[k], sm[k], centre, sc);
            }
            continue;
        }
        // An edge.
        const std::size_t ia = std::size_t(prim.a), ib = std::size_t(prim.b);
        const ScreenPoint& a = screen_[ia];
        const ScreenPoint& b = screen_[ib];
        const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        const bool selA = selected_[ia] != 0, selB = selected_[ib] != 0;
        // An edge with both ends selected is left to the thick line below, which would cover this
        // one.
        if (!(selA && selB)) {
            ColourRgba ca = wireColour_, cb = wireColour_;
            if (trailsOnWire_) {
                const auto& v = mesh_.vertices();
                // A trail of 0.1 or more turns the half of the wire next to its vertex red.
                if (v[ia].trail >= 0.1f)
                    ca = red;
                if (v[ib].trail >= 0.1f)
                    cb = red;
            }
            // One line is enough where both halves agree; otherwise each end colours the wire up
            // to the middle.
            if (ca == cb) {
                line(a.x, a.y, b.x, b.y, 1.0, ca);
            } else {
                line(a.x, a.y, mx, my, 1.0, ca);
                line(mx, my, b.x, b.y, 1.0, cb);
            }
        }
        // Thick from a selected site to the middle of the edge, so the selection reaches half way
        // to its unselected neighbours.
        if (selA && selB)
            line(a.x, a.y, b.x, b.y, 3.0, wireColour_);
        else if (selA)
            line(a.x, a.y, mx, my, 3.0, wireColour_);
        else if (selB)
            line(b.x, b.y, mx, my, 3.0, wireColour_);
    }
}

ColourRgba MapRendererAgg::markerColour() const
{
    // The distance to the nearest site, from 0 to 0.5; both axes must keep within a limit. At 3.1
    // and 2.2 the distances are 0.1 and 0.2: the second misses 0.125 but keeps within 0.25, which
    // gives yellow.
    const double fx = std::fabs(liveX_ - std::round(liveX_));
    const double fy = std::fabs(liveY_ - std::round(liveY_));
    if (fx <= 0.125 && fy <= 0.125)
        return ColourRgba{0, 204, 0, 255};
    if (fx <= 0.25 && fy <= 0.25)
        return ColourRgba{204, 204, 0, 255};
    return ColourRgba{204, 0, 0, 255};
}

void MapRendererAgg::drawLiveMarker(int alpha)
{
    if (!liveValid_)
        return;
    const ScreenPoint tip = transform(live_.x, live_.y, live_.z);
    // The marker is a triangle standing on its tip at the live point, with its flat side above.
    const float up = float(dpi(30));
    const float side = float(dpi(10));
    const ScreenPoint left{tip.x - side, tip.y - up, 0.0f};
    const ScreenPoint right{tip.x + side, tip.y - up, 0.0f};
    // The two points are opposite corners of the marker's box, which is all that edgeVisible()
    // looks at.
    if (!edgeVisible(left.x, left.y, right.x, tip.y))
        return;
    auto& ras = impl_->smooth;
    ras.reset();
    ras.move_to_d(tip.x, tip.y);
    ras.line_to_d(left.x, left.y);
    ras.line_to_d(right.x, right.y);
    agg::render_scanlines_aa_solid(ras, impl_->scanline, impl_->base,
                                   toAgg(withAlpha(markerColour(), alpha)));
    const ColourRgba outline = withAlpha(state_.colour(MapColourAxisLine), alpha);
    agg::path_storage& path = impl_->path;
    // The path is kept from call to call and still holds the previous triangle.
    path.remove_all();
    path.move_to(tip.x, tip.y);
    path.line_to(left.x, left.y);
    path.line_to(right.x, right.y);
    path.close_polygon();
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(1.0);
    ras.reset();
    ras.add_path(stroke);
    agg::render_scanlines_aa_solid(ras, impl_->scanline, impl_->base, toAgg(outline));
}

void MapRendererAgg::drawCursorRange()
{
    const SiteSelection& selection = state_.selection;
    const ModelIndex& anchor = selection.dragAnchor();
    const ModelIndex& cursor = selection.cursor();
    if (!anchor.isValid() || !cursor.isValid() || mesh_.empty())
        return;
    const int rows = int(mesh_.rows());
    const int columns = int(mesh_.columns());
    // Anchor and cursor may lie either way round and outside the mesh, so the range is put in
    // order and cut to it; a range wholly outside leaves the loops empty.
    const int r0 = std::max(0, std::min(anchor.row(), cursor.row()));
    const int r1 = std::min(rows - 1, std::max(anchor.row(), cursor.row()));
    const int c0 = std::max(0, std::min(anchor.column(), cursor.column()));
    const int c1 = std::min(columns - 1, std::max(anchor.column(), cursor.column()));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const ScreenPoint& p = screen_[std::size_t(rows - 1 - r) * columns + c];
            if (p.x < -3 || p.y < -3 || p.x > width_ + 3 || p.y > height_ + 3)
                continue;
            // Both corners are included, so a square is 7 pixels wide; the renderer clips it at
            // the border of the frame.
            impl_->base.copy_bar(int(p.x) - 3, int(p.y) - 3, int(p.x) + 3, int(p.y) + 3,
                                 agg::rgba8(255, 255, 255, 255));
        }
}

void MapRendererAgg::drawPercentPreview()
{
    if (!state_.percentPreview || mesh_.empty())
        return;
    const unsigned rows = mesh_.rows();
    const unsigned columns = mesh_.columns();
    const std::size_t n = std::size_t(rows) * columns;
    // Sized here and not in project(), so frames without a preview do not pay for these arrays.
    bool grew = sizeKeeping(preview_, n);
    grew |= sizeKeeping(moved_, n);
    if (grew)
        ++growths_;
    const double change = state_.percentChange;
    for (unsigned i = 0; i < rows; ++i)
        for (unsigned j = 0; j < columns; ++j) {
            const std::size_t v = std::size_t(i) * columns + j;
            // Sites that do not move keep their place on the surface, so the lines from moved
            // sites join on to it.
            preview_[v] = screen_[v];
            moved_[v] = 0;
            const float w = state_.selection.weight(int(rows - 1 - i), int(j));
            if (w > 0.0f) {
                // The weight scales the change: 50 with weight 0.5 and a change of 0.1 becomes
                // 52.5. The mesh itself is not altered.
                const MeshPoint p = mesh_.pointAt(j, i, mesh_.siteValue(j, i) * (1.0 + w * change));
                preview_[v] = transform(p.x, p.y, p.z);
                moved_[v] = 1;
            }
        }
    const ColourRgba wire = wireColour_;
    // Brightness by the usual luma weights, 0 to 255; the border is black round a light wire and
    // white round a dark one.
    const double luma = 0.299 * wire.red + 0.587 * wire.green + 0.114 * wire.blue;
    const ColourRgba contrast =
        luma > 127 ? ColourRgba{0, 0, 0, 255} : ColourRgba{255, 255, 255, 255};
    const auto pair = [&](std::size_t a, std::size_t b) {
        // At least one end must have moved, otherwise the line would repeat a wire already drawn.
        if (!moved_[a] && !moved_[b])
            return;
        // The wide line goes first and leaves a border of contrast on each side of the thin one.
        line(preview_[a].x, preview_[a].y, preview_[b].x, preview_[b].y, 4.0, contrast);
        line(preview_[a].x, preview_[a].y, preview_[b].x, preview_[b].y, 1.0, wire);
    };
    for (unsigned i = 0; i < rows; ++i)
        for (unsigned j = 0; j < columns; ++j) {
            const std::size_t v = std::size_t(i) * columns + j;
            // Looks only to the next column and the next row, so each edge comes up once.
            if (j + 1 < columns)
                pair(v, v + 1);
            if (i + 1 < rows)
                pair(v, v + columns);
        }
}

// ---- Axes and labels ----

std::vector<int> MapRendererAgg::declutter(int count, const std::function<bool(int)>& fits,
                                           const std::function<void(int)>& place)
{
    // Places entries from coarse to fine and returns them in the order they were placed. For 9
    // entries the step goes from 8 to 4, 2 and 1: after entry 0 come 4 and 8, then 2 and 6, then
    // the odd ones.
    std::vector<int> order;
    if (count <= 0)
        return order;
    std::vector<char> done(std::size_t(count), 0);
    if (fits(0)) {
        place(0);
        order.push_back(0);
    }
    done[0] = 1;
    int step = count - 1;
    while (step > 1) {
        int f = 2;
        // Dividing by the smallest divisor makes the finer grid contain the coarser one. A step
        // with no divisor up to 10 goes to 10 instead: 11 becomes 10, and then 5 and 1.
        while (f < step && step % f != 0)
            ++f;
        step = f <= 10 ? step / f : 10;
        std::vector<int> batch;
        for (int k = step; k < count; k += step)
            if (!done[std::size_t(k)])
                batch.push_back(k);
        bool ok = true;
        // The whole batch is tested before any of it is placed; one entry that does not fit ends
        // the search, so no batch is drawn in part.
        for (int k : batch)
            if (!fits(k)) {
                ok = false;
                break;
            }
        if (!ok)
            break;
        for (int k : batch) {
            place(k);
            done[std::size_t(k)] = 1;
            order.push_back(k);
        }
    }
    return order;
}

void MapRendererAgg::buildAxes()
{
    // Labels placed for an earlier axis block those of a later one, so x has the first choice and
    // z the last.
    for (int axis = 0; axis < 3; ++axis) {
        buildAxis(axis, true);
        buildAxis(axis, false);
    }
}

void MapRendererAgg::buildAxis(int axis, bool nearPass)
{
    if (mesh_.empty())
        return;
    const unsigned rows = mesh_.rows();
    const unsigned columns = mesh_.columns();
    const auto project = [this](const MeshPoint& p) { return transform(p.x, p.y, p.z); };
    struct Site
    {
        ScreenPoint point;
        String text;
    };
    std::vector<Site> sites;
    ScreenPoint start, end, oppStart, oppEnd;
    if (axis == 0) {
        const unsigned mc = columns / 2;
        // Compares the middles of the two border rows to find the one nearer to the viewer. The
        // near pass takes that one and the far pass the other; the equality in the next statement
        // covers both cases.
        const bool firstNear =
            project(mesh_.basePoint(mc, 0)).depth <= project(mesh_.basePoint(mc, rows - 1)).depth;
        const unsigned row = (firstNear == nearPass) ? 0 : rows - 1;
        const unsigned other = row == 0 ? rows - 1 : 0;
        // The opposite border is projected as well, to tell on which side of the axis the map
        // lies.
        start = project(mesh_.basePoint(0, row));
        end = project(mesh_.basePoint(columns - 1, row));
        oppStart = project(mesh_.basePoint(0, other));
        oppEnd = project(mesh_.basePoint(columns - 1, other));
        // Ticks and labels belong to the near pass; the far pass draws a bare line.
        if (nearPass)
            for (unsigned j = 0; j < columns; ++j)
                sites.push_back({project(mesh_.basePoint(j, row)),
                                 context_.axisText ? context_.axisText(0, int(j)) : String()});
    } else if (axis == 1) {
        // The same choice with rows and columns exchanged. Texts are asked for by model row, hence
        // the flipped index in the call.
        const unsigned mr = rows / 2;
        const bool firstNear = project(mesh_.basePoint(0, mr)).depth <=
                               project(mesh_.basePoint(columns - 1, mr)).depth;
        const unsigned column = (firstNear == nearPass) ? 0 : columns - 1;
        const unsigned other = column == 0 ? columns - 1 : 0;
        start = project(mesh_.basePoint(column, 0));
        end = project(mesh_.basePoint(column, rows - 1));
        oppStart = project(mesh_.basePoint(other, 0));
        oppEnd = project(mesh_.basePoint(other, rows - 1));
        if (nearPass)
            for (unsigned i = 0; i < rows; ++i)
                sites.push_back(
                    {project(mesh_.basePoint(column, i)),
                     context_.axisText ? context_.axisText(1, int(rows - 1 - i)) : String()});
    } else {
        // The upright axis stands at one end of the last mesh row: the nearer end in the near
        // pass, the other in the far pass.
        const unsigned last = rows - 1;
        const bool firstNear = project(mesh_.basePoint(0, last)).depth <=
                               project(mesh_.basePoint(columns - 1, last)).depth;
        const unsigned column = (firstNear == nearPass) ? 0 : columns - 1;
        const unsigned other = column == 0 ? columns - 1 : 0;
        const double lo = mesh_.minimum();
        const double hi = mesh_.maximum();
        start = project(mesh_.pointAt(column, last, lo));
        end = project(mesh_.pointAt(column, last, hi));
        oppStart = project(mesh_.pointAt(other, last, lo));
        oppEnd = project(mesh_.pointAt(other, last, hi));
        if (nearPass) {
            std::vector<double> values;
            // A valueStates of 2 labels just the two ends, and a larger one that many equal
            // distances: 5 from 0 to 10 gives 0, 2.5, 5, 7.5 and 10. Otherwise the labels fall on
            // round numbers, and an empty range gets none.
            if (context_.valueStates == 2) {
                values = {lo, hi};
            } else if (context_.valueStates > 2) {
                for (int k = 0; k < context_.valueStates; ++k)
                    values.push_back(lo + (hi - lo) * k / (context_.valueStates - 1));
            } else if (hi > lo) {
                const double dx = end.x - start.x, dy = end.y - start.y;
                const double length = std::sqrt(dx * dx + dy * dy);
                // Room for one label per 2.5 line heights of the axis on screen: 200 pixels at a
                // line height of 16 allow 5, so a range of 0 to 100 is stepped by 20.
                const int count = std::max(1, int(length / (2.5 * context_.lineHeight)));
                const double step = niceStep(hi - lo, count);
                // Starts at the first multiple of the step at or above lo: 13 with a step of 5
                // begins at 15. The list is capped at 200 values.
                for (double v = std::ceil(lo / step) * step;
                     v <= hi + step * 1e-9 && values.size() < 200; v += step) {
                    if (v > hi)
                        break;
                    // Adding up steps can miss 0 by a rounding error, which would be shown as a
                    // tiny number.
                    values.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
                }
            }
            for (double v : values)
                sites.push_back({project(mesh_.pointAt(column, last, v)),
                                 context_.valueText ? context_.valueText(v) : String()});
        }
    }
    // Direction along the axis and of the labels.
    double dx = end.x - start.x, dy = end.y - start.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // An axis seen end on has no direction; dx and dy then stay 0 and the labels go below.
    if (len > 0.0) {
        dx /= len;
        dy /= len;
    }
    // The sine of the axis's angle on screen. Above 60 degrees the labels stand beside the axis,
    // below 30 degrees under it, and in between diagonally. Sideways they go away from the
    // opposite edge, so that they do not lie on the map.
    const double s = std::fabs(dy);
    const bool oppositeRight = (oppStart.x + oppEnd.x) / 2 > (start.x + end.x) / 2;
    double lx, ly;
    if (s > 0.8660254) {
        lx = oppositeRight ? -1.0 : 1.0;
        ly = 0.0;
    } else if (s < 0.5) {
        lx = 0.0;
        ly = 1.0;
    } else {
        lx = oppositeRight ? -0.70710677 : 0.70710677;
        ly = 0.70710677;
    }
    // The axis line, its ends pushed 2 pixels away from the opposite edge.
    const auto pushed = [](const ScreenPoint& p, const ScreenPoint& o) {
        double ex = p.x - o.x, ey = p.y - o.y;
        const double l = std::sqrt(ex * ex + ey * ey);
        if (l > 0.0) {
            ex = ex / l * 2.0;
            ey = ey / l * 2.0;
        }
        return ScreenPoint{float(p.x + ex), float(p.y + ey), p.depth};
    };
    const ScreenPoint a = pushed(start, oppStart);
    const ScreenPoint b = pushed(end, oppEnd);
    const ColourRgba axisColour = state_.colour(MapColourAxisLine);
    line(a.x, a.y, b.x, b.y, 1.0, axisColour);
    if (!nearPass)
        return;

    const ColourRgba colour = state_.colour(axis == 0   ? MapColourTextX
                                            : axis == 1 ? MapColourTextY
                                                        : MapColourTextZ);
    const int n = int(sites.size());
    std::vector<Box> boxes(static_cast<std::size_t>(n));
    // Shares of the box by which it is shifted to touch the anchor with the side facing the axis:
    // lx = 1 gives 0 and the box starts there, lx = -1 gives 1 and it ends there, lx = 0 gives a
    // half and centres it. ay does the same for the height, from -0.5 for centred to 0 for the top
    // at the anchor.
    const double ax = std::acos(std::clamp(lx, -1.0, 1.0)) / M_PI;
    const double ay = std::asin(std::clamp(ly, -1.0, 1.0)) / M_PI - 0.5;
    for (int k = 0; k < n; ++k) {
        const MapTextSize size = context_.measure(sites[std::size_t(k)].text);
        const double anchorX = sites[std::size_t(k)].point.x + dpi(15) * lx;
        const double anchorY = sites[std::size_t(k)].point.y + dpi(15) * ly;
        boxes[std::size_t(k)] =
            Box{int(std::lround(anchorX - ax * size.width)),
                int(std::lround(anchorY + ay * size.height)), size.width, size.height};
    }
    const auto meets = [](const Box& p, const Box& q) {
        // The comparisons are strict, so boxes that merely touch do not meet.
        return p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
    };
    std::vector<char> long_(static_cast<std::size_t>(n), 0);
    if (state_.showAxisLabels && n > 0) {
        placed_[axis] = declutter(
            n,
            [&](int k) {
                // Holds the boxes of all axes labelled so far in this frame, not just this one's.
                for (const Box& placed : placedBoxes_)
                    if (meets(boxes[std::size_t(k)], placed))
                        return false;
                return true;
            },
            [&](int k) {
                const Box& box = boxes[std::size_t(k)];
                MapText label;
                label.text = sites[std::size_t(k)].text;
                label.x = box.x;
                label.y = box.y;
                label.colour = colour;
                labels_.push_back(label);
                placedBoxes_.push_back(box);
            });
        // The first site keeps its long tick even if its label found no room. With the labels
        // switched off all ticks are short.
        long_[0] = 1;
        for (int k : placed_[axis])
            long_[std::size_t(k)] = 1;
    }
    for (int k = 0; k < n; ++k) {
        const ScreenPoint& p = sites[std::size_t(k)].point;
        const double length = dpi(long_[std::size_t(k)] ? 8 : 3);
        line(p.x, p.y, float(p.x + lx * length), float(p.y + ly * length), 1.0, axisColour);
    }
}

void MapRendererAgg::collectTexts()
{
    // Works on a copy, so labels_ stays as buildAxis() left it.
    texts_ = labels_;
    const int lh = context_.lineHeight;
    const ColourRgba textColour = state_.colour(MapColourText);
    // The gradient bar with its eight values.
    if (colourOn_ && gradientShading_ && state_.showGradientBar && !mesh_.empty()) {
        const int x = dpi(5), y = dpi(10), w = dpi(20);
        const int step = lh + dpi(2);
        // Eight values need seven steps, and the extra row puts the last tick on the bar: a step
        // of 18 gives 127 rows, with ticks from row 126 up to row 0.
        const int h = 7 * step + 1;
        RendererBase& base = impl_->base;
        const auto& table = trailsOnFill_ ? trailTable_ : mapTable_;
        for (int row = 0; row < h; ++row) {
            // The top row shows the scalar 1 and the bottom row 0, through the same table as the
            // fill.
            const float t = h > 1 ? 1.0f - float(row) / float(h - 1) : 0.0f;
            base.copy_hline(x, y + row, x + w - 1, toAgg(lookup(table, t)));
        }
        const agg::rgba8 frame(221, 221, 221);
        base.copy_hline(x - 1, y - 1, x + w, frame);
        base.copy_hline(x - 1, y + h, x + w, frame);
        base.copy_vline(x - 1, y - 1, y + h, frame);
        base.copy_vline(x + w, y - 1, y + h, frame);
        // The fill colours follow the overlay's values when there are some, so the numbers beside
        // the bar take its range.
        const double lo = mesh_.surface().overlayValues.empty() ? mesh_.minimum()
                                                                : mesh_.surface().overlayMinimum;
        const double hi = mesh_.surface().overlayValues.empty() ? mesh_.maximum()
                                                                : mesh_.surface().overlayMaximum;
        // Counted from the bottom in sevenths of the range: 0 to 70 gives 0, 10, 20 and so on up
        // to 70.
        for (int k = 0; k <= 7; ++k) {
            const int lineY = y + h - 1 - k * step;
            base.copy_hline(x + w, lineY, x + w + dpi(5), frame);
            MapText t;
            t.text = context_.valueText ? context_.valueText(lo + k / 7.0 * (hi - lo)) : String();
            t.x = x + w + dpi(5) + 2;
            t.y = lineY - lh / 2;
            t.colour = textColour;
            texts_.push_back(t);
        }
        if (!context_.axisUnits[2].empty()) {
            MapText unit;
            unit.text = context_.axisUnits[2];
            const int width = context_.measure(unit.text).width;
            // Centred under the bar, but a long text is kept from starting left of the image.
            unit.x = std::max(0, x + w / 2 - width / 2);
            unit.y = y + h + dpi(5);
            unit.colour = textColour;
            texts_.push_back(unit);
        }
    }
    if (state_.showAxisLegend && !mesh_.empty()) {
        static const char* letters[3] = {"x: ", "y: ", "z: "};
        for (int k = 0; k < 3; ++k) {
            MapText t;
            t.text = String(letters[k]) + context_.axisNames[k];
            if (!context_.axisUnits[k].empty())
                t.text += String(" [") + context_.axisUnits[k] + String("]");
            // With Right alignment x is the right end of the text, and drawOverlay() takes off the
            // width. The three lines of lh + 3 pixels end at the bottom of the frame.
            t.x = width_ - 3;
            t.y = height_ - 3 * (lh + 3) + k * (lh + 3);
            t.colour = textColour;
            t.align = MapText::Right;
            texts_.push_back(t);
        }
    }
    const ModelIndex& cursor = state_.selection.cursor();
    // The cursor can name a row or column that the mesh does not have, and value() does not check
    // its arguments.
    if (state_.showValueLabels && cursor.isValid() && !mesh_.empty() &&
        cursor.row() < int(mesh_.rows()) && cursor.column() < int(mesh_.columns()) &&
        cursor.row() >= 0 && cursor.column() >= 0) {
        const auto withUnit = [](String text, const String& unit) {
            if (!unit.empty())
                text += String(" ") + unit;
            return text;
        };
        // The surface is stored by model row, as the cursor is, so this look-up needs no flip.
        const double value =
            mesh_.surface().value(unsigned(cursor.row()), unsigned(cursor.column()));
        const String lines[3] = {
            String("x: ") +
                withUnit(context_.axisText ? context_.axisText(0, cursor.column()) : String(),
                         context_.axisUnits[0]),
            String("y: ") +
                withUnit(context_.axisText ? context_.axisText(1, cursor.row()) : String(),
                         context_.axisUnits[1]),
            String("z: ") + withUnit(context_.valueText ? context_.valueText(value) : String(),
                                     context_.axisUnits[2])};
        for (int k = 0; k < 3; ++k) {
            MapText t;
            t.text = lines[k];
            t.x = width_ - 3;
            t.y = 3 + k * (lh + 3);
            t.colour = textColour;
            t.align = MapText::Right;
            texts_.push_back(t);
        }
    }
    if (!state_.axesValid && !mesh_.empty()) {
        MapText t;
        t.text = String("Warning: Axes are not valid (not monotonic).");
        t.x = 1;
        t.y = height_ - lh / 2 - lh;
        t.colour = ColourRgba{255, 0, 0, 255};
        texts_.push_back(t);
    }
    if (state_.percentPreview) {
        MapText t;
        t.text = String("Percent Change: ") + percentText(state_.percentChange);
        t.x = 1;
        t.y = height_ - lh / 2 - lh;
        // Amber, darker on a light background so that it stays readable.
        const ColourRgba& bg = state_.colour(MapColourBackground);
        // Luma in thousandths, so the limit 128000 stands for a brightness of 128 out of 255.
        const bool light = bg.red * 299 + bg.green * 587 + bg.blue * 114 > 128000;
        t.colour = light ? ColourRgba{160, 100, 0, 255} : ColourRgba{247, 206, 0, 255};
        texts_.push_back(t);
        // The same text again, large and centred near the top. Its negative y tells drawOverlay()
        // to place it by its own height, which is not known before the font is set.
        MapText big = t;
        big.x = width_ / 2;
        big.y = -1;
        big.align = MapText::Centre;
        big.large = true;
        texts_.push_back(big);
    }
}

void MapRendererAgg::drawOverlay(wxDC& dc) const
{
    // Put back after each large text, so the context ends with the font it came with.
    const wxFont normal = dc.GetFont();
    wxFont large = normal;
    if (large.IsOk())
        large.SetFractionalPointSize(normal.GetFractionalPointSize() * 1.5);
    const ColourRgba shadow = state_.colour(MapColourTextShadow);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const MapText& t : texts_) {
        if (t.large && large.IsOk())
            dc.SetFont(large);
        // Measured after the font is chosen, since the alignment needs the width as drawn.
        const wxSize size = dc.GetTextExtent(t.text);
        int x = t.x;
        if (t.align == MapText::Right)
            x -= size.GetWidth();
        else if (t.align == MapText::Centre)
            x -= size.GetWidth() / 2;
        // A negative y means half a text height below the top edge.
        const int y = t.y < 0 ? size.GetHeight() / 2 : t.y;
        // Drawn first and one pixel off, so that the text itself lies over it; a shadow colour
        // with alpha 0 turns all shadows off.
        if (t.shadow && shadow.alpha != 0) {
            dc.SetTextForeground(wxColour(shadow.red, shadow.green, shadow.blue, shadow.alpha));
            dc.DrawText(t.text, x + 1, y + 1);
        }
        dc.SetTextForeground(wxColour(t.colour.red, t.colour.green, t.colour.blue));
        dc.DrawText(t.text, x, y);
        if (t.large)
            dc.SetFont(normal);
    }
}

} // namespace korr
