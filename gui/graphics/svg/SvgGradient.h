#pragma once
// Linear and radial gradients of SVG drawings: the model the parser fills
// from "linearGradient" / "radialGradient" elements and their "stop"
// children, the 256-entry colour table, and the painting of a path's fill or
// stroke with a gradient through AGG's span gradients.
//
// Reading. The parser calls gradient_list::StartGradient at the start of a
// gradient element, hands every attribute to gradient::readAttribute (apart
// from "gradientTransform", which it parses with its transform reader and
// multiplies in with gradient::applyTransform), reads each "stop" into a
// stop_attributes and adds it with gradient::addStop, and calls
// gradient_list::EndGradient at the element's end, which fixes the geometry
// (finish) and builds the colour table. A stop outside a gradient is the
// parser's error to raise (current() is null then). A gradient opened while
// another is open, and an end without an open gradient, are reported on the
// standard error stream and reading goes on.
//
// Geometry. Gradient space is the square (-128, -128)..(128, 128). A linear
// gradient reads x1, y1, x2, y2 (defaults -128, -128, 128, -128) and maps the
// square so that the gradient's x axis runs from (x1, y1) at -128 to (x2, y2)
// at +128; a radial one reads cx, cy (0) and r (100) and maps distance 128 to
// the circle of radius r around (cx, cy). The mapping applies before the
// gradientTransform. Numbers are decimal text after leading blanks; units and
// percent signs are not interpreted; gradientUnits, spreadMethod and focal
// points are not read. Values beyond either end take the end colour.
//
// Colour table. Stops are sorted by offset and reduced to distinct offsets;
// each stop's alpha is multiplied by the opacity the table is built for. A
// single stop fills the whole table with its colour; a gradient without stops
// has no table and paints nothing.
//
// Painting. The gradient is found by id (first match, case-sensitive); a
// gradient without stops takes the stops of the gradient its "xlink:href"
// names, keeping its own geometry and kind. The table is rebuilt when the
// drawing's opacity differs from the one it was built for. A gradient whose
// mapping collapses (x1, y1 equal to x2, y2, or r 0) or is not finite paints
// its last colour.
// An unknown id paints nothing.
//
// Untrusted input: a drawing holds at most gradient_list::max_gradients
// gradients of at most gradient::max_stops stops; beyond them reading fails
// with agg::svg::exception. Painting clamps gradient-space coordinates, so no
// geometry overflows AGG's integer span arithmetic.
//
// Not thread-safe: a gradient list belongs to one drawing; painting updates
// the colour tables.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <agg2/agg_array.h>
#include <agg2/agg_color_rgba.h>
#include <agg2/agg_gradient_lut.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_span_allocator.h>
#include <agg2/agg_span_gradient.h>
#include <agg2/agg_trans_affine.h>

namespace agg::svg {

// One colour stop: offset 0..1 along the gradient and its colour.
struct gradient_stop
{
    double offset = 0.0;
    agg::rgba8 colour{0, 0, 0, 0};
};

// The offset and colour of one "stop" element while the parser reads its
// attributes in order: it starts at offset 0, transparent black.
struct stop_attributes
{
    double offset = 0.0;
    agg::rgba8 colour{0, 0, 0, 0};

    // "offset": a decimal number after leading blanks ("50%" reads as 50;
    // addStop clamps it).
    void readOffset(std::string_view text);
    // "stop-opacity": the alpha of the colour so far, 0..1 scaled to 0..255.
    void readOpacity(std::string_view text);
};

// A decimal number at the start of a text after leading blanks (spaces, tabs,
// line breaks); 0 when there is none ("inf" and "nan" are none), infinite
// when it is too large for a double. Locale-independent.
double read_number(std::string_view text);
// An opacity 0..1 (clamped; NaN is 0) as an alpha 0..255, rounded.
agg::int8u opacity_alpha(double opacity);

class gradient
{
public:
    using colour_table = agg::gradient_lut<agg::color_interpolator<agg::rgba8>, 256>;
    enum kind_type : int
    {
        linear_kind = 0,
        radial_kind = 1
    };

    virtual ~gradient() = default;

    // Most stops a gradient takes (its table has 256 entries).
    static constexpr unsigned max_stops = 1024;

    // Appends a stop; the offset is clamped to 0..1 (NaN reads as 0). Beyond
    // max_stops throws agg::svg::exception "path_renderer: Too many gradient
    // stops".
    virtual void addStop(double offset, const agg::rgba8& colour);
    // Fixes the geometry from the attributes and builds the colour table for
    // opacity 1.0. Called once, at the end of the element.
    virtual void finish() = 0;
    // A copy of every member.
    virtual std::unique_ptr<gradient> clone() const = 0;

