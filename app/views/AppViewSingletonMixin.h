#pragma once
// AppViewSingletonMixin<T>: the one process-wide instance of a view class
// that exists once (the docked tool panels). T derives from a view window
// (AppViewPanel) and from this mix-in. The first T built while none lives
// becomes the instance; its destruction clears it. A T built while the
// instance lives (a window that keeps a panel of its own) stays outside: it
// never replaces the instance, and its destruction leaves it alone.
//
// obtain(parent, ...) is the creation operation of the view registry and the
// main frame: it builds the instance under `parent` on the first request and
// hands the same one out afterwards, moved under `parent` when it is not
// already inside it (out of the old parent's sizer first): a page of the
// document panel asked for by the panel stays on its tab.
//
// Main thread only.
#include <utility>
#include <wx/window.h>

namespace korr::gui::wx {
// gui/widgets/LayoutHelpers.h (the whole header would bring its helpers
// into every panel's sources).
void reparentWindow(wxWindow* window, wxWindow* newParent);
} // namespace korr::gui::wx

namespace txcore {

template <class T>
class AppViewSingletonMixin
{
public:
    // The live instance, or null.
    static T* instance() { return instance_ ? static_cast<T*>(instance_) : nullptr; }

    // The live instance under `parent`; when there is none, a new
    // T(parent, arguments...).
    template <class... Arguments>
    static T* obtain(wxWindow* parent, Arguments&&... arguments)
    {
        if (T* live = instance()) {
            if (parent && !isInside(live, parent))
                korr::gui::wx::reparentWindow(live, parent);
            return live;
        }
        return new T(parent, std::forward<Arguments>(arguments)...);
    }

    // Whether `parent` is the window's parent or one of its ancestors.
    static bool isInside(const wxWindow* window, const wxWindow* parent)
    {
        for (const wxWindow* up = window->GetParent(); up; up = up->GetParent())
            if (up == parent)
                return true;
        return false;
    }

    AppViewSingletonMixin(const AppViewSingletonMixin&) = delete;
    AppViewSingletonMixin& operator=(const AppViewSingletonMixin&) = delete;

protected:
    // The mix-in is kept as itself: while the bases of T are built and
    // destroyed, the object is not a T yet (or any more).
    AppViewSingletonMixin()
    {
        if (!instance_)
            instance_ = this;
    }
    ~AppViewSingletonMixin()
    {
        if (instance_ == this)
            instance_ = nullptr;
    }

private:
    inline static AppViewSingletonMixin* instance_ = nullptr;
};

} // namespace txcore
