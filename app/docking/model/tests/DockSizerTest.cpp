/*
 * Checks how a sizer owns and arranges its children: inserting, moving, replacing and taking them,
 * and what they inherit from it. The test area counts layout announcements and the test sizer and
 * leaf count their layouts, so the tests can demand exactly one per change. Several tests depend
 * on reference counts: a sizer may hold the last reference to a child, and a child may outlive its
 * sizer. The rest covers hit testing, the title, the selection outline and the fallback style.
 */
#include "app/docking/model/DockSizer.h"

#include "app/docking/model/testsupport/DockTestSupport.h"

#include <gtest/gtest.h>

using namespace txcore;
using txcore::testing::make;
using txcore::testing::TestDockArea;
using txcore::testing::TestLeaf;
using txcore::testing::TestSizer;

namespace {

// Raw pointers compare by identity and add no references, so a snapshot does not keep a removed
// child alive.
std::vector<DockComponent*> childrenOf(DockSizer& sizer)
{
    std::vector<DockComponent*> out;
    for (const DockComponentPtr& c : sizer.children())
        out.push_back(c.get());
    return out;
}

} // namespace

TEST(DockSizer, InsertChildRefusesCyclesAndMovesAnExistingChild)
{
    auto area = make<TestDockArea>();
    auto sizer = make<TestSizer>();
    auto inner = make<TestSizer>();
    auto a = make<TestLeaf>();
    auto b = make<TestLeaf>();
    auto c = make<TestLeaf>();
    area->setContent(sizer.get());
    ASSERT_TRUE(sizer->insertChild(inner.get(), 0));

    // Both the sizer itself and an ancestor are refused with false, before either child list
    // changes.
    EXPECT_FALSE(sizer->insertChild(sizer.get(), 0));
    EXPECT_FALSE(inner->insertChild(sizer.get(), 0));
    EXPECT_EQ(childrenOf(*sizer), (std::vector<DockComponent*>{inner.get()}));
    EXPECT_EQ(inner->childCount(), 0);

    struct Step
    {
        DockComponent* child;
        int index;
        std::vector<DockComponent*> expected;
    };
    // Each step starts from the list the previous one left, so their order matters. An index of -1
    // or one past the end appends. For a move, the index refers to the list before the child is
    // taken out: in {b, inner, a, c} the child at 2 is a, so b lands in front of a, at index 1.
    // Moving b to 1 then names b itself and changes nothing.
    const Step steps[] = {
        {a.get(), 99, {inner.get(), a.get()}},
        {b.get(), 0, {b.get(), inner.get(), a.get()}},
        {c.get(), -1, {b.get(), inner.get(), a.get(), c.get()}},
        // Existing children only move: before the child at the index, or last.
        {c.get(), 0, {c.get(), b.get(), inner.get(), a.get()}},
        {c.get(), 4, {b.get(), inner.get(), a.get(), c.get()}},
        {b.get(), 2, {inner.get(), b.get(), a.get(), c.get()}},
        {b.get(), 1, {inner.get(), b.get(), a.get(), c.get()}},
    };
    int announcements = area->layoutAnnouncements;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        EXPECT_TRUE(sizer->insertChild(s.child, s.index));
        EXPECT_EQ(childrenOf(*sizer), s.expected);
        // Exactly one announcement per call, including the last step, which leaves the order as it
        // was.
        EXPECT_EQ(area->layoutAnnouncements, ++announcements);
    }
    EXPECT_EQ(a->parent(), sizer.get());
    EXPECT_EQ(a->dockArea(), area.get());

    // A child of another sizer leaves it, keeping its place in the new one.
    ASSERT_TRUE(inner->insertChild(a.get(), 0));
    EXPECT_EQ(childrenOf(*sizer), (std::vector<DockComponent*>{inner.get(), b.get(), c.get()}));
    EXPECT_EQ(a->parent(), inner.get());
}

TEST(DockSizer, InsertedChildTakesParentAreaAndVisibility)
{
    auto area = make<TestDockArea>();
    auto sizer = make<TestSizer>();
    area->setContent(sizer.get());
    // Hidden before the insertion, so that the leaf has to take over the sizer's state.
    sizer->setVisible(false);
    auto leaf = make<TestLeaf>();
    ASSERT_TRUE(sizer->insertChild(leaf.get(), 0));
    EXPECT_EQ(leaf->parent(), sizer.get());
    EXPECT_EQ(leaf->dockArea(), area.get());
    EXPECT_FALSE(leaf->isVisible());
    EXPECT_EQ(sizer->arranges, 1); // laid out once, in the area
    EXPECT_EQ(leaf->layouts, 1);

    // Moving the sizer to another area takes its subtree along.
    auto other = make<TestDockArea>();
    other->setContent(sizer.get());
    EXPECT_EQ(leaf->dockArea(), other.get());
}

