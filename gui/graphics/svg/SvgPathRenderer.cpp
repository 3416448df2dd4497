#include "gui/graphics/svg/SvgPathRenderer.h"

#include "gui/graphics/svg/SvgException.h"
#include "gui/graphics/svg/SvgPathTokenizer.h"

namespace agg::svg {

class gradient
{};

namespace {
[[noreturn]] void notImplemented()
{
    throw exception("path_renderer: not implemented");
}
} // namespace

path_renderer::path_renderer() = default;
path_renderer::~path_renderer() = default;
void path_renderer::remove_all() { notImplemented(); }
void path_renderer::begin_path() { notImplemented(); }
void path_renderer::end_path() { notImplemented(); }
void path_renderer::parse_path(path_tokenizer&) { notImplemented(); }
void path_renderer::move_to(double, double, bool) { notImplemented(); }
void path_renderer::line_to(double, double, bool) { notImplemented(); }
void path_renderer::hline_to(double, bool) { notImplemented(); }
void path_renderer::vline_to(double, bool) { notImplemented(); }
void path_renderer::curve3(double, double, double, double, bool) { notImplemented(); }
void path_renderer::curve3(double, double, bool) { notImplemented(); }
void path_renderer::curve4(double, double, double, double, double, double, bool) { notImplemented(); }
void path_renderer::curve4(double, double, double, double, bool) { notImplemented(); }
void path_renderer::arc_to(double, double, double, bool, bool, double, double, bool) { notImplemented(); }
void path_renderer::close_subpath() { notImplemented(); }
void path_renderer::push_attr() { notImplemented(); }
void path_renderer::pop_attr() { notImplemented(); }
path_attributes& path_renderer::cur_attr() { notImplemented(); }
void path_renderer::fill(const rgba8&) { notImplemented(); }
void path_renderer::fill_none() { notImplemented(); }
void path_renderer::fill_gradient(std::string_view) { notImplemented(); }
void path_renderer::fill_opacity(double) { notImplemented(); }
void path_renderer::even_odd(bool) { notImplemented(); }
void path_renderer::stroke(const rgba8&) { notImplemented(); }
void path_renderer::stroke_none() { notImplemented(); }
void path_renderer::stroke_gradient(std::string_view) { notImplemented(); }
void path_renderer::stroke_opacity(double) { notImplemented(); }
void path_renderer::stroke_width(double) { notImplemented(); }
void path_renderer::line_join(line_join_e) { notImplemented(); }
void path_renderer::line_cap(line_cap_e) { notImplemented(); }
void path_renderer::miter_limit(double) { notImplemented(); }
trans_affine& path_renderer::transform() { notImplemented(); }
void path_renderer::start_gradient(bool) { notImplemented(); }
void path_renderer::gradient_attribute(std::string_view, std::string_view) { notImplemented(); }
void path_renderer::add_gradient_stop(double, const rgba8&) { notImplemented(); }
void path_renderer::end_gradient() { notImplemented(); }
bool path_renderer::in_gradient() const { return false; }
const gradient* path_renderer::gradient_at(std::size_t) const { return nullptr; }
const gradient* path_renderer::find_gradient(std::string_view) const { return nullptr; }
bool path_renderer::bounding_rect(double*, double*, double*, double*) const { return false; }
void path_renderer::render_rgba32(rendering_buffer&, const trans_affine&, double) { notImplemented(); }
void path_renderer::render_rgb24(rendering_buffer&, const trans_affine&, double) { notImplemented(); }

} // namespace agg::svg
