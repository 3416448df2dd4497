#pragma once
// DockDocument: the dock component that puts one plain window, the document
// window (the tab container of the work pages, for instance), straight into
// a dock area's layout, without the caption, border and tab strip of a
// docked window. The area remembers it as its central component; the
// workspace lays its tool windows out around it.
//
// The window is not owned: it belongs to its creator and outlives the
// component. When the component goes, the window returns to the parent it
// had when it was handed over, while that parent still exists; a window
// destroyed first is forgotten, never reached again.
//
// A document has no children, takes the extra room of a splitter (priority
// 1), and refuses drops at Center and Into: the four sides hand the drop to
// its area with the document as target. In a layout it is written as its
// common part and then its window as the element "window" (the view's class
// and content, through the installed window archiver); a text layout with no
// document leaves the element out, a binary one writes an empty class name
// (read back as no window). Without a window, layout, visibility and
// focus requests do nothing. No operation reports an error, apart from those
// of reading the window (see DockedWindowTarget.h).
//
// The kind's registry name is "DockDocument" (registerDockingViews,
// DockingViews.h). Main thread only.
#include "app/docking/model/DockComponent.h"

#include <wx/weakref.h>
#include <wx/window.h>

namespace txcore {

class DockDocument : public DockComponent
{
public:
    DockDocument();
    explicit DockDocument(wxWindow* document);
    // Puts the document back under its home parent while both exist.
    ~DockDocument() override;

    // Shows the window, remembers its parent as the home parent, raises the
    // component's priority to 1 and registers the component as its area's
    // central component.
    void setDocument(wxWindow* document);
    // Null without a document or once it was destroyed.
    wxWindow* document() const { return document_.get(); }
    wxWindow* homeParent() const { return homeParent_.get(); }

    // ---- DockComponent -----------------------------------------------------------
    void collectChildren(DockComponentRawList& list) override { list.clear(); }
    int childCount() override { return 0; }
    DockComponent* childAt(int) override { return nullptr; }
    void serialize(korr::Archive& archive) override;
    void notifyArea(wxEvent&) override {}
    // The window's minimum (plus 2 with the second marker) and maximum; an
    // unset minimum counts as 0 and an unset maximum as unbounded.
    void updateConstraints() override;
    void layout() override;
    void setRect(double x, double y, double width, double height, DockLayoutMode mode) override;
    void onDockAreaChanged(DockComponent* oldArea, DockComponent* newArea) override;
    void updateFlags() override {}
    void setContent(DockComponent*) override {}
    void replaceChild(DockComponent*, DockComponent*) override {}
    bool queryDrop(int position, const korr::gui::wx::DragInfo* drag, DockRect* rect) override;
    bool drop(IDragDockSource* source, int position) override;
    void gatherTabs(DockTabList&) override {}
    void onVisibilityChanged(bool visible) override;
    void select() override;
    DockComponent* findWindowByTab(DockedWindowInfo* tab) override;
    DockComponent* findByWindow(wxWindow* window) override;
    void setSecondMarker(bool) override {}
    wxWindow* window() override { return document(); }

private:
    void registerAsCentral(DockComponent* area);

    wxWeakRef<wxWindow> document_;
    wxWeakRef<wxWindow> homeParent_;
};

} // namespace txcore
