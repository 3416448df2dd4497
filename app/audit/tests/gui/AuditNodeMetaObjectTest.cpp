// Object nodes over the session fixture's definition: the junctions each
// kind of object gets, the views the display modes embed, rebinding to
// another object, the pictures of maps and tables, and a layout naming an
// object the definition lacks.
#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditNodeMetaObject.h"
#include "app/audit/AuditRenderContext.h"
#include "app/audit/AuditServices.h"
#include "app/dashboard/gauges/BarView.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/dashboard/gauges/NumberView.h"
#include "app/dashboard/gauges/TachoView.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/AggCanvas.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace {

using namespace txcore;
using korr::String;
using Mode = AuditNodeDisplayMode;

// Gives each test a graph on a real, shown frame, with the session, node kinds and dashboard views
// in place before the first node is made. The tests bind nodes to objects through node(), then
// read junctions, edges and embedded views from the graph. SetUp builds session, frame and graph
// in that order, as the graph takes the other two.
class AuditNodeMetaObjectTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        txcore::registerDashboardViews();
        registerAuditNodeKinds(services.kinds);
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "nodes", wxPoint(40, 40), wxSize(400, 300));
        graph = std::make_unique<AuditGraph>(frame, &services, 100);
        graph->setSession(session.get());
        graph->setVisible(true);
        frame->Show();
    }
    void TearDown() override
    {
        // The graph was given the frame as its window, so it goes first. Pumping afterwards
        // handles the events the two leave behind before the base fixture takes its own state
        // down.
        graph.reset();
        delete frame;
        korr::testing::pumpEvents();
        SessionTest::TearDown();
    }
    // Binds the object before the node joins the graph. The caller gets a plain pointer to read
    // from and does not delete it.
    AuditNodeMetaObject* node(vellora::MetaObject* object)
    {
        auto* n = new AuditNodeMetaObject(graph.get());
        n->setObject(object);
        graph->addNode(n);
        return n;
    }
    // Keeps the order of the junctions, so the comparisons below check order as well as presence.
    static std::vector<String> names(const AuditNode& n)
    {
        std::vector<String> out;
        for (const AuditJunction* j : n.junctions)
            out.push_back(j->idname);
        return out;
    }
    vellora::Parameter* trim() { return vdf->findParameter(String("trim")); }
    // The offset counts from the start of the fixture's calibration range, so a test has to pick
    // one that its other objects do not occupy.
    vellora::Parameter* addParameter(const char* name, std::uint32_t offset)
    {
        vellora::Parameter* p = vdf->createParameter();
        p->setName(String(name));
        p->setAddress(sessiontest::kCalStart + offset, 1);
        return p;
    }

    // Declared ahead of the graph, the graphics scope and the services are destroyed after it. The
    // graph is built with the address of the services, so this order has to stay.
    korr::gui::wx::ProgramGraphicsScope graphics;
    AuditServices services;
    wxFrame* frame = nullptr;
    std::unique_ptr<AuditGraph> graph;
};

// Covers three shapes of object: a map gets two axes and an output, a writable parameter an input
// and an output, and a parameter masked to one bit the four junctions of a switch.
TEST_F(AuditNodeMetaObjectTest, JunctionsFollowTheObject)
{
    vellora::Parameter* bit = addParameter("flag", 0x20);
    // The one-bit mask is what sets this parameter apart from trim and turns its node into a
    // switch.
    bit->setMask(0x01);
    const std::vector<String> map{L"x", L"y", L"out"};
    const std::vector<String> writable{L"in", L"out"};
    const std::vector<String> single{L"off", L"on", L"ctrl", L"out"};
    EXPECT_EQ(names(*node(addMap("fuel", sessiontest::kCalStart + 0x40, 3, 2))), map);
    EXPECT_EQ(names(*node(trim())), writable);
    AuditNodeMetaObject* sw = node(bit);
    EXPECT_EQ(names(*sw), single);
    EXPECT_TRUE(sw->isSwitch());
    EXPECT_TRUE(sw->hasLiveValue());
    std::vector<Mode> modes;
    sw->displayModes(modes);
    // A switch offers a single display mode, so a list with anything beside Default fails here.
    EXPECT_EQ(modes, std::vector<Mode>{Mode::Default});
}

