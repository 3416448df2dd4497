/*
 * Reads SVG text or bare path data into a list of paths and draws that list into a bitmap. parse
 * replaces the whole document, whereas parsePathData adds one path under the current attributes;
 * both feed the same tokenizer and path renderer and turn the reader's exceptions into
 * korr::Exception. render takes its source area from box, fits it into the target with one
 * transform and lets the path renderer draw through a buffer laid over the bitmap's own pixels.
 */
#include "gui/graphics/SvgDocument.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/svg/SvgException.h"
#include "gui/graphics/svg/SvgParser.h"
#include "gui/graphics/svg/SvgPathRenderer.h"
#include "gui/graphics/svg/SvgPathTokenizer.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/rawbmp.h>

#include <cmath>

namespace korr::gui::wx {

namespace {

Exception svgError(const std::exception& e)
{
    return Exception(String::fromUtf8(std::string_view(e.what())));
}

void checkSvgTextSize(std::size_t size)
{
    if (size > SvgDocument::kMaxTextBytes)
        throw Exception(translate("SVG text too large"));
}

// The rendering buffer over a bitmap's pixel rows, whichever way they run.
template <class PixelData>
bool attachSvgRows(PixelData& data, agg::rendering_buffer& buffer)
{
    if (!data)
        return false;
    typename PixelData::Iterator it(data);
    auto* first = reinterpret_cast<agg::int8u*>(it.m_ptr);
    // The iterator starts at the top row. With a stride of -400 and 100 rows, the lowest address
    // lies 39600 bytes before it.
    const int stride = data.GetRowStride();
    const int height = data.GetHeight();
    // AGG takes the lowest address and a negative stride for bottom-up rows.
    agg::int8u* lowest = stride < 0 ? first + std::ptrdiff_t(stride) * (height - 1) : first;
    buffer.attach(lowest, unsigned(data.GetWidth()), unsigned(height), stride);
    return true;
}

} // namespace

SvgDocument::SvgDocument()
    : tokenizer_(std::make_unique<agg::svg::path_tokenizer>()),
      paths_(std::make_unique<agg::svg::path_renderer>())
{
    // The level that bare path data is read with; popAttributes refuses to remove it.
    paths_->push_attr();
}

SvgDocument::~SvgDocument() = default;

void SvgDocument::clear()
{
    paths_->remove_all();
    paths_->push_attr();
    tokenizer_->reset();
    viewBox_ = wxRect2DDouble(0, 0, 0, 0);
    source_.clear();
    title_.clear();
    widthMm_ = heightMm_ = 0.0;
}

void SvgDocument::parse(std::string_view utf8)
{
    checkSvgTextSize(utf8.size());
    // A copy first: the text may be this document's own source text.
    std::string text(utf8);
    clear();
    agg::svg::parser reader(*paths_, *tokenizer_);
    try {
        reader.parse(text);
    } catch (const agg::svg::exception& e) {
        // The reader may have added paths before it failed; this second clear drops them, so no
        // half-read picture stays.
        clear();
        throw svgError(e);
    }
    // The view box, sizes, title and source are taken over only after the whole text was read.
    viewBox_ = wxRect2DDouble(reader.x(), reader.y(), reader.width(), reader.height());
    widthMm_ = reader.width_mm();
    heightMm_ = reader.height_mm();
    title_ = reader.title();
    source_ = std::move(text);
}

void SvgDocument::parse(const String& text)
{
    // Whatever toUtf8 returns lives until this call is over, so the view into it stays valid.
    parse(std::string_view(text.toUtf8()));
}

void SvgDocument::parsePathData(std::string_view pathData)
{
    checkSvgTextSize(pathData.size());
    paths_->begin_path();
    try {
        tokenizer_->set_path_str(pathData);
        paths_->parse_path(*tokenizer_);
        tokenizer_->reset();
        paths_->end_path();
    } catch (const agg::svg::exception& e) {
        // The tokenizer is reset on both ways out, so the rest of a refused string cannot reach
        // the next path.
        tokenizer_->reset();
        paths_->abort_path();
        throw svgError(e);
    }
}

void SvgDocument::parsePathData(const String& pathData)
{
    parsePathData(std::string_view(pathData.toUtf8()));
}

void SvgDocument::setPathData(std::string_view pathData, const wxColour& colour)
{
    // The colour is set on a level of its own, so it fills this path only and the caller's
    // attributes return afterwards.
    pushAttributes();
    setFillColour(colour);
    try {
        parsePathData(pathData);
    } catch (...) {
        // Without this pop a refused path would leave its level on the stack, and later paths
        // would take its colour.
        popAttributes();
        throw;
    }
    popAttributes();
}

void SvgDocument::setPathData(const String& pathData, const wxColour& colour)
{
    setPathData(std::string_view(pathData.toUtf8()), colour);
}

void SvgDocument::pushAttributes()
{
    paths_->push_attr();
}

void SvgDocument::setFillColour(const wxColour& colour)
{
    paths_->fill(agg::rgba8(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()));
}

void SvgDocument::popAttributes()
{
    // The default level stays for the next path data.
    if (paths_->attr_stack_size() <= 1)
        throw Exception(String("pop_attr : Attribute stack is empty"));
    paths_->pop_attr();
}

wxRect2DDouble SvgDocument::box() const
{
    // One zero side is enough to ignore the view box: 16 x 0 falls back to the bounds of the
    // paths.
    if (viewBox_.m_width != 0.0 && viewBox_.m_height != 0.0)
        return viewBox_;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!paths_->bounding_rect(&x1, &y1, &x2, &y2))
        return wxRect2DDouble(0, 0, 0, 0);
    return wxRect2DDouble(x1, y1, x2 - x1, y2 - y1);
}

void SvgDocument::render(wxBitmap& bitmap, double opacity, const wxRect2DDouble& target)
{
    const wxRect2DDouble b = box();
    // Tested before the divisions below, which need finite, non-zero sides.
    if (!std::isfinite(b.m_x) || !std::isfinite(b.m_y) || !std::isfinite(b.m_width) ||
        !std::isfinite(b.m_height) || b.m_width == 0.0 || b.m_height == 0.0)
        return;
    if (!bitmap.IsOk())
        return;
    // The smaller ratio keeps the whole box inside the target. A 16 x 16 box in a 32 x 48 target
    // at 0, 0 gives min(2, 3) = 2.
    const double scale = std::min(target.m_width / b.m_width, target.m_height / b.m_height);
    if (!std::isfinite(scale))
        return;
    // Moves the centre of the scaled box onto the centre of the target. In the same example tx is
    // 16 - 16 = 0 and ty is 24 - 16 = 8, which leaves 8 pixels free above and below.
    const double tx = target.m_x + target.m_width / 2 - b.m_width * scale / 2 - b.m_x * scale;
    const double ty = target.m_y + target.m_height / 2 - b.m_height * scale / 2 - b.m_y * scale;
    agg::trans_affine mtx = agg::trans_affine_scaling(scale);
    // The translation must follow the scaling, because tx and ty are already in bitmap pixels.
    mtx *= agg::trans_affine_translation(tx, ty);

    agg::rendering_buffer buffer;
    if (bitmap.HasAlpha()) {
        // The buffer only points into these pixels, so data has to stay alive until the drawing is
        // done.
        wxAlphaPixelData data(bitmap);
        if (attachSvgRows(data, buffer))
            paths_->render_rgba32(buffer, mtx, opacity);
    } else {
        wxNativePixelData data(bitmap);
        if (attachSvgRows(data, buffer))
            paths_->render_rgb24(buffer, mtx, opacity);
    }
}

} // namespace korr::gui::wx
