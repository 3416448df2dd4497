#pragma once
// The kinds of layout model node, one for each kind of layout object
// reference and one placeholder; LayoutModel builds them (LayoutModel.h).
//
//   LayoutModelRoot               the main frame (its layout-model host)
//   LayoutModelNodeLoading        "Loading..." under a page not loaded yet
//   LayoutModelNodeTabGroup       a tab group of the frame's tab control
//   LayoutModelNodeWindow         any other window (normally a view)
//   LayoutModelNodeWorkPage       a work page, also a sidebar page
//   LayoutModelNodeGroupPanel     a group panel, on its inner page
//   LayoutModelNodeUserWizard     a user wizard, on its window
//   LayoutModelNodeUserWizardStep a step of a user wizard, on its window
//   LayoutModelNodeDockComponent  a dock component or a docked window
//   LayoutModelNodeTabsView       a tabs view (a tab sidebar used as a page)
//   LayoutModelNodeTabControl     a tab control used as a page
//
// Each holds its object weakly (windows through the GUI library's weak
// references, the rest through guarded pointers; the main frame counts as
// alive while the model that holds its host lives). Once the object is gone the
// node matches nothing and every operation does nothing. Main thread only.
#include "app/layout_model/LayoutModelNode.h"
#include "core/foundation/values/Uuid.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <string>

namespace korr::gui::wx {
class TabControl;
class TabSidebarView;
} // namespace korr::gui::wx

namespace txcore {

class AppView;
class DockArea;
class ILayoutModelHost;
class ILayoutUserWizard;

// The dock area whose window is the page; null for none.
DockArea* pageDockArea(wxWindow* page);
// The window as a view, or null.
AppView* viewOfWindow(wxWindow* window);

class LayoutModelRoot : public LayoutModelNode
{
public:
    LayoutModelRoot(ILayoutModelHost* host, LayoutModel* model);
    ~LayoutModelRoot() override;

    bool isSameObject(LayoutModelNode* other) override;
    void notifyChanged(LayoutModelNode* node) override;
    LayoutObjectRef objectRef() override;

    // The host while the model lives (the host outlives it), else null.
    ILayoutModelHost* host() const;
    LayoutModel* model() const;

private:
    ILayoutModelHost* host_;
    korr::GuardedPtr<LayoutModel> model_;
};

class LayoutModelNodeLoading : public LayoutModelNode
{
public:
    LayoutModelNodeLoading();
};

class LayoutModelNodeTabGroup : public LayoutModelNode
{
public:
    LayoutModelNodeTabGroup(korr::gui::wx::TabControl* control, const korr::Uuid& key);

    bool isSameObject(LayoutModelNode* other) override;
    void activate() override;
    // Deletes the group; its pages move to the end of the default group.
    void close() override;
    LayoutObjectRef objectRef() override;
    bool rename(const korr::String& name) override;
    bool renameChild(int index, const korr::String& name) override;

    korr::gui::wx::TabControl* tabControl() const { return control_.get(); }
    const korr::Uuid& key() const { return key_; }

private:
    // The control while the group is in it.
    korr::gui::wx::TabControl* liveControl() const;

    korr::GuardedPtr<korr::gui::wx::TabControl> control_;
    korr::Uuid key_;
};

class LayoutModelNodeWindow : public LayoutModelNode
{
public:
    explicit LayoutModelNodeWindow(wxWindow* window);

    bool isSameObject(LayoutModelNode* other) override;
    korr::gui::wx::TabPage tabPage() override;
    // A work page's dock area; a view's host.
    DockComponent* dockComponent() override;
    korr::IPropertyProvider* propertyProvider() override;
    void setHighlighted(bool on) override;
    void activate() override;
    void refresh() override;
    bool canDrag() override { return true; }
    void close() override;
    LayoutObjectRef objectRef() override;
    bool hasContextMenu() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

    wxWindow* window() const { return window_.get(); }

protected:
    wxWeakRef<wxWindow> window_;
};

class LayoutModelNodeWorkPage : public LayoutModelNodeWindow
{
public:
    // A page that is not loaded gets one "Loading..." child.
    explicit LayoutModelNodeWorkPage(wxWindow* page);