TEST(DockSizer, ReplaceChildDropsEmptySlotsAndReleasesTheOldChild)
{
    auto area = make<TestDockArea>();
    auto sizer = make<TestSizer>();
    area->setContent(sizer.get());
    auto a = make<TestLeaf>();
    auto b = make<TestLeaf>();
    auto c = make<TestLeaf>();
    sizer->addChild(a.get());
    sizer->addChild(b.get());
    sizer->addChild(c.get());

    // Watches without owning, so it becomes null when the component is deleted.
    korr::GuardedPtr<DockComponent> watch(b.get());
    b = nullptr; // the sizer holds the only reference now
    // Detaching drops the sizer's reference, the last one, so the component is deleted as a result
    // of a call on itself. Nothing may use it afterwards except through `watch`.
    watch->detach();
    EXPECT_FALSE(watch.get()); // removed and deleted
    EXPECT_EQ(childrenOf(*sizer), (std::vector<DockComponent*>{a.get(), c.get()}));

    auto d = make<TestLeaf>();
    const int announced = area->layoutAnnouncements;
    // The new child takes the old one's place, index 0 here, and the exchange counts as a single
    // change for the area.
    sizer->replaceChild(a.get(), d.get());
    EXPECT_EQ(childrenOf(*sizer), (std::vector<DockComponent*>{d.get(), c.get()}));
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(d->parent(), sizer.get());
    EXPECT_EQ(d->dockArea(), area.get());
    EXPECT_EQ(area->layoutAnnouncements, announced + 1);

    // The sizer itself or its ancestor in a child's place: refused, unchanged.
    auto outer = make<TestSizer>();
    area->setContent(outer.get());
    ASSERT_TRUE(outer->insertChild(sizer.get(), 0));
    for (DockComponent* cycle :
         {static_cast<DockComponent*>(sizer.get()), static_cast<DockComponent*>(outer.get())}) {
        // Unlike insertChild, which returns false, replaceChild throws on a cycle. The check has
        // to come before the old child is let go, because d must still be in its place with its
        // parent set.
        EXPECT_THROW(sizer->replaceChild(d.get(), cycle), korr::Exception);
        EXPECT_EQ(childrenOf(*sizer), (std::vector<DockComponent*>{d.get(), c.get()}));
        EXPECT_EQ(d->parent(), sizer.get());
    }

    // An absent old child changes nothing but still lays out.
    const int arranges = sizer->arranges;
    // `a` was replaced earlier and is no longer a child, so there is no slot to drop.
    sizer->replaceChild(a.get(), nullptr);
    EXPECT_EQ(sizer->childCount(), 2);
    EXPECT_EQ(sizer->arranges, arranges + 1);
    // Indexes outside 0 to 1 give null, and a component that is not found gives -1.
    EXPECT_EQ(sizer->childAt(2), nullptr);
    EXPECT_EQ(sizer->childAt(-1), nullptr);
    EXPECT_EQ(sizer->indexOf(c.get()), 1);
    EXPECT_EQ(sizer->indexOf(nullptr), -1);

    // Nor does it take a reference to a component that nobody owns yet.
    auto* loose = new TestLeaf();
    sizer->removeChild(loose);
    const DockComponentPtr owner(loose);
    EXPECT_EQ(loose->parent(), nullptr);
}

TEST(DockSizer, ChildThatOutlivesItsSizerFindsNoParentWhileTheSizerGoes)
{
    // The properties panel is told about the sizer last, while the sizer is
    // half destroyed; a child kept elsewhere must not lead back into it.
    struct Host : IDockPropertiesHost
    {
        DockComponent* survivor = nullptr;
        DockComponent* parentSeen = nullptr;
        void forgetPropertiesOf(korr::IPropertyProvider*) override
        {
            // The host is told about every component that dies, so it acts only while a test has
            // named a survivor.
            if (!survivor)
                return;
            parentSeen = survivor->parent();
            // Detaching in the middle of the sizer's destruction is the hard case: a parent
            // pointer still set here would lead to a call on the dying sizer.
            survivor->detach();
        }
    } host;
    // The host is declared before the area and the components, so it outlives them and can still
    // be told when they are destroyed.
    DockHooks hooks;
    hooks.propertiesHost = &host;
    auto area = korr::RefCountedGuardedPtr<TestDockArea>(new TestDockArea(800, 600, hooks));
    auto sizer = make<TestSizer>();
    // The sizer knows the area without being in its tree.
    sizer->setDockArea(area.get());
    auto kept = make<TestLeaf>();
    sizer->addChild(kept.get());
    host.survivor = kept.get();
    sizer = nullptr;
    EXPECT_EQ(host.parentSeen, nullptr);
    EXPECT_EQ(kept->parent(), nullptr);
    // The child and the area go to the host too when they die.
    host.survivor = nullptr;
}

TEST(DockSizer, DescendantsListEachSiblingBlockBeforeItsChildren)
{
    auto root = make<TestSizer>();
    auto a = make<TestSizer>();
    auto b = make<TestSizer>();
    auto a1 = make<TestLeaf>();
    auto b1 = make<TestLeaf>();
    root->addChild(a.get());
    root->addChild(b.get());
    a->addChild(a1.get());
    b->addChild(b1.get());
    DockComponentRawList list;
    root->collectDescendants(list);
    // Both children of the root come first, then a's child, then b's. A plain depth-first walk
    // would give a, a1, b, b1.
    EXPECT_EQ(list, (DockComponentRawList{a.get(), b.get(), a1.get(), b1.get()}));
}

