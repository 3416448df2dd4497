#include "app/docking/model/DockSplitter.h"

#include "app/docking/model/DockBoxSizer.h"
#include "app/docking/model/DockSplitterSash.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/docking/model/testsupport/DockTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>
#include <sstream>
#include <wx/defs.h>

using namespace txcore;
using korr::String;
using txcore::testing::TestDockArea;
using txcore::testing::TestLeaf;
using txcore::testing::TestSizer;

// Named, so that the unity build keeps these helpers apart from other tests'.
namespace splitter_test {

template <class T>
korr::RefCountedGuardedPtr<T> newPart()
{
    return korr::RefCountedGuardedPtr<T>(new T());
}

// A sash without a window: its placement and state are recorded.
class FakeSash : public DockSplitterSash
{
public:
    FakeSash(int thickness, int orientation, int* alive)
        : thickness_(thickness), orientation_(orientation), alive_(alive)
    {
        ++*alive_;
    }
    ~FakeSash() override { --*alive_; }
    int orientation() const override { return orientation_; }
    int thickness() const override { return thickness_; }
    void place(int x, int y, int length) override { placed = DockRect{x, y, length, thickness_}; }
    void show(bool on) override { shown = on; }
    bool isShown() const override { return shown; }
    void enable(bool on) override { enabled = on; }
    bool isEnabled() const override { return enabled; }
    void reparent(wxWindow*) override {}

    DockRect placed;
    bool shown = false;
    bool enabled = true;

private:
    int thickness_;
    int orientation_;
    int* alive_;
};

// A leaf that stands for its own tabs in gatherTabs.
class TabLeaf : public TestLeaf
{
public:
    void gatherTabs(DockTabList& list) override
    {
        list.push_back(reinterpret_cast<DockedWindowInfo*>(this));
    }
};

class DockSplitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        txcore::testing::registerTestKinds();
        componentKinds().registerKind<TabLeaf>(String("TabLeaf"));
    }

    // The areas' hooks: fake sashes, counted.
    DockHooks sashHooks()
    {
        DockHooks hooks;
        hooks.createSplitterSash = [this](wxWindow*, IDockSashHandler&, int thickness,
                                          int orientation) -> std::unique_ptr<DockSplitterSash> {
            return std::make_unique<FakeSash>(thickness, orientation, &sashes);
        };
        return hooks;
    }

    // A splitter of two leaves as the area's content, laid out at 0, 0.
    void build(int orientation, int width, int height)
    {
        splitter = newPart<DockSplitter>();
        one = newPart<TabLeaf>();
        two = newPart<TabLeaf>();
        area->setContent(splitter.get());
        splitter->setPanes(orientation, one.get(), two.get());
        splitter->setRect(0, 0, width, height, DockLayoutMode::Layout);
    }

    FakeSash* sash() const { return static_cast<FakeSash*>(splitter->sash()); }

    int sashes = 0;
    korr::RefCountedGuardedPtr<TestDockArea> area{new TestDockArea(800, 600, sashHooks())};
    korr::RefCountedGuardedPtr<DockSplitter> splitter;
    korr::RefCountedGuardedPtr<TabLeaf> one;
    korr::RefCountedGuardedPtr<TabLeaf> two;
};

TEST_F(DockSplitterTest, LaysOutTwoPanesAroundTheSash)
{
    build(DockSplitter::kColumns, 404, 300);
    EXPECT_EQ(splitter->size1(), 200);
    EXPECT_EQ(splitter->size2(), 200);
    EXPECT_EQ(one->rect(), (DockRect{0, 0, 200, 300}));
    EXPECT_EQ(two->rect(), (DockRect{204, 0, 200, 300}));
    ASSERT_NE(sash(), nullptr);
    EXPECT_EQ(sash()->orientation(), wxVERTICAL);
    EXPECT_EQ(sash()->placed, (DockRect{200, 0, 300, 4}));
    EXPECT_TRUE(sash()->isShown());

    build(DockSplitter::kRows, 500, 204);
    EXPECT_EQ(one->rect(), (DockRect{0, 0, 500, 100}));
    EXPECT_EQ(two->rect(), (DockRect{0, 104, 500, 100}));
    EXPECT_EQ(sash()->orientation(), wxHORIZONTAL);
    EXPECT_EQ(sash()->placed, (DockRect{0, 100, 500, 4}));

    // At the end of the pixel range the sash's place saturates instead of
    // overflowing.
    build(DockSplitter::kColumns, 404, 300);
    splitter->setRect(2147483600.0, 0, 1000, 300, DockLayoutMode::Layout);
    EXPECT_EQ(sash()->placed.x, 2147483647);
}

