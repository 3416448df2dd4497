#pragma once
// AppViewWindow<P>: a view window, the toolkit panel P (korr::gui::wx::Panel
// or a class built on it) joined with the AppView mix-in. The window is the
// view's window and the panel's guarded-object part is the view's owner; the
// context-menu, settings-changed and the two dock events of the window reach
// the view's operations.
//
// Showing or hiding emits the view's shown signal with the same flag. The
// best size is the view's (when its best width is not negative). A size
// below the window's minimum is raised to the minimum, unless the request or
// the minimum is negative. A view window takes the focus even when it has
// focusable children. The AppView part is destroyed before the panel part.
// The panel and the view each follow the focus through their own
// onFocusChanged (a view overrides onViewFocused, not onFocusChanged, which
// would override both).
//
// Main thread only.
#include "app/views/AppView.h"

#include <wx/window.h>

namespace txcore {

template <class P>
class AppViewWindow : public P, public AppView
{
public:
    AppViewWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                  long style, const wxString& name)
        : P(parent, id, position, size, style, name),
          AppView(static_cast<wxWindow*>(this), static_cast<korr::GuardedObject*>(this))
    {
        bindWindowEvents();
    }

    bool Show(bool show = true) override
    {
        const bool result = P::Show(show);
        emitShown(show);
        return result;
    }
    bool AcceptsFocus() const override { return true; }
    wxWindow* window() override { return this; }

protected:
    wxSize DoGetBestSize() const override
    {
        if (bestWidth() >= 0)
            return wxSize(bestWidth(), bestHeight());
        return P::DoGetBestSize();
    }
    void DoSetSize(int x, int y, int width, int height, int flags) override
    {
        const wxSize minimum = P::GetMinSize();
        if (width >= 0 && minimum.x >= 0 && width < minimum.x)
            width = minimum.x;
        if (height >= 0 && minimum.y >= 0 && height < minimum.y)
            height = minimum.y;
        P::DoSetSize(x, y, width, height, flags);
    }
};

} // namespace txcore