    // "id" names the gradient; any other attribute is kept by name.
    // "gradientTransform" is the parser's to read: see applyTransform.
    void readAttribute(std::string_view name, std::string_view value);
    // Multiplies a transform into the gradient's: it applies after what the
    // gradient's transform does so far.
    void applyTransform(const agg::trans_affine& transform);

    // Rebuilds the colour table from the stops for an opacity factor.
    void buildTable(double opacityFactor);

    const agg::trans_affine& transform() const { return m_transform; }
    const agg::pod_bvector<gradient_stop, 4>& stops() const { return m_stops; }
    unsigned stopCount() const { return m_stopCount; }
    const std::map<std::string, std::string>& attributes() const { return m_attributes; }
    // The value of an attribute, or null.
    const std::string* attribute(const std::string& name) const;
    int kind() const { return m_kind; }
    double opacityFactor() const { return m_opacityFactor; }
    const std::string& id() const { return m_id; }
    void setId(std::string id) { m_id = std::move(id); }

    // Whether the colour table has been built (at least one stop and a build).
    bool hasTable() const { return m_tableBuilt; }
    const colour_table& table() const { return m_table; }

protected:
    explicit gradient(int kind);
    gradient(const gradient&) = default;
    gradient& operator=(const gradient&) = default;

    // Maps gradient space onto the parallelogram with corners p0, p1 and p2
    // ((-128, -128) to p0, (128, -128) to p1, (128, 128) to p2), before the
    // transform read so far.
    void mapSquareTo(double x0, double y0, double x1, double y1, double x2, double y2);
    // An attribute read as a number, or the default when it is not set.
    double number(const std::string& name, double fallback) const;

private:
    agg::trans_affine m_transform;
    agg::pod_bvector<gradient_stop, 4> m_stops;
    colour_table m_table;
    std::uint32_t m_stopCount = 0;
    std::map<std::string, std::string> m_attributes;
    int m_kind;
    double m_opacityFactor = 1.0;
    std::string m_id;
    bool m_tableBuilt = false;
};

class linear_gradient : public gradient
{
public:
    linear_gradient() : gradient(linear_kind) {}
    void finish() override;
    std::unique_ptr<gradient> clone() const override;
};

class radial_gradient : public gradient
{
public:
    radial_gradient() : gradient(radial_kind) {}
    void finish() override;
    std::unique_ptr<gradient> clone() const override;
};

// How one path is painted with a gradient, resolved by gradient_list::prepare.
struct gradient_paint
{
    enum mode_type
    {
        nothing,
        solid,
        span
    };
    mode_type mode = nothing;
    int kind = gradient::linear_kind;
    // The table to read (the referenced gradient's when the stops come
    // through "xlink:href"); null unless mode is span.
    const gradient::colour_table* table = nullptr;
    // Device pixel to gradient space.
    agg::trans_affine inverse;
    // The colour of a solid paint.
    agg::rgba8 colour{0, 0, 0, 0};
};

// Reads gradient space coordinates for AGG's span gradient: the inverse
// transform is applied in double precision and the result is clamped to a
// range where the gradient functions' integer arithmetic cannot overflow
// (beyond 128 every value takes the end colour anyway).
class gradient_span_interpolator
{
public:
    enum subpixel_scale_e
    {
        subpixel_shift = agg::gradient_subpixel_shift
    };

    explicit gradient_span_interpolator(const agg::trans_affine& inverse) : m_inverse(inverse) {}

    void begin(double x, double y, unsigned)
    {
        m_x = x;
        m_y = y;
        m_inverse.transform(&m_x, &m_y);
        double x2 = x + 1.0, y2 = y;
        m_inverse.transform(&x2, &y2);
        m_dx = x2 - m_x;
        m_dy = y2 - m_y;
    }
    void operator++()
    {
        m_x += m_dx;
        m_y += m_dy;
    }
    void coordinates(int* x, int* y) const
    {
        *x = subpixel(m_x);
        *y = subpixel(m_y);
    }

private:
    // Beyond this many gradient units every value takes an end colour; below
    // it the span gradient's integer arithmetic (value x 256) stays in range.
    static constexpr double limit = 65536.0 * (1 << agg::gradient_subpixel_shift);

