#include "gui/graphics/SvgDocument.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/svg/SvgPathRenderer.h"
#include "gui/graphics/svg/SvgPathTokenizer.h"

#include <wx/bitmap.h>
#include <wx/colour.h>

namespace korr::gui::wx {

namespace {
[[noreturn]] void notImplemented()
{
    throw Exception(String("SvgDocument: not implemented"));
}
} // namespace

SvgDocument::SvgDocument()
    : tokenizer_(std::make_unique<agg::svg::path_tokenizer>()),
      paths_(std::make_unique<agg::svg::path_renderer>())
{}

SvgDocument::~SvgDocument() = default;

void SvgDocument::parse(std::string_view) { notImplemented(); }
void SvgDocument::parse(const String&) { notImplemented(); }
void SvgDocument::parsePathData(std::string_view) { notImplemented(); }
void SvgDocument::parsePathData(const String&) { notImplemented(); }
void SvgDocument::setPathData(std::string_view, const wxColour&) { notImplemented(); }
void SvgDocument::setPathData(const String&, const wxColour&) { notImplemented(); }
void SvgDocument::pushAttributes() { notImplemented(); }
void SvgDocument::setFillColour(const wxColour&) { notImplemented(); }
void SvgDocument::popAttributes() { notImplemented(); }
wxRect2DDouble SvgDocument::box() const { return viewBox_; }
void SvgDocument::render(wxBitmap&, double, const wxRect2DDouble&) { notImplemented(); }
void SvgDocument::clear() {}

} // namespace korr::gui::wx