// Every splitter places its panes and then lays them out: without care a
// chain of nested splitters does its work twice per level, and a layout
// nested 64 deep would never end.
TEST_F(DockSplitterTest, NestedSplittersLayOutOncePerPass)
{
    for (const bool withBoxes : {false, true}) {
        SCOPED_TRACE(withBoxes ? "splitters and boxes" : "splitters");
        korr::RefCountedGuardedPtr<WindowlessDockArea> windowless(
            new WindowlessDockArea(1920, 1080, sashHooks()));
        auto innermost = newPart<TestLeaf>();
        DockComponentPtr inner(innermost.get());
        for (int level = 0; level < 20; ++level) {
            auto split = newPart<DockSplitter>();
            split->setPanes(DockSplitter::kColumns, inner.get(), newPart<TestLeaf>().get());
            split->setSizes(990, 10);
            inner = split.get();
            if (withBoxes && level % 4 == 3) {
                korr::RefCountedGuardedPtr<DockVBoxSizer> box(new DockVBoxSizer());
                box->addChild(inner.get());
                inner = box.get();
            }
        }
        windowless->setContent(inner.get());
        innermost->layouts = 0;
        windowless->layout();
        EXPECT_GT(innermost->rect().width, 0);
        EXPECT_GE(innermost->layouts, 1);
        EXPECT_LE(innermost->layouts, 4);
    }
}

// Nothing of one layout pass is kept for the next: a style changed between
// two layouts of the same size is read.
TEST_F(DockSplitterTest, StyleChangedBetweenLayoutsIsRead)
{
    korr::RefCountedGuardedPtr<WindowlessDockArea> windowless(
        new WindowlessDockArea(404, 300, sashHooks()));
    auto split = newPart<DockSplitter>();
    korr::RefCountedGuardedPtr<DockVBoxSizer> box(new DockVBoxSizer());
    auto a = newPart<TestLeaf>();
    auto b = newPart<TestLeaf>();
    box->addChild(a.get());
    box->addChild(b.get());
    windowless->setContent(split.get());
    split->setPanes(DockSplitter::kColumns, box.get(), newPart<TestLeaf>().get());
    windowless->layout();
    EXPECT_EQ(a->rect(), (DockRect{0, 0, 200, 147}));
    a->setStyle("max_height", "50px");
    windowless->layout();
    EXPECT_EQ(a->rect(), (DockRect{0, 0, 200, 50}));
    EXPECT_EQ(b->rect(), (DockRect{0, 55, 200, 245}));
}

TEST_F(DockSplitterTest, ShareOfAGrowingSplitter)
{
    struct Case
    {
        const char* what;
        int priority1, priority2;
        double x, width;
        DockLayoutMode mode;
        int size1, size2;
    };
    for (const Case& c : {
             Case{"equal priorities", 0, 0, 0, 504, DockLayoutMode::Layout, 250, 250},
             Case{"pane 1 higher", 1, 0, 0, 504, DockLayoutMode::Layout, 300, 200},
             Case{"pane 2 higher", 0, 1, 0, 504, DockLayoutMode::Layout, 200, 300},
             Case{"resize, left edge moved", 0, 0, -100, 504, DockLayoutMode::Resize, 300, 200},
             Case{"resize, right edge moved", 0, 0, 0, 504, DockLayoutMode::Resize, 200, 300},
         }) {
        SCOPED_TRACE(c.what);
        build(DockSplitter::kColumns, 404, 300);
        one->geometry().priority = c.priority1;
        two->geometry().priority = c.priority2;
        splitter->setRect(c.x, 0, c.width, 300, c.mode);
        EXPECT_EQ(splitter->size1(), c.size1);
        EXPECT_EQ(splitter->size2(), c.size2);
        EXPECT_DOUBLE_EQ(splitter->proportion(), double(c.size1) / (c.size1 + c.size2));
    }
}