    static int subpixel(double units)
    {
        const double value = units * (1 << agg::gradient_subpixel_shift);
        if (!(value > -limit))
            return -static_cast<int>(limit);
        if (value > limit)
            return static_cast<int>(limit);
        return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5);
    }

    agg::trans_affine m_inverse;
    double m_x = 0, m_y = 0, m_dx = 0, m_dy = 0;
};

// The gradient value of a linear gradient: gradient space x.
struct gradient_axis
{
    static int calculate(int x, int, int) { return x; }
};
// The gradient value of a radial gradient: the distance from the origin.
struct gradient_distance
{
    static int calculate(int x, int y, int)
    {
        return static_cast<int>(std::sqrt(double(x) * x + double(y) * y));
    }
};

// The gradients of a drawing in document order and the one being read.
// Copying clones every gradient. A drawing holds at most max_gradients
// gradients; StartGradient beyond them throws agg::svg::exception
// "path_renderer: Too many gradients". Lookups by id go through an index of
// the finished gradients, so a gradient's id is fixed once its element ends.
class gradient_list
{
public:
    static constexpr std::size_t max_gradients = 10000;

    gradient_list() = default;
    gradient_list(const gradient_list& other);
    gradient_list& operator=(const gradient_list& other);
    gradient_list(gradient_list&&) noexcept = default;
    gradient_list& operator=(gradient_list&&) noexcept = default;

    // Creates a linear or radial gradient, appends it and makes it the
    // current one. A gradient still open is reported on the standard error
    // stream ("path_renderer::StartGradient() - ERROR: previous gradient (%s)
    // not finished!") and left as it is.
    gradient& StartGradient(bool radial);
    // Finishes the current gradient and clears it; without one writes
    // "path_renderer::EndGradient() - ERROR: no gradient started!".
    void EndGradient();
    // The gradient whose element is open, or null.
    gradient* current();

    // The first gradient whose id is the text exactly, or null.
    gradient* find(std::string_view id);
    const gradient* find(std::string_view id) const;

    std::size_t size() const { return m_gradients.size(); }
    gradient& operator[](std::size_t index) { return *m_gradients[index]; }
    const gradient& operator[](std::size_t index) const { return *m_gradients[index]; }
    void clear();

    // Resolves the gradient `id` for a path drawn with `pathTransform` (its
    // own transform followed by the drawing's: user space to device pixels)
    // at `opacity`; rebuilds the colour table when the opacity differs from
    // the one it was built for.
    gradient_paint prepare(std::string_view id, const agg::trans_affine& pathTransform,
                           double opacity);

    // Fills the scanlines the rasteriser holds (a path's fill or stroke) with
    // the gradient `id`. Returns false when nothing was painted.
    template <class Rasterizer, class Scanline, class RendererBase>
    bool paint(Rasterizer& ras, Scanline& sl, RendererBase& ren, std::string_view id,
               const agg::trans_affine& pathTransform, double opacity);

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::vector<std::unique_ptr<gradient>> m_gradients;
    std::size_t m_current = npos;
    // The first gradient of each id, built at the first lookup after a change.
    std::unordered_map<std::string, std::size_t> m_index;
    bool m_indexed = false;
};

template <class Rasterizer, class Scanline, class RendererBase>
bool gradient_list::paint(Rasterizer& ras, Scanline& sl, RendererBase& ren, std::string_view id,
                          const agg::trans_affine& pathTransform, double opacity)
{
    const gradient_paint how = prepare(id, pathTransform, opacity);
    switch (how.mode) {
    case gradient_paint::nothing:
        return false;
    case gradient_paint::solid:
        agg::render_scanlines_aa_solid(ras, sl, ren, how.colour);
        return true;
    case gradient_paint::span:
        break;
    }
    using colour_type = agg::rgba8;
    gradient_span_interpolator interpolator(how.inverse);
    agg::span_allocator<colour_type> allocator;
    if (how.kind == gradient::radial_kind) {
        gradient_distance function;
        agg::span_gradient<colour_type, gradient_span_interpolator, gradient_distance,
                           const gradient::colour_table>
            spans(interpolator, function, *how.table, 0.0, 128.0);
        agg::render_scanlines_aa(ras, sl, ren, allocator, spans);
    } else {
        gradient_axis function;
        agg::span_gradient<colour_type, gradient_span_interpolator, gradient_axis,
                           const gradient::colour_table>
            spans(interpolator, function, *how.table, -128.0, 128.0);
        agg::render_scanlines_aa(ras, sl, ren, allocator, spans);
    }
    return true;
}

} // namespace agg::svg