TEST(DockSizer, TakeChildrenEmptiesTheSizer)
{
    auto sizer = make<TestSizer>();
    auto a = make<TestLeaf>();
    sizer->addChild(a.get());
    // The returned list holds the references now, so the child stays alive after leaving the
    // sizer.
    DockComponentRefs taken = sizer->takeChildren();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].get(), a.get());
    EXPECT_EQ(sizer->childCount(), 0);
}

TEST(DockSizer, HitTestFindsTheDeepestComponentUnlessExcluded)
{
    auto sizer = make<TestSizer>();
    auto leaf = make<TestLeaf>();
    sizer->addChild(leaf.get());
    sizer->setRect(0, 0, 100, 100, DockLayoutMode::Layout);
    // Set after the sizer's rectangle, so that laying out the sizer cannot change it. The leaf
    // covers 10 to 30 on both axes.
    leaf->setRect(10, 10, 20, 20, DockLayoutMode::Layout);
    EXPECT_EQ(sizer->hitTest(15, 15, nullptr), leaf.get());
    EXPECT_EQ(sizer->hitTest(50, 50, nullptr), nullptr); // inside, but no child there
    EXPECT_EQ(sizer->hitTest(15, 15, leaf.get()), nullptr);
    // Excluding a sizer excludes everything below it, so the leaf under the point is not found
    // either.
    EXPECT_EQ(sizer->hitTest(15, 15, sizer.get()), nullptr);
    EXPECT_EQ(sizer->hitTest(150, 15, nullptr), nullptr);
}

TEST(DockSizer, TitleDefaultsToSizerAndChangesAnnounceOnce)
{
    auto area = make<TestDockArea>();
    auto sizer = make<TestSizer>();
    area->setContent(sizer.get());
    EXPECT_EQ(sizer->title(), korr::String("Sizer"));
    const int announced = area->layoutAnnouncements;
    EXPECT_TRUE(sizer->setTitle(korr::String("Tools")));
    // Setting the same title again returns false and announces nothing, which is why the count
    // rises by one for two calls.
    EXPECT_FALSE(sizer->setTitle(korr::String("Tools")));
    EXPECT_EQ(area->layoutAnnouncements, announced + 1);
    EXPECT_EQ(sizer->title(), korr::String("Tools"));
}

TEST(DockSizer, OutlineExistsOnlyWhileSelected)
{
    struct Outline : IDockSizerOutline
    {
        // Points to the test's list, because the outline is already gone when the log is compared.
        std::vector<std::string>* log;
        explicit Outline(std::vector<std::string>* l) : log(l) {}
        void moveTo(int, int, int, int) override { log->push_back("move"); }
        void raise() override { log->push_back("raise"); }
        void reparent(wxWindow*) override { log->push_back("reparent"); }
        void show(bool on) override { log->push_back(on ? "show" : "hide"); }
        wxWindow* window() override { return nullptr; }
        void destroy() override
        {
            log->push_back("destroy");
            // An outline is created with new and deletes itself, so its owner must drop the
            // pointer after either destroy call.
            delete this;
        }
        void destroyNow() override
        {
            log->push_back("destroy now");
            delete this;
        }
    };
    std::vector<std::string> log;
    DockHooks hooks;
    // Called when a sizer is selected. The caller takes over the raw pointer and ends it through
    // destroy or destroyNow.
    hooks.createSizerOutline = [&log](DockSizer&) { return new Outline(&log); };
    auto area = korr::RefCountedGuardedPtr<TestDockArea>(new TestDockArea(800, 600, hooks));
    auto sizer = make<TestSizer>();
    auto other = make<TestSizer>();
    // The sizers know the area without being in its tree.
    sizer->setDockArea(area.get());
    other->setDockArea(area.get());
    sizer->select();
    EXPECT_NE(sizer->outline(), nullptr);
    sizer->setRect(1, 2, 3, 4, DockLayoutMode::Layout);
    other->select();
    EXPECT_EQ(sizer->outline(), nullptr);
    other = nullptr; // the destructor destroys its outline
    // The log in order: selecting the first sizer gives move, show, raise; its new rectangle gives
    // move, raise. Selecting the other one destroys the first outline before the second gives
    // move, show, raise. Losing the selection uses destroy, while the sizer's destructor uses
    // destroyNow.
    EXPECT_EQ(log, (std::vector<std::string>{"move", "show", "raise", "move", "raise", "destroy",
                                             "move", "show", "raise", "destroy now"}));
}

TEST(DockSizer, FallbackSheetHoldsTheDefaultSpacing)
{
    auto sizer = make<TestSizer>();
    const auto* key = korr::gui::wx::findStyleKey("layout_spacing");
    const auto* value = sizer->styleSheet().find(key);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text, "5dp");
    // The value is found by find but not by findLocal, so the default comes from the fallback
    // sheet and the sizer's own sheet stays empty for this key.
    EXPECT_EQ(sizer->styleSheet().findLocal(key), nullptr);
}
