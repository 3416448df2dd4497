#include "app/docking/model/DockEvents.h"

#include "app/docking/model/DockedWindowTabList.h"
#include "app/docking/model/IDragDockSource.h"

namespace txcore {

namespace {

// The five types, allocated together on first use and in this order.
struct DockEventTypes
{
    wxEventTypeTag<NotifyDockedWindowEvent> notify;
    wxEventTypeTag<DockedWindowFlagsEvent> flags;
    wxEventTypeTag<DockQueryEvent> query;
    wxEventTypeTag<DockSourceQueryEvent> sourceQuery;
    wxEventTypeTag<DockInsertEvent> insert;
};

const DockEventTypes& dockEventTypes()
{
    // Braced initialisation runs in the order written.
    static const DockEventTypes types{
        wxEventTypeTag<NotifyDockedWindowEvent>(wxNewEventType()),
        wxEventTypeTag<DockedWindowFlagsEvent>(wxNewEventType()),
        wxEventTypeTag<DockQueryEvent>(wxNewEventType()),
        wxEventTypeTag<DockSourceQueryEvent>(wxNewEventType()),
        wxEventTypeTag<DockInsertEvent>(wxNewEventType()),
    };
    return types;
}

} // namespace

const wxEventTypeTag<NotifyDockedWindowEvent>& notifyDockedWindowEventType()
{
    return dockEventTypes().notify;
}

const wxEventTypeTag<DockedWindowFlagsEvent>& dockedWindowFlagsEventType()
{
    return dockEventTypes().flags;
}

const wxEventTypeTag<DockQueryEvent>& dockQueryEventType()
{
    return dockEventTypes().query;
}

const wxEventTypeTag<DockSourceQueryEvent>& dockSourceQueryEventType()
{
    return dockEventTypes().sourceQuery;
}

const wxEventTypeTag<DockInsertEvent>& dockInsertEventType()
{
    return dockEventTypes().insert;
}

NotifyDockedWindowEvent::NotifyDockedWindowEvent(DockedWindow* window, DockedWindowInfo* tabRecord)
    : wxEvent(0, notifyDockedWindowEventType()), dockedWindow(window), tab(tabRecord)
{}

DockedWindowFlagsEvent::DockedWindowFlagsEvent(DockedWindow* window)
    : wxEvent(0, dockedWindowFlagsEventType()), dockedWindow(window)
{}

DockQueryEvent::DockQueryEvent(IDragDockSource* dragSource)
    : wxEvent(0, dockQueryEventType()), source(dragSource)
{}

DockSourceQueryEvent::DockSourceQueryEvent(IDragDockSource* dragSource)
    : wxEvent(0, dockSourceQueryEventType()), source(dragSource)
{}

wxDataObject* DockSourceQueryEvent::makeData() const
{
    return factory ? factory(factoryContext) : nullptr;
}

DockInsertEvent::DockInsertEvent(korr::gui::wx::IDragSource* dragSource)
    : wxEvent(0, dockInsertEventType()), source(dragSource)
{}

// ---- exchanges ------------------------------------------------------------------

bool queryViewDrop(DockedWindowInfo* tab, IDragDockSource* source, DockRect* hint)
{
    if (!tab)
        return false;
    DockQueryEvent event(source);
    tab->handleDockQuery(event);
    if (event.accepted && hint)
        *hint = event.hintRect;
    return event.accepted;
}

bool dropIntoView(DockedWindowInfo* tab, IDragDockSource* source)
{
    if (!tab)
        return false;
    DockInsertEvent event(source);
    tab->handleDockInsert(event);
    return !event.GetSkipped();
}

void sendSourceQueryToSingleView(DockedWindowTabList& tabs, DockSourceQueryEvent& event)
{
    if (tabs.entries().size() == 1)
        tabs.entries().front()->handleSourceQuery(event);
}

wxDataObject* dockedWindowDragData(DockedWindowTabList& tabs, IDragDockSource* source)
{
    if (tabs.entries().size() != 1 || !source)
        return nullptr;
    DockSourceQueryEvent event(source);
    source->sendSourceQuery(event);
    return event.makeData();
}

} // namespace txcore
