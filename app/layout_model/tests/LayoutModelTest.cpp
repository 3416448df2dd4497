// The layout model over a fake main frame with a real tab control: the tree
// it builds, its comparison with the live objects, and what its nodes do to
// the objects they stand for.
#include "app/layout_model/LayoutModel.h"
#include "app/layout_model/LayoutModelNodes.h"
#include "app/layout_model/tests/LayoutModelTestSupport.h"
#include "app/views/GroupPanel.h"
#include "app/views/IWorkPage.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/TabsView.h"

#include "core/models/model/ModelEditorHost.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabSidebarWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace txcore;
using namespace txcore::testing;
using korr::ModelIndex;
using korr::ModelSelection;
using korr::RCPtr;
using korr::String;
namespace gw = korr::gui::wx;
using Kind = LayoutObjectRef::Kind;

namespace {

// The names of a node's children, joined by ", ".
std::string childNames(const LayoutModelNode* node)
{
    std::string text;
    // The separator goes in front of each name but the first, so a node without children gives an
    // empty string and an only child gives its bare name. The tests compare whole strings, which
    // checks number, order and names of the children at once.
    for (int i = 0; i < node->childCount(); ++i) {
        if (i)
            text += ", ";
        text += node->childNode(i)->name().utf8_string();
    }
    return text;
}

// The node at a path of child indexes below the root.
LayoutModelNode* nodeAtPath(LayoutModel& model, std::initializer_list<int> path)
{
    LayoutModelNode* node = model.rootNode();
    for (int i : path) {
        // Once a step finds no node the result stays null for the rest of the path, so a test can
        // assert on it. The path {1, 0} is the first child of the root's second child, and an
        // empty path gives the root itself.
        node = node ? node->childNode(i) : nullptr;
    }
    return node;
}

// Gives each test a fresh main frame to build models over. The models are locals of the test
// bodies, so they are destroyed before the frame and the pages they look at.
class LayoutModelTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so the registration has to stand being repeated within
    // one process.
    void SetUp() override { TestGroupPanel::registerClass(); }

    // Makes a titled view for a page. The parent window owns it, as wxWidgets does with child
    // windows, so the tests keep plain pointers and delete nothing.
    TestView* view(wxWindow* parent, const char* title)
    {
        auto* v = new TestView(parent);
        v->setTitle(title);
        return v;
    }

    // Declared before the main frame, so it is constructed first and destroyed last: the frame and
    // its tab control live wholly within the graphics scope.
    gw::ProgramGraphicsScope graphics;
    TestMainFrame main;
};

TEST(LayoutObjectRefTest, EqualWhenKindAndValueAreEqual)
{
    int a = 0;
    int b = 0;
    // The addresses of two ints stand in for live objects. Equality looks at the kind, the address
    // and the extra value, so nothing here may dereference them. The window, the wizard and the
    // control share the address of a, which leaves the kind or the extra value to tell references
    // apart.
    auto* wa = reinterpret_cast<wxWindow*>(&a);
    auto* wb = reinterpret_cast<wxWindow*>(&b);
    auto* wizard = reinterpret_cast<ILayoutUserWizard*>(&a);
    auto* control = reinterpret_cast<gw::TabControl*>(&a);
    // The group key case needs two different keys for the same control, so it rests on the key of
    // the ungrouped tabs not being equal to this one.
    const korr::Uuid k1 = korr::Uuid(0);
    korr::Uuid k2 = gw::TabBar::ungroupedKey();
    const struct
    {
        const char* name;
        LayoutObjectRef x;
        LayoutObjectRef y;
        bool equal;
    } cases[] = {
        {"same window", LayoutObjectRef::window(wa), LayoutObjectRef::window(wa), true},
        {"other window", LayoutObjectRef::window(wa), LayoutObjectRef::window(wb), false},
        {"kind differs", LayoutObjectRef::window(wa), LayoutObjectRef::workPage(wa), false},
        {"same step", LayoutObjectRef::userWizardStep(wizard, 1),
         LayoutObjectRef::userWizardStep(wizard, 1), true},
        {"other step", LayoutObjectRef::userWizardStep(wizard, 1),
         LayoutObjectRef::userWizardStep(wizard, 2), false},
        {"group key differs", LayoutObjectRef::tabGroup(control, k1),
         LayoutObjectRef::tabGroup(control, k2), false},
        {"null is none", LayoutObjectRef::window(nullptr), LayoutObjectRef(), true},
    };
    // The last case matters to the nodes: a reference made from a null window equals a default
    // one, so a null object never passes for a window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.x == c.y, c.equal);
    }
}

