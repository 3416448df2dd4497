#pragma once
// The reader of SVG text: walks the XML element tree (core's event reader)
// and builds the paths, attributes and gradients of a path_renderer.
//
// Elements: svg (viewBox as four blank-separated numbers, width and height as
// lengths in millimetres), g, path (d), rect, circle, ellipse, line,
// polyline, polygon, linearGradient, radialGradient, stop, clipPath (its
// content is not drawn), title (its text is kept); any other element is
// skipped while its children are still read. Presentation attributes apply
// as attributes or inside "style". Names and keywords are case-sensitive.
//
// The first error stops the reading with agg::svg::exception; malformed XML
// gives "<fault> at line <l>, column <c>". Not thread-safe.
#include <agg2/agg_color_rgba.h>
#include <agg2/agg_trans_affine.h>

#include <string>
#include <string_view>

namespace agg::svg {

class path_renderer;
class path_tokenizer;

// A colour value: "#rgb", "#rrggbb", "rgb(r, g, b)", "rgba(r, g, b, a)"
// (each number 0..255, or a percentage; alpha 0..1), "none" (transparent
// black) or one of the 147 SVG colour keywords; anything else throws
// "parse_color: Invalid color name '%s'".
rgba8 parse_color(std::string_view text);
// A transform list ("translate(4 2) rotate(30)"); the rightmost function
// applies to the coordinates first.
trans_affine parse_transform(std::string_view text);
// A length of the root element in millimetres ("48" is 48 x 0.35277778).
double parse_length_mm(std::string_view text);
// The number of colour keywords, for tests.
unsigned colour_keyword_count();

class parser
{
public:
    // Longest text of a "title" element kept.
    static constexpr std::size_t max_title = 1024;

    parser(path_renderer& path, path_tokenizer& tok) : path_(path), tokenizer_(tok) {}

    // Reads `utf8` into the path renderer (which the caller has emptied).
    void parse(std::string_view utf8);

    // The root's view box (zero where not read).
    double x() const { return x_; }
    double y() const { return y_; }
    double width() const { return width_; }
    double height() const { return height_; }
    // The root's width and height in millimetres (0 when not given).
    double width_mm() const { return width_mm_; }
    double height_mm() const { return height_mm_; }
    const std::string& title() const { return title_; }

private:
    friend class parser_events;

    path_renderer& path_;
    path_tokenizer& tokenizer_;
    double x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    double width_mm_ = 0, height_mm_ = 0;
    std::string title_;
};

} // namespace agg::svg
