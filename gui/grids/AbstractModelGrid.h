#pragma once
// korr::gui::wx::AbstractModelGrid: the grid window (AbstractGrid) bound to a
// korr::Model, the base of ModelGrid, ModelGridAuto and the tree grid.
//
// Rows and columns are the model's (under the root); every cell's texts,
// colours, check box, spans and editability come from the model. The
// selection is held as model indexes, normalised to the selection unit
// (0 cells, 1 whole rows, 2 whole columns, 3 one cell or else whole rows),
// and also mapped into the root model of the model's proxy chain
// (rootSelection), so that views over sorting, filtering or tree proxies
// exchange selections. Selection modes: 1 single, 2 toggling, 3 Shift
// ranges, 4 Ctrl toggles and Shift ranges, 5 toggling with Ctrl and Shift.
// A press on a selected item of a multi-selection keeps only that item on
// release, unless a drag past the system threshold starts (dragStarted).
//
// Check boxes: a checkable item (flag 0x20) shows role 9 (0, 1, 2 partly);
// a click inside the box, Space or Enter (toggleCheckByKey) and a double
// click (toggleCheckByDoubleClick) write the negation back as a bool and
// emit checkToggled; a locked item (flag 0x80) never toggles. Items of flag
// 0x40 are drawn dimmed. The model's colours (roles 15 text, 16
// background) colour unselected cells unless the renderer draws its own.
//
// In-place editors come from the editor factory (ModelEditorFactory.h),
// with the root model and root index unless the factory says otherwise;
// destroyEditor gets what createEditor got. An editor still open when the
// model dies or the grid goes is closed with Cancel; a model that dies
// while its editor is open is never asked to destroy it. Destroying an
// editor through destroyEditor after its model died otherwise throws
// korr::Exception "Model must not be destroyed before the editor".
//
// An optional HeaderView is the grid's column header; the column layout
// (IGridColumnLayout) is the element "cols" of widths by position
// (GridColumnWidths.h); stored widths that are not sane are ignored.
//
// Handlers of the grid's signals may destroy the grid: the emitting
// operations stop then. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelEditorFactory.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/GridLayoutSetting.h"
#include "gui/grids/AbstractGrid.h"

#include <memory>
#include <vector>
#include <wx/gdicmn.h>

namespace korr {
class Archive;
class Model;
} // namespace korr

namespace korr::gui::wx {

class HeaderView;
using ModelEditorFactory = korr::ui::ModelEditorFactory;
using ModelEditorStyle = korr::ui::ModelEditorStyle;

class AbstractModelGrid : public AbstractGrid, public IGridColumnLayout
{
public:
    // Grid style bits (style()): 0x80 type-to-edit.
    static constexpr int kTypeToEdit = 0x80;
    // Cell state bits added for model items.
    static constexpr int kStateCheckBox = 0x04;
    static constexpr int kStateChecked = 0x08;
    static constexpr int kStateUndetermined = 0x10;

    AbstractModelGrid(wxWindow* parent, long windowStyle);
    ~AbstractModelGrid() override;

    // -- virtual operations added to the grid's, in slot order
    // Nothing for the model already bound.
    virtual void setModel(Model* model);
    // The index under a point in client coordinates; false outside the cells.
    virtual bool cellAtClientPoint(ModelIndex& index, int x, int y);
    virtual void setRootSelection(const ModelSelection& selection);
    // A selection of another model of the same chain.
    virtual void setSelectionFrom(Model* other, const ModelSelection& selection);
    virtual void extendSelection(int columnStep, int rowStep);
    // Nothing here; the tree grid expands or collapses every node.
    virtual void expandAll(bool expand);
    // Nothing here; the tree grid expands (forward) or collapses the item.
    virtual void expandByKey(const ModelIndex& index, bool forward);
    virtual ModelSelection selectionIn(Model* other);
    // Not owned; null: no cell can be edited.
    virtual void setEditorFactory(ModelEditorFactory* factory);
    virtual void refreshLayout();
    // Unbinds the model (emits modelChanged with null).
    virtual void detachModel();
    virtual void scrollToRootIndex(const ModelIndex& index);
    virtual void scrollToRootSelection(const ModelSelection& selection);
    // The area of a drop indicator: the rectangle unchanged here.
    virtual wxRect dropRectFor(const wxRect& rect, const ModelIndex& index);
    // Checkable, unlocked items only.
    virtual void toggleCheck(const ModelIndex& index);
    virtual void setDropInsert(const ModelIndex& index, bool above);
    virtual void setDropOnto(const ModelIndex& index);
    virtual void clearDropIndicators();
    // Marks the whole row under the client point as the one a drop goes
    // onto (nothing under it: no mark); the marked row, -1 for none.
    void markDropRowAt(int x, int y);
    int dropOntoRow() const;
    virtual void onModelReset();
    virtual void startDrag(GridCellEvent& event);
    virtual void onRowsInserted(const ModelIndex& parent, int first, int last);
    virtual void onRowsRemoved(const ModelIndex& parent, int first, int last);
    virtual void onModelChangedSelection(const ModelSelection& selection);
    virtual void onModelReplaced();

