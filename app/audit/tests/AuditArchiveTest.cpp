// Reading and writing audit graphs without a display: the layout's "graph"
// element, the clipboard's "audit_graph" text, the faults a foreign archive
// may carry and the bounds of one read.
#include "app/audit/AuditClipboard.h"
#include "app/audit/AuditGraph.h"
#include "app/audit/tests/AuditTestServices.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditNodeRegistry.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace txcore;
using korr::String;

// The fixture carries the round trip: write turns a graph into XML text, read fills a graph from
// such text and gathers what the archive reports in reports. The tests then compare the filled
// graph, or count the reports. The clipboard tests use only addOperator, because the clipboard
// functions take and answer text themselves.
struct Archive : ::testing::Test
{

    std::vector<String> reports;

    String write(AuditGraph& graph)
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            // The inner block destroys the element before writeToString runs, so "graph" is closed
            // by the time the text is taken.
            korr::ArchiveElement element(L"graph", out);
            graph.serialize(out);
        }
        String text;
        out.writeToString(text, false);
        return text;
    }

    void read(AuditGraph& graph, const String& text)
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        // The handler is connected after readFromString, so reports holds only what is raised from
        // here on, while the element is entered and the graph reads itself; a report raised during
        // parsing would not be seen.
        auto connection = in.reportSignal().connect([this](const String& t) { reports.push_back(t); });
        korr::ArchiveElement element(L"graph", in);
        // A failed ASSERT leaves only this function, and the calling test goes on with a graph
        // that was not filled. gtest's fatal asserts also need the void return type.
        ASSERT_TRUE(element.entered());
        graph.serialize(in);
    }

    // With pins, junctions[0] is the input "a" and junctions[1] the output "out"; the tests
    // connect nodes and check edges by these two indexes, so the order of the addJunction calls
    // matters.
    static AuditNodeOperator* addOperator(AuditGraph& graph, const String& text, bool withPins)
    {
        auto* node = new AuditNodeOperator(&graph);
        node->text = text;
        if (withPins) {
            node->addJunction(AuditJunction::in, L"a");
            node->addJunction(AuditJunction::out, L"out");
        }
        graph.addNode(node);
        return node;
    }
};

// Nodes are expected back in the order they were added: a, b, the submodule, the notes. The jump
// node sits inside the submodule and points at the root that encloses both, so its reference has
// to resolve to a graph that is itself still being read.
TEST_F(Archive, ATreeWithAJumpBackToTheRootReadsBackWhole)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    graph.rename(L"Main");
    AuditNodeOperator* a = addOperator(graph, L"a", true);
    AuditNodeOperator* b = addOperator(graph, L"b", true);
    a->setPosition(40, 50);
    a->fontScale = 1.5;
    graph.connect(a->junctions[1], b->junctions[0]);
    auto* sub = new AuditNodeSubmodule(&graph);
    sub->setText(L"Inner");
    graph.addNode(sub);
    auto* jump = new AuditNodeJumpModule(sub->childGraph);
    jump->setTarget(&graph);
    sub->childGraph->addNode(jump);
    auto* notes = new AuditNodeNotes(&graph);
    // A line break, angle brackets, an ampersand and "]]>" all have a meaning in XML, so this text
    // comes back equal only if writing and reading escape it in step.
    notes->setText(L"first line\nsecond <line> & ]]>");
    graph.addNode(notes);

    AuditGraph again(nullptr, &audittest::services(), 100);
    // The name is set by hand before the read, so the check of the jump node's caption, which
    // shows its target's name, does not hang on the layout carrying the root's name.
    again.rename(L"Main");
    read(again, write(graph));
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(again.nodes.size(), 4u);
    ASSERT_EQ(again.edges.size(), 1u);
    auto* a2 = dynamic_cast<AuditNodeOperator*>(again.nodes[0]);
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->text, L"a");
    EXPECT_DOUBLE_EQ(a2->x, 40);
    EXPECT_DOUBLE_EQ(a2->fontScale, 1.5);
    // The edge has to start at the junction of the newly read node; comparing pointers rules out
    // an edge that leads to some other junction with the same name.
    EXPECT_EQ(again.edges[0]->from, a2->junctions[1]);
    auto* sub2 = dynamic_cast<AuditNodeSubmodule*>(again.nodes[2]);
    ASSERT_NE(sub2, nullptr);
    EXPECT_EQ(sub2->childGraph->name, L"Inner");
    ASSERT_EQ(sub2->childGraph->nodes.size(), 1u);
    // The target is the root of the tree just read, not the graph that was written.
    EXPECT_EQ(sub2->childGraph->nodes[0]->jumpTarget(), &again);
    EXPECT_EQ(sub2->childGraph->nodes[0]->caption(), L"Main");
    EXPECT_EQ(dynamic_cast<AuditNodeNotes*>(again.nodes[3])->text(), notes->text());
}

