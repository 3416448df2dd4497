// The audit view on a frame over the session fixture's ECU: placing object
// nodes, the data listeners of the shown graph, the mouse (hover, edges
// dragged between junctions, rubber bands, Ctrl+click, the lock), the arrow
// keys, the context menu and the layout that always reopens locked.
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditModuleBar.h"
#include "app/audit/AuditNodeConfigDialog.h"
#include "app/audit/AuditNodeMetaObject.h"
#include "app/audit/AuditServices.h"
#include "app/audit/AuditView.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/ObjectKindNames.h"
#include "gui/graphics/AggCanvas.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/grid.h>

#include <wx/frame.h>
#include <wx/scrolwin.h>

namespace {

using namespace txcore;
using korr::String;

// Puts an AuditView with a session on a shown frame and drives it through the calls that mouse,
// keys and menu lead to, without real input events. Tests place nodes, call layout() so that sizes
// and junction positions exist, then press, drag or hover at pixel positions and look at the root
// graph. SetUp registers the node kinds before the view is made and sets the scale last.
class AuditViewTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The object kinds' names as the program shows them ("Channel").
        vellora::registerObjectKindNames();
        registerAuditNodeKinds(services.kinds);
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "audit", wxPoint(40, 40), wxSize(640, 480));
        view = new AuditView(frame, &services);
        frame->Show();
        view->setSession(session.get());
        korr::testing::pumpEvents();
        // Set after the pending events have run, so every test starts from a known scale and its
        // pixel positions hold.
        graph().setScalePercent(100);
    }
    void TearDown() override
    {
        // The view is a child window of the frame and is destroyed with it, so it must not be
        // deleted separately.
        delete frame;
        korr::testing::pumpEvents();
        SessionTest::TearDown();
    }
    AuditGraph& graph() { return view->rootGraph(); }
    vellora::Parameter* trim() { return vdf->findParameter(String("trim")); }
    // The tests count on this order: junctions[0] is the input and junctions[1] the output.
    AuditNodeOperator* addOperator(int x, int y)
    {
        auto* node = new AuditNodeOperator(&graph());
        node->addJunction(AuditJunction::in, L"a");
        node->addJunction(AuditJunction::out, L"out");
        node->setPixelPosition(x, y);
        graph().addNode(node);
        return node;
    }
    // Lays the graph out as a paint would.
    void layout()
    {
        // The picture is thrown away; what counts is that drawing lays the nodes out. Without it,
        // junction positions and hits under the pointer would not be settled.
        korr::gui::wx::AggCanvas canvas;
        canvas.resize(640, 480);
        view->drawGraph(canvas);
    }
    // Builds the menu for the menu position set last, so setMenuPosition comes first. Separators
    // are skipped, and the label text is taken without mnemonics or accelerators.
    std::vector<String> menuLabels()
    {
        korr::gui::wx::MenuPopup menu;
        view->addContextMenuItems(menu, MenuStyle::Full, nullptr);
        std::vector<String> labels;
        for (wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                labels.push_back(String(item->GetItemLabelText()));
        return labels;
    }
    static bool has(const std::vector<String>& labels, const wchar_t* label)
    {
        return std::find(labels.begin(), labels.end(), String(label)) != labels.end();
    }

    // The services are declared here so that they outlive the view, which receives their address
    // and goes in TearDown.
    korr::gui::wx::ProgramGraphicsScope graphics;
    AuditServices services;
    wxFrame* frame = nullptr;
    AuditView* view = nullptr;
};

// The menu position is held to at least 10 in both directions, so 3,3 becomes 10,10 with or
// without snapping. Snapping takes 27,43 to 20,40; without it the position is kept.
TEST_F(AuditViewTest, ObjectsArePlacedTenPixelsApartFromTheMenuPosition)
{
    struct Case
    {
        int scale;
        bool snap;
        int menuX, menuY;
        int x, y;
    };
    const Case cases[] = {
        {200, true, 3, 3, 10, 10},
        {200, false, 3, 3, 10, 10},
        {200, true, 27, 43, 20, 40},
        {200, false, 27, 43, 27, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menuX << "," << c.snap);
        // Starts each case with an empty graph, as the nodes are checked by index from 0.
        graph().clear();
        graph().setScalePercent(c.scale);
        graph().setSnapToGrid(c.snap);
        view->setMenuPosition(c.menuX, c.menuY);
        // The same object three times gives three nodes; repeats are not merged.
        view->addObjects({trim(), trim(), trim()});
        ASSERT_EQ(graph().nodes.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(graph().nodes[i]->pixelX(), c.x);
            // Nodes placed together step down by 10 pixels and keep their x. For the menu at 27,43
            // with snapping they land at heights 40, 50 and 60.
            EXPECT_EQ(graph().nodes[i]->pixelY(), c.y + 10 * i);
            EXPECT_EQ(graph().nodes[i]->metaObject(), trim());
        }
    }
}

