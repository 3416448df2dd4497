/*
 * Exercises what components share whatever their kind: tree links, visibility states, rectangles,
 * inherited styles, editable properties, selection and their end of life. Leaves and sizers are
 * linked by hand, mostly under a test area, and counters in these test classes record the
 * notifications. Several tests depend on who holds the last reference, so the places where a
 * pointer is cleared are part of what they check.
 */
#include "app/docking/model/DockComponent.h"

#include "app/docking/model/testsupport/DockTestSupport.h"
#include "core/models/properties/PropertyModel.h"

#include <gtest/gtest.h>

using namespace txcore;
using txcore::testing::make;
using txcore::testing::TestDockArea;
using txcore::testing::TestLeaf;
using txcore::testing::TestSizer;

namespace {} // namespace

TEST(DockComponentTree, SetParentRefusesSelfAndDescendantsAndLeavesTheTree)
{
    auto root = make<TestSizer>();
    auto middle = make<TestSizer>();
    auto leaf = make<TestLeaf>();
    ASSERT_TRUE(root->insertChild(middle.get(), 0));
    ASSERT_TRUE(middle->insertChild(leaf.get(), 0));

    // Root under leaf is two levels deep, which shows that the whole chain of ancestors is
    // searched and not just the direct parent.
    struct Case
    {
        DockComponent* component;
        DockComponent* parent;
        const char* message;
    };
    const Case cases[] = {
        {root.get(), root.get(), "Can't set parent to self"},
        {root.get(), leaf.get(), "Can't set parent to a child"},
        {root.get(), middle.get(), "Can't set parent to a child"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.component->setParent(c.parent);
            // FAIL returns from the test, so a missing exception ends it here and does not reach
            // the handler.
            FAIL() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), korr::String(c.message));
        }
        // A refused call must leave each parent link as it was; the next case starts from the same
        // tree.
        EXPECT_EQ(root->parent(), nullptr);
        EXPECT_EQ(middle->parent(), root.get());
        EXPECT_EQ(leaf->parent(), middle.get());
    }
    EXPECT_NO_THROW(leaf->setParent(nullptr));
    EXPECT_EQ(leaf->parent(), nullptr);
}

TEST(DockComponentTree, StateMachineRemembersWhereAHiddenComponentReturns)
{
    using S = DockState;
    // The steps are applied in order to a fresh leaf. Leaving Floating for Hidden remembers
    // Floating, leaving AutoHide remembers Docked, and Dragging is passed over, so Floating,
    // Dragging, Hidden still returns to Floating. A repeated Floating changes nothing: the
    // remembered state stays Docked.
    struct Case
    {
        const char* name;
        std::vector<S> steps;
        S state, unhidden, last;
    };
    const Case cases[] = {
        {"floating, then hidden", {S::Floating, S::Hidden}, S::Hidden, S::Floating, S::Hidden},
        {"auto-hidden, then hidden", {S::AutoHide, S::Hidden}, S::Hidden, S::Docked, S::Hidden},
        {"hidden while dragging",
         {S::Floating, S::Dragging, S::Hidden},
         S::Hidden,
         S::Floating,
         S::Hidden},
        {"dragging is never the last state",
         {S::Floating, S::Dragging},
         S::Dragging,
         S::Floating,
         S::Floating},
        {"the same state twice", {S::Floating, S::Floating}, S::Floating, S::Docked, S::Floating},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto leaf = make<TestLeaf>();
        for (S step : c.steps)
            leaf->setState(step);
        EXPECT_EQ(leaf->state(), c.state);
        EXPECT_EQ(leaf->unhiddenState(), c.unhidden);
        EXPECT_EQ(leaf->lastState(), c.last);
        // The case is picked by its name, so renaming it in the table also changes the count
        // expected here. A repeated state reports one change for two steps.
        EXPECT_EQ(leaf->stateChanges.size(),
                  c.name == std::string("the same state twice") ? std::size_t(1) : c.steps.size());
    }
}

TEST(DockComponentTree, HideAndShowAgainReturnsToTheRememberedState)
{
    auto leaf = make<TestLeaf>();
    leaf->setState(DockState::Floating);
    // Hiding goes through the state machine, which is why showing again brings back Floating and
    // not the default.
    leaf->hide();
    EXPECT_FALSE(leaf->isVisible());
    EXPECT_EQ(leaf->state(), DockState::Hidden);
    leaf->setVisible(true);
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_EQ(leaf->state(), DockState::Floating);
}

