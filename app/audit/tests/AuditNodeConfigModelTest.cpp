// The junction lists of the node dialogs without windows: the layout
// choice, the names proposed for new rows, the bound of 64 rows and the
// write-back to the node.
#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNodeConfigModel.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/tests/AuditTestServices.h"

#include <gtest/gtest.h>

namespace {

using namespace txcore;
using korr::String;
using Choice = AuditNodeConfigModel::Layout;

TEST(AuditNodeConfigModel, TheLayoutChoiceFollowsTheSides)
{
    struct Case
    {
        std::vector<int> inputs;
        std::vector<int> outputs;
        Choice layout;
    };
    const int L = AuditJunction::left, R = AuditJunction::right, T = AuditJunction::top,
              B = AuditJunction::bottom;
    // Horizontal means all inputs left and all outputs right, Vertical all inputs top and all
    // outputs bottom; anything mixed is User. An empty list agrees with either, so one top input
    // alone is Vertical, and with both lists empty the answer is Horizontal.
    const Case cases[] = {
        {{}, {}, Choice::Horizontal},       {{L, L}, {R}, Choice::Horizontal},
        {{L, T}, {R}, Choice::User},        {{T, T}, {B}, Choice::Vertical},
        {{T}, {}, Choice::Vertical},        {{T}, {R}, Choice::User},
    };
    for (const Case& c : cases) {
        AuditNodeConfigModel model;
        for (int s : c.inputs)
            model.inputs.push_back({L"i", s, nullptr});
        for (int s : c.outputs)
            model.outputs.push_back({L"o", s, nullptr});
        EXPECT_EQ(model.layout(), c.layout);
    }
    AuditNodeConfigModel model;
    model.addInput(L"a");
    model.addOutput(L"out");
    // The setters move the rows of both lists; if one list stayed behind, layout would answer
    // User.
    model.setVertical();
    EXPECT_EQ(model.layout(), Choice::Vertical);
    model.setHorizontal();
    EXPECT_EQ(model.layout(), Choice::Horizontal);
}

TEST(AuditNodeConfigModel, ProposedNamesAndTheBoundOfTheLists)
{
    AuditNodeConfigModel model;
    EXPECT_EQ(model.proposedInputName(), L"a");
    EXPECT_EQ(model.proposedOutputName(), L"out");
    for (const wchar_t* name : {L"a", L"b", L"c"})
        model.addInput(name);
    EXPECT_EQ(model.proposedInputName(), L"d");
    model.addOutput(L"out");
    // Inputs go on with the next letter, but a second output is proposed as "out10", and the
    // number rises from there.
    EXPECT_EQ(model.proposedOutputName(), L"out10");
    model.addOutput(L"out10");
    EXPECT_EQ(model.proposedOutputName(), L"out11");
    EXPECT_FALSE(model.addInput(L""));

    // A new row takes the side of the last one.
    model.inputs.back().side = AuditJunction::top;
    model.addInput(L"e");
    EXPECT_EQ(model.inputs.back().side, AuditJunction::top);

    // Repeated names are accepted, so "x" can fill the list up to the bound. The ASSERT also ends
    // the loop should a row be refused early, when the size would stop growing.
    while (model.inputs.size() < AuditNodeConfigModel::kMaxRows)
        ASSERT_TRUE(model.addInput(L"x"));
    EXPECT_FALSE(model.addInput(L"one too many"));
    EXPECT_EQ(model.inputs.size(), 64u);
}

TEST(AuditNodeConfigModel, ApplyKeepsRenamedJunctionsAndDropsDeletedOnes)
{
    AuditGraph graph(nullptr, &audittest::services(), 100);
    auto* source = new AuditNodeOperator(&graph);
    AuditJunction* sourceOut = source->addJunction(AuditJunction::out, L"out");
    graph.addNode(source);
    auto* node = new AuditNodeOperator(&graph);
    AuditJunction* a = node->addJunction(AuditJunction::in, L"a");
    AuditJunction* b = node->addJunction(AuditJunction::in, L"b");
    node->addJunction(AuditJunction::out, L"out");
    graph.addNode(node);
    graph.connect(sourceOut, a);
    auto* other = new AuditNodeOperator(&graph);
    graph.addNode(other);
    AuditJunction* otherOut = other->addJunction(AuditJunction::out, L"out");
    graph.connect(otherOut, b);

    AuditNodeConfigModel model;
    // The loaded rows keep the pointer to their junction. That is how apply tells a renamed row
    // from a new one, whose pointer is null.
    model.load(*node);
    ASSERT_EQ(model.inputs.size(), 2u);
    model.inputs[0].name = L"renamed";
    model.inputs.erase(model.inputs.begin() + 1); // b goes
    std::swap(model.inputs[0], model.inputs.back());
    model.addOutput(L"second");
    // With true the lists decide which junctions exist: a keeps its edge under the new name, b has
    // no row left and goes together with its edge, and the row "second" becomes a new output.
    model.apply(*node, true);

    ASSERT_EQ(node->junctions.size(), 3u);
    EXPECT_EQ(node->junctions[0], a); // inputs first
    EXPECT_EQ(a->name, L"renamed");
    EXPECT_EQ(a->edges.size(), 1u);
    EXPECT_EQ(node->junctions[1]->name, L"out");
    EXPECT_EQ(node->junctions[2]->idname, L"second");
    EXPECT_EQ(node->junctions[2]->direction, AuditJunction::out);
    EXPECT_EQ(graph.edges.size(), 1u); // b's edge went with it
    EXPECT_TRUE(otherOut->edges.empty());

    // Without editable lists only existing junctions change.
    model.load(*node);
    model.inputs[0].side = AuditJunction::top;
    model.addInput(L"ignored");
    // With false the added row is ignored, while the changed side still reaches the junction the
    // first row points to.
    model.apply(*node, false);
    EXPECT_EQ(node->junctions.size(), 3u);
    EXPECT_EQ(a->side, AuditJunction::top);
}

} // namespace

