#pragma once
// korr::gui::wx::TabPage: one page of a tab bar, tab control or tab sidebar:
// a window, or a sizer whose windows form the page. The null page is neither.
// Two pages are equal when both the kind and the pointer are.
class wxSizer;
class wxToolTip;
class wxWindow;

namespace korr::gui::wx {

class TabPage
{
public:
    TabPage() = default;
    static TabPage ofWindow(wxWindow* window) { return TabPage(true, window); }
    static TabPage ofSizer(wxSizer* sizer) { return TabPage(false, sizer); }

    bool isWindow() const { return isWindow_; }
    bool isNull() const { return pointer_ == nullptr; }
    // The window of a window page; null for a sizer page or the null page.
    wxWindow* window() const { return isWindow_ ? static_cast<wxWindow*>(pointer_) : nullptr; }
    // The sizer of a sizer page; else null.
    wxSizer* sizer() const { return isWindow_ ? nullptr : static_cast<wxSizer*>(pointer_); }

    // Whether `other` is this page or lies in it. A sizer page holds what is
    // found among its sizer's items, through nested sizers. A window page
    // holds the window and every window inside it, and a sizer that is the
    // window's containing sizer or whose containing window is the window or
    // lies inside it. The null page holds nothing and lies in none.
    bool contains(const TabPage& other) const;
    // Shows or hides the window, or every item of the sizer.
    void show(bool shown) const;
    // The window's tooltip; null for a sizer page or a window without one.
    wxToolTip* toolTip() const;

    friend bool operator==(const TabPage& a, const TabPage& b)
    {
        return a.isWindow_ == b.isWindow_ && a.pointer_ == b.pointer_;
    }
    friend bool operator!=(const TabPage& a, const TabPage& b) { return !(a == b); }

private:
    TabPage(bool isWindow, void* pointer) : isWindow_(pointer && isWindow), pointer_(pointer) {}

    bool isWindow_ = false;
    void* pointer_ = nullptr;
};

} // namespace korr::gui::wx
