/*
 * Collects SVG path data as vertices plus one attribute record per finished path, then paints or
 * measures the lot. begin_path pushes a copy of the current attributes and notes where the path's
 * vertices start; the segment methods or parse_path append to storage_; end_path files the record
 * in attr_storage_ and pops the stack. Rendering reads the records in the order they were filed
 * and draws each path's fill and then its stroke, through one reusable chain of converters that
 * flatten, widen and transform the shared vertices. A path's vertices run from its index to the
 * next stop command, so every path has to be ended by one before another begins.
 */
#include "gui/graphics/svg/SvgPathRenderer.h"

#include "gui/graphics/svg/SvgException.h"
#include "gui/graphics/svg/SvgGradient.h"
#include "gui/graphics/svg/SvgPathTokenizer.h"

#include <agg2/agg_bezier_arc.h>
#include <agg2/agg_conv_curve.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_conv_transform.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_scanline_u.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace agg::svg {

namespace {

// Pixel coordinates beyond this are taken as this far: the rasteriser clips
// in double precision, so the value only has to stay finite.
constexpr double kFarAway = 1e15;
// A path whose control points span more pixels than this is not drawn: its
// curves would be flattened into an unbounded number of segments.
constexpr double kMaxPathExtent = 1e5;
// A stroke wider than this many pixels covers any bitmap; wider ones are
// drawn this wide (the joins of wider ones cannot be flattened).
constexpr double kMaxStrokePixels = 1e5;

// The last converter before the rasteriser: a coordinate that is not a
// number becomes 0 and an infinite one kFarAway, so that no vertex reaches
// the rasteriser's integer conversion out of range. It also spends the
// render's vertex budget: once that is used up every path ends at once.
template <class Source>
class finite_vertices
{
public:
    finite_vertices(Source& source, std::size_t& budget) : source_(source), budget_(budget) {}
    void rewind(unsigned path_id) { source_.rewind(path_id); }
    unsigned vertex(double* x, double* y)
    {
        // Reporting a stop here makes the rasteriser treat the path as finished, so it needs no
        // knowledge of the budget.
        if (budget_ == 0)
            return path_cmd_stop;
        const unsigned cmd = source_.vertex(x, y);
        // Only commands with coordinates cost budget; closing and stop commands pass unchanged and
        // free.
        if (is_vertex(cmd)) {
            --budget_;
            *x = clampCoordinate(*x);
            *y = clampCoordinate(*y);
        }
        return cmd;
    }

private:
    static double clampCoordinate(double v)
    {
        // NaN needs its own test because it compares false with both bounds, so std::clamp would
        // hand it back unchanged.
        if (std::isnan(v))
            return 0.0;
        return std::clamp(v, -kFarAway, kFarAway);
    }
    Source& source_;
    std::size_t& budget_;
};

// Scales the alpha and rounds to the nearest step: 255 at factor 0.5 gives 127.5 and is stored as
// 128. A negative or NaN product fails both comparisons and gives 0, so the cast stays in range.
rgba8 with_alpha(rgba8 c, double factor)
{
    const double a = c.a * factor;
    c.a = static_cast<int8u>(a >= 255.0 ? 255 : (a > 0.0 ? static_cast<int>(a + 0.5) : 0));
    return c;
}

double clamp_unit(double v)
{
    // Written as a negated test so that NaN gives 0 as well as zero and negative values.
    if (!(v > 0.0))
        return 0.0;
    return v < 1.0 ? v : 1.0;
}

} // namespace

// The converter chain, kept between renders. Curves are flattened first, the stroke is built on
// the flattened line, and the matrix comes last, so stroke widths are in the path's own units and
// scale with it. The members refer to each other, to mtx and to budget: setting those two is
// enough to redirect the chain, and the object must not be copied or moved.
struct path_renderer::drawing_tools
{
    using curved_type = conv_curve<path_storage>;
    using stroke_type = conv_stroke<curved_type>;

