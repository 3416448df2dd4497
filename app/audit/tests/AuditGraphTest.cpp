// The audit graph model without a display: connecting, ordering, dragging,
// resizing, deleting, the settings that reach nested graphs, uuids, the
// grid of tiny display scales, junction layout and hit testing.
#include "app/audit/AuditGraph.h"
#include "app/audit/tests/AuditTestServices.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditRenderContext.h"
#include "gui/graphics/AggCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace txcore;

// The graph is a root (null parent) at a scale of 100 percent, which gives a grid of 5. Both snaps
// are on at the start, and the drag test below relies on that. Nodes are 60 by 60 pixels unless a
// test says otherwise, and addNode puts them at the end of the list.
struct Graph : ::testing::Test
{
    AuditGraph graph{nullptr, &audittest::services(), 100};

    AuditNodeOperator* addOperator(int px, int py, int w = 60, int h = 60)
    {
        auto* node = new AuditNodeOperator(&graph);
        node->setPixelPosition(px, py);
        node->setPixelSize(w, h);
        graph.addNode(node);
        return node;
    }
};

TEST_F(Graph, ConnectReplacesAnInputsEdgeAndKeepsOnePerPair)
{
    AuditNode* a = addOperator(10, 10);
    AuditNode* b = addOperator(100, 10);
    AuditNode* c = addOperator(200, 10);
    AuditJunction* outA = a->addJunction(AuditJunction::out, L"out");
    AuditJunction* outB = b->addJunction(AuditJunction::out, L"out");
    AuditJunction* inC = c->addJunction(AuditJunction::in, L"in");

    graph.connect(outA, inC);
    // Connecting the same pair again leaves the one edge in place.
    graph.connect(outA, inC);
    ASSERT_EQ(graph.edges.size(), 1u);

    // An input holds one edge, so the newer connection pushes out the older. The old edge has to
    // leave outA's list as well, or that junction would still refer to an edge the graph no longer
    // has.
    graph.connect(outB, inC);
    ASSERT_EQ(graph.edges.size(), 1u);
    EXPECT_EQ(graph.edges[0]->from, outB);
    EXPECT_TRUE(outA->edges.empty());
    EXPECT_EQ(inC->edges.size(), 1u);
}

// The end of the list is the front. The result tells whether the order changed: false for null and
// for the node already last, true when a moves behind b.
TEST_F(Graph, BringToFrontMovesOnlyANodeThatIsNotLast)
{
    EXPECT_FALSE(graph.bringToFront(nullptr));
    AuditNode* a = addOperator(10, 10);
    AuditNode* b = addOperator(100, 10);
    EXPECT_FALSE(graph.bringToFront(b));
    EXPECT_EQ(graph.nodes.back(), b);
    EXPECT_TRUE(graph.bringToFront(a));
    EXPECT_EQ(graph.nodes.back(), a);
}

TEST_F(Graph, DragTowardsTheCornerStopsOneGridStepFromLeftAndTop)
{
    struct Case
    {
        bool grid;
        bool snapNodes;
    };
    for (const Case c : {Case{true, true}, Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << c.grid << c.snapNodes);
        // The cases share the fixture's graph; nodes left from the case before would still be
        // selected and would take part in the drag.
        graph.clear();
        graph.setSnapToGrid(c.grid);
        graph.setSnapToNodes(c.snapNodes);
        AuditNode* left = addOperator(40, 80);
        AuditNode* high = addOperator(120, 30);
        left->selected = high->selected = true;
        graph.beginDrag();
        // The limits come from different nodes: left (x 40) can go 35 pixels to the left, high (y
        // 30) only 25 up, until each stands at 5. Both nodes move by that same (-35, -25), which
        // puts high at x 85 and left at y 55.
        graph.dragSelected(-500, -500);
        EXPECT_EQ(left->pixelX(), graph.gridSize);
        EXPECT_EQ(high->pixelY(), graph.gridSize);
        // The selection keeps its shape.
        EXPECT_EQ(high->pixelX() - left->pixelX(), 80);
        EXPECT_EQ(left->pixelY() - high->pixelY(), 50);
    }
}