    Model* model() const;
    ModelEditorFactory* editorFactory() const { return editorFactory_; }

    // Options (set by subclasses and users).
    bool rightClickSelects = true;
    bool dragWithoutThreshold = false;
    bool toggleCheckByKey = true;
    bool toggleCheckByDoubleClick = true;
    bool editWithMultipleSelection = true;
    bool restoreRootSelection = false;
    bool clickedOnRelease = false;
    bool arrowKeysCollapseSelection = false;

    // -- signals; the root ones carry indexes of the root model
    Signal<const ModelSelection&> selectionChanged;
    Signal<const ModelSelection&> rootSelectionChanged;
    Signal<ModelIndex> clicked;
    Signal<ModelIndex> doubleClicked;
    Signal<ModelIndex> activated;
    Signal<ModelIndex> rootClicked;
    Signal<ModelIndex> rootActivated;
    Signal<GridCellEvent&> dragStarted;
    Signal<Model*> modelChanged;
    // The first root-selected index (hides the grid's point signal).
    Signal<ModelIndex> contextMenuRequested;
    Signal<ModelIndex, wxPoint> contextMenuRequestedAt;
    Signal<ModelIndex, bool> checkToggled;

    const ModelIndex& anchorIndex() const { return anchorIndex_; }
    const ModelIndex& currentIndex() const { return currentIndex_; }
    bool pendingPress() const { return pendingPress_; }
    const ModelIndex& dropInsertIndex() const { return dropInsertIndex_; }
    bool dropInsertAbove() const { return dropInsertAbove_; }
    const ModelIndex& dropOntoIndex() const { return dropOntoIndex_; }

    // -- the row cursor of row-selecting grids
    // Selects one row (none for -1) and makes it current.
    void selectRow(int row);
    // The row of the current index (-1 none) and the column the keyboard
    // cursor stands in (kept by whole-row selections for editing).
    int currentRow() const { return currentIndex_.isValid() ? currentIndex_.row() : -1; }
    int currentColumn() const { return currentColumn_; }
    // Closes a running in-place editor, accepting its value.
    void endEdit();
    // Moves the current item by whole columns and rows, kept inside the
    // grid, and selects it alone.
    void moveCursor(int columns, int rows);
    void refresh();
    // The first row from `startRow` whose text in `column` starts with
    // `text` (case ignored) becomes current; false when there is none.
    bool find(const String& text, int column, int startRow);

    int style() const { return style_; }
    void setStyle(int style) { style_ = style; }

    // Draws every cell through `renderer` (null: the default one) and sets
    // the renderer flag: the renderer gives its own colours.
    using AbstractGrid::setCellRenderer;
    void setCellRenderer(ui::IGridCellRenderer* renderer);
    void setRendererFlag(bool on) { rendererFlag_ = on; }
    bool rendererFlag() const { return rendererFlag_; }

    // The header view, made on first use.
    HeaderView* headerView();
    bool hasHeaderView() const { return header_ != nullptr; }
    // A HeaderViewGridAdapter installed here becomes the grid's header view.
    void setColumnHeader(GridHeader* header) override;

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