    explicit drawing_tools(path_storage& storage)
        : curved(storage), stroked(curved), curved_trans(curved, mtx), stroked_trans(stroked, mtx),
          fill_source(curved_trans, budget), stroke_source(stroked_trans, budget)
    {}

    rasterizer_scanline_aa<rasterizer_sl_clip_dbl> ras;
    scanline_u8 sl;
    trans_affine mtx;
    curved_type curved;
    stroke_type stroked;
    conv_transform<curved_type> curved_trans;
    conv_transform<stroke_type> stroked_trans;
    // Vertices the rasteriser may still take in this render.
    std::size_t budget = 0;
    finite_vertices<conv_transform<curved_type>> fill_source;
    finite_vertices<conv_transform<stroke_type>> stroke_source;
};

// The tools keep a reference to storage_, so they are built once and read whatever vertices it
// holds when a render runs.
path_renderer::path_renderer() : tools_(std::make_unique<drawing_tools>(storage_)) {}
// Defined here because destroying tools_ needs the complete drawing_tools type.
path_renderer::~path_renderer() = default;

void path_renderer::remove_all()
{
    // Vertices and records must go together, as each record's index points into storage_. The
    // tools stay, since they hold no path data of their own.
    storage_.remove_all();
    attr_storage_.remove_all();
    attr_stack_.remove_all();
    gradients_.clear();
    path_open_ = false;
    cur_x_ = cur_y_ = start_x_ = start_y_ = ctrl_x_ = ctrl_y_ = 0.0;
    last_segment_ = segment::other;
    closed_ = false;
    has_point_ = false;
}

// ---- paths -----------------------------------------------------------------

void path_renderer::begin_path()
{
    // Tested before anything is pushed, so a refused path leaves the attribute stack as it was.
    if (attr_storage_.size() >= max_paths)
        throw exception("path_renderer: Too many paths");
    // The path gets its own stack level, so attributes set between here and end_path do not reach
    // its siblings.
    push_attr();
    // Appends a stop command if the last vertex is not one already, which ends the previous path;
    // the returned index is the first position after it.
    const unsigned idx = storage_.start_new_path();
    cur_attr().index = idx;
    path_open_ = true;
    cur_x_ = cur_y_ = start_x_ = start_y_ = ctrl_x_ = ctrl_y_ = 0.0;
    last_segment_ = segment::other;
    closed_ = false;
    has_point_ = false;
}

void path_renderer::end_path()
{
    if (!path_open_ || attr_stack_.size() == 0)
        throw exception("end_path : The path was not begun");
    // Copied by value because pop_attr removes the level that cur_attr refers to.
    const path_attributes attr = cur_attr();
    // A path without vertices still ends: the next one must not start at
    // its index and be drawn with its attributes too.
    if (storage_.total_vertices() == attr.index)
        storage_.vertices().add_vertex(0.0, 0.0, path_cmd_stop);
    attr_storage_.add(attr);
    pop_attr();
    path_open_ = false;
}

void path_renderer::abort_path()
{
    // Harmless when no path is open, so an error handler can call it without checking.
    if (!path_open_)
        return;
    pop_attr();
    path_open_ = false;
    // The vertices read so far stay in storage_ and still count towards max_vertices, but no
    // record points to them, so they are neither drawn nor measured.
    storage_.start_new_path();
}

void path_renderer::check_vertices() const
{
    // The test comes before the vertices are added, so a cubic, which adds three at once, can end
    // up to two past the limit.
    if (storage_.total_vertices() >= max_vertices)
        throw exception("path_renderer: Too many vertices");
}

void path_renderer::ensure_subpath()
{
    // Drawing after a close, or before any move, needs a new starting vertex at the current point.
    // In "M1 1 L5 1 Z L5 5" the last line therefore starts at (1,1), where the close put the
    // current point; a path that opens with a line starts at (0,0).
    if (closed_ || !has_point_) {
        check_vertices();
        storage_.move_to(cur_x_, cur_y_);
        start_x_ = cur_x_;
        start_y_ = cur_y_;
        closed_ = false;
        has_point_ = true;
    }
}

