// The drawing of audit graphs on the anti-aliased canvas: the edge curves'
// control points, edges without direction, the colours of selected nodes
// and the title's ellipsis; alike shapes drawn once and laid over again.
#include "app/audit/AuditGraph.h"
#include "app/audit/tests/AuditTestServices.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditRenderContext.h"
#include "gui/graphics/AggCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace txcore;
using Side = AuditJunction::Side;

TEST(AuditEdgeCurve, ControlPointsLeaveEachJunctionAcrossItsSide)
{
    struct Case
    {
        AuditPoint s;
        Side from;
        AuditPoint e;
        Side to;
        AuditPoint c1;
        AuditPoint c2;
    };
    const Case cases[] = {
        // 200 px apart: half the distance.
        {{0, 0}, AuditJunction::right, {200, 0}, AuditJunction::left, {100, 0}, {100, 0}},
        // 20 px apart: C = L.
        {{0, 0}, AuditJunction::right, {20, 0}, AuditJunction::left, {20, 0}, {0, 0}},
        // An input on the right of a node left of the source: the curve bends back.
        {{300, 0}, AuditJunction::right, {100, 0}, AuditJunction::right, {364, 0}, {164, 0}},
        // Bottom to top, 100 px down.
        {{0, 0}, AuditJunction::bottom, {0, 100}, AuditJunction::top, {0, 64}, {0, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s.x << "," << c.e.x);
        const AuditEdgeCurve curve = auditEdgeCurve(c.s, c.from, c.e, c.to);
        ASSERT_TRUE(curve.drawable);
        EXPECT_DOUBLE_EQ(curve.control1.x, c.c1.x);
        EXPECT_DOUBLE_EQ(curve.control1.y, c.c1.y);
        EXPECT_DOUBLE_EQ(curve.control2.x, c.c2.x);
        EXPECT_DOUBLE_EQ(curve.control2.y, c.c2.y);
    }
}

TEST(AuditEdgeCurve, AnEdgeWhoseEndsCoincideDrawsNothing)
{
    const AuditEdgeCurve curve =
        auditEdgeCurve({50, 50}, AuditJunction::right, {50, 50}, AuditJunction::left);
    EXPECT_FALSE(curve.drawable);

    AuditGraph graph(nullptr, &audittest::services(), 100);
    korr::gui::wx::AggCanvas canvas;
    canvas.resize(100, 100);
    canvas.clear(agg::rgba8(0, 0, 0, 0));
    AuditRenderContext context(canvas, graph.metrics);
    context.drawEdge(curve, 2.0, {255, 0, 0, 255});
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(canvas.pixel(x, y).a, 0) << x << "," << y;

    // A whole graph with a node whose output feeds its own input at the same
    // place draws without trouble.
    auto* node = new AuditNodeOperator(&graph);
    graph.addNode(node);
    AuditJunction* out = node->addJunction(AuditJunction::out, L"out");
    AuditJunction* in = node->addJunction(AuditJunction::in, L"in");
    in->side = AuditJunction::right;
    node->layout(context);
    out->x = in->x;
    out->y = in->y;
    node->layoutDirty = false;
    graph.connect(out, in);
    graph.draw(context);
}

TEST(AuditRender, SelectedNodesMoveHalfWayToTheHighlight)
{
    const korr::ColourRgba mixed = auditSelectedColour({0, 100, 255, 200}, {255, 100, 0, 255});
    EXPECT_EQ(mixed.red, 128);
    EXPECT_EQ(mixed.green, 100);
    EXPECT_EQ(mixed.blue, 127);
    EXPECT_EQ(mixed.alpha, 200);
}

// Node texts stay readable whatever the desktop's colours: white text on a
// light workspace colour becomes black, a colour that stands out is kept.
TEST(AuditRender, NodeTextStandsOutFromItsBackground)
{
    struct Case
    {
        korr::ColourRgba text;
        korr::ColourRgba background;
        korr::ColourRgba shown;
    };
    const korr::ColourRgba white{255, 255, 255, 255};
    const korr::ColourRgba black{0, 0, 0, 255};
    const Case cases[] = {
        {white, {255, 255, 255, 255}, black},      // light desktop's workspace
        {white, {246, 245, 244, 255}, black},      // light window background
        {white, {171, 171, 171, 255}, black},      // a mid grey: black stands out more
        {white, {60, 60, 64, 255}, white},         // dark desktop: kept
        {{200, 30, 30, 255}, {255, 255, 255, 255}, {200, 30, 30, 255}}, // kept
        {black, {20, 20, 20, 255}, white},
    };
    for (const Case& c : cases) {
        const korr::ColourRgba got = auditReadableText(c.text, c.background);
        EXPECT_EQ(got.red, c.shown.red) << int(c.background.red);
        EXPECT_EQ(got.green, c.shown.green) << int(c.background.red);
        EXPECT_EQ(got.blue, c.shown.blue) << int(c.background.red);
    }
}

TEST(AuditRender, ALongTitleIsShortenedToTheBox)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    korr::gui::wx::AggCanvas canvas;
    canvas.resize(300, 200);
    AuditRenderContext context(canvas, graph.metrics);
    const korr::String title = L"A caption far wider than the node";
    const int width = 60 - graph.metrics.margin;
    const korr::String shown = context.ellipsize(title, width, true);
    EXPECT_TRUE(shown.EndsWith(L"..."));
    EXPECT_LE(context.measure(shown, true).width, width);
    EXPECT_EQ(context.ellipsize(L"ab", 200, true), L"ab");

    // A narrow node draws its title starting M pixels from its left edge.
    canvas.clear(agg::rgba8(0, 0, 0, 255));
    context.colours.titleBg = {0, 0, 0, 255};
    context.colours.nodeOutline = {0, 0, 0, 255};
    context.colours.shadow = {0, 0, 0, 0};
    context.colours.nodeText = {255, 255, 255, 255};
    auto* node = new AuditNodeOperator(&graph);
    node->text = title;
    node->untitled = false;
    node->setPixelPosition(20, 20);
    node->setPixelSize(60, 60);
    graph.addNode(node);
    graph.draw(context);
    int firstLit = -1;
    for (int x = 0; x < 300 && firstLit < 0; ++x)
        for (int y = 20; y < 40; ++y)
            if (canvas.pixel(x, y).r > 128) {
                firstLit = x;
                break;
            }
    EXPECT_GE(firstLit, 20 + graph.metrics.margin);
    EXPECT_LE(firstLit, 20 + graph.metrics.margin + 3);
}