    // -- AbstractGrid
    String cellText(int row, int column) override;
    String cellTextFor(int row, int column) override;
    int columnSpan(int row, int column) override;
    int rowSpan(int row, int column) override;
    int cellState(int row, int column) override;
    Model* model() override;
    ModelIndex hitTest(const wxPoint& point) override;
    ModelIndex makeCellIndex(int row, int column) override;
    ModelIndex rootIndexOf(int row, int column) override;
    ModelSelection mapFromRoot(const ModelSelection& selection) override;
    ModelSelection mapToRoot(const ModelSelection& selection) override;
    const ModelSelection& selection() override;
    const ModelSelection& selection() const { return selection_; }
    const ModelSelection& rootSelection() override;
    void relayout() override;
    void onModelChanged(const ModelSelection& changed) override;
    void setSelection(const ModelSelection& selection) override;
    bool moveSelection(int columnStep, int rowStep) override;
    void ensureCurrentVisible() override;
    void scrollToIndex(const ModelIndex& index) override;
    bool deleteSelection() override;
    void editCurrent(bool focus) override;
    void clearSelection() override;
    bool isSelected(int row, int column) override;
    void cellColours(const GridCellRenderInfo& info, wxColour& background, wxColour& text) override;
    bool canToggleCurrent() override;
    void onMouse(wxMouseEvent& event) override;
    void onCaptureLost(wxMouseCaptureLostEvent& event) override;
    void onKeyDown(wxKeyEvent& event) override;
    void onKeyUp(wxKeyEvent& event) override;

protected:
    void drawOverlay(wxDC& dc, const wxRect& rect) override;
    void onContextMenu(wxContextMenuEvent& event) override;
    void onPress(GridCellEvent& event) override;
    void onClick(GridCellEvent& event) override;
    void onDoubleClick(GridCellEvent& event) override;
    void onDrag(GridCellEvent& event) override;
    wxWindow* createEditorWindow(int row, int column) override;
    void destroyEditor(wxWindow* editor, int row, int column) override;

    // Called after every reset of the model and when one is bound.
    virtual void onModelShapeChanged();

    // The selection normalised to the selection unit, without indexes the
    // model does not have.
    ModelSelection normalised(const ModelSelection& selection) const;
    // The index under a cell event: whole rows or columns by the unit.
    ModelIndex indexForUnit(const GridCellEvent& event);
    // The whole-row index of a row.
    ModelIndex wholeRow(int row);

private:
    class ModelWatch;
    void connectModel(Model& model);
    void disconnectModel();
    // The model died with an editor open: close it without the model.
    void onModelDestroyed();
    void readCounts();
    // Rows or columns changed: repaints the affected visible rows only.
    void onRowsChanged(int first);
    void updateRootSelection();
    // The range of indexes from the anchor to `to`, in the unit's terms.
    ModelSelection rangeTo(const ModelIndex& to);
    // Selects `selection` with the given anchor and current index.
    void selectWith(const ModelSelection& selection, const ModelIndex& anchor,
                    const ModelIndex& current);
    ModelEditorStyle editorStyleFor(int column) const;
    // The check box rectangle of a cell, in content coordinates.
    wxRect checkBoxRectOf(int row, int column);

    GuardedPtr<Model> model_;
    ModelEditorFactory* editorFactory_ = nullptr;
    ModelIndex pressedIndex_;
    ModelIndex anchorIndex_;
    ModelIndex currentIndex_;
    ModelSelection savedSelection_;
    bool pendingPress_ = false;
    wxPoint pressPoint_;
    bool enterDown_ = false;
    ModelIndex dropInsertIndex_;
    bool dropInsertAbove_ = false;
    ModelIndex dropOntoIndex_;

    // What the open editor was made with, for its destroyEditor.
    GuardedPtr<Model> editorModel_;
    ModelIndex editorIndex_;
    ModelEditorStyle editorStyle_;
    bool editorFromFactory_ = false;
    bool editorModelDied_ = false;

    std::vector<SignalConnectionTemporary> modelConnections_;
    std::weak_ptr<ModelWatch> watch_;
    HeaderView* header_ = nullptr;
    int currentColumn_ = -1;
    int style_ = 0;
    bool rendererFlag_ = false;
};

} // namespace korr::gui::wx
