#pragma once
// LayoutObjectRef: a tagged value that names one live object of the window
// layout: the main frame (its layout-model host), a work page, a dock
// component, a docked window, a tabs view, a tab control, a tab group of the
// frame's tab control (control and group key), any other window, a group
// panel, a user wizard or one step of a user wizard (wizard and step index).
//
// A reference is a plain value made while a tree is built or compared; it
// keeps nothing alive and its pointers are compared, never followed. Two
// references are equal when they have the same kind and the same value.
//
// The rules that name the object under a tab page or a dock component are
// here too. A group panel is the window whose view class is registered as
// "GroupPanel"; a tabs view is a tab sidebar used as a page; a work page is
// a window that is an IViewPage. Main thread only.
#include "core/foundation/values/Uuid.h"

#include <initializer_list>

class wxWindow;

namespace korr::gui::wx {
class TabControl;
class TabPage;
class TabSidebarView;
} // namespace korr::gui::wx

namespace txcore {

class DockComponent;
class ILayoutModelHost;
class ILayoutUserWizard;

class LayoutObjectRef
{
public:
    // The kinds in the order of their codes.
    enum class Kind : int
    {
        None = 0,
        MainFrame = 1,
        WorkPage = 2,
        DockComponent = 3,
        DockedWindow = 4,
        TabsView = 5,
        TabControl = 6,
        TabGroup = 7,
        Window = 8,
        GroupPanel = 9,
        UserWizard = 10,
        UserWizardStep = 11,
    };

    LayoutObjectRef() = default;

    static LayoutObjectRef mainFrame(ILayoutModelHost* host) { return {Kind::MainFrame, host}; }
    static LayoutObjectRef workPage(wxWindow* page) { return {Kind::WorkPage, page}; }
    static LayoutObjectRef dockComponent(DockComponent* component)
    {
        return {Kind::DockComponent, component};
    }
    static LayoutObjectRef dockedWindow(DockComponent* window) { return {Kind::DockedWindow, window}; }
    static LayoutObjectRef tabsView(korr::gui::wx::TabSidebarView* view) { return {Kind::TabsView, view}; }
    static LayoutObjectRef tabControl(korr::gui::wx::TabControl* control)
    {
        return {Kind::TabControl, control};
    }
    static LayoutObjectRef tabGroup(korr::gui::wx::TabControl* control, const korr::Uuid& key);
    static LayoutObjectRef window(wxWindow* window) { return {Kind::Window, window}; }
    static LayoutObjectRef groupPanel(wxWindow* panel) { return {Kind::GroupPanel, panel}; }
    static LayoutObjectRef userWizard(ILayoutUserWizard* wizard) { return {Kind::UserWizard, wizard}; }
    static LayoutObjectRef userWizardStep(ILayoutUserWizard* wizard, int step);

    // The object under a tab page: a tabs view (a sizer page), or by the
    // window rules. None for the null page and for other sizers.
    static LayoutObjectRef ofTabPage(const korr::gui::wx::TabPage& page);
    // A group panel, a work page, a tab control, else any window; none for
    // null.
    static LayoutObjectRef ofWindow(wxWindow* window);
    // A component that is not a docked window is a dock component; a docked
    // window whose only tab shows a group panel is that group panel; any
    // other docked window is a docked window. None for null.
    static LayoutObjectRef ofComponent(DockComponent* component);

    Kind kind() const { return kind_; }
    int code() const { return static_cast<int>(kind_); }
    bool isNone() const { return kind_ == Kind::None; }

    // The object's pointer for each kind; null when the reference is of
    // another kind.
    ILayoutModelHost* host() const { return objectAs<ILayoutModelHost>({Kind::MainFrame}); }
    wxWindow* windowPointer() const
    {
        return objectAs<wxWindow>({Kind::WorkPage, Kind::Window, Kind::GroupPanel});
    }
    DockComponent* component() const
    {
        return objectAs<DockComponent>({Kind::DockComponent, Kind::DockedWindow});
    }
    korr::gui::wx::TabSidebarView* tabsViewPointer() const
    {
        return objectAs<korr::gui::wx::TabSidebarView>({Kind::TabsView});
    }
    korr::gui::wx::TabControl* tabControlPointer() const
    {
        return objectAs<korr::gui::wx::TabControl>({Kind::TabControl, Kind::TabGroup});
    }
    ILayoutUserWizard* wizard() const
    {
        return objectAs<ILayoutUserWizard>({Kind::UserWizard, Kind::UserWizardStep});
    }
    const korr::Uuid& groupKey() const { return key_; }
    int step() const { return step_; }

    friend bool operator==(const LayoutObjectRef& a, const LayoutObjectRef& b);
    friend bool operator!=(const LayoutObjectRef& a, const LayoutObjectRef& b) { return !(a == b); }

private:
    LayoutObjectRef(Kind kind, const void* object)
        : kind_(object ? kind : Kind::None), object_(object)
    {}

    // The object as a T when the reference is of one of the kinds.
    template <typename T>
    T* objectAs(std::initializer_list<Kind> kinds) const
    {
        for (Kind k : kinds)
            if (kind_ == k)
                return static_cast<T*>(const_cast<void*>(object_));
        return nullptr;
    }

    Kind kind_ = Kind::None;
    const void* object_ = nullptr;
    korr::Uuid key_;
    int step_ = -1;
};

// Whether the window's view class is registered as "GroupPanel".
bool isGroupPanelWindow(wxWindow* window);
// The group panel's inner page: its first child window that is a work page;
// null for another window.
wxWindow* groupPanelInnerPage(wxWindow* groupPanel);
// The group panel that holds a page: the page itself or its parent window
// when that is a group panel; else null.
wxWindow* groupPanelOfPage(wxWindow* page);
// Whether the window is a work page (an IViewPage).
bool isWorkPageWindow(wxWindow* window);

} // namespace txcore
