/*
 * Exercises a dock area's layout scheduling, tree edits, serialization and drops on a windowless
 * area. The fixture gives each test a fresh area, and the tests build trees from leaves, splitters
 * and sizers and compare both ends of the links: what a container holds, and what its child names
 * as parent and area. Drops go in through add, which names no target component, or through
 * dockComponents with a source that offers components. Deferred layouts wait in a queue that a
 * test drains by hand, so layout counts can be compared exactly. The later tests let sources,
 * listeners and layouts release areas in mid-operation and watch the result through guarded
 * pointers that do not keep the area alive.
 */
#include "app/docking/model/DockArea.h"

#include "app/docking/model/DockSplitter.h"

#include "app/docking/model/WindowlessDockArea.h"
#include "app/docking/model/testsupport/DockAreaTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/widgets/DragInfo.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace txcore;
using korr::String;
using txcore::testing::make;
using txcore::testing::OfferingSource;
using txcore::testing::TestLeaf;

namespace {

using AreaPtr = korr::RefCountedGuardedPtr<WindowlessDockArea>;
using LeafPtr = korr::RefCountedGuardedPtr<TestLeaf>;

class DockAreaTest : public ::testing::Test
{
protected:
    // Kinds must be registered before a test reads a layout or drops at a side, because both
    // create components by kind name. The registry lies outside the fixture, so a test that alters
    // a kind has to put it back.
    void SetUp() override { txcore::testing::registerTestKinds(); }

    // The fixture's reference is normally the last one, so setting this to null destroys the area
    // on the spot. Several tests rely on that and assign a new area for each case.
    AreaPtr area = make<WindowlessDockArea>();
};

// Whole names are compared, so a longer name containing the text is not counted. Callers compare
// the count before and after a step, because wiring a leaf into an area already logs calls.
int count(const std::vector<std::string>& calls, const char* name)
{
    return int(std::count(calls.begin(), calls.end(), std::string(name)));
}

// Gives null for a null component as well as for any other kind, so a result can be asserted
// before it is used.
DockSplitter* splitterOf(DockComponent* component)
{
    return dynamic_cast<DockSplitter*>(component);
}

// An area whose deferred calls go to a queue outside it, which can outlive it.
class OuterQueueArea : public WindowlessDockArea
{
public:
    // The queue is kept by reference and must be declared before the area, in a scope that
    // outlives it.
    explicit OuterQueueArea(std::vector<std::function<void()>>& queue) : queue_(queue) {}

protected:
    // The call moves to the outer queue, so destroying the area does not discard it and it can
    // still run afterwards.
    void postLater(std::function<void()> call) override { queue_.push_back(std::move(call)); }

private:
    std::vector<std::function<void()>>& queue_;
};

// A document component: the kind whose side drops give docked windows.
class TestDocument : public TestLeaf
{};

// A drop of one component at a position of a target, as a drag would make it.
bool dockAt(DockArea& area, DockComponent* component, DockPosition position, DockComponent* target)
{
    // The source exists just for this one call, and the target and position are handed over as
    // dockComponents expects them.
    OfferingSource source;
    source.offered.emplace_back(component);
    // Both the answer and any exception pass through unchanged; the test that drops a container
    // into its own pane depends on the exception.
    return area.dockComponents(&source, target, int(position));
}

} // namespace

TEST_F(DockAreaTest, LayoutRequestsCoalesceIntoOneDeferredLayout)
{
    auto leaf = make<TestLeaf>();
    area->setContent(leaf.get());
    // Read after setContent, so that whatever attaching the leaf caused is not counted below.
    const int before = area->layoutCount();

    leaf->requestLayout();
    area->requestLayout();
    EXPECT_TRUE(area->layoutPending());
    // The leaf's request climbs to the area and queues one call. The area's own request finds a
    // layout already pending and adds none, so the queue holds 1 and not 2.
    EXPECT_EQ(area->queuedCalls(), 1u);
    EXPECT_EQ(area->layoutCount(), before);

    EXPECT_EQ(area->runQueuedCalls(), 1);
    EXPECT_FALSE(area->layoutPending());
    EXPECT_EQ(area->layoutCount(), before + 1);
    // The content gets the whole area, which is 800 by 600 when no size is given.
    EXPECT_EQ(leaf->rect(), (DockRect{0, 0, 800, 600}));

    // Once it ran, the next request queues a new one.
    leaf->requestLayout();
    // Running the call cleared the pending mark; if it had stayed set, this request would be
    // swallowed and the area would never lay out again.
    EXPECT_EQ(area->queuedCalls(), 1u);
    area->runQueuedCalls();
    EXPECT_EQ(area->layoutCount(), before + 2);
}

TEST_F(DockAreaTest, QueuedLayoutThatOutlivesItsAreaDoesNothing)
{
    std::vector<std::function<void()>> queue;
    {
        // This is the last reference to the area, so leaving the block destroys it while its
        // queued call stays behind in the outer queue.
        korr::RefCountedGuardedPtr<OuterQueueArea> doomed(new OuterQueueArea(queue));
        doomed->setContent(make<TestLeaf>().get());
        doomed->requestLayout();
        // Without a queued call the loop below would run nothing and the test would pass without
        // proving anything.
        ASSERT_EQ(queue.size(), 1u);
    }
    // There is nothing to compare here: the call must notice that its area is gone and return
    // without touching it.
    for (auto& call : queue)
        call();
}

TEST_F(DockAreaTest, LayoutsWaitWhileDisabledAndRunWhenEnabledAgain)
{
    area->setLayoutEnabled(false);
    const int before = area->layoutCount();
    area->setContent(make<TestLeaf>().get());
    // A direct layout is held back just like a requested one. It leaves the count alone and marks
    // the area dirty, so the work is remembered.
    area->layout();
    EXPECT_EQ(area->layoutCount(), before);
    EXPECT_TRUE(area->layoutDirty());

    // Enabling runs the layout that is due at once, without draining the queue: the count goes
    // from before to before + 1 and the dirty mark is cleared.
    area->setLayoutEnabled(true);
    EXPECT_EQ(area->layoutCount(), before + 1);
    EXPECT_FALSE(area->layoutDirty());

    // Enabling again with nothing due lays nothing out.
    area->setLayoutEnabled(true);
    // Switching off and on again without a change between leaves nothing dirty, so the count stays
    // at before + 1.
    area->setLayoutEnabled(false);
    area->setLayoutEnabled(true);
    EXPECT_EQ(area->layoutCount(), before + 1);
}