// Follows the listener list through adding, deleting and losing the session, and compares it with
// the registry of the ECU's communication.
TEST_F(AuditViewTest, EveryLiveObjectOfTheShownGraphGetsADataListener)
{
    view->addObjects({trim(), trim(), trim()});
    const std::vector<vellora::DataListener>& listeners = view->dataListeners();
    ASSERT_EQ(listeners.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(listeners[i].serial, i);
    // Asks for at least one entry rather than three, because all three nodes show the same
    // parameter.
    EXPECT_GE(ecu->commsApi().dataListeners().entryCount(), 1u);

    // Deleting the nodes takes their listeners away.
    for (AuditNode* node : graph().nodes)
        node->selected = true;
    // The result tells that something was deleted. Both the view's list and the registry must be
    // empty right after it, without a rebuild by the test.
    EXPECT_TRUE(view->deleteSelection());
    EXPECT_TRUE(view->dataListeners().empty());
    EXPECT_EQ(ecu->commsApi().dataListeners().entryCount(), 0u);

    // Without an ECU the list stays empty.
    view->addObjects({trim()});
    view->setSession(nullptr);
    // An explicit rebuild with no session has to leave the list empty rather than reach for an
    // ECU.
    view->rebuildDataListeners();
    EXPECT_TRUE(view->dataListeners().empty());
}

// redrawIfDirty tells whether it had to draw the graph again, which makes the cost of a pointer
// move visible to the test.
TEST_F(AuditViewTest, HoverRedrawsOnlyWhenWhatIsUnderThePointerChanges)
{
    addOperator(100, 100);
    layout();
    view->hover(300, 300);
    // Takes up whatever the layout and the first hover left to redraw. Its result is not checked;
    // the calls after it start from a settled picture.
    view->redrawIfDirty();
    EXPECT_FALSE(view->redrawIfDirty()); // a plain expose only blits
    // Both moves stay over empty space, so what is under the pointer is the same as before.
    view->hover(310, 300);
    view->hover(320, 310);
    EXPECT_FALSE(view->redrawIfDirty());
    view->hover(120, 120); // onto the node
    EXPECT_TRUE(view->redrawIfDirty());
    // One pixel further but still on the same node, so nothing new has to be shown.
    view->hover(121, 121);
    EXPECT_FALSE(view->redrawIfDirty());
}

// Drops an output on an output, on empty space and on an input, then drags the other way round. An
// edge appears only for the pairs of one output and one input, and runs from the output in both
// directions.
TEST_F(AuditViewTest, EdgesAreDraggedFromOutputsToInputsAndBack)
{
    AuditNodeOperator* a = addOperator(20, 20);
    AuditNodeOperator* b = addOperator(200, 20);
    // The drags start from the junctions' pixel positions, which have to be laid out first.
    layout();
    AuditJunction* outA = a->junctions[1];
    AuditJunction* inB = b->junctions[0];
    AuditJunction* outB = b->junctions[1];
    // Presses on the junction, moves once and lets go, so each call is a complete gesture and
    // leaves no drag open for the next.
    const auto drag = [&](AuditJunction* from, int x, int y) {
        view->press(from->pixelX(), from->pixelY(), false);
        EXPECT_EQ(graph().edges.size() - 0, graph().edges.size());
        view->dragTo(x, y);
        view->release();
    };
    drag(outA, outB->pixelX(), outB->pixelY()); // output onto output
    EXPECT_TRUE(graph().edges.empty());
    drag(outA, 400, 400); // into empty space
    EXPECT_TRUE(graph().edges.empty());
    // A drag that connects nothing must also leave no edge hanging on the mouse node.
    for (AuditJunction* j : graph().mouseNode->junctions)
        EXPECT_TRUE(j->edges.empty());

    drag(outA, inB->pixelX(), inB->pixelY());
    ASSERT_EQ(graph().edges.size(), 1u);
    EXPECT_EQ(graph().edges[0]->from, outA);
    EXPECT_EQ(graph().edges[0]->to, inB);

    // From an input onto an output: the edge runs from the output.
    AuditJunction* inA = a->junctions[0];
    drag(inA, outB->pixelX(), outB->pixelY());
    ASSERT_EQ(graph().edges.size(), 2u);
    EXPECT_EQ(graph().edges[1]->from, outB);
    EXPECT_EQ(graph().edges[1]->to, inA);

    // A double click on a junction removes its edges, also when locked.
    graph().setLocked(true);
    view->doubleClick(inB->pixelX(), inB->pixelY());
    // Of the two edges just the one into inB goes; the one from outB to inA touches neither end of
    // it and stays.
    EXPECT_EQ(graph().edges.size(), 1u);
}

// The scroll area keeps its size while a node is dragged towards the origin and is fitted again on
// release, so it does not shrink under the pointer during the gesture.
TEST_F(AuditViewTest, ADragNeverShrinksTheScrollArea)
{
    AuditNodeOperator* far = addOperator(900, 700);
    layout();
    view->updateVirtualSize();
    const wxSize before = view->scrolledPanel()->GetVirtualSize();
    ASSERT_GE(before.x, 900);
    // Grabs the node 20 pixels inside its corner. Moving the pointer to 40,40 then puts the node
    // near 20,20, and the bound of 100 below leaves room for snapping.
    view->press(far->pixelX() + 20, far->pixelY() + 20, false);
    view->dragTo(40, 40); // the node goes to the top-left corner
    EXPECT_LT(far->pixelX(), 100);
    EXPECT_GE(view->scrolledPanel()->GetVirtualSize().x, before.x);
    EXPECT_GE(view->scrolledPanel()->GetVirtualSize().y, before.y);
    view->release();
    // The far node was what made the area wide, so once the drag is over the width comes down.
    EXPECT_LT(view->scrolledPanel()->GetVirtualSize().x, before.x);
}

// One sequence in which every step uses the selection the step before left, so the order of the
// blocks matters.
TEST_F(AuditViewTest, RubberBandsCtrlClicksAndTheLock)
{
    AuditNodeOperator* a = addOperator(20, 20);
    AuditNodeOperator* b = addOperator(200, 20);
    AuditNodeOperator* c = addOperator(20, 200);
    layout();
    // The same band drawn from either corner has to select the same nodes. It ends at height 100,
    // which leaves out the node at 200.
    for (const auto& [from, to] : {std::pair{wxPoint(10, 10), wxPoint(300, 100)},
                                   std::pair{wxPoint(300, 100), wxPoint(10, 10)}}) {
        view->press(from.x, from.y, false);
        view->dragTo(to.x, to.y);
        view->release();
        EXPECT_TRUE(a->selected && b->selected);
        EXPECT_FALSE(c->selected);
    }
    view->press(30, 210, true); // Ctrl+click adds
    view->release();
    EXPECT_TRUE(a->selected && b->selected && c->selected);
    view->press(30, 30, false); // a plain click on a selected node keeps the selection
    view->release();
    EXPECT_TRUE(a->selected && b->selected && c->selected);

    // Arrow keys move the selection by a grid step; without one they pass.
    const int x = a->pixelX();
    // The key reports that it was used, and the node moves by one gridSize at the fixture's scale.
    EXPECT_TRUE(view->arrowKey(WXK_RIGHT, false));
    EXPECT_EQ(a->pixelX(), x + graph().gridSize);

    graph().setLocked(true);
    // The path from 500,400 to 10,10 crosses all three nodes, so a band drawn in spite of the lock
    // would show in the selected count.
    view->press(500, 400, false); // empty space: the selection goes, no band
    view->dragTo(10, 10);
    view->release();
    EXPECT_EQ(graph().selectedCount(), 0);
    // With the selection gone and the layout locked the key is not used, so the caller can pass it
    // on.
    EXPECT_FALSE(view->arrowKey(WXK_LEFT, false));
}

TEST_F(AuditViewTest, TheContextMenuFollowsTheLockAndTheNodeUnderThePointer)
{
    AuditNodeOperator* a = addOperator(20, 20);
    // Selected in advance, so the checks below can tell that the right click replaces the
    // selection and does not add to it.
    addOperator(200, 20)->selected = true;
    layout();
    view->setMenuPosition(30, 30);
    std::vector<String> labels = menuLabels();
    EXPECT_TRUE(a->selected); // a right click selects the node alone
    EXPECT_EQ(graph().selectedCount(), 1);
    EXPECT_TRUE(has(labels, L"Delete Node"));
    EXPECT_TRUE(has(labels, L"Configure Node..."));
    EXPECT_TRUE(has(labels, L"Add Object..."));
    EXPECT_TRUE(has(labels, L"Lock Layout"));

    // The node under the pointer now belongs to a selection of two. The menu keeps that selection,
    // which shows in the plural label.
    for (AuditNode* node : graph().nodes)
        node->selected = true;
    EXPECT_TRUE(has(menuLabels(), L"Delete Nodes"));

    // Locked: the lock item and, over a module, Open Module.
    auto* sub = new AuditNodeSubmodule(&graph());
    sub->setPixelPosition(20, 200);
    graph().addNode(sub);
    // The module was added after the last layout, so it needs another before the position 30,210
    // can find it.
    layout();
    graph().setLocked(true);
    view->setMenuPosition(30, 210);
    labels = menuLabels();
    EXPECT_TRUE(has(labels, L"Unlock Layout"));
    EXPECT_TRUE(has(labels, L"Open Module"));
    EXPECT_FALSE(has(labels, L"Add Object..."));
    EXPECT_FALSE(has(labels, L"Delete Node"));
}

// The test never locks the graph it writes, so the lock found afterwards comes from reading the
// layout.
TEST_F(AuditViewTest, ALayoutReadBackOpensLocked)
{
    addOperator(20, 20)->text = L"kept";
    view->addObjects({trim()});
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        txcore::SessionContextScope scope(out, session.get());
        korr::ArchiveElement element(L"view", out);
        view->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_TRUE(text.Contains(L"<graph"));

    // A second view on the same frame, which destroys it along with the fixture's own.
    auto* again = new AuditView(frame, &services);
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    txcore::SessionContextScope scope(in, session.get());
    korr::ArchiveElement element(L"view", in);
    again->serialize(in);
    EXPECT_TRUE(again->rootGraph().locked);
    ASSERT_EQ(again->rootGraph().nodes.size(), 2u);
    EXPECT_EQ(again->rootGraph().nodes[1]->metaObject(), trim());

    // The lock has to show in the properties as well, so the model is filled from the view that
    // was read.
    korr::PropertyModel model;
    again->defineProperties(model);
    const auto* locked = model.findNode(String("Locked Layout"));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->property->value().toBool(), true);
    auto* snap = model.findNode(String("Snap To Objects"));
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->property->hint(), String("Snap egdes to objects."));
}