void path_renderer::move_to(double x, double y, bool rel)
{
    // begin_path zeroes the current point, so a relative move at the start of a path acts as an
    // absolute one.
    if (rel) {
        x += cur_x_;
        y += cur_y_;
    }
    check_vertices();
    storage_.move_to(x, y);
    cur_x_ = start_x_ = x;
    cur_y_ = start_y_ = y;
    last_segment_ = segment::other;
    closed_ = false;
    has_point_ = true;
}

void path_renderer::line_to(double x, double y, bool rel)
{
    if (rel) {
        x += cur_x_;
        y += cur_y_;
    }
    ensure_subpath();
    check_vertices();
    storage_.line_to(x, y);
    cur_x_ = x;
    cur_y_ = y;
    last_segment_ = segment::other;
}

void path_renderer::hline_to(double x, bool rel)
{
    // The offset is added here and line_to gets absolute coordinates; asking it for a relative
    // line would add cur_y_ a second time.
    line_to(rel ? cur_x_ + x : x, cur_y_);
}

void path_renderer::vline_to(double y, bool rel)
{
    line_to(cur_x_, rel ? cur_y_ + y : y);
}

// Both quadratic forms end here with absolute coordinates. The control point is remembered so that
// a smooth curve that follows can mirror it.
void path_renderer::add_curve3(double x1, double y1, double x, double y)
{
    ensure_subpath();
    check_vertices();
    storage_.curve3(x1, y1, x, y);
    ctrl_x_ = x1;
    ctrl_y_ = y1;
    cur_x_ = x;
    cur_y_ = y;
    last_segment_ = segment::quadratic;
}

void path_renderer::add_curve4(double x1, double y1, double x2, double y2, double x, double y)
{
    ensure_subpath();
    check_vertices();
    storage_.curve4(x1, y1, x2, y2, x, y);
    // Only the second control point is kept, being the one that sets the direction in which the
    // curve arrives.
    ctrl_x_ = x2;
    ctrl_y_ = y2;
    cur_x_ = x;
    cur_y_ = y;
    last_segment_ = segment::cubic;
}

void path_renderer::curve3(double x1, double y1, double x, double y, bool rel)
{
    if (rel) {
        x1 += cur_x_;
        y1 += cur_y_;
        x += cur_x_;
        y += cur_y_;
    }
    add_curve3(x1, y1, x, y);
}

void path_renderer::curve3(double x, double y, bool rel)
{
    if (rel) {
        x += cur_x_;
        y += cur_y_;
    }
    double x1 = cur_x_, y1 = cur_y_;
    // The control point is the previous one mirrored through the current point: control (5,10) and
    // current point (10,0) give (15,-10). add_curve3 stores the result, so a chain of smooth
    // curves keeps mirroring. After any other kind of segment the control point is the current
    // point itself.
    if (last_segment_ == segment::quadratic) {
        x1 = 2 * cur_x_ - ctrl_x_;
        y1 = 2 * cur_y_ - ctrl_y_;
    }
    add_curve3(x1, y1, x, y);
}

void path_renderer::curve4(double x1, double y1, double x2, double y2, double x, double y, bool rel)
{
    if (rel) {
        x1 += cur_x_;
        y1 += cur_y_;
        x2 += cur_x_;
        y2 += cur_y_;
        x += cur_x_;
        y += cur_y_;
    }
    add_curve4(x1, y1, x2, y2, x, y);
}

void path_renderer::curve4(double x2, double y2, double x, double y, bool rel)
{
    if (rel) {
        x2 += cur_x_;
        y2 += cur_y_;
        x += cur_x_;
        y += cur_y_;
    }
    double x1 = cur_x_, y1 = cur_y_;
    // Mirrors the second control point of the previous cubic: (8,6) with current point (10,0)
    // gives (12,-6). A quadratic before it does not count, and the current point is used instead.
    if (last_segment_ == segment::cubic) {
        x1 = 2 * cur_x_ - ctrl_x_;
        y1 = 2 * cur_y_ - ctrl_y_;
    }
    add_curve4(x1, y1, x2, y2, x, y);
}