// A class name matches in any case, and a node of an unknown class is passed over while its
// neighbour stays. An output without a side goes to the right.
TEST_F(Archive, ClassNamesInAnyCaseAndJunctionsWithoutSide)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    read(graph, L"<graph id=\"1\"><nodes>"
                L"<n class=\"auditnodeoperator\" id=\"2\" text=\"x\"><junctions>"
                L"<j id=\"3\" name=\"out\" idname=\"out\" dir=\"out\"/>"
                L"<j id=\"4\" name=\"in\" idname=\"in\" dir=\"sideways\" side=\"up\"/>"
                L"</junctions></n>"
                L"<n class=\"NoSuchKind\" id=\"5\"/>"
                L"</nodes><edges/></graph>");
    ASSERT_EQ(graph.nodes.size(), 1u);
    const AuditNode* node = graph.nodes[0];
    ASSERT_EQ(node->junctions.size(), 2u);
    EXPECT_EQ(node->junctions[0]->direction, AuditJunction::out);
    EXPECT_EQ(node->junctions[0]->side, AuditJunction::right);
    // Unknown texts read as the first value.
    EXPECT_EQ(node->junctions[1]->direction, AuditJunction::in);
    EXPECT_EQ(node->junctions[1]->side, AuditJunction::left);
}