TEST_F(DockAreaTest, FlagSettersStoreTheFlagAndUpdateTheTree)
{
    // Pairs each setter with its getter through member pointers, so one loop covers the four flags
    // and the name tells which one failed.
    struct Case
    {
        const char* name;
        void (DockArea::*set)(bool);
        bool (DockArea::*get)() const;
    };
    const Case cases[] = {
        {"move", &DockArea::setAllowMove, &DockArea::allowMove},
        {"resize", &DockArea::setAllowResize, &DockArea::allowResize},
        {"close", &DockArea::setAllowClose, &DockArea::allowClose},
        {"autohide", &DockArea::setAllowAutoHide, &DockArea::allowAutoHide},
    };
    auto leaf = make<TestLeaf>();
    area->setContent(leaf.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each flag starts out true. Those from earlier rounds stay false, so a setter that also
        // cleared a later flag would be caught here.
        EXPECT_TRUE(((*area).*c.get)());
        // Attaching the leaf and the earlier rounds have already logged flag updates, so the count
        // is taken afresh for each setter.
        const int flags = count(leaf->calls, "flags");
        ((*area).*c.set)(false);
        EXPECT_FALSE(((*area).*c.get)());
        // One change sends exactly one update down to the leaf; a setter that merely stored the
        // value would leave the count unchanged.
        EXPECT_EQ(count(leaf->calls, "flags"), flags + 1);
    }
}

TEST_F(DockAreaTest, ChildrenAreTheContentThenTheFloatingComponents)
{
    auto content = make<TestLeaf>();
    auto f1 = make<TestLeaf>();
    auto f2 = make<TestLeaf>();
    // Entries go straight into the list, which neither sets their parent nor announces anything.
    // Tests that need those links set them by hand.
    area->floatingComponents().emplace_back(f1.get());
    area->floatingComponents().emplace_back(f2.get());

    // Without content the first floating component is child 0.
    EXPECT_EQ(area->childCount(), 2);
    EXPECT_EQ(area->childAt(0), f1.get());
    EXPECT_EQ(area->childAt(1), f2.get());
    // An index past the end or below zero gives null and no failure, so callers can probe for a
    // child.
    EXPECT_EQ(area->childAt(2), nullptr);
    EXPECT_EQ(area->childAt(-1), nullptr);
    // Two floating components are present, yet the area counts as empty because it has no content.
    EXPECT_TRUE(area->isEmpty());

    area->setContent(content.get());
    EXPECT_EQ(area->childCount(), 3);
    // The list starts with a stale entry for f2. In the result f2 appears once and last, so
    // collecting replaces what the list held and does not append to it.
    DockComponentRawList list{f2.get()};
    area->collectChildren(list);
    EXPECT_EQ(list, (DockComponentRawList{content.get(), f1.get(), f2.get()}));
    EXPECT_EQ(area->childAt(0), content.get());
    EXPECT_EQ(area->childAt(2), f2.get());
    EXPECT_EQ(area->indexOf(content.get()), 0);
    // The index lookup covers the content alone: f1 is child 1 by childAt, but indexOf does not
    // find it.
    EXPECT_EQ(area->indexOf(f1.get()), -1);
}

TEST_F(DockAreaTest, SetContentWiresTheComponentAndAnnouncesTheChange)
{
    int announced = 0;
    area->layoutChanged().connect([&announced] { ++announced; });
    // An area is its own dock area, which is how components below it find it, while its parent is
    // null as long as it is placed nowhere.
    EXPECT_EQ(area->dockArea(), area.get());
    EXPECT_EQ(area->parent(), nullptr);

    auto leaf = make<TestLeaf>();
    area->setContent(leaf.get());
    EXPECT_EQ(leaf->parent(), area.get());
    EXPECT_EQ(leaf->dockArea(), area.get());
    // The order matters here: the leaf learns its area first, then its parent, then the flags,
    // each of them once.
    EXPECT_EQ(leaf->calls, (std::vector<std::string>{"area", "parent", "flags"}));
    EXPECT_EQ(announced, 1);

    // The old content no longer names the area as its parent.
    auto other = make<TestLeaf>();
    area->setContent(other.get());
    EXPECT_EQ(leaf->parent(), nullptr);
    // Swapping one content for another is announced once, not once for the removal and again for
    // the insertion.
    EXPECT_EQ(announced, 2);
}

TEST_F(DockAreaTest, SetContentRefusesTheAreaAndItsAncestorsAndKeepsTheTree)
{
    // An area placed inside a sizer (as placed areas are).
    auto outer = make<txcore::testing::TestSizer>();
    auto inner = make<WindowlessDockArea>();
    // This makes outer the parent of inner, so that the second case below would close a cycle in
    // the tree.
    ASSERT_TRUE(outer->insertChild(inner.get(), 0));
    auto leaf = make<TestLeaf>();
    inner->setContent(leaf.get());

    struct Case
    {
        DockComponent* component;
        const char* message;
    };
    const Case cases[] = {
        {inner.get(), "Can't set parent to self"},
        {outer.get(), "Can't set parent to a child"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The exception is caught by hand because its message is compared too; the two refusals
        // differ in nothing else.
        try {
            inner->setContent(c.component);
            FAIL() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), String(c.message));
        }
        // The refusal comes before anything is changed: the old content is still attached and the
        // area still sits in its sizer.
        EXPECT_EQ(inner->content(), leaf.get());
        EXPECT_EQ(inner->parent(), outer.get());
    }
}