void path_renderer::arc_to(double rx, double ry, double angle_deg, bool large_arc_flag,
                           bool sweep_flag, double x, double y, bool rel)
{
    if (rel) {
        x += cur_x_;
        y += cur_y_;
    }
    // Comes before the early return, so even an arc that draws nothing leaves its subpath with a
    // starting vertex.
    ensure_subpath();
    if (x == cur_x_ && y == cur_y_)
        return; // an arc to the current point draws nothing
    // A zero or non-finite radius describes no ellipse, so a straight line is drawn. The end point
    // is already absolute here.
    if (rx == 0.0 || ry == 0.0 || !std::isfinite(rx) || !std::isfinite(ry)) {
        line_to(x, y);
        return;
    }
    bezier_arc_svg arc(cur_x_, cur_y_, std::fabs(rx), std::fabs(ry), deg2rad(angle_deg),
                       large_arc_flag, sweep_flag, x, y);
    arc.rewind(0);
    double vx = 0, vy = 0;
    // This first vertex is read and dropped because storage_ already ends at the current point;
    // storing it again would double the vertex.
    unsigned cmd = arc.vertex(&vx, &vy); // the current point
    while (!is_stop(cmd = arc.vertex(&vx, &vy))) {
        // Tested for every vertex, as the number an arc produces is not known beforehand. They are
        // stored as curve commands and flattened only at render time, at the scale then in force.
        check_vertices();
        storage_.vertices().add_vertex(vx, vy, is_move_to(cmd) ? unsigned(path_cmd_line_to) : cmd);
    }
    // The arc ends exactly at its end point, whatever the rounding did.
    storage_.modify_vertex(storage_.total_vertices() - 1, x, y);
    cur_x_ = x;
    cur_y_ = y;
    last_segment_ = segment::other;
}

void path_renderer::close_subpath()
{
    // A repeated close adds no second closing command.
    if (has_point_ && !closed_)
        storage_.end_poly(path_flags_close);
    // Later relative coordinates count from the start of the closed subpath, not from its last
    // vertex.
    cur_x_ = start_x_;
    cur_y_ = start_y_;
    closed_ = true;
    last_segment_ = segment::other;
}

void path_renderer::parse_path(path_tokenizer& tok)
{
    // Each round handles one command with its full set of arguments. The token just read is either
    // a command letter or the first number of a repeated set.
    while (tok.next()) {
        char cmd = tok.last_command();
        // A number without a command letter repeats the last command; after
        // a move the repeated pairs are lines.
        bool pending = tok.last_was_number();
        // "M 1 2 3 4" is thus a move to (1,2) and a line to (3,4), and the lower-case form stays
        // relative.
        if (pending) {
            if (cmd == 'M')
                cmd = 'L';
            else if (cmd == 'm')
                cmd = 'l';
        }
        // Hands out the arguments in order. For a repeated command the first number has already
        // been taken from the tokenizer, so it is returned once before new ones are read.
        auto arg = [&]() {
            if (pending) {
                pending = false;
                return tok.last_number();
            }
            return tok.next(cmd);
        };
        // Lower-case letters mean relative coordinates. The cast is needed because islower is
        // undefined for negative char values.
        const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
        double a[7];
        switch (cmd) {
        case 'M':
        case 'm':
            // Arguments are read into the array one by one because C++ does not fix the order in
            // which the arguments of a call are evaluated.
            a[0] = arg();
            a[1] = arg();
            move_to(a[0], a[1], rel);
            break;
        case 'L':
        case 'l':
            a[0] = arg();
            a[1] = arg();
            line_to(a[0], a[1], rel);
            break;
        case 'H':
        case 'h':
            hline_to(arg(), rel);
            break;
        case 'V':
        case 'v':
            vline_to(arg(), rel);
            break;
        case 'Q':
        case 'q':
            for (int i = 0; i < 4; ++i)
                a[i] = arg();
            curve3(a[0], a[1], a[2], a[3], rel);
            break;
        case 'T':
        case 't':
            a[0] = arg();
            a[1] = arg();
            curve3(a[0], a[1], rel);
            break;
        case 'C':
        case 'c':
            for (int i = 0; i < 6; ++i)
                a[i] = arg();
            curve4(a[0], a[1], a[2], a[3], a[4], a[5], rel);
            break;
        case 'S':
        case 's':
            for (int i = 0; i < 4; ++i)
                a[i] = arg();
            curve4(a[0], a[1], a[2], a[3], rel);
            break;
        case 'A':
        case 'a':
            for (int i = 0; i < 7; ++i)
                a[i] = arg();
            // Any non-zero number counts as a set flag.
            arc_to(a[0], a[1], a[2], a[3] != 0.0, a[4] != 0.0, a[5], a[6], rel);
            break;
        case 'Z':
        case 'z':
            // A close takes no arguments, so a number after it cannot be a repetition.
            if (pending)
                throw exception::format("parse_path: Command %c: bad or missing parameters", cmd);
            close_subpath();
            break;
        default: // F, f, P, p
            throw exception::format("parse_path: Invalid Command %c", cmd);
        }
    }
}

