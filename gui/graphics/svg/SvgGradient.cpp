/*
 * Turns gradient definitions into paints: stops become a colour table, and coordinates a matrix
 * that maps the square from -128 to 128 onto the gradient's place. Between StartGradient and
 * EndGradient the open gradient collects attributes, stops and transforms; finish then folds the
 * geometry into the matrix and builds the table. prepare finds a gradient by id, borrows stops
 * through xlink:href if it has none, and pairs the table with the inverse matrix. A span paint
 * points into a table owned by the list, so that gradient must outlive it.
 */
#include "gui/graphics/svg/SvgGradient.h"

#include "gui/graphics/svg/SvgException.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace agg::svg {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Keeps NaN out of the colour table's arithmetic.
double clampUnit(double value)
{
    // NaN fails every comparison, so the negated test sends it to 0, where value <= 0.0 would let
    // it through.
    if (!(value > 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

bool finite(const agg::trans_affine& m)
{
    // Finite elements can still overflow when multiplied, so the determinant is tested too.
    return std::isfinite(m.sx) && std::isfinite(m.shy) && std::isfinite(m.shx) &&
           std::isfinite(m.sy) && std::isfinite(m.tx) && std::isfinite(m.ty) &&
           std::isfinite(m.determinant());
}

} // namespace

// Reads the number at the start of the text and ignores what follows it: " +12.5px" gives 12.5.
// Text that starts with no number gives 0.
double read_number(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    // from_chars accepts no leading plus sign.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0.0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // Only plain decimal text: from_chars would also take "inf" and "nan".
    if (first == last ||
        !(std::isdigit(static_cast<unsigned char>(*first)) || *first == '.' || *first == '-'))
        return 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large reads as infinite (an offset then clamps to 1), too
        // small as 0, as a C reader of decimal text would have it.
        const std::string_view number(first, std::size_t(result.ptr - first));
        // A range error leaves value unset, so the text has to tell which way it went: 1e-999
        // gives 0, -1e999 minus infinity.
        const std::size_t e = number.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-')
            return 0.0;
        return *first == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    // "-inf" gets past the first-character test and becomes 0 here.
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

agg::int8u opacity_alpha(double opacity)
{
    // Rounds to nearest: 0.5 gives 127.5 and so 128.
    return static_cast<agg::int8u>(std::lround(clampUnit(opacity) * 255.0));
}

void stop_attributes::readOffset(std::string_view text)
{
    offset = read_number(text);
}

void stop_attributes::readOpacity(std::string_view text)
{
    colour.a = opacity_alpha(read_number(text));
}

// ---- gradient

void gradient::addStop(double offset, const agg::rgba8& colour)
{
    // Checked before the add, so a refused stop leaves the gradient as it was.
    if (m_stops.size() >= max_stops)
        throw exception("path_renderer: Too many gradient stops");
    m_stops.add(gradient_stop{clampUnit(offset), colour});
    m_stopCount = m_stops.size();
}

void gradient::readAttribute(std::string_view name, std::string_view value)
{
    // Attributes other than the id stay text until they are used, so they may come in any order; a
    // repeated name replaces the earlier value.
    if (name == "id")
        m_id.assign(value);
    else
        m_attributes[std::string(name)] = std::string(value);
}

void gradient::applyTransform(const agg::trans_affine& transform)
{
    // Appended, so it acts after the transforms already there.
    m_transform *= transform;
}

const std::string* gradient::attribute(const std::string& name) const
{
    const auto found = m_attributes.find(name);
    return found == m_attributes.end() ? nullptr : &found->second;
}

double gradient::number(const std::string& name, double fallback) const
{
    const std::string* text = attribute(name);
    // The fallback stands in for a missing attribute only; one without a readable number gives 0.
    return text ? read_number(*text) : fallback;
}

void gradient::mapSquareTo(double x0, double y0, double x1, double y1, double x2, double y2)
{
    const double parallelogram[6] = {x0, y0, x1, y1, x2, y2};
    agg::trans_affine mapping;
    mapping.rect_to_parl(-128.0, -128.0, 128.0, 128.0, parallelogram);
    // Put in front, so a point goes from the square to the gradient's coordinates and then through
    // the transform. A second call would stack another mapping, so finish must run once per
    // gradient.
    m_transform.premultiply(mapping);
}

gradient::gradient(int kind) : m_kind(kind)
{
    // A defined table from the start: transparent until stops are built in.
    m_table.add_color(0.0, agg::rgba8(0, 0, 0, 0));
    m_table.add_color(1.0, agg::rgba8(0, 0, 0, 0));
    m_table.build_lut();
    // Drops the stops but keeps the built lookup table.
    m_table.remove_all();
}

void gradient::buildTable(double opacityFactor)
{
    m_opacityFactor = opacityFactor;
    m_table.remove_all();
    const unsigned count = m_stops.size();
    if (count == 0) {
        m_tableBuilt = false;
        return;
    }
    // The factor is stored as given and clamped only for use, so a later comparison with the same
    // argument still matches.
    const double factor = clampUnit(opacityFactor);
    const auto scaled = [factor](agg::rgba8 colour) {
        // Changes a copy: alpha 200 at factor 0.5 gives 100, and the next build starts from 200
        // again.
        colour.a = static_cast<agg::int8u>(std::lround(colour.a * factor));
        return colour;
    };
    bool distinct = false;
    for (unsigned i = 0; i < count; ++i) {
        m_table.add_color(m_stops[i].offset, scaled(m_stops[i].colour));
        distinct = distinct || m_stops[i].offset != m_stops[0].offset;
    }
    if (!distinct) {
        // One stop (or stops all at one offset) leaves AGG's table unbuilt:
        // the whole table is the first stop's colour.
        const agg::rgba8 colour = scaled(m_stops[0].colour);
        m_table.remove_all();
        m_table.add_color(0.0, colour);
        m_table.add_color(1.0, colour);
    }
    m_table.build_lut();
    m_tableBuilt = true;
}

void linear_gradient::finish()
{
    const double x1 = number("x1", -128.0);
    const double y1 = number("y1", -128.0);
    const double x2 = number("x2", 128.0);
    const double y2 = number("y2", -128.0);
    // The third corner is the end point moved by the line's vector turned a quarter, which makes a
    // square: (0,0) to (100,0) gives (100,100). The defaults map the square onto itself.
    mapSquareTo(x1, y1, x2, y2, x2 - (y2 - y1), y2 + (x2 - x1));
    buildTable(1.0);
}

std::unique_ptr<gradient> linear_gradient::clone() const
{
    return std::make_unique<linear_gradient>(*this);
}

void radial_gradient::finish()
{
    const double cx = number("cx", 0.0);
    const double cy = number("cy", 0.0);
    const double r = number("r", 100.0);
    // The square's centre lands on (cx, cy) and its edges at distance r, so 128 in the square
    // stands for the radius.
    mapSquareTo(cx - r, cy - r, cx + r, cy - r, cx + r, cy + r);
    buildTable(1.0);
}

std::unique_ptr<gradient> radial_gradient::clone() const
{
    return std::make_unique<radial_gradient>(*this);
}

// ---- gradient_list

gradient_list::gradient_list(const gradient_list& other) : m_current(other.m_current)
{
    // m_current is a position, not a pointer, so a gradient open in other is open in the copy as
    // its own clone.
    m_gradients.reserve(other.m_gradients.size());
    for (const auto& g : other.m_gradients)
        m_gradients.push_back(g->clone());
}

gradient_list& gradient_list::operator=(const gradient_list& other)
{
    if (this != &other) {
        // Copied in full first, so a clone that throws leaves this list unchanged.
        gradient_list copy(other);
        *this = std::move(copy);
    }
    return *this;
}

gradient& gradient_list::StartGradient(bool radial)
{
    if (m_gradients.size() >= max_gradients)
        throw exception("path_renderer: Too many gradients");
    // Only reported: the earlier gradient stays in the list, but finish is not run on it.
    if (gradient* open = current())
        std::fprintf(
            stderr,
            "path_renderer::StartGradient() - ERROR: previous gradient (%s) not finished!\n",
            open->id().c_str());
    if (radial)
        m_gradients.push_back(std::make_unique<radial_gradient>());
    else
        m_gradients.push_back(std::make_unique<linear_gradient>());
    m_current = m_gradients.size() - 1;
    m_indexed = false;
    // The reference survives later additions, since the vector moves only the owning pointers.
    // clear ends it.
    return *m_gradients.back();
}

void gradient_list::EndGradient()
{
    gradient* open = current();
    if (!open) {
        std::fputs("path_renderer::EndGradient() - ERROR: no gradient started!\n", stderr);
        return;
    }
    open->finish();
    m_current = npos;
    m_indexed = false;
}

gradient* gradient_list::current()
{
    return m_current < m_gradients.size() ? m_gradients[m_current].get() : nullptr;
}

gradient* gradient_list::find(std::string_view id)
{
    // While a gradient is open its id may still change: no index then.
    if (current()) {
        for (const auto& g : m_gradients)
            if (g->id() == id)
                return g.get();
        return nullptr;
    }
    if (!m_indexed) {
        m_index.clear();
        // emplace keeps the first entry of a repeated id, the same one the linear search above
        // returns.
        for (std::size_t i = 0; i < m_gradients.size(); ++i)
            m_index.emplace(m_gradients[i]->id(), i);
        m_indexed = true;
    }
    const auto found = m_index.find(std::string(id));
    return found == m_index.end() ? nullptr : m_gradients[found->second].get();
}

const gradient* gradient_list::find(std::string_view id) const
{
    // This lookup may also fill the index, so concurrent lookups in one list need a lock outside.
    return const_cast<gradient_list*>(this)->find(id);
}

void gradient_list::clear()
{
    m_gradients.clear();
    m_current = npos;
    m_index.clear();
    m_indexed = false;
}

gradient_paint gradient_list::prepare(std::string_view id, const agg::trans_affine& pathTransform,
                                      double opacity)
{
    gradient_paint paint;
    gradient* geometry = find(id);
    if (!geometry)
        return paint;
    gradient* colours = geometry;
    if (geometry->stopCount() == 0) {
        const std::string* href = geometry->attribute("xlink:href");
        // Drops the leading character, "#a" becoming "a"; the test for empty text keeps substr
        // from throwing. One reference is followed and no further, so gradients that name each
        // other cannot loop.
        colours = href && !href->empty() ? find(std::string_view(*href).substr(1)) : nullptr;
        if (!colours || colours->stopCount() == 0)
            return paint;
    }
    // Rebuilds in place the table that earlier paints point to. A paint must be used before the
    // same stops are prepared with another opacity.
    if (!colours->hasTable() || colours->opacityFactor() != opacity)
        colours->buildTable(opacity);

    agg::trans_affine toDevice = geometry->transform();
    // The gradient's own transform acts first, then the path's; the inverse leads from the device
    // back to the square.
    toDevice *= pathTransform;
    agg::trans_affine inverse = toDevice;
    inverse.invert();
    paint.kind = geometry->kind();
    if (!finite(toDevice) || toDevice.determinant() == 0.0 || !finite(inverse)) {
        // A gradient collapsed to a point or a line: its last colour.
        paint.mode = gradient_paint::solid;
        paint.colour = colours->table()[gradient::colour_table::size() - 1];
        return paint;
    }
    paint.mode = gradient_paint::span;
    paint.inverse = inverse;
    paint.table = &colours->table();
    return paint;
}

} // namespace agg::svg