// The rows below the root come in a fixed order: the tab groups as the control orders them, then
// the sidebars, then the wizards. A group without pages still gets its row.
TEST_F(LayoutModelTest, TheMainFrameShowsItsGroupsSidebarsAndWizards)
{
    TestPage* first = main.addPage("First");
    TestPage* second = main.addPage("Second");
    const korr::Uuid g1 = main.control->addGroup("Tuning");
    main.control->addGroup("Empty");
    main.control->tabBar()->moveTabToGroup(g1, -1, gw::TabPage::ofWindow(second));
    main.right = new TestPage(main.frame);
    main.bottom = new TestPage(main.frame);
    TestWizard wizard;
    wizard.titleText = "Setup";
    wizard.id = "setup_1";
    wizard.wizardIcon = solidIcon(50);
    main.wizards.emplace_back(&wizard);

    LayoutModel model(&main);
    // Without a second constructor argument the tree covers the whole main frame, and the answer
    // is no for the model, for the root index and for a row alike.
    EXPECT_FALSE(model.isRooted());
    EXPECT_FALSE(model.isRooted(ModelIndex::root()));
    EXPECT_FALSE(model.isRooted(model.index(0, 0)));
    EXPECT_EQ(model.mainFrame(), &main);
    const String ungrouped = main.control->groupAt(0)->name;
    // The name of the first group is read from the control, not written out here. A wizard's row
    // joins its title and id: "Setup" and "setup_1" give "Wizard: Setup (setup_1)". Three groups,
    // two sidebars and one wizard make the six rows counted next.
    EXPECT_EQ(childNames(model.rootNode()),
              ungrouped.utf8_string() +
                  ", Tuning, Empty, Right Sidebar, Bottom Sidebar, Wizard: Setup (setup_1)");
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(childNames(nodeAtPath(model, {0})), "First");
    EXPECT_EQ(childNames(nodeAtPath(model, {1})), "Second");
    EXPECT_EQ(nodeAtPath(model, {0, 0})->objectRef(), LayoutObjectRef::workPage(first));
    EXPECT_EQ(nodeAtPath(model, {3})->objectRef(), LayoutObjectRef::workPage(main.right));
    EXPECT_TRUE(nodeAtPath(model, {5})->icon() == wizard.wizardIcon);
    // The pages keep the tab host of their group.
    EXPECT_EQ(nodeAtPath(model, {1, 0})->tabHost().tabControl(), main.control);

    // A tree with a wizard compares as up to date.
    EXPECT_FALSE(model.isOutOfDate());
    // The tree does not follow a wizard's title by itself. The comparison asks the live wizard for
    // its name and finds that it differs from the stored one, and the state lasts until the
    // rebuild.
    wizard.titleText = "Setup 2";
    EXPECT_TRUE(model.isOutOfDate());
    model.rebuild();
    EXPECT_FALSE(model.isOutOfDate());
    main.control->addGroup("Third");
    EXPECT_TRUE(model.isOutOfDate());
}

// A null host is a valid argument: the tree has no rows, and comparing nothing with nothing finds
// no difference.
TEST_F(LayoutModelTest, WithoutAHostTheModelIsEmptyAndUpToDate)
{
    LayoutModel model(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.isOutOfDate());
}

// A docked window with a single tab is a row without children, since the tab would just repeat it.
// From two tabs on, each tab gets a row below the window.
TEST_F(LayoutModelTest, DockedWindowsShowTheirTabsOnlyWithMoreThanOne)
{
    TestPage* page = main.addPage("Page");
    page->addWindow({view(page, "Single")}, "Single");
    page->addWindow({view(page, "A"), view(page, "B")}, "Pair");
    auto* group = new TestGroupPanel(page);
    group->setTitle("Group");
    page->addWindow({group}, "Group");
    group->inner->addWindow({view(group->inner, "Inside")}, "Inside");

    // The tree is built for one page, so the root stands for the page and its first child for the
    // page's top-level dock component. The windows therefore sit at {0, n} here and not at {0, 0,
    // 0, n} as in a tree of the main frame.
    LayoutModel model(&main, LayoutObjectRef::workPage(page));
    EXPECT_TRUE(model.isRooted());
    // Every index answers the same, the root's too.
    const korr::Model& base = model;
    EXPECT_TRUE(base.isRooted(ModelIndex::root()));
    EXPECT_TRUE(base.isRooted(model.index(0, 0)));
    LayoutModelNode* box = nodeAtPath(model, {0});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectRef().kind(), Kind::DockComponent);
    ASSERT_EQ(box->childCount(), 3);
    EXPECT_EQ(box->childNode(0)->childCount(), 0);
    EXPECT_EQ(box->childNode(0)->objectRef().kind(), Kind::DockedWindow);
    // The tab rows carry names that follow the title given to the window, "Pair" and "Pair 2", and
    // not the views' first titles "A" and "B".
    EXPECT_EQ(childNames(box->childNode(1)), "Pair, Pair 2");
    EXPECT_EQ(box->childNode(1)->childNode(0)->objectRef().kind(), Kind::Window);

    LayoutModelNode* groupNode = box->childNode(2);
    EXPECT_NE(dynamic_cast<LayoutModelNodeGroupPanel*>(groupNode), nullptr);
    EXPECT_EQ(groupNode->objectRef(), LayoutObjectRef::groupPanel(group));
    // The cast picks the provider base of the panel, so both sides are compared as pointers to the
    // same base type.
    EXPECT_EQ(groupNode->propertyProvider(), static_cast<korr::IPropertyProvider*>(group));
    // The inner page's top-level component, the box, holds the window.
    ASSERT_EQ(groupNode->childCount(), 1);
    EXPECT_EQ(childNames(groupNode->childNode(0)), "Inside");
    EXPECT_FALSE(model.isOutOfDate());
}

