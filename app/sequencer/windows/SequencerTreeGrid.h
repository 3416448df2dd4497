#pragma once
// The tree grid of a sequencer view: the steps of its model, reordered by
// dragging rows inside the grid (a drag from elsewhere never drops here).
// Over a step that takes children, the middle third of its row drops into
// it, as its last children; elsewhere the upper half drops before the row
// and the lower half after it. SeqGridRenderer draws the cells and keeps the
// Status column's state colours on selected rows. Main thread only.
#include "gui/grids/BasicGridCellRenderer.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"

#include "core/models/model/ModelSelection.h"

namespace txcore {

class SequencerModel;

class SeqGridRenderer : public korr::gui::wx::BasicGridCellRenderer
{
public:
    ~SeqGridRenderer() override;
    void prepare(korr::ui::GridCellRenderInfo& info) override;
};

class SequencerTreeGrid : public korr::gui::wx::TreeGridAuto,
                          public korr::gui::wx::IDragHandler,
                          public korr::gui::wx::IDragSource
{
public:
    enum class DropPlace
    {
        Before,
        After,
        Into,
    };
    // Where a drop at `y` lands on a row from `top` of height `h`.
    static DropPlace dropPlace(int top, int h, int y, bool container);

    explicit SequencerTreeGrid(wxWindow* parent);
    ~SequencerTreeGrid() override;

    void setSequence(SequencerModel* model);
    // The selected rows' steps as indexes of the sequence (column 0), in
    // row order; the grid's own selection is of whole rows.
    korr::ModelSelection selectedSteps();
    void selectSteps(const korr::ModelSelection& steps);
    SequencerModel* sequence() const { return sequence_; }

    // The drag's hooks, also the tests' way in (client coordinates).
    void dragOver(const wxPoint& client);
    bool drop(const wxPoint& client);
    void dragLeave();
    // The selection the drag carries.
    void setDraggedSelection(const korr::ModelSelection& selection) { dragged_ = selection; }

    // IDragHandler
    void onDragStart(const korr::gui::wx::DragInfo* info) override;
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override;
    void onDragFinished(bool notTaken, const korr::gui::wx::DragInfo* info) override;

private:
    bool inside(const wxPoint& client) const;

    SequencerModel* sequence_ = nullptr;
    korr::ModelSelection dragged_;
    // The drop the indicators show: a row's model index, and the place.
    korr::ModelIndex dropTarget_;
    DropPlace dropPlace_ = DropPlace::Before;
};

} // namespace txcore
