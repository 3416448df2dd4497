#pragma once
// txcore::ViewsPanel: the view explorer ("View Explorer"), the tool panel
// that shows the session's catalogue of view items (ViewItemModel) as a tree
// and opens views from it on the current work page.
//
// Two tree grids share a splitter: the main grid shows the whole catalogue;
// the sub grid, shown in the split view, shows the children of the main
// grid's selection (an empty selection leaves it as it was, and switching
// the split off keeps its root). Enter (or keypad Enter) on a selection, or
// a double click on a row without children, opens the item on the current
// work page. Items that may be renamed get an in-place editor in the main
// grid. The expansion and selection of the main grid are kept per
// definition (ViewsExpandState.h): saved when the session changes and when
// the panel goes, restored after each session change, catalogue rebuild and
// change of the user-folder-only mode; without a file (or with one that
// does not read) the definition item, "Categorised" and "All" are expanded
// ("User" in the user-folder-only mode).
//
// Properties: "split_view" and "show_user_folder_only", then the selected
// item's own. The docked window's caption gets "Configure..." and the
// split toggle. The layout archive keeps the element "split" with the pane
// sizes "a" and "b" (-1: free), then the common view archive.
//
// Context menu: "Configure View Explorer...", the base entries, then for a
// selected item its object's script or log map editors, "Open in New Tab",
// "Add to Current Tab", the "Add" submenu (containers only), Cut, Copy,
// Paste, Delete, "Rena&me" and the display entries of its kind (tables two,
// maps four). The opening, adding, clipboard and drag operations are the
// item operations handed to the panel (IViewItemOperations.h): shown
// disabled until it has them.
//
// One panel per process: the view registry's creation hands out the live
// one (registerWorkspacePanels). Main thread only.
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "app/views/AppViewPanel.h"
#include "app/workspace/panels/ViewsExpandState.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelEditorFactory.h"
#include "core/models/model/ModelSelection.h"
#include "gui/grids/TreeGridAuto.h"

#include <memory>
#include <vector>
#include <wx/weakref.h>

namespace korr {
class ISession;
class ModelProxySubTree;
} // namespace korr

namespace korr::gui::wx {
class GridKbdFindController;
class Splitter;
} // namespace korr::gui::wx

namespace txcore {

class DockButton;
class IViewExplorer;
class IViewItemOperations;
class ViewItemModel;
class ViewsPanel;
class ViewsPanelConfigDialog;

// One of the explorer's two trees: the catalogue through a sub-tree proxy
// (whose root is the whole model until the main grid's selection sets it).
// The main grid's expansion is kept in the items; a grid of `ownExpansion`
// (the sub grid) keeps its own.
class ViewItemTreeGrid : public korr::gui::wx::TreeGridAuto
{
public:
    ViewItemTreeGrid(wxWindow* parent, ViewsPanel* panel, bool ownExpansion);
    ~ViewItemTreeGrid() override;

    ViewsPanel* panel() const { return panel_; }
    ViewItemModel* catalogue() const;
    korr::ModelProxySubTree& subTree() const { return *tree_; }
    // Shows the catalogue (null: nothing) from its root.
    void attachCatalogue(ViewItemModel* catalogue);
    // The item of an index of the grid's bound model, or null.
    AbstractViewItem* itemAt(const korr::ModelIndex& index) const;
    // The items of the selected rows, in row order.
    std::vector<AbstractViewItem*> selectedItems();
    // The catalogue index of the item, selected alone and scrolled to.
    void selectItem(AbstractViewItem* item);

    void onKeyDown(wxKeyEvent& event) override;

protected:
    void onDoubleClick(korr::gui::wx::GridCellEvent& event) override;

private:
    ViewsPanel* panel_;
    korr::GuardedPtr<ViewItemModel> catalogue_;
    korr::RCPtr<korr::ModelProxySubTree> tree_;
    std::unique_ptr<korr::gui::wx::GridKbdFindController> finder_;
};

class ViewsPanel : public AppViewPanel, public korr::ui::ModelEditorFactory
{
public:
    explicit ViewsPanel(wxWindow* parent);
    ~ViewsPanel() override;

