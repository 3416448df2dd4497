#include "gui/grids/AbstractModelGrid.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/Model.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/axes/GridAxis.h"

#include <algorithm>
#include <cmath>
#include <wx/event.h>

namespace korr::gui::wx {

namespace {

// The header view as the grid's column header: the grid passes it the
// column widths, its place and the horizontal scroll offset.
class HeaderViewColumnHeader : public GridHeader
{
public:
    explicit HeaderViewColumnHeader(HeaderView* view) : view_(view) {}

    wxWindow* window() override { return view_.get(); }
    void setModel(Model* model) override
    {
        if (HeaderView* view = view_.get())
            view->setModel(model);
    }
    int side() const override { return wxHORIZONTAL; }
    wxSize bestSize() override
    {
        HeaderView* view = view_.get();
        return view ? view->GetBestSize() : wxSize();
    }
    int count() override
    {
        HeaderView* view = view_.get();
        return view ? view->itemCount() : 0;
    }
    void setCellSize(int index, float size) override
    {
        if (HeaderView* view = view_.get())
            view->setColumnWidth(index, static_cast<int>(size));
    }
    void setSize(float size) override
    {
        if (HeaderView* view = view_.get())
            for (int i = 0; i < view->itemCount(); ++i)
                view->setColumnWidth(i, static_cast<int>(size));
    }
    void setRect(const wxRect& rect) override
    {
        if (HeaderView* view = view_.get())
            view->SetSize(rect);
    }
    void setScrollOffset(int pixels) override
    {
        if (HeaderView* view = view_.get())
            view->setScrollOffset(pixels);
    }

private:
    GuardedPtr<HeaderView> view_;
};

} // namespace

AbstractModelGrid::AbstractModelGrid(wxWindow* parent, long windowStyle)
    : AbstractGrid(parent, nullptr, nullptr, windowStyle)
{
    setSelectionUnit(1);
    setDefaultVerticalAlignmentCentred();
}

AbstractModelGrid::~AbstractModelGrid()
{
    modelConnection_.disconnect();
}

void AbstractModelGrid::setModel(Model* model)
{
    modelConnection_.disconnect();
    model_ = model;
    if (model)
        modelConnection_ =
            model->changed.connect(this, [this](const ModelSelection& selection, const Model*) {
                onModelReset(selection);
            });
    if (header_)
        header_->setModel(model);
    onModelShapeChanged();
}

Model* AbstractModelGrid::model()
{
    return model_.get();
}

Model* AbstractModelGrid::model() const
{
    return model_.get();
}

void AbstractModelGrid::onModelReset(const ModelSelection& changed)
{
    if (changed.isEmpty()) {
        onModelShapeChanged();
        return;
    }
    // Only the changed cells are drawn again.
    onModelChanged(changed);
}

void AbstractModelGrid::onModelShapeChanged()
{
    Model* shown = model_.get();
    const int rows = shown ? shown->rowCount() : 0;
    const int columns = shown ? shown->columnCount() : 0;
    stepFreeze(true);
    setColumnCount(columns);
    setRowCount(rows);
    stepFreeze(false);
    // The current cell and the selected rows stay where they still exist.
    ModelSelection kept;
    if (shown)
        for (int row : selection_.sortedRows())
            if (row < rows)
                kept.add(shown->index(row, 0));
    if (currentRow_ >= rows || currentColumn_ >= columns || !shown) {
        currentRow_ = -1;
        currentColumn_ = -1;
    }
    if (shown && currentRow_ >= 0) {
        const ModelIndex current = shown->index(currentRow_, std::max(0, currentColumn_));
        kept.setAnchorAndCurrent(current, current);
    }
    selection_ = kept;
    if (header_)
        header_->Refresh();
    relayout();
}

const ModelSelection& AbstractModelGrid::selection()
{
    return selection_;
}

void AbstractModelGrid::setCurrent(int row, int column)
{
    Model* shown = model_.get();
    ModelSelection selected;
    if (shown && row >= 0 && row < shown->rowCount()) {
        column = std::clamp(column, 0, std::max(0, shown->columnCount() - 1));
        selected.add(shown->index(row, 0));
        const ModelIndex current = shown->index(row, column);
        selected.setAnchorAndCurrent(current, current);
        currentRow_ = row;
        currentColumn_ = column;
    } else {
        currentRow_ = -1;
        currentColumn_ = -1;
    }
    selection_ = selected;
    invalidateLayout();
    selectionChanged.emit(selection_);
}

void AbstractModelGrid::selectRow(int row)
{
    setCurrent(row, std::max(0, currentColumn_));
}

void AbstractModelGrid::setSelection(const ModelSelection& selection)
{
    Model* shown = model_.get();
    const ModelIndex current =
        selection.current().isValid() ? selection.current() : selection.first();
    if (!shown || !current.isValid()) {
        setCurrent(-1, -1);
        return;
    }
    setCurrent(current.row(), current.column());
}

void AbstractModelGrid::clearSelection()
{
    if (selection_.isEmpty() && currentRow_ < 0)
        return;
    setCurrent(-1, -1);
}

bool AbstractModelGrid::isSelected(int row, int)
{
    for (int selected : selection_.sortedRows())
        if (selected == row)
            return true;
    return false;
}

int AbstractModelGrid::cellState(int row, int column)
{
    int state = AbstractGrid::cellState(row, column);
    if (isSelected(row, column))
        state |= ui::kCellSelected;
    if (row == currentRow_ && column == currentColumn_)
        state |= ui::kCellCurrent;
    return state;
}

String AbstractModelGrid::cellText(int row, int column)
{
    Model* shown = model_.get();
    if (!shown || row < 0 || column < 0 || row >= shown->rowCount() ||
        column >= shown->columnCount())
        return String();
    return shown->text(shown->index(row, column), DisplayRole);
}

ModelIndex AbstractModelGrid::makeCellIndex(int row, int column)
{
    Model* shown = model_.get();
    return shown ? shown->index(row, column) : AbstractGrid::makeCellIndex(row, column);
}

void AbstractModelGrid::cellColours(const GridCellRenderInfo& info, wxColour& background,
                                    wxColour& text)
{
    AbstractGrid::cellColours(info, background, text);
    Model* shown = model_.get();
    if (!shown || info.isSelected() || info.row < 0 || info.column < 0 ||
        info.row >= shown->rowCount() || info.column >= shown->columnCount())
        return;
    // The model's own colours of the cell, where it has them.
    const ModelIndex index = shown->index(info.row, info.column);
    RgbaColour colour;
    if (shown->colour(index, TextColourRole, colour))
        text = toColour(colour);
    if (shown->colour(index, BackgroundColourRole, colour))
        background = toColour(colour);
}

bool AbstractModelGrid::moveSelection(int dx, int dy)
{
    moveCursor(dx, dy);
    return true;
}

void AbstractModelGrid::moveCursor(int columns, int rows)
{
    const int rowTotal = rowCount();
    const int columnTotal = columnCount();
    if (rowTotal == 0 || columnTotal == 0)
        return;
    const int row = std::clamp(std::max(0, currentRow_) + rows, 0, rowTotal - 1);
    const int column = std::clamp(std::max(0, currentColumn_) + columns, 0, columnTotal - 1);
    setCurrent(row, column);
    ensureCellVisible(row, column);
}

void AbstractModelGrid::ensureCurrentVisible()
{
    if (currentRow_ >= 0)
        ensureCellVisible(currentRow_, std::max(0, currentColumn_));
}

void AbstractModelGrid::endEdit()
{
    if (editor())
        closeEditor(CloseEditorAction::Accept);
}

void AbstractModelGrid::refresh()
{
    invalidateLayout();
    if (header_)
        header_->Refresh();
}

bool AbstractModelGrid::find(const String& text, int column, int startRow)
{
    Model* shown = model_.get();
    if (!shown || text.empty() || column < 0 || column >= shown->columnCount())
        return false;
    const int row = findPrefix(text, column, std::max(0, startRow));
    if (row < 0)
        return false;
    selectRow(row);
    ensureCellVisible(row, column);
    return true;
}

void AbstractModelGrid::setCellRenderer(ui::IGridCellRenderer* renderer)
{
    rendererFlag_ = true;
    AbstractGrid::setCellRenderer(renderer);
}

HeaderView* AbstractModelGrid::headerView()
{
    if (header_)
        return header_;
    header_ = new HeaderView(this);
    header_->setModel(model());
    header_->columnResized.connect(this, [this](int column, int width) {
        if (column >= 0 && column < columnCount() && columnWidth(column) != width)
            resizeColumnInteractive(column, static_cast<float>(width));
    });
    setColumnHeader(new HeaderViewColumnHeader(header_));
    return header_;
}

int AbstractModelGrid::columnWidth(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    return static_cast<int>(columnAxis().cellSize(column));
}

void AbstractModelGrid::onMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_LEFT_DOWN) {
        const wxPoint at = event.GetPosition() + viewStart();
        int row = -1, column = -1;
        cellAt(at.x, at.y, &row, &column);
        if (row >= 0 && row < rowCount() && column >= 0 && column < columnCount() &&
            (row != currentRow_ || column != currentColumn_)) {
            // A slot of the selection signal may destroy the grid.
            GuardedPtr<AbstractModelGrid> self(this);
            setCurrent(row, column);
            if (!self)
                return;
        }
    }
    AbstractGrid::onMouse(event);
}