TEST_F(DockAreaTest, ReplaceChildRemovesFloatingEntriesOrReplacesTheContent)
{
    auto content = make<TestLeaf>();
    auto floating = make<TestLeaf>();
    auto other = make<TestLeaf>();
    auto replacement = make<TestLeaf>();
    area->setContent(content.get());
    area->floatingComponents().emplace_back(floating.get());
    area->floatingComponents().emplace_back(other.get());
    // The same component is listed a second time on purpose. The list is now floating, other,
    // floating, and removing floating must leave just one entry.
    area->floatingComponents().emplace_back(floating.get());
    int announced = 0;
    area->layoutChanged().connect([&announced] { ++announced; });

    // Every entry of the floating component goes; a live new one is appended.
    area->replaceChild(floating.get(), nullptr);
    EXPECT_EQ(area->floatingComponents().size(), 1u);
    area->replaceChild(other.get(), replacement.get());
    ASSERT_EQ(area->floatingComponents().size(), 1u);
    EXPECT_EQ(area->floatingComponents()[0].get(), replacement.get());
    // Three entries became one and that one was exchanged, all without an announcement: edits to
    // the floating list are silent here, unlike a change of content.
    EXPECT_EQ(announced, 0);

    // other has left the floating list by now, so it is free to become the content.
    area->replaceChild(content.get(), other.get());
    EXPECT_EQ(area->content(), other.get());
    EXPECT_EQ(other->parent(), area.get());
    EXPECT_EQ(announced, 1);

    // A component the area does not hold changes nothing.
    area->replaceChild(content.get(), floating.get());
    EXPECT_EQ(area->content(), other.get());
    EXPECT_EQ(area->floatingComponents().size(), 1u);
}

TEST_F(DockAreaTest, HitTestReachesTheContentOnly)
{
    auto content = make<TestLeaf>();
    auto floating = make<TestLeaf>();
    area->setContent(content.get());
    area->floatingComponents().emplace_back(floating.get());
    // The floating leaf covers the same 800 by 600 as the content, so position alone cannot
    // explain why it is never hit.
    floating->setRect(0, 0, 800, 600, DockLayoutMode::Layout);
    area->layout();

    EXPECT_EQ(area->hitTest(10, 10, nullptr), content.get());
    // The third argument is a component to leave out, as a drag does with the one it carries. With
    // the content left out nothing remains to hit.
    EXPECT_EQ(area->hitTest(10, 10, content.get()), nullptr);
    area->setContent(nullptr);
    EXPECT_EQ(area->hitTest(10, 10, nullptr), nullptr);
}

TEST_F(DockAreaTest, ArchiveContextAsksTheProviderThenTheOuterArea)
{
    auto inner = make<WindowlessDockArea>();
    std::istringstream none;
    // The archive is there just to be passed along; both providers ignore it and nothing is read
    // from the empty stream.
    korr::Archive archive(none, korr::ArchiveRead);

    // With neither a provider of its own nor an outer area to ask, the answer is an empty value.
    EXPECT_FALSE(inner->archiveContext(archive).has_value());
    area->setArchiveContextProvider([](korr::Archive&) { return std::any(7); });
    // Naming an outer area is enough for the question to be passed on; the inner area need not be
    // its content. The answer 7 comes from there.
    inner->setDockArea(area.get());
    EXPECT_EQ(std::any_cast<int>(inner->archiveContext(archive)), 7);
    // An area's own provider wins over the outer one, so the answer changes from 7 to 9.
    inner->setArchiveContextProvider([](korr::Archive&) { return std::any(9); });
    EXPECT_EQ(std::any_cast<int>(inner->archiveContext(archive)), 9);
}

TEST_F(DockAreaTest, RegistryKeepsCreationOrderAndForgetsDestroyedAreas)
{
    // The fixture's area is registered already, so the size is at least 1 and before - 1 is a
    // valid index, that of the fixture's area.
    const std::size_t before = DockArea::registeredAreas().size();
    auto second = make<WindowlessDockArea>();
    auto third = make<WindowlessDockArea>();
    // Held by reference on purpose: the same list must show the removal below without being
    // fetched again.
    const auto& areas = DockArea::registeredAreas();
    ASSERT_EQ(areas.size(), before + 2);
    EXPECT_EQ(areas[before - 1], area.get());
    EXPECT_EQ(areas[before], second.get());
    EXPECT_EQ(areas[before + 1], third.get());

    // The last reference goes, and the area leaves the registry at once. The third area moves down
    // from before + 1 to before, so the order of the rest is kept.
    second.reset();
    ASSERT_EQ(areas.size(), before + 1);
    EXPECT_EQ(areas[before], third.get());
    EXPECT_EQ(DockArea::findComponentForWindow(nullptr), nullptr);
}

// ---- layouts ------------------------------------------------------------------

namespace {

String writeArea(DockArea& area)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The element lives in its own block so that it is closed before the text is taken from
        // the archive.
        korr::ArchiveElement element(L"area", archive);
        area.serialize(archive);
    }
    String xml;
    archive.writeToString(xml, false);
    return xml;
}

void readArea(DockArea& area, const String& xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    // The element name has to match the one used for writing.
    korr::ArchiveElement element(L"area", archive);
    // A failed assertion in a helper returns from the helper alone; the calling test goes on with
    // an area that was not read.
    ASSERT_TRUE(bool(element));
    area.serialize(archive);
}

std::string binaryArea(DockArea& area)
{
    std::ostringstream out;
    {
        // The archive is destroyed at the end of the block, before the bytes are taken. No element
        // is wrapped around the area, so the bytes end with the area's own data.
        korr::Archive archive(out, korr::ArchiveWrite);
        area.serialize(archive);
    }
    return out.str();
}

} // namespace

TEST_F(DockAreaTest, LayoutsKeepTheContentAndTheFloatingComponents)
{
    auto content = make<TestLeaf>();
    auto f1 = make<TestLeaf>();
    auto f2 = make<TestLeaf>();
    // The two paddings tell the floating leaves apart after reading, so a swapped order would
    // show.
    f1->setStyle("padding", "1px");
    f2->setStyle("padding", "2px");
    area->setContent(content.get());
    area->floatingComponents().emplace_back(f1.get());
    area->floatingComponents().emplace_back(f2.get());
    const String xml = writeArea(*area);
    EXPECT_NE(xml.find(String("<floating>")), String::npos);

    // Shared by the text and the binary form, which must give the same tree. The assertions guard
    // the accesses that follow them: index 1 is read once the size is known to be 2.
    auto check = [&](DockArea& read) {
        ASSERT_NE(read.content(), nullptr);
        EXPECT_EQ(componentKinds().kindName(*read.content()), String("TestLeaf"));
        EXPECT_EQ(read.content()->parent(), &read);
        ASSERT_EQ(read.floatingComponents().size(), 2u);
        EXPECT_EQ(read.floatingComponents()[1]->padding(), 2);
        // Reading must also wire the floating components to the area that reads them, which plain
        // insertion into the list does not do.
        EXPECT_EQ(read.floatingComponents()[0]->dockArea(), &read);
    };
    auto fromText = make<WindowlessDockArea>();
    readArea(*fromText, xml);
    check(*fromText);

    const std::string bytes = binaryArea(*area);
    std::istringstream in(bytes);
    korr::Archive archive(in, korr::ArchiveRead);
    auto fromBinary = make<WindowlessDockArea>();
    // The bytes are read directly, without an enclosing element, just as they were written.
    fromBinary->serialize(archive);
    check(*fromBinary);
}