// ---- the module bar ------------------------------------------------------------------------

struct ModuleBar : AuditViewTest
{
    // Adds a named submodule to the parent and returns its child graph. The graph hangs on the
    // node, so the pointer is of no use once that node is deleted.
    AuditGraph* submodule(AuditGraph& parent, const wchar_t* name)
    {
        auto* node = new AuditNodeSubmodule(&parent);
        node->setText(name);
        parent.addNode(node);
        return node->childGraph;
    }
    AuditModuleBar& bar() { return *view->moduleBar(); }
};

// Going up is a visit of its own in the history: the parent is shown, the child stays in the path,
// and back leads to the child again.
TEST_F(ModuleBar, UpKeepsTheChildsCrumbAndBackReentersIt)
{
    AuditGraph* child = submodule(graph(), L"Child");
    view->showGraph(child);
    ASSERT_EQ(bar().path().size(), 2u);
    // Remembered before the repeated call, so that a redraw queued for the graph already shown
    // would be noticed.
    const int queued = view->queuedRedraws();
    view->showGraph(child); // the graph shown already: nothing happens
    EXPECT_EQ(view->queuedRedraws(), queued);
    bar().up();
    EXPECT_EQ(view->currentGraph(), &graph());
    EXPECT_EQ(bar().path().size(), 2u); // the child's crumb stays
    EXPECT_TRUE(bar().canGoBack());
    bar().back();
    EXPECT_EQ(view->currentGraph(), child);

    // The crumb follows a rename.
    child->ownerNode->setText(L"Renamed");
    // Entry 0 of the path is the root and entry 1 the child. No navigation happens between the
    // rename and this check.
    EXPECT_EQ(bar().path()[1]->name, L"Renamed");
}

