/*
 * Answers the grid's questions from a model and turns the model's change signal into grid
 * messages. The grid pulls counts, texts, labels and attributes through the overrides; the table
 * itself keeps only the last row and column counts. syncShape compares these with the model to
 * tell the grid the difference, so they must be updated whenever it runs.
 */
#include "gui/grids/ModelGridTable.h"

#include "gui/graphics/Colours.h"

namespace korr::gui::wx {

ModelGridTable::ModelGridTable(Model* model)
{
    setModel(model);
}

void ModelGridTable::setModel(Model* model)
{
    // The old model's signal goes first, so its changes no longer reach this table once another
    // model is shown.
    connection_.disconnect();
    model_ = model;
    if (model)
        connection_ = model->changed.connect(this, &ModelGridTable::onModelChanged);
    // During construction no grid is attached yet, so this only records the counts.
    syncShape();
}

int ModelGridTable::GetNumberRows()
{
    Model* shown = model_.get();
    return shown ? shown->rowCount() : 0;
}

int ModelGridTable::GetNumberCols()
{
    Model* shown = model_.get();
    return shown ? shown->columnCount() : 0;
}

wxString ModelGridTable::GetValue(int row, int col)
{
    Model* shown = model_.get();
    // A cell outside the model's present counts gives an empty text, and so IsEmptyCell reports it
    // as empty.
    if (!shown || row < 0 || col < 0 || row >= shown->rowCount() || col >= shown->columnCount())
        return wxString();
    return shown->text(shown->index(row, col), DisplayRole);
}

bool ModelGridTable::IsEmptyCell(int row, int col)
{
    return GetValue(row, col).empty();
}

wxString ModelGridTable::GetColLabelValue(int col)
{
    Model* shown = model_.get();
    return shown ? wxString(shown->columnTitle(col)) : wxString();
}

wxGridCellAttr* ModelGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind)
{
    wxGridCellAttr* attr = wxGridTableBase::GetAttr(row, col, kind);
    Model* shown = model_.get();
    if (!shown || row < 0 || col < 0 || row >= shown->rowCount() || col >= shown->columnCount())
        return attr;
    const ModelIndex index = shown->index(row, col);
    RgbaColour text, background;
    const bool hasText = shown->colour(index, TextColourRole, text);
    const bool hasBackground = shown->colour(index, BackgroundColourRole, background);
    if (!hasText && !hasBackground)
        return attr;
    // The provider's attribute is shared: colour a copy.
    wxGridCellAttr* coloured = attr ? attr->Clone() : new wxGridCellAttr;
    // The base call handed over a reference; the copy is returned in its place, so that reference
    // is released here.
    if (attr)
        attr->DecRef();
    if (hasText)
        coloured->SetTextColour(toColour(text));
    if (hasBackground)
        coloured->SetBackgroundColour(toColour(background));
    return coloured;
}

void ModelGridTable::onModelChanged(const ModelSelection& selection)
{
    if (selection.isEmpty())
        syncShape();
    else if (wxGrid* grid = GetView())
        grid->ForceRefresh();
}

void ModelGridTable::syncShape()
{
    const int rows = GetNumberRows();
    const int columns = GetNumberCols();
    wxGrid* grid = GetView();
    if (grid) {
        grid->BeginBatch();
        // Rows go and come at the end: from 10 rows to 7, the message reports 3 deleted from row
        // 7; back to 10, it reports 3 appended.
        if (rows < rows_) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows, rows_ - rows);
            grid->ProcessTableMessage(message);
        } else if (rows > rows_) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows - rows_);
            grid->ProcessTableMessage(message);
        }
        if (columns < columns_) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_COLS_DELETED, columns,
                                       columns_ - columns);
            grid->ProcessTableMessage(message);
        } else if (columns > columns_) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_COLS_APPENDED, columns - columns_);
            grid->ProcessTableMessage(message);
        }
    }
    rows_ = rows;
    columns_ = columns;
    if (grid) {
        grid->EndBatch();
        // A reset may keep both counts and still change the cells, so the repaint does not depend
        // on a message having been sent.
        grid->ForceRefresh();
    }
}

} // namespace korr::gui::wx
