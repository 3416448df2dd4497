#include "gui/widgets/NativeTheme.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"

#include <wx/gdicmn.h>
#include <wx/renderer.h>
#include <wx/window.h>

namespace korr::gui::wx {

bool nativeThemeActive()
{
    return !isCustomTheme();
}

void applyExplorerTheme(wxWindow*) {}

wxSize treeExpanderSize(wxWindow* window)
{
    if (nativeThemeActive() && window) {
        const wxSize native = wxRendererNative::Get().GetExpanderSize(window);
        if (native.x > 0)
            return native;
    }
    const int side = dpiPercent(window) * 10 / 100;
    return wxSize(side, side);
}

void drawTreeButton(wxWindow* window, wxDC& dc, const wxRect& rect, int flags)
{
    if (window)
        wxRendererNative::Get().DrawTreeItemButton(window, dc, rect, flags);
}

void refreshFrame(wxWindow* window)
{
    if (window)
        window->Refresh();
}

} // namespace korr::gui::wx