// The number of steps decides the shape of a wizard's node. With one step the components hang
// directly below the wizard; with several, there is a row for each step and the components are
// below that.
TEST_F(LayoutModelTest, AWizardWithOneStepShowsItsComponentsDirectly)
{
    TestPage* page = main.addPage("Page");
    DockedWindow* w1 = page->addWindow({view(page, "One")}, "One");
    DockedWindow* w2 = page->addWindow({view(page, "Two")}, "Two");
    TestWizard wizard;
    wizard.titleText = "W";
    wizard.id = "w";
    wizard.steps = {{"Only", "", {}}};
    // The single step lists no windows of its own. The rows "One" and "Two" come from this
    // component, the dock box of the page.
    wizard.singlePage = page->box.get();
    main.wizards.emplace_back(&wizard);

    LayoutModel one(&main);
    LayoutModelNode* node = nodeAtPath(one, {1});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->objectRef(), LayoutObjectRef::userWizard(&wizard));
    EXPECT_EQ(childNames(node), "One, Two");
    // A rename on a row goes through to the docked window behind it. The old title is put back
    // afterwards, because later checks expect "Two".
    node->childNode(1)->rename("Two renamed");
    EXPECT_EQ(w2->title(), "Two renamed");
    node->childNode(1)->rename("Two");

    // The three steps cover one window, two windows and none. The middle one has an id, so that
    // its row shows it in brackets, while an empty id leaves the brackets out.
    wizard.steps = {{"First", "", {w1}}, {"Second", "s2", {w1, w2}}, {"Third", "", {}}};
    wizard.singlePage = nullptr;
    // The older tree still shows the components directly, so going from one step to three makes it
    // differ from the live wizard.
    EXPECT_TRUE(one.isOutOfDate());
    LayoutModel three(&main);
    node = nodeAtPath(three, {1});
    // The first step appears as "Unpaged" although its title is "First"; the other two show their
    // own titles.
    EXPECT_EQ(childNames(node), "Unpaged, Second (s2), Third");
    EXPECT_EQ(childNames(node->childNode(1)), "One, Two");
    EXPECT_EQ(node->childNode(1)->objectRef(), LayoutObjectRef::userWizardStep(&wizard, 1));
    // The index counts the windows of the step: 1 is the second window, and 2 is past the end and
    // gives false without renaming anything.
    EXPECT_TRUE(node->childNode(1)->renameChild(1, "Second entry"));
    EXPECT_EQ(w2->title(), "Second entry");
    EXPECT_FALSE(node->childNode(1)->renameChild(2, "none"));
    EXPECT_TRUE(node->childNode(1)->renameChild(1, "Two"));
    // A step that no longer exists matches nothing.
    RCPtr<LayoutModelNode> last(node->childNode(2));
    // A step's node knows its step by wizard and position. With the third step gone, position 2 is
    // out of range and the reference becomes none; the step added back below takes the same
    // position and the untouched tree matches again.
    wizard.steps.pop_back();
    EXPECT_EQ(last->objectRef().kind(), Kind::None);
    EXPECT_TRUE(three.isOutOfDate());
    wizard.steps.push_back({"Third", "", {}});
    EXPECT_TRUE(node->childNode(2)->icon() == gw::loadIcon("page.png"));
    EXPECT_FALSE(three.isOutOfDate());
    // A renamed wizard or step is out of date; the names back, it is not.
    wizard.titleText = "W2";
    EXPECT_TRUE(three.isOutOfDate());
    wizard.titleText = "W";
    wizard.steps[1].title = "Later";
    EXPECT_TRUE(three.isOutOfDate());
    wizard.steps[1].title = "Second";
    EXPECT_FALSE(three.isOutOfDate());
}

// A page that has not read its layout gets a placeholder child that stands for no object. The
// comparison accepts it as long as the page stays unloaded, so looking at the tree does not force
// pages to load.
TEST_F(LayoutModelTest, AnUnloadedPageIsUpToDateUntilItLoads)
{
    TestPage* page = main.addPage("Lazy", false);
    // Runs when the page is asked to load, which makes the window appear late. It captures the
    // local page pointer by reference, so it must not run after this test has ended.
    page->onLoad = [&] { page->addWindow({view(page, "Read")}, "Read"); };
    LayoutModel model(&main);
    LayoutModelNode* pageNode = nodeAtPath(model, {0, 0});
    ASSERT_NE(pageNode, nullptr);
    EXPECT_TRUE(pageNode->isPendingLoad());
    EXPECT_EQ(childNames(pageNode), "Loading...");
    EXPECT_EQ(nodeAtPath(model, {0, 0, 0})->objectRef().kind(), Kind::None);
    EXPECT_FALSE(model.isOutOfDate());

    // Loading changes the page and not the tree: the placeholder stays until the rebuild, which is
    // why the model counts as out of date in between.
    pageNode->loadContent();
    EXPECT_EQ(page->loadCount, 1);
    EXPECT_FALSE(pageNode->isPendingLoad());
    EXPECT_TRUE(model.isOutOfDate());
    model.rebuild();
    EXPECT_FALSE(model.isOutOfDate());
    EXPECT_EQ(childNames(nodeAtPath(model, {0, 0, 0})), "Read");
    // The node is looked up anew, since a rebuild may replace the nodes. Loading a page that is
    // already loaded does nothing, so the count stays at 1.
    nodeAtPath(model, {0, 0})->loadContent();
    EXPECT_EQ(page->loadCount, 1);
}

