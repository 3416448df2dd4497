#pragma once
// An SVG picture: the vector icons and pictures of the toolkit. It is read
// once from SVG text (parse/load) or built from bare path data in one colour
// (parsePathData/setPathData, around pushAttributes/setFillColour/
// popAttributes), then drawn any number of times, anti-aliased, uniformly
// scaled and centred in a rectangle of a wxBitmap.
//
// The accepted SVG is a subset aimed at icons: shapes, paths, groups,
// transforms, solid colours, linear and radial gradients; "clipPath" content
// is not drawn; other elements are skipped (their children are still read).
// A refused text throws korr::Exception with the reader's message.
//
// Untrusted input: a text longer than kMaxTextBytes is refused ("SVG text too
// large"), and a drawing stops at path_renderer::max_paths (50000) paths and
// path_renderer::max_vertices (2000000) vertices ("path_renderer: Too many
// paths" / "path_renderer: Too many vertices"). Bounds that are not finite are
// reported as they are (NaN) and such a drawing draws nothing.
//
// Main thread only (it draws into wxBitmaps).
#include "core/foundation/base/String.h"

#include <wx/geometry.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class wxBitmap;
class wxColour;

namespace agg::svg {
class path_renderer;
class path_tokenizer;
} // namespace agg::svg

namespace korr::gui::wx {

class SvgDocument
{
public:
    // Largest SVG text (and path-data text) read, in bytes.
    static constexpr std::size_t kMaxTextBytes = 4 * 1024 * 1024;

    // An empty document: zero bounds, no paths, one default attribute level
    // for bare path data.
    SvgDocument();
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // Reads a whole SVG text (UTF-8, or a String), replacing the view box
    // with the one of the root "svg" element (zero without one) and keeping
    // the text. Throws korr::Exception with the reader's message; the
    // document is then empty.
    void parse(std::string_view utf8);
    void parse(const String& text);
    void parse(const std::string& utf8) { parse(std::string_view(utf8)); }
    void parse(const char* utf8) { parse(std::string_view(utf8)); }
    void load(std::string_view utf8) { parse(utf8); }
    void load(const String& text) { parse(text); }
    void load(const std::string& utf8) { parse(std::string_view(utf8)); }
    void load(const char* utf8) { parse(std::string_view(utf8)); }

    // Reads one path-data string ("m 5,7 3,3 3,-3 z") as one more path with
    // the current attributes. On an error the path is dropped and the
    // korr::Exception carries the reader's message.
    void parsePathData(std::string_view pathData);
    void parsePathData(const String& pathData);
    void parsePathData(const std::string& pathData) { parsePathData(std::string_view(pathData)); }
    void parsePathData(const char* pathData) { parsePathData(std::string_view(pathData)); }
    // The same, filled with `colour` (its alpha included).
    void setPathData(std::string_view pathData, const wxColour& colour);
    void setPathData(const String& pathData, const wxColour& colour);
    void setPathData(const std::string& pathData, const wxColour& colour)
    {
        setPathData(std::string_view(pathData), colour);
    }
    void setPathData(const char* pathData, const wxColour& colour)
    {
        setPathData(std::string_view(pathData), colour);
    }

    // The attribute level that bare path data is read with.
    void pushAttributes();
    // Fill on, in `colour` (red, green, blue and alpha).
    void setFillColour(const wxColour& colour);
    // Throws korr::Exception "pop_attr : Attribute stack is empty" when only
    // the default level is left.
    void popAttributes();

    // The view box (x, y, width, height) as read or preset; zero when none.
    wxRect2DDouble viewBox() const { return viewBox_; }
    // Presets the view box (bare path data in a 16 x 16 box: 0, 0, 16, 16).
    void setViewBox(const wxRect2DDouble& box) { viewBox_ = box; }
    void setBounds(const wxRect2DDouble& box) { viewBox_ = box; }
    // The view box when its width and height are both non-zero, else the
    // bounding box of all paths after their transforms (empty without paths;
    // NaN when a transformed vertex is not finite).
    wxRect2DDouble box() const;
    wxRect2DDouble bounds() const { return box(); }

    // Draws the picture into `bitmap`, scaled uniformly by min(target width
    // / box width, target height / box height) and centred in `target`;
    // `opacity` (0..1) scales the alpha of solid fills and strokes, not of
    // gradients. 32-bit with alpha when the bitmap has alpha, else 24-bit;
    // the whole bitmap is the clip box. Draws nothing for a box with zero
    // or non-finite width or height, or an invalid bitmap.
    void render(wxBitmap& bitmap, double opacity, const wxRect2DDouble& target);
    void render(double opacity, wxBitmap& bitmap, const wxRect2DDouble& target)
    {
        render(bitmap, opacity, target);
    }

    // The text the document was read from (UTF-8); empty for path data.
    const std::string& sourceText() const { return source_; }
    // Character data of the "title" element.
    const std::string& title() const { return title_; }
    // The root's "width" and "height" in millimetres (0 when absent).
    double widthMm() const { return widthMm_; }
    double heightMm() const { return heightMm_; }

    // The path list and attributes, for drawing code and tests.
    const agg::svg::path_renderer& paths() const { return *paths_; }
    agg::svg::path_renderer& paths() { return *paths_; }

private:
    void clear();

    wxRect2DDouble viewBox_{0, 0, 0, 0};
    std::unique_ptr<agg::svg::path_tokenizer> tokenizer_;
    std::unique_ptr<agg::svg::path_renderer> paths_;
    std::string source_;
    std::string title_;
    double widthMm_ = 0.0;
    double heightMm_ = 0.0;
};

} // namespace korr::gui::wx
