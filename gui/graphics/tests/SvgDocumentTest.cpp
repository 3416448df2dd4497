/*
 * Feeds SVG documents and bare path data to SvgDocument and compares what ends up in its path
 * renderer: vertices, drawing attributes, gradients and error messages. Small helpers turn
 * vertices, colours and exceptions into strings, so that one table row can hold an input with its
 * result and a failure prints readably. The tables give each row a fresh document or value, so no
 * row depends on the one before it. Where a test uses one document several times, it does so to
 * show that a new parse replaces the old content or that an error leaves the document usable.
 */
#include "gui/graphics/SvgDocument.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/svg/SvgException.h"
#include "gui/graphics/svg/SvgParser.h"
#include "gui/graphics/svg/SvgPathRenderer.h"
#include "gui/graphics/svg/SvgPathTokenizer.h"

#include <agg2/agg_conv_curve.h>
#include <gtest/gtest.h>
#include <wx/colour.h>

#include <cmath>
#include <string>
#include <vector>

using korr::gui::wx::SvgDocument;

namespace svg_document_parse_tests {

// One vertex of the storage: 'M', 'L', 'Q' (quadratic control or end), 'C'
// (cubic control or end) or 'Z' (close), with its coordinates.
struct Vertex
{
    char cmd;
    double x, y;
};

// Collects the vertices of a single path. All paths lie one after another in the same storage, so
// reading begins at the index kept with the path's attributes and ends at the first stop command.
// Closing is tested with agg::is_close() and not by comparison, because AGG encodes it as an
// end-of-polygon command with flag bits.
std::vector<Vertex> pathVertices(const agg::svg::path_renderer& paths, std::size_t path)
{
    std::vector<Vertex> out;
    const agg::path_storage& storage = paths.storage();
    for (unsigned i = paths.path_attr(path).index; i < storage.total_vertices(); ++i) {
        double x, y;
        const unsigned cmd = storage.vertex(i, &x, &y);
        // Without this break the vertices of all later paths would be added too.
        if (agg::is_stop(cmd))
            break;
        if (agg::is_move_to(cmd))
            out.push_back({'M', x, y});
        else if (cmd == agg::path_cmd_line_to)
            out.push_back({'L', x, y});
        else if (cmd == agg::path_cmd_curve3)
            out.push_back({'Q', x, y});
        else if (cmd == agg::path_cmd_curve4)
            out.push_back({'C', x, y});
        else if (agg::is_close(cmd))
            out.push_back({'Z', 0, 0});
    }
    return out;
}

// Writes the vertices as text such as "M1,2 L3,4 Z". %g keeps six significant digits, so
// 65.191502449 appears as 65.1915 and the expected strings must be rounded in the same way.
std::string describe(const std::vector<Vertex>& vertices)
{
    std::string text;
    // A number printed with %g takes at most 13 characters here, so the letter, two numbers,
    // comma, space and terminator fit easily.
    char part[64];
    for (const Vertex& v : vertices) {
        if (v.cmd == 'Z')
            std::snprintf(part, sizeof part, "Z ");
        else
            std::snprintf(part, sizeof part, "%c%g,%g ", v.cmd, v.x, v.y);
        text += part;
    }
    // Each part ends in a space, and the last one has to go. pop_back() on an empty string is
    // undefined, and a path without vertices does give one.
    if (!text.empty())
        text.pop_back();
    return text;
}

// "#rrggbbaa", so that colours compare and print.
std::string hexColour(const agg::rgba8& c)
{
    // The '#', eight hex digits and the terminator need 10 characters.
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return text;
}

// Wraps elements in a root whose view box is 16 by 16, so the body can be given without a root tag
// of its own.
std::string svg(const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">" + body + "</svg>";
}

// Runs the action and returns the text of the error it throws. Errors of the renderer's own type
// get a prefix, so a comparison also shows which type came out: calls on SvgDocument are expected
// to give the bare message, calls on the renderer the prefixed one. Other exception types pass
// through and fail the test.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const korr::Exception& e) {
        return e.message().toUtf8();
    } catch (const agg::svg::exception& e) {
        return std::string("agg::svg::exception: ") + e.what();
    }
    return "(no error)";
}

// ---------------------------------------------------------------------------
// Path data
// ---------------------------------------------------------------------------