TEST_F(Archive, AReadThatFailsKeepsWhatWasReadAndReportsOnce)
{
    // nodes is how many nodes remain after the fault. A null report means that only the number of
    // reports is checked, not the wording.
    struct Case
    {
        const char* name;
        const wchar_t* text;
        size_t nodes;
        const wchar_t* report;
    };
    // In the first case jumpref names an operator node where a graph is needed; the fault concerns
    // the link alone, so both nodes stay. In the second the repeated id ends the read: the second
    // node is dropped, the third is not reached, and one node is left.
    const Case cases[] = {
        {"jumpref to a node",
         L"<graph id=\"1\"><nodes>"
         L"<n class=\"AuditNodeOperator\" id=\"2\" text=\"kept\"/>"
         L"<n class=\"AuditNodeJumpModule\" id=\"3\" jumpref=\"2\"/>"
         L"</nodes></graph>",
         2, L"Incompatible pointer with id 2."},
        {"a duplicate id",
         L"<graph id=\"1\"><nodes>"
         L"<n class=\"AuditNodeOperator\" id=\"2\" text=\"kept\"/>"
         L"<n class=\"AuditNodeOperator\" id=\"2\" text=\"twice\"/>"
         L"<n class=\"AuditNodeOperator\" id=\"4\" text=\"never read\"/>"
         L"</nodes></graph>",
         1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's list outlives the loop's graph, so without this the second case would
        // count two reports.
        reports.clear();
        AuditGraph graph(nullptr, &audittest::services(), 100);
        read(graph, c.text);
        EXPECT_EQ(graph.nodes.size(), c.nodes);
        ASSERT_EQ(reports.size(), 1u);
        if (c.report) {
            EXPECT_EQ(reports[0], c.report);
        }
    }
}

TEST_F(Archive, BoundsEndTheReadWithAReport)
{
    std::wstring text = L"<graph id=\"1\"><nodes><n class=\"AuditNodeOperator\" id=\"2\"/>"
                        L"<n class=\"AuditNodeOperator\" id=\"3\"><junctions>";
    // One junction more than allowed. The ids start at 100, clear of the graph's and the nodes'
    // ids 1 to 3, so that the read ends at the bound and not at a duplicate id.
    for (int i = 0; i < kAuditMaxJunctions + 1; ++i)
        text += L"<j id=\"" + std::to_wstring(100 + i) + L"\" dir=\"in\"/>";
    text += L"</junctions></n></nodes><edges><e a_id=\"100\" b_id=\"101\"/></edges></graph>";
    AuditGraph graph(nullptr, &audittest::services(), 100);
    read(graph, text);
    EXPECT_EQ(graph.nodes.size(), 1u); // the node before the one with too many
    EXPECT_TRUE(graph.edges.empty());
    EXPECT_EQ(reports.size(), 1u);

    // Nesting beyond the bound.
    std::wstring deep = L"<graph id=\"1\"><nodes>";
    // The fault lies in the innermost levels, and every submodule read so far encloses it. Unlike
    // the finished sibling above, none of them is complete, so not even the outermost one stays in
    // the root.
    for (int i = 0; i < kAuditMaxDepth + 2; ++i)
        deep += L"<n class=\"AuditNodeSubmodule\" text=\"s\"><graph><nodes>";
    for (int i = 0; i < kAuditMaxDepth + 2; ++i)
        deep += L"</nodes></graph></n>";
    deep += L"</nodes></graph>";
    reports.clear();
    AuditGraph nested(nullptr, &audittest::services(), 100);
    read(nested, deep);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(nested.nodes.empty());
}

TEST_F(Archive, StoredNumbersOutsideTheirRangesAreHeld)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    // Values that are not finite become 0, for x (nan) as for height (inf), which therefore does
    // not go to an upper bound. Finite ones go to the nearest end of their range: 1e300 to
    // kAuditMaxCoordinate, -5 to 0, and a font scale of 0 to 0.1.
    read(graph, L"<graph id=\"1\"><nodes><n class=\"AuditNodeOperator\" id=\"2\">"
                L"<pos x=\"nan\" y=\"1e300\"/><size width=\"-5\" height=\"inf\"/>"
                L"<font_scale>0</font_scale></n></nodes></graph>");
    ASSERT_EQ(graph.nodes.size(), 1u);
    const AuditNode* node = graph.nodes[0];
    EXPECT_EQ(node->x, 0.0);
    EXPECT_EQ(node->y, kAuditMaxCoordinate);
    EXPECT_EQ(node->width, 0.0);
    EXPECT_EQ(node->height, 0.0);
    EXPECT_DOUBLE_EQ(node->fontScale, 0.1);
}

// ---- the clipboard's text -----------------------------------------------------------------------

TEST_F(Archive, CopyAndPasteBringSelectedNodesAndTheirInnerEdges)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    AuditNodeOperator* a = addOperator(graph, L"a", true);
    AuditNodeOperator* b = addOperator(graph, L"b", true);
    AuditNodeOperator* c = addOperator(graph, L"c", true);
    AuditNodeOperator* unselected = addOperator(graph, L"d", true);
    graph.connect(a->junctions[1], b->junctions[0]);
    graph.connect(b->junctions[1], unselected->junctions[0]); // half-selected: not copied
    a->selected = b->selected = c->selected = true;

    const String text = auditSelectionText(graph);
    EXPECT_TRUE(text.Contains(L"audit_graph"));
    EXPECT_FALSE(text.Contains(L"<gp")); // the root is the graph copied

    // An empty answer means success. Pasting into the graph copied from adds three nodes to the
    // four, and one edge (a to b) to the two. The selection passes from the originals to the
    // copies, which stand at the end of the list, indexes 4 to 6, in the order copied.
    EXPECT_EQ(auditPasteText(graph, text), String());
    ASSERT_EQ(graph.nodes.size(), 7u);
    EXPECT_EQ(graph.edges.size(), 3u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(graph.nodes[i]->selected) << i;
    for (int i = 4; i < 7; ++i)
        EXPECT_TRUE(graph.nodes[i]->selected) << i;
    // The new edge joins the copies of a and b with each other and does not lead back to the
    // originals.
    EXPECT_EQ(graph.edges.back()->from, graph.nodes[4]->junctions[1]);
    EXPECT_EQ(graph.edges.back()->to, graph.nodes[5]->junctions[0]);
}

