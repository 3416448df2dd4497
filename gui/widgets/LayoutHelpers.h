#pragma once
// Small layout helpers used all over the program: one item expanding over a
// window (with a border or without), a row whose first window takes the
// extra width, a freeze that nests, moving a window out of its sizer to a
// new parent, and an ancestry test. Main thread only.
#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

class wxSizer;
class wxSizerItem;

namespace korr::gui::wx {

class BoxSizer;

// A new vertical wxBoxSizer installed on `window` (a previous sizer is
// deleted) holding `item` with proportion 1, wxEXPAND | wxALL and `border`;
// the sizer sets the window's size hints. Answers the sizer. A null item
// leaves the sizer empty.
wxSizer* setExpandingSizer(wxWindow* window, int border, wxSizerItem* item);
// The same for a sizer or a window, wrapped in a new item.
wxSizer* setExpandingSizer(wxWindow* window, int border, wxSizer* sizer);
wxSizer* setExpandingSizer(wxWindow* window, int border, wxWindow* child);
// As setExpandingSizer with wxEXPAND alone; the item's border is kept.
wxSizer* setExpandingSizerNoBorder(wxWindow* window, wxSizerItem* item);
wxSizer* setExpandingSizerNoBorder(wxWindow* window, wxSizer* sizer);

// Appends `item` to `sizer` with proportion 1, wxEXPAND | wxALL and `border`;
// answers `sizer`.
wxSizer* addExpanding(wxSizer* sizer, int border, wxSizerItem* item);

// A row (the default gap) of `first` (proportion 1, wxEXPAND) and `second`
// (proportion 0, wxEXPAND): the first takes all extra width.
BoxSizer* rowStretchFirst(wxWindow* first, wxWindow* second);

// Freezes the window for the scope unless it is null or already frozen, so
// nested scopes on one window freeze and thaw it once.
class ScopedFreeze
{
public:
    explicit ScopedFreeze(wxWindow* window);
    ~ScopedFreeze();
    ScopedFreeze(const ScopedFreeze&) = delete;
    ScopedFreeze& operator=(const ScopedFreeze&) = delete;

    // The window this scope froze (null when it froze none).
    wxWindow* held() const { return window_.get(); }

private:
    // A window deleted inside the scope is not thawed.
    wxWeakRef<wxWindow> window_;
};

// Moves `window` to `newParent`; when the parent changes, the window leaves
// its containing sizer first. Reparent is called in every case.
void reparentWindow(wxWindow* window, wxWindow* newParent);

// True when `window` is `ancestor` or lies inside it; false when either is
// null.
bool isSameOrInside(const wxWindow* ancestor, const wxWindow* window);

// Lays out `window`, then its parent and so on, stopping after the first
// top-level window or at the end of the chain (after a part was shown or
// hidden). A null window does nothing.
void relayoutUpwards(wxWindow* window);

} // namespace korr::gui::wx