TEST(DockComponentTree, StateChangesSurviveTheComponentLeavingItsLastOwner)
{
    // The sizer holds the only reference; the leaf leaves it from
    // onStateChanged and is deleted inside the call on it.
    using Step = void (*)(DockComponent&);
    // Each step is an entry point that changes the state and so calls back into the leaf.
    const std::pair<const char*, Step> steps[] = {
        {"setState", [](DockComponent& c) { c.setState(DockState::Floating); }},
        {"hide", [](DockComponent& c) { c.hide(); }},
        {"show again", [](DockComponent& c) { c.setVisible(true); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        auto sizer = make<TestSizer>();
        auto leaf = make<TestLeaf>();
        sizer->addChild(leaf.get());
        // Showing has to be a real change, so this case starts hidden. It is chosen by its name in
        // the table.
        if (std::string(name) == "show again")
            leaf->hide();
        // Set after the hide above, or the leaf would leave the sizer during the preparation
        // already.
        leaf->leaveOnStateChange = true;
        // The guarded pointer does not keep the leaf alive. It reads as null once the leaf is
        // gone, so it can both reach the leaf and witness its end.
        korr::GuardedPtr<DockComponent> watch(leaf.get());
        // From here on the sizer alone holds the leaf, so leaving it inside the step drops the
        // last reference.
        leaf = nullptr;
        step(*watch.get());
        EXPECT_FALSE(watch.get());
        EXPECT_EQ(sizer->childCount(), 0);
    }
}

TEST(DockComponentTree, SetRectTruncatesAndRecordsFractionsAgainstTheArea)
{
    // Values are cut towards zero: -3.7 gives -3. A fraction is a pixel divided by the area's
    // extent less one: in 101 pixels, 50 / 100 = 0.5, and the last pixel (50 + 51 - 1) / 100 =
    // 1.0. Areas of one or no pixels have no usable divisor, so that axis keeps its fractions
    // while the other may still record. Coordinates such as 1e12 are held at the limits of 32
    // bits.
    struct Case
    {
        const char* name;
        int areaWidth, areaHeight;
        double x, y, w, h;
        DockLayoutMode mode;
        DockRect rect;
        double frac1, frac2, vfrac1, vfrac2;
    };
    // Fractions start at 0.25 / 0.75 so that a kept fraction shows.
    const Case cases[] = {
        {"fractional values truncate",
         100,
         100,
         10.9,
         -3.7,
         20.5,
         30.99,
         DockLayoutMode::Layout,
         {10, -3, 20, 30},
         0.25,
         0.75,
         0.25,
         0.75},
        {"RecordFractions in a 101-pixel area",
         101,
         201,
         50,
         100,
         51,
         101,
         DockLayoutMode::RecordFractions,
         {50, 100, 51, 101},
         0.5,
         1.0,
         0.5,
         1.0},
        {"a 1-pixel axis keeps its fractions",
         1,
         201,
         0,
         100,
         1,
         101,
         DockLayoutMode::RecordFractions,
         {0, 100, 1, 101},
         0.25,
         0.75,
         0.5,
         1.0},
        {"an empty area keeps its fractions",
         0,
         0,
         5,
         5,
         10,
         10,
         DockLayoutMode::RecordFractions,
         {5, 5, 10, 10},
         0.25,
         0.75,
         0.25,
         0.75},
        {"values beyond 32 bits stay in range",
         100,
         100,
         1e12,
         -1e12,
         0,
         0,
         DockLayoutMode::Layout,
         {2147483647, -2147483647 - 1, 0, 0},
         0.25,
         0.75,
         0.25,
         0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = make<TestDockArea>();
        area->resize(c.areaWidth, c.areaHeight);
        auto leaf = make<TestLeaf>();
        // Joining the area matters, because its size is what the fractions are measured against.
        area->setContent(leaf.get());
        AxisGeometry& h = leaf->geometry().horz;
        AxisGeometry& v = leaf->geometry().vert;
        h.frac1 = v.frac1 = 0.25;
        h.frac2 = v.frac2 = 0.75;
        leaf->setRect(c.x, c.y, c.w, c.h, c.mode);
        EXPECT_EQ(leaf->rect(), c.rect);
        EXPECT_DOUBLE_EQ(h.frac1, c.frac1);
        EXPECT_DOUBLE_EQ(h.frac2, c.frac2);
        EXPECT_DOUBLE_EQ(v.frac1, c.vfrac1);
        EXPECT_DOUBLE_EQ(v.frac2, c.vfrac2);
    }
    // Without an area RecordFractions leaves the fractions alone.
    auto loose = make<TestLeaf>();
    loose->setRect(50, 50, 10, 10, DockLayoutMode::RecordFractions);
    // The value is still the initial 0.0.
    EXPECT_EQ(loose->geometry().horz.frac1, 0.0);
}

TEST(DockComponentTree, ClampSizeAppliesMinimumAndMeaningfulMaximum)
{
    // Width and height get the same limits and input. The result is at least 2, even with a
    // minimum of 0. A maximum of 2 or -1 counts as none, so 500 stays. The maximum is applied
    // last: with limits 200 and 100, a width of 10 ends at 100.
    struct Case
    {
        std::int32_t min, max, width, expected;
    };
    const Case cases[] = {
        {0, kUnboundedExtent, 0, 2},
        {0, kUnboundedExtent, 5000, 5000},
        {2, 100, 1, 2},
        {3, 100, 1, 3},
        {50, 100, 10, 50},
        {0, 100, 500, 100},
        {0, 2, 500, 500},
        {0, -1, 500, 500},
        {200, 100, 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << " " << c.max << " " << c.width);
        auto leaf = make<TestLeaf>();
        leaf->geometry().horz.min = leaf->geometry().vert.min = c.min;
        leaf->geometry().horz.max = leaf->geometry().vert.max = c.max;
        const DockRect out = leaf->clampSize(DockRect{7, 9, c.width, c.width});
        // The position 7, 9 must pass through unchanged.
        EXPECT_EQ(out, (DockRect{7, 9, c.expected, c.expected}));
    }
}

TEST(DockComponentTree, LayoutSpacingSearchesOwnSheetsUpwardsThenFallbacksDownwards)
{
    // The spacing is asked of inner, which sits in outer, which sits in the area. For the own
    // sheets an empty text means not set. For the fallbacks nullptr leaves the built-in 5dp in
    // place, while an empty text removes it, which is how a case reaches 0.
    struct Case
    {
        const char* name;
        const char* outerOwn;
        const char* innerOwn;
        const char* outerFallback;
        const char* innerFallback;
        double spacing;
    };
    // Own values are searched from inner upwards, fallbacks from outer downwards, so 7px on outer
    // beats 2px on inner. Text that does not read, such as "wide", lets the search go on to 8px. A
    // readable length that overflows in pixels, such as 1e308em, ends the search with 0. At 96 DPI
    // 1em is 12 px.
    const Case cases[] = {
        {"nothing set: the default 5dp", "", "", nullptr, nullptr, 5},
        {"an ancestor's own value", "8px", "", nullptr, nullptr, 8},
        {"the own value first", "8px", "3px", nullptr, nullptr, 3},
        {"an own value beats any fallback", "8px", "", "1px", "2px", 8},
        {"fallbacks from just below the root down", "", "", "7px", "2px", 7},
        {"the own fallback last", "", "", "", "2px", 2},
        {"units convert at 96 DPI", "", "1em", nullptr, nullptr, 12},
        {"emptied fallbacks: nothing set at all", "", "", "", "", 0},
        {"a length that overflows in pixels gives 0", "8px", "1e308em", nullptr, nullptr, 0},
        {"an unreadable own value counts as not set", "8px", "wide", nullptr, nullptr, 8},
        {"a non-finite own value counts as not set", "8px", "1e999px", nullptr, nullptr, 8},
        {"an unreadable fallback counts as not set", "", "", "7px", "5 apples", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = make<TestDockArea>();
        auto outer = make<TestSizer>();
        auto inner = make<TestSizer>();
        area->setContent(outer.get());
        ASSERT_TRUE(outer->insertChild(inner.get(), 0));
        outer->setStyle("layout_spacing", c.outerOwn);
        inner->setStyle("layout_spacing", c.innerOwn);
        // Setting the key unconditionally would wipe out the default that the first cases rely on.
        if (c.outerFallback)
            outer->fallbackSheet().set("layout_spacing", c.outerFallback);
        if (c.innerFallback)
            inner->fallbackSheet().set("layout_spacing", c.innerFallback);
        EXPECT_DOUBLE_EQ(inner->layoutSpacing(), c.spacing);
    }
}

TEST(DockComponentTree, PaddingNeverComesFromAncestors)
{
    auto area = make<TestDockArea>();
    auto outer = make<TestSizer>();
    auto inner = make<TestSizer>();
    area->setContent(outer.get());
    ASSERT_TRUE(outer->insertChild(inner.get(), 0));
    outer->setStyle("padding", "4px");
    EXPECT_DOUBLE_EQ(outer->padding(), 4);
    // Unlike spacing, padding skips the value of outer. The component's own fallback still counts,
    // as the last check shows.
    EXPECT_DOUBLE_EQ(inner->padding(), 0);
    inner->fallbackSheet().set("padding", "6px");
    EXPECT_DOUBLE_EQ(inner->padding(), 6);
}

TEST(DockComponentTree, LayoutPropertiesInOrderWithTheirTexts)
{
    auto leaf = make<TestLeaf>();
    auto model = leaf->propertyModel();
    ASSERT_TRUE(model);
    // Repeated calls must return the same model, so that an open editor and its component keep
    // sharing one.
    EXPECT_EQ(leaf->propertyModel(), model); // made once
    const korr::PropertyNode* root = model->root();
    ASSERT_EQ(root->children.size(), 1u);
    const korr::PropertyNode& layout = *root->children[0];
    EXPECT_EQ(layout.property->id(), korr::String("layout"));
    EXPECT_EQ(layout.property->name(), korr::String("Layout"));
    // The order is part of the check: the indices 6 and 11 used below stand for layout_grow_x and
    // padding.
    const char* keys[] = {"best_width",    "best_height",     "min_width",      "max_width",
                          "min_height",    "max_height",      "layout_grow_x",  "layout_shrink_x",
                          "layout_grow_y", "layout_shrink_y", "layout_spacing", "padding"};
    // Stops the test on a different count, because the loop and the fixed indices below rely on
    // it.
    ASSERT_EQ(layout.children.size(), std::size(keys));
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        const korr::Property& p = *layout.children[i]->property;
        EXPECT_EQ(p.id(), korr::String(keys[i]));
        EXPECT_TRUE(p.hint().StartsWith(korr::String(keys[i]) + ": ")) << keys[i];
    }
    EXPECT_EQ(layout.children[6]->property->name(), korr::String("Grow Factor (X)"));
    EXPECT_EQ(layout.children[11]->property->hint(),
              korr::String("padding: Inset contents of sizer."));

    // Editing a property edits the component's style.
    layout.children[11]->property->setValueText(korr::String("3px"));
    EXPECT_DOUBLE_EQ(leaf->padding(), 3);

    // A sizer shows its title first.
    auto sizer = make<TestSizer>();
    auto sizerModel = sizer->propertyModel();
    // The title group comes first, so the layout group of a sizer is child 1 and not child 0 as
    // for a leaf.
    ASSERT_EQ(sizerModel->root()->children.size(), 2u);
    const korr::PropertyNode& appearance = *sizerModel->root()->children[0];
    EXPECT_EQ(appearance.property->id(), korr::String("appearance"));
    ASSERT_EQ(appearance.children.size(), 1u);
    EXPECT_EQ(appearance.children[0]->property->id(), korr::String("title"));
    EXPECT_EQ(appearance.children[0]->property->valueText(), korr::String("Sizer"));
    // The edit reaches the sizer itself and is not held in the model.
    appearance.children[0]->property->setValueText(korr::String("Tools"));
    EXPECT_EQ(sizer->title(), korr::String("Tools"));

    // A model kept past its component reads as expired.
    sizer = nullptr;
    // The local model pointers keep the nodes alive, so the references taken above stay valid
    // although both components are gone.
    leaf = nullptr;
    for (const korr::PropertyNode* node :
         {appearance.children[0].get(), sizerModel->root()->children[1]->children[11].get(),
          layout.children[11].get()}) {
        EXPECT_TRUE(node->property->valueText().empty());
        // Writing to an expired property must do nothing, and above all not touch the destroyed
        // component.
        node->property->setValueText(korr::String("4px"));
    }
}

TEST(DockComponentTree, SelectingTwiceSendsNoDeselection)
{
    auto a = make<TestLeaf>();
    auto b = make<TestLeaf>();
    a->select();
    a->select();
    // Selecting the selected component again must not tell it that it lost the selection.
    EXPECT_EQ(a->deselections, 0);
    EXPECT_EQ(DockComponent::selectedComponent(), a.get());
    b->select();
    EXPECT_EQ(a->deselections, 1);
    EXPECT_EQ(b->deselections, 0);
    EXPECT_EQ(DockComponent::selectedComponent(), b.get());
    // The selection does not keep a component alive, so it becomes null together with b.
    b = nullptr;
    EXPECT_EQ(DockComponent::selectedComponent(), nullptr);
    a->select(); // the previous one is gone: nobody to tell
    EXPECT_EQ(a->deselections, 1);
}

TEST(DockComponentTree, DockSideByOrientationAndBranchOfTheCommonAncestor)
{
    // The side comes from the orientation of the nearest common ancestor with the central
    // component and from which of its branches holds the leaf. Orientation 2 gives 2 for the first
    // branch and 3 for the second, orientation 1 gives 1 and 4, and other orientations give 0.
    struct Case
    {
        int orientation;
        bool componentFirst;
        int side;
    };
    const Case cases[] = {{2, true, 2},  {2, false, 3}, {1, true, 1},
                          {1, false, 4}, {0, true, 0},  {3, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.orientation << " " << c.componentFirst);
        auto area = make<TestDockArea>();
        auto split = make<TestSizer>();
        auto branch = make<TestSizer>();
        auto leaf = make<TestLeaf>();
        auto document = make<TestLeaf>();
        split->orientation = c.orientation;
        area->setContent(split.get());
        DockComponent* first = branch.get();
        DockComponent* second = document.get();
        if (!c.componentFirst)
            std::swap(first, second);
        split->addChild(first);
        split->addChild(second);
        // The leaf sits one level below the splitter, so its side must come from the place of
        // branch and not from its own place in branch.
        branch->addChild(leaf.get());
        EXPECT_EQ(leaf->dockSide(), 0); // no central component yet
        // The side is measured against this component, so without one the answer above is 0.
        area->setCentralComponent(document.get());
        EXPECT_EQ(leaf->dockSide(), c.side);
    }
}

TEST(DockComponentTree, StyleChangesRequestALayoutFromTheArea)
{
    auto area = make<TestDockArea>();
    auto leaf = make<TestLeaf>();
    leaf->setStyle("min_width", "10px"); // no area yet: nothing to ask
    area->setContent(leaf.get());
    leaf->setStyle("min_width", "20px");
    leaf->setStyle("min_width", "20px"); // unchanged
    // Of the three calls just the second counts: the first had no area to ask and the third
    // changed nothing. Joining the area adds no request either.
    EXPECT_EQ(area->layoutRequests, 1);
}

TEST(DockComponentTree, DestructorMakesThePropertiesPanelForgetTheComponent)
{
    // Declared before the area and the leaf, the host is destroyed after them, so it can still be
    // told of their end.
    struct Host : IDockPropertiesHost
    {
        std::vector<korr::IPropertyProvider*> forgotten;
        void forgetPropertiesOf(korr::IPropertyProvider* provider) override
        {
            forgotten.push_back(provider);
        }
    } host;
    DockHooks hooks;
    hooks.propertiesHost = &host;
    // The hooks go in with the constructor, so the area knows the host before the leaf joins it.
    auto area = korr::RefCountedGuardedPtr<TestDockArea>(new TestDockArea(800, 600, hooks));
    auto leaf = make<TestLeaf>();
    // Taken while the leaf lives and afterwards just compared, not followed. The conversion to the
    // interface gives the address that the host receives.
    korr::IPropertyProvider* provider = leaf.get();
    // The host of the last area the component joined learns of its end,
    // also after it left that area.
    area->setContent(leaf.get());
    area->setContent(nullptr);
    leaf = nullptr;
    // One notice is expected, from the destructor.
    ASSERT_EQ(host.forgotten.size(), 1u);
    EXPECT_EQ(host.forgotten[0], provider);
}