TEST_F(LayoutModelTest, ARenamedViewRenamesItsNodeAndANewIconMakesTheTreeOutOfDate)
{
    TestPage* page = main.addPage("Page");
    TestView* v = view(page, "Before");
    page->addWindow({v}, "Before");
    LayoutModel model(&main, LayoutObjectRef::workPage(page));
    LayoutModelNode* node = nodeAtPath(model, {0, 0});
    ASSERT_EQ(node->name(), "Before");
    std::vector<ModelIndex> changed;
    model.changed.connect([&](const ModelSelection& selection, const korr::Model*) {
        changed.push_back(selection.first());
    });

    v->setTitle("After");
    // The title reaches the existing node, which is renamed in place. Pointers and indexes to it
    // stay usable, unlike after a rebuild.
    EXPECT_EQ(node, nodeAtPath(model, {0, 0}));
    EXPECT_EQ(node->name(), "After");
    // The root of a tree built for a page has no model to report to.
    EXPECT_TRUE(changed.empty());
    EXPECT_FALSE(model.isOutOfDate());

    // A new icon is not passed on to the node as a title is. It is noticed by the comparison, and
    // the tree shows it after a rebuild.
    v->viewIcon = solidIcon(200);
    EXPECT_TRUE(model.isOutOfDate());
}

// In a tree of the main frame the renamed window sits four levels down, below group, page and dock
// component. Its change must arrive at the model exactly once, not once for each level, and the
// reported index must lead back to the node.
TEST_F(LayoutModelTest, ChangeReportsClimbToTheRoot)
{
    TestPage* page = main.addPage("Page");
    TestView* v = view(page, "Before");
    page->addWindow({v}, "Before");
    LayoutModel model(&main);
    std::vector<ModelIndex> changed;
    model.changed.connect([&](const ModelSelection& selection, const korr::Model*) {
        changed.push_back(selection.first());
    });
    v->setTitle("After");
    LayoutModelNode* node = nodeAtPath(model, {0, 0, 0, 0});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name(), "After");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(model.nodeAt(changed[0]), node);
}

TEST_F(LayoutModelTest, ANodeWhoseObjectDiedMatchesNothingAndDoesNothing)
{
    TestPage* page = main.addPage("Page");
    DockedWindow* window = page->addWindow({view(page, "Gone")}, "Gone");
    LayoutModel model(&main, LayoutObjectRef::workPage(page));
    // A second tree over the same page has nodes of its own. Nodes from two trees match when they
    // stand for the same live object, which is what the comparison with the live objects builds
    // on.
    LayoutModel other(&main, LayoutObjectRef::workPage(page));
    // The counted pointer keeps the node alive by itself, so it can still be asked after its
    // object has gone.
    RCPtr<LayoutModelNode> node(nodeAtPath(model, {0, 0}));
    EXPECT_TRUE(node->isSameObject(nodeAtPath(other, {0, 0})));

    window->detach();
    EXPECT_EQ(node->objectRef().kind(), Kind::None);
    // Both nodes have lost their object by now and both references are none, yet they do not
    // match. References of kind none are equal to each other, so the nodes must rule out that kind
    // before comparing.
    EXPECT_FALSE(node->isSameObject(nodeAtPath(other, {0, 0})));
    node->activate();
    node->close();
    node->rename("x");
    EXPECT_EQ(node->dockComponent(), nullptr);
    EXPECT_TRUE(model.isOutOfDate());

    // A tree built for a page that died empties at the next rebuild.
    RCPtr<LayoutModelNode> pageNode(model.rootNode());
    main.control->closePage(gw::TabPage::ofWindow(page));
    // Closing a page may leave its deletion to the next idle time. Idle processing makes wxWidgets
    // delete what is waiting, and the checks below need the page to be gone.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(pageNode->objectRef().kind(), Kind::None);
    pageNode->loadContent();
    EXPECT_FALSE(pageNode->hasContextMenu());
    EXPECT_TRUE(model.isOutOfDate());
    model.rebuild();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.isOutOfDate());
}

// The pages of a closed group are kept. They go behind the pages of the default group and stay in
// their own order: "A, D" and "B, C" become "A, D, B, C".
TEST_F(LayoutModelTest, ClosingATabGroupMovesItsPagesToTheEndOfTheDefaultGroup)
{
    main.addPage("A");
    TestPage* b = main.addPage("B");
    TestPage* c = main.addPage("C");
    const korr::Uuid key = main.control->addGroup("G");
    main.control->tabBar()->moveTabs({gw::TabPage::ofWindow(b), gw::TabPage::ofWindow(c)}, key, -1);
    main.addPage("D");
    LayoutModel model(&main);
    EXPECT_EQ(childNames(nodeAtPath(model, {0})), "A, D");

    nodeAtPath(model, {1})->close();
    EXPECT_EQ(main.control->findGroup(key), nullptr);
    // Closing through a node changes the tab control and leaves the tree as it was; the caller has
    // to rebuild it.
    EXPECT_TRUE(model.isOutOfDate());
    model.rebuild();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(childNames(nodeAtPath(model, {0})), "A, D, B, C");
}

TEST_F(LayoutModelTest, TabGroupsAndTheirPagesAreRenamed)
{
    TestPage* b = main.addPage("B");
    const korr::Uuid key = main.control->addGroup("G");
    main.control->tabBar()->moveTabToGroup(key, -1, gw::TabPage::ofWindow(b));
    LayoutModel model(&main);
    nodeAtPath(model, {1})->rename("Renamed");
    EXPECT_EQ(main.control->groupName(key), "Renamed");
    nodeAtPath(model, {1, 0})->rename("Page B");
    EXPECT_EQ(main.control->pageInfo(gw::TabPage::ofWindow(b)).caption, "Page B");
    // The group holds one page, at index 0, so index 1 is refused.
    EXPECT_FALSE(nodeAtPath(model, {1})->renameChild(1, "none"));
}