TEST_F(DockAreaTest, FloatingIsAlwaysWrittenAndAnAbsentOneLeavesTheList)
{
    // An empty area still writes the element.
    EXPECT_NE(writeArea(*area).find(String("<floating/>")), String::npos);

    auto kept = make<TestLeaf>();
    area->floatingComponents().emplace_back(kept.get());
    int announced = 0;
    area->layoutChanged().connect([&announced] { ++announced; });
    // The text has a component but no floating element: the content is replaced and announced
    // once, and the list keeps the very same leaf, not a copy.
    readArea(*area, String(R"(<area><component class="TestLeaf"/></area>)"));
    ASSERT_EQ(area->floatingComponents().size(), 1u);
    EXPECT_EQ(area->floatingComponents()[0].get(), kept.get());
    ASSERT_NE(area->content(), nullptr);
    EXPECT_EQ(announced, 1);

    // A present but empty element empties the list.
    readArea(*area, String("<area><floating/></area>"));
    EXPECT_TRUE(area->floatingComponents().empty());
}

// ---- drops --------------------------------------------------------------------

namespace {

// A leaf that records every area it is given.
class AreaWatchingLeaf : public TestLeaf
{
public:
    // A null entry would mark a moment in which the leaf belonged to no area, even if it was given
    // one again straight afterwards.
    void onDockAreaChanged(DockComponent*, DockComponent* newArea) override
    {
        areas.push_back(newArea);
    }
    std::vector<DockComponent*> areas;
};

} // namespace

TEST_F(DockAreaTest, SideDropsWrapTheTargetInASplitter)
{
    struct Case
    {
        DockPosition position;
        // 0 means the dropped component ends up as the first pane, which holds for above and left;
        // 1 means the second.
        int droppedPane;
        // 1 stacks the panes one above the other and 2 sets them side by side.
        int orientation;
    };
    const Case cases[] = {
        {DockPosition::Above, 0, 1},
        {DockPosition::Left, 0, 2},
        {DockPosition::Right, 1, 2},
        {DockPosition::Below, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        auto target = make<AreaWatchingLeaf>();
        auto dropped = make<TestLeaf>();
        // Starting as floating makes the docked state checked below a result of the drop and not a
        // leftover.
        dropped->setState(DockState::Floating);
        area->setContent(target.get());
        // Forgets what attaching the target recorded, so the list covers the drop alone.
        target->areas.clear();

        // The content is the one component in the area, so a drop on the area wraps it: dropping
        // left gives a splitter with dropped first and target second.
        ASSERT_TRUE(area->add(dropped.get(), int(c.position)));
        DockSplitter* splitter = splitterOf(area->content());
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->orientation(), c.orientation);
        EXPECT_EQ(c.droppedPane == 0 ? splitter->first() : splitter->second(), dropped.get());
        EXPECT_EQ(c.droppedPane == 0 ? splitter->second() : splitter->first(), target.get());
        EXPECT_EQ(dropped->parent(), splitter);
        EXPECT_EQ(target->parent(), splitter);
        EXPECT_EQ(dropped->dockArea(), area.get());
        EXPECT_EQ(dropped->state(), DockState::Docked);
        EXPECT_EQ(DockComponent::selectedComponent(), dropped.get());
        // The target never leaves the area on its way into the splitter.
        EXPECT_EQ(std::count(target->areas.begin(), target->areas.end(), nullptr), 0);
        EXPECT_EQ(target->dockArea(), area.get());
    }
}

TEST_F(DockAreaTest, AWindowDockedAtAnEdgeOfTheAreaLeavesTheDockedWindowsTheirLengths)
{
    // A window docks beside the document with its own length (across the
    // area's width or down its height); a second window docks at an edge of
    // the whole area, on the first one's side or the other. The first window
    // keeps its length and the document gives up the room, whichever edge
    // of the first window's splitter moves.
    struct Case
    {
        const char* name;
        // The side of the document at which the first window docks; edge is then the side of the
        // whole area for the second.
        DockPosition beside;
        DockPosition edge;
    };
    const Case cases[] = {
        {"left of the document, then left of all", DockPosition::Left, DockPosition::Left},
        {"right of the document, then right of all", DockPosition::Right, DockPosition::Right},
        {"left of the document, then right of all", DockPosition::Left, DockPosition::Right},
        {"above the document, then above all", DockPosition::Above, DockPosition::Above},
        {"below the document, then below all", DockPosition::Below, DockPosition::Below},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new area of known size for each case, so no lengths carry over from the case before.
        area = AreaPtr(new WindowlessDockArea(1000, 800));
        const bool columns = c.beside == DockPosition::Left || c.beside == DockPosition::Right;
        // Measures along the axis the panes share: width when the windows stand left or right,
        // height when they lie above or below.
        const auto along = [columns](DockComponent& component) {
            return columns ? component.rect().width : component.rect().height;
        };
        // New docked windows come with their size set (the document's is
        // the area's).
        const auto window = [&](int length) {
            auto leaf = make<TestLeaf>();
            // The rectangle and the preferred length are set to agree. For 200 in columns the leaf
            // is 200 by 800; in rows it is 1000 by 200.
            leaf->setRect(0, 0, columns ? length : 1000, columns ? 800 : length,
                          DockLayoutMode::Layout);
            (columns ? leaf->geometry().horz : leaf->geometry().vert).best = length;
            return leaf;
        };
        LeafPtr document(new TestDocument);
        // The priority set here reaches the splitters once the constraints are gathered further
        // down, which has to happen before the second window docks.
        document->geometry().priority = 1;
        area->setContent(document.get());
        auto first = window(200);
        ASSERT_TRUE(dockAt(*area, first.get(), c.beside, document.get()));
        // The priorities gathered, as the area's layout pass does.
        area->content()->updateConstraints();
        ASSERT_EQ(along(*first), 200);
        // Taken with the first window already in place, so the room that window took does not
        // enter the comparison below.
        const int documentLength = along(*document);

        auto second = window(260);
        ASSERT_TRUE(area->add(second.get(), int(c.edge)));
        EXPECT_EQ(along(*second), 260);
        EXPECT_EQ(along(*first), 200);
        // The whole 260 comes out of the document. Had the first window shared the loss, it would
        // no longer measure 200.
        EXPECT_EQ(along(*document), documentLength - 260);

        // Closed again, the room goes back to the document.
        second->detach();
        // Removing the second window must undo its docking exactly: the 260 return to the document
        // and none of it goes to the first window.
        EXPECT_EQ(along(*first), 200);
        EXPECT_EQ(along(*document), documentLength);
    }
}

