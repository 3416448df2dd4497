/*
 * Checks the docking events: their type numbers, their copying, and the helpers that send them to
 * the view behind a docked window's tab. A drop is first offered with a query that the view may
 * accept with a hint rectangle, then delivered with an insert event. Drag data goes the other way:
 * the helper asks the drag source, the source passes the query to its single tab's view, and the
 * factory that the view installs makes the data. FakeTarget stands in for the view and runs
 * whatever handlers a test gives it.
 */
#include "app/docking/model/DockEvents.h"

#include "app/docking/model/IDragDockSource.h"
#include "app/docking/model/testsupport/DockTabsTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dataobj.h>

#include <memory>

using namespace txcore;
using namespace txcore::testing;

namespace {

// Drag data that needs no clipboard formats.
class FakeData : public wxDataObject
{
public:
    // These overrides exist only because wxDataObject declares them pure virtual. The tests
    // compare the object's address and never read its contents.
    wxDataFormat GetPreferredFormat(Direction) const override { return wxDataFormat(); }
    size_t GetFormatCount(Direction) const override { return 0; }
    void GetAllFormats(wxDataFormat*, Direction) const override {}
    size_t GetDataSize(const wxDataFormat&) const override { return 0; }
    bool GetDataHere(const wxDataFormat&, void*) const override { return false; }
};

// A drag source whose sendSourceQuery passes the query to a docked window's
// tabs, as a docked window does.
class TabsSource : public IDragDockSource
{
public:
    explicit TabsSource(DockedWindowTabList& list) : tabs(list) {}
    void appendDraggedComponents(DockComponent*, bool, DockComponentList&) override {}
    wxWindow* beginDrag(DockComponent*) override { return nullptr; }
    void dragGeometry(ComponentGeometry&) override {}
    void sendSourceQuery(DockSourceQueryEvent& event) override
    {
        // Counted before the query is passed on, so a test can tell "the source was not asked"
        // from "the source was asked but no view answered".
        ++queries;
        sendSourceQueryToSingleView(tabs, event);
    }

