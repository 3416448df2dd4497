/*
 * Tests the gradient code on its own first, then through whole documents. gradient_list creates
 * gradients, finds them by id and resolves one into a gradient_paint; a gradient holds its
 * attributes, its stops, the matrix from gradient space to user space, and a colour table built
 * for one opacity. The order of calls is StartGradient(), then attributes and stops, then
 * EndGradient(), after which prepare() or paint() can use the result. Canvas paints a gradient
 * straight into an AGG buffer, while the second namespace goes through SvgDocument and compares
 * exact pixels.
 */
#include "gui/graphics/svg/SvgGradient.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/graphics/svg/SvgException.h"
#include "gui/graphics/svg/SvgPathRenderer.h"
#include "gui/graphics/tests/SvgReference.h"

#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>
#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A namespace of its own: unity batches join this file with others.
namespace svg_gradient_test {

using agg::rgba8;
using agg::svg::gradient;
using agg::svg::gradient_list;
using agg::svg::gradient_paint;

using Attributes = std::initializer_list<std::pair<const char*, const char*>>;
using Stops = std::initializer_list<std::pair<double, rgba8>>;

const rgba8 red(255, 0, 0, 255);
const rgba8 blue(0, 0, 255, 255);
const rgba8 green(0, 255, 0, 255);
const rgba8 clear(0, 0, 0, 0);

// A gradient element as the parser reads it: start, attributes, stops, end.
gradient& addGradient(gradient_list& list, bool radial, Attributes attributes, Stops stops)
{
    // The reference is used after EndGradient() and, in several tests, after further gradients
    // have been added. The list therefore has to keep its gradients at fixed addresses.
    gradient& g = list.StartGradient(radial);
    for (const auto& [name, value] : attributes)
        g.readAttribute(name, value);
    for (const auto& [offset, colour] : stops)
        g.addStop(offset, colour);
    // Ending the element builds the colour table for opacity 1, provided that there are stops.
    list.EndGradient();
    return g;
}

bool nearColour(const rgba8& a, const rgba8& b, int tolerance)
{
    // The 8-bit channels are promoted to int before the subtraction, so a difference can be
    // negative and doesn't wrap around. Alpha counts like the colour channels.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string text(const rgba8& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

// A transparent RGBA canvas whose whole area is filled with a gradient.
class Canvas
{
public:
    // The members are set up in the order of their declaration, and each view points at the one
    // before: buffer_ at the memory of pixels_, format_ at buffer_, renderer_ at format_.
    // Reordering the declarations would break that chain. The vector starts zeroed, which is
    // transparent black.
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(std::size_t(width) * height * 4),
          buffer_(pixels_.data(), width, height, width * 4), format_(buffer_), renderer_(format_)
    {}

    bool fill(gradient_list& list, const char* id, const agg::trans_affine& transform,
              double opacity = 1.0)
    {
        // The rectangle is given in device pixels and isn't touched by the transform argument,
        // which acts on the gradient alone. A scaling case thus still covers the whole canvas.
        agg::rasterizer_scanline_aa<> ras;
        ras.move_to_d(0, 0);
        ras.line_to_d(width_, 0);
        ras.line_to_d(width_, height_);
        ras.line_to_d(0, height_);
        ras.close_polygon();
        agg::scanline_u8 sl;
        // The result tells whether anything was painted: it is false for an id that the list
        // doesn't have.
        return list.paint(ras, sl, renderer_, id, transform, opacity);
    }

    rgba8 at(int x, int y) const
    {
        // Four bytes per pixel, row after row: on a canvas 64 wide, (1,1) starts at (64 + 1) * 4 =
        // 260. The coordinates aren't checked, so callers keep them within the canvas.
        const std::uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * 4];
        return rgba8(p[0], p[1], p[2], p[3]);
    }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    agg::rendering_buffer buffer_;
    agg::pixfmt_rgba32 format_;
    agg::renderer_base<agg::pixfmt_rgba32> renderer_;
};

TEST(SvgGradientStops, OffsetAndOpacityTexts)
{
    struct Case
    {
        const char* offset;
        double stored;
    };
    // Offsets are plain decimal numbers: a percent sign is not read, so "50%"
    // is 50 and ends up clamped to 1.
    const Case offsets[] = {
        {"0.5", 0.5}, {"  0.25", 0.25}, {"+0.75", 0.75}, {"1e-1", 0.1},
        {"50%", 1.0}, {"1.5", 1.0},     {"-0.2", 0.0},   {"abc", 0.0},
        {"", 0.0},    {"nan", 0.0},     {"1e999", 1.0},  {"1e-999", 0.0},
    };
    for (const Case& c : offsets) {
        SCOPED_TRACE(c.offset);
        agg::svg::stop_attributes stop;
        stop.readOffset(c.offset);
        gradient_list list;
        gradient& g = list.StartGradient(false);
        g.addStop(stop.offset, stop.colour);
        // Asserted, because the next line reads stops()[0]. The gradient is still open here: a
        // stop is stored at once, without waiting for EndGradient().
        ASSERT_EQ(g.stopCount(), 1u);
        EXPECT_DOUBLE_EQ(g.stops()[0].offset, c.stored);
    }

    struct Opacity
    {
        const char* text;
        int alpha;
    };
    // Alpha is rounded, not cut off: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75 gives 64.
    // Unreadable text makes the stop transparent.
    const Opacity opacities[] = {
        {"0.5", 128}, {"1", 255}, {"0", 0}, {"2", 255}, {"-1", 0}, {" 0.25", 64}, {"x", 0},
    };
    for (const Opacity& c : opacities) {
        SCOPED_TRACE(c.text);
        agg::svg::stop_attributes stop;
        // The colour is set first so that the comparison also shows that readOpacity() changes the
        // alpha and leaves red, green and blue as they were.
        stop.colour = red;
        stop.readOpacity(c.text);
        EXPECT_EQ(text(stop.colour), text(rgba8(255, 0, 0, c.alpha)));
    }

    // A stop without colour attributes is transparent black at offset 0.
    const agg::svg::stop_attributes plain;
    EXPECT_EQ(plain.offset, 0.0);
    EXPECT_EQ(text(plain.colour), text(clear));
}

TEST(SvgGradientReading, IdNamesTheGradientAndOtherAttributesAreKept)
{
    gradient_list list;
    gradient& g = addGradient(list, false,
                              {{"id", "shine"},
                               {"x1", "0"},
                               {"gradientUnits", "userSpaceOnUse"},
                               {"xlink:href", "#base"},
                               {"spreadMethod", "reflect"}},
                              {});
    EXPECT_EQ(g.id(), "shine");
    EXPECT_EQ(g.kind(), gradient::linear_kind);
    EXPECT_EQ(g.attribute("id"), nullptr);
    ASSERT_NE(g.attribute("xlink:href"), nullptr);
    EXPECT_EQ(*g.attribute("xlink:href"), "#base");
    // Five attributes went in and four are kept, since the id is stored apart from them.
    EXPECT_EQ(g.attributes().size(), 4u);
    EXPECT_EQ(list.find("shine"), &g);
    // Ids are compared as a whole and with their case.
    EXPECT_EQ(list.find("Shine"), nullptr);
    EXPECT_EQ(list.find("shin"), nullptr);
}

TEST(SvgGradientReading, FindTakesTheFirstOfEqualIds)
{
    gradient_list list;
    gradient& first = addGradient(list, false, {{"id", "a"}}, {});
    // The second gradient is radial and would paint differently, so it matters which of the two
    // find() returns.
    addGradient(list, true, {{"id", "a"}}, {});
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.find("a"), &first);
}

