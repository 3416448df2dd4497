#pragma once
// The path list of an SVG drawing and its attribute machinery: one AGG path
// storage holds the vertices of every path, each path starts at the index in
// its attribute record, and the records are kept in document order. The
// reader builds it through the attribute stack (push, change, pop) and the
// path commands; render() draws it anti-aliased into a pixel buffer.
//
// Errors throw agg::svg::exception with the reader's texts ("end_path : The
// path was not begun", "pop_attr : Attribute stack is empty", "cur_attr :
// Attribute stack is empty", ...). Gradient fills and strokes are painted
// through the gradient list; an unknown gradient paints nothing.
//
// Caps: at most max_paths paths and max_vertices vertices; beyond them the
// reader throws "path_renderer: Too many paths" / "path_renderer: Too many
// vertices". Not thread-safe; one renderer per document.
#include "gui/graphics/svg/SvgGradient.h"
#include "gui/graphics/svg/SvgPathAttributes.h"

#include <agg2/agg_array.h>
#include <agg2/agg_basics.h>
#include <agg2/agg_color_rgba.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_trans_affine.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace agg::svg {

class path_tokenizer;

class path_renderer
{
public:
    using attr_storage = pod_bvector<path_attributes, 6>; // blocks of 64 records

    static constexpr std::size_t max_paths = 50000;
    static constexpr std::size_t max_vertices = 2000000;
    // Vertices one render hands to the rasteriser at most, after flattening
    // and stroking; the rest of the drawing is left out.
    static constexpr std::size_t max_render_vertices = 8000000;
    // The pixels one render paints at most, as a multiple of the buffer's
    // (each fill and stroke counts the box it covers); the rest of the
    // drawing is left out.
    static constexpr unsigned max_render_overdraw = 256;

    path_renderer();
    ~path_renderer();
    path_renderer(const path_renderer&) = delete;
    path_renderer& operator=(const path_renderer&) = delete;

    // Empties paths, records, stack and gradients.
    void remove_all();

    // ---- paths -----------------------------------------------------------
    // Pushes a copy of the current attributes for a new path.
    void begin_path();
    // Stores the current attributes as the new path's record and pops them.
    void end_path();
    // Reads path data into the open path (commands M..A, Z).
    void parse_path(path_tokenizer& tok);
    // Drops the open path's record (after a failed read); its vertices stay
    // in the storage, unreferenced.
    void abort_path();

    void move_to(double x, double y, bool rel = false);
    void line_to(double x, double y, bool rel = false);
    void hline_to(double x, bool rel = false);
    void vline_to(double y, bool rel = false);
    void curve3(double x1, double y1, double x, double y, bool rel = false);
    void curve3(double x, double y, bool rel = false); // smooth: reflected control point
    void curve4(double x1, double y1, double x2, double y2, double x, double y, bool rel = false);
    void curve4(double x2, double y2, double x, double y, bool rel = false); // smooth
    void arc_to(double rx, double ry, double angle_deg, bool large_arc_flag, bool sweep_flag,
                double x, double y, bool rel = false);
    void close_subpath();

    // ---- attribute stack -------------------------------------------------
    void push_attr();
    void pop_attr();
    // The top of the stack (throws when it is empty).
    path_attributes& cur_attr();
    std::size_t attr_stack_size() const { return attr_stack_.size(); }

    void fill(const rgba8& c);
    void fill_none();
    void fill_gradient(std::string_view id);
    void fill_opacity(double op);
    void even_odd(bool flag);
    void stroke(const rgba8& c);
    void stroke_none();
    void stroke_gradient(std::string_view id);
    void stroke_opacity(double op);
    void stroke_width(double w);
    void line_join(line_join_e join);
    void line_cap(line_cap_e cap);
    void miter_limit(double ml);
    // The current transform, to be combined with an element's own.
    trans_affine& transform();

    // ---- gradients -------------------------------------------------------
    // The gradients in order of definition and the one being defined.
    gradient_list& gradients() { return gradients_; }
    const gradient_list& gradients() const { return gradients_; }

    // ---- results -------------------------------------------------------------
    std::size_t path_count() const { return attr_storage_.size(); }
    const path_attributes& path_attr(std::size_t i) const { return attr_storage_[unsigned(i)]; }
    path_storage& storage() { return storage_; }
    const path_storage& storage() const { return storage_; }

    // The smallest rectangle holding every vertex of every path after its
    // transform; false without vertices. Any vertex that is not finite (or
    // that its transform takes out of the finite range) makes the box
    // not finite: x1, y1, x2, y2 are then NaN and the result is true.
    bool bounding_rect(double* x1, double* y1, double* x2, double* y2) const;

    // Draws every path through `mtx` (after its own transform) into
    // `buffer`, clipped to it. `opacity` scales the alpha of solid fills and
    // strokes. The 32-bit form writes red, green, blue, alpha (not
    // premultiplied); the 24-bit form red, green, blue. A path whose control
    // points are not finite, or span more than 100000 pixels, is not drawn
    // (its curves could not be flattened in bounded time); a stroke is at most
    // 100000 pixels wide. One render draws at most max_render_vertices
    // flattened vertices (curves, strokes and joins of wide strokes multiply
    // the stored ones) and paints at most max_render_overdraw times the
    // buffer's pixels: the paths and parts of paths beyond are not drawn.
    void render_rgba32(rendering_buffer& buffer, const trans_affine& mtx, double opacity);
    void render_rgb24(rendering_buffer& buffer, const trans_affine& mtx, double opacity);

private:
    template <class PixelFormat>
    void render(rendering_buffer& buffer, const trans_affine& mtx, double opacity);
    void check_vertices() const;
    // Starts a sub-path at the current point when the last one was closed.
    void ensure_subpath();
    void add_curve3(double x1, double y1, double x, double y);
    void add_curve4(double x1, double y1, double x2, double y2, double x, double y);

    enum class segment
    {
        other,
        quadratic,
        cubic
    };

    // The rasteriser, scanline and converters, kept for every path and render.
    struct drawing_tools;

    path_storage storage_;
    std::unique_ptr<drawing_tools> tools_;
    attr_storage attr_storage_;
    attr_storage attr_stack_;
    bool path_open_ = false;
    // The pen: current point, start of the sub-path, the last control point
    // and the kind of the last segment (for the smooth curves).
    double cur_x_ = 0, cur_y_ = 0, start_x_ = 0, start_y_ = 0, ctrl_x_ = 0, ctrl_y_ = 0;
    segment last_segment_ = segment::other;
    bool closed_ = false;
    bool has_point_ = false;
    gradient_list gradients_;
};

} // namespace agg::svg