// Draws the same node before and after its value changes and samples one point on the way to
// either contact. The blade has to darken exactly one of them.
TEST_F(AuditNodeMetaObjectTest, ASwitchDrawsItsBladeFromTheValue)
{
    vellora::Parameter* bit = addParameter("flag", 0x20);
    bit->setMask(0x01);
    AuditNodeMetaObject* sw = node(bit);
    sw->setPixelPosition(10, 10);
    sw->setPixelSize(128, 128);
    // Uses a new canvas for every drawing, so no pixel of the first blade can be taken for the
    // second.
    const auto draw = [&] {
        korr::gui::wx::AggCanvas canvas;
        canvas.resize(200, 200);
        canvas.clear(agg::rgba8(255, 255, 255, 255));
        AuditRenderContext context(canvas, graph->metrics, 100);
        // Fill, title and ground are all white, so a dark pixel at a sampled point cannot come
        // from the node's background.
        context.colours.nodeFill = {255, 255, 255, 255};
        context.colours.titleBg = {255, 255, 255, 255};
        context.colours.nodeOutline = {0, 0, 0, 255};
        // Asks for a new layout, as the context is a new one on every call.
        sw->layoutDirty = true;
        graph->draw(context);
        // A point a third of the way from each contact to the centre.
        const AuditRect s = sw->switchRect();
        const double cx = s.x + s.width / 2.0;
        const double cy = s.y + s.height / 2.0;
        // Moves a third of the way from the contact to the centre. With a switch rectangle at 0,0
        // of 90 by 120, the contact at height 30 gives the point 15,40 and the one at height 90
        // gives 15,80.
        const auto dark = [&](double contactY) {
            const int x = int(s.x + (cx - s.x) / 3);
            const int y = int(contactY + (cy - contactY) / 3);
            // Takes the darkest of three rows, so a blade that lands a pixel higher or lower after
            // rounding is still found.
            int darkest = 255;
            for (int dy = -1; dy <= 1; ++dy)
                darkest = std::min<int>(darkest, canvas.pixel(x, y + dy).r);
            return darkest < 160;
        };
        // The off contact sits at a quarter of the height and the on contact at three quarters, so
        // the pair reads off, on.
        return std::pair{dark(s.y + s.height / 4.0), dark(s.y + s.height * 3 / 4.0)};
    };
    ASSERT_TRUE(sw->isSwitch());
    auto [off, on] = draw();
    EXPECT_TRUE(off);
    EXPECT_FALSE(on);
    // The value goes to the ECU's memory and the test itself tells the node nothing. The next
    // drawing has to pick it up.
    ASSERT_TRUE(bit->setReal(vellora::Var::ofDouble(1), 0, ecu));
    std::tie(off, on) = draw();
    EXPECT_FALSE(off);
    EXPECT_TRUE(on);
}

// The view depends on the object as well as on the mode: Control on a read-only parameter gives a
// number, while Bar on a modifier gives none of the three gauges.
TEST_F(AuditNodeMetaObjectTest, DisplayModesChooseTheEmbeddedView)
{
    vellora::Parameter* readOnly = addParameter("sensor", 0x30);
    readOnly->setFlag(vellora::EcuObject::kReadOnly, true);
    vellora::Parameter* modifier = addParameter("modifier", 0x31);
    modifier->setModifierMap(1);
    struct Case
    {
        vellora::Parameter* object;
        Mode mode;
        const char* kind; // the embedded view's class; null: the editor control
    };
    const Case cases[] = {
        {readOnly, Mode::Bar, "BarView"},
        {readOnly, Mode::Control, "NumberView"},
        {readOnly, Mode::Tacho, "TachoView"},
        {trim(), Mode::Number, "NumberView"},
        {modifier, Mode::Bar, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object->name().utf8_str().data() << int(c.mode));
        AuditNodeMetaObject* n = node(c.object);
        n->setDisplayMode(c.mode);
        wxWindow* view = n->embeddedView();
        ASSERT_NE(view, nullptr);
        // A null kind becomes an empty string, so all three comparisons below expect false.
        // Together with the null check above, that means some other control is embedded.
        const std::string kind = c.kind ? c.kind : "";
        EXPECT_EQ(dynamic_cast<NumberView*>(view) != nullptr, kind == "NumberView");
        EXPECT_EQ(dynamic_cast<BarView*>(view) != nullptr, kind == "BarView");
        EXPECT_EQ(dynamic_cast<TachoView*>(view) != nullptr, kind == "TachoView");
    }
    // A table shows its picture and nothing embedded; in Grid its grid.
    AuditNodeMetaObject* table = node(addTable("table", sessiontest::kCalStart + 0x80, 4));
    EXPECT_EQ(table->embeddedView(), nullptr);
    EXPECT_EQ(names(*table), (std::vector<String>{L"x", L"out"}));
    // Registered before Grid is chosen, so that the table's grid panel is known when the mode asks
    // for it.
    korr::registerCalibrationViews();
    table->setDisplayMode(Mode::Grid);
    EXPECT_NE(dynamic_cast<korr::TableGridPanel*>(table->embeddedView()), nullptr);
}