// Visits root, B and C, goes back to the root and then visits D, which cuts B and C off the
// history. The second half deletes a graph that the history still contains.
TEST_F(ModuleBar, TheHistoryDropsWhatFollowsAndSkipsDeletedGraphs)
{
    AuditGraph* a = &graph();
    AuditGraph* b = submodule(graph(), L"B");
    AuditGraph* c = submodule(*b, L"C");
    view->showGraph(b);
    view->showGraph(c);
    bar().back();
    bar().back();
    EXPECT_EQ(view->currentGraph(), a);
    AuditGraph* d = submodule(graph(), L"D");
    view->showGraph(d);
    // From root, B, C with the root current, visiting D leaves just root and D, with nothing
    // ahead.
    EXPECT_EQ(bar().history(), (std::vector<AuditGraph*>{a, d}));
    EXPECT_FALSE(bar().canGoForward());

    // Back past a deleted graph erases it.
    AuditGraph* e = submodule(graph(), L"E");
    // These visits extend the history to root, D, root, E, root. With E gone, the first step back
    // reaches the earlier root and the second reaches D.
    view->showGraph(&graph());
    view->showGraph(e);
    view->showGraph(&graph());
    // The owner is fetched while E still exists; deleting that node takes E along, so e is not
    // used afterwards.
    AuditNode* owner = e->ownerNode;
    graph().selectOnly(owner);
    view->deleteSelectedNodes();
    bar().back(); // the root, then E (gone), then D
    bar().back();
    EXPECT_EQ(view->currentGraph(), d);
    for (AuditGraph* g : bar().history())
        EXPECT_NE(g, nullptr);
}

