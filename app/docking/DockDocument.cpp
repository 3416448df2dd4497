/*
 * Fits a window created elsewhere into a dock area's layout and hands it back at the end.
 * setDocument notes the window's parent, onDockAreaChanged moves the window under the area's own
 * window, and setRect and layout copy the computed geometry onto it. Both windows are held by weak
 * references, so methods fetch the document anew and check it for null before using it.
 */
#include "app/docking/DockDocument.h"

#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/docking/model/DockedWindowTarget.h"

namespace txcore {

using korr::String;

namespace {

// wxWidgets reports an unset extent as -1, so a negative value means no limit here and in
// maximumExtent.
std::int32_t minimumExtent(int extent)
{
    return extent < 0 ? 0 : extent;
}

std::int32_t maximumExtent(int extent)
{
    return extent < 0 ? kUnboundedExtent : extent;
}

} // namespace

DockDocument::DockDocument() = default;

DockDocument::DockDocument(wxWindow* document)
{
    setDocument(document);
}

DockDocument::~DockDocument()
{
    // Either reference reads null once its window is destroyed. A window still under its home
    // parent is left alone.
    wxWindow* window = document_.get();
    wxWindow* home = homeParent_.get();
    if (window && home && window->GetParent() != home)
        window->Reparent(home);
}

void DockDocument::setDocument(wxWindow* document)
{
    document_ = document;
    geometry().priority = 1;
    // Read now, because onDockAreaChanged may later move the window under the area.
    homeParent_ = document ? document->GetParent() : nullptr;
    if (document)
        document->Show();
    registerAsCentral(dockArea());
}

void DockDocument::registerAsCentral(DockComponent* area)
{
    // The cast also yields null for a null area, so a component not yet in an area registers
    // nothing; onDockAreaChanged does it later.
    if (auto* dockArea = dynamic_cast<DockArea*>(area))
        dockArea->setCentralComponent(this);
}

void DockDocument::serialize(korr::Archive& archive)
{
    serializeBase(archive);
    wxWindow* window = archive.loading() ? nullptr : document();
    if (!window && !archive.loading()) {
        // Without a document a text layout leaves the element out. A binary
        // one, which has no elements to leave out, holds the reference of no
        // view: an empty class name, read back as no window.
        if (!archiveKeepsNames(archive) && WindowArchiverHook::get()) {
            String none;
            transferDockAttribute(archive, L"class", none);
        }
        return;
    }
    {
        // The inner block closes the element before setDocument runs. On loading, window starts
        // null and is filled by serializeWindowReference; if it stays null, the present document
        // is kept.
        DockArchiveElement element(L"window", archive);
        if (!element)
            return;
        serializeWindowReference(archive, window);
    }
    if (archive.loading() && window)
        setDocument(window);
}

void DockDocument::updateConstraints()
{
    wxWindow* window = document();
    if (!window)
        return;
    const wxSize min = window->GetMinSize();
    const wxSize max = window->GetMaxSize();
    // Only the minimum grows: 100 becomes 102 with the marker, and an unset one becomes 2.
    const std::int32_t marker = secondMarker() ? 2 : 0;
    geometry().horz.min = minimumExtent(min.GetWidth()) + marker;
    geometry().vert.min = minimumExtent(min.GetHeight()) + marker;
    geometry().horz.max = maximumExtent(max.GetWidth());
    geometry().vert.max = maximumExtent(max.GetHeight());
}

void DockDocument::layout()
{
    wxWindow* window = document();
    if (!window)
        return;
    const AxisGeometry& h = geometry().horz;
    const AxisGeometry& v = geometry().vert;
    window->SetSize(h.position, v.position, h.size, v.size);
    window->Layout();
}

void DockDocument::setRect(double x, double y, double width, double height, DockLayoutMode mode)
{
    // layout reads geometry(), so the base class handles the rectangle first.
    DockComponent::setRect(x, y, width, height, mode);
    layout();
}

void DockDocument::onDockAreaChanged(DockComponent* oldArea, DockComponent* newArea)
{
    // On leaving an area the window stays under its current parent; the destructor takes it home.
    if (!newArea)
        return;
    wxWindow* window = document();
    wxWindow* areaWindow = newArea->window();
    if (window && areaWindow && window->GetParent() != areaWindow)
        window->Reparent(areaWindow);
    registerAsCentral(newArea);
}

bool DockDocument::queryDrop(int position, const korr::gui::wx::DragInfo*, DockRect*)
{
    // The drop rectangle is left untouched, even when the position is accepted.
    return position != int(DockPosition::Center) && position != int(DockPosition::Into);
}

bool DockDocument::drop(IDragDockSource* source, int position)
{
    IDockAreaHost* host = areaServices();
    return host ? host->dockComponents(source, this, position) : false;
}

void DockDocument::onVisibilityChanged(bool visible)
{
    if (wxWindow* window = document())
        window->Show(visible);
}

void DockDocument::select()
{
    DockComponent::select();
    if (wxWindow* window = document())
        window->SetFocus();
}

DockComponent* DockDocument::findWindowByTab(DockedWindowInfo* tab)
{
    wxWindow* window = document();
    if (tab && window && tab->window() == window)
        return this;
    return DockComponent::findWindowByTab(tab);
}

DockComponent* DockDocument::findByWindow(wxWindow* window)
{
    // Without the null check, a search for null would match a component that has no document.
    if (window && window == document())
        return this;
    return DockComponent::findByWindow(window);
}

} // namespace txcore