    // ---- AppView ----
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void configure() override;
    void cut() override;
    void copy() override;
    void paste() override;
    bool deleteSelection() override;
    void setDockedWindow(DockedWindow* window, DockedWindowInfo* tab) override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

    // ---- the session and its catalogue ----
    // What setSession does with the session and its catalogue (the frame's
    // session keeps its own).
    void showSession(IViewSession* session, ViewItemModel* catalogue);
    // The session as the catalogue's entries see it, or null.
    korr::ISession* catalogueSession() const;
    ViewItemModel* catalogue() const { return catalogue_.get(); }
    // The panel as the configuration dialog sees it.
    IViewExplorer& explorer() const;

    // ---- split view and user-folder-only mode ----
    bool isSplit() const;
    void setSplit(bool on);
    bool showUserFolderOnly() const;
    void setShowUserFolderOnly(bool on);

    // ---- selection and opening ----
    // The items of whichever grid has the keyboard focus (main, else sub);
    // none when neither has it.
    std::vector<AbstractViewItem*> selectedItems() const;
    AbstractViewItem* selectedItem() const;
    // The item at an index of the grid's bound model, on the current page.
    void openItem(ViewItemTreeGrid& grid, const korr::ModelIndex& index);
    // Starts in-place editing of the main grid's current row when its item
    // may be renamed.
    void renameSelected();

    // ---- expansion state ----
    // The file of the session's definition; empty when there is none.
    korr::String expandStatePath(bool create) const;
    void saveExpandState();
    void restoreExpandState();
    // The main grid's rows as the state file keeps them, and back.
    ExpandState captureExpandState();
    void applyExpandState(const ExpandState& state);
    void applyDefaultExpansion();

    // ---- what the item operations work with ----
    void setItemOperations(IViewItemOperations* operations) { operations_ = operations; }
    IViewItemOperations* itemOperations() const { return operations_; }
    const ViewItemPtr& clipboard() const { return clipboard_; }
    void setClipboard(const ViewItemPtr& item) { clipboard_ = item; }

    ViewItemTreeGrid* mainGrid() const { return mainGrid_; }
    ViewItemTreeGrid* subGrid() const { return subGrid_; }
    korr::gui::wx::Splitter* splitter() const { return splitter_; }
    ViewsPanelConfigDialog* configDialog() const { return configDialog_.get(); }

    // ---- korr::ui::ModelEditorFactory: editors for renamable items only ----
    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::ui::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;
    void destroyEditor(wxWindow* editor, korr::Model& model, const korr::ModelIndex& index,
                       const korr::ui::ModelEditorStyle& style,
                       korr::ModelEditorHost* host) override;

private:
    class Explorer;
    class FunctionScript;

    void onMainSelectionChanged(const korr::ModelSelection& selection);
    void onSubSelectionChanged();
    void onUserFolderModeChanged(bool on);
    void scheduleProperties();
    void refreshProperties();
    void refreshConfigDialog();
    void closeConfigDialog();
    void detachCatalogue();
    void addDisplayEntries(korr::gui::wx::MenuPopup& menu, AbstractViewItem& item);
    void showDisplay(AbstractViewItem& item, CatalogueViewKind kind);
    void editFunctionObject(AbstractViewItem& item);

    std::shared_ptr<Explorer> explorer_;
    korr::GuardedPtr<ViewItemModel> catalogue_;
    ViewItemPtr clipboard_;
    wxWeakRef<ViewsPanelConfigDialog> configDialog_;
    korr::gui::wx::Splitter* splitter_ = nullptr;
    ViewItemTreeGrid* mainGrid_ = nullptr;
    ViewItemTreeGrid* subGrid_ = nullptr;
    IViewItemOperations* operations_ = nullptr;
    korr::RCPtr<DockButton> splitButton_;
    std::vector<std::unique_ptr<FunctionScript>> functionScripts_;
    std::vector<korr::SignalConnectionTemporary> catalogueConnections_;
    // The state file of the session the panel shows (saved on a change).
    bool restoring_ = false;
};

} // namespace txcore