// Frames and junctions drawn once and laid over at every place give the
// pixels of drawing each directly (a rounding step apart), on a light and on
// a transparent ground, for selected nodes, a hovered junction, nodes part
// off the canvas and a paint scrolled by a few pixels.
TEST(AuditRender, AlikeShapesLaidOverMatchTheirDirectDrawing)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    AuditNodeOperator* nodes[6] = {};
    for (int i = 0; i < 6; ++i) {
        auto* node = new AuditNodeOperator(&graph);
        node->text = i % 2 ? L"sum" : L"x";
        node->addJunction(AuditJunction::in, L"a");
        node->addJunction(AuditJunction::out, L"");
        node->setPixelPosition(i == 5 ? 170 : 10 + 50 * (i % 3), i == 5 ? -8 : 10 + 60 * (i / 3));
        node->setPixelSize(i == 4 ? 44 : 36, 32);
        graph.addNode(node);
        nodes[i] = node;
    }
    nodes[1]->selected = true;
    graph.connect(nodes[0]->junctions[1], nodes[1]->junctions[0]);
    graph.hoveredJunction = nodes[2]->junctions[0];
    struct Case
    {
        agg::rgba8 ground;
        int scroll;
    };
    for (const Case c : {Case{{240, 240, 240, 255}, 0}, Case{{0, 0, 0, 0}, 0},
                         Case{{240, 240, 240, 255}, -3}}) {
        korr::gui::wx::AggCanvas direct;
        korr::gui::wx::AggCanvas laid;
        for (korr::gui::wx::AggCanvas* canvas : {&direct, &laid}) {
            canvas->resize(200, 150);
            canvas->clear(c.ground);
            AuditRenderContext context(*canvas, graph.metrics);
            context.spritesOn = canvas == &laid;
            context.scrollX = context.scrollY = c.scroll;
            for (AuditNode* node : graph.nodes)
                node->layoutDirty = true;
            graph.draw(context);
        }
        int worst = 0;
        int drawn = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const agg::rgba8 a = direct.pixel(x, y);
                const agg::rgba8 b = laid.pixel(x, y);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g),
                                  std::abs(a.b - b.b), std::abs(a.a - b.a)});
                drawn += a.r != c.ground.r || a.a != c.ground.a;
            }
        EXPECT_LE(worst, 2) << "ground alpha " << int(c.ground.a) << ", scroll " << c.scroll;
        EXPECT_GT(drawn, 1000);
    }
}

// The layout pictures: a square of 54 pixels at the scale, the face colour
// in its corners, the junctions where the layout puts them (inputs yellow,
// outputs green) and none in the user's.
TEST(AuditRender, LayoutPicturesShowWhereTheJunctionsGo)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    const korr::ColourRgba face{220, 220, 220, 255};
    const auto isInput = [](agg::rgba8 p) { return p.r > 200 && p.g > 180 && p.b < 80; };
    const auto isOutput = [](agg::rgba8 p) { return p.g > 140 && p.r < 110 && p.b < 150; };
    struct Case
    {
        AuditLayoutPicture kind;
        int percent;
        bool inputLeft, inputTop, outputRight, outputBottom;
    };
    for (const Case& c : {Case{AuditLayoutPicture::Horizontal, 100, true, false, true, false},
                          Case{AuditLayoutPicture::Vertical, 150, false, true, false, true},
                          Case{AuditLayoutPicture::User, 100, false, false, false, false}}) {
        SCOPED_TRACE(int(c.kind));
        korr::gui::wx::AggCanvas canvas;
        drawAuditLayoutPicture(graph, c.kind, face, c.percent, canvas);
        const int side = 54 * c.percent / 100;
        ASSERT_EQ(canvas.width(), side);
        ASSERT_EQ(canvas.height(), side);
        EXPECT_EQ(canvas.pixel(0, 0).r, 220);
        EXPECT_EQ(canvas.pixel(side - 1, side - 1).g, 220);
        // Which edge band, away from the corners, holds a junction's colour.
        const auto band = [&](auto colour, bool vertical, bool low) {
            const int depth = side / 4;
            for (int a = side / 4; a < side - side / 4; ++a)
                for (int d = 0; d < depth; ++d) {
                    const int along = low ? d : side - 1 - d;
                    if (colour(vertical ? canvas.pixel(along, a) : canvas.pixel(a, along)))
                        return true;
                }
            return false;
        };
        EXPECT_EQ(band(isInput, true, true), c.inputLeft);
        EXPECT_EQ(band(isInput, false, true), c.inputTop);
        EXPECT_EQ(band(isOutput, true, false), c.outputRight);
        EXPECT_EQ(band(isOutput, false, false), c.outputBottom);
    }
}

} // namespace