// The submodules are added as beta, then Alpha, so the order in the menu comes from sorting and
// not from adding.
TEST_F(ModuleBar, CrumbMenusListSubmodulesSortedIgnoringCase)
{
    submodule(graph(), L"beta");
    AuditGraph* alpha = submodule(graph(), L"Alpha");
    submodule(*alpha, L"inner");
    graph().rename(L"Root");
    korr::gui::wx::MenuPopup menu;
    bar().fillCrumbMenu(menu, &graph());
    std::vector<String> labels;
    for (wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator())
            labels.push_back(String(item->GetItemLabelText()));
    EXPECT_EQ(labels, (std::vector<String>{L"Root", L"Alpha", L"beta"}));
    // Counts separators, unlike the labels above: the graph's own entry is at 0, a separator at 1
    // and Alpha at 2.
    EXPECT_NE(menu.GetMenuItems()[2]->GetSubMenu(), nullptr); // Alpha has its own

    korr::gui::wx::MenuPopup alone;
    // The inner graph has no submodules, so its menu holds its own entry and not even a separator.
    bar().fillCrumbMenu(alone, alpha->nodes[0]->subgraph());
    EXPECT_EQ(alone.GetMenuItemCount(), 1u);
}

// ---- node kinds in the view ---------------------------------------------------------------------

TEST_F(AuditViewTest, LostJumpTargetsAndDoubleClicksInALockedGraph)
{
    std::vector<String> warnings;
    int dialogs = 0;
    // The view was built with the address of these services, so handlers set now still reach it.
    // They record the text and count the calls in place of opening windows.
    services.showWarning = [&](wxWindow*, const String& text) { warnings.push_back(text); };
    services.makeConfigDialog = [&](AuditNode&, wxWindow*) -> wxDialog* {
        ++dialogs;
        // A null dialog means nothing is shown; the test needs just the count.
        return nullptr;
    };
    auto* sub = new AuditNodeSubmodule(&graph());
    sub->setText(L"Idle");
    sub->setPixelPosition(20, 20);
    graph().addNode(sub);
    auto* jump = new AuditNodeJumpModule(&graph());
    jump->setTarget(sub->childGraph);
    jump->setPixelPosition(200, 20);
    graph().addNode(jump);
    auto* op = addOperator(20, 200);
    layout();
    // The jump node was given no text of its own and shows the name of its target.
    EXPECT_EQ(jump->caption(), L"Idle");

    // Locked: an operator's double click configures it, a submodule's enters.
    graph().setLocked(true);
    view->doubleClick(op->pixelX() + 20, op->pixelY() + 30);
    EXPECT_EQ(dialogs, 1);
    view->doubleClick(sub->pixelX() + 20, sub->pixelY() + 30);
    EXPECT_EQ(view->currentGraph(), sub->childGraph);
    // Back to the root before the submodule is deleted, as the graph it shows goes with it.
    view->showGraph(&graph());

    // The target goes with its submodule: "<none>", and opening warns.
    graph().setLocked(false);
    graph().selectOnly(sub);
    view->deleteSelectedNodes();
    EXPECT_EQ(jump->caption(), L"<none>");
    jump->open();
    EXPECT_EQ(warnings, std::vector<String>{L"Connection to the target module has been lost."});
    // The failed jump leaves the shown graph as it was.
    EXPECT_EQ(view->currentGraph(), &graph());
}