// ---- attribute stack -------------------------------------------------------

void path_renderer::push_attr()
{
    // A new level starts as a copy of the one below it, transform included, which is how nested
    // elements inherit. The very first starts from the defaults.
    if (attr_stack_.size() == 0)
        attr_stack_.add(path_attributes());
    else
        attr_stack_.add(path_attributes(attr_stack_[attr_stack_.size() - 1]));
}

void path_renderer::pop_attr()
{
    if (attr_stack_.size() == 0)
        throw exception("pop_attr : Attribute stack is empty");
    attr_stack_.remove_last();
}

path_attributes& path_renderer::cur_attr()
{
    if (attr_stack_.size() == 0)
        throw exception("cur_attr : Attribute stack is empty");
    return attr_stack_[attr_stack_.size() - 1];
}

void path_renderer::fill(const rgba8& c)
{
    // Clears the gradient because rendering prefers a gradient to the colour. The alpha of `c`
    // replaces the one already there, so fill_opacity has to be called after this to have effect.
    path_attributes& attr = cur_attr();
    attr.fill_color = c;
    attr.fill_flag = true;
    attr.set_fill_gradient({});
}

void path_renderer::fill_none()
{
    // Colour and gradient id are kept; only the flag decides whether a fill is drawn.
    cur_attr().fill_flag = false;
}

void path_renderer::fill_gradient(std::string_view id)
{
    // Only the id is stored, and it is handed to gradients_ at render time. With an empty id the
    // fill falls back to fill_color.
    path_attributes& attr = cur_attr();
    attr.set_fill_gradient(id);
    attr.fill_flag = true;
}

void path_renderer::fill_opacity(double op)
{
    // Replaces the alpha of the colour rather than multiplying it, so repeated calls do not add
    // up.
    cur_attr().fill_color.a = opacity_alpha(clamp_unit(op));
}

void path_renderer::even_odd(bool flag)
{
    cur_attr().even_odd_flag = flag;
}

void path_renderer::stroke(const rgba8& c)
{
    // Works as fill does: the gradient is dropped and the alpha is overwritten, so stroke_opacity
    // belongs after it.
    path_attributes& attr = cur_attr();
    attr.stroke_color = c;
    attr.stroke_flag = true;
    attr.set_stroke_gradient({});
}

void path_renderer::stroke_none()
{
    cur_attr().stroke_flag = false;
}

void path_renderer::stroke_gradient(std::string_view id)
{
    path_attributes& attr = cur_attr();
    attr.set_stroke_gradient(id);
    attr.stroke_flag = true;
}

void path_renderer::stroke_opacity(double op)
{
    cur_attr().stroke_color.a = opacity_alpha(clamp_unit(op));
}

void path_renderer::stroke_width(double w)
{
    // Kept as given, in the units of the path; render skips non-finite widths and limits very
    // large ones.
    cur_attr().stroke_width = w;
}

void path_renderer::line_join(line_join_e join)
{
    cur_attr().line_join = join;
}