TEST_F(DockAreaTest, DropsBesideAComponentTakeItsStateExceptBesideADocument)
{
    // Gives the document class a kind of its own, so that the drop can tell it from a plain leaf.
    componentKinds().registerKind<TestDocument>(String("DockDocument"));
    struct Case
    {
        const char* name;
        LeafPtr target;
        DockState expected;
    };
    const Case cases[] = {
        {"window", make<TestLeaf>(), DockState::Floating},
        {"document", LeafPtr(new TestDocument), DockState::Docked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target sits in a sizer, not directly in the area, so the splitter has to take its
        // place inside that parent.
        auto sizer = make<txcore::testing::TestSizer>();
        area->setContent(sizer.get());
        ASSERT_TRUE(sizer->insertChild(c.target.get(), 0));
        // Both targets float. The window passes that state on to the dropped leaf, while beside
        // the document the leaf is docked all the same.
        c.target->setState(DockState::Floating);
        auto dropped = make<TestLeaf>();

        ASSERT_TRUE(dockAt(*area, dropped.get(), DockPosition::Below, c.target.get()));
        // The splitter stands at index 0, where the target was, and below puts the target first
        // and the dropped leaf second.
        DockSplitter* splitter = splitterOf(sizer->childAt(0));
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->parent(), sizer.get());
        EXPECT_EQ(splitter->first(), c.target.get());
        EXPECT_EQ(splitter->second(), dropped.get());
        EXPECT_EQ(dropped->state(), c.expected);
    }
}

TEST_F(DockAreaTest, DropsOntoAnEmptyAreaLeaveTheWindowAsContentAndCenterNeedsOne)
{
    auto window = make<TestLeaf>();
    window->setState(DockState::Floating);
    EXPECT_TRUE(area->queryDrop(int(DockPosition::Center), nullptr, nullptr));
    // The query for an empty area accepts the center alone, although add takes a side position as
    // well, as the loop below shows.
    EXPECT_FALSE(area->queryDrop(int(DockPosition::Left), nullptr, nullptr));

    // Onto an empty area the drop makes a splitter with the window as its
    // single pane; the disposal that ends the drop collapses it, so the
    // window itself becomes the content (a side drop alike).
    for (DockPosition position : {DockPosition::Left, DockPosition::Below, DockPosition::Center}) {
        SCOPED_TRACE(int(position));
        // Each round starts from an empty area and a floating window, so neither the content nor
        // the docked state can be left from the round before.
        area->setContent(nullptr);
        window->setState(DockState::Floating);
        ASSERT_TRUE(area->add(window.get(), int(position)));
        EXPECT_EQ(area->content(), window.get());
        EXPECT_EQ(window->parent(), area.get());
        EXPECT_EQ(window->dockArea(), area.get());
        EXPECT_EQ(window->state(), DockState::Docked);
        EXPECT_EQ(DockComponent::selectedComponent(), window.get());
    }

    OfferingSource source;
    auto second = make<TestLeaf>();
    source.offered.emplace_back(second.get());
    // The area has content now, so a drop at the center is refused.
    EXPECT_FALSE(area->dockComponents(&source, area.get(), int(DockPosition::Center)));
    // The refusal comes before the source is asked, so a source that makes its component on demand
    // makes none for nothing.
    EXPECT_EQ(source.asked, 0);
    EXPECT_EQ(area->content(), window.get());
    EXPECT_EQ(second->parent(), nullptr);
}