TEST_F(LayoutModelTest, ActivationRunsGroupThenTabThenComponent)
{
    main.addPage("A");
    TestPage* b = main.addPage("B");
    main.addPage("C");
    const korr::Uuid key = main.control->addGroup("G");
    main.control->tabBar()->moveTabToGroup(key, -1, gw::TabPage::ofWindow(b));
    // Another group and another page are made current first. Otherwise B could already be showing,
    // and the checks after the activation would prove nothing.
    main.control->selectGroup(main.control->ungroupedKey());
    main.control->setSelection(0);
    ASSERT_NE(main.control->currentWindow(), b);

    LayoutModel model(&main);
    LayoutModelNode* node = nodeAtPath(model, {1, 0});
    ASSERT_EQ(node->objectRef(), LayoutObjectRef::workPage(b));
    // Activation works from the outside in: the group has to be current before its tab can be
    // selected, and the tab before the dock area in it is selected.
    model.activate(model.indexOf(node));
    EXPECT_EQ(main.control->currentGroupKey(), key);
    EXPECT_EQ(main.control->currentWindow(), b);
    EXPECT_EQ(DockComponent::selectedComponent(), b->area.get());
    // An invalid index is accepted; the check is that the call returns.
    model.activate(ModelIndex());
}

TEST_F(LayoutModelTest, HighlightingFollowsTheTreeSelection)
{
    TestPage* page = main.addPage("Page");
    DockedWindow* w1 = page->addWindow({view(page, "One")}, "One");
    DockedWindow* w2 = page->addWindow({view(page, "Two")}, "Two");
    DockedWindow* w3 = page->addWindow({view(page, "Three")}, "Three");
    // Selected outside the model beforehand, to show that highlighting replaces the selection and
    // does not add to it.
    w3->setSelected(true);
    LayoutModel model(&main, LayoutObjectRef::workPage(page));
    const ModelIndex i1 = model.indexOf(nodeAtPath(model, {0, 0}));
    const ModelIndex i2 = model.indexOf(nodeAtPath(model, {0, 1}));
    ModelSelection chosen;
    // Added against the order of the tree so that the two orders can be told apart: the window
    // added first ends up as the selected component, while reading the highlighting back gives the
    // rows in tree order.
    chosen.add(i2);
    chosen.add(i1);

    model.setHighlightedSelection(chosen);
    EXPECT_TRUE(w1->isSelected());
    EXPECT_TRUE(w2->isSelected());
    EXPECT_FALSE(w3->isSelected());
    EXPECT_EQ(DockComponent::selectedComponent(), w2);

    ModelSelection found;
    model.highlightedSelection(found);
    ASSERT_EQ(found.count(), 2);
    EXPECT_EQ(found.at(0), i1);
    EXPECT_EQ(found.at(1), i2);
}

TEST_F(LayoutModelTest, ClosingObjectsDetachesTheirComponents)
{
    TestPage* page = main.addPage("Page");
    page->addWindow({view(page, "One")}, "One");
    page->addWindow({view(page, "Two")}, "Two");
    LayoutModel model(&main, LayoutObjectRef::workPage(page));
    ModelSelection chosen(model.indexOf(nodeAtPath(model, {0, 1})));
    model.closeObjects(chosen);
    ASSERT_EQ(page->box->childCount(), 1);
    EXPECT_EQ(page->box->childAt(0)->title(), "One");
}

// Closing or highlighting ends by refreshing every node: the dock area of a
// page on screen is redrawn, a page in a hidden tab is left alone.
TEST_F(LayoutModelTest, RefreshingRedrawsOnlyThePagesOnScreen)
{
    TestPage* shown = main.addPage("Shown");
    TestPage* hidden = main.addPage("Hidden");
    shown->addWindow({view(shown, "One")}, "One");
    main.control->setSelection(0);
    ASSERT_EQ(main.control->currentWindow(), shown);
    ASSERT_TRUE(shown->IsShownOnScreen());
    ASSERT_FALSE(hidden->IsShownOnScreen());

    LayoutModel model(&main);
    for (const bool highlighting : {false, true}) {
        SCOPED_TRACE(highlighting ? "highlighting" : "closing nothing");
        shown->refreshCount = 0;
        hidden->refreshCount = 0;
        if (highlighting)
            model.setHighlightedSelection(ModelSelection());
        else
            model.closeObjects(ModelSelection());
        EXPECT_EQ(shown->refreshCount, 1);
        EXPECT_EQ(hidden->refreshCount, 0);
    }
}

TEST_F(LayoutModelTest, WorkPageNodesReportSelectionChangesOfTheirPlacedArea)
{
    auto* page = new PlacedTestPage(main.control->contentPanel());
    main.control->addPage(page, gw::ClientTabInfo(String("Placed")));
    LayoutModel model(&main);
    ASSERT_EQ(nodeAtPath(model, {0, 0})->objectRef(), LayoutObjectRef::workPage(page));
    std::vector<wxWindow*> pages;
    model.pageSelectionChanged.connect([&](wxWindow* p) { pages.push_back(p); });
    // The node of the page listens to the area from the time the tree is built. The model passes
    // the signal on with the page's window, so a listener learns which page it was without knowing
    // the area.
    page->area->selectionChanged().emit();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], page);
    EXPECT_EQ(nodeAtPath(model, {0, 0})->dockComponent(), page->area);
}

