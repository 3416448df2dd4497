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
// focus; without a host the tree is empty. A change of a page's selection
// selects the rows of its windows. There is one panel per process
// ("LayoutHierarchy" and "LayoutHierarchyPanel" in the view registry).
//
// Dragging selected rows moves the first of them: as a dock component into a
// page, group panel, wizard step or dock component (at the row's place), or
// as a tab into a tab group of the main frame or to another place among the
// tabs of the tabs view or tab control that holds it. Drops follow the table
// of layoutDropAccepted and layoutDropPlace; the moves themselves are the
// docking framework's. Main thread only.
#include "app/layout_model/LayoutModelNode.h"
#include "app/layout_model/LayoutObjectRef.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelSelection.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"
#include "gui/windows/TabPage.h"

#include <memory>
#include <vector>

namespace korr::gui::wx {
class AutoScroller;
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

// Where a drop on a row goes, from the pointer's height `y` in a row of
// `height` pixels and the placements allowed there: the middle half of the
// row means into it, the upper half before it, else after it; into also
// takes the upper half when before is refused, and the lower half when after
// is; a refused placement gives way to an allowed one.
enum class LayoutDropPlace { None, Before, After, Into };
LayoutDropPlace layoutDropPlace(int height, int y, bool before, bool after, bool into);

class LayoutHierarchyPanel : public AppViewPanel,
                             public korr::gui::wx::IDragHandler,
                             public korr::gui::wx::IDragSource
{
public:
    explicit LayoutHierarchyPanel(wxWindow* parent);
    ~LayoutHierarchyPanel() override;

    korr::gui::wx::TreeGridAuto* treeGrid() const { return treeGrid_; }
    LayoutModel* model() const { return model_.get(); }

    // The main frame the tree shows (null: an empty tree); a new host
    // builds the model afresh. With a root, the tree is that object's
    // subtree alone (a wizard editor's page).
    void setModelHost(ILayoutModelHost* host, const LayoutObjectRef& root = {});
    const LayoutObjectRef& rootRef() const { return root_; }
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

    // ---- dragging windows to another place of the layout -----------------
    // What a drop at a screen point would do: the node the dragged item goes
    // into and its place among that node's children; no target when the
    // row refuses every placement.
    struct DropChoice
    {
        korr::GuardedPtr<LayoutModelNode> target;
        int position = -1;
        LayoutDropPlace place = LayoutDropPlace::None;
        // The row under the pointer, as the grid shows it.
        korr::ModelIndex row;
    };
    // Starts a drag of the selected nodes that can be dragged; false when
    // there are none or another drag runs.
    bool beginDragSelection(int button, const wxPoint& screenPosition);
    const std::vector<korr::GuardedPtr<LayoutModelNode>>& draggedNodes() const
    {
        return dragItems_;
    }
    DropChoice dropChoiceAt(const wxPoint& screenPosition);
    // Moves the first dragged item there; true when it moved (the tree is
    // then rebuilt keeping the selection).
    bool dropDragged(const DropChoice& choice);

    // ---- IDragHandler
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override;
    void onDragFinished(bool notTaken, const korr::gui::wx::DragInfo* info) override;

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

    // Whether the dragged item may go into `target` at `position`.
    bool dropAllowed(LayoutModelNode* target, int position) const;
    void markDrop(const DropChoice& choice);

    korr::gui::wx::TreeGridAuto* treeGrid_ = nullptr;
    std::vector<korr::GuardedPtr<LayoutModelNode>> dragItems_;
    DropChoice dropTarget_;
    std::unique_ptr<korr::gui::wx::AutoScroller> autoScroller_;
    std::unique_ptr<LayoutModel> model_;
    ILayoutModelHost* host_ = nullptr;
    LayoutObjectRef root_;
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
