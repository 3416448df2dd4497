#pragma once
// korr::gui::wx::AbstractModelGrid: the grid window (AbstractGrid) over a
// korr::Model, the base of ModelGrid (columns keep the widths they are given)
// and ModelGridAuto (columns fit their content whenever the model resets).
//
// This is the least model grid: cells show the model's display texts (and
// its text and background colours where it has them, except on selected
// cells) through the grid's cell renderer; the user selects whole rows; the
// selection is a korr::ModelSelection of the grid's model: the selected rows
// (column 0), with the current cell as its current index. selectionChanged
// reports it whenever the current cell or the selected rows change. The grid
// follows the model's resets (row and column counts) and repaints on its
// other changes. An optional HeaderView is the grid's column header: it
// follows the columns and the horizontal scrolling and passes column resizes
// back to the grid. A stretch column takes the width the others leave.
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
#include "gui/grids/AbstractGrid.h"

namespace korr {
class Archive;
class Model;
} // namespace korr

namespace korr::gui::wx {

class HeaderView;

class AbstractModelGrid : public AbstractGrid, public IGridColumnLayout
{
public:
    // Grid style bits (style()): 0x80 type-to-edit.
    static constexpr int kTypeToEdit = 0x80;

    AbstractModelGrid(wxWindow* parent, long windowStyle);
    ~AbstractModelGrid() override;

    void setModel(Model* model);
    Model* model() override;
    Model* model() const;

    // The selected rows with the current cell.
    const ModelSelection& selection() override;
    const ModelSelection& selection() const { return selection_; }
    // Selects one row (none for -1) and makes it current.
    void selectRow(int row);
    Signal<const ModelSelection&> selectionChanged;
    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentColumn_; }

    // Closes a running in-place editor, accepting its value.
    void endEdit();
    // Moves the current cell by whole columns and rows, kept inside the grid,
    // and selects its row.
    void moveCursor(int columns, int rows);
    void refresh();
    // The first row from `startRow` whose text in `column` starts with
    // `text` (case ignored) becomes current; false when there is none.
    bool find(const String& text, int column, int startRow);

    int style() const { return style_; }
    void setStyle(int style) { style_ = style; }

    // Draws every cell through `renderer` (null: the default one) and sets
    // the renderer flag.
    using AbstractGrid::setCellRenderer;
    void setCellRenderer(ui::IGridCellRenderer* renderer);
    void setRendererFlag(bool on) { rendererFlag_ = on; }
    bool rendererFlag() const { return rendererFlag_; }

    // The header view, made on first use.
    HeaderView* headerView();
    bool hasHeaderView() const { return header_ != nullptr; }

    // The column's width in whole pixels (0 out of range).
    int columnWidth(int column) const;
    using AbstractGrid::setColWidth;
    void setColWidth(int column, int width) { setColWidth(column, static_cast<float>(width)); }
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

    // AbstractGrid
    String cellText(int row, int column) override;
    ModelIndex makeCellIndex(int row, int column) override;
    int cellState(int row, int column) override;
    bool isSelected(int row, int column) override;
    void setSelection(const ModelSelection& selection) override;
    bool moveSelection(int dx, int dy) override;
    void clearSelection() override;
    void ensureCurrentVisible() override;
    void cellColours(const GridCellRenderInfo& info, wxColour& background,
                     wxColour& text) override;

protected:
    // Called after every reset of the model.
    virtual void onModelShapeChanged();
public:
    // A left press makes its cell current and selects its row; the arrows,
    // page keys, Home and End move the current cell.
    void onMouse(wxMouseEvent& event) override;
    void onKeyDown(wxKeyEvent& event) override;

private:
    void onModelReset(const ModelSelection& selection);
    // Makes (row, column) current with its row the only selected one.
    void setCurrent(int row, int column);

    GuardedPtr<Model> model_;
    HeaderView* header_ = nullptr;
    SignalConnectionTemporary modelConnection_;
    int currentRow_ = -1;
    int currentColumn_ = -1;
    int style_ = 0;
    bool rendererFlag_ = false;
};

} // namespace korr::gui::wx