void AbstractModelGrid::onKeyDown(wxKeyEvent& event)
{
    const int page = [this] {
        int first = 0, last = 0;
        visibleRows(first, last);
        return std::max(1, last - first);
    }();
    switch (event.GetKeyCode()) {
    case WXK_UP:
        moveCursor(0, -1);
        return;
    case WXK_DOWN:
        moveCursor(0, 1);
        return;
    case WXK_LEFT:
        moveCursor(-1, 0);
        return;
    case WXK_RIGHT:
        moveCursor(1, 0);
        return;
    case WXK_PAGEUP:
        moveCursor(0, -page);
        return;
    case WXK_PAGEDOWN:
        moveCursor(0, page);
        return;
    case WXK_HOME:
        moveCursor(0, -rowCount());
        return;
    case WXK_END:
        moveCursor(0, rowCount());
        return;
    default:
        AbstractGrid::onKeyDown(event);
    }
}

void AbstractModelGrid::Scroll(int x, int y)
{
    AbstractGrid::Scroll(x, y);
    layoutHeaders();
}

void AbstractModelGrid::serializeColumnWidths(Archive& archive, const wchar_t* element)
{
    serializeGridColumns(*this, archive, element);
}

String AbstractModelGrid::columnLayoutText() const
{
    try {
        ArchiveXml archive(ArchiveWrite);
        const_cast<AbstractModelGrid*>(this)->serializeColumnWidths(archive, L"cols");
        String text;
        archive.writeToString(text, false);
        return text;
    } catch (const std::exception&) {
        return String();
    }
}

void AbstractModelGrid::restoreColumns(Archive& archive)
{
    // The archive already stands inside "cols": read the record in place.
    transferGridColumns(*this, archive);
}

} // namespace korr::gui::wx
