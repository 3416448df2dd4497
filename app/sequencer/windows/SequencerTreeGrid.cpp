#include "app/sequencer/windows/SequencerTreeGrid.h"

#include "app/sequencer/SequencerModel.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"

#include <set>

#include <wx/cursor.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::ModelIndex;

SeqGridRenderer::~SeqGridRenderer() = default;

void SeqGridRenderer::prepare(korr::ui::GridCellRenderInfo& context)
{
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
    // The Status column keeps the state colours on a selected row.
    if (info.column == 2)
        info.state &= ~korr::ui::kCellSelected;
    info.fillFromGrid();
}

SequencerTreeGrid::DropPlace SequencerTreeGrid::dropPlace(int top, int h, int y, bool container)
{
    if (container && top + h / 3 < y && y < top - 1 + (h - h / 3))
        return DropPlace::Into;
    return y < top + h / 2 ? DropPlace::Before : DropPlace::After;
}

SequencerTreeGrid::SequencerTreeGrid(wxWindow* parent)
    : gw::TreeGridAuto(parent, wxVSCROLL | wxHSCROLL | wxBORDER_THEME)
{
    dragStarted.connect(this, [this](gw::GridCellEvent& event) {
        wxMouseEvent* mouse = event.event;
        if (!mouse)
            return;
        const int button = mouse->LeftIsDown()     ? 1
                           : mouse->MiddleIsDown() ? 2
                           : mouse->RightIsDown()  ? 3
                                                   : 0;
        if (button)
            gw::beginDrag(this, button, ClientToScreen(mouse->GetPosition()), this);
    });
}

SequencerTreeGrid::~SequencerTreeGrid()
{
    if (isDragging())
        gw::DragEventHandler::instance().end(true);
}

void SequencerTreeGrid::setSequence(SequencerModel* model)
{
    sequence_ = model;
    setModel(model);
}

korr::ModelSelection SequencerTreeGrid::selectedSteps()
{
    std::set<int> rows;
    for (const ModelIndex& index : selection().indexes())
        if (index.isValid())
            rows.insert(index.row());
    korr::ModelSelection steps;
    for (int row : rows)
        if (const ModelIndex step = rootIndexOf(row, 0); step.isValid())
            steps.add(step);
    return steps;
}

void SequencerTreeGrid::selectSteps(const korr::ModelSelection& steps)
{
    setRootSelection(steps);
}

bool SequencerTreeGrid::inside(const wxPoint& client) const
{
    return wxRect(GetClientSize()).Contains(client);
}

void SequencerTreeGrid::dragOver(const wxPoint& client)
{
    dropTarget_ = ModelIndex();
    clearDropIndicators();
    if (!sequence_ || !inside(client)) {
        SetCursor(wxCursor(wxCURSOR_NO_ENTRY));
        return;
    }
    ModelIndex cell;
    SeqItem* item = nullptr;
    if (cellAtClientPoint(cell, client.x, client.y) && cell.isValid()) {
        dropTarget_ = rootIndexOf(cell.row(), 0);
        item = sequence_->item(dropTarget_);
    }
    if (item) {
        const wxRect rect = cellRectInViewport(cell.row(), 0);
        dropPlace_ = dropPlace(rect.y, rect.height, client.y, item->isContainer());
        const ModelIndex row = makeCellIndex(cell.row(), 0);
        if (dropPlace_ == DropPlace::Into)
            setDropOnto(row);
        else
            setDropInsert(row, dropPlace_ == DropPlace::Before);
    } else {
        dropTarget_ = ModelIndex();
    }
    SetCursor(wxCursor(wxCURSOR_RIGHT_ARROW));
}

void SequencerTreeGrid::dragLeave()
{
    dropTarget_ = ModelIndex();
    clearDropIndicators();
    SetCursor(wxCursor(wxCURSOR_ARROW));
}

bool SequencerTreeGrid::drop(const wxPoint& client)
{
    dragOver(client);
    const ModelIndex target = dropTarget_;
    const DropPlace place = dropPlace_;
    dragLeave();
    if (!sequence_ || !target.isValid() || dragged_.isEmpty())
        return false;
    const int mode = place == DropPlace::Into    ? SequencerModel::MoveInto
                     : place == DropPlace::After ? SequencerModel::MoveAfter
                                                 : SequencerModel::MoveBefore;
    korr::ModelSelection moved;
    if (!sequence_->moveItems(mode, target, dragged_, &moved))
        return false;
    selectSteps(moved);
    return true;
}

void SequencerTreeGrid::onDragStart(const gw::DragInfo*)
{
    dragged_ = selectedSteps();
}

void SequencerTreeGrid::onDragMove(const gw::DragInfo* info)
{
    // Only this grid's own drags come here.
    if (info)
        dragOver(ScreenToClient(info->position));
}

bool SequencerTreeGrid::onDragEnd(bool cancelled, const gw::DragInfo* info)
{
    if (cancelled || !info) {
        dragLeave();
        return false;
    }
    return drop(ScreenToClient(info->position));
}

void SequencerTreeGrid::onDragFinished(bool, const gw::DragInfo*)
{
    dragLeave();
    dragged_ = korr::ModelSelection();
}

} // namespace txcore
