#pragma once
// The path list of an SVG drawing and its attribute machinery: one AGG path
// storage holds the vertices of every path, each path starts at the index in
// its attribute record, and the records are kept in document order. The
// reader builds it through the attribute stack (push, change, pop) and the
// path commands; render() draws it anti-aliased into a pixel buffer.
//
// Errors throw agg::svg::exception with the reader's texts ("end_path : The
// path was not begun", "pop_attr : Attribute stack is empty", "cur_attr :
// Attribute stack is empty", ...). Gradients are defined between
// start_gradient and end_gradient; a start while one is open and an end
// without one only print their diagnostics on the error output.
//
// Caps: at most max_paths paths and max_vertices vertices; beyond them the
// reader throws "path_renderer: Too many paths" / "path_renderer: Too many
// vertices". Not thread-safe; one renderer per document.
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
class gradient;

class path_renderer
{
public:
    using attr_storage = pod_bvector<path_attributes, 6>; // blocks of 64 records

    static constexpr std::size_t max_paths = 100000;
    static constexpr std::size_t max_vertices = 4000000;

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
    // Opens a linear or radial gradient definition (a previous unfinished one
    // stays as it is) and adds it to the gradient list.
    void start_gradient(bool radial);
    // An attribute of the open gradient ("id", "gradientTransform", "x1", ...).
    void gradient_attribute(std::string_view name, std::string_view value);
    // Adds a stop (offset clamped to 0..1) to the open gradient; "parse_gradient_stop()
    // outside of gradient tag!\n" when none is open.
    void add_gradient_stop(double offset, const rgba8& colour);
    // Closes the open gradient and fixes its geometry.
    void end_gradient();
    bool in_gradient() const;
    std::size_t gradient_count() const { return gradients_.size(); }
    // The gradient at `index` in order of definition, and the first with `id`.
    const gradient* gradient_at(std::size_t index) const;
    const gradient* find_gradient(std::string_view id) const;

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
    // premultiplied); the 24-bit form red, green, blue.
    void render_rgba32(rendering_buffer& buffer, const trans_affine& mtx, double opacity);
    void render_rgb24(rendering_buffer& buffer, const trans_affine& mtx, double opacity);

private:
    template <class PixelFormat>
    void render(rendering_buffer& buffer, const trans_affine& mtx, double opacity);
    void check_vertices();
    void reflect_last(double& x, double& y, unsigned curve_cmd);

    path_storage storage_;
    attr_storage attr_storage_;
    attr_storage attr_stack_;
    bool path_open_ = false;
    unsigned last_curve_cmd_ = path_cmd_stop;
    std::vector<std::unique_ptr<gradient>> gradients_;
    gradient* current_gradient_ = nullptr;
    std::string current_gradient_id_;
    bool gradient_open_ = false;
};

} // namespace agg::svg