    korr::IPropertyProvider* propertyProvider() override;
    void loadContent() override;
    LayoutObjectRef objectRef() override;
    bool renameChild(int index, const korr::String& name) override;
    bool hasContextMenu() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    bool isPendingLoad() override;
};

class LayoutModelNodeGroupPanel : public LayoutModelNodeWorkPage
{
public:
    // On the group panel's inner page.
    explicit LayoutModelNodeGroupPanel(wxWindow* innerPage);

    korr::IPropertyProvider* propertyProvider() override;
    LayoutObjectRef objectRef() override;
    bool isSameObject(LayoutModelNode* other) override;

    // The panel that holds the page, or null.
    wxWindow* groupPanel() const;
};

class LayoutModelNodeUserWizard : public LayoutModelNodeWorkPage
{
public:
    explicit LayoutModelNodeUserWizard(ILayoutUserWizard* wizard);

    bool isSameObject(LayoutModelNode* other) override;
    LayoutObjectRef objectRef() override;
    // With a single step, renames the component of that step's page.
    bool renameChild(int index, const korr::String& name) override;

    // "Wizard: %0 (%1)": the wizard's title and script identifier.
    static korr::String nameOf(ILayoutUserWizard* wizard);

protected:
    korr::GuardedPtr<ILayoutUserWizard> wizard_;
};

class LayoutModelNodeUserWizardStep : public LayoutModelNodeWorkPage
{
public:
    LayoutModelNodeUserWizardStep(ILayoutUserWizard* wizard, int step);

    bool isSameObject(LayoutModelNode* other) override;
    LayoutObjectRef objectRef() override;
    // Renames the step's entry at the index.
    bool renameChild(int index, const korr::String& name) override;

    // "%0 (%1)": the step's title and identifier, the title alone without
    // an identifier; the first step is "Unpaged".
    static korr::String nameOf(ILayoutUserWizard* wizard, int step);

private:
    korr::GuardedPtr<ILayoutUserWizard> wizard_;
    int step_;
};

class LayoutModelNodeDockComponent : public LayoutModelNode
{
public:
    explicit LayoutModelNodeDockComponent(DockComponent* component);

    bool isSameObject(LayoutModelNode* other) override;
    korr::gui::wx::TabPage tabPage() override;
    DockComponent* dockComponent() override;
    korr::IPropertyProvider* propertyProvider() override;
    void setHighlighted(bool on) override;
    void activate() override;
    bool canDrag() override { return true; }
    void close() override;
    LayoutObjectRef objectRef() override;
    bool rename(const korr::String& name) override;
    bool renameChild(int index, const korr::String& name) override;
    bool hasContextMenu() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

    // The view of the docked window's active tab; null for other components.
    AppView* heldView() const;

private:
    korr::GuardedPtr<DockComponent> component_;
};

class LayoutModelNodeTabsView : public LayoutModelNode
{
public:
    explicit LayoutModelNodeTabsView(korr::gui::wx::TabSidebarView* view);

    bool isSameObject(LayoutModelNode* other) override;
    korr::gui::wx::TabPage tabPage() override;
    bool canDrag() override { return true; }
    void close() override;
    LayoutObjectRef objectRef() override;
    bool renameChild(int index, const korr::String& name) override;

private:
    korr::GuardedPtr<korr::gui::wx::TabSidebarView> view_;
};

class LayoutModelNodeTabControl : public LayoutModelNode
{
public:
    explicit LayoutModelNodeTabControl(korr::gui::wx::TabControl* control);

    bool isSameObject(LayoutModelNode* other) override;
    korr::gui::wx::TabPage tabPage() override;
    korr::IPropertyProvider* propertyProvider() override;
    bool canDrag() override { return true; }
    void close() override;
    LayoutObjectRef objectRef() override;
    bool renameChild(int index, const korr::String& name) override;

private:
    korr::GuardedPtr<korr::gui::wx::TabControl> control_;
};

} // namespace txcore
