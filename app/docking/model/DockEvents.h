#pragma once
// The five events through which a docked window talks to the views of its
// tabs, and the exchanges the docked window builds on them. A view answers
// by filling in fields of the event (or, for DockInsertEvent, by skipping
// it when it cannot take the drop); an event no handler processes keeps its
// initial values, so a query is refused and no drag data is made.
//
// The event types are new toolkit event types, allocated together the first
// time any of them is asked for, in this order: NotifyDockedWindowEvent,
// DockedWindowFlagsEvent, DockQueryEvent, DockSourceQueryEvent,
// DockInsertEvent. Nothing is allocated by a static initialiser.
//
// Every event is made with no event object and the identifier 0; Clone
// copies every field (a NotifyDockedWindowEvent's copy holds its own
// reference to the tab record).
//
// Main thread only; events are processed synchronously while the sender
// waits.
#include "app/docking/model/DockGeometry.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/docking/model/IDragResizable.h"
#include "core/foundation/base/GuardedObject.h"

#include <wx/event.h>

class wxDataObject;

namespace korr::gui::wx {
class IDragSource;
}

namespace txcore {

// The docked window kind lives with the windows.
class DockedWindow;
class DockedWindowTabList;
class IDragDockSource;

class NotifyDockedWindowEvent;
class DockedWindowFlagsEvent;
class DockQueryEvent;
class DockSourceQueryEvent;
class DockInsertEvent;

const wxEventTypeTag<NotifyDockedWindowEvent>& notifyDockedWindowEventType();
const wxEventTypeTag<DockedWindowFlagsEvent>& dockedWindowFlagsEventType();
const wxEventTypeTag<DockQueryEvent>& dockQueryEventType();
const wxEventTypeTag<DockSourceQueryEvent>& dockSourceQueryEventType();
const wxEventTypeTag<DockInsertEvent>& dockInsertEventType();

// The docked window now hosts the view of `tab`.
class NotifyDockedWindowEvent : public wxEvent
{
public:
    NotifyDockedWindowEvent(DockedWindow* window = nullptr, DockedWindowInfo* tabRecord = nullptr);
    wxEvent* Clone() const override { return new NotifyDockedWindowEvent(*this); }

    DockedWindow* dockedWindow;
    korr::RCPtr<DockedWindowInfo> tab;
};

// The caption, border or area flags of the docked window changed.
class DockedWindowFlagsEvent : public wxEvent
{
public:
    explicit DockedWindowFlagsEvent(DockedWindow* window = nullptr);
    wxEvent* Clone() const override { return new DockedWindowFlagsEvent(*this); }

    DockedWindow* dockedWindow;
};

// Would the view take what is dragged over it, and where is the hint shown
// (in the view's coordinates)?
class DockQueryEvent : public wxEvent
{
public:
    explicit DockQueryEvent(IDragDockSource* dragSource = nullptr);
    wxEvent* Clone() const override { return new DockQueryEvent(*this); }

    IDragDockSource* source;
    bool accepted = false;
    DockRect hintRect;
};

// Makes the drag data of a view's drag: the handler installs a factory that
// is called with its context.
using DockDragDataFactory = wxDataObject* (*)(void* context);

// The source of a drag asks its view: for the drag data, at the start of a
// drag (beginning) and after a drop (dropped, at dropPosition).
class DockSourceQueryEvent : public wxEvent
{
public:
    explicit DockSourceQueryEvent(IDragDockSource* dragSource = nullptr);
    wxEvent* Clone() const override { return new DockSourceQueryEvent(*this); }

    // The factory's result, or null when none was installed.
    wxDataObject* makeData() const;

    IDragDockSource* source;
    void* factoryContext = nullptr;
    DockDragDataFactory factory = nullptr;
    bool beginning = false;
    bool dropped = false;
    // A dock position value (DockPosition), 0 for none.
    int dropPosition = 0;
};

// The drop onto the view: a handler that cannot use the data skips the
// event; an event that stays unskipped counts as taken.
class DockInsertEvent : public wxEvent
{
public:
    explicit DockInsertEvent(korr::gui::wx::IDragSource* dragSource = nullptr);
    wxEvent* Clone() const override { return new DockInsertEvent(*this); }

    korr::gui::wx::IDragSource* source;
};

// Something that can start a docking drag.
class IDraggable
{
public:
    virtual ~IDraggable() = default;
    // With the mouse button at the point (screen coordinates).
    virtual void startDrag(int button, const wxPoint& point) = 0;
};

// ---- the exchanges of a docked window with the views of its tabs ----------

// Asks the tab's view whether it takes the drag (a drop `Into` the view);
// the hint rectangle is stored when it does. False without a tab.
bool queryViewDrop(DockedWindowInfo* tab, IDragDockSource* source, DockRect* hint);

// Hands the drop to the tab's view; false when the view skipped it or there
// is no tab.
bool dropIntoView(DockedWindowInfo* tab, IDragDockSource* source);

// The drag data of a docked window: only a window with exactly one tab asks
// that tab's view, through source->sendSourceQuery; null otherwise or when
// the view installed no factory.
wxDataObject* dockedWindowDragData(DockedWindowTabList& tabs, IDragDockSource* source);

// What a docked window's sendSourceQuery does: the single tab's view
// answers the query; with another number of tabs nothing happens.
void sendSourceQueryToSingleView(DockedWindowTabList& tabs, DockSourceQueryEvent& event);

} // namespace txcore