namespace {

// A column sort moves whole rows: each keeps its junction, equal texts keep
// their order, and the same column again reverses.
TEST(AuditNodeConfigModel, SortingAListMovesWholeRowsStably)
{
    // The junctions belong to no node; they serve only as marks by which a row is known again
    // after sorting.
    AuditJunction a(nullptr, AuditJunction::out, String("out2"));
    AuditJunction b(nullptr, AuditJunction::out, String("out10"));
    AuditJunction c(nullptr, AuditJunction::out, String("out"));
    // Builds a fresh list in the order a, b, c for each case, since sortRows changes the list in
    // place and the expected order of equal rows depends on where they started.
    const auto rows = [&] {
        return std::vector<AuditJunctionConfigItem>{{String("out2"), AuditJunction::right, &a},
                                                    {String("out10"), AuditJunction::left, &b},
                                                    {String("out"), AuditJunction::right, &c}};
    };
    const auto order = [](const std::vector<AuditJunctionConfigItem>& list) {
        std::vector<AuditJunction*> out;
        for (const AuditJunctionConfigItem& item : list)
            out.push_back(item.junction);
        return out;
    };
    struct Case
    {
        int column;
        bool ascending;
        std::vector<AuditJunction*> expected;
    };
    // By name in code-unit order ("out" < "out10" < "out2"); by the side's
    // text ("Left" < "Right"), the two right-hand rows in their order.
    const Case cases[] = {{0, true, {&c, &b, &a}},
                          {0, false, {&a, &b, &c}},
                          {1, true, {&b, &a, &c}},
                          {1, false, {&a, &c, &b}}};
    for (const Case& test : cases) {
        std::vector<AuditJunctionConfigItem> list = rows();
        AuditNodeConfigModel::sortRows(list, test.column, test.ascending);
        EXPECT_EQ(order(list), test.expected) << test.column << " " << test.ascending;
    }
    std::vector<AuditJunctionConfigItem> list = rows();
    AuditNodeConfigModel::sortRows(list, 1, true);
    // The name and the side have to arrive together with the junction b, not just the column that
    // was sorted.
    EXPECT_EQ(list[0].name, String("out10"));
    EXPECT_EQ(list[0].side, AuditJunction::left);
}

} // namespace
