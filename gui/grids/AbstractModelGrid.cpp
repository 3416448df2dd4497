#include "gui/grids/AbstractModelGrid.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/Model.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridCellRenderer.h"
#include "gui/grids/ModelGridTable.h"

#include <algorithm>

namespace korr::gui::wx {

AbstractModelGrid::AbstractModelGrid(wxWindow* parent, long windowStyle)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, windowStyle | wxWANTS_CHARS)
{
    table_ = new ModelGridTable;
    SetTable(table_, true, wxGridSelectRows);
    SetRowLabelSize(0);
    DisableDragRowSize();
    Bind(wxEVT_GRID_SELECT_CELL, &AbstractModelGrid::onSelectCell, this);
    Bind(wxEVT_GRID_RANGE_SELECTED, &AbstractModelGrid::onRangeSelected, this);
    Bind(wxEVT_GRID_COL_SIZE, &AbstractModelGrid::onColSize, this);
    Bind(wxEVT_SIZE, &AbstractModelGrid::onGridSize, this);
    for (const auto& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
          wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
          wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &AbstractModelGrid::onScroll, this);
}

AbstractModelGrid::~AbstractModelGrid()
{
    modelConnection_.disconnect();
}

void AbstractModelGrid::setModel(Model* model)
{
    modelConnection_.disconnect();
    table_->setModel(model);
    if (model)
        modelConnection_ =
            model->changed.connect(this, [this](const ModelSelection& selection, const Model*) {
                onModelReset(selection);
            });
    if (header_)
        header_->setModel(model);
    onModelShapeChanged();
}

Model* AbstractModelGrid::model() const
{
    return table_->model();
}

void AbstractModelGrid::onModelReset(const ModelSelection& selection)
{
    if (selection.isEmpty())
        onModelShapeChanged();
}

void AbstractModelGrid::onModelShapeChanged()
{
    syncHeader();
    fitStretchColumn();
}

ModelSelection AbstractModelGrid::selectionWithCurrent(int currentRow, int currentColumn) const
{
    ModelSelection result;
    Model* shown = model();
    if (!shown)
        return result;
    const int rows = shown->rowCount();
    wxArrayInt selected = GetSelectedRows();
    std::vector<int> ordered(selected.begin(), selected.end());
    std::sort(ordered.begin(), ordered.end());
    if (currentRow >= 0 && currentRow < rows &&
        !std::binary_search(ordered.begin(), ordered.end(), currentRow))
        ordered.assign(1, currentRow);
    for (int row : ordered)
        if (row >= 0 && row < rows)
            result.add(shown->index(row, 0));
    if (currentRow >= 0 && currentRow < rows) {
        const ModelIndex current = shown->index(currentRow, std::max(0, currentColumn));
        result.setAnchorAndCurrent(current, current);
    }
    return result;
}

ModelSelection AbstractModelGrid::selection() const
{
    return selectionWithCurrent(GetGridCursorRow(), GetGridCursorCol());
}

void AbstractModelGrid::selectRow(int row)
{
    if (row < 0 || row >= GetNumberRows()) {
        ClearSelection();
        selectionChanged.emit(selection());
        return;
    }
    SetGridCursor(row, std::max(0, GetGridCursorCol()));
    SelectRow(row);
    selectionChanged.emit(selection());
}

void AbstractModelGrid::onSelectCell(wxGridEvent& event)
{
    event.Skip();
    selectionChanged.emit(selectionWithCurrent(event.GetRow(), event.GetCol()));
}

void AbstractModelGrid::onRangeSelected(wxGridRangeSelectEvent& event)
{
    event.Skip();
    selectionChanged.emit(selection());
}

void AbstractModelGrid::endEdit()
{
    if (IsCellEditControlEnabled()) {
        SaveEditControlValue();
        DisableCellEditControl();
    }
}

void AbstractModelGrid::moveCursor(int columns, int rows)
{
    const int rowCount = GetNumberRows();
    const int columnCount = GetNumberCols();
    if (rowCount == 0 || columnCount == 0)
        return;
    const int row = std::clamp(std::max(0, GetGridCursorRow()) + rows, 0, rowCount - 1);
    const int column = std::clamp(std::max(0, GetGridCursorCol()) + columns, 0, columnCount - 1);
    SetGridCursor(row, column);
    SelectRow(row);
    MakeCellVisible(row, column);
}

void AbstractModelGrid::refresh()
{
    ForceRefresh();
    if (header_)
        header_->Refresh();
}

bool AbstractModelGrid::find(const String& text, int column, int startRow)
{
    Model* shown = model();
    if (!shown || text.empty() || column < 0 || column >= shown->columnCount())
        return false;
    const wxString wanted = wxString(text).Lower();
    const int rows = shown->rowCount();
    for (int row = std::max(0, startRow); row < rows; ++row) {
        const wxString cell = wxString(shown->text(shown->index(row, column), DisplayRole)).Lower();
        if (cell.StartsWith(wanted)) {
            selectRow(row);
            MakeCellVisible(row, column);
            return true;
        }
    }
    return false;
}

void AbstractModelGrid::setStretchColumn(int column)
{
    stretchColumn_ = column;
    fitStretchColumn();
}