TEST_F(DockSplitterTest, ProportionOfNoLengthIsAHalf)
{
    build(DockSplitter::kColumns, 404, 300);
    splitter->setSizes(0, 0);
    EXPECT_DOUBLE_EQ(splitter->proportion(), 0.5);
    // The next layout shares by it.
    splitter->setRect(0, 0, 104, 300, DockLayoutMode::Layout);
    EXPECT_EQ(splitter->size1(), 50);
    EXPECT_EQ(splitter->size2(), 50);
}

TEST_F(DockSplitterTest, NewPanesOfDifferentPriorities)
{
    // The pane of lower priority takes its best length from the old sum;
    // without a best length the lengths found so far stand.
    struct Case
    {
        int best;
        int size1, size2;
    };
    for (const Case& c : {Case{120, 120, 280}, Case{-1, 200, 200}}) {
        SCOPED_TRACE(c.best);
        build(DockSplitter::kColumns, 404, 300);
        auto lone = newPart<TestLeaf>();
        auto extra = newPart<TestLeaf>();
        lone->geometry().priority = 1;
        extra->geometry().horz.best = c.best;
        extra->geometry().horz.size = 10;
        splitter->setPanes(DockSplitter::kColumns, lone.get(), nullptr);
        splitter->setPanes(DockSplitter::kColumns, extra.get(), lone.get());
        EXPECT_EQ(splitter->size1(), c.size1);
        EXPECT_EQ(splitter->size2(), c.size2);
    }
}