TEST_F(LayoutModelTest, TheColumnShowsTheNameAndIcon)
{
    TestPage* page = main.addPage("Page");
    TestView* v = view(page, "Shown");
    // Set before the model is built, because a node does not follow later icon changes.
    v->viewIcon = solidIcon(90);
    page->addWindow({v}, "Shown");
    LayoutModel model(&main, LayoutObjectRef::workPage(page));
    const ModelIndex index = model.indexOf(nodeAtPath(model, {0, 0}));
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.columnTitle(0), "Component");
    EXPECT_EQ(model.text(index, korr::DisplayRole), "Shown");
    EXPECT_FALSE(model.data(index, korr::ImageRole).isEmpty());
}

TEST_F(LayoutModelTest, NestedTabContainersShowTheirPagesAndActOnThem)
{
    auto* inner = new gw::TabControl(main.control->contentPanel());
    for (const char* name : {"X", "Y"})
        inner->addPage(new wxPanel(inner->contentPanel()), gw::ClientTabInfo(String(name)));
    main.control->addPage(inner, gw::ClientTabInfo(String("Inner")));
    auto* tabs = new gw::TabSidebarWidget(main.control->contentPanel());
    std::vector<wxWindow*> sidebarPages;
    for (const char* name : {"P", "Q"}) {
        // The sidebar widget is a sizer and cannot be the parent of a window, so its pages are
        // children of the panel that it lays out.
        sidebarPages.push_back(new wxPanel(main.control->contentPanel()));
        tabs->addPage(gw::ClientTabInfo(String(name)), gw::TabPage::ofWindow(sidebarPages.back()));
    }
    main.control->appendPage(gw::TabPage::ofSizer(tabs), gw::ClientTabInfo(String("Tabs")));
    auto* plain = new wxPanel(main.control->contentPanel());
    main.control->addPage(plain, gw::ClientTabInfo(String("Plain")));

    LayoutModel model(&main);
    // The kind of a page decides its node: a tab control and a sidebar widget become containers
    // with rows for their own pages, and a panel that is neither becomes a plain window.
    EXPECT_EQ(childNames(nodeAtPath(model, {0})), "Inner, Tabs, Plain");
    LayoutModelNode* controlNode = nodeAtPath(model, {0, 0});
    LayoutModelNode* tabsNode = nodeAtPath(model, {0, 1});
    EXPECT_EQ(controlNode->objectRef(), LayoutObjectRef::tabControl(inner));
    EXPECT_EQ(tabsNode->objectRef(), LayoutObjectRef::tabsView(tabs));
    EXPECT_EQ(nodeAtPath(model, {0, 2})->objectRef(), LayoutObjectRef::window(plain));
    EXPECT_EQ(childNames(controlNode), "X, Y");
    EXPECT_EQ(childNames(tabsNode), "P, Q");
    EXPECT_EQ(tabsNode->childNode(0)->tabHost().tabsView(), tabs);
    EXPECT_EQ(controlNode->childNode(0)->tabHost().tabControl(), inner);
    EXPECT_TRUE(tabsNode->canDrag());
    EXPECT_FALSE(model.isOutOfDate());

    EXPECT_TRUE(controlNode->renameChild(1, "Y2"));
    EXPECT_EQ(inner->pageInfo(inner->pageAt(1)).caption, "Y2");
    EXPECT_TRUE(tabsNode->renameChild(0, "P2"));
    EXPECT_FALSE(tabsNode->renameChild(2, "none"));
    // The captions were changed in the tab hosts, and the rows of the pages still have the old
    // names.
    EXPECT_TRUE(model.isOutOfDate());

    // Activating a page of a nested container also selects the container in the main control, so
    // the page really comes into view.
    tabsNode->childNode(1)->activate();
    EXPECT_EQ(tabs->currentPage(), gw::TabPage::ofWindow(sidebarPages[1]));
    EXPECT_EQ(main.control->currentPage(), gw::TabPage::ofSizer(tabs));

    // Closing takes the objects out of the tab host of their parent.
    ModelSelection chosen;
    chosen.add(model.indexOf(tabsNode));
    chosen.add(model.indexOf(nodeAtPath(model, {0, 2})));
    model.closeObjects(chosen);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(main.control->pageCount(), 1);
    // The tree has not been rebuilt, so the plain pointer is still valid although its object has
    // been deleted. After a rebuild it must not be used.
    EXPECT_EQ(tabsNode->objectRef().kind(), Kind::None);
    model.rebuild();
    EXPECT_EQ(childNames(nodeAtPath(model, {0})), "Inner");
}

TEST_F(LayoutModelTest, TheInPlaceEditorRenamesTheObject)
{
    TestPage* page = main.addPage("Page");
    DockedWindow* window = page->addWindow({view(page, "Old")}, "Old");
    LayoutModel model(&main, LayoutObjectRef::workPage(page));
    LayoutModelNode* node = nodeAtPath(model, {0, 0});
    // Stands in for the widget that shows the tree and records how the editor asks to be closed.
    struct Host : korr::ModelEditorHost
    {
        void closeEditor(korr::CloseEditorAction action) override { closed.push_back(action); }
        std::vector<korr::CloseEditorAction> closed;
    } host;
    EXPECT_EQ(model.createEditor(main.frame, model, ModelIndex(), {}, &host), nullptr);
    wxWindow* editor = model.createEditor(main.frame, model, model.indexOf(node), {}, &host);
    auto* edit = dynamic_cast<gw::TextEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Old");
    // Emitting the signal takes the place of a user who ends the edit. The new text must reach the
    // docked window, and the host must be told once to close with the text accepted.
    edit->editingFinished.emit(String("New"));
    EXPECT_EQ(window->title(), "New");
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(host.closed[0], korr::CloseEditorAction::Accept);
    // The caller destroys the editor, through Destroy as wxWidgets asks for windows.
    editor->Destroy();
}