void path_renderer::line_cap(line_cap_e cap)
{
    cur_attr().line_cap = cap;
}

void path_renderer::miter_limit(double ml)
{
    cur_attr().miter_limit = ml;
}

trans_affine& path_renderer::transform()
{
    // The caller gets the matrix of the top level itself and can change it in place; the change
    // lasts until that level is popped.
    return cur_attr().transform;
}

// ---- results ---------------------------------------------------------------

bool path_renderer::bounding_rect(double* x1, double* y1, double* x2, double* y2) const
{
    // Measures the stored points under each path's own transform. Curves count with their control
    // points, so the box can be larger than the drawn shape, and stroke widths are not included.
    // Without any vertex the result is false and the box is all zeros.
    bool found = false;
    bool finite = true;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    const unsigned total = storage_.total_vertices();
    for (unsigned i = 0; i < attr_storage_.size(); ++i) {
        const path_attributes& attr = attr_storage_[i];
        // A record holds no end index, so the scan runs until the stop command, or to the end of
        // storage for the last path.
        for (unsigned v = attr.index; v < total; ++v) {
            double x, y;
            const unsigned cmd = storage_.vertex(v, &x, &y);
            if (is_stop(cmd))
                break;
            if (!is_vertex(cmd))
                continue;
            attr.transform.transform(&x, &y);
            if (!std::isfinite(x) || !std::isfinite(y)) {
                finite = false;
                continue;
            }
            if (!found) {
                minX = maxX = x;
                minY = maxY = y;
                found = true;
            } else {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    // One non-finite point makes the whole box NaN while the result is still true, so callers must
    // test the values as well.
    if (!finite) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        *x1 = *y1 = *x2 = *y2 = nan;
        return true;
    }
    *x1 = minX;
    *y1 = minY;
    *x2 = maxX;
    *y2 = maxY;
    return found;
}

template <class PixelFormat>
void path_renderer::render(rendering_buffer& buffer, const trans_affine& mtx, double opacity)
{
    using renderer_base_type = renderer_base<PixelFormat>;
    PixelFormat pixf(buffer);
    renderer_base_type ren(pixf);
    renderer_scanline_aa_solid<renderer_base_type> solid(ren);
    drawing_tools& t = *tools_;
    auto& ras = t.ras;
    auto& sl = t.sl;
    auto& curved = t.curved;
    auto& stroked = t.stroked;
    trans_affine& path_mtx = t.mtx;
    // The rasteriser is kept from the previous render, so its old outline has to be cleared.
    ras.reset();
    ras.clip_box(0, 0, buffer.width(), buffer.height());
    opacity = clamp_unit(opacity);
    // The vertex budget covers the whole render: once it is spent, all later paths come out empty.
    t.budget = max_render_vertices;
    // The pixels painted, counted by the box of each fill and stroke.
    std::uint64_t pixels_left =
        std::uint64_t(max_render_overdraw) * buffer.width() * buffer.height();
    const auto affordable = [&]() {
        // Charges the bounding box of the outline now in the rasteriser, however little of it is
        // covered. Columns 10 to 19 and rows 0 to 4 cost 10 x 5 = 50 pixels, both ends being
        // included. Must be called after add_path and before painting.
        if (ras.max_x() < ras.min_x() || ras.max_y() < ras.min_y())
            return true; // nothing inside the buffer
        const std::uint64_t cost = std::uint64_t(ras.max_x() - ras.min_x() + 1) *
                                   std::uint64_t(ras.max_y() - ras.min_y() + 1);
        // The caller stops rendering at this point; what was painted before stays in the buffer.
        if (cost > pixels_left) {
            pixels_left = 0;
            return false;
        }
        pixels_left -= cost;
        return true;
    };

    const unsigned total = storage_.total_vertices();
    for (unsigned i = 0; i < attr_storage_.size(); ++i) {
        const path_attributes& attr = attr_storage_[i];
        // The path's own transform applies first and the caller's matrix second; the order matters
        // as soon as either rotates or scales.
        path_mtx = attr.transform;
        path_mtx *= mtx;
        const double scl = path_mtx.scale();
        if (!std::isfinite(scl))
            continue;

        // Skip a path whose control points are not finite or too far apart
        // in pixels: flattening it would not end in reasonable time.
        bool drawable = true, any = false;
        // A curve lies within the box of its control points, so this box limits its size without
        // flattening it.
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (unsigned v = attr.index; v < total && drawable; ++v) {
            double x, y;
            const unsigned cmd = storage_.vertex(v, &x, &y);
            if (is_stop(cmd))
                break;
            if (!is_vertex(cmd))
                continue;
            path_mtx.transform(&x, &y);
            if (!std::isfinite(x) || !std::isfinite(y)) {
                drawable = false;
                break;
            }
            if (!any) {
                minX = maxX = x;
                minY = maxY = y;
                any = true;
            } else {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
        if (!drawable || !any || maxX - minX > kMaxPathExtent || maxY - minY > kMaxPathExtent)
            continue;

        // Tells the flattening how much the result will be enlarged, so that large drawings get
        // enough segments to look smooth.
        curved.approximation_scale(scl);
        // Has to be reset for each path, because the stroke of an earlier one may have set it.
        curved.angle_tolerance(0.0);

        if (attr.fill_flag) {
            ras.reset();
            ras.filling_rule(attr.even_odd_flag ? fill_even_odd : fill_non_zero);
            ras.add_path(t.fill_source, attr.index);
            if (!affordable())
                return;
            if (attr.has_fill_gradient())
                gradients_.paint(ras, sl, ren, attr.fill_gradient(), path_mtx, attr.opacity);
            else {
                // The three opacities multiply: colour alpha 200 with render and path opacity of
                // 0.5 each gives 50.
                solid.color(with_alpha(attr.fill_color, opacity * clamp_unit(attr.opacity)));
                render_scanlines(ras, sl, solid);
            }
        }

        if (attr.stroke_flag && std::isfinite(attr.stroke_width)) {
            double width = attr.stroke_width;
            // The limit is in pixels and is converted back to path units: at scale 2 a width of
            // 1000000 becomes 50000. The sign of the width is kept.
            if (scl > 0.0 && std::fabs(width) * scl > kMaxStrokePixels)
                width = std::copysign(kMaxStrokePixels / scl, width);
            stroked.width(width);
            stroked.line_join(attr.line_join);
            stroked.line_cap(attr.line_cap);
            // A non-finite limit falls back to 4, the default of path_attributes.
            stroked.miter_limit(std::isfinite(attr.miter_limit) ? attr.miter_limit : 4.0);
            stroked.inner_join(inner_round);
            stroked.approximation_scale(scl);
            // Thick strokes show the cusps of a flattened curve.
            if (std::fabs(width) * scl > 1.0)
                curved.angle_tolerance(0.2);
            ras.reset();
            // A stroke outline can overlap itself, and the even-odd rule would leave holes where
            // it does, so the path's own filling rule is not used.
            ras.filling_rule(fill_non_zero);
            ras.add_path(t.stroke_source, attr.index);
            if (!affordable())
                return;
            if (attr.has_stroke_gradient())
                gradients_.paint(ras, sl, ren, attr.stroke_gradient(), path_mtx, attr.opacity);
            else {
                solid.color(with_alpha(attr.stroke_color, opacity * clamp_unit(attr.opacity)));
                render_scanlines(ras, sl, solid);
            }
        }
    }
}

void path_renderer::render_rgba32(rendering_buffer& buffer, const trans_affine& mtx, double opacity)
{
    // The plain format stores colours that are not multiplied by their alpha.
    render<pixfmt_rgba32_plain>(buffer, mtx, opacity);
}

void path_renderer::render_rgb24(rendering_buffer& buffer, const trans_affine& mtx, double opacity)
{
    // This format has no alpha channel, so the drawing is blended onto the colours already in the
    // buffer.
    render<pixfmt_rgb24>(buffer, mtx, opacity);
}

} // namespace agg::svg