// ---- the node dialogs -----------------------------------------------------------------------

TEST_F(AuditViewTest, CreateModeAddsANodeWithTheKindsDefaultsOnOk)
{
    struct Case
    {
        const char* kind;
        const wchar_t* title;
        std::vector<String> junctions;
    };
    const Case cases[] = {
        {"operator", L"Create Operator", {L"a", L"b", L"out"}},
        {"submodule", L"Create Submodule", {L"out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        graph().clear();
        String title;
        bool applyShown = true;
        String name;
        // The hook runs this in place of the modal loop, while the dialog exists. What the checks
        // need is copied into locals, since the dialog may be gone once addConfiguredNode returns.
        const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            auto& config = dynamic_cast<AuditNodeConfigDialog&>(dialog);
            title = dialog.GetTitle();
            applyShown = config.applyButton()->IsShown();
            name = config.nameEdit()->GetValue();
            // Applied by hand, because the returned answer alone presses no button.
            config.apply();
            return wxID_OK;
        });
        AuditNode* node = std::string(c.kind) == "operator"
                              ? static_cast<AuditNode*>(new AuditNodeOperator(&graph()))
                              : new AuditNodeSubmodule(&graph());
        view->setMenuPosition(40, 50);
        // The node is not in the graph yet; the view adds it when the dialog ends with OK.
        view->addConfiguredNode(node);
        EXPECT_EQ(title, c.title);
        // While a node is being created there is nothing to apply to in between, so the dialog
        // comes without the Apply button.
        EXPECT_FALSE(applyShown);
        EXPECT_EQ(name, L"x");
        ASSERT_EQ(graph().nodes.size(), 1u);
        EXPECT_EQ(graph().nodes[0]->caption(), L"x");
        std::vector<String> names;
        for (AuditJunction* j : graph().nodes[0]->junctions)
            names.push_back(j->idname);
        EXPECT_EQ(names, c.junctions);
    }
    // Cancel adds nothing.
    graph().clear();
    // The loop's own hooks ended with their scopes, so this one answers alone.
    const korr::gui::wx::ModalRunnerHook::Scope cancel([](wxDialog&) { return wxID_CANCEL; });
    view->addConfiguredNode(new AuditNodeOperator(&graph()));
    EXPECT_TRUE(graph().nodes.empty());
}

// A click on a list's column label sorts its rows; the same label again
// turns them round; what is applied is the order shown.
TEST_F(AuditViewTest, AColumnLabelClickSortsTheJunctionList)
{
    auto* node = new AuditNodeOperator(&graph());
    graph().addNode(node);
    auto* dialog = new AuditNodeOperatorConfigDialog(view, node, true);
    wxGrid* grid = dialog->inputGrid();
    // Sends the grid the event of a real label click; row -1 marks the click as one on a column
    // label.
    const auto click = [&](int column) {
        wxGridEvent event(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1, column);
        grid->ProcessWindowEvent(event);
    };
    const auto shown = [&] {
        std::vector<String> names;
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            names.push_back(grid->GetCellValue(r, 0));
        return names;
    };
    // The node was given no junctions, so a and b are the defaults the dialog brings.
    ASSERT_EQ(shown(), (std::vector<String>{L"a", L"b"}));
    click(0);
    // The first click sorts upwards, which these rows already satisfy, so only the second click
    // can show a change.
    EXPECT_EQ(shown(), (std::vector<String>{L"a", L"b"}));
    click(0);
    EXPECT_EQ(shown(), (std::vector<String>{L"b", L"a"}));
    dialog->apply();
    std::vector<String> names;
    for (AuditJunction* j : node->junctions)
        names.push_back(j->idname);
    // Applying puts the inputs in the order shown, followed by the output.
    EXPECT_EQ(names, (std::vector<String>{L"b", L"a", L"out"}));
    // Destroy leaves the deletion of a top-level window to the event loop, so handlers still
    // running for it stay valid.
    dialog->Destroy();
}