TEST_F(Archive, AnEmptyCopyStillWritesTheDocument)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    auto* sub = new AuditNodeSubmodule(&graph);
    graph.addNode(sub);
    // Nothing is selected, so no node is copied, yet the document with its nodes element is
    // written. Copied from a child graph, the text also names the root, which a copy from the root
    // itself leaves out.
    const String fromChild = auditSelectionText(*sub->childGraph);
    EXPECT_TRUE(fromChild.Contains(L"audit_graph"));
    EXPECT_TRUE(fromChild.Contains(L"<gp")); // the root's reference
    EXPECT_TRUE(fromChild.Contains(L"nodes"));
}

TEST_F(Archive, PastedJumpModulesFindGraphsOfTheSameTreeOnly)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    graph.rename(L"Main");
    auto* sub = new AuditNodeSubmodule(&graph);
    sub->setText(L"Inner");
    graph.addNode(sub);
    auto* toRoot = new AuditNodeJumpModule(sub->childGraph);
    toRoot->setTarget(&graph);
    auto* toSelf = new AuditNodeJumpModule(sub->childGraph);
    toSelf->setTarget(sub->childGraph);
    sub->childGraph->addNode(toRoot);
    sub->childGraph->addNode(toSelf);
    toRoot->selected = toSelf->selected = true;

    const String text = auditSelectionText(*sub->childGraph);
    EXPECT_EQ(auditPasteText(*sub->childGraph, text), String());
    ASSERT_EQ(sub->childGraph->nodes.size(), 4u);
    // The copy of toRoot finds the root again. The copy of toSelf, whose target was the very graph
    // that was copied, comes back without a target and shows that in its caption.
    EXPECT_EQ(sub->childGraph->nodes[2]->jumpTarget(), &graph);
    EXPECT_EQ(sub->childGraph->nodes[3]->jumpTarget(), nullptr);
    EXPECT_EQ(sub->childGraph->nodes[3]->caption(), L"<none>");

    // Into another view's tree: no link.
    AuditGraph other(nullptr, &audittest::services(), 100);
    // A target that cannot be found is no error here: the paste succeeds and both nodes arrive,
    // only unlinked.
    EXPECT_EQ(auditPasteText(other, text), String());
    ASSERT_EQ(other.nodes.size(), 2u);
    EXPECT_EQ(other.nodes[0]->jumpTarget(), nullptr);
}

TEST_F(Archive, PasteOfBadTextAnswersTheErrorAndKeepsWhatWasRead)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    // Text that does not parse answers an error, while a well-formed document with another root
    // element is ignored without one. Neither adds a node.
    EXPECT_NE(auditPasteText(graph, L"no document at all <"), String());
    EXPECT_EQ(auditPasteText(graph, L"<other/>"), String());
    EXPECT_TRUE(graph.nodes.empty());

    EXPECT_EQ(auditPasteText(graph, L"<audit_graph><gp uuid=\"not-a-uuid\" id=\"1\"/></audit_graph>"),
              L"Could not create UUID");
    EXPECT_EQ(auditPasteText(graph, L"<audit_graph><nodes>"
                                    L"<n class=\"AuditNodeOperator\" id=\"2\"/>"
                                    L"<n class=\"AuditNodeJumpModule\" id=\"3\" jumpref=\"2\"/>"
                                    L"</nodes></audit_graph>"),
              L"Incompatible pointer with id 2.");
    // A failed paste is not rolled back. The graph was empty until the last call, so these two
    // nodes are the ones read before the jump's reference was refused.
    EXPECT_EQ(graph.nodes.size(), 2u);
}

} // namespace
