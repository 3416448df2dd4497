#pragma once
// AppViewWindow<P>: a view window, the toolkit panel P (korr::gui::wx::Panel
// or a class built on it) joined with the AppView mix-in. The window is the
// view's window and the panel's guarded-object part is the view's owner; the
// context-menu, settings-changed and the two dock events of the window reach
// the view's operations.
//
// Showing or hiding emits the view's shown signal with the same flag. The
// best size is the view's (when its best width is not negative). A size
// below the window's minimum is raised to the minimum, in each dimension in
// which neither the request nor the minimum is negative (-1 keeps the
// current value and passes through). While the view is not available
// (AppView::isAvailable) the window refuses the focus: for itself, from the
// keyboard and for its children, so that keyboard navigation passes it and
// its children by (on GTK from the next idle time on); otherwise the panel
// answers. The AppView part is destroyed before the panel part. The panel
// and the view each follow the focus through their own onFocusChanged (a
// view overrides onViewFocused, not onFocusChanged, which would override
// both).
//
// Main thread only.
#include "app/views/AppView.h"

#include <wx/app.h>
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
    bool AcceptsFocus() const override { return available() && P::AcceptsFocus(); }
    bool AcceptsFocusFromKeyboard() const override
    {
        return available() && P::AcceptsFocusFromKeyboard();
    }
    bool AcceptsFocusRecursively() const override
    {
        return available() && P::AcceptsFocusRecursively();
    }
    wxWindow* window() override { return this; }
    void OnInternalIdle() override
    {
        P::OnInternalIdle();
        refreshTabOrder();
    }

    // The size a request to set (width, height) gives with the minimum: each
    // dimension rises to the minimum when neither is negative.
    static wxSize applyMinimumSize(int width, int height, const wxSize& minimum)
    {
        if (width >= 0 && minimum.x >= 0 && width < minimum.x)
            width = minimum.x;
        if (height >= 0 && minimum.y >= 0 && height < minimum.y)
            height = minimum.y;
        return wxSize(width, height);
    }

protected:
    wxSize DoGetBestSize() const override
    {
        if (bestWidth() >= 0)
            return wxSize(bestWidth(), bestHeight());
        return P::DoGetBestSize();
    }
    void DoSetSize(int x, int y, int width, int height, int flags) override
    {
        const wxSize size = applyMinimumSize(width, height, P::GetMinSize());
        P::DoSetSize(x, y, size.x, size.y, flags);
    }

private:
    // The focus queries are const; the availability reads the page's lock.
    bool available() const { return const_cast<AppViewWindow*>(this)->isAvailable(); }

    // GTK moves the keyboard focus along a chain that the parent builds from
    // its children's answers, at its idle time after its children changed:
    // a change of the availability has the chain built again. Only a view
    // of interaction mode 1 can change it (and only it looks at its page).
    void refreshTabOrder()
    {
        if (interactionMode() != 1 && tabOrderAvailable_)
            return;
        const bool now = available();
        if (now == tabOrderAvailable_)
            return;
        tabOrderAvailable_ = now;
#ifdef __WXGTK__
        if (wxWindow* parent = P::GetParent()) {
            parent->m_dirtyTabOrder = true;
            wxWakeUpIdle();
        }
#endif
    }

    bool tabOrderAvailable_ = true;
};

} // namespace txcore