TEST_F(DockSplitterTest, SashDragStaysInsideThePanesMinimums)
{
    build(DockSplitter::kColumns, 404, 300);
    splitter->setRect(100, 0, 404, 300, DockLayoutMode::Layout);
    one->geometry().horz.min = 50;
    two->geometry().horz.min = 30;
    struct Case
    {
        int x;
        int constrained;
        int size1;
    };
    // The windowless area: screen and area coordinates are the same.
    for (const Case& c :
         {Case{120, 150, 50}, Case{150, 150, 50}, Case{300, 300, 200}, Case{490, 470, 370}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(splitter->constrainSash(wxPoint(c.x, 77)), wxPoint(c.constrained, 77));
        splitter->sashMoved(wxPoint(c.x, 77));
        EXPECT_EQ(splitter->size1(), c.size1);
        EXPECT_EQ(splitter->size1() + splitter->size2(), 400);
    }
    // No minimum: the pane shrinks to nothing.
    one->geometry().horz.min = -1;
    splitter->sashMoved(wxPoint(0, 0));
    EXPECT_EQ(splitter->size1(), 0);
    EXPECT_EQ(one->rect().width, 0);
}

TEST_F(DockSplitterTest, PanesThatAreNotShown)
{
    build(DockSplitter::kColumns, 404, 300);
    one->setState(DockState::AutoHide);
    splitter->layout();
    EXPECT_EQ(two->rect(), (DockRect{0, 0, 404, 300}));
    EXPECT_FALSE(sash()->isShown());

    one->setState(DockState::Docked);
    two->setState(DockState::Hidden);
    splitter->layout();
    EXPECT_EQ(one->rect(), (DockRect{0, 0, 404, 300}));
    EXPECT_FALSE(sash()->isShown());

    one->setState(DockState::Floating);
    splitter->updateConstraints();
    EXPECT_EQ(splitter->state(), DockState::Hidden);
    two->setState(DockState::Docked);
    splitter->updateConstraints();
    EXPECT_EQ(splitter->state(), DockState::Docked);
}

TEST_F(DockSplitterTest, ConstraintsComeFromThePanesShown)
{
    struct Case
    {
        const char* what;
        DockState state1, state2;
        bool sashShown;
        AxisGeometry horz, vert;
        int priority;
        // Pane 1's maximums are -1 (none) on both axes.
        bool pane1WithoutMax = false;
    };
    const auto axis = [](int min, int max, int best) {
        AxisGeometry a;
        a.min = min;
        a.max = max;
        a.best = best;
        return a;
    };
    constexpr int unbounded = kUnboundedExtent;
    for (const Case& c : {
             Case{"both shown", DockState::Docked, DockState::Docked, true, axis(84, 404, 150),
                  axis(40, 300, 70), 2},
             Case{"pane 1 auto-hidden", DockState::AutoHide, DockState::Docked, false,
                  axis(50, 200, 100), axis(40, 300, 70), 2},
             Case{"pane 2 hidden", DockState::Docked, DockState::Hidden, false, axis(30, 200, 50),
                  axis(20, 100, 60), 1},
             Case{"pane 2 unbounded", DockState::Docked, DockState::Docked, true,
                  axis(84, unbounded, 150), axis(40, unbounded, 70), 2},
             Case{"pane 1 without a maximum", DockState::Docked, DockState::Docked, true,
                  axis(84, unbounded, 150), axis(40, unbounded, 70), 2, true},
         }) {
        SCOPED_TRACE(c.what);
        build(DockSplitter::kColumns, 404, 300);
        one->geometry().horz = axis(30, 200, 50);
        one->geometry().vert = axis(20, 100, 60);
        one->geometry().priority = 1;
        if (c.pane1WithoutMax)
            one->geometry().horz.max = one->geometry().vert.max = -1;
        const bool unboundedPane = std::string(c.what) == "pane 2 unbounded";
        two->geometry().horz = axis(50, unboundedPane ? unbounded : 200, 100);
        two->geometry().vert = axis(40, unboundedPane ? unbounded : 300, 70);
        two->geometry().priority = 2;
        one->setState(c.state1);
        two->setState(c.state2);
        splitter->layout();
        splitter->updateConstraints();
        ASSERT_EQ(sash()->isShown(), c.sashShown);
        const ComponentGeometry& g = splitter->geometry();
        EXPECT_EQ(g.horz.min, c.horz.min);
        EXPECT_EQ(g.horz.max, c.horz.max);
        EXPECT_EQ(g.horz.best, c.horz.best);
        EXPECT_EQ(g.vert.min, c.vert.min);
        EXPECT_EQ(g.vert.max, c.vert.max);
        EXPECT_EQ(g.vert.best, c.vert.best);
        EXPECT_EQ(g.priority, c.priority);
    }
}

TEST_F(DockSplitterTest, DisposeCollapsesIntoTheRemainingPane)
{
    struct Case
    {
        int panes;
        int childrenAfter;
    };
    for (const Case& c : {Case{2, 1}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.panes);
        auto box = newPart<TestSizer>();
        area->setContent(box.get());
        auto split = newPart<DockSplitter>();
        auto leaf1 = newPart<TestLeaf>();
        auto leaf2 = newPart<TestLeaf>();
        ASSERT_TRUE(box->insertChild(split.get(), 0));
        split->setPanes(DockSplitter::kColumns, c.panes > 0 ? leaf1.get() : nullptr,
                        c.panes > 1 ? leaf2.get() : nullptr);
        split->dispose();
        ASSERT_EQ(box->childCount(), c.childrenAfter);
        if (c.panes == 2) {
            EXPECT_EQ(box->childAt(0), split.get());
        }
        if (c.panes == 1) {
            EXPECT_EQ(box->childAt(0), leaf1.get());
            EXPECT_EQ(leaf1->parent(), box.get());
        }
    }
}

TEST_F(DockSplitterTest, SashExistsWhileBothPanesAndAnAreaDo)
{
    // No area: no sash, and the panes meet without a gap.
    auto loose = newPart<DockSplitter>();
    auto a = newPart<TestLeaf>();
    auto b = newPart<TestLeaf>();
    loose->setPanes(DockSplitter::kColumns, a.get(), b.get());
    EXPECT_EQ(loose->sash(), nullptr);
    EXPECT_EQ(loose->sashThickness(), 0);
    // Put into an area, it makes its sash and takes its panes along.
    area->setContent(loose.get());
    EXPECT_NE(loose->sash(), nullptr);
    EXPECT_EQ(a->dockArea(), area.get());
    EXPECT_EQ(b->dockArea(), area.get());
    area->setContent(nullptr);
    loose = korr::RefCountedGuardedPtr<DockSplitter>();
    EXPECT_EQ(sashes, 0);

    build(DockSplitter::kColumns, 404, 300);
    EXPECT_EQ(sashes, 1);
    EXPECT_EQ(splitter->sashThickness(), 4);
    // Another orientation makes a sash of the other kind.
    splitter->setPanes(DockSplitter::kRows, one.get(), two.get());
    EXPECT_EQ(sashes, 1);
    EXPECT_EQ(sash()->orientation(), wxHORIZONTAL);
    // Pane 2 going takes the sash with it.
    splitter->removeChild(two.get());
    EXPECT_EQ(sashes, 0);
    EXPECT_EQ(one->rect(), (DockRect{0, 0, 404, 300}));

    build(DockSplitter::kColumns, 404, 300);
    const DockComponentRefs taken = splitter->takeChildren();
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_EQ(splitter->childCount(), 0);
    EXPECT_EQ(splitter->sash(), nullptr);
    EXPECT_EQ(sashes, 0);

    build(DockSplitter::kColumns, 404, 300);
    splitter = korr::RefCountedGuardedPtr<DockSplitter>();
    area->setContent(nullptr);
    EXPECT_EQ(sashes, 0);
}

TEST_F(DockSplitterTest, SashFollowsTheAreasResizeFlagAndTheSplittersState)
{
    build(DockSplitter::kColumns, 404, 300);
    EXPECT_TRUE(sash()->isEnabled());
    area->setAllowResize(false);
    EXPECT_FALSE(sash()->isEnabled());

    splitter->setState(DockState::AutoHide);
    EXPECT_FALSE(sash()->isShown());
    splitter->setState(DockState::Docked);
    EXPECT_TRUE(sash()->isShown());
}

TEST_F(DockSplitterTest, InsertChildFillsAFreeSlotAndAnswersFalse)
{
    struct Case
    {
        const char* what;
        bool withFirst, withSecond;
        int index;
        bool canInsert;
        int newIndex;
        int oldIndex;
    };
    for (const Case& c : {
             Case{"before pane 1", true, false, 0, true, 0, 1},
             Case{"after pane 1", true, false, 1, true, 1, 0},
             Case{"full", true, true, 0, false, -1, 0},
         }) {
        SCOPED_TRACE(c.what);
        auto split = newPart<DockSplitter>();
        auto old = newPart<TestLeaf>();
        auto added = newPart<TestLeaf>();
        split->setPanes(DockSplitter::kColumns, c.withFirst ? old.get() : nullptr,
                        c.withSecond ? old.get() : nullptr);
        auto other = newPart<TestLeaf>();
        if (c.withFirst && c.withSecond)
            split->setPanes(DockSplitter::kColumns, old.get(), other.get());
        EXPECT_EQ(split->canInsert(added.get(), c.index), c.canInsert);
        EXPECT_FALSE(split->insertChild(added.get(), c.index));
        if (c.canInsert) {
            EXPECT_EQ((c.newIndex == 0 ? split->first() : split->second()), added.get());
            EXPECT_EQ((c.oldIndex == 0 ? split->first() : split->second()), old.get());
            EXPECT_EQ(added->parent(), split.get());
        } else {
            EXPECT_EQ(split->indexOf(added.get()), -1);
        }
    }
}

TEST_F(DockSplitterTest, InsertChildRefusesItselfAndItsAncestors)
{
    auto outer = newPart<TestSizer>();
    auto split = newPart<DockSplitter>();
    auto pane = newPart<TestLeaf>();
    outer->addChild(split.get());
    split->setPanes(DockSplitter::kColumns, pane.get(), nullptr);
    for (DockComponent* cycle :
         {static_cast<DockComponent*>(split.get()), static_cast<DockComponent*>(outer.get())}) {
        EXPECT_FALSE(split->canInsert(cycle, 1));
        EXPECT_FALSE(split->insertChild(cycle, 1));
        EXPECT_EQ(split->first(), pane.get());
        EXPECT_EQ(split->second(), nullptr);
        EXPECT_EQ(split->parent(), outer.get());
        EXPECT_EQ(outer->childAt(0), split.get());
    }
}

TEST_F(DockSplitterTest, InsertAtSide)
{
    struct Case
    {
        int position;
        bool answer;
        int orientation;
        bool newFirst;
    };
    // Above 1, Left 2, Right 3, Below 4, Center 5.
    for (const Case& c :
         {Case{1, true, DockSplitter::kRows, true}, Case{2, true, DockSplitter::kColumns, true},
          Case{3, true, DockSplitter::kColumns, false}, Case{4, true, DockSplitter::kRows, false},
          Case{5, false, 2, false}}) {
        SCOPED_TRACE(c.position);
        auto split = newPart<DockSplitter>();
        area->setContent(split.get());
        auto old = newPart<TestLeaf>();
        auto added = newPart<TestLeaf>();
        split->setContent(old.get());
        split->setRect(0, 0, 400, 300, DockLayoutMode::Layout);
        EXPECT_EQ(split->insertAtSide(added.get(), c.position), c.answer);
        EXPECT_EQ(split->orientation(), c.orientation);
        if (!c.answer) {
            EXPECT_EQ(split->childCount(), 1);
            continue;
        }
        EXPECT_EQ(split->first(), c.newFirst ? added.get() : old.get());
        EXPECT_EQ(split->second(), c.newFirst ? old.get() : added.get());
        // Full now.
        EXPECT_FALSE(split->insertAtSide(newPart<TestLeaf>().get(), 2));
    }
    auto empty = newPart<DockSplitter>();
    auto lone = newPart<TestLeaf>();
    EXPECT_TRUE(empty->insertAtSide(lone.get(), 5));
    EXPECT_EQ(empty->first(), lone.get());
}

TEST_F(DockSplitterTest, ChildrenCountFromTheFirstPresentPane)
{
    auto split = newPart<DockSplitter>();
    auto lone = newPart<TestLeaf>();
    split->setPanes(DockSplitter::kColumns, nullptr, lone.get());
    EXPECT_EQ(split->childCount(), 1);
    EXPECT_EQ(split->childAt(0), lone.get());
    EXPECT_EQ(split->childAt(1), nullptr);
    // A lone pane 2 moves into pane 1 with the next arrangement.
    EXPECT_EQ(split->indexOf(lone.get()), 0);
    EXPECT_EQ(split->indexOf(nullptr), -1);

    build(DockSplitter::kColumns, 404, 300);
    DockTabList tabs;
    splitter->gatherTabs(tabs);
    EXPECT_EQ(tabs, (DockTabList{reinterpret_cast<DockedWindowInfo*>(two.get()),
                                 reinterpret_cast<DockedWindowInfo*>(one.get())}));
    EXPECT_EQ(splitter->hitTest(300, 10, nullptr), two.get());
    EXPECT_EQ(splitter->hitTest(300, 10, splitter.get()), nullptr);
    EXPECT_EQ(splitter->title(), String("Splitter"));
    splitter->setTitle(String("Sides"));
    EXPECT_EQ(splitter->title(), String("Sides"));
}

// ---- archive ----------------------------------------------------------------------

String writeXml(TestDockArea& from)
{
    korr::ArchiveXml ar(korr::ArchiveWrite);
    from.serialize(ar);
    String out;
    ar.writeToString(out, false);
    return out;
}

void readXml(const String& text, TestDockArea& into)
{
    korr::ArchiveXml ar(korr::ArchiveRead);
    ar.readFromString(text);
    into.serialize(ar);
}

String splitterXml(const char* split)
{
    return String("<component class=\"DockSplitter\" split=\"") + String(split) +
           String("\" proportion=\"0.25\" size1=\"100\" size2=\"300\">"
                  "<component class=\"TestLeaf\"/><component class=\"TestLeaf\"/></component>");
}

TEST_F(DockSplitterTest, SplitNamesReadWithoutRegardToCase)
{
    struct Case
    {
        const char* read;
        int orientation;
        const char* written;
        const char* icon;
    };
    for (const Case& c : {Case{"rows", 1, "Rows", "split-rows.png"},
                          Case{"COLUMNS", 2, "Columns", "split-cols.png"},
                          Case{"Vertical", 1, "Rows", "split-rows.png"},
                          Case{"horizontal", 2, "Columns", "split-cols.png"},
                          Case{"none", 0, "None", "split-rows.png"},
                          Case{"diagonal", 0, "None", "split-rows.png"}}) {
        SCOPED_TRACE(c.read);
        TestDockArea read(800, 600, sashHooks());
        readXml(splitterXml(c.read), read);
        auto* split = dynamic_cast<DockSplitter*>(read.content());
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->splitOrientation(), c.orientation);
        EXPECT_EQ(split->icon(), String(c.icon));
        EXPECT_EQ(split->childCount(), 2);
        const String text = writeXml(read);
        EXPECT_NE(text.find(String("split=\"") + String(c.written) + String("\"")), String::npos)
            << text.utf8_str().data();
    }
    // Orientation 0 lays out as columns.
    TestDockArea read(800, 600, sashHooks());
    readXml(splitterXml("diagonal"), read);
    auto* split = static_cast<DockSplitter*>(read.content());
    split->setRect(0, 0, 400, 300, DockLayoutMode::Layout);
    EXPECT_EQ(split->first()->rect(), (DockRect{0, 0, 99, 300}));
    EXPECT_EQ(split->second()->rect(), (DockRect{103, 0, 297, 300}));
}

