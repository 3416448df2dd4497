// The drop feedback's rules and geometry without windows: button
// placements, the choice of target away from every button, the dragged
// component's exclusion, the preview rectangles, and the sizer adapter.
#include "app/docking/model/DockDropGeometry.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockWxSizerAdapter.h"
#include "app/docking/model/IDragDockSource.h"
#include "app/docking/model/testsupport/DockTestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace txcore {
namespace {

using testing::make;
using testing::TestDockArea;
using testing::TestLeaf;
using testing::TestSizer;

// The functions under test take and return positions as plain ints, so the enumerators are
// converted once here. The tests below use 0 for "no position".
constexpr int kAbove = int(DockPosition::Above);
constexpr int kLeft = int(DockPosition::Left);
constexpr int kRight = int(DockPosition::Right);
constexpr int kBelow = int(DockPosition::Below);
constexpr int kCenter = int(DockPosition::Center);
constexpr int kInto = int(DockPosition::Into);

// A leaf that takes drops at the positions it is given; Into fills `inside`.
class DropLeaf : public TestLeaf
{
public:
    // A refused position leaves `rect` untouched. `rect` may be null when the caller only asks
    // whether the position is accepted, so it is checked before it is written.
    bool queryDrop(int position, const korr::gui::wx::DragInfo*, DockRect* rect) override
    {
        if (!accepts.count(position))
            return false;
        if (position == kInto && rect)
            *rect = inside;
        return true;
    }
    bool isEmpty() override { return empty; }

    // Empty by default, so a new leaf refuses every position until a test fills the set.
    std::set<int> accepts;
    bool empty = false;
    DockRect inside;
};

class ListSource : public IDragDockSource
{
public:
    void appendDraggedComponents(DockComponent*, bool previewOnly, DockComponentList& list) override
    {
        // Runs on every call, so each test that passes this source also checks that the geometry
        // code asks for a preview and not for a real drag.
        EXPECT_TRUE(previewOnly);
        for (DockComponent* component : dragged)
            list.emplace_back(component);
    }
    wxWindow* beginDrag(DockComponent*) override { return nullptr; }
    void dragGeometry(ComponentGeometry&) override {}