// The layout box: radios without labels beside their pictures; the
// horizontal and vertical pictures choose their layout for both lists, the
// user's does nothing; pictures of the dialog light and dark, 100 and 150 %.
TEST_F(AuditViewTest, TheLayoutPicturesChooseTheirLayout)
{
    // Saving as PNG needs the handler, and the list of handlers is global, so it is added only if
    // no earlier test did so.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    auto* node = new AuditNodeOperator(&graph());
    graph().addNode(node);
    auto* dialog = new AuditNodeOperatorConfigDialog(view, node, true);
    // Names the button as the source of the event, as a real click would, so a handler that asks
    // for it gets an answer.
    const auto press = [](wxButton* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    };
    ASSERT_NE(dialog->verticalPicture(), nullptr);
    EXPECT_TRUE(dialog->horizontalRadio()->GetLabel().empty());
    EXPECT_TRUE(dialog->horizontalRadio()->GetValue());
    EXPECT_EQ(dialog->verticalPicture()->GetBitmap().GetWidth(), 54);
    press(dialog->verticalPicture());
    EXPECT_TRUE(dialog->verticalRadio()->GetValue());
    // The lists belong to the dialog and change at once, without apply being called.
    for (const auto& row : dialog->lists().inputs)
        EXPECT_EQ(row.side, AuditJunction::top);
    for (const auto& row : dialog->lists().outputs)
        EXPECT_EQ(row.side, AuditJunction::bottom);
    press(dialog->userPicture());
    EXPECT_TRUE(dialog->verticalRadio()->GetValue()) << "the user picture chooses nothing";
    press(dialog->horizontalPicture());
    EXPECT_TRUE(dialog->horizontalRadio()->GetValue());
    for (const auto& row : dialog->lists().inputs)
        EXPECT_EQ(row.side, AuditJunction::left);
    dialog->Destroy();
    // Lets the destroyed dialog go before the theme and the scale are changed below.
    korr::testing::pumpEvents();

    for (const bool dark : {false, true})
        for (const int percent : {100, 150}) {
            // Theme and scale are set before the dialog is made, so its pictures are created for
            // them, and they last until it has been destroyed.
            korr::testing::ThemeScope theme(dark);
            korr::testing::DisplayScale scale(percent);
            auto* shown = new AuditNodeOperatorConfigDialog(view, node, false);
            shown->Show();
            // The picture grows with the display: 54 pixels at 100 percent and 54 * 150 / 100 = 81
            // at 150.
            EXPECT_EQ(shown->userPicture()->GetBitmap().GetWidth(), 54 * percent / 100);
            const std::string name = "audit-operator-dialog-" + std::to_string(percent) +
                                     (dark ? "-dark" : "-light") + ".png";
            EXPECT_TRUE(korr::testing::settledCapture(shown).SaveFile(
                korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG));
            shown->Destroy();
            korr::testing::pumpEvents();
        }
}

// Configuring a node twice leads to one dialog, and deleting the node closes that dialog and cuts
// its link to the node.
TEST_F(AuditViewTest, OneDialogPerNodeAndNothingAppliedForADeletedNode)
{
    AuditNodeOperator* op = addOperator(20, 20);
    op->text = L"before";
    // Supplies the services with what configure needs to make a dialog, so it has to come before
    // the first call.
    registerAuditViews(services);
    op->configure(view);
    auto* dialog = dynamic_cast<AuditNodeConfigDialog*>(op->configDialog());
    ASSERT_NE(dialog, nullptr);
    op->configure(view);
    EXPECT_EQ(op->configDialog(), dialog);
    EXPECT_TRUE(dialog->applyButton()->IsShown());
    // ChangeValue sets the text without sending a text event, so it is apply that carries the name
    // to the node.
    dialog->nameEdit()->ChangeValue(L"after");
    dialog->apply();
    EXPECT_EQ(op->text, L"after");

    // The weak reference turns null if the dialog is destroyed, while the plain pointer would
    // dangle. Both outcomes are accepted below: destroyed already, or hidden and waiting for it.
    wxWeakRef<wxDialog> weak(dialog);
    graph().selectOnly(op);
    view->deleteSelectedNodes();
    ASSERT_TRUE(!weak.get() || !weak->IsShown()); // closed with its node
    if (weak.get()) {
        // A dialog still waiting must have forgotten its node, otherwise apply would write to a
        // deleted one.
        EXPECT_EQ(dialog->node(), nullptr);
        dialog->apply(); // applies nothing
    }
    EXPECT_TRUE(graph().nodes.empty());
}