void AbstractModelGrid::fitStretchColumn()
{
    const int columns = GetNumberCols();
    const int stretch = stretchColumn_ == -2 ? columns - 1 : stretchColumn_;
    if (fitting_ || stretch < 0 || stretch >= columns)
        return;
    fitting_ = true;
    int others = 0;
    for (int column = 0; column < columns; ++column)
        if (column != stretch)
            others += GetColSize(column);
    const int available = GetGridWindow() ? GetGridWindow()->GetClientSize().x : 0;
    setColWidth(stretch, std::max(GetColMinimalAcceptableWidth(), available - others));
    fitting_ = false;
}

void AbstractModelGrid::setCellRenderer(ui::IGridCellRenderer* renderer)
{
    rendererFlag_ = true;
    if (renderer)
        SetDefaultRenderer(new ModelGridCellRenderer(RCPtr<ui::IGridCellRenderer>(renderer)));
    else
        SetDefaultRenderer(new wxGridCellStringRenderer);
    ForceRefresh();
}

HeaderView* AbstractModelGrid::headerView()
{
    if (header_)
        return header_;
    wxWindow* labels = GetGridColLabelWindow();
    header_ = new HeaderView(labels);
    header_->SetSize(labels->GetClientSize());
    labels->Bind(wxEVT_SIZE, &AbstractModelGrid::onLabelSize, this);
    header_->columnResized.connect(this, [this](int column, int width) {
        if (column >= 0 && column < GetNumberCols() && GetColSize(column) != width) {
            SetColSize(column, width);
            ForceRefresh();
        }
    });
    header_->setModel(model());
    syncHeader();
    return header_;
}

void AbstractModelGrid::onLabelSize(wxSizeEvent& event)
{
    event.Skip();
    if (header_)
        header_->SetSize(GetGridColLabelWindow()->GetClientSize());
}

void AbstractModelGrid::syncHeader()
{
    if (!header_)
        return;
    header_->Refresh();
    for (int column = 0; column < std::min(GetNumberCols(), header_->itemCount()); ++column)
        header_->setColumnWidth(column, GetColSize(column));
}

void AbstractModelGrid::setColWidth(int column, int width)
{
    if (column < 0 || column >= GetNumberCols())
        return;
    SetColSize(column, std::max(GetColMinimalAcceptableWidth(), width));
    if (header_)
        header_->setColumnWidth(column, GetColSize(column));
    fitStretchColumn();
}

void AbstractModelGrid::onColSize(wxGridSizeEvent& event)
{
    event.Skip();
    const int column = event.GetRowOrCol();
    if (header_ && column >= 0 && column < GetNumberCols())
        header_->setColumnWidth(column, GetColSize(column));
    if (column != (stretchColumn_ == -2 ? GetNumberCols() - 1 : stretchColumn_))
        fitStretchColumn();
}

void AbstractModelGrid::onGridSize(wxSizeEvent& event)
{
    event.Skip();
    CallAfter([alive = GuardedPtr<GuardedObject>(this), this] {
        if (alive.get())
            fitStretchColumn();
    });
}

void AbstractModelGrid::onScroll(wxScrollWinEvent& event)
{
    event.Skip();
    // The scroll bar's events come before the grid has scrolled.
    CallAfter([alive = GuardedPtr<GuardedObject>(this), this] {
        if (alive.get())
            syncHeaderOffset();
    });
}

void AbstractModelGrid::Scroll(int x, int y)
{
    wxGrid::Scroll(x, y);
    syncHeaderOffset();
}

void AbstractModelGrid::syncHeaderOffset()
{
    if (!header_)
        return;
    int x = 0, y = 0;
    CalcUnscrolledPosition(0, 0, &x, &y);
    header_->setScrollOffset(x);
}

void AbstractModelGrid::serializeColumnWidths(Archive& archive, const wchar_t* element)
{
    const int scale = std::max(1, dpiPercent(this));
    ArchiveElement entered(element, archive);
    if (!entered)
        return;
    GridColumnWidthRecord record;
    for (int column = 0; column < GetNumberCols(); ++column) {
        record.total += GetColSize(column);
        record.widths.push_back(GetColSize(column));
        record.widthsDp.push_back(GetColSize(column) * 100.0 / scale);
    }
    record.totalDp = record.total * 100.0 / scale;
    transferWidthRecord(archive, record);
    if (!archive.loading())
        return;
    const std::vector<int> widths = pixelWidths(record, scale);
    const int columns = std::min(static_cast<int>(widths.size()), GetNumberCols());
    for (int column = 0; column < columns; ++column)
        if (widths[column] >= 0)
            setColWidth(column, widths[column]);
    ForceRefresh();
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
    GridColumnWidthRecord record;
    transferWidthRecord(archive, record);
    const std::vector<int> widths = pixelWidths(record, std::max(1, dpiPercent(this)));
    const int columns = std::min(static_cast<int>(widths.size()), GetNumberCols());
    for (int column = 0; column < columns; ++column)
        if (widths[column] >= 0)
            setColWidth(column, widths[column]);
    ForceRefresh();
}

} // namespace korr::gui::wx