    // A reference and not a copy: tabs appended after the source was built are seen too, and the
    // list must outlive the source.
    DockedWindowTabList& tabs;
    int queries = 0;
};

TEST(DockEvents, TypesAreAllocatedOnceInTheirOrder)
{
    const wxEventType notify = notifyDockedWindowEventType();
    // The types are consecutive numbers counted from the notify type, and asking for that one
    // again must not allocate a new one.
    EXPECT_EQ(dockedWindowFlagsEventType(), notify + 1);
    EXPECT_EQ(dockQueryEventType(), notify + 2);
    EXPECT_EQ(dockSourceQueryEventType(), notify + 3);
    EXPECT_EQ(dockInsertEventType(), notify + 4);
    EXPECT_EQ(notifyDockedWindowEventType(), notify);

    DockQueryEvent query;
    EXPECT_EQ(query.GetEventType(), dockQueryEventType());
    EXPECT_EQ(query.GetId(), 0);
    EXPECT_EQ(query.GetEventObject(), nullptr);
}

TEST(DockEvents, ClonesCopyEveryFieldAndHoldTheirOwnTab)
{
    DockedWindowInfoPtr tab = fakeTab("A");
    std::unique_ptr<wxEvent> clone;
    {
        NotifyDockedWindowEvent notify(nullptr, tab.get());
        // One reference is the test's and one the event's. The clone adds a third, and the
        // original gives its own back at the end of the block, so the clone must hold the tab by
        // itself.
        EXPECT_EQ(tab->refCount(), 2);
        clone.reset(notify.Clone());
        EXPECT_EQ(tab->refCount(), 3);
    }
    EXPECT_EQ(tab->refCount(), 2);
    EXPECT_EQ(static_cast<NotifyDockedWindowEvent&>(*clone).tab.get(), tab.get());
    clone.reset();
    EXPECT_EQ(tab->refCount(), 1);

    DockSourceQueryEvent query;
    query.beginning = true;
    query.dropped = true;
    query.dropPosition = 6;
    int context = 0;
    query.factoryContext = &context;
    // A lambda without captures converts to a plain function pointer. That is why factories can be
    // compared below, and why their data travels separately in factoryContext.
    query.factory = [](void*) -> wxDataObject* { return nullptr; };
    std::unique_ptr<wxEvent> copy(query.Clone());
    const auto& q = static_cast<DockSourceQueryEvent&>(*copy);
    EXPECT_TRUE(q.beginning && q.dropped);
    EXPECT_EQ(q.dropPosition, 6);
    EXPECT_EQ(q.factoryContext, &context);
    EXPECT_EQ(q.factory, query.factory);
    EXPECT_EQ(q.GetEventType(), dockSourceQueryEventType());

    DockQueryEvent hint;
    hint.accepted = true;
    hint.hintRect = DockRect{1, 2, 3, 4};
    std::unique_ptr<wxEvent> hintCopy(hint.Clone());
    EXPECT_TRUE(static_cast<DockQueryEvent&>(*hintCopy).accepted);
    EXPECT_EQ(static_cast<DockQueryEvent&>(*hintCopy).hintRect, (DockRect{1, 2, 3, 4}));
}

TEST(DockEvents, AViewAnswersTheDropQueryAndTheDrop)
{
    struct Case
    {
        const char* what;
        std::function<void(DockQueryEvent&)> onQuery;
        std::function<void(DockInsertEvent&)> onInsert;
        bool accepted;
        bool dropped;
    };
    // The query and the drop are judged differently: the query needs accepted to be set, while the
    // drop fails only for the view that skips the insert event.
    const Case cases[] = {
        {"no handler: refused, and the drop counts as taken", nullptr, nullptr, false, true},
        {"a view that does not know the data leaves accepted false", [](DockQueryEvent&) {},
         [](DockInsertEvent& e) { e.Skip(); }, false, false},
        {"a view that takes it",
         [](DockQueryEvent& e) {
             e.accepted = true;
             e.hintRect = DockRect{5, 6, 70, 80};
         },
         [](DockInsertEvent&) {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTarget* target = nullptr;
        DockedWindowInfoPtr tab = fakeTab("A", &target);
        target->onQuery = c.onQuery;
        target->onInsert = c.onInsert;
        DockedWindowTabList tabs;
        tabs.append(tab.get());
        TabsSource source(tabs);

        // A rectangle no view returns, so the check below shows that a refused query leaves the
        // caller's hint untouched.
        DockRect hint{-1, -1, -1, -1};
        EXPECT_EQ(queryViewDrop(tab.get(), &source, &hint), c.accepted);
        EXPECT_EQ(hint, c.accepted ? (DockRect{5, 6, 70, 80}) : (DockRect{-1, -1, -1, -1}));
        EXPECT_EQ(dropIntoView(tab.get(), &source), c.dropped);
    }
    // A null tab is refused by both helpers, even without a source or a hint.
    EXPECT_FALSE(queryViewDrop(nullptr, nullptr, nullptr));
    EXPECT_FALSE(dropIntoView(nullptr, nullptr));
}

TEST(DockEvents, DragDataComesOnlyFromTheSingleViewOfAWindow)
{
    FakeData data;
    const auto installFactory = [&data](DockSourceQueryEvent& e) {
        e.factoryContext = &data;
        e.factory = [](void* context) -> wxDataObject* { return static_cast<FakeData*>(context); };
    };

    FakeTarget* first = nullptr;
    DockedWindowTabList tabs;
    // The pointer returned by fakeTab goes away at the end of this statement. The list's reference
    // keeps the tab alive, and `first` is used on that basis.
    tabs.append(fakeTab("A", &first).get());
    first->onSourceQuery = installFactory;
    TabsSource source(tabs);
    // The pointer handed back is the local object itself, so it is only compared and never
    // deleted.
    EXPECT_EQ(dockedWindowDragData(tabs, &source), &data);
    EXPECT_EQ(first->events, std::vector<std::string>{"source"});

    // A view that installs no factory makes no data.
    first->onSourceQuery = nullptr;
    EXPECT_EQ(dockedWindowDragData(tabs, &source), nullptr);

    // Two tabs: nobody is asked.
    FakeTarget* second = nullptr;
    tabs.append(fakeTab("B", &second).get());
    second->onSourceQuery = installFactory;
    first->events.clear();
    // The two calls above went through the source, so the counter starts again for the case with
    // two tabs.
    source.queries = 0;
    EXPECT_EQ(dockedWindowDragData(tabs, &source), nullptr);
    EXPECT_EQ(source.queries, 0);
    // Sends the query past dockedWindowDragData, to show that the helper itself also refuses a
    // list with two tabs. The event then has no factory, and makeData gives null.
    DockSourceQueryEvent direct(&source);
    sendSourceQueryToSingleView(tabs, direct);
    EXPECT_TRUE(first->events.empty());
    EXPECT_TRUE(second->events.empty());
    EXPECT_EQ(direct.makeData(), nullptr);
}

} // namespace
