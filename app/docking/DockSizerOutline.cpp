/*
 * Shows a red rectangle one pixel wide round a sizer by cutting a red panel down to its edges. The
 * sizer deals with a handle, made by the factory at the end, which converts positions and forwards
 * calls while the panel lives. The handle deletes itself in destroy() and destroyNow(), so it must
 * not be used after either.
 */
#include "app/docking/DockSizerOutline.h"

#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockSizer.h"
#include "app/docking/model/IDockAreaHost.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "platform/inputshape/InputShape.h"

#include <wx/weakref.h>

namespace txcore {

DockSizerOutline::DockSizerOutline(wxWindow* parent)
    : korr::gui::wx::Panel(parent, wxString("DockSizerOutline"), wxBORDER_NONE)
{
    SetBackgroundColour(wxColour(255, 0, 0));
    Bind(wxEVT_SIZE, &DockSizerOutline::onSize, this);
    // Any size event sent while the panel was being created came before the Bind, so the first
    // shape is set here.
    applyShape();
}

std::vector<wxRect> DockSizerOutline::edgeStrips(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // A 100 by 50 outline gives (0, 0, 100, 1), (0, 0, 1, 50), (99, 0, 1, 50) and (0, 49, 100, 1).
    // The strips overlap at the corners, which the union absorbs.
    return {
        wxRect(0, 0, width, 1),
        wxRect(0, 0, 1, height),
        wxRect(width - 1, 0, 1, height),
        wxRect(0, height - 1, width, 1),
    };
}

void DockSizerOutline::onSize(wxSizeEvent& event)
{
    applyShape();
    event.Skip();
}

void DockSizerOutline::applyShape()
{
    const wxSize size = GetSize();
    wxRegion region;
    std::vector<korr::platform::ShapeRect> rects;
    // The region kept for shape() and the rectangles given to the platform come from the same
    // strips, so the two cannot differ.
    for (const wxRect& strip : edgeStrips(size.x, size.y)) {
        region.Union(strip);
        rects.push_back({strip.x, strip.y, strip.width, strip.height});
    }
    shape_ = region;
    korr::platform::setWindowShape(GetHandle(), rects.data(), int(rects.size()));
}

namespace {

// The sizer's hold on its outline window. The window may die with the
// area's window first: the handle then does nothing.
class OutlineHandle : public IDockSizerOutline
{
public:
    OutlineHandle(DockSizer& sizer, DockSizerOutline* window) : sizer_(&sizer), window_(window) {}

    // Area coordinates become those of the area's window (a workspace
    // keeps room round its tree).
    void moveTo(int x, int y, int width, int height) override
    {
        DockSizerOutline* outline = window_.get();
        if (!outline)
            return;
        DockRect rect{x, y, width, height};
        // Without a living sizer, or a DockArea to convert by, the rectangle is used as given.
        if (DockComponent* sizer = sizer_.get())
            if (auto* area = dynamic_cast<DockArea*>(sizer->dockArea()))
                rect = area->areaToClient(rect);
        // A change of size raises the size event, which cuts the shape anew; a mere move keeps the
        // shape.
        outline->SetSize(rect.x, rect.y, rect.width, rect.height);
    }
    void raise() override
    {
        if (DockSizerOutline* outline = window_.get())
            outline->Raise();
    }
    void reparent(wxWindow* areaWindow) override
    {
        DockSizerOutline* outline = window_.get();
        if (outline && areaWindow && outline->GetParent() != areaWindow)
            outline->Reparent(areaWindow);
    }
    void show(bool on) override
    {
        if (DockSizerOutline* outline = window_.get())
            outline->Show(on);
    }
    wxWindow* window() override { return window_.get(); }
    void destroy() override
    {
        if (DockSizerOutline* outline = window_.get()) {
            // Hidden at once, so that no red frame lingers until the posted destruction runs.
            outline->Hide();
            // The window goes on a later turn: the deselection may come
            // from one of its own events.
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(
                [](const wxWeakRef<DockSizerOutline>& weak) {
                    // The message holds the panel weakly, as the area's window may have destroyed
                    // it before this turn comes.
                    if (DockSizerOutline* gone = weak.get())
                        gone->Destroy();
                },
                wxWeakRef<DockSizerOutline>(outline)));
        }
        delete this;
    }
    void destroyNow() override
    {
        // The panel goes within this call, so unlike destroy() it must not be reached from one of
        // the panel's own event handlers.
        if (DockSizerOutline* outline = window_.get())
            outline->Destroy();
        delete this;
    }

private:
    korr::GuardedPtr<DockComponent> sizer_;
    wxWeakRef<DockSizerOutline> window_;
};

} // namespace

void installDockSizerOutline(DockHooks& hooks)
{
    hooks.createSizerOutline = [](DockSizer& sizer) -> IDockSizerOutline* {
        IDockAreaHost* host = sizer.areaServices();
        wxWindow* areaWindow = host ? host->areaWindow() : nullptr;
        if (!areaWindow)
            return nullptr;
        // The panel belongs to the area's window as its child; the handle belongs to nobody but
        // itself and lives until destroy() or destroyNow().
        return new OutlineHandle(sizer, new DockSizerOutline(areaWindow));
    };
}

} // namespace txcore
