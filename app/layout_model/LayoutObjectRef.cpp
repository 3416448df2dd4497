#include "app/layout_model/LayoutObjectRef.h"

#include "app/docking/model/DockedWindow.h"
#include "app/views/IViewPage.h"
#include "app/views/ViewRegistry.h"
#include "gui/windows/TabControl.h"
#include "gui/windows/TabPage.h"
#include "gui/windows/TabSidebarView.h"

#include <wx/window.h>

namespace txcore {

using korr::gui::wx::TabControl;
using korr::gui::wx::TabPage;
using korr::gui::wx::TabSidebarView;

LayoutObjectRef LayoutObjectRef::mainFrame(ILayoutModelHost* host)
{
    return LayoutObjectRef(Kind::MainFrame, host);
}

LayoutObjectRef LayoutObjectRef::workPage(wxWindow* page)
{
    return LayoutObjectRef(Kind::WorkPage, page);
}

LayoutObjectRef LayoutObjectRef::dockComponent(DockComponent* component)
{
    return LayoutObjectRef(Kind::DockComponent, component);
}

LayoutObjectRef LayoutObjectRef::dockedWindow(DockComponent* window)
{
    return LayoutObjectRef(Kind::DockedWindow, window);
}

LayoutObjectRef LayoutObjectRef::tabsView(TabSidebarView* view)
{
    return LayoutObjectRef(Kind::TabsView, view);
}

LayoutObjectRef LayoutObjectRef::tabControl(TabControl* control)
{
    return LayoutObjectRef(Kind::TabControl, control);
}

LayoutObjectRef LayoutObjectRef::tabGroup(TabControl* control, const korr::Uuid& key)
{
    LayoutObjectRef ref(Kind::TabGroup, control);
    if (!ref.isNone())
        ref.key_ = key;
    return ref;
}

LayoutObjectRef LayoutObjectRef::window(wxWindow* window)
{
    return LayoutObjectRef(Kind::Window, window);
}

LayoutObjectRef LayoutObjectRef::groupPanel(wxWindow* panel)
{
    return LayoutObjectRef(Kind::GroupPanel, panel);
}

LayoutObjectRef LayoutObjectRef::userWizard(ILayoutUserWizard* wizard)
{
    return LayoutObjectRef(Kind::UserWizard, wizard);
}

LayoutObjectRef LayoutObjectRef::userWizardStep(ILayoutUserWizard* wizard, int step)
{
    LayoutObjectRef ref(Kind::UserWizardStep, wizard);
    if (!ref.isNone())
        ref.step_ = step;
    return ref;
}

LayoutObjectRef LayoutObjectRef::ofTabPage(const TabPage& page)
{
    if (page.isNull())
        return {};
    if (page.isWindow())
        return ofWindow(page.window());
    if (auto* view = dynamic_cast<TabSidebarView*>(page.sizer()))
        return tabsView(view);
    return {};
}

LayoutObjectRef LayoutObjectRef::ofWindow(wxWindow* w)
{
    if (!w)
        return {};
    if (isGroupPanelWindow(w))
        return groupPanel(w);
    if (isWorkPageWindow(w))
        return workPage(w);
    if (auto* control = dynamic_cast<TabControl*>(w))
        return tabControl(control);
    return window(w);
}

LayoutObjectRef LayoutObjectRef::ofComponent(DockComponent* component)
{
    if (!component)
        return {};
    auto* docked = dynamic_cast<DockedWindow*>(component->asDockedWindow());
    if (!docked)
        return component->asDockedWindow() ? dockedWindow(component) : dockComponent(component);
    const auto& tabs = docked->tabs().entries();
    if (tabs.size() == 1 && isGroupPanelWindow(tabs.front()->window()))
        return groupPanel(tabs.front()->window());
    return dockedWindow(component);
}

ILayoutModelHost* LayoutObjectRef::host() const
{
    return kind_ == Kind::MainFrame ? static_cast<ILayoutModelHost*>(const_cast<void*>(object_))
                                    : nullptr;
}

wxWindow* LayoutObjectRef::windowPointer() const
{
    switch (kind_) {
    case Kind::WorkPage:
    case Kind::Window:
    case Kind::GroupPanel:
        return static_cast<wxWindow*>(const_cast<void*>(object_));
    default:
        return nullptr;
    }
}

DockComponent* LayoutObjectRef::component() const
{
    return kind_ == Kind::DockComponent || kind_ == Kind::DockedWindow
               ? static_cast<DockComponent*>(const_cast<void*>(object_))
               : nullptr;
}

TabSidebarView* LayoutObjectRef::tabsViewPointer() const
{
    return kind_ == Kind::TabsView ? static_cast<TabSidebarView*>(const_cast<void*>(object_))
                                   : nullptr;
}

TabControl* LayoutObjectRef::tabControlPointer() const
{
    return kind_ == Kind::TabControl || kind_ == Kind::TabGroup
               ? static_cast<TabControl*>(const_cast<void*>(object_))
               : nullptr;
}

ILayoutUserWizard* LayoutObjectRef::wizard() const
{
    return kind_ == Kind::UserWizard || kind_ == Kind::UserWizardStep
               ? static_cast<ILayoutUserWizard*>(const_cast<void*>(object_))
               : nullptr;
}

bool operator==(const LayoutObjectRef& a, const LayoutObjectRef& b)
{
    if (a.kind_ != b.kind_ || a.object_ != b.object_)
        return false;
    if (a.kind_ == LayoutObjectRef::Kind::TabGroup)
        return a.key_ == b.key_;
    if (a.kind_ == LayoutObjectRef::Kind::UserWizardStep)
        return a.step_ == b.step_;
    return true;
}

bool isGroupPanelWindow(wxWindow* window)
{
    if (!window)
        return false;
    const korr::String name = korr::ViewRegistry::instance().nameOf(window);
    return !name.empty() && korr::lowerAscii(name) == korr::String("grouppanel");
}

wxWindow* groupPanelInnerPage(wxWindow* groupPanel)
{
    if (!isGroupPanelWindow(groupPanel))
        return nullptr;
    for (wxWindow* child : groupPanel->GetChildren())
        if (isWorkPageWindow(child))
            return child;
    return nullptr;
}

wxWindow* groupPanelOfPage(wxWindow* page)
{
    if (!page)
        return nullptr;
    if (isGroupPanelWindow(page))
        return page;
    wxWindow* parent = page->GetParent();
    return isGroupPanelWindow(parent) ? parent : nullptr;
}

bool isWorkPageWindow(wxWindow* window)
{
    return IViewPage::fromWindow(window) != nullptr;
}

} // namespace txcore