TEST_F(DockSplitterTest, ArchiveRoundTrip)
{
    build(DockSplitter::kRows, 300, 404);
    splitter->setSizes(100, 300);
    two->hide();
    // What would settle a new pair of panes does not move the stored sash.
    two->geometry().priority = 1;
    one->geometry().vert.best = 50;

    // Text, and the binary form that stores the orientation as a number.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        TestDockArea read(800, 600, sashHooks());
        if (binary) {
            std::ostringstream out;
            {
                korr::Archive ar(out, korr::ArchiveWrite | korr::ArchiveNoByteOrderMark);
                area->serialize(ar);
            }
            std::istringstream in(out.str());
            korr::Archive ar(in, korr::ArchiveRead | korr::ArchiveNoByteOrderMark);
            read.serialize(ar);
        } else {
            readXml(writeXml(*area), read);
        }
        auto* split = dynamic_cast<DockSplitter*>(read.content());
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->orientation(), DockSplitter::kRows);
        EXPECT_EQ(split->size1(), 100);
        EXPECT_EQ(split->size2(), 300);
        EXPECT_DOUBLE_EQ(split->proportion(), 0.25);
        ASSERT_EQ(split->childCount(), 2);
        EXPECT_EQ(split->first()->parent(), split);
        EXPECT_EQ(split->first()->dockArea(), &read);
        // A pane read as hidden stays out of sight.
        EXPECT_EQ(split->second()->state(), DockState::Hidden);
        EXPECT_FALSE(split->second()->isVisible());
    }
}