TEST_F(DockAreaTest, DropsThatCannotApplyAnswerFalseAndKeepTheTree)
{
    auto window = make<TestLeaf>();
    auto dead = make<TestLeaf>();
    // The address is kept for the last part of the test, where the leaf is offered and then
    // destroyed.
    DockComponent* deadRaw = dead.get();
    struct Case
    {
        const char* name;
        DockComponent* offered;
        DockComponent* target;
        DockPosition position;
        bool disposed; // the one-pane splitter left over is gone afterwards
    };
    const Case cases[] = {
        {"beside itself", window.get(), window.get(), DockPosition::Left, true},
        {"nothing offered", nullptr, nullptr, DockPosition::Left, false},
        {"no position", window.get(), nullptr, DockPosition::None, true},
        {"into the area", window.get(), nullptr, DockPosition::Into, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The content: a splitter that lost a pane and awaits its disposal.
        auto splitter = make<DockSplitter>();
        area->setContent(splitter.get());
        splitter->setContent(window.get());
        OfferingSource source;
        if (c.offered)
            source.offered.emplace_back(c.offered);
        // A null target in the table stands for the area itself.
        EXPECT_FALSE(
            area->dockComponents(&source, c.target ? c.target : area.get(), int(c.position)));
        // Once something is offered, the disposal at the end runs although the drop fails, and the
        // one-pane splitter gives way to its window. With nothing offered the call leaves earlier
        // and the splitter stays.
        if (c.disposed) {
            EXPECT_EQ(area->content(), window.get());
        } else {
            EXPECT_EQ(area->content(), splitter.get());
            EXPECT_EQ(splitter->first(), window.get());
        }
    }
    // The content beside itself.
    area->setContent(window.get());
    // The area's content is the window itself, so dropping it at the right would wrap it together
    // with itself; the answer is false and it stays attached.
    EXPECT_FALSE(area->add(window.get(), int(DockPosition::Right)));
    EXPECT_EQ(area->content(), window.get());

    // A component that died before the drop counts as none offered.
    OfferingSource source;
    // Offered while it still lives and destroyed on the next line; the entry does not keep it
    // alive. The splitter stays, exactly as in the case with nothing offered.
    source.offered.emplace_back(deadRaw);
    dead.reset();
    auto splitter = make<DockSplitter>();
    area->setContent(splitter.get());
    splitter->setContent(window.get());
    EXPECT_FALSE(area->dockComponents(&source, area.get(), int(DockPosition::Left)));
    EXPECT_EQ(area->content(), splitter.get());
}

TEST_F(DockAreaTest, DraggingAPaneOutOfATwoDockSplitterCollapsesIt)
{
    auto a = make<TestLeaf>();
    auto b = make<TestLeaf>();
    auto c = make<TestLeaf>();
    ASSERT_TRUE(area->add(a.get(), int(DockPosition::Center)));
    ASSERT_TRUE(area->add(b.get(), int(DockPosition::Right)));
    // Guarded, so that a splitter destroyed by a later drop would read as null and not as a stale
    // address.
    korr::GuardedPtr<DockComponent> first(area->content());
    ASSERT_NE(splitterOf(first.get()), nullptr);
    // Right of a gives (a | b), and below b then turns the second pane into a nested splitter: (a
    // | (b / c)).
    ASSERT_TRUE(dockAt(*area, c.get(), DockPosition::Below, b.get()));
    ASSERT_EQ(splitterOf(splitterOf(first.get())->second())->second(), c.get());

    // b leaves for a place beside a: its old splitter keeps one pane and
    // gives way to the new splitter.
    ASSERT_TRUE(dockAt(*area, b.get(), DockPosition::Left, a.get()));
    // Taking b out leaves c alone in the nested splitter, which collapses, while a's pane becomes
    // (b | a). The tree is now ((b | a) | c), with the same splitter at the top.
    DockSplitter* top = splitterOf(area->content());
    ASSERT_EQ(top, first.get());
    DockSplitter* left = splitterOf(top->first());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->first(), b.get());
    EXPECT_EQ(left->second(), a.get());
    EXPECT_EQ(top->second(), c.get());
    EXPECT_EQ(c->parent(), top);
}

TEST_F(DockAreaTest, DroppingAContainerIntoItsOwnPaneIsRefusedUnchanged)
{
    auto a = make<TestLeaf>();
    auto b = make<TestLeaf>();
    ASSERT_TRUE(area->add(a.get(), int(DockPosition::Center)));
    ASSERT_TRUE(area->add(b.get(), int(DockPosition::Right)));
    // An owning pointer, so the splitter would outlive a drop that detached it and the comparisons
    // below stay valid.
    DockComponentPtr splitter(area->content());
    try {
        // The new splitter would have to stand inside the one being dropped, so the drop throws
        // instead of answering false.
        dockAt(*area, splitter.get(), DockPosition::Left, a.get());
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), String("Can't set parent to a child"));
    }
    // The exception must arrive before anything is unhooked, or both panes would be lost to the
    // area.
    EXPECT_EQ(area->content(), splitter.get());
    EXPECT_EQ(a->parent(), splitter.get());
    EXPECT_EQ(b->parent(), splitter.get());
}

TEST_F(DockAreaTest, WithoutASplitterKindSideDropsAnswerFalse)
{
    // Puts a null creator under the splitter's name, so a side drop finds nothing to wrap the
    // target with.
    componentKinds().registerKind(typeid(void), String("DockSplitter"), nullptr);
    auto target = make<TestLeaf>();
    auto dropped = make<TestLeaf>();
    area->setContent(target.get());
    EXPECT_FALSE(area->add(dropped.get(), int(DockPosition::Left)));
    EXPECT_EQ(area->content(), target.get());
    EXPECT_EQ(dropped->parent(), nullptr);
    // Restores the kind for the tests that follow. The checks above do not stop the test when they
    // fail, so this line is still reached.
    componentKinds().registerKind<DockSplitter>(String("DockSplitter"));
}

TEST_F(DockAreaTest, DragWithoutAFrameShowsNothingAndDropsNothing)
{
    int trackers = 0;
    DockHooks hooks;
    // Counts how often a tracker is asked for and supplies none; the count has to stay 0 without a
    // frame.
    hooks.createDropTracker = [&trackers](DockComponent&) -> IDockDropTracker* {
        ++trackers;
        return nullptr;
    };
    area->setDockHooks(hooks);
    auto a = make<TestLeaf>();
    auto splitter = make<DockSplitter>();
    area->setContent(splitter.get());
    // A splitter with one pane is what a disposal would collapse, so it shows below which step of
    // the drag disposes and which does not.
    splitter->setContent(a.get());
    OfferingSource source;
    source.offered.emplace_back(a.get());
    korr::gui::wx::DragInfo info;
    info.source = &source;

    area->onDragStart(&info);
    area->onDragMove(&info);
    EXPECT_EQ(trackers, 0);
    EXPECT_EQ(DockArea::dragFrame(), nullptr);
    EXPECT_FALSE(area->onDragEnd(false, &info));
    // Ending the drag without a drop leaves the one-pane splitter in place; it is onDragFinished
    // that collapses it.
    EXPECT_EQ(area->content(), splitter.get());

    // The end of every drag disposes of empty containers and lays out.
    const int layouts = area->layoutCount();
    area->onDragFinished(true, &info);
    EXPECT_EQ(area->content(), a.get());
    EXPECT_GT(area->layoutCount(), layouts);
}

TEST_F(DockAreaTest, SidesFollowTheCentralComponentWhileItLives)
{
    auto document = make<TestLeaf>();
    auto tool = make<TestLeaf>();
    ASSERT_TRUE(area->add(document.get(), int(DockPosition::Center)));
    // Sides are worked out from where a component stands relative to this one, so it is set before
    // they are read.
    area->setCentralComponent(document.get());
    ASSERT_TRUE(area->add(tool.get(), int(DockPosition::Left)));
    EXPECT_EQ(area->centralComponent(), document.get());
    EXPECT_EQ(tool->dockSide(), 2);

    // A drop below the document's splitter puts the tool above or below it.
    auto bottom = make<TestLeaf>();
    // The tree is now ((tool | document) / bottom), so the side of bottom comes from the outer
    // splitter and is 4.
    ASSERT_TRUE(area->add(bottom.get(), int(DockPosition::Below)));
    EXPECT_EQ(bottom->dockSide(), 4);

    // The document's branch leaves the tree and the document dies with it.
    area->content()->replaceChild(splitterOf(area->content())->first(), nullptr);
    document.reset();
    // The area does not keep its central component alive: it reads as null once the last reference
    // is gone, and sides fall back to 0.
    EXPECT_EQ(area->centralComponent(), nullptr);
    EXPECT_EQ(bottom->dockSide(), 0);
}