TEST_F(Graph, DragSnapsTheFirstSelectedNodeToTheGridAndToOtherNodes)
{
    AuditNode* moving = addOperator(10, 10);
    AuditNode* other = addOperator(200, 100);
    moving->selected = true;
    graph.beginDrag();
    // The grid rounds down: 43 goes to 40 although 45 is nearer.
    graph.dragSelected(17, 33); // target (27, 43): the grid of 5 gives (25, 40)
    EXPECT_EQ(moving->pixelX(), 25);
    EXPECT_EQ(moving->pixelY(), 40);
    // Offsets count from where the node stood at beginDrag, so a new drag has to start at (25, 40)
    // to make the target (198, 102). The other node is 2 pixels away on both axes, within the snap
    // distance of 5. In x it wins over the grid, which would give 195 and not 200.
    graph.beginDrag();
    graph.dragSelected(173, 62); // target (198, 102): x by the right corner, y by the top
    EXPECT_EQ(moving->pixelX(), other->pixelX());
    EXPECT_EQ(moving->pixelY(), other->pixelY());
}

TEST_F(Graph, ResizeKeepsTheMinimumSizeAlsoWithoutSnaps)
{
    graph.setSnapToGrid(false);
    graph.setSnapToNodes(false);
    AuditNode* node = addOperator(10, 10);
    graph.resizeNode(node, 3, 4);
    EXPECT_EQ(node->pixelWidth(), node->minWidth);
    EXPECT_EQ(node->pixelHeight(), node->minHeight);
    graph.resizeNode(node, 77, 91);
    EXPECT_EQ(node->pixelWidth(), 77);
    EXPECT_EQ(node->pixelHeight(), 91);
    graph.setSnapToGrid(true);
    graph.resizeNode(node, 77, 91); // the corner (87, 101) goes to (85, 100)
    EXPECT_EQ(node->pixelWidth(), 75);
    EXPECT_EQ(node->pixelHeight(), 90);
}

TEST_F(Graph, RemoveSelectedTakesEveryEdgeOfTheRemovedNodes)
{
    AuditNode* a = addOperator(10, 10);
    AuditNode* b = addOperator(100, 10);
    AuditNode* kept = addOperator(200, 10);
    AuditJunction* outA = a->addJunction(AuditJunction::out, L"out");
    AuditJunction* inB = b->addJunction(AuditJunction::in, L"in");
    AuditJunction* outB = b->addJunction(AuditJunction::out, L"out");
    AuditJunction* inKept = kept->addJunction(AuditJunction::in, L"in");
    graph.connect(outA, inB);
    // This edge crosses the border of the selection: only its source is removed. It has to go all
    // the same, and the junction of the node that stays must forget it.
    graph.connect(outB, inKept);
    a->selected = b->selected = true;
    graph.removeSelected();
    ASSERT_EQ(graph.nodes.size(), 1u);
    EXPECT_TRUE(graph.edges.empty());
    EXPECT_TRUE(inKept->edges.empty());
}

TEST_F(Graph, SettingsReachNestedGraphsAndUuidsAreFoundTwoDeep)
{
    auto* outer = new AuditNodeSubmodule(&graph);
    graph.addNode(outer);
    auto* inner = new AuditNodeSubmodule(outer->childGraph);
    outer->childGraph->addNode(inner);
    AuditGraph* deepest = inner->childGraph;

    // The settings are made on the root after the tree is built, so they have to travel down
    // through both levels.
    graph.setLocked(true);
    graph.setSnapToGrid(false);
    EXPECT_TRUE(deepest->locked);
    EXPECT_FALSE(deepest->snapToGrid);
    EXPECT_EQ(deepest->root(), &graph);

    // The search runs from the root down through its nested graphs; a uuid of another view's tree
    // gives null.
    EXPECT_EQ(graph.findByUuid(deepest->uuid), deepest);
    AuditGraph otherView(nullptr, &audittest::services(), 100);
    EXPECT_EQ(graph.findByUuid(otherView.uuid), nullptr);

    // A new submodule in a locked graph is locked too.
    auto* later = new AuditNodeSubmodule(deepest);
    EXPECT_TRUE(later->childGraph->locked);
    // This node was never added to a graph, so the test still owns it; nodes that were added are
    // not deleted by the tests.
    delete later;
}