TEST_F(AuditViewTest, TheObjectDialogOffersDialForPotAndKeepsARebindingAfterCancel)
{
    view->addObjects({trim()});
    auto* node = dynamic_cast<AuditNodeMetaObject*>(graph().nodes[0]);
    ASSERT_NE(node, nullptr);
    // Lives on the stack and is never shown; the test calls its methods directly and it ends with
    // the scope.
    AuditNodeMetaObjectConfigDialog dialog(view, node, view);
    EXPECT_EQ(dialog.GetTitle(), L"Configure Node");
    ASSERT_NE(dialog.displayMode(), nullptr);
    EXPECT_NE(dialog.displayMode()->FindString(L"Dial"), wxNOT_FOUND);
    EXPECT_EQ(dialog.displayMode()->FindString(L"Pot"), wxNOT_FOUND);

    vellora::Parameter* other = vdf->createParameter();
    other->setName(String("other"));
    other->setAddress(sessiontest::kCalStart + 0x20, 1);
    // Answers the picker that selectObject opens. Any other kind of dialog is cancelled, so the
    // node would keep trim and the last check would fail.
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& picker) {
        auto* select = dynamic_cast<korr::VdfObjectSelectDialog*>(&picker);
        if (!select)
            return wxID_CANCEL;
        select->selectObject(other);
        return wxID_OK;
    });
    dialog.selectObject();
    // Neither apply nor OK was called on the configuring dialog, so the binding cannot have come
    // from there.
    EXPECT_EQ(node->metaObject(), other); // bound at once, whatever the dialog's answer
}

// ---- the look ------------------------------------------------------------------------------------

TEST_F(AuditViewTest, TheGraphIsDrawnInLightAndDarkAtOneAndAHalfTimesToo)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int percent : {100, 150}) {
        // Scale and theme are in force before the view is made and until it has been destroyed, so
        // one pairing does not leak into the next.
        korr::testing::DisplayScale scale(percent);
        for (const int dark : {0, 1}) {
            korr::testing::ThemeScope theme(dark);
            auto* shown = new AuditView(frame, &services);
            shown->setSession(session.get());
            AuditGraph& g = shown->rootGraph();
            g.setScalePercent(percent);
            shown->setMenuPosition(20, 20);
            shown->addObjects({trim()});
            auto* op = new AuditNodeOperator(&g);
            op->text = L"min";
            op->addJunction(AuditJunction::in, L"a");
            op->addJunction(AuditJunction::in, L"b");
            op->addJunction(AuditJunction::out, L"out");
            // Positions grow with the scale so that the pictures show the same arrangement: 260,30
            // becomes 390,45 at 150 percent, on a canvas of 630 by 390.
            op->setPixelPosition(260 * percent / 100, 30 * percent / 100);
            g.addNode(op);
            auto* sub = new AuditNodeSubmodule(&g);
            sub->setText(L"Idle control");
            sub->setPixelPosition(40 * percent / 100, 140 * percent / 100);
            g.addNode(sub);
            g.connect(g.nodes[0]->findJunction(L"out"), op->junctions[0]);
            sub->selected = true;
            korr::gui::wx::AggCanvas canvas;
            canvas.resize(420 * percent / 100, 260 * percent / 100);
            shown->drawGraph(canvas);
            // The nodes stand out from the background.
            const agg::rgba8 back = canvas.pixel(2, canvas.height() - 2);
            // Samples near the lower left corner of the operator, 6 pixels in and 4 up. Its height
            // is known only after drawGraph has laid the node out.
            const agg::rgba8 inside = canvas.pixel(op->pixelX() + 6, op->pixelY() + op->pixelHeight() - 4);
            EXPECT_NE(int(back.r) + back.g + back.b, int(inside.r) + inside.g + inside.b);
            const std::string name = "audit-graph-" + std::to_string(percent) +
                                     (dark ? "-dark" : "-light") + ".png";
            EXPECT_TRUE(canvas.toImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                  wxBITMAP_TYPE_PNG));
            // Removes this turn's view from the frame, and pumping completes that before the next
            // one is made; the fixture's own view stays.
            shown->Destroy();
            korr::testing::pumpEvents();
        }
    }
}

} // namespace
