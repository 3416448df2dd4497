// The layout commands of a placed area: boxes and splitters made from the
// selection, breaking selected sizers, and the menu that offers them.
#include "app/docking/DockLayoutCommands.h"

#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockBoxSizer.h"
#include "app/docking/model/DockSplitter.h"
#include "app/docking/model/testsupport/DockTestSupport.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Menu.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace txcore;
using korr::String;
using txcore::testing::TestLeaf;
using txcore::testing::TestSizer;

namespace {

class LayoutCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(10, 10), wxSize(820, 640));
        area = PlacedDockArea::create(frame);
        area->hostWindow()->SetSize(800, 600);
        frame->Show();
    }
    void TearDown() override
    {
        area = nullptr;
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    TestLeaf* leaf(int x, int y, int width, int height, DockComponent* parent = nullptr)
    {
        auto made = txcore::testing::make<TestLeaf>();
        (parent ? parent : area.get())->addChild(made.get());
        made->setRect(x, y, width, height, DockLayoutMode::RecordFractions);
        return made.get();
    }
    static DockSelection selectionOf(std::initializer_list<DockComponent*> components)
    {
        auto list = std::make_shared<DockComponentRefs>();
        for (DockComponent* c : components) {
            c->setSelected(true);
            list->emplace_back(c);
        }
        return list;
    }
    std::vector<DockComponent*> page()
    {
        std::vector<DockComponent*> out;
        for (const DockComponentPtr& c : area->currentPageRef().components)
            out.push_back(c.get());
        return out;
    }
    static std::vector<DockComponent*> children(DockComponent* c)
    {
        std::vector<DockComponent*> out;
        for (int i = 0; i < c->childCount(); ++i)
            out.push_back(c->childAt(i));
        return out;
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    korr::RefCountedGuardedPtr<PlacedDockArea> area;
};

TEST_F(LayoutCommands, LayoutVerticallyStacksTheSelectionTopToBottomAtTheFirstOnesPlace)
{
    TestLeaf* other = leaf(400, 0, 50, 50);
    TestLeaf* top = leaf(10, 10, 100, 40);
    TestLeaf* middle = leaf(20, 100, 80, 40);
    TestLeaf* bottom = leaf(30, 200, 120, 30);
    // The order of the selection is not the order of the box.
    DockSizer* box = groupIntoBox(*area, selectionOf({bottom, top, middle}), kBoxVertical);
    ASSERT_NE(dynamic_cast<DockVBoxSizer*>(box), nullptr);
    EXPECT_EQ(page(), (std::vector<DockComponent*>{other, box}));
    EXPECT_EQ(children(box), (std::vector<DockComponent*>{top, middle, bottom}));
    EXPECT_EQ(box->rect(), (DockRect{10, 10, 140, 220}));
    EXPECT_TRUE(box->isSelected());
    for (DockComponent* c : {top, middle, bottom})
        EXPECT_FALSE(c->isSelected());
    EXPECT_GT(box->geometry().horz.frac2, box->geometry().horz.frac1);
}

TEST_F(LayoutCommands, ComponentsOfDifferentParentsAreNotGrouped)
{
    auto holder = txcore::testing::make<TestSizer>();
    area->addChild(holder.get());
    TestLeaf* inside = leaf(10, 10, 50, 50, holder.get());
    TestLeaf* outside = leaf(100, 10, 50, 50);
    EXPECT_EQ(groupIntoBox(*area, selectionOf({inside, outside}), kBoxHorizontal), nullptr);
    EXPECT_EQ(inside->parent(), holder.get());
    EXPECT_EQ(outside->parent(), area.get());
    EXPECT_EQ(page(), (std::vector<DockComponent*>{holder.get(), outside}));
}

TEST_F(LayoutCommands, WithoutASelectionEveryWindowGoesIntoABoxThatFillsTheArea)
{
    TestLeaf* right = leaf(300, 10, 50, 50);
    TestLeaf* left = leaf(10, 10, 50, 50);
    for (const DockSelection& none : {DockSelection(), std::make_shared<DockComponentRefs>()}) {
        SCOPED_TRACE(none ? "empty" : "null");
        DockSizer* box = groupIntoBox(*area, none, kBoxHorizontal);
        ASSERT_NE(dynamic_cast<DockHBoxSizer*>(box), nullptr);
        EXPECT_EQ(page(), std::vector<DockComponent*>{box});
        EXPECT_TRUE(box->fillParent());
        EXPECT_DOUBLE_EQ(box->padding(), 5.0) << "5dp at 96 dots per inch";
        const DockRect client = area->areaClientRect();
        EXPECT_EQ(box->rect(), (DockRect{0, 0, client.width, client.height}));
        EXPECT_EQ(box->geometry().horz.frac1, 0.0);
        EXPECT_EQ(box->geometry().vert.frac2, 1.0);
        if (!none) {
            EXPECT_EQ(children(box), (std::vector<DockComponent*>{left, right}));
        } else {
            // The second run boxes the first box.
            EXPECT_EQ(box->childCount(), 1);
        }
    }
}

// Both splits order their panes along the axis whatever the selection's
// order, span both panes plus the sash, and take the place of the first
// pane (one place lower when the second stood before it).
TEST_F(LayoutCommands, SplitsOrderTheirPanesAlongTheAxisAndSpanBothPlusTheSash)
{
    const int sash = DockSplitter::kSashThickness;
    const struct Case
    {
        const char* name;
        int orientation;
        DockRect firstPane;
        DockRect secondPane;
        DockRect other;
        // The order of placing: 'o' the other window, '1' and '2' the panes.
        const char* order;
        int span;
    } cases[] = {
        {"columns", DockSplitter::kColumns, {10, 10, 100, 50}, {200, 10, 120, 50},
         {0, 300, 40, 40}, "o21", 100 + 120 + sash},
        {"rows", DockSplitter::kRows, {10, 10, 100, 50}, {10, 200, 100, 60}, {400, 0, 40, 40},
         "2o1", 50 + 60 + sash},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        area->clear();
        TestLeaf* first = nullptr;
        TestLeaf* second = nullptr;
        TestLeaf* other = nullptr;
        for (const char* c = k.order; *c; ++c) {
            const DockRect& r = *c == '1' ? k.firstPane : *c == '2' ? k.secondPane : k.other;
            TestLeaf* made = leaf(r.x, r.y, r.width, r.height);
            (*c == '1' ? first : *c == '2' ? second : other) = made;
        }
        auto* splitter = dynamic_cast<DockSplitter*>(
            groupIntoSplitter(*area, selectionOf({second, first}), k.orientation));
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->first(), first);
        EXPECT_EQ(splitter->second(), second);
        EXPECT_EQ(splitter->orientation(), k.orientation);
        const AxisGeometry& axis = k.orientation == DockSplitter::kColumns
                                           ? splitter->geometry().horz
                                           : splitter->geometry().vert;
        EXPECT_EQ(axis.size, k.span);
        EXPECT_EQ(axis.position, 10);
        EXPECT_EQ(page(), (std::vector<DockComponent*>{other, splitter}));
        EXPECT_EQ(first->parent(), splitter);
        EXPECT_TRUE(splitter->isSelected());
        EXPECT_FALSE(first->isSelected() || second->isSelected());
        EXPECT_EQ(DockComponent::selectedComponent(), splitter);
    }
}

