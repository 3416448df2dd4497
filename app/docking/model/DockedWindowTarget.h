#pragma once
// How a tab of a docked window reaches its view. The docked window never
// touches a view itself: it asks the tab's target to show, size, focus or
// notify it. DockedWindowTargetWindow is the target of a plain view window;
// its event operations hand the event to the window's event handler, so the
// handlers the view has bound run.
//
// Layouts store a window target as the element "window" (the view's class
// and content, through the installed window archiver, under the archive's
// current parent window) and any other target as the element "target" with
// the attribute "class" naming a registered target kind. Reading a kind that
// is not registered gives no target; writing one throws
// korr::ArchiveException "Unrecognized type when writing, '%1'". No window
// archiver installed: reading a "window" gives no window and writing one
// leaves its element empty. No current parent window: reading or writing a
// "window" throws korr::Exception "serialize: invalid Window parent".
//
// Main thread only; the reference counts are atomic.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <wx/gdicmn.h>

#include <functional>
#include <map>
#include <typeindex>

class wxContextMenuEvent;
class wxWindow;

namespace korr {
class Archive;
}

namespace txcore {

class DockQueryEvent;
class DockSourceQueryEvent;
class DockInsertEvent;
class NotifyDockedWindowEvent;
class DockedWindowFlagsEvent;

class DockedWindowTarget : public korr::RCObject
{
public:
    // Both reach the same view.
    virtual bool isSameTarget(DockedWindowTarget* other) = 0;
    virtual void setFocus() = 0;
    virtual wxWindow* window() = 0;
    virtual void handleContextMenu(wxContextMenuEvent& event) = 0;
    virtual void handleDockQuery(DockQueryEvent& event) = 0;
    virtual void handleSourceQuery(DockSourceQueryEvent& event) = 0;
    virtual void handleDockInsert(DockInsertEvent& event) = 0;
    virtual void handleNotify(NotifyDockedWindowEvent& event) = 0;
    virtual void handleFlags(DockedWindowFlagsEvent& event) = 0;
    virtual void show(bool on) = 0;
    virtual wxSize minSize() = 0;
    virtual wxSize maxSize() = 0;
    virtual wxPoint position() = 0;
    virtual wxRect rect() = 0;
    // Values of -1 keep the current ones.
    virtual void setRect(const wxRect& rect) = 0;
    virtual void serialize(korr::Archive& archive) = 0;
};

using DockedWindowTargetPtr = korr::RCPtr<DockedWindowTarget>;

class DockedWindowTargetWindow : public DockedWindowTarget
{
public:
    explicit DockedWindowTargetWindow(wxWindow* view) : window_(view) {}

    bool isSameTarget(DockedWindowTarget* other) override;
    void setFocus() override;
    wxWindow* window() override { return window_; }
    void handleContextMenu(wxContextMenuEvent& event) override;
    void handleDockQuery(DockQueryEvent& event) override;
    void handleSourceQuery(DockSourceQueryEvent& event) override;
    void handleDockInsert(DockInsertEvent& event) override;
    void handleNotify(NotifyDockedWindowEvent& event) override;
    void handleFlags(DockedWindowFlagsEvent& event) override;
    void show(bool on) override;
    wxSize minSize() override;
    wxSize maxSize() override;
    wxPoint position() override;
    wxRect rect() override;
    void setRect(const wxRect& rect) override;
    // The element "window" of the window (see serializeWindowReference).
    void serialize(korr::Archive& archive) override;

private:
    wxWindow* window_;
};

// Reads or writes one view window (its class and content) under `parent`:
// what the view registry installs. Reading sets `window` to the created
// view, or leaves it null for a view that cannot be made. The archiver is
// the one a guard of WindowArchiverHook holds (start-up's holds the view
// registry's); without one no window is read or written.
struct WindowArchiverTag;
using WindowArchiverHook =
    korr::GlobalHook<WindowArchiverTag,
                     void(korr::Archive& archive, wxWindow*& window, wxWindow* parent)>;
using WindowArchiver = WindowArchiverHook::Value;

// The content of a "window" element (see the header comment).
void serializeWindowReference(korr::Archive& archive, wxWindow*& window);

using DockTargetFactory = std::function<DockedWindowTargetPtr()>;

// The kinds of target other than the window target, by name; empty in this
// program, but a layout may name one.
class DockTargetKindRegistry
{
public:
    void registerKind(std::type_index type, const korr::String& name, DockTargetFactory factory);
    // Empty when the target's run-time type is not registered.
    korr::String kindName(const DockedWindowTarget& target) const;
    DockedWindowTargetPtr createTarget(const korr::String& name) const;
    // The content of a "target" element: "class", then the target's own
    // serialize. Reading an unknown kind leaves `target` null.
    void serializeTarget(korr::Archive& archive, DockedWindowTargetPtr& target);

private:
    std::map<std::type_index, korr::String> names_;
    std::map<korr::String, DockTargetFactory> factories_;
};

DockTargetKindRegistry& dockTargetKinds();

} // namespace txcore