TEST_F(LayoutModelTest, ContextMenusComeFromViewsAndPages)
{
    TestPage* page = main.addPage("Page");
    page->addWindow({view(page, "One")}, "One");
    LayoutModel model(&main);
    LayoutModelNode* pageNode = nodeAtPath(model, {0, 0});
    ASSERT_TRUE(pageNode->hasContextMenu());
    gw::MenuPopup menu;
    // The node leaves the items to the page, which counts the call. Pages and docked views offer a
    // menu, a tab group offers none.
    pageNode->addContextMenuItems(menu, MenuStyle{}, nullptr);
    EXPECT_EQ(page->contextItemCalls, 1);
    EXPECT_TRUE(nodeAtPath(model, {0, 0, 0, 0})->hasContextMenu());
    EXPECT_FALSE(nodeAtPath(model, {0})->hasContextMenu());
    EXPECT_EQ(pageNode->propertyProvider(),
              static_cast<korr::IPropertyProvider*>(page->area.get()));
}

TEST_F(LayoutModelTest, RenamingRowsRenamesComponentsAndTabs)
{
    TestPage* page = main.addPage("Page");
    DockedWindow* single = page->addWindow({view(page, "Single")}, "Single");
    TestView* second = view(page, "B");
    DockedWindow* pair = page->addWindow({view(page, "A"), second}, "A");
    LayoutModel model(&main, LayoutObjectRef::workPage(page));

    nodeAtPath(model, {0, 0})->rename("Renamed");
    EXPECT_EQ(single->title(), "Renamed");
    // The row of a tab renames the view and the tab entry together, so the two titles cannot drift
    // apart.
    nodeAtPath(model, {0, 1, 1})->rename("Second tab");
    EXPECT_EQ(second->title(), "Second tab");
    EXPECT_EQ(pair->tabs().entries()[1]->title, "Second tab");
    EXPECT_FALSE(nodeAtPath(model, {0, 1})->renameChild(2, "none"));
    // A window with one tab shows no rows below it, so even index 0 names no child.
    EXPECT_FALSE(nodeAtPath(model, {0, 0})->renameChild(0, "none"));
    // The page's node renames the components of its area.
    EXPECT_TRUE(nodeAtPath(model, {0})->objectRef().kind() == Kind::DockComponent);
    EXPECT_FALSE(model.rootNode()->renameChild(3, "none"));
}

TEST_F(LayoutModelTest, NodesOfEveryKindIgnoreTheirObjectOnceItDied)
{
    auto* inner = new gw::TabControl(main.control->contentPanel());
    inner->addPage(new wxPanel(inner->contentPanel()), gw::ClientTabInfo(String("X")));
    main.control->addPage(inner, gw::ClientTabInfo(String("Inner")));
    auto* tabs = new gw::TabSidebarWidget(main.control->contentPanel());
    tabs->addPage(gw::ClientTabInfo(String("P")),
                  gw::TabPage::ofWindow(new wxPanel(main.control->contentPanel())));
    main.control->appendPage(gw::TabPage::ofSizer(tabs), gw::ClientTabInfo(String("Tabs")));
    auto* plain = new TestView(main.control->contentPanel());
    main.control->addPage(plain, gw::ClientTabInfo(String("Plain")));
    const korr::Uuid key = main.control->addGroup("G");

    LayoutModel model(&main);
    LayoutModel other(&main);
    // The paths are positions in a tree that is not rebuilt in between. They stay right although
    // each closing shifts the remaining pages of the live control.
    const struct
    {
        const char* name;
        std::initializer_list<int> path;
        std::function<void()> kill;
    } cases[] = {
        {"tab control", {0, 0}, [&] { main.control->closePage(gw::TabPage::ofWindow(inner)); }},
        {"tabs view", {0, 1}, [&] { main.control->closePage(gw::TabPage::ofSizer(tabs)); }},
        {"window", {0, 2}, [&] { main.control->closePage(gw::TabPage::ofWindow(plain)); }},
        {"tab group", {1}, [&] { main.control->removeGroup(key); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RCPtr<LayoutModelNode> node(nodeAtPath(model, c.path));
        ASSERT_TRUE(node);
        // The match has to hold before the object is removed, or the mismatch afterwards would say
        // nothing.
        ASSERT_TRUE(node->isSameObject(nodeAtPath(other, c.path)));
        c.kill();
        wxTheApp->ProcessIdle();
        EXPECT_EQ(node->objectRef().kind(), Kind::None);
        EXPECT_FALSE(node->isSameObject(nodeAtPath(other, c.path)));
        EXPECT_TRUE(node->tabPage().isNull());
        // None of these calls may reach the dead object; they return without effect.
        node->activate();
        node->close();
        node->rename("x");
        EXPECT_FALSE(node->renameChild(0, "x"));
        EXPECT_EQ(node->propertyProvider(), nullptr);
    }
    EXPECT_EQ(main.control->groupCount(), 1);
    EXPECT_EQ(main.control->pageCount(), 0);
}

} // namespace

TEST_F(LayoutModelTest, ActivationRunsOnWhenSelectingTheGroupRebuildsTheTree)
{
    main.addPage("A");
    TestPage* b = main.addPage("B");
    const korr::Uuid key = main.control->addGroup("G");
    main.control->tabBar()->moveTabToGroup(key, -1, gw::TabPage::ofWindow(b));
    main.control->selectGroup(main.control->ungroupedKey());
    DockedWindow* window = b->addWindow({view(b, "Shown")}, "Shown");

    LayoutModel model(&main);
    int rebuilds = 0;
    // Rebuilds the tree in the middle of the activation, as a listener in the program could. The
    // nodes that the activation started from may be gone after its first step, so it cannot rely
    // on them for the tab and the component.
    auto rebuild = main.control->pageSelected.connect([&](gw::TabPage) {
        ++rebuilds;
        model.rebuild();
    });
    LayoutModelNode* node = nodeAtPath(model, {1, 0, 0, 0});
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->dockComponent(), window);
    model.activate(model.indexOf(node));
    // The handler refers to two locals of this test, while the tab control lives on in the
    // fixture. It must be disconnected before they go.
    rebuild.disconnect();
    // Proves that the tree was in fact rebuilt during the activation; without that the checks
    // below would pass for the ordinary case.
    EXPECT_GT(rebuilds, 0);
    EXPECT_EQ(main.control->currentGroupKey(), key);
    EXPECT_EQ(main.control->currentWindow(), b);
    EXPECT_EQ(DockComponent::selectedComponent(), window);
}