    // Raw pointers without references: the test's own smart pointers must keep these components
    // alive while the source is in use.
    std::vector<DockComponent*> dragged;
};

// Button sizes are looked up by position value, so there are seven slots and slot 0 belongs to no
// button.
const DockSiteSize kSizes[7] = {{32, 32}, {32, 32}, {32, 32}, {32, 32},
                                {32, 32}, {32, 32}, {32, 32}};

TEST(DockDropGeometry, GapIsFivePercentOfTheDpiPercentage)
{
    // The result is cut off, not rounded: 125 gives 6.25 and so 6, 150 gives 7.5 and so 7, and 19
    // gives 0.95 and so no gap at all.
    const std::pair<int, int> cases[] = {{100, 5}, {125, 6}, {150, 7}, {200, 10}, {19, 0}};
    for (const auto& [percent, gap] : cases)
        EXPECT_EQ(dockSiteGap(percent), gap) << percent;
}

TEST(DockDropGeometry, EdgeButtonsSitInsideTheAreaEdges)
{
    // Right and Below keep their own extent inside the area.
    DockSiteSize own[7] = {{32, 32}, {32, 32}, {32, 32}, {40, 32}, {32, 20}, {32, 32}, {32, 32}};
    // With a gap of 5, Left starts at 100 + 5 = 105 and Above at 50 + 5 = 55. Right uses its own
    // width of 40, 100 + 400 - 5 - 40 = 455, and Below its own height of 20, 50 + 300 - 5 - 20 =
    // 325. Along the other axis each button is centred by the common size of 32: 50 + 150 - 16 =
    // 184 and 100 + 200 - 16 = 284.
    const auto placed = edgeSitePlacements(DockRect{100, 50, 400, 300}, {32, 32}, own, 5);
    const std::vector<DockSitePlacement> expected{
        {kLeft, 105, 184}, {kRight, 455, 184}, {kAbove, 284, 55}, {kBelow, 284, 325}};
    EXPECT_EQ(placed, expected);
}

TEST(DockDropGeometry, ComponentButtonsFormACrossAroundTheCentre)
{
    // Centre button at f = 10 + 200 - 16 = 194, c = 20 + 100 - 16 = 104.
    const DockRect component{10, 20, 400, 200};
    struct Case
    {
        const char* name;
        std::vector<int> accepted;
        std::vector<DockSitePlacement> expected;
    };
    // Neighbouring buttons are one button plus one gap apart, 32 + 5 = 37. Left is therefore at
    // 194 - 37 = 157, Right at 194 + 37 = 231, Above at 104 - 37 = 67 and Below at 104 + 37 = 141.
    // Into takes the corner below Right, at (231, 141), as long as Below holds the place under the
    // centre.
    const Case cases[] = {
        {"all six",
         {kLeft, kRight, kAbove, kBelow, kCenter, kInto},
         {{kLeft, 157, 104},
          {kRight, 231, 104},
          {kAbove, 194, 67},
          {kBelow, 194, 141},
          {kCenter, 194, 104},
          {kInto, 231, 141}}},
        // Without a Below button, Into takes its place.
        {"into without below",
         {kLeft, kCenter, kInto},
         {{kLeft, 157, 104}, {kCenter, 194, 104}, {kInto, 194, 141}}},
        // A document: only the sides.
        {"sides only",
         {kLeft, kRight, kAbove, kBelow},
         {{kLeft, 157, 104}, {kRight, 231, 104}, {kAbove, 194, 67}, {kBelow, 194, 141}}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(componentSitePlacements(component, {32, 32}, kSizes, c.accepted, 5), c.expected);
    }
}

TEST(DockDropGeometry, AcceptedPositionsFollowQueryDropInButtonOrder)
{
    auto leaf = make<DropLeaf>();
    // The result follows the fixed button order Left, Right, Above, Below, Center, Into, whatever
    // order the positions are listed in here.
    leaf->accepts = {kInto, kCenter, kBelow, kLeft};
    EXPECT_EQ(acceptedSitePositions(*leaf, nullptr),
              (std::vector<int>{kLeft, kBelow, kCenter, kInto}));
    // A component that refuses Center and Into (a document) gets no such buttons.
    leaf->accepts = {kAbove, kLeft, kRight, kBelow};
    EXPECT_EQ(acceptedSitePositions(*leaf, nullptr),
              (std::vector<int>{kLeft, kRight, kAbove, kBelow}));
}

TEST(DockDropGeometry, TheSingleDraggedComponentIsNeverHit)
{
    auto area = korr::RefCountedGuardedPtr<TestDockArea>(new TestDockArea(400, 300));
    auto leaf = make<DropLeaf>();
    auto other = make<DropLeaf>();
    area->setContent(leaf.get());
    // The leaf covers the whole area, so the point (50, 50) used below lies in both, and only the
    // exclusion decides which of them is hit.
    leaf->setRect(0, 0, 400, 300, DockLayoutMode::Layout);

    ListSource source;
    // A source that drags nothing yields no exclusion, just like a null source.
    EXPECT_EQ(draggedExclusion(&source, *area), nullptr);
    source.dragged = {leaf.get()};
    DockComponent* excluded = draggedExclusion(&source, *area);
    EXPECT_EQ(excluded, leaf.get());
    // With the leaf left out, the hit falls through to the area behind it, so a component is not
    // offered as a drop target for itself.
    EXPECT_EQ(dockComponentAt(*area, 50, 50, excluded), area.get());
    EXPECT_EQ(dockComponentAt(*area, 50, 50, nullptr), leaf.get());
    // Two dragged components exclude nothing.
    source.dragged = {leaf.get(), other.get()};
    EXPECT_EQ(draggedExclusion(&source, *area), nullptr);
    EXPECT_EQ(draggedExclusion(nullptr, *area), nullptr);
}

TEST(DockDropGeometry, ChoiceAwayFromTheButtons)
{
    auto docking = korr::RefCountedGuardedPtr<TestDockArea>(new TestDockArea(400, 300));
    auto placed = korr::RefCountedGuardedPtr<TestDockArea>(new TestDockArea(400, 300));
    auto emptyLeaf = make<DropLeaf>();
    emptyLeaf->empty = true;
    emptyLeaf->accepts = {kCenter};
    auto fullLeaf = make<DropLeaf>();
    fullLeaf->accepts = {kCenter, kLeft};
    auto refusing = make<DropLeaf>();
    // Empty, but with no accepted positions: emptiness alone must not be enough to make it a
    // target.
    refusing->empty = true;

    struct Case
    {
        const char* name;
        DockComponent* area;
        bool edgeSites;
        DockComponent* candidate;
        // The two pointers in a choice are separate: siteTarget can be set while target is null
        // and the position is 0, which means that releasing the mouse here drops nothing.
        DockDropChoice expected;
    };
    // When the candidate is null or the area itself, edgeSites decides: with it the area is at
    // least the siteTarget, without it the whole choice is empty. A leaf as candidate becomes the
    // siteTarget in either kind of area, and becomes the target as well only if it is empty and
    // accepts Center.
    const Case cases[] = {
        // An empty workspace: the area itself takes Center.
        {"empty docking area",
         docking.get(),
         true,
         docking.get(),
         {docking.get(), docking.get(), kCenter}},
        {"over no area", docking.get(), true, nullptr, {docking.get(), nullptr, 0}},
        {"placed area itself", placed.get(), false, placed.get(), {nullptr, nullptr, 0}},
        {"placed area, over no area", placed.get(), false, nullptr, {nullptr, nullptr, 0}},
        {"empty leaf",
         placed.get(),
         false,
         emptyLeaf.get(),
         {emptyLeaf.get(), emptyLeaf.get(), kCenter}},
        // Only the buttons drop on a component that is not empty.
        {"full leaf", docking.get(), true, fullLeaf.get(), {fullLeaf.get(), nullptr, 0}},
        {"empty leaf refusing Center",
         docking.get(),
         true,
         refusing.get(),
         {refusing.get(), nullptr, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DockDropChoice choice =
            chooseDropWithoutSite(*c.area, c.edgeSites, c.candidate, nullptr);
        EXPECT_EQ(choice.siteTarget, c.expected.siteTarget);
        EXPECT_EQ(choice.target, c.expected.target);
        EXPECT_EQ(choice.position, c.expected.position);
    }
}

TEST(DockDropGeometry, PreviewRectangles)
{
    auto target = make<DropLeaf>();
    target->setRect(100, 40, 400, 300, DockLayoutMode::Layout);
    target->accepts = {kInto};
    ComponentGeometry plain;
    ComponentGeometry wide;
    // A minimum wider than half the target's 400, so it must push the split away from the middle.
    wide.horz.min = 300;
    ComponentGeometry tall;
    // Likewise more than half the target's height of 300.
    tall.vert.min = 200;

    struct Case
    {
        const char* name;
        const ComponentGeometry* source;
        int position;
        DockRect inside;
        DockRect expected;
    };
    // The target spans x 100 to 500 and y 40 to 340. A side drop takes half of it, or the source's
    // minimum if that is larger: Right starts at 500 - 200 = 300, or at 500 - 300 = 200 with the
    // wide source, and Below with the tall one at 340 - 200 = 140. Into offsets the view's
    // rectangle by the target's origin, 100 + 10 and 40 + 20, and falls back to the whole target
    // when that rectangle has no width.
    const Case cases[] = {
        // No area, so no sash: the panes meet without a gap.
        {"right half", &plain, kRight, {}, {300, 40, 200, 300}},
        {"right, minimum 300", &wide, kRight, {}, {200, 40, 300, 300}},
        {"left half", &plain, kLeft, {}, {100, 40, 200, 300}},
        {"above", &plain, kAbove, {}, {100, 40, 400, 150}},
        {"below, minimum 200", &tall, kBelow, {}, {100, 140, 400, 200}},
        {"center covers the target", &wide, kCenter, {}, {100, 40, 400, 300}},
        {"into the view's rectangle", &plain, kInto, {10, 20, 30, 40}, {110, 60, 30, 40}},
        {"into, empty rectangle", &plain, kInto, {10, 20, 0, 40}, {100, 40, 400, 300}},
        {"none", &plain, 0, {}, {100, 40, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->inside = c.inside;
        EXPECT_EQ(dockPreviewRect(*c.source, *target, c.position, nullptr), c.expected);
        // The target itself is left where it was.
        EXPECT_EQ(target->rect(), (DockRect{100, 40, 400, 300}));
        // Working out a preview must not leave the target inside another component either.
        EXPECT_EQ(target->parent(), nullptr);
    }
    // A target that refuses Into is previewed as a whole.
    target->accepts.clear();
    EXPECT_EQ(dockPreviewRect(plain, *target, kInto, nullptr), (DockRect{100, 40, 400, 300}));
}

TEST(DockDropGeometry, AnAreaWithoutARectangleIsTargetedByItsClientRoom)
{
    auto area = korr::RefCountedGuardedPtr<TestDockArea>(new TestDockArea(400, 300));
    // No setRect call has been made on the area, so the rectangle comes from the 400 by 300 client
    // size it was created with, placed at the origin.
    EXPECT_EQ(dockTargetRect(*area), (DockRect{0, 0, 400, 300}));
    // The right half of that room: x = 400 / 2 = 200.
    EXPECT_EQ(dockPreviewRect(ComponentGeometry(), *area, kRight, nullptr),
              (DockRect{200, 0, 200, 300}));
}

// ---- the sizer adapter ---------------------------------------------------------

class ConstrainedLeaf : public TestLeaf
{
public:
    // The minimum is set only here, so a size of 120 by 80 proves that the adapter ran this before
    // it read the geometry.
    void updateConstraints() override
    {
        ++constraintUpdates;
        geometry().horz.min = 120;
        geometry().vert.min = 80;
    }
    int constraintUpdates = 0;
};

TEST(DockWxSizerAdapter, ShowsTheLivingOverrideElseTheContent)
{
    DockWxSizerAdapter adapter;
    EXPECT_EQ(adapter.CalcMin(), wxSize(0, 0));
    // wxWidgets treats a nested sizer without shown items as hidden and gives it no room. The
    // adapter has no items of its own, so it must answer true itself.
    EXPECT_TRUE(adapter.AreAnyItemsShown());

    auto content = make<ConstrainedLeaf>();
    adapter.setContent(content.get());
    EXPECT_EQ(adapter.CalcMin(), wxSize(120, 80));
    EXPECT_EQ(content->constraintUpdates, 1);
    EXPECT_EQ(adapter.GetMinSize(), wxSize(120, 80));

    adapter.SetDimension(wxPoint(10, 20), wxSize(300, 200));
    EXPECT_EQ(content->rect(), (DockRect{10, 20, 300, 200}));

    auto central = make<TestLeaf>();
    adapter.setOverride(central.get());
    EXPECT_EQ(adapter.shown(), central.get());
    adapter.SetDimension(wxPoint(1, 2), wxSize(30, 40));
    EXPECT_EQ(central->rect(), (DockRect{1, 2, 30, 40}));
    // Only the shown component is moved; the covered content keeps its last rectangle until it is
    // shown again.
    EXPECT_EQ(content->rect(), (DockRect{10, 20, 300, 200}));
    // The adapter's reference keeps the override alive until it is taken back.
    central = nullptr;
    // Had the override died with the test's pointer, the adapter would have fallen back to the
    // content here.
    ASSERT_NE(adapter.shown(), content.get());
    adapter.setOverride(nullptr);
    EXPECT_EQ(adapter.shown(), content.get());
    // With nothing shown the minimum is none again.
    EXPECT_EQ(adapter.GetMinSize(), wxSize(120, 80));
    adapter.setContent(nullptr);
    EXPECT_EQ(adapter.GetMinSize(), wxSize(0, 0));
}

TEST(DockWxSizerAdapter, SettingAComponentRemovesTheItems)
{
    DockWxSizerAdapter adapter;
    adapter.AddSpacer(10);
    adapter.AddSpacer(20);
    auto content = make<TestLeaf>();
    adapter.setContent(content.get());
    EXPECT_EQ(adapter.GetItemCount(), 0u);
    adapter.AddSpacer(10);
    // Even a null override clears the items, so spacers added between two calls do not survive the
    // second one.
    adapter.setOverride(nullptr);
    EXPECT_EQ(adapter.GetItemCount(), 0u);
}

} // namespace
} // namespace txcore
