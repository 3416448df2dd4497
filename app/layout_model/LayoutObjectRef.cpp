/*
 * Classifies tab pages, windows and dock components into tagged references and compares such
 * references. Window pages and single-tab docked windows share the group panel test, so a panel
 * gets the same reference from either route. The tests run from specific to general, with a plain
 * window as the last resort.
 */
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

LayoutObjectRef LayoutObjectRef::tabGroup(TabControl* control, const korr::Uuid& key)
{
    LayoutObjectRef ref(Kind::TabGroup, control);
    // A null control has already made the kind None, so the key stays default.
    if (!ref.isNone())
        ref.key_ = key;
    return ref;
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
    // Tested first, so a group panel that is also an IViewPage still counts as a group panel.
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
    // The size test also keeps front() off an empty list. With two tabs, one a group panel, the
    // result stays a docked window.
    if (tabs.size() == 1 && isGroupPanelWindow(tabs.front()->window()))
        return groupPanel(tabs.front()->window());
    return dockedWindow(component);
}

bool operator==(const LayoutObjectRef& a, const LayoutObjectRef& b)
{
    if (a.kind_ != b.kind_ || a.object_ != b.object_)
        return false;
    // Groups of one control share its pointer, so only the key tells them apart.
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
    // The name is lowercased first, so the literal must stay lowercase; "GROUPPANEL" matches too.
    return !name.empty() && korr::lowerAscii(name) == korr::String("grouppanel");
}

wxWindow* groupPanelInnerPage(wxWindow* groupPanel)
{
    if (!isGroupPanelWindow(groupPanel))
        return nullptr;
    // Looks at direct children only; a work page nested deeper is not found.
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
    // A top-level page has a null parent, which the test rejects.
    return isGroupPanelWindow(parent) ? parent : nullptr;
}

bool isWorkPageWindow(wxWindow* window)
{
    return IViewPage::fromWindow(window) != nullptr;
}

} // namespace txcore