// Junctions are matched by idname across a rebinding: those the new object also has keep their
// side, name and edges, and the others go together with their edges.
TEST_F(AuditNodeMetaObjectTest, RebindingKeepsWhatTheNewObjectAlsoHas)
{
    vellora::Map* first = addMap("first", sessiontest::kCalStart + 0x40, 3, 2);
    vellora::Map* second = addMap("second", sessiontest::kCalStart + 0x60, 3, 2);
    AuditNodeMetaObject* mapNode = node(first);
    AuditNodeMetaObject* source = node(trim());
    AuditNodeMetaObject* sink = node(trim());
    AuditJunction* x = mapNode->findJunction(L"x");
    // Changes the side and the shown name but not the idname, which is how findJunction still
    // finds the junction as x.
    x->side = AuditJunction::top;
    x->name = L"speed";
    graph->connect(source->findJunction(L"out"), x);
    graph->connect(mapNode->findJunction(L"out"), sink->findJunction(L"in"));

    mapNode->setObject(second);
    // Looked up again, since the rebinding may have replaced the junction and the old pointer must
    // not be relied on.
    x = mapNode->findJunction(L"x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->side, AuditJunction::top);
    EXPECT_EQ(x->name, L"speed");
    EXPECT_EQ(graph->edges.size(), 2u);

    mapNode->setObject(trim()); // only "out" is left of the map's junctions
    EXPECT_EQ(names(*mapNode), (std::vector<String>{L"in", L"out"}));
    // Of the two edges, the one into x has lost its end. The one leaving out remains and now
    // starts at the parameter's own out.
    ASSERT_EQ(graph->edges.size(), 1u);
    EXPECT_EQ(graph->edges[0]->from, mapNode->findJunction(L"out"));
}

// Writes three nodes in a chain, changes one object's name in the text and reads it into a second
// graph. Only the renamed node and the edge into it may be missing.
TEST_F(AuditNodeMetaObjectTest, ALayoutWithAMissingObjectDropsOnlyThatNode)
{
    node(trim());
    auto* op = new AuditNodeOperator(graph.get());
    op->addJunction(AuditJunction::in, L"a");
    op->addJunction(AuditJunction::out, L"out");
    graph->addNode(op);
    vellora::Parameter* doomed = addParameter("doomed", 0x50);
    AuditNodeMetaObject* gone = node(doomed);
    graph->connect(graph->nodes[0]->findJunction(L"out"), op->junctions[0]);
    graph->connect(op->junctions[1], gone->findJunction(L"in"));

    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // Gives the archive the session while the graph is written, and the reading side below
        // does the same. The block ends before the text is taken, so the element is closed by
        // then.
        SessionContextScope scope(out, session.get());
        korr::ArchiveElement element(L"graph", out);
        graph->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    // The quotes belong to the pattern, so just a complete value equal to the name is replaced.
    text.Replace(L"\"doomed\"", L"\"no such object\"");

    AuditGraph again(frame, &services, 100);
    std::vector<String> reports;
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    // Connected after the text is parsed, so the list holds what reading the graph reports. The
    // connection is kept in a local to last through serialize.
    auto connection = in.reportSignal().connect([&](const String& t) { reports.push_back(t); });
    SessionContextScope scope(in, session.get());
    korr::ArchiveElement element(L"graph", in);
    again.serialize(in);
    // The remaining nodes keep their written order, the parameter first and the operator second,
    // which the checks below index by.
    ASSERT_EQ(again.nodes.size(), 2u);
    EXPECT_EQ(again.nodes[0]->metaObject(), trim());
    ASSERT_EQ(again.edges.size(), 1u);
    EXPECT_EQ(again.edges[0]->to->node, again.nodes[1]);
    ASSERT_EQ(reports.size(), 1u); // the object reference's own report
    EXPECT_TRUE(reports[0].Contains(L"no such object"));
}

} // namespace
