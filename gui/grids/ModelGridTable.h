#pragma once
// korr::gui::wx::ModelGridTable: the table through which a wxGrid shows the
// top-level rows of a korr::Model.
//
// Cells show the model's display text; column labels are its column titles;
// the model's text and background colours (roles 15 and 16) become the cells'
// attributes. The table follows the model's changes: a reset (a changed
// emission with an empty selection) re-counts rows and columns and repaints
// the grid, other changes repaint it. The model is held through a guarded
// pointer: when it dies the table shows nothing. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/Model.h"

#include <wx/grid.h>

namespace korr::gui::wx {

class ModelGridTable : public wxGridTableBase, public GuardedObject
{
public:
    explicit ModelGridTable(Model* model = nullptr);

    Model* model() const { return model_.get(); }
    // Shows another model (null: none) and re-counts the grid's rows.
    void setModel(Model* model);

    int GetNumberRows() override;
    int GetNumberCols() override;
    wxString GetValue(int row, int col) override;
    // The grid edits through the model's editor factory, not through here.
    void SetValue(int row, int col, const wxString& value) override {}
    bool IsEmptyCell(int row, int col) override;
    wxString GetColLabelValue(int col) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

private:
    void onModelChanged(const ModelSelection& selection);
    // Tells the grid how the row and column counts changed since it last knew.
    void syncShape();

    GuardedPtr<Model> model_;
    SignalConnectionTemporary connection_;
    int rows_ = 0;
    int columns_ = 0;
};

} // namespace korr::gui::wx
