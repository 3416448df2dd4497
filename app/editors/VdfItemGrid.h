#pragma once
// The grid of a definition-item list (options, parameters) and the view panel
// that hosts one. The grid is a tree grid over the list's model, so that rows
// with children (the parameter list's minimum and maximum rows) unfold under
// their row; the list's own rows are the model's top-level rows.
//
// VdfItemGridPanel is the base of the option and parameter list views: it
// owns its model (shared with the grid), routes the grid's activation to
// itemActivated, inserts items by name, keeps the model's session in step
// with the view's, repaints while live values arrive, and writes its items
// and the grid's column widths with the view. Main thread only.
#include "app/views/AppViewPanel.h"
#include "app/workspace/INameListView.h"
#include "app/workspace/grids/VdfItemGridModel.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/ComponentDragData.h"
#include "platform/hooks/GlobalHook.h"

#include <vector>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/timer.h>

namespace vellora {
class MetaObject;
}

namespace txcore {

// The names of definition items dragged between the lists.
using ComponentDragData = korr::gui::wx::ComponentDragData;

class AbstractVdfItemGrid : public korr::gui::wx::TreeGridAuto
{
public:
    // Row kinds.
    static constexpr int kOtherRow = 0;
    static constexpr int kOptionRow = 1;

    AbstractVdfItemGrid(wxWindow* parent, long windowStyle);

    VdfItemGridModel* itemModel() const;
    // The list row of a grid row: -1 for a child row or outside the list.
    int listRowOf(int gridRow) const;
    // The object of a grid row (null for child rows and empty rows).
    vellora::MetaObject* itemOfGridRow(int gridRow) const;
    // 1 for an option's row, 0 otherwise.
    int rowKind(int gridRow) const;
    // The selected list rows, ascending, without duplicates.
    std::vector<int> selectedListRows();

    // How the cells show values: 0 plain texts, 1 the list's own drawing.
    int displayMode() const { return displayMode_; }
    void setDisplayMode(int mode) { displayMode_ = mode; }

private:
    int displayMode_ = 0;
};

class VdfItemGrid : public AbstractVdfItemGrid
{
public:
    explicit VdfItemGrid(wxWindow* parent, long windowStyle = 0);
};

class VdfItemGridPanel : public AppViewPanel, public INameListView
{
public:
    VdfItemGridPanel(wxWindow* parent, const wxString& name, long style = wxTAB_TRAVERSAL);
    ~VdfItemGridPanel() override;

    VdfItemGrid* grid() const { return grid_; }
    VdfItemGridModel* model() const { return model_.get(); }
    // Shares the model with the grid and hands it the view's session.
    void setModel(VdfItemGridModel* model);
    void setCellRenderer(korr::ui::IGridCellRenderer* renderer);

    // The objects of the names (looked up in the session's definition,
    // unknown names skipped) set at `position` and after (-1: appended);
    // the number of rows added.
    int insertItemsByName(const std::vector<korr::String>& names, int position);
    int appendItemsByName(const std::vector<korr::String>& names) override
    {
        return insertItemsByName(names, -1);
    }
    // The objects of the selected rows.
    std::vector<vellora::MetaObject*> selectedItems();

    // The drag format of the panel's rows (null: its rows are not dragged).
    virtual const char* dragFormat() const { return nullptr; }
    // While the panel's own rows are being dragged.
    bool isDraggingOwnRows() const { return draggingOwnRows_; }

    // Runs the platform's drag-and-drop loop for a drag of the rows (the
    // data and the panel): the toolkit's by default; tests stand in for it.
    struct RowDragLoopTag;
    using RowDragLoopHook =
        korr::GlobalHook<RowDragLoopTag, wxDragResult(wxDataObject& data, wxWindow& from)>;

    // A grid row was activated; nothing here.
    virtual void itemActivated(const korr::ModelIndex& index);
    // Repaints the grid when the model marked itself for repainting (the
    // panel's timer calls it while live values arrive).
    void refreshIfDirty();

    // ---- AppView ----
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour& colour) override;
    void refresh() override;
    void selectAll() override;
    void selectNone() override;

protected:
    // A drag of the selected rows begins: true when the panel started a
    // drag of its own instead (nothing here).
    virtual bool startPanelDrag() { return false; }
    // The session the model takes from a view session.
    static korr::ISession* modelSession(IViewSession* session);

private:
    void dragSelection();

    bool draggingOwnRows_ = false;
    VdfItemGrid* grid_ = nullptr;
    korr::RCPtr<VdfItemGridModel> model_;
    wxTimer repaintTimer_;
};

} // namespace txcore
