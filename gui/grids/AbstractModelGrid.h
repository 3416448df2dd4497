#pragma once
// korr::gui::wx::AbstractModelGrid: the grid window over a korr::Model, the
// base of ModelGrid (columns keep the widths they are given) and ModelGridAuto
// (columns fit their content whenever the model resets).
//
// The grid shows its model through a ModelGridTable and selects whole rows.
// Its selection is a korr::ModelSelection of the grid's model: the selected
// rows (column 0), with the cursor cell as the current index; the
// selectionChanged signal reports it whenever the cursor or the selected rows
// change. An optional HeaderView takes the place of the grid's column labels
// and follows the grid's columns and horizontal scrolling; it passes column
// resizes back to the grid.
//
// The column layout (IGridColumnLayout) is the element "cols" holding the
// widths by position (GridColumnWidths.h). Stored widths come from settings
// files: widths beyond the last column and widths that are not a sane number
// of pixels are ignored.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/GridLayoutSetting.h"

#include <wx/grid.h>

namespace korr {
class Archive;
class Model;
namespace ui {
class IGridCellRenderer;
}
} // namespace korr

namespace korr::gui::wx {

class HeaderView;
class ModelGridTable;

class AbstractModelGrid : public wxGrid, public IGridColumnLayout, public GuardedObject
{
public:
    // Grid style bits (style()): 0x80 type-to-edit, which the grid's cell
    // editors already do on their own.
    static constexpr int kTypeToEdit = 0x80;

    AbstractModelGrid(wxWindow* parent, long windowStyle);
    ~AbstractModelGrid() override;

    void setModel(Model* model);
    Model* model() const;

    ModelSelection selection() const;
    // Selects one row (none for -1) and makes it current.
    void selectRow(int row);
    Signal<const ModelSelection&> selectionChanged;

    // Commits a running cell edit.
    void endEdit();
    // Moves the cursor by whole columns and rows, kept inside the grid.
    void moveCursor(int columns, int rows);
    void refresh();
    // The first row from `startRow` whose text in `column` starts with
    // `text` (case ignored) becomes current; false when there is none.
    bool find(const String& text, int column, int startRow);

    int style() const { return style_; }
    void setStyle(int style) { style_ = style; }
    // The column that takes the width left by the others; -1 none, -2 the
    // last column.
    void setStretchColumn(int column);
    int stretchColumn() const { return stretchColumn_; }

    // Draws every cell through a core renderer (null: the grid's own) and
    // sets the renderer flag.
    void setCellRenderer(ui::IGridCellRenderer* renderer);
    void setRendererFlag(bool on) { rendererFlag_ = on; }
    bool rendererFlag() const { return rendererFlag_; }

    // The header view, made on first use.
    HeaderView* headerView();
    bool hasHeaderView() const { return header_ != nullptr; }

    void setColWidth(int column, int width);
    // The widths by position under `element`: written when the archive
    // saves, read and applied when it loads.
    void serializeColumnWidths(Archive& archive, const wchar_t* element);

    // Scrolls the header with the cells.
    void Scroll(int x, int y) override;
    void Scroll(const wxPoint& pt) override { Scroll(pt.x, pt.y); }

    // IGridColumnLayout
    String columnLayoutText() const override;
    void restoreColumns(Archive& archive) override;
    void applyColWidth(int column, int width) override { setColWidth(column, width); }
    GuardedObject& lifetime() override { return *this; }

protected:
    // Called after every reset of the model.
    virtual void onModelShapeChanged();
    void fitStretchColumn();

private:
    void onSelectCell(wxGridEvent& event);
    void onRangeSelected(wxGridRangeSelectEvent& event);
    void onGridSize(wxSizeEvent& event);
    void onColSize(wxGridSizeEvent& event);
    void onScroll(wxScrollWinEvent& event);
    void onLabelSize(wxSizeEvent& event);
    void onModelReset(const ModelSelection& selection);
    void syncHeader();
    void syncHeaderOffset();
    ModelSelection selectionWithCurrent(int currentRow, int currentColumn) const;

    ModelGridTable* table_ = nullptr;
    HeaderView* header_ = nullptr;
    SignalConnectionTemporary modelConnection_;
    int style_ = 0;
    int stretchColumn_ = -1;
    bool rendererFlag_ = false;
    bool fitting_ = false;
};

} // namespace korr::gui::wx
