#pragma once
// LayoutHierarchyPanel: the "Tab Windows" tool window, the whole window
// layout of the application as a tree (the layout model of the docking
// framework in a tree grid). Selecting nodes selects their windows in the
// workspace; a double click shows a node's window; expanding a page that
// has not read its layout yet reads it. The context menu offers the dock
// area's "Layout" commands (only for windows of one placed dock area),
// "Show", "Rename\tF2" and "Select Tab Icon" (one node; the icon only for a
// work page's tab, picked by the frame), "Delete" (asks first), "Move to
// Group" (page tabs) and "Refresh".
//
// Layout changes rebuild the tree once per main-loop turn however many
// arrive (rebuildModelLater); a rebuild keeps the selected nodes, the
// scroll position and the focus. The frame hands the panel its layout host
// (the main frame's tab groups and sidebars) and the window that had the
// focus; without a host the tree is empty. There is one panel per process
// ("LayoutHierarchy" and "LayoutHierarchyPanel" in the view registry).
//
// Drops follow the table of layoutDropAccepted; the moves themselves are
// the docking framework's. Main thread only.
#include "app/layout_model/LayoutObjectRef.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelSelection.h"
#include "gui/windows/TabPage.h"

#include <memory>
#include <vector>

namespace korr::gui::wx {
class TreeGridAuto;
}

namespace txcore {

class ILayoutModelHost;
class LayoutModel;
class LayoutModelNode;

// Whether an item of kind `dragged` may be dropped on a target of kind
// `target`. `componentAccepts`: the target dock component takes the window
// at that place; `wizardSteps`: the target wizard's step count;
// `hasTabPosition`: the dragged item sits in a tab container now.
struct LayoutDropQuery
{
    LayoutObjectRef::Kind target = LayoutObjectRef::Kind::None;
    LayoutObjectRef::Kind dragged = LayoutObjectRef::Kind::None;
    bool componentAccepts = false;
    int wizardSteps = 0;
    bool hasTabPosition = false;
};
bool layoutDropAccepted(const LayoutDropQuery& query);

class LayoutHierarchyPanel : public AppViewPanel
{
public:
    explicit LayoutHierarchyPanel(wxWindow* parent);
    ~LayoutHierarchyPanel() override;

    korr::gui::wx::TreeGridAuto* treeGrid() const { return treeGrid_; }
    LayoutModel* model() const { return model_.get(); }

    // The main frame the tree shows (null: an empty tree); a new host
    // builds the model afresh.
    void setModelHost(ILayoutModelHost* host);
    // Selects the node of the window (or of the nearest window around it
    // that has one), after bringing the tree up to date.
    void selectWindow(wxWindow* window);

    // One rebuild on the next main-loop turn, however often asked.
    void rebuildModelLater();
    bool rebuildPending() const { return rebuildPending_; }
    // The selected nodes' indexes in the layout model.
    korr::ModelSelection modelSelection() const;
    // Rebuilds when the layout changed since the tree was built, keeping
    // the selection, the scroll position and the focus.
    void rebuildIfChanged();
    int rebuildCount() const { return rebuilds_; }

    // The context menu's commands.
    void showCurrent();
    void renameCurrent();
    // The tab of the one selected work page (null otherwise, or when the
    // tab has gone); the frame's icon choice for it.
    korr::gui::wx::TabPage currentTabPage() const;
    void chooseCurrentTabIcon();
    // Asks first; true when the nodes were deleted.
    bool deleteSelected();
    void moveSelectedToGroup(int groupIndex);
    void refreshTree();

    // ---- AppView
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override {}
    void setPageBackground(const wxColour& colour) override {}
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::gui::wx::Icon icon() override;
    // With windows selected: the properties they share, edited in every one
    // of them at once (the same model while the selection's models stay);
    // else the panel's own.
    std::shared_ptr<korr::PropertyModel> propertyModel() override;

    korr::Signal<> selectionChanged;

private:
    struct SavedSelection
    {
        std::vector<LayoutObjectRef> refs;
        wxPoint scroll;
        bool focused = false;
    };
    void buildModel();
    void onSelection(const korr::ModelSelection& selection);
    void syncFromModel();
    SavedSelection rememberSelection() const;
    void restoreSelection(const SavedSelection& saved);
    std::vector<LayoutModelNode*> selectedNodes() const;
    // Expands the node's ancestors, outermost first.
    void expandTo(LayoutModelNode* node);

    korr::gui::wx::TreeGridAuto* treeGrid_ = nullptr;
    std::unique_ptr<LayoutModel> model_;
    ILayoutModelHost* host_ = nullptr;
    bool rebuildPending_ = false;
    bool syncSuppressed_ = false;
    int rebuilds_ = 0;
    // What the selected nodes stand for, as of the last selection change.
    std::vector<LayoutObjectRef> selectedRefs_;
    // The selected windows' models and what merges them.
    std::vector<std::shared_ptr<korr::PropertyModel>> propertySources_;
    std::shared_ptr<korr::PropertyModel> mergedProperties_;
    // Alive while the panel is: a posted rebuild of a dead panel does
    // nothing.
    std::shared_ptr<LayoutHierarchyPanel*> self_;
};

} // namespace txcore