TEST_F(DockSplitterTest, UntrustedLayoutValues)
{
    // Three panes, sizes at the ends of the range, proportions that are no
    // share: two panes are read and the lengths stay inside the splitter.
    for (const char* attributes : {"proportion=\"nan\" size1=\"1\" size2=\"3\"",
                                   "proportion=\"inf\" size1=\"0\" size2=\"0\"",
                                   "proportion=\"7\" size1=\"2147483647\" size2=\"-2147483647\"",
                                   "proportion=\"0.3\" size1=\"-2147483648\" size2=\"-5\""}) {
        SCOPED_TRACE(attributes);
        TestDockArea read(800, 600, sashHooks());
        readXml(String("<component class=\"DockSplitter\" split=\"Rows\" ") + String(attributes) +
                    String("><component class=\"TestLeaf\"/><component class=\"TestLeaf\"/>"
                           "<component class=\"TestLeaf\"/></component>"),
                read);
        auto* split = dynamic_cast<DockSplitter*>(read.content());
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->childCount(), 2);
        split->setRect(0, 0, 300, 204, DockLayoutMode::Layout);
        EXPECT_GE(split->size1(), 0);
        EXPECT_GE(split->size2(), 0);
        EXPECT_LE(split->size1() + split->size2(), 204);
    }
}

} // namespace splitter_test