TEST(SvgGradientReading, UnbalancedElementsAreReportedAndReadingGoesOn)
{
    gradient_list list;
    ::testing::internal::CaptureStderr();
    gradient& outer = list.StartGradient(false);
    outer.readAttribute("id", "outer");
    // Starting a second gradient doesn't nest. The message names the unfinished one by its id,
    // which is why the id is read first, and the new one simply becomes the current gradient.
    gradient& inner = list.StartGradient(true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "path_renderer::StartGradient() - ERROR: previous gradient (outer) not finished!\n");
    EXPECT_EQ(list.current(), &inner);
    EXPECT_EQ(inner.kind(), gradient::radial_kind);

    ::testing::internal::CaptureStderr();
    list.EndGradient();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(list.current(), nullptr);

    ::testing::internal::CaptureStderr();
    // There is no return to the outer gradient: the first end left current() null, so this one has
    // nothing to close. Both gradients stay in the list all the same.
    list.EndGradient();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "path_renderer::EndGradient() - ERROR: no gradient started!\n");
    EXPECT_EQ(list.size(), 2u);
}

TEST(SvgGradientGeometry, GradientSpaceMapsOntoTheElementsCoordinates)
{
    struct Point
    {
        double x, y;
    };
    // Each case follows one point through the gradient's matrix. Gradient space runs from -128 to
    // 128: a linear axis lies along its edge y = -128, and a radial gradient has its centre at
    // (0,0) and its circle at distance 128. With the centre (8,6) and radius 4, (0,128) lands on
    // (8,10).
    struct Case
    {
        const char* what;
        bool radial;
        Attributes attributes;
        agg::trans_affine gradientTransform;
        Point from; // a point of gradient space
        Point to;   // where it lands in user space
    };
    // Copying an initializer_list copies a view and not the elements. The cases below share the
    // arrays behind axis and circle, so these two must outlive them.
    const Attributes axis = {{"x1", "10"}, {"y1", "20"}, {"x2", "30"}, {"y2", "20"}};
    const Attributes circle = {{"cx", "8"}, {"cy", "6"}, {"r", "4"}};
    // AGG applies the left factor first. The axis end (10,0) is scaled to (20,0) and then moved to
    // (25,1); in the other order it would be (30,2). The radial case takes (12,6) to (24,12) and
    // then to (29,13).
    const agg::trans_affine scaleThenMove =
        agg::trans_affine_scaling(2.0) * agg::trans_affine_translation(5, 1);
    const Case cases[] = {
        // The axis is gradient space's edge y = -128, from x -128 to 128.
        {"linear default start", false, {}, {}, {-128, -128}, {-128, -128}},
        {"linear default end: runs horizontally", false, {}, {}, {128, -128}, {128, -128}},
        {"linear start", false, axis, {}, {-128, -128}, {10, 20}},
        {"linear end", false, axis, {}, {128, -128}, {30, 20}},
        // Gradient space's y axis is the axis turned a quarter, at its length.
        {"linear cross axis", false, axis, {}, {-128, 128}, {10, 40}},
        {"vertical axis",
         false,
         {{"x1", "0"}, {"y1", "0"}, {"x2", "0"}, {"y2", "16"}},
         {},
         {128, -128},
         {0, 16}},
        {"units and percent signs are not read",
         false,
         {{"x1", "0px"}, {"y1", "0"}, {"x2", "50%"}, {"y2", "0"}},
         {},
         {128, -128},
         {50, 0}},
        {"transform applies after the mapping",
         false,
         {{"x1", "0"}, {"y1", "0"}, {"x2", "10"}, {"y2", "0"}},
         scaleThenMove,
         {128, -128},
         {25, 1}},
        {"radial default centre", true, {}, {}, {0, 0}, {0, 0}},
        {"radial default radius 100", true, {}, {}, {128, 0}, {100, 0}},
        {"radial centre", true, circle, {}, {0, 0}, {8, 6}},
        {"radial circle", true, circle, {}, {0, 128}, {8, 10}},
        {"radial transform", true, circle, scaleThenMove, {128, 0}, {29, 13}},
        {"focal point is not read",
         true,
         {{"cx", "8"}, {"cy", "6"}, {"r", "4"}, {"fx", "1"}, {"fy", "1"}},
         {},
         {0, 0},
         {8, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gradient_list list;
        gradient& g = list.StartGradient(c.radial);
        for (const auto& [name, value] : c.attributes)
            g.readAttribute(name, value);
        g.applyTransform(c.gradientTransform);
        list.EndGradient();
        // transform() changes its arguments in place, so it works on copies of the constant case
        // data.
        double x = c.from.x, y = c.from.y;
        g.transform().transform(&x, &y);
        EXPECT_NEAR(x, c.to.x, 1e-9);
        EXPECT_NEAR(y, c.to.y, 1e-9);
    }
}

TEST(SvgGradientTable, ValuesAtChosenOffsets)
{
    struct Probe
    {
        unsigned index;
        rgba8 colour;
    };
    struct Case
    {
        const char* what;
        Stops stops;
        double opacity;
        std::vector<Probe> probes;
    };
    // Entry i stands for the offset i / 256. Entry 255 is therefore one step short of the end: red
    // to blue gives (1,0,254) and not pure blue. Stops at 0.25 and 0.75 fall on entries 64 and
    // 192, and the entries outside repeat the nearest end colour. Of stops that share one offset,
    // the first one added fills the table.
    const Case cases[] = {
        {"two stops interpolate",
         {{0.0, red}, {1.0, blue}},
         1.0,
         {{0, red}, {128, rgba8(127, 0, 128, 255)}, {255, rgba8(1, 0, 254, 255)}}},
        {"end colours beyond the stops",
         {{0.25, red}, {0.75, blue}},
         1.0,
         {{0, red},
          {63, red},
          {64, red},
          {128, rgba8(128, 0, 127, 255)},
          {192, blue},
          {255, blue}}},
        {"stops are sorted by offset",
         {{1.0, blue}, {0.0, red}},
         1.0,
         {{0, red}, {255, rgba8(1, 0, 254, 255)}}},
        {"three stops",
         {{0.0, red}, {0.5, green}, {1.0, blue}},
         1.0,
         {{0, red}, {128, green}, {64, rgba8(128, 127, 0, 255)}}},
        {"alpha interpolates",
         {{0.0, rgba8(0, 0, 0, 0)}, {1.0, rgba8(0, 0, 0, 255)}},
         1.0,
         {{128, rgba8(0, 0, 0, 127)}}},
        {"opacity scales every alpha",
         {{0.0, red}, {1.0, rgba8(0, 0, 255, 128)}},
         0.5,
         {{0, rgba8(255, 0, 0, 128)}, {255, rgba8(1, 0, 254, 64)}}},
        {"a single stop fills the table",
         {{0.4, green}},
         1.0,
         {{0, green}, {128, green}, {255, green}}},
        {"a single stop with opacity",
         {{0.0, green}},
         0.5,
         {{0, rgba8(0, 255, 0, 128)}, {255, rgba8(0, 255, 0, 128)}}},
        {"stops at one offset act as one",
         {{0.5, green}, {0.5, red}},
         1.0,
         {{0, green}, {255, green}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gradient_list list;
        gradient& g = addGradient(list, false, {}, c.stops);
        // EndGradient() has already made a table for opacity 1, and this call replaces it. With
        // opacity 0.5 a stop alpha of 128 becomes 64.
        g.buildTable(c.opacity);
        // Has to stop the test on failure, because the probes below index the table.
        ASSERT_TRUE(g.hasTable());
        EXPECT_EQ(g.opacityFactor(), c.opacity);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(p.index);
            EXPECT_TRUE(nearColour(g.table()[p.index], p.colour, 1))
                << text(g.table()[p.index]) << " expected " << text(p.colour);
        }
    }
}

TEST(SvgGradientTable, BuiltAtTheEndForFullOpacityAndNeverWithoutStops)
{
    gradient_list list;
    gradient& open = list.StartGradient(false);
    open.addStop(0.0, red);
    open.addStop(1.0, blue);
    // No table exists while the element is open, since further stops could still change it.
    EXPECT_FALSE(open.hasTable());
    list.EndGradient();
    EXPECT_TRUE(open.hasTable());
    EXPECT_EQ(open.opacityFactor(), 1.0);

    gradient& empty = addGradient(list, true, {}, {});
    EXPECT_FALSE(empty.hasTable());
}

TEST(SvgGradientList, CopiesCloneEveryGradient)
{
    gradient_list list;
    gradient& g = addGradient(list, true, {{"id", "r"}, {"r", "4"}}, {{0.0, red}, {1.0, blue}});
    // An opacity other than the 1 that EndGradient() uses shows that the copy takes over the
    // current table and factor instead of building fresh ones.
    g.buildTable(0.5);
    gradient_list copy(list);
    ASSERT_EQ(copy.size(), 1u);
    gradient& c = copy[0];
    EXPECT_NE(&c, &g);
    EXPECT_EQ(c.id(), "r");
    EXPECT_EQ(c.kind(), gradient::radial_kind);
    EXPECT_EQ(c.stopCount(), 2u);
    EXPECT_EQ(c.attributes(), g.attributes());
    EXPECT_EQ(c.opacityFactor(), 0.5);
    EXPECT_TRUE(c.transform() == g.transform());
    EXPECT_EQ(text(c.table()[0]), text(g.table()[0]));

    // The copy is independent of the original.
    c.buildTable(1.0);
    EXPECT_EQ(g.opacityFactor(), 0.5);
    EXPECT_EQ(g.table()[0].a, 128);

    gradient_list assigned;
    assigned = copy;
    ASSERT_NE(assigned.find("r"), nullptr);
    // The assignment takes the state of the copy, which was rebuilt for opacity 1, and not that of
    // the first list.
    EXPECT_EQ(assigned.find("r")->table()[0].a, 255);
}

// Untrusted text could otherwise make a gradient of every few bytes.
TEST(SvgGradientList, RefusesGradientsAndStopsBeyondTheCaps)
{
    gradient_list list;
    // Odd numbers become radial, which lets the check on "9999" at the end tell that the right
    // element was found. That check also needs a cap of at least 10000.
    for (std::size_t i = 0; i < gradient_list::max_gradients; ++i) {
        list.StartGradient(i % 2 == 1).readAttribute("id", std::to_string(i));
        list.EndGradient();
    }
    try {
        list.StartGradient(false);
        FAIL() << "no error";
    } catch (const agg::svg::exception& e) {
        EXPECT_EQ(e.message(), "path_renderer: Too many gradients");
    }
    // The refused start must leave the list as it was. The null current() checked further down
    // shows that it left no gradient open either.
    EXPECT_EQ(list.size(), gradient_list::max_gradients);

    // An ended gradient still takes stops, so this one can be filled up to its own cap. The
    // divisor is a double because an integer division would turn the small offsets into 0.
    gradient& g = *list.find("0");
    for (unsigned i = 0; i < gradient::max_stops; ++i)
        g.addStop(i / 1024.0, red);
    try {
        g.addStop(1.0, blue);
        FAIL() << "no error";
    } catch (const agg::svg::exception& e) {
        EXPECT_EQ(e.message(), "path_renderer: Too many gradient stops");
    }
    EXPECT_EQ(g.stopCount(), gradient::max_stops);
    EXPECT_EQ(list.current(), nullptr);
    ASSERT_NE(list.find("9999"), nullptr);
    EXPECT_EQ(list.find("9999")->kind(), gradient::radial_kind);
}

TEST(SvgGradientPaint, ResolvingAPathsGradient)
{
    // One list holds every outcome that prepare() can have. "ref" borrows its stops, "lost" points
    // at nothing, "bare" has neither stops nor a reference, and the last three have an axis of
    // length 0, an infinite axis and a radius of 0.
    gradient_list list;
    addGradient(list, false, {{"id", "base"}, {"x1", "0"}, {"x2", "1"}, {"y1", "0"}, {"y2", "0"}},
                {{0.0, red}, {1.0, blue}});
    addGradient(list, true, {{"id", "ref"}, {"xlink:href", "#base"}, {"r", "8"}}, {});
    addGradient(list, false, {{"id", "lost"}, {"xlink:href", "#nowhere"}}, {});
    addGradient(list, false, {{"id", "bare"}}, {});
    addGradient(list, false, {{"id", "own"}, {"xlink:href", "#base"}}, {{0.0, green}});
    addGradient(list, false, {{"id", "point"}, {"x1", "3"}, {"x2", "3"}, {"y1", "3"}, {"y2", "3"}},
                {{0.0, red}, {1.0, blue}});
    addGradient(list, false, {{"id", "endless"}, {"x2", "1e999"}}, {{0.0, red}, {1.0, green}});
    addGradient(list, true, {{"id", "dot"}, {"r", "0"}}, {{0.0, red}, {1.0, green}});

    struct Case
    {
        const char* id;
        gradient_paint::mode_type mode;
        int kind;
        rgba8 first; // table entry 0 (span) or the solid colour
    };
    // A gradient without any stops to use gives nothing, usable geometry gives a span, and
    // collapsed or infinite geometry gives a solid colour. The solid colour is the table's last
    // entry, hence (1,0,254) rather than the exact blue of the stop.
    const Case cases[] = {
        {"missing", gradient_paint::nothing, 0, clear},
        {"bare", gradient_paint::nothing, 0, clear},
        {"lost", gradient_paint::nothing, 0, clear},
        {"base", gradient_paint::span, gradient::linear_kind, red},
        // The stops come from the referenced gradient, the kind stays its own.
        {"ref", gradient_paint::span, gradient::radial_kind, red},
        // Own stops win over the reference.
        {"own", gradient_paint::span, gradient::linear_kind, green},
        // Collapsed geometry paints the last colour.
        {"point", gradient_paint::solid, gradient::linear_kind, rgba8(1, 0, 254, 255)},
        {"endless", gradient_paint::solid, gradient::linear_kind, rgba8(1, 254, 0, 255)},
        {"dot", gradient_paint::solid, gradient::radial_kind, rgba8(1, 254, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const gradient_paint paint = list.prepare(c.id, agg::trans_affine(), 1.0);
        ASSERT_EQ(paint.mode, c.mode);
        // With nothing to paint, the kind, table and colour aren't looked at, and the missing
        // table must not be dereferenced.
        if (c.mode == gradient_paint::nothing)
            continue;
        EXPECT_EQ(paint.kind, c.kind);
        const rgba8 got = c.mode == gradient_paint::span ? (*paint.table)[0] : paint.colour;
        EXPECT_TRUE(nearColour(got, c.first, 1)) << text(got);
    }

    // The referring gradient's geometry with the path's transform, inverted.
    const gradient_paint ref = list.prepare("ref", agg::trans_affine_translation(10, 0), 1.0);
    double x = 18, y = 0; // device: the circle's right edge
    // The inverse goes from the device to gradient space: (18,0) less the path's shift of 10 is
    // (8,0), which lies on the circle of radius 8 and so at distance 128 from the centre.
    ref.inverse.transform(&x, &y);
    EXPECT_NEAR(x, 128, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
}

TEST(SvgGradientPaint, TableFollowsTheDrawingsOpacity)
{
    gradient_list list;
    gradient& base = addGradient(list, false, {{"id", "base"}}, {{0.0, red}, {1.0, blue}});
    addGradient(list, false, {{"id", "ref"}, {"xlink:href", "#base"}}, {});

    // "ref" has no stops, so it is the table of "base" that gets rebuilt for opacity 0.5. Asking
    // for one gradient can thus change the state of another.
    gradient_paint paint = list.prepare("ref", agg::trans_affine(), 0.5);
    EXPECT_EQ(base.opacityFactor(), 0.5);
    EXPECT_EQ((*paint.table)[0].a, 128);

    // The table left from the last call has the wrong opacity, so prepare() must notice the change
    // and build it again.
    paint = list.prepare("base", agg::trans_affine(), 1.0);
    EXPECT_EQ(base.opacityFactor(), 1.0);
    EXPECT_EQ((*paint.table)[0].a, 255);
}

TEST(SvgGradientPaint, PaintedPixels)
{
    struct Probe
    {
        int x, y;
        rgba8 colour;
    };
    struct Case
    {
        const char* what;
        bool radial;
        Attributes attributes;
        Stops stops;
        agg::trans_affine transform;
        std::vector<Probe> probes;
    };
    // Pixels are sampled at their centres: column 31 of a 64 wide axis is 31.5 / 64 * 256 = entry
    // 126, which is about (130,0,125). An axis of 16 scaled by 4 has to give the same. In the
    // radial case the corner (0,0) is about 45 from the centre, beyond the radius of 32, and takes
    // the end colour.
    const Case cases[] = {
        {"linear left to right",
         false,
         {{"x1", "0"}, {"y1", "0"}, {"x2", "64"}, {"y2", "0"}},
         {{0.0, red}, {1.0, blue}},
         {},
         {{0, 0, red}, {0, 63, red}, {31, 5, rgba8(130, 0, 125, 255)}, {63, 10, blue}}},
        {"linear top to bottom",
         false,
         {{"x1", "0"}, {"y1", "0"}, {"x2", "0"}, {"y2", "64"}},
         {{0.0, red}, {1.0, blue}},
         {},
         {{10, 0, red}, {50, 63, blue}}},
        {"pad beyond the ends",
         false,
         {{"x1", "16"}, {"y1", "0"}, {"x2", "48"}, {"y2", "0"}},
         {{0.0, red}, {1.0, blue}},
         {},
         {{0, 0, red}, {15, 0, red}, {48, 0, blue}, {63, 0, blue}}},
        {"path transform scales the gradient",
         false,
         {{"x1", "0"}, {"y1", "0"}, {"x2", "16"}, {"y2", "0"}},
         {{0.0, red}, {1.0, blue}},
         agg::trans_affine_scaling(4.0),
         {{0, 0, red}, {31, 5, rgba8(130, 0, 125, 255)}, {63, 0, blue}}},
        {"radial centre to rim",
         true,
         {{"cx", "32"}, {"cy", "32"}, {"r", "32"}},
         {{0.0, red}, {1.0, blue}},
         {},
         {{32, 32, red}, {31, 31, red}, {0, 0, blue}, {63, 32, rgba8(9, 0, 246, 255)}}},
        {"stop alpha reaches the pixels",
         false,
         {{"x1", "0"}, {"y1", "0"}, {"x2", "64"}, {"y2", "0"}},
         {{0.0, rgba8(255, 0, 0, 128)}, {1.0, rgba8(255, 0, 0, 128)}},
         {},
         // The canvas keeps colours premultiplied by their alpha.
         {{10, 10, rgba8(128, 0, 0, 128)}}},
        {"single stop paints its colour",
         false,
         {},
         {{0.3, green}},
         {},
         {{0, 0, green}, {63, 63, green}}},
        {"collapsed axis paints the last colour",
         false,
         {{"x1", "5"}, {"y1", "5"}, {"x2", "5"}, {"y2", "5"}},
         {{0.0, red}, {1.0, blue}},
         {},
         {{0, 0, blue}, {40, 40, blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gradient_list list;
        gradient& g = list.StartGradient(c.radial);
        g.readAttribute("id", "g");
        for (const auto& [name, value] : c.attributes)
            g.readAttribute(name, value);
        for (const auto& [offset, colour] : c.stops)
            g.addStop(offset, colour);
        list.EndGradient();
        Canvas canvas(64, 64);
        ASSERT_TRUE(canvas.fill(list, "g", c.transform));
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            // The tolerance of 6 leaves room for the rounding of the table and of AGG's
            // interpolation; the exact values are compared in the document tests.
            EXPECT_TRUE(nearColour(canvas.at(p.x, p.y), p.colour, 6))
                << text(canvas.at(p.x, p.y)) << " expected " << text(p.colour);
        }
    }
}

TEST(SvgGradientPaint, UnknownGradientLeavesThePixels)
{
    gradient_list list;
    Canvas canvas(8, 8);
    EXPECT_FALSE(canvas.fill(list, "none", agg::trans_affine()));
    EXPECT_EQ(text(canvas.at(4, 4)), text(clear));
}

TEST(SvgGradientPaint, ExtremeGeometryPaintsEndColours)
{
    // Gradient space coordinates far beyond the int range of AGG's span
    // arithmetic: the values are clamped, so the pixels take the end colours.
    struct Case
    {
        const char* what;
        bool radial;
        Attributes attributes;
        rgba8 atLeft, atRight;
    };
    // With an axis of 1e-9, one pixel spans 256 / 1e-9 = 2.56e11 units of gradient space, while an
    // int ends near 2.1e9. An overflow could flip the sign and swap the colours. The far axis
    // starts at 1e12, so the whole canvas lies before it and stays red.
    const Case cases[] = {
        {"linear a billionth wide",
         false,
         {{"x1", "32"}, {"y1", "0"}, {"x2", "32.000000001"}, {"y2", "0"}},
         red,
         blue},
        {"radial a billionth wide", true, {{"cx", "0"}, {"cy", "0"}, {"r", "1e-9"}}, blue, blue},
        {"linear far away",
         false,
         {{"x1", "1e12"}, {"y1", "0"}, {"x2", "2e12"}, {"y2", "0"}},
         red,
         red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gradient_list list;
        gradient& g = list.StartGradient(c.radial);
        g.readAttribute("id", "g");
        for (const auto& [name, value] : c.attributes)
            g.readAttribute(name, value);
        g.addStop(0.0, red);
        g.addStop(1.0, blue);
        list.EndGradient();
        Canvas canvas(64, 8);
        canvas.fill(list, "g", agg::trans_affine());
        EXPECT_TRUE(nearColour(canvas.at(0, 4), c.atLeft, 3)) << text(canvas.at(0, 4));
        EXPECT_TRUE(nearColour(canvas.at(63, 4), c.atRight, 3)) << text(canvas.at(63, 4));
    }
}

} // namespace svg_gradient_test

// Gradients read and painted through the whole document.
namespace svg_gradient_document_test {

using korr::testing::renderWithSvgDocument;
using korr::testing::RgbaPixels;

std::string svg(const std::string& body)
{
    // The view box has the size of the bitmaps used below, 16 x 16, so one user unit is one pixel
    // and shapes can be compared with probe positions directly.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" )"
           R"(xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 16 16">)" +
           body + "</svg>";
}

void parseSvg(korr::gui::wx::SvgDocument& document, const std::string& body)
{
    // The string made by svg() lives until the end of this statement, so the view holds for the
    // whole parse call but not beyond it.
    document.parse(std::string_view(svg(body)));
}

std::string pixel(const RgbaPixels& pixels, int x, int y)
{
    const std::uint8_t* p = pixels.at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

// The reference points into the document's own list and is valid as long as the document is. An
// unknown id throws, which ends the calling test as failed instead of passing on a null pointer.
const agg::svg::gradient& gradientOf(const korr::gui::wx::SvgDocument& document, const char* id)
{
    const agg::svg::gradient* g = document.paths().gradients().find(id);
    if (!g)
        throw std::runtime_error(std::string("no gradient ") + id);
    return *g;
}

TEST(SvgGradientDocument, StopsAsTheElementsGiveThem)
{
    korr::gui::wx::SvgDocument document;
    parseSvg(document, (R"svg(<linearGradient id="g">)svg"
                        R"svg(<stop offset="50%" stop-color="#ff0000" stop-opacity="0.5"/>)svg"
                        R"svg(<stop offset="1.5" style="stop-color:#00ff00"/>)svg"
                        // The style's stop colour stays from the stop before.
                        R"svg(<stop offset="0.25" style="stop-opacity:0.5"/>)svg"
                        R"svg(<stop/>)svg"
                        R"svg(<stop offset=" 0.75" stop-color="blue"/>)svg"
                        R"svg(</linearGradient>)svg"));
    const agg::svg::gradient& g = gradientOf(document, "g");
    struct Stop
    {
        double offset;
        std::string colour;
    };
    // The stops are listed in document order, not by offset, although the finished table works
    // with sorted ones. The empty stop element gives transparent black at offset 0, so the colour
    // that lasts from the earlier style isn't applied to it.
    const Stop expected[] = {
        {1.0, "255,0,0,128"}, {1.0, "0,255,0,255"},  {0.25, "0,255,0,128"},
        {0.0, "0,0,0,0"},     {0.75, "0,0,255,255"},
    };
    ASSERT_EQ(g.stopCount(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(g.stops()[unsigned(i)].offset, expected[i].offset);
        EXPECT_EQ(svg_gradient_test::text(g.stops()[unsigned(i)].colour), expected[i].colour);
    }
}

TEST(SvgGradientDocument, ElementAttributes)
{
    korr::gui::wx::SvgDocument document;
    parseSvg(
        document,
        R"svg(<defs><linearGradient id="t" x1="0" y1="0" x2="10" y2="0" )svg"
        R"svg(gradientTransform="translate(5 1) scale(2)" gradientUnits="objectBoundingBox" )svg"
        R"svg(fx="3"/><radialGradient id="r" cx="8" cy="6" r="4"/></defs>)svg");
    ASSERT_EQ(document.paths().gradients().size(), 2u);
    const agg::svg::gradient& t = gradientOf(document, "t");
    EXPECT_EQ(t.kind(), agg::svg::gradient::linear_kind);
    // The transform goes into the matrix and isn't kept as text. gradientUnits is kept but doesn't
    // change the mapping: the end point below is the same as that of a gradient without it.
    EXPECT_EQ(t.attribute("gradientTransform"), nullptr);
    EXPECT_EQ(t.attribute("id"), nullptr);
    ASSERT_NE(t.attribute("gradientUnits"), nullptr);
    EXPECT_EQ(*t.attribute("gradientUnits"), "objectBoundingBox");
    ASSERT_NE(t.attribute("fx"), nullptr);
    // The axis end (128, -128) lands on (x2, y2) = (10, 0), then the
    // transform: scaled to (20, 0), moved to (25, 1).
    double x = 128, y = -128;
    t.transform().transform(&x, &y);
    EXPECT_NEAR(x, 25, 1e-9);
    EXPECT_NEAR(y, 1, 1e-9);

    const agg::svg::gradient& r = gradientOf(document, "r");
    EXPECT_EQ(r.kind(), agg::svg::gradient::radial_kind);
    // (0,128) lies on the circle in gradient space, so it lands one radius below the centre: (8, 6
    // + 4).
    x = 0, y = 128;
    r.transform().transform(&x, &y);
    EXPECT_NEAR(x, 8, 1e-9);
    EXPECT_NEAR(y, 10, 1e-9);
}

TEST(SvgGradientDocument, StopOutsideAGradientFails)
{
    korr::gui::wx::SvgDocument document;
    try {
        parseSvg(document, (R"svg(<stop offset="0" stop-color="red"/>)svg"));
        FAIL() << "no error";
    } catch (const korr::Exception& e) {
        // The whole message is compared, including its trailing newline.
        EXPECT_EQ(e.message(), korr::String("parse_gradient_stop() outside of gradient tag!\n"));
    }
}

TEST(SvgGradientDocument, PaintedFillsAndStrokes)
{
    const std::string id70(70, 'q');
    struct Probe
    {
        int x, y;
        const char* colour; // premultiplied red, green, blue, alpha
    };
    struct Case
    {
        const char* what;
        std::string body;
        std::vector<Probe> probes;
    };
    const std::string redToBlue =
        R"svg(<stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>)svg";
    // A pixel reads the colour table at its centre: on a 16 px axis column 0
    // reads entry 8 (247,0,7) and column 15 entry 248 (8,0,246).
    const Case cases[] = {
        {"fill url(#a) left to right",
         R"svg(<linearGradient id="a" x1="0" y1="0" x2="16" y2="0">)svg" + redToBlue +
             R"svg(</linearGradient><rect width="16" height="16" fill="url(#a)"/>)svg",
         {{0, 8, "247,0,7,255"}, {15, 8, "8,0,246,255"}}},
        {"referenced stops along the referring gradient's own axis",
         R"svg(<linearGradient id="base" x1="0" y1="0" x2="16" y2="0">)svg" + redToBlue +
             R"svg(</linearGradient>)svg"
             R"svg(<linearGradient id="down" xlink:href="#base" x1="0" y1="0" x2="0" y2="16"/>)svg"
             R"svg(<rect width="16" height="16" fill="url(#down)"/>)svg",
         {{8, 0, "247,0,7,255"}, {8, 15, "8,0,246,255"}, {0, 15, "8,0,246,255"}}},
        {"radial centre to rim",
         R"svg(<radialGradient id="r" cx="8" cy="8" r="8">)svg" + redToBlue +
             R"svg(</radialGradient><rect width="16" height="16" fill="url(#r)"/>)svg",
         {{8, 8, "233,0,21,255"}, {0, 0, "1,0,253,255"}}},
        {"stroke url(#g)",
         R"svg(<linearGradient id="g" x1="0" y1="0" x2="16" y2="0">)svg" + redToBlue +
             R"svg(</linearGradient>)svg"
             R"svg(<rect x="2" y="2" width="12" height="12" fill="none" stroke="url(#g)" stroke-width="2"/>)svg",
         {{2, 8, "215,0,39,255"}, {13, 8, "40,0,214,255"}, {8, 8, "0,0,0,0"}}},
        {"a single stop paints its colour",
         R"svg(<linearGradient id="one"><stop offset="0.5" stop-color="#00ff00"/></linearGradient>)svg"
         R"svg(<rect width="16" height="16" fill="url(#one)"/>)svg",
         {{0, 0, "0,255,0,255"}, {15, 15, "0,255,0,255"}}},
        {"a missing gradient paints nothing",
         R"svg(<rect width="16" height="16" fill="url(#nowhere)"/>)svg",
         {{8, 8, "0,0,0,0"}}},
        {"a gradient without stops paints nothing",
         R"svg(<linearGradient id="none"/><rect width="16" height="16" fill="url(#none)"/>)svg",
         {{8, 8, "0,0,0,0"}}},
        {"references are cut to 63 characters",
         R"svg(<linearGradient id=")svg" + id70.substr(0, 63) +
             R"svg("><stop offset="0" stop-color="#00ff00"/><stop offset="1" stop-color="#00ff00"/>)svg"
             R"svg(</linearGradient><rect width="16" height="16" fill="url(#)svg" +
             id70 + R"svg()"/>)svg",
         {{8, 8, "0,255,0,255"}}},
        {"stop opacity reaches the pixels",
         R"svg(<linearGradient id="h"><stop offset="0" stop-color="#ff0000" stop-opacity="0.5"/>)svg"
         R"svg(<stop offset="1" stop-color="#ff0000" stop-opacity="0.5"/></linearGradient>)svg"
         R"svg(<rect width="16" height="16" fill="url(#h)"/>)svg",
         {{8, 8, "128,0,0,128"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case is parsed into a document of its own, so equal ids in different cases can't
        // meet.
        const RgbaPixels pixels = renderWithSvgDocument(svg(c.body), 16, 16);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(pixel(pixels, p.x, p.y), p.colour);
        }
    }
}

// The render call's opacity scales solid colours only: a gradient keeps the
// alpha of its stops.
TEST(SvgGradientDocument, RenderOpacityLeavesGradientsAlone)
{
    korr::gui::wx::SvgDocument document;
    // Both halves are the same opaque blue, one through a gradient and one as a solid fill. Any
    // difference in alpha then comes from the way the opacity is applied.
    parseSvg(document, (R"svg(<linearGradient id="g"><stop offset="0" stop-color="#0000ff"/>)svg"
                        R"svg(</linearGradient><rect width="8" height="16" fill="url(#g)"/>)svg"
                        R"svg(<rect x="8" width="8" height="16" fill="#0000ff"/>)svg"));
    wxBitmap bitmap(16, 16, 32);
    bitmap.UseAlpha();
    document.render(bitmap, 0.5, wxRect2DDouble(0, 0, 16, 16));
    const RgbaPixels pixels = korr::testing::bitmapPixels(bitmap);
    // The solid half gets 0.5 * 255, about 128, and the gradient half stays at 255.
    EXPECT_EQ(pixels.at(4, 8)[3], 255);
    EXPECT_NEAR(pixels.at(12, 8)[3], 128, 1);
}

// A bitmap without alpha takes the gradient's colours in their order.
TEST(SvgGradientDocument, BitmapWithoutAlpha)
{
    korr::gui::wx::SvgDocument document;
    parseSvg(
        document,
        R"svg(<linearGradient id="a" x1="0" y1="0" x2="16" y2="0">)svg"
        R"svg(<stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>)svg"
        R"svg(</linearGradient><rect width="16" height="16" fill="url(#a)"/>)svg");
    wxBitmap bitmap(16, 16, 24);
    // The test is about the path for bitmaps without alpha, so it makes no sense to go on if the
    // platform gave the bitmap an alpha channel.
    ASSERT_FALSE(bitmap.HasAlpha());
    document.render(bitmap, 1.0, wxRect2DDouble(0, 0, 16, 16));
    const RgbaPixels pixels = korr::testing::bitmapPixels(bitmap);
    // The values are those of the same gradient on a bitmap with alpha. With red and blue
    // exchanged, column 0 would read 7,0,247.
    EXPECT_EQ(pixel(pixels, 0, 8), "247,0,7,255");
    EXPECT_EQ(pixel(pixels, 15, 8), "8,0,246,255");
}

TEST(SvgGradientDocument, UnbalancedGradientElementsAreReported)
{
    korr::gui::wx::SvgDocument document;
    ::testing::internal::CaptureStderr();
    // The inner element closes itself, and that end leaves no current gradient. The outer end tag
    // then finds nothing to close, so the document causes two messages, in this order, and parsing
    // still finishes.
    parseSvg(document, (R"svg(<linearGradient id="open"><radialGradient id="inner"/>)svg"
                        R"svg(</linearGradient>)svg"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "path_renderer::StartGradient() - ERROR: previous gradient (open) not finished!\n"
              "path_renderer::EndGradient() - ERROR: no gradient started!\n");
}

} // namespace svg_gradient_document_test