// The menu's list keeps its entries alive; one closed since is gone, and the
// splitter that would hold it is not made (its other pane would go with it).
TEST_F(LayoutCommands, AWindowClosedSinceTheMenuWasBuiltIsLeftOut)
{
    TestLeaf* left = leaf(10, 10, 100, 50);
    TestLeaf* right = leaf(200, 10, 120, 50);
    const DockSelection selection = selectionOf({left, right});
    left->detach();
    EXPECT_EQ(groupIntoSplitter(*area, selection, DockSplitter::kColumns), nullptr);
    EXPECT_EQ(page(), std::vector<DockComponent*>{right});
    DockSizer* box = groupIntoBox(*area, selection, kBoxHorizontal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(children(box), std::vector<DockComponent*>{right});
}

TEST_F(LayoutCommands, BreakLayoutOnNestedSelectedSizersLeavesAllChildrenInTheOuterParent)
{
    TestLeaf* a = leaf(10, 10, 50, 50);
    TestLeaf* b = leaf(10, 100, 50, 50);
    TestLeaf* c = leaf(200, 10, 50, 50);
    // Both orders of the list: the inner sizer first and the outer one first.
    for (const bool innerFirst : {true, false}) {
        SCOPED_TRACE(innerFirst);
        DockSizer* inner = groupIntoBox(*area, selectionOf({a, b}), kBoxVertical);
        ASSERT_NE(inner, nullptr);
        DockSizer* outer = groupIntoBox(*area, selectionOf({inner, c}), kBoxHorizontal);
        ASSERT_NE(outer, nullptr);
        ASSERT_EQ(inner->parent(), outer);
        const korr::GuardedPtr<DockSizer> innerRef(inner);
        const korr::GuardedPtr<DockSizer> outerRef(outer);
        std::vector<korr::GuardedPtr<DockSizer>> sizers{innerRef, outerRef};
        if (!innerFirst)
            std::swap(sizers[0], sizers[1]);
        breakLayout(*area, sizers);
        std::vector<DockComponent*> found = page();
        std::sort(found.begin(), found.end());
        std::vector<DockComponent*> expected{a, b, c};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        for (DockComponent* leafComponent : {a, b, c})
            EXPECT_EQ(leafComponent->parent(), area.get());
        EXPECT_EQ(innerRef.get(), nullptr) << "the sizers are dropped";
        EXPECT_EQ(outerRef.get(), nullptr);
    }
}

TEST_F(LayoutCommands, TheMenuOffersSplitsForTwoAndBreakingForSizers)
{
    TestLeaf* a = leaf(10, 10, 50, 50);
    TestLeaf* b = leaf(100, 10, 50, 50);
    TestLeaf* c = leaf(200, 10, 50, 50);
    auto sizer = txcore::testing::make<TestSizer>();
    area->addChild(sizer.get());
    struct Case
    {
        const char* name;
        std::vector<DockComponent*> selected;
        bool split;
        bool breakable;
    };
    const Case cases[] = {
        {"none", {}, false, false},
        {"one", {a}, false, false},
        {"two", {a, b}, true, false},
        {"three", {a, b, c}, false, false},
        {"a sizer", {sizer.get()}, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto list = std::make_shared<DockComponentRefs>();
        for (DockComponent* s : k.selected)
            list->emplace_back(s);
        korr::gui::wx::MenuPopup menu;
        AppendComponentLayoutMenu(menu, *area, list, nullptr);
        std::vector<std::string> labels;
        std::vector<bool> enabled;
        std::vector<std::string> help;
        for (wxMenuItem* item : menu.GetMenuItems()) {
            labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().ToStdString());
            enabled.push_back(item->IsEnabled());
            help.push_back(item->GetHelp().ToStdString());
        }
        EXPECT_EQ(labels,
                  (std::vector<std::string>{"Layout &Horizontally", "Layout &Vertically",
                                            "Split &Columns", "Split &Rows", "-", "Break Layout"}));
        EXPECT_EQ(enabled, (std::vector<bool>{true, true, k.split, k.split, true, k.breakable}));
        EXPECT_EQ(help[0], "Layout in columns (horizontal box sizer).");
        EXPECT_EQ(help[5], "Un-group the items within selected sizer(s) and delete the sizers.");
    }
}

// The items run their commands on the selection captured with the menu.
TEST_F(LayoutCommands, TheMenuItemsRunTheirCommands)
{
    TestLeaf* right = leaf(200, 10, 120, 50);
    TestLeaf* left = leaf(10, 10, 100, 50);
    auto run = [this](const DockSelection& selection, const std::string& label) {
        korr::gui::wx::MenuPopup menu;
        AppendComponentLayoutMenu(menu, *area, selection, nullptr);
        for (wxMenuItem* item : menu.GetMenuItems())
            if (item->GetItemLabel().ToStdString() == label)
                return korr::gui::wx::runMenuItemHandler(menu, item->GetId());
        return false;
    };
    ASSERT_TRUE(run(selectionOf({right, left}), "Split &Columns"));
    auto* splitter = dynamic_cast<DockSplitter*>(left->parent());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->first(), left);
    ASSERT_TRUE(run(selectionOf({splitter}), "Break Layout"));
    EXPECT_EQ(left->parent(), area.get());
    EXPECT_EQ(right->parent(), area.get());
    ASSERT_TRUE(run(DockSelection(), "Layout &Vertically"));
    EXPECT_NE(dynamic_cast<DockVBoxSizer*>(left->parent()), nullptr);
}

} // namespace