TEST_F(LayoutModelTest, TheRealGroupPanelAndTabsViewBecomeTheirNodes)
{
    korr::ViewRegistry::instance().registerView<GroupPanel>(String("GroupPanel"));
    TestPage* page = main.addPage("Page");
    auto* group = new GroupPanel(page);
    group->setTitle("Group");
    page->addWindow({group}, "Group");
    DockedWindow* inside = page->addWindow({view(page, "Inside")}, "Inside");
    // The window starts out docked in the page and moves into the panel, so it has to appear below
    // the panel's node.
    ASSERT_TRUE(group->addWindow(inside, 10, 20, 120, 80));

    auto* tabs = new TabsView(main.control->contentPanel(), ViewServices());
    IWorkPage* work = createWorkPage(tabs->pageWindow(), tabs->viewServices());
    ASSERT_NE(work, nullptr);
    tabs->addPage(gw::ClientTabInfo(String("First")), gw::TabPage::ofWindow(work->pageWindow()));
    // A work page that has not read its layout yet.
    struct LazyPage : PlacedViewPage
    {
        using PlacedViewPage::PlacedViewPage;
        // Reports an unread layout until it is told to load. The tree shows the placeholder for
        // it, and loading through the node has to end in loadLayout.
        bool isLayoutLoaded() override { return loaded; }
        void loadLayout() override { loaded = true; }
        bool loaded = false;
    };
    auto* lazy = new LazyPage(tabs->pageWindow(), tabs->viewServices());
    tabs->addPage(gw::ClientTabInfo(String("Lazy")), gw::TabPage::ofWindow(lazy));
    auto* nested = new TabsView(tabs->pageWindow(), tabs->viewServices());
    tabs->addPage(gw::ClientTabInfo(String("Nested")), gw::TabPage::ofSizer(nested));
    main.control->appendPage(gw::TabPage::ofSizer(tabs), gw::ClientTabInfo(String("Tabs")));

    LayoutModel model(&main);
    EXPECT_EQ(childNames(nodeAtPath(model, {0})), "Page, Tabs");
    LayoutModelNode* groupNode = nodeAtPath(model, {0, 0, 0, 0});
    ASSERT_NE(groupNode, nullptr);
    EXPECT_NE(dynamic_cast<LayoutModelNodeGroupPanel*>(groupNode), nullptr);
    EXPECT_EQ(groupNode->objectRef(), LayoutObjectRef::groupPanel(group));
    // The real panel's windows hang directly below its node, with no dock component in between.
    EXPECT_EQ(childNames(groupNode), "Inside");
    EXPECT_EQ(groupNode->childNode(0)->dockComponent(), inside);

    LayoutModelNode* tabsNode = nodeAtPath(model, {0, 1});
    EXPECT_EQ(tabsNode->objectRef(), LayoutObjectRef::tabsView(tabs));
    EXPECT_EQ(childNames(tabsNode), "First, Lazy, Nested");
    EXPECT_EQ(tabsNode->childNode(0)->objectRef(), LayoutObjectRef::workPage(work->pageWindow()));
    EXPECT_EQ(childNames(tabsNode->childNode(1)), "Loading...");
    EXPECT_EQ(tabsNode->childNode(2)->objectRef(), LayoutObjectRef::tabsView(nested));
    EXPECT_FALSE(model.isOutOfDate());
    tabsNode->childNode(1)->loadContent();
    EXPECT_TRUE(lazy->loaded);
    EXPECT_TRUE(model.isOutOfDate());
    model.rebuild();
    // Looked up again because the rebuild may have replaced the node.
    tabsNode = nodeAtPath(model, {0, 1});

    // Closing the nested view takes it out of its parent's tabs.
    ModelSelection chosen;
    chosen.add(model.indexOf(tabsNode->childNode(2)));
    model.closeObjects(chosen);
    wxTheApp->ProcessIdle();
    // "First" and "Lazy" remain. The nested view is taken out of the tabs that hold it, not out of
    // the main control.
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_TRUE(model.isOutOfDate());
}