TEST(SvgPathData, CommandsAndTheirRepeatRules)
{
    struct Case
    {
        const char* data;
        const char* vertices;
    };
    // Some rows worked out: in "m 1 2 3 4 1 1" the pairs after the first become relative lines,
    // 1+3,2+4 = 4,6 and then 5,7. A minus sign or a second decimal point starts a new number, so
    // "M0.5.5" is the point 0.5,0.5. For S and T the first control point is the previous one
    // mirrored at the current point: control 2,2 mirrored at 3,3 gives 4,4, and 1,1 mirrored at
    // 2,0 gives 3,-1.
    const Case cases[] = {
        {"M 1,2 3,4", "M1,2 L3,4"},
        {"m 1 2 3 4 1 1", "M1,2 L4,6 L5,7"},
        {"M1-2", "M1,-2"},
        {"M0.5.5", "M0.5,0.5"},
        {"M1e1 2E-1", "M10,0.2"},
        {"M0 0 H5 V5 h-2 v-1", "M0,0 L5,0 L5,5 L3,5 L3,4"},
        {"M0 0 L 1 1 2 2", "M0,0 L1,1 L2,2"},
        {"M0 0 l 1 1 1 1", "M0,0 L1,1 L2,2"},
        // Numbers before any command letter are relative lines.
        {"10 20", "M0,0 L10,20"},
        {"M0,0 C1,1 2,2 3,3 S5,5 6,6", "M0,0 C1,1 C2,2 C3,3 C4,4 C5,5 C6,6"},
        {"M0,0 c1,1 2,2 3,3 s2,2 3,3", "M0,0 C1,1 C2,2 C3,3 C4,4 C5,5 C6,6"},
        // A smooth cubic after a line starts its control at the current point.
        {"M0,0 L2,0 S3,1 4,0", "M0,0 L2,0 C2,0 C3,1 C4,0"},
        {"M0 0 Q1 1 2 0 T4 0", "M0,0 Q1,1 Q2,0 Q3,-1 Q4,0"},
        {"M0 0 q1 1 2 0 t2 0", "M0,0 Q1,1 Q2,0 Q3,-1 Q4,0"},
        {"M0 0 L1 0 T3 0", "M0,0 L1,0 Q1,0 Q3,0"},
        // After a close the pen is back at the sub-path's start.
        {"M1 1 L2 1 Z l1 0", "M1,1 L2,1 Z M1,1 L2,1"},
        {"M1 1 L2 1 z m1 1", "M1,1 L2,1 Z M2,2"},
        // An arc with a zero radius is a line; to the current point it is nothing.
        {"M0 0 A0 5 0 0 1 10 0", "M0,0 L10,0"},
        {"M0 0 A5 5 0 0 1 0 0", "M0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        SvgDocument doc;
        doc.parsePathData(c.data);
        // The data makes one path however many sub-paths it contains.
        ASSERT_EQ(doc.paths().path_count(), 1u);
        EXPECT_EQ(describe(pathVertices(doc.paths(), 0)), c.vertices);
    }
}

TEST(SvgPathData, ArcsEndAtTheirEndPointOnTheSweepSide)
{
    struct Case
    {
        const char* data;
        double endX, endY;
        // Where the middle of the arc lies (y grows downwards: sweep 1 runs
        // clockwise on the screen).
        double midX, midY;
    };
    // The first row is a half circle of radius 5 around 5,0, whose middle is therefore 5,-5. In
    // the last row the centre lies sqrt(100 - 25) = 8.660254 above the chord, and the far side of
    // the circle another 10 beyond it, which gives y = -18.660254.
    const Case cases[] = {
        {"M0 0 A5 5 0 0 1 10 0", 10, 0, 5, -5},
        {"M0 0 A5 5 0 0 0 10 0", 10, 0, 5, 5},
        {"M0 0 a5 5 0 0 0 10 0", 10, 0, 5, 5},
        // Radii too small to reach the end point are scaled up.
        {"M0 0 A1 1 0 0 1 10 0", 10, 0, 5, -5},
        {"M0 0 A5 5 0 1 1 0 10", 0, 10, 5, 5},
        // A large arc of a circle through both points goes the long way round.
        {"M0 0 A10 10 0 1 1 10 0", 10, 0, 5, -18.660254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        SvgDocument doc;
        doc.parsePathData(c.data);
        const std::vector<Vertex> v = pathVertices(doc.paths(), 0);
        // An arc is stored as cubic curves, so the least there can be is a move and the three
        // points of one curve.
        ASSERT_GE(v.size(), 4u);
        EXPECT_EQ(v.back().cmd, 'C');
        // The end must be the point from the path data itself. An end computed with sine and
        // cosine could be slightly off, and whatever is drawn next would start from there.
        EXPECT_DOUBLE_EQ(v.back().x, c.endX);
        EXPECT_DOUBLE_EQ(v.back().y, c.endY);
        // The arc's flattened middle: close to the circle's point halfway.
        agg::conv_curve<agg::path_storage> curve(doc.paths().storage());
        // A larger scale makes AGG cut the curves into shorter lines, which brings one of the
        // vertices close to the middle of the arc.
        curve.approximation_scale(100);
        curve.rewind(doc.paths().path_attr(0).index);
        // Starts far above any distance in the table, so that the first vertex already replaces
        // it.
        double x, y, best = 1e9;
        while (!agg::is_stop(curve.vertex(&x, &y)))
            best = std::min(best, std::hypot(x - c.midX, y - c.midY));
        // The flattened curve need not have a vertex exactly halfway, hence the tolerance. An arc
        // on the wrong side would miss by far more.
        EXPECT_LT(best, 0.1);
    }
}

TEST(SvgPathData, ErrorsDropThePathAndKeepTheDocumentUsable)
{
    struct Case
    {
        const char* data;
        const char* message;
    };
    // The errors come from two places. The tokenizer refuses characters it cannot read at all,
    // such as '#' or a minus sign without digits, while letters like F and p get through it and
    // are refused by the path parser. A missing number is reported by what stands in its place: "M
    // 0" simply ends, whereas in "M 0 L 1 1" another command follows.
    const Case cases[] = {
        {"M 0 0 F 1 1", "parse_path: Invalid Command F"},
        {"M 0 0 p 1 1", "parse_path: Invalid Command p"},
        {"M 0", "parse_path: Unexpected end of path"},
        {"M 0 L 1 1", "parse_path: Command M: bad or missing parameters"},
        {"M 0 0 Z 1", "parse_path: Command Z: bad or missing parameters"},
        {"M 0 0 # 1", "path_tokenizer::next : Invalid Character #"},
        {"M 0 0 L - 1", "path_tokenizer::next : Invalid Character -"},
        {"M 0 0 L 1 x", "path_tokenizer::next : Invalid Character x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        SvgDocument doc;
        EXPECT_EQ(messageOf([&] { doc.parsePathData(c.data); }), c.message);
        // The path had already been started when the error came, so it must be taken out again.
        EXPECT_EQ(doc.paths().path_count(), 0u);
        // The same document then accepts good data, and the attribute stack is at one level and
        // has not grown from the failed attempt.
        doc.parsePathData("M 1 1 2 2");
        EXPECT_EQ(doc.paths().path_count(), 1u);
        EXPECT_EQ(doc.paths().attr_stack_size(), 1u);
    }
}

TEST(SvgPathData, BarePathTakesTheColourOfItsAttributeLevel)
{
    SvgDocument doc;
    doc.setViewBox(wxRect2DDouble(0, 0, 16, 16));
    // The fill colour set next belongs to this level and goes away with popAttributes().
    doc.pushAttributes();
    doc.setFillColour(wxColour(10, 20, 30, 40));
    doc.parsePathData("m 5,7 3,3 3,-3 z");
    doc.popAttributes();
    // The colour given here is for this path alone. It does not carry over to the next one, which
    // comes out in opaque black.
    doc.setPathData("M 0 0 1 1", wxColour(1, 2, 3));
    doc.parsePathData("M 0 0 1 1");
    // Each of the three calls adds a path; none replaces what was there.
    ASSERT_EQ(doc.paths().path_count(), 3u);
    EXPECT_EQ(hexColour(doc.paths().path_attr(0).fill_color),
              hexColour(agg::rgba8(10, 20, 30, 40)));
    // A wxColour made from three components is opaque, so the alpha is 255.
    EXPECT_EQ(hexColour(doc.paths().path_attr(1).fill_color), hexColour(agg::rgba8(1, 2, 3, 255)));
    EXPECT_EQ(hexColour(doc.paths().path_attr(2).fill_color), hexColour(agg::rgba8(0, 0, 0, 255)));
    // Bare path data is not a document, so no source text is kept for it.
    EXPECT_EQ(doc.sourceText(), "");
    // The one pushed level has been popped already, so one more pop is an error.
    EXPECT_EQ(messageOf([&] { doc.popAttributes(); }), "pop_attr : Attribute stack is empty");
}

// ---------------------------------------------------------------------------
// Documents: errors
// ---------------------------------------------------------------------------

TEST(SvgDocumentParse, ErrorTextsAreTheReadersOwn)
{
    struct Case
    {
        std::string text;
        const char* message;
    };
    // Messages must match to the character, down to the newline that ends the gradient stop
    // message. A few rows fix the order of the checks. A width of 0 is valid, so '0' with '-2'
    // reports the height. One coordinate is "too few" although it is odd as well, and three are
    // reported as odd. For XML errors the text also carries line and column.
    const Case cases[] = {
        {svg("<path d='M0 0'><path d='M1 1'/></path>"), "start_element: Nested path"},
        {svg("<rect width='-1' height='2'/>"), "parse_rect: Invalid width: -1.000000"},
        {svg("<rect width='2' height='-2.5'/>"), "parse_rect: Invalid height: -2.500000"},
        {svg("<rect width='0' height='-2'/>"), "parse_rect: Invalid height: -2.000000"},
        {svg("<ellipse rx='-1' ry='1'/>"), "parse_ellipse: Invalid x-radius: -1.000000"},
        {svg("<ellipse rx='1' ry='-3'/>"), "parse_ellipse: Invalid y-radius: -3.000000"},
        {svg("<polygon points=''/>"), "parse_poly: Too few coordinates"},
        {svg("<polyline points='1'/>"), "parse_poly: Too few coordinates"},
        {svg("<polygon points='1,2 3'/>"), "parse_poly: Odd number of coordinates"},
        {svg("<path fill='bogus' d='M0 0'/>"), "parse_color: Invalid color name 'bogus'"},
        {svg("<path fill='aliceblueandmuchlonger1' d=''/>"),
         "parse_color: Invalid color name 'aliceblueandmuchlonger1'"},
        {svg("<path fill='Red' d=''/>"), "parse_color: Invalid color name 'Red'"},
        {svg("<g transform='translate 1 2'/>"), "parse_transform_args: Invalid syntax"},
        {svg("<g transform='scale(1'/>"), "parse_transform_args: Invalid syntax"},
        {svg("<g transform='translate(1 2 3)'/>"), "parse_transform_args: Too many arguments"},
        {svg("<g transform='matrix(1 0 0 1 0)'/>"), "parse_matrix: Invalid number of arguments"},
        {svg("<g transform='rotate(30 10)'/>"), "parse_rotate: Invalid number of arguments"},
        {svg("<g transform='rotate()'/>"), "parse_rotate: Invalid number of arguments"},
        {svg("<path d='M 0 0 F 1 1'/>"), "parse_path: Invalid Command F"},
        {svg("<path d='M 0 0 L 1'/>"), "parse_path: Unexpected end of path"},
        {svg("<path d='M 0 0 C 1 1 Z'/>"), "parse_path: Command C: bad or missing parameters"},
        {svg("<path d='M 0 0 K'/>"), "path_tokenizer::next : Invalid Character K"},
        {svg("<polygon points='1 2 3 4 #'/>"), "path_tokenizer::next : Invalid Character #"},
        {svg("<stop offset='0'/>"), "parse_gradient_stop() outside of gradient tag!\n"},
        {svg("<linearGradient id='a'/><stop offset='0'/>"),
         "parse_gradient_stop() outside of gradient tag!\n"},
        {"<svg><g></svg>", "End tag does not match start tag (svg) at line 1, column 10"},
        {"<svg>\n<rect width='1' height='1'></svg>",
         "End tag does not match start tag (svg) at line 2, column 29"},
        {"<svg>\n  <path d='M0 0'", "Parse Failure at line 2, column 16"},
        {"<svg><path d='&foo;'/></svg>", "Unknown character reference at line 1, column 14"},
        {"", "(no error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SvgDocument doc;
        EXPECT_EQ(messageOf([&] { doc.parse(c.text); }), c.message);
        // Only the empty text is accepted, and the checks below are for refused ones.
        if (std::string(c.message) != "(no error)") {
            // A refused text leaves an empty document.
            EXPECT_EQ(doc.paths().path_count(), 0u);
            // The text is not kept either, so a failed document cannot be mistaken for a loaded
            // one.
            EXPECT_EQ(doc.sourceText(), "");
            // Most rows use the wrapper with its view box of 16, so a width of 0 shows that values
            // read before the error are dropped too.
            EXPECT_EQ(doc.viewBox().m_width, 0.0);
        }
    }
}

TEST(SvgDocumentParse, RendererStackErrors)
{
    // Works on the renderer directly, without a document around it, which is why the messages
    // below carry the prefix.
    agg::svg::path_renderer paths;
    EXPECT_EQ(messageOf([&] { paths.end_path(); }),
              "agg::svg::exception: end_path : The path was not begun");
    EXPECT_EQ(messageOf([&] { paths.cur_attr(); }),
              "agg::svg::exception: cur_attr : Attribute stack is empty");
    EXPECT_EQ(messageOf([&] { paths.pop_attr(); }),
              "agg::svg::exception: pop_attr : Attribute stack is empty");
    // An empty stack starts from a fresh record.
    paths.begin_path();
    // begin_path() needs no pushed attributes: the path gets a default record, and the stack is
    // still empty afterwards.
    paths.end_path();
    EXPECT_EQ(paths.path_count(), 1u);
    EXPECT_EQ(paths.attr_stack_size(), 0u);
    // The path was finished above, so a second end has nothing to close.
    EXPECT_EQ(messageOf([&] { paths.end_path(); }),
              "agg::svg::exception: end_path : The path was not begun");
}

TEST(SvgDocumentParse, UntrustedSizesAreCapped)
{
    SvgDocument doc;
    // One byte over the limit, the smallest size that must be refused.
    const std::string huge(SvgDocument::kMaxTextBytes + 1, ' ');
    EXPECT_EQ(messageOf([&] { doc.parse(huge); }), "SVG text too large");
    // Both ways of passing text in check the size.
    EXPECT_EQ(messageOf([&] { doc.parsePathData(huge); }), "SVG text too large");

    std::string many;
    // The loop includes max_paths itself and so makes one path too many. Elements without data are
    // enough, because each path element counts as a path.
    for (std::size_t i = 0; i <= agg::svg::path_renderer::max_paths; ++i)
        many += "<path/>";
    // The text itself stays within the byte limit; otherwise the other message would come first.
    EXPECT_EQ(messageOf([&] { doc.parse(svg(many)); }), "path_renderer: Too many paths");
}

// ---------------------------------------------------------------------------
// Documents: elements and attributes
// ---------------------------------------------------------------------------

TEST(SvgDocumentParse, PresentationAttributes)
{
    using agg::svg::path_attributes;
    struct Case
    {
        const char* element;
        // Applied to a default record to build the expected one, so a row names only what its
        // element changes.
        std::function<void(path_attributes&)> expect; // changes a fresh record
    };
    const std::string id63(63, 'i');
    // Opacities are limited to 0..1 and become the alpha: 0.5 x 255 = 127.5 is rounded to 128, -2
    // gives 0 and 1.5 gives 255. An attribute that appears twice is applied in order, so
    // stroke='blue' followed by 'none' leaves the colour blue but the stroke switched off. Unknown
    // keywords and a style entry without a colon change nothing, and a path inherits from its
    // group unless it sets the value itself.
    const Case cases[] = {
        {"<path d='M0 0'/>", [](path_attributes&) {}},
        {"<path fill-rule='nonzero'/>", [](path_attributes& a) { a.even_odd_flag = false; }},
        {"<path fill-rule='evenodd'/>", [](path_attributes&) {}},
        {"<path fill='none'/>", [](path_attributes& a) { a.fill_flag = false; }},
        {"<path fill='#00ff00'/>",
         [](path_attributes& a) {
             a.fill_color = {0, 255, 0, 255};
         }},
        {"<path fill='red' fill-opacity='0.5'/>",
         [](path_attributes& a) {
             a.fill_color = {255, 0, 0, 128};
         }},
        {"<path fill-opacity='-2'/>", [](path_attributes& a) { a.fill_color.a = 0; }},
        {"<path stroke='#f00' stroke-opacity='1.5'/>",
         [](path_attributes& a) {
             a.stroke_flag = true;
             a.stroke_color = {255, 0, 0, 255};
         }},
        {"<path stroke='blue' stroke='none'/>",
         [](path_attributes& a) {
             a.stroke_color = {0, 0, 255, 255};
         }},
        {"<path stroke-width='2.5px' stroke-miterlimit='7'/>",
         [](path_attributes& a) {
             a.stroke_width = 2.5;
             a.miter_limit = 7;
         }},
        {"<path stroke-linecap='round' stroke-linejoin='bevel'/>",
         [](path_attributes& a) {
             a.line_cap = agg::round_cap;
             a.line_join = agg::bevel_join;
         }},
        {"<path stroke-linecap='square' stroke-linejoin='round'/>",
         [](path_attributes& a) {
             a.line_cap = agg::square_cap;
             a.line_join = agg::round_join;
         }},
        {"<path stroke-linecap='odd' stroke-linejoin='odd'/>", [](path_attributes&) {}},
        {"<path style=' fill : #0000ff ; stroke:lime;stroke-width: 3;bogus'/>",
         [](path_attributes& a) {
             a.fill_color = {0, 0, 255, 255};
             a.stroke_flag = true;
             a.stroke_color = {0, 255, 0, 255};
             a.stroke_width = 3;
         }},
        {"<path fill='url(#grad)' stroke=\"url(#s)\"/>",
         [](path_attributes& a) {
             a.set_fill_gradient("grad");
             a.set_stroke_gradient("s");
             a.stroke_flag = true;
         }},
        {"<path fill='none' fill='url(#g)'/>",
         [](path_attributes& a) { a.set_fill_gradient("g"); }},
        {"<g fill='red' stroke-width='4'><path/></g>",
         [](path_attributes& a) {
             a.fill_color = {255, 0, 0, 255};
             a.stroke_width = 4;
         }},
        {"<g fill='red'><path fill='blue'/></g>",
         [](path_attributes& a) {
             a.fill_color = {0, 0, 255, 255};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        SvgDocument doc;
        doc.parse(svg(c.element));
        // A path element counts even without a d attribute, which most rows rely on.
        ASSERT_EQ(doc.paths().path_count(), 1u);
        const path_attributes& got = doc.paths().path_attr(0);
        // Starting from the defaults also catches side effects: a field the row does not mention
        // must have kept its default value.
        path_attributes want;
        c.expect(want);
        EXPECT_EQ(hexColour(got.fill_color), hexColour(want.fill_color));
        EXPECT_EQ(hexColour(got.stroke_color), hexColour(want.stroke_color));
        EXPECT_EQ(got.fill_flag, want.fill_flag);
        EXPECT_EQ(got.stroke_flag, want.stroke_flag);
        EXPECT_EQ(got.even_odd_flag, want.even_odd_flag);
        EXPECT_EQ(got.line_join, want.line_join);
        EXPECT_EQ(got.line_cap, want.line_cap);
        EXPECT_EQ(got.miter_limit, want.miter_limit);
        EXPECT_EQ(got.stroke_width, want.stroke_width);
        EXPECT_EQ(got.opacity, 1.0);
        // The reference is stored as the bare id, without url(#...).
        EXPECT_EQ(got.fill_gradient(), want.fill_gradient());
        EXPECT_EQ(got.stroke_gradient(), want.stroke_gradient());
        EXPECT_TRUE(got.transform.is_identity());
        // Levels opened for the element and its group must be closed again, leaving only one.
        EXPECT_EQ(doc.paths().attr_stack_size(), 1u);
    }
}

TEST(SvgDocumentParse, GradientReferencesAreCutAt63Characters)
{
    // One reference is exactly 63 characters long and the other 66. They end up equal, so ids that
    // differ only after the 63rd character are the same gradient to the reader.
    const std::string id63(63, 'a');
    SvgDocument doc;
    doc.parse(svg("<path fill='url(#" + id63 + "bcd)' stroke='url(#" + id63 + ")'/>"));
    EXPECT_EQ(doc.paths().path_attr(0).fill_gradient(), id63);
    EXPECT_EQ(doc.paths().path_attr(0).stroke_gradient(), id63);
}

TEST(SvgColours, Forms)
{
    struct Case
    {
        const char* text;
        agg::rgba8 colour;
    };
    // A three-digit colour doubles each digit, so #f80 is ff, 88, 00 or 255, 136, 0. Percentages
    // scale to 255 with rounding, which makes 50% 128, and components outside the range are
    // limited, so 300 becomes 255 and -5 becomes 0. The alpha may be a fraction or a percentage,
    // with the same result. Leading spaces are skipped.
    const Case cases[] = {
        {"#f80", {255, 136, 0, 255}},
        {"#ff8800", {255, 136, 0, 255}},
        {"#FF8800", {255, 136, 0, 255}},
        {"  #123456", {0x12, 0x34, 0x56, 255}},
        {"rgb(100%, 0, 50%)", {255, 0, 128, 255}},
        {"rgb(100%,0%,0%)", {255, 0, 0, 255}},
        {"rgb(255, 128, 0)", {255, 128, 0, 255}},
        {"rgb(300, -5, 0)", {255, 0, 0, 255}},
        {"rgba(0, 0, 255, 0.5)", {0, 0, 255, 128}},
        {"rgba(0, 0, 255, 50%)", {0, 0, 255, 128}},
        {"none", {0, 0, 0, 0}},
        {"red", {255, 0, 0, 255}},
        {" aliceblue", {240, 248, 255, 255}},
        {"darkseagreen", {143, 188, 143, 255}},
        {"gray", {128, 128, 128, 255}},
        {"grey", {128, 128, 128, 255}},
        {"yellowgreen", {154, 205, 50, 255}},
        {"lightgoldenrodyellow", {250, 250, 210, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hexColour(agg::svg::parse_color(c.text)), hexColour(c.colour));
    }
    // Guards the keyword table against lost or added entries, as the rows above try only a few
    // names.
    EXPECT_EQ(agg::svg::colour_keyword_count(), 147u);
    // Near misses: a keyword with one letter too many, one in the wrong case, the empty text and a
    // name beyond the end of the alphabet. Matching only the beginning of a name would accept
    // "redd".
    for (const char* bad : {"zzzzzzzzzzz", "Red", "", "redd", "lightgoldenrodyellowx"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(agg::svg::parse_color(bad), agg::svg::exception);
    }
}

TEST(SvgTransforms, FunctionsAndTheirOrder)
{
    struct Case
    {
        const char* text;
        double x, y;       // a point
        double outX, outY; // where the transform takes it
    };
    // With one argument translate() leaves y alone, while scale() uses it for both axes. rotate()
    // with three arguments turns around the given point: 11,10 lies 1 to the right of 10,10 and
    // moves to 1 below it, 10,11. The order shows in the two combined rows: 1 x 2 + 10 = 12
    // against (1 + 10) x 2 = 22. Text before a function name is skipped.
    const Case cases[] = {
        {"translate(10)", 1, 0, 11, 0},
        {"translate(10, -2)", 1, 0, 11, -2},
        {"scale(2)", 1, 1, 2, 2},
        {"scale(2 3)", 1, 1, 2, 3},
        {"rotate(90)", 1, 0, 0, 1},
        {"rotate(90 10 10)", 10, 10, 10, 10},
        {"rotate(90 10 10)", 11, 10, 10, 11},
        {"skewX(45)", 0, 1, 1, 1},
        {"skewY(45)", 1, 0, 1, 1},
        {"matrix(1 0 0 1 5 6)", 0, 0, 5, 6},
        {"matrix(2,0,0,2,0,0)", 1, 1, 2, 2},
        // The rightmost function applies first.
        {"translate(10,0) scale(2)", 1, 0, 12, 0},
        {"scale(2) translate(10,0)", 1, 0, 22, 0},
        {"translate(1e1-2)", 0, 0, 10, -2},
        {"  junk translate(1)", 0, 0, 1, 0},
        {"", 3, 4, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const agg::trans_affine t = agg::svg::parse_transform(c.text);
        double x = c.x, y = c.y;
        t.transform(&x, &y);
        // The rotations and skews go through trigonometric functions, so the results are compared
        // with a small tolerance.
        EXPECT_NEAR(x, c.outX, 1e-9);
        EXPECT_NEAR(y, c.outY, 1e-9);
    }
}

TEST(SvgTransforms, ElementTransformAppliesInsideTheInheritedOne)
{
    SvgDocument doc;
    doc.parse(svg("<g transform='translate(10 0)'><path transform='scale(2)' d='M1 0'/></g>"));
    // The point 1,0 is scaled to 2 by the path's own transform and then moved by the group to 12.
    // The opposite order would give 22.
    double x = 1, y = 0;
    doc.paths().path_attr(0).transform.transform(&x, &y);
    EXPECT_DOUBLE_EQ(x, 12);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST(SvgShapes, Geometry)
{
    struct Case
    {
        const char* element;
        const char* vertices;
    };
    // For the circle 100 x 0.55191502449 is 55.1915, and adding the centre 10 gives the 65.1915
    // seen in the first control point. For the ellipse the distances are 100 x 0.56 = 56 and 50 x
    // 0.56 = 28. Shapes with a size or radius of 0 are no error; they give a path without
    // vertices.
    const Case cases[] = {
        {"<rect x='1' y='2' width='3' height='4'/>", "M1,2 L4,2 L4,6 L1,6 Z"},
        {"<rect width='0' height='4'/>", ""},
        {"<line x1='1' y1='2' x2='3' y2='4'/>", "M1,2 L3,4"},
        {"<polyline points='1,2 3,4 5,6'/>", "M1,2 L3,4 L5,6"},
        {"<polygon points='1 2,3 4 5 6'/>", "M1,2 L3,4 L5,6 Z"},
        {"<circle r='0'/>", ""},
        {"<ellipse rx='0' ry='2'/>", ""},
        // Four quarter curves from (cx, cy + r), control distance r x 0.55191502449, open.
        {"<circle cx='10' cy='10' r='100'/>",
         "M10,110 C65.1915,110 C110,65.1915 C110,10 C110,-45.1915 C65.1915,-90 C10,-90 "
         "C-45.1915,-90 C-90,-45.1915 C-90,10 C-90,65.1915 C-45.1915,110 C10,110"},
        // Control distances rx x 0.56 and ry x 0.56, closed.
        {"<ellipse cx='0' cy='0' rx='100' ry='50'/>",
         "M0,50 C56,50 C100,28 C100,0 C100,-28 C56,-50 C0,-50 C-56,-50 C-100,-28 C-100,0 "
         "C-100,28 C-56,50 C0,50 Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        SvgDocument doc;
        doc.parse(svg(c.element));
        ASSERT_EQ(doc.paths().path_count(), 1u);
        EXPECT_EQ(describe(pathVertices(doc.paths(), 0)), c.vertices);
    }
}

TEST(SvgShapes, AnEmptyShapeKeepsItsOwnEmptyPath)
{
    SvgDocument doc;
    doc.parse(svg("<rect width='0' height='1' stroke='red'/><circle r='0'/>"
                  "<path d='M0 0 L1 1'/><path d=''/>"));
    // Empty shapes count as well, so the path numbers follow the order of the elements in the
    // text.
    ASSERT_EQ(doc.paths().path_count(), 4u);
    EXPECT_EQ(describe(pathVertices(doc.paths(), 0)), "");
    // Path 2 has vertices, so an empty result here shows that path 1 ends before they begin.
    EXPECT_EQ(describe(pathVertices(doc.paths(), 1)), "");
    EXPECT_EQ(describe(pathVertices(doc.paths(), 2)), "M0,0 L1,1");
    EXPECT_EQ(describe(pathVertices(doc.paths(), 3)), "");
}

TEST(SvgShapes, RoundedRectangleTakesTheLargerRadius)
{
    SvgDocument doc;
    doc.parse(svg("<rect x='0' y='0' width='20' height='20' rx='2' ry='5'/>"));
    const std::vector<Vertex> v = pathVertices(doc.paths(), 0);
    ASSERT_FALSE(v.empty());
    // Every corner is a quarter circle of radius 5.
    EXPECT_EQ(v.front().cmd, 'M');
    // The outline starts behind the top left corner, at 0 + 5. A radius of 2 would put it at x =
    // 2.
    EXPECT_DOUBLE_EQ(v.front().x, 5);
    EXPECT_DOUBLE_EQ(v.front().y, 0);
    EXPECT_EQ(v[1].cmd, 'L');
    // The top edge ends one radius before the right side: 20 - 5 = 15.
    EXPECT_DOUBLE_EQ(v[1].x, 15);
    // Entries 2 to 4 are the curve of the top right corner, two control points and then its end at
    // 20,5.
    EXPECT_EQ(v[4].cmd, 'C');
    EXPECT_DOUBLE_EQ(v[4].x, 20);
    EXPECT_DOUBLE_EQ(v[4].y, 5);
    EXPECT_EQ(v.back().cmd, 'Z');
    double x1, y1, x2, y2;
    // The rounding must not change the outer size, so the box still runs from 0 to 20.
    ASSERT_TRUE(doc.paths().bounding_rect(&x1, &y1, &x2, &y2));
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 20);
}

TEST(SvgDocumentParse, ViewBoxSizesAndBounds)
{
    struct Case
    {
        const char* root;
        double x, y, w, h; // box()
        double widthMm, heightMm;
    };
    // The closing tag is here because each row supplies only the opening one.
    const char* body = "<rect x='2' y='3' width='4' height='5'/></svg>";
    // Without a readable view box the result is the box around the rectangle, 2,3 with size 4 by
    // 5. Three numbers are not enough for a view box. Width and height are kept in millimetres: a
    // plain number and one in px use the same factor, 2cm is 20 and 1in is 25.4. An unknown unit
    // leaves the number as it is, so '3 furlongs' gives 3.
    const Case cases[] = {
        {"<svg viewBox='0 0 24 24'>", 0, 0, 24, 24, 0, 0},
        {"<svg viewBox=' -1 -2  30 40'>", -1, -2, 30, 40, 0, 0},
        // Commas stop the reading after the first number: the paths' box.
        {"<svg viewBox='0,0,24,24'>", 2, 3, 4, 5, 0, 0},
        {"<svg viewBox='0 0 24'>", 2, 3, 4, 5, 0, 0},
        {"<svg>", 2, 3, 4, 5, 0, 0},
        {"<svg width='48' height='10px'>", 2, 3, 4, 5, 48 * 0.35277778, 10 * 0.35277778},
        {"<svg width='2cm' height='1in'>", 2, 3, 4, 5, 20, 25.4},
        {"<svg width='1m' height='2pc'>", 2, 3, 4, 5, 1000, 2 * 4.2175176},
        {"<svg width='7mm' height='3 furlongs'>", 2, 3, 4, 5, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        SvgDocument doc;
        doc.parse(std::string(c.root) + body);
        const wxRect2DDouble box = doc.box();
        EXPECT_DOUBLE_EQ(box.m_x, c.x);
        EXPECT_DOUBLE_EQ(box.m_y, c.y);
        EXPECT_DOUBLE_EQ(box.m_width, c.w);
        EXPECT_DOUBLE_EQ(box.m_height, c.h);
        // Without a view box both calls give the drawing's width; with one, bounds() follows it as
        // box() does.
        EXPECT_DOUBLE_EQ(doc.bounds().m_width, c.w);
        EXPECT_DOUBLE_EQ(doc.widthMm(), c.widthMm);
        EXPECT_DOUBLE_EQ(doc.heightMm(), c.heightMm);
    }
}

TEST(SvgDocumentParse, BoundsFollowTransformsAndReportNonFiniteVertices)
{
    SvgDocument doc;
    // The corner 1,1 is scaled to 2,2 and moved to 12,22, and 2,3 goes to 4,6 and then 14,26. The
    // box is therefore 2 wide and 4 high.
    doc.parse("<svg><g transform='translate(10 20) scale(2)'><path d='M1 1 L2 3'/></g></svg>");
    wxRect2DDouble box = doc.box();
    EXPECT_DOUBLE_EQ(box.m_x, 12);
    EXPECT_DOUBLE_EQ(box.m_y, 22);
    EXPECT_DOUBLE_EQ(box.m_width, 2);
    EXPECT_DOUBLE_EQ(box.m_height, 4);

    // 1e308 still fits a double, but ten times that overflows to infinity. The box then consists
    // of NaN, so a caller has to check for it before using the numbers.
    doc.parse("<svg><path transform='scale(10)' d='M0 0 L1e308 1'/></svg>");
    box = doc.box();
    EXPECT_TRUE(std::isnan(box.m_width));
    EXPECT_TRUE(std::isnan(box.m_x));

    // A document without paths has an empty box of size 0, and nothing of the NaN from the parse
    // before remains.
    doc.parse("<svg/>");
    box = doc.box();
    EXPECT_EQ(box.m_width, 0);
    EXPECT_EQ(box.m_height, 0);
}

TEST(SvgDocumentParse, ElementsThatDrawNothing)
{
    struct Case
    {
        const char* body;
        std::size_t paths;
    };
    // Everything inside a clipPath is skipped, nested groups included, so the first row counts
    // only the rectangle after it. In the second row the inner clipPath ends while the outer is
    // still open, and the rectangle between the two ends must be skipped too. Shapes inside defs
    // and filter do count as paths. Comments and CDATA are not read as elements.
    const Case cases[] = {
        {"<clipPath id='c'><rect width='1' height='1'/><g><path d='M0 0'/></g></clipPath>"
         "<rect width='2' height='2'/>",
         1},
        {"<clipPath><clipPath/><rect width='1' height='1'/></clipPath>", 0},
        {"<defs><rect width='1' height='1'/></defs>", 1},
        {"<title>Icon <b>x</b></title><filter><path d='M0 0'/></filter>", 1},
        {"<!-- <rect/> --><![CDATA[<rect/>]]>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SvgDocument doc;
        doc.parse(svg(c.body));
        EXPECT_EQ(doc.paths().path_count(), c.paths);
        // Skipped elements must leave the attribute stack balanced as well.
        EXPECT_EQ(doc.paths().attr_stack_size(), 1u);
    }
}

TEST(SvgDocumentParse, KeepsTitleAndSourceText)
{
    // Two titles: the one directly under the root becomes the document's title, and the later one
    // inside the path must not replace it.
    const std::string text = svg("<title>Save &amp; close</title><path d='M0 0'><title>arrow</title></path>");
    SvgDocument doc;
    doc.parse(korr::String::fromUtf8(text));
    EXPECT_EQ(doc.title(), "Save & close");
    // The source is kept as it came in, with &amp; still written out, while the title has it
    // decoded.
    EXPECT_EQ(doc.sourceText(), text);
    // Reading its own text again gives the same document.
    doc.parse(doc.sourceText());
    EXPECT_EQ(doc.sourceText(), text);
    EXPECT_EQ(doc.paths().path_count(), 1u);
    doc.load(svg(""));
    // Loading another document clears the old title, even when the new one has none.
    EXPECT_EQ(doc.title(), "");
    EXPECT_EQ(doc.paths().path_count(), 0u);
}

TEST(SvgDocumentParse, GradientDefinitions)
{
    ::testing::internal::CaptureStderr();
    // Capturing has already begun at this point, because gradient mistakes are written to stderr
    // and do not stop the parse.
    SvgDocument doc;
    doc.parse(svg("<defs>"
                  "<linearGradient id='a' x1='0' x2='16'>"
                  "<stop offset='50%' stop-color='red'/>"
                  "<stop offset='0.25' stop-color='blue' stop-opacity='0.5'/>"
                  "<stop offset='-1' style='stop-color:#00ff00; stop-opacity:0.5'/>"
                  "<stop offset='0.3' style='stop-opacity:1'/>"
                  "<stop offset='0.4'/>"
                  "</linearGradient>"
                  "<radialGradient id='open'>"
                  "<linearGradient id='b' xlink:href='#a' gradientTransform='scale(2)'/>"
                  "</radialGradient>"
                  "</defs>"));
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    // The radial gradient is still open when the linear one inside it starts, which gives the
    // first message. The inner end tag then closes the current gradient, so the outer end tag
    // finds none and gives the second.
    EXPECT_EQ(diagnostics,
              "path_renderer::StartGradient() - ERROR: previous gradient (open) not finished!\n"
              "path_renderer::EndGradient() - ERROR: no gradient started!\n");
    const agg::svg::gradient_list& list = doc.paths().gradients();
    // All three gradients are kept in the order of their start tags, including the one reported as
    // unfinished.
    ASSERT_EQ(list.size(), 3u);
    const agg::svg::gradient& a = list[0];
    EXPECT_EQ(a.id(), "a");
    ASSERT_EQ(a.stopCount(), 5u);
    struct Stop
    {
        double offset;
        agg::rgba8 colour;
    };
    // Stops stay in the order of the text and are not sorted by offset. An offset of -1 is raised
    // to 0, and an opacity of 0.5 becomes the alpha 128, whether it comes from an attribute or
    // from a style.
    const Stop stops[] = {{1.0, {255, 0, 0, 255}},
                          {0.25, {0, 0, 255, 128}},
                          {0.0, {0, 255, 0, 128}},
                          {0.3, {0, 255, 0, 255}},
                          {0.4, {0, 0, 0, 0}}};
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(a.stops()[i].offset, stops[i].offset);
        EXPECT_EQ(hexColour(a.stops()[i].colour), hexColour(stops[i].colour));
    }
    EXPECT_EQ(list[1].kind(), agg::svg::gradient::radial_kind);
    EXPECT_EQ(list[2].id(), "b");
    ASSERT_NE(list[2].attribute("xlink:href"), nullptr);
    // The link is stored exactly as written, with its '#', unlike the references in fill and
    // stroke, which keep only the id.
    EXPECT_EQ(*list[2].attribute("xlink:href"), "#a");
}

} // namespace svg_document_parse_tests