TEST(AuditGraphScale, GridAndSnapFollowTheScaleAndNeverReachZero)
{
    struct Case
    {
        int percent;
        int grid;
    };
    // The step is 5 scaled by the percentage, cut to a whole number and held at 1 or more: 150
    // percent gives 7.5 and so 7, while 19 percent gives 0.95, which would be cut to 0.
    for (const Case c : {Case{100, 5}, Case{150, 7}, Case{200, 10}, Case{19, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.percent);
        AuditGraph graph(nullptr, &audittest::services(), c.percent);
        EXPECT_EQ(graph.gridSize, c.grid);
        EXPECT_EQ(graph.snapDistance, c.grid);
        int x = 13;
        int y = 17;
        graph.snapPoint(x, y); // must not divide by zero
        int w = 3;
        int h = 3;
        graph.ceilToGrid(w, h);
        EXPECT_EQ(w % c.grid, 0);
    }
}

// ---- node layout and hit tests ------------------------------------------------------------

struct Layout : Graph
{
    korr::gui::wx::AggCanvas canvas;
    std::unique_ptr<AuditRenderContext> context;

    // A node's layout needs a render context, and that needs a canvas; one of 400 by 300 pixels in
    // memory does without a window. The context is declared after the canvas, so it is destroyed
    // first.
    void SetUp() override
    {
        canvas.resize(400, 300);
        context = std::make_unique<AuditRenderContext>(canvas, graph.metrics, 100);
    }
};

TEST_F(Layout, JunctionsSpreadEvenlyBelowTheTitleBand)
{
    // Untitled: T = M, so the band starts at int(3 + 5 + 3) = 11; at a height
    // of 87 the side is int((87 - 11) - 8) = 68 long.
    AuditNode* node = addOperator(0, 0, 100, 87);
    for (const wchar_t* name : {L"a", L"b", L"c"})
        node->addJunction(AuditJunction::in, name);
    node->layout(*context);
    // Each junction stands in the middle of its third of the side, at 1/6, 3/6 and 5/6 of 68:
    // 11.3, 34 and 56.7, cut to 11, 34 and 56 and added to the band's start at 11.
    const int expected[] = {11 + 11, 11 + 34, 11 + 56};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(node->junctions[i]->pixelX(), 0);
        EXPECT_EQ(node->junctions[i]->pixelY(), expected[i]);
    }

    // A titled node of the same size starts its band lower.
    auto* notes = new AuditNodeNotes(&graph);
    notes->setPixelSize(100, 87);
    graph.addNode(notes);
    notes->layout(*context);
    EXPECT_GT(notes->bodyRect.y, node->bodyRect.y);
}

TEST_F(Layout, InputsComeFirstOnASharedSide)
{
    AuditNode* node = addOperator(0, 0, 100, 60);
    AuditJunction* output = node->addJunction(AuditJunction::out, L"o");
    AuditJunction* input = node->addJunction(AuditJunction::in, L"i");
    // The output was added first, so only the rule that inputs go first can put the input further
    // left.
    output->side = input->side = AuditJunction::bottom;
    node->layout(*context);
    EXPECT_LT(input->pixelX(), output->pixelX());
    // The bottom side is the last pixel row inside the node: 0 + 60 - 1.
    EXPECT_EQ(input->pixelY(), 59);
}

TEST_F(Layout, HitTestFindsJunctionsInTheMarginAndTheGrip)
{
    AuditNode* node = addOperator(50, 50, 100, 87);
    AuditJunction* input = node->addJunction(AuditJunction::in, L"in");
    node->layout(*context);
    const int jx = input->pixelX();
    const int jy = input->pixelY();

    // The input sits on the left edge at x 50, so this point at 47 is hit only because junctions
    // are tested beyond the node's box. hitTest also records its finding in hoveredJunction, and a
    // later miss has to clear that again.
    AuditHit hit = graph.hitTest(jx - 3, jy); // outside the box, on the circle
    EXPECT_EQ(hit.junction, input);
    EXPECT_EQ(graph.hoveredJunction, input);

    hit = graph.hitTest(jx - 3, jy + 30); // the same margin, away from junctions
    EXPECT_EQ(hit.node, nullptr);
    EXPECT_EQ(hit.junction, nullptr);
    EXPECT_EQ(graph.hoveredJunction, nullptr);

    // The point (147, 134) lies 3 pixels inside the lower right corner at (150, 137), within the
    // grip; (70, 70) below is in the same node but away from it.
    hit = graph.hitTest(50 + 100 - 3, 50 + 87 - 3);
    EXPECT_EQ(hit.node, node);
    EXPECT_TRUE(hit.onResizeGrip);
    hit = graph.hitTest(70, 70);
    EXPECT_EQ(hit.node, node);
    EXPECT_FALSE(hit.onResizeGrip);
}

} // namespace