TEST_F(DockAreaTest, DropsBesideAFloatingComponentKeepItFloatingAndTheContent)
{
    auto content = make<TestLeaf>();
    auto floating = make<TestLeaf>();
    auto dropped = make<TestLeaf>();
    area->setContent(content.get());
    area->floatingComponents().emplace_back(floating.get());
    // Insertion into the list sets no links, so the parent and the area are set by hand; the drop
    // reaches the list through them.
    floating->setParent(area.get());
    floating->setDockArea(area.get());

    ASSERT_TRUE(dockAt(*area, dropped.get(), DockPosition::Right, floating.get()));
    EXPECT_EQ(area->content(), content.get());
    ASSERT_EQ(area->floatingComponents().size(), 1u);
    // The splitter takes over the target's entry, so the list still has one entry, and the docked
    // content is not touched.
    DockSplitter* splitter = splitterOf(area->floatingComponents()[0].get());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->parent(), area.get());
    EXPECT_EQ(splitter->first(), floating.get());
    EXPECT_EQ(splitter->second(), dropped.get());
    EXPECT_EQ(dropped->dockArea(), area.get());
}

TEST_F(DockAreaTest, ComponentsThatOutliveTheirAreaFindNoParentWhileTheAreaGoes)
{
    // The properties panel is told about the area last, while the area is
    // half destroyed; components kept elsewhere must not lead back into it.
    struct Host : IDockPropertiesHost
    {
        std::vector<DockComponent*> survivors;
        std::vector<DockComponent*> parentsSeen;
        std::vector<DockComponent*> areasSeen;
        void forgetPropertiesOf(korr::IPropertyProvider*) override
        {
            for (DockComponent* survivor : survivors) {
                parentsSeen.push_back(survivor->parent());
                areasSeen.push_back(survivor->dockArea());
                // Lengths are measured in the area's units.
                survivor->unitContext();
                survivor->detach();
            }
        }
    } host;
    DockHooks hooks;
    hooks.propertiesHost = &host;
    area->setDockHooks(hooks);
    auto content = make<TestLeaf>();
    auto floating = make<TestLeaf>();
    area->setContent(content.get());
    area->floatingComponents().emplace_back(floating.get());
    floating->setParent(area.get());
    // A component only the area holds: it dies while the area is half gone.
    area->floatingComponents().emplace_back(make<TestLeaf>().get());
    area->floatingComponents().back()->setDockArea(area.get());
    ASSERT_EQ(content->parent(), area.get());
    ASSERT_EQ(floating->parent(), area.get());
    host.survivors = {content.get(), floating.get()};
    // Drops the last reference, so the area's destructor and the host's callbacks run within this
    // statement.
    area = nullptr;
    // The survivors go to the host too when they die: nothing more to see then.
    host.survivors.clear();
    // Both survivors are recorded on each callback, so two entries prove that one took place; on
    // empty lists the null checks below would pass unnoticed.
    ASSERT_GE(host.parentsSeen.size(), 2u);
    EXPECT_EQ(std::count(host.parentsSeen.begin(), host.parentsSeen.end(), nullptr),
              std::ptrdiff_t(host.parentsSeen.size()));
    EXPECT_EQ(std::count(host.areasSeen.begin(), host.areasSeen.end(), nullptr),
              std::ptrdiff_t(host.areasSeen.size()));
    EXPECT_EQ(content->parent(), nullptr);
    EXPECT_EQ(floating->parent(), nullptr);
}

// ---- what the source and the listeners do during a drop --------------------------

namespace {

// Whether every component below `component` is held by the component its
// parent link names.
bool linksHold(DockComponent* component)
{
    // Descends through the whole tree and stops at the first null child or wrong parent. A
    // component without children passes. For an area the floating components are checked too, as
    // they count among its children.
    for (int i = 0; i < component->childCount(); ++i) {
        DockComponent* child = component->childAt(i);
        if (!child || child->parent() != component || !linksHold(child))
            return false;
    }
    return true;
}

} // namespace

TEST_F(DockAreaTest, TargetThatLeavesWhileTheSourceIsAskedTakesNoDrop)
{
    // The target lies in a sizer, the area's content; asking the source
    // (one that makes its component, say) takes the target away.
    struct Case
    {
        const char* name;
        // The target comes by reference to the test's own pointer, so a case can release it and
        // not merely detach it.
        std::function<void(txcore::testing::TestSizer&, LeafPtr&)> whileAsked;
    };
    const Case cases[] = {
        {"the target is closed",
         [](txcore::testing::TestSizer&, LeafPtr& target) {
             // Detaching gives up the tree's hold and the next line the test's, so the target dies
             // while the drop is still under way.
             target->detach();
             target = nullptr;
         }},
        {"the target is taken out and kept",
         [](txcore::testing::TestSizer&, LeafPtr& target) { target->detach(); }},
        {"the target's container is closed", [this](txcore::testing::TestSizer&, LeafPtr&) {
             // The area holds the last reference to the sizer, so this destroys it; the target
             // lives on through the test's pointer.
             area->setContent(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sizer = make<txcore::testing::TestSizer>();
        LeafPtr target = make<TestLeaf>();
        area->setContent(sizer.get());
        ASSERT_TRUE(sizer->insertChild(target.get(), 0));
        // The owning pointer is given up next so that the area alone keeps the sizer. This address
        // is valid until the callback empties the area.
        txcore::testing::TestSizer* rawSizer = sizer.get();
        sizer = nullptr;
        auto dropped = make<TestLeaf>();
        OfferingSource source;
        source.offered.emplace_back(dropped.get());
        // Runs in the middle of dockComponents, after the target was named and before the dropped
        // leaf is placed.
        source.onAsked = [&] { c.whileAsked(*rawSizer, target); };

        EXPECT_FALSE(area->dockComponents(&source, target.get(), int(DockPosition::Right)));
        // A drop whose target has left must place the leaf nowhere, not fall back to another spot
        // in the area.
        EXPECT_EQ(dropped->parent(), nullptr);
        EXPECT_TRUE(linksHold(area.get()));
        // In the first case the callback has cleared this pointer, so there is nothing left to
        // ask.
        if (target) {
            EXPECT_EQ(target->parent(), nullptr);
        }
    }
}

TEST_F(DockAreaTest, ListenersThatLetGoOfTheAreaOrEmptyItDuringADropLeaveNoDanglingLinks)
{
    struct Case
    {
        const char* name;
        bool releaseArea;
    };
    for (const Case& c : {Case{"the area is let go", true}, Case{"the area is emptied", false}}) {
        SCOPED_TRACE(c.name);
        // The previous case may have destroyed the area, so each one begins with a new one.
        area = make<WindowlessDockArea>();
        auto target = make<TestLeaf>();
        auto dropped = make<TestLeaf>();
        area->setContent(target.get());
        korr::GuardedPtr<WindowlessDockArea> watched(area.get());
        bool once = false;
        area->layoutChanged().connect([&] {
            // Emptying the area announces a change itself and would call this listener again. The
            // exchange gives false the first time and true from then on, so the action happens
            // once.
            if (std::exchange(once, true))
                return;
            // Releases the area from within its own announcement, while the drop that caused it is
            // still running.
            if (c.releaseArea)
                area = nullptr;
            else
                area->setContent(nullptr);
        });

        OfferingSource source;
        source.offered.emplace_back(dropped.get());
        // Runs to its end on the area it began with.
        watched->dockComponents(&source, watched.get(), int(DockPosition::Left));
        // The area may live on until the drop returns but no longer: it must be gone when it was
        // released and still there when it was emptied.
        EXPECT_EQ(watched.get() == nullptr, c.releaseArea);
        // The leaf may end up with a parent or without one. If it names one, that parent must
        // really hold it.
        if (DockComponent* parent = dropped->parent()) {
            EXPECT_GE(parent->indexOf(dropped.get()), 0);
        }
        if (watched.get()) {
            EXPECT_TRUE(linksHold(watched.get()));
        }
    }
}

TEST_F(DockAreaTest, LayoutThatLetsGoOfAreasFindsTheRegistryWithoutThem)
{
    // A content whose layout closes areas: another one, or its own.
    class Closer : public TestLeaf
    {
    public:
        void layout() override
        {
            // The ordinary layout comes first; the areas are closed while the area's own pass is
            // still on the stack.
            TestLeaf::layout();
            if (close)
                close();
        }
        std::function<void()> close;
    };
    auto other = make<WindowlessDockArea>();
    // Kept for the comparison with the registry and never dereferenced, since the area is gone by
    // then.
    WindowlessDockArea* otherRaw = other.get();
    korr::GuardedPtr<WindowlessDockArea> watched(area.get());
    korr::RefCountedGuardedPtr<Closer> closer(new Closer);
    area->setContent(closer.get());
    // The second release destroys the very area whose layout is running, once that layout lets go
    // of it.
    closer->close = [&] {
        other = nullptr;
        area = nullptr;
    };
    closer->requestLayout();
    ASSERT_EQ(watched->queuedCalls(), 1u);
    // The queued call lays out the area, which lays out its content, which closes both areas. The
    // area must last until the call returns.
    watched->runQueuedCalls();
    EXPECT_FALSE(watched.get());
    const auto& areas = DockArea::registeredAreas();
    // The registry is read afresh after both areas closed, and neither the walk nor the list may
    // hold on to the other area.
    EXPECT_EQ(std::count(areas.begin(), areas.end(), otherRaw), 0);
    area = make<WindowlessDockArea>();
}

TEST_F(DockAreaTest, BinaryLayoutWithAHostileFloatingCountIsRefused)
{
    // An empty area's binary layout ends in the count of "floating".
    std::string bytes = binaryArea(*area);
    ASSERT_GE(bytes.size(), 4u);
    // Sets the final four bytes to all ones, a count of 4294967295 unsigned or -1 signed, with no
    // data behind it.
    for (std::size_t i = bytes.size() - 4; i < bytes.size(); ++i)
        bytes[i] = '\xff';
    auto read = make<WindowlessDockArea>();
    std::istringstream in(bytes);
    korr::Archive archive(in, korr::ArchiveRead);
    // The count has to be refused before the list is sized by it, and the list stays empty.
    EXPECT_THROW(read->serialize(archive), korr::Exception);
    EXPECT_TRUE(read->floatingComponents().empty());
}

TEST_F(DockAreaTest, ListenersThatLetGoOfTheAreaFindItWholeUntilTheOperationEnds)
{
    // A content whose layout announces a change, as containers do.
    class Announcing : public TestLeaf
    {
    public:
        void layout() override
        {
            TestLeaf::layout();
            // Announces while the area is still inside its layout, so a listener can release the
            // area from there.
            notifyLayoutChanged();
        }
    };
    struct Case
    {
        const char* name;
        std::function<void(WindowlessDockArea&)> operation;
    };
    const Case cases[] = {
        {"reading a layout",
         [](WindowlessDockArea& a) {
             // The text has a floating component after the content, so there is still something to
             // read once the new content has been announced and the area let go.
             readArea(a, String(R"(<area><component class="TestLeaf"/><floating>)"
                                R"(<component class="TestLeaf"/></floating></area>)"));
         }},
        {"clearing", [](WindowlessDockArea& a) { a.clear(); }},
        {"laying out", [](WindowlessDockArea& a) { a.setLayoutEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area = make<WindowlessDockArea>();
        // Layout is off so that attaching the content leaves one due; the last case needs it, as
        // enabling then runs it at once.
        area->setLayoutEnabled(false);
        area->setContent(make<Announcing>().get());
        korr::GuardedPtr<WindowlessDockArea> watched(area.get());
        // Connected after setContent, so the first announcement to release the area is the one
        // made by the operation under test.
        area->layoutChanged().connect([this] { area = nullptr; });
        // The area is passed by reference and nobody else owns it once the listener has run, so
        // the operation itself has to hold it until it returns.
        c.operation(*watched);
        EXPECT_FALSE(watched.get());
    }
    area = make<WindowlessDockArea>();
}
