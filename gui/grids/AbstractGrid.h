#pragma once
// korr::gui::wx::AbstractGrid: the scrolled grid window under every
// table-like view of the toolkit. Every virtual operation has a working
// default; a derived grid supplies the cell texts, the selection and the
// editors.
//
// The grid does not draw into its own window: a GridViewport child covers
// the cell area and hands its paint, mouse and key events back to the grid.
// Around it sit an optional column header (top), row header (left) and a
// corner window (top left). Two axes give the geometry: the column axis the
// x positions and widths, the row axis the y positions and heights; each
// axis leaves a spacing gap at the end of every cell, where the grid lines
// are drawn. Content coordinates start at the top left cell; viewport
// coordinates are content coordinates minus the view start (the scroll
// position in pixels).
//
// Cells are drawn by one cell renderer into a back buffer the size of the
// viewport, which only grows. A scroll shifts the buffer and draws the
// uncovered strips; a scroll of a viewport or more, and anything that
// invalidates the layout, repaints everything; a model change repaints only
// the dirty cells. While the freeze count is above 0 there is no relayout
// and no drawing. The ten colours are smart colours that the grid observes:
// a change of any repaints the grid whole.
//
// Cell colours follow cellColours (GridCellColours.h holds the pure rule).
// Queries with a negative row or column take it as 0 for positions; spans
// of negative indexes cover the whole axis. Deferred work (header sizes
// after a width change) goes through message delegates holding weak
// references, so they do nothing once the grid is gone. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/GridCellPainter.h"
#include "core/models/model/ModelEditorHost.h"
#include "core/models/model/ModelIndex.h"
#include "core/models/model/ModelSelection.h"
#include "gui/grids/GridHeader.h"
#include "gui/widgets/AutoScroller.h"
#include "gui/widgets/EditBorderStyle.h"
#include "gui/widgets/ScrolledWindow.h"

#include <memory>
#include <vector>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/weakref.h>

class wxDC;
class wxMouseEvent;
class wxKeyEvent;
class wxNavigationKeyEvent;
class wxPaintEvent;
class wxSizeEvent;
class wxScrollWinEvent;
class wxCloseEvent;
class wxContextMenuEvent;
class wxSysColourChangedEvent;
class wxMouseCaptureLostEvent;
class wxEraseEvent;

namespace korr::platform {
class TextLineMemo;
} // namespace korr::platform

namespace korr {
class Model;

// The empty marker base of the toolkit's grids.
class Grids
{};
} // namespace korr

namespace korr::gui {
class GridAxis;
}

namespace korr::gui::wx {

class GridViewport;
class GridCellRenderInfo;
using IGridCellRenderer = ui::IGridCellRenderer;

// The record of the cell signals: the cell (clamped to the grid's cells),
// the pointer in content coordinates and the mouse event it came from.
struct GridCellEvent
{
    int column = 0;
    int row = 0;
    int x = 0;
    int y = 0;
    wxMouseEvent* event = nullptr;
};

class AbstractGrid : public ScrolledWindow,
                     public Grids,
                     public IColourObserver,
                     public ModelEditorHost
{
public:
    // Colour numbers.
    enum Colour
    {
        kGridLines = 0,
        kAlternateBackground = 1,
        kBackground = 2,
        kText = 3,
        kSelectionBackground = 4,
        kSelectionText = 5,
        kDimmedBackground = 6,
        kDimmedText = 7,
        kDimmedSelectionBackground = 8,
        kDimmedSelectionText = 9,
        kColourCount = 10,
    };
    // The least contrast of the default grid lines against the window
    // colour: the window colour moved 10 % toward the window text, or
    // further in steps of 5 % until the lines stand out by 1.5 : 1
    // (#CBCBCB on white, #434344 on the dark theme's #252526). At 1.5 : 1 a
    // line one pixel wide reads as a line without competing with the text.
    static constexpr double kGridLineContrast = 1.5;
    // Cell state flags set by cellState (renderers know more of them).
    static constexpr int kStateGrayed = 0x20;
    static constexpr int kStateSelected = 0x40;
    static constexpr int kStateHover = 0x80;
    // The column value of a whole-row index.
    static constexpr int kWholeRow = 0x7fffffff;
    // stretch column values
    static constexpr int kNoStretch = -1;
    static constexpr int kStretchLast = -2;
    // The narrowest a stretched column gets.
    static constexpr int kMinStretchWidth = 5;
    static constexpr int kDefaultFlags = 0x16;
    static constexpr int kBufferDepth = 24;

    // Either axis may be null (created on first use); the grid owns both.
    AbstractGrid(wxWindow* parent, GridAxis* columnAxis = nullptr, GridAxis* rowAxis = nullptr,
                 long style = 0);
    ~AbstractGrid() override;
    AbstractGrid(const AbstractGrid&) = delete;
    AbstractGrid& operator=(const AbstractGrid&) = delete;

    // -- virtual operations, in slot order
    virtual String cellText(int row, int column);
    // The tooltip text.
    virtual String cellTextFor(int row, int column);
    // 1 for a cell, the column count for a negative column; 0 marks a cell
    // covered by a span from the left.
    virtual int columnSpan(int row, int column);
    // 1 for a cell, the row count for a negative row; 0 marks a cell covered
    // from above.
    virtual int rowSpan(int row, int column);
    // The grid owns its headers; a header that dies is ignored from then on.
    virtual void setColumnHeader(GridHeader* header);
    virtual void setRowHeader(GridHeader* header);
    virtual void setRowCount(int count);
    virtual void setColumnCount(int count);
    // Content coordinates, covering the spans, without the spacing.
    virtual wxRect cellRect(int row, int column);
    virtual int cellState(int row, int column);
    virtual Model* model();
    virtual ModelIndex hitTest(const wxPoint& point);
    virtual ModelIndex makeCellIndex(int row, int column);
    virtual ModelIndex rootIndexOf(int row, int column);
    virtual ModelSelection mapFromRoot(const ModelSelection& selection);
    virtual ModelSelection mapToRoot(const ModelSelection& selection);
    virtual const ModelSelection& selection();
    virtual const ModelSelection& rootSelection();
    // Up: count + 1; down: count - 1, never below 0. Returns the count.
    virtual int stepFreeze(bool up);
    virtual void invalidateLayout();
    virtual void relayout();
    virtual void onModelChanged(const ModelSelection& changed);
    virtual void updateCells(const ModelSelection& cells);
    virtual void fitStretchColumn(int column);
    virtual void setSelectionUnit(int unit);
    virtual void setSelectionMode(int mode);
    virtual void setFlags(int flags);
    virtual void setSelection(const ModelSelection& selection);
    virtual bool moveSelection(int dx, int dy);
    virtual void ensureCurrentVisible();
    virtual void scrollToIndex(const ModelIndex& index);
    virtual bool deleteSelection();
    // The first row from startRow on whose cell text starts with the text
    // (ignoring case), or -1.
    virtual int findPrefix(const String& text, int column, int startRow);
    virtual bool selectPrefixMatch(const String& text, int column, int startRow);
    // The first row whose cell text without trailing white space equals the
    // text (ignoring case), or -1.
    virtual int findExact(const String& text, int column, int startRow);
    virtual int selectExactMatch(const String& text, int column, int startRow);
    virtual void editCurrent(bool focus);
    virtual void clearSelection();
    virtual bool isSelected(int row, int column);
    virtual void cellColours(const GridCellRenderInfo& info, wxColour& background, wxColour& text);

    virtual void drawCell(GridCellRenderInfo& info);
    virtual wxRect contentRect(GridCellRenderInfo& info);
    // The lines the cells' text shaping keeps for one paint (the shortened
    // forms the cells of a row share); let go at the start of each draw.
    platform::TextLineMemo& textLineMemo();

protected:
    virtual void onSysColourChanged(wxSysColourChangedEvent& event);
    virtual void onPaintGrid(wxPaintEvent& event);

public:
    // The viewport's paint event.
    virtual void onPaint(wxPaintEvent& event);
    virtual void draw(wxDC& dc);
    virtual void present(wxDC& bufferDC, wxDC& paintDC);
    virtual void recalculateAxes();

protected:
    virtual void onSize(wxSizeEvent& event);
    virtual void drawArea(wxDC& dc, const wxRect& rect);
    // Drawn after the cells; nothing here.
    virtual void drawOverlay(wxDC& dc, const wxRect& rect);
    virtual void drawGridLines(wxDC& dc, const wxRect& rect);
    virtual void drawCells(wxDC& dc, const wxRect& rect);
    virtual void drawDirtyCells(wxDC& dc, const wxRect& rect);
    virtual void onContextMenu(wxContextMenuEvent& event);

    virtual void onColumnResize(int column);
    virtual void onRowResize(int row);
    virtual void onScroll(wxScrollWinEvent& event);

public:
    // IColourObserver: any change of a colour repaints the grid whole.
    void onColourChanged(IColourSource* source) override;
    void onColourSourceReplaced(IColourSource* old, IColourSource* replacement) override;

    // -- window operations of the GUI library
    wxSize GetWindowBorderSize() const override;
    bool Enable(bool enable = true) override;
    bool HasFocus() const override;
    bool AcceptsFocus() const override { return true; }
    void Update() override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;

    // -- non-virtual operations
    // Created on first use: columns GridAxisVariable, rows GridAxisFixed.
    GridAxis& columnAxis();
    GridAxis& rowAxis();
    const GridAxis& columnAxis() const;
    const GridAxis& rowAxis() const;
    // Replaces and deletes the old axis (nothing for the same one).
    void setColumnAxis(GridAxis* axis);
    int columnCount() const;
    int rowCount() const;
    // Null gives a new DefaultGridCellRenderer.
    void setCellRenderer(const RCPtr<IGridCellRenderer>& renderer);
    void setCellRenderer(IGridCellRenderer* renderer);
    IGridCellRenderer& cellRenderer() const { return *renderer_; }
    // The axis count alone, without a relayout.
    void setColumnCountOnAxis(int count);
    void setRowCountOnAxis(int count);
    void hideScrollBars();
    void hideHorizontalScrollBar();
    // A width below the axis minimum stores the minimum; a column out of
    // range changes nothing and emits nothing.
    void setColWidth(int column, float width);
    // A width asked for by dragging a header section.
    void resizeColumnInteractive(int column, float width);
    void setRowHeight(int row, float height);
    void setUniformRowHeight(float height);
    void updateRowHeightFromRenderer();
    void enableAutoRowHeight();
    void setDefaultColumnWidth(float width);
    void setMinColumnWidth(float width);
    void setCellSpacing(int spacing);
    // -1 none, -2 the last column, else a column.
    void setStretchColumn(int column);
    void setStretchLastColumn() { stretchColumn_ = kStretchLast; }
    int stretchColumn() const { return stretchColumn_; }
    bool isStretchColumn(int column) const;
    // The grid owns the corner window (the previous one is destroyed).
    void setCornerWindow(wxWindow* window);
    wxWindow* cornerWindow() const { return corner_; }
    GridHeader* columnHeader() const { return columnHeader_.get(); }
    GridHeader* rowHeader() const { return rowHeader_.get(); }
    GridViewport* viewport() const { return viewport_; }
    void setGridLineColour(const SmartColour& colour);
    void setTextColour(const SmartColour& colour);
    void setBackgroundColour(const SmartColour& colour);
    // 0 left, 1 centre, 2 right.
    void setColumnAlignment(int alignment, int column);
    int alignmentForColumn(int column) const;
    void setDefaultAlignmentCentred();
    void setDefaultVerticalAlignmentCentred();
    int defaultHorizontalAlignment() const { return defaultAlignment_; }
    int defaultVerticalAlignment() const { return defaultVerticalAlignment_; }
    // On from construction: a text that does not fit its cell ends in "…"
    // inside the cell's margins. Off, it is cut at the margins.
    void setEllipsize(bool ellipsize);
    bool ellipsize() const { return ellipsize_; }
    void enableCellToolTips() { cellToolTips_ = true; }
    bool cellToolTips() const { return cellToolTips_; }
    void setHideSelectionWhenUnfocused(bool hide) { hideSelectionWhenUnfocused_ = hide; }
    void enableAlternateRowShading();
    void setReadOnlyLook();
    void disableDimmedLook();
    void ensureCellVisible(int row, int column);
    wxRect cellRectInViewport(int row, int column);
    wxRect rowRect(int row);
    wxRect rowRectInViewport(int row);
    wxRect visibleCellRect(int row, int column);
    bool isCellVisible(int row, int column);
    wxRect visibleRowRect(int row);
    bool isRowVisible(int row);
    void visibleRows(int& first, int& last);
    // Either output may be null.
    void cellAt(int x, int y, int* row, int* column);
    // The scroll position in pixels.
    wxPoint viewStart() const;
    wxRect viewportRect() const;
    void scrollToPixel(const wxPoint& point);
    void scrollToBottom();
    bool isScrolledToBottom() const;
    // Content coordinates.
    wxRect selectionBoundingRect();
    wxRect selectionScreenRect();
    bool isFrozen() const { return freezeCount_ > 0; }
    int lastColumn() const { return columnCount() - 1; }
    int freezeCount() const { return freezeCount_; }
    int flags() const { return flags_; }
    int selectionUnit() const { return selectionUnit_; }
    int selectionMode() const { return selectionMode_; }
    const SmartColour& colour(int index) const { return colours_[index]; }
    bool alternateRowShading() const { return alternateRowShading_; }
    bool focusWithin() const { return focusWithin_; }
    bool dimSelectionWhenUnfocused() const { return dimSelectionWhenUnfocused_; }
    void setDimSelectionWhenUnfocused(bool dim) { dimSelectionWhenUnfocused_ = dim; }
    bool hideSelectionWhenUnfocused() const { return hideSelectionWhenUnfocused_; }
    bool readOnlyLook() const { return readOnlyLook_; }
    bool dimWhenDisabled() const { return dimWhenDisabled_; }
    // The dimmed look: dim when disabled, and disabled or read-only look.
    bool dimmedLook() const;
    bool fullRepaintPending() const { return fullRepaintPending_; }
    const ModelSelection& dirtyCells() const { return dirtyCells_; }
    wxSize backBufferSize() const { return {bufferWidth_, bufferHeight_}; }
    // A copy of the back buffer's pixels (empty before the first draw).
    wxImage backBufferImage();
    wxPoint lastDrawnOrigin() const { return {lastDrawnX_, lastDrawnY_}; }
    bool hoverHighlighting() const { return hoverHighlighting_; }
    void setHoverHighlighting(bool on) { hoverHighlighting_ = on; }
    int hoverRow() const { return hoverRow_; }
    int hoverColumn() const { return hoverColumn_; }
    void setReportTrackedFocus(bool on) { reportTrackedFocus_ = on; }

    // -- signals
    Signal<int, int> scrolled;
    Signal<GridCellEvent&> cellPressed;
    Signal<GridCellEvent&> cellClicked;
    Signal<GridCellEvent&> cellDoubleClicked;
    Signal<int, int> contextMenuRequested;
    Signal<int, int> columnResized;
    Signal<int, int> rowResized;
    Signal<wxWindow*, CloseEditorAction, bool&, bool&> editorClosing;

protected:
    wxSize DoGetBestSize() const override;
    // Programmatic scrolling moves the headers too.
    void DoScroll(int x, int y) override;
    void DoEnable(bool enable) override;

    // Places the viewport, the headers and the corner window.
    void layoutHeaders();
    // Copies the axis sizes to the live headers.
    void copyColumnSizesToHeader();
    void copyRowSizesToHeader();
    void updateVirtualSize();
    // Grows the back buffer (and the spare one) to at least the size.
    void growBuffer(int width, int height);
    // Draws one anchor cell, clipped to the cell within the area; the clip
    // stays so until restoreAreaClip.
    void drawOneCell(wxDC& dc, int row, int column, const wxRect& area);
    void restoreAreaClip(wxDC& dc, const wxRect& area);
    // Steps a covered cell to the anchor of its span; false when there is
    // none.
    bool anchorOf(int& row, int& column);

    // -- input and editing (begin)
    // Mouse, keyboard, hover, resize grips, drag selection and the one
    // in-place editor (AbstractGridInput.cpp; the decisions that need no
    // window are in GridInputRules.h).
    //
    // Editing triggers are the behaviour flags (setFlags, GridInputRules.h):
    // 0x01 press, 0x02 press on a selected cell, 0x04 double click, 0x08 press
    // on a selected cell soon after a double click, 0x10 Return/Enter/F2,
    // 0x20 click, 0x40 click on a cell selected at the press, 0x80 type to
    // edit (the key is replayed into the editor through the display, so the
    // native editor types it itself).
    //
    // The double-click time of flag 0x08 is the GUI library's
    // wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC): on GTK the setting
    // gtk-double-click-time of the screen (400 ms unless the desktop changes
    // it). The distance is half of wxSYS_DCLICK_X and wxSYS_DCLICK_Y either
    // way, which GTK reports as twice gtk-double-click-distance. Times are
    // the mouse events' own time stamps (the display server's clock), never
    // the process clock; the last double click of any grid counts.
    //
    // One editor at a time: opening another closes the current one with
    // Accept first, and a slot of editorClosing that sets keep leaves it open
    // (then no other editor opens). The editor is taken out of sight at once
    // and destroyed after the current event handling, so an editor may close
    // itself from one of its own handlers; an editor destroyed by others is
    // forgotten through its destroy event. Every signal and cell handler
    // during mouse and key processing is followed by a check that the grid
    // still exists: a slot may destroy it.
public:
    virtual wxWindow* editorFor(int row, int column, bool focus);
    virtual bool setEditor(wxWindow* editor, int row, int column, bool focus);
    virtual bool canToggleCurrent();
    // Every mouse event of the viewport.
    virtual void onMouse(wxMouseEvent& event);
    virtual void onCaptureLost(wxMouseCaptureLostEvent& event);
    // The viewport's char hook, key-down and key-up events (the grid's own
    // window sends its key events here too).
    virtual void onEditorKey(wxKeyEvent& event);
    virtual void onKeyDown(wxKeyEvent& event);
    virtual void onKeyUp(wxKeyEvent& event);
    // ModelEditorHost
    void closeEditor(CloseEditorAction action) override;

    wxWindow* editor() const { return editor_; }
    int editedRow() const { return editedRow_; }
    int editedColumn() const { return editedColumn_; }
    // Move the editor to the next or previous cell (rows wrap); false at the
    // last or first cell, where the editor stays.
    bool editNextCell();
    bool editPreviousCell();
    void repositionEditor();
    bool typeToEdit() const { return (flags_ & 0x80) != 0; }
    void setCloseEditorOnFocusLoss(bool close) { closeEditorOnFocusLoss_ = close; }
    void setBackDeleteDeletes(bool deletes) { backDeleteDeletes_ = deletes; }
    void setDragWithAutoScroll(bool on) { dragWithAutoScroll_ = on; }
    bool dragging() const { return dragging_; }
    int dragRow() const { return dragRow_; }
    int dragColumn() const { return dragColumn_; }
    bool overColumnBorder() const { return overColumnBorder_; }
    bool overRowBorder() const { return overRowBorder_; }
    int resizedSection() const { return resizedSection_; }
    // The cursor the grid last gave the viewport: wxCURSOR_SIZEWE over a
    // column border, wxCURSOR_SIZENS over a row border, else wxCURSOR_NONE
    // (the viewport's own cursor).
    wxStockCursor viewportCursor() const { return viewportCursor_; }

protected:
    virtual void onClose(wxCloseEvent& event);
    virtual void onPress(GridCellEvent& event);
    virtual void onMouseUp(GridCellEvent& event);
    virtual void onClick(GridCellEvent& event);
    virtual void onDoubleClick(GridCellEvent& event);
    // Nothing here.
    virtual void onDrag(GridCellEvent& event);
    virtual void onCellEnter(GridCellEvent& cell);
    virtual void onCellLeave(GridCellEvent& cell);
    virtual void onEditorClose(wxCloseEvent& event);
    // The viewport's navigation-key event.
    virtual void onTab(wxNavigationKeyEvent& event);
    // Null here.
    virtual wxWindow* createEditorWindow(int row, int column);
    virtual void closeEditorWindow(wxWindow*& editor, CloseEditorAction action);
    virtual void destroyEditor(wxWindow* editor, int row, int column);
    // wxHORIZONTAL or wxVERTICAL, a step of either sign.
    virtual void onAutoScroll(int direction, int step);
    // The focus-change handler of the application: (old window, new window).
    void onFocusChanged(wxWindow* lost, wxWindow* gained);

private:
    // setSelection of the single cell, then its editor; false without one.
    bool editCell(int row, int column);
    // A navigation-key event to the parent, as if the grid were focused.
    void navigateFrom(bool forward);
    void focusViewport();
    void scrollPage(int direction);
    void replayKey(const wxKeyEvent& event);
    // wxCURSOR_NONE resets the viewport's cursor.
    void setViewportCursor(wxStockCursor cursor);
    void takeCapture();
    void releaseCapture();
    // Recomputes the border flags and the cursor for a pointer at content
    // position p with no button down.
    void updateBorderState(const wxPoint& p);
    // The pressed cell, the release and the drag handling of a mouse event.
    void handleCellEvent(wxMouseEvent& event, GridCellEvent& cell);
    // The hover cell, or with selection unit 1 its whole row, to repaint.
    void addHoverToDirty(int row, int column);
    // Adds a valid cell to the dirty cells.
    void markCellDirty(int row, int column);

protected:
    bool dragArmed_ = false;
    bool mouseCaptured_ = false;
    bool overColumnBorder_ = false;
    bool overRowBorder_ = false;
    int resizedSection_ = -1;
    int dragStart_ = -1;
    int startSize_ = 0;
    wxWindow* editor_ = nullptr;
    int editedRow_ = -1;
    int editedColumn_ = -1;
    int tooltipRow_ = -1;
    int tooltipColumn_ = -1;
    int pressedColumn_ = -1;
    int pressedRow_ = -1;
    int pressedFlag_ = -1;
    bool dragWithAutoScroll_ = false;
    AutoScroller autoScroller_;
    std::unique_ptr<wxMouseEvent> lastDragEvent_;
    bool dragging_ = false;
    int dragRow_ = -1;
    int dragColumn_ = -1;
    bool selectedAtPress_ = false;
    wxStockCursor viewportCursor_ = wxCURSOR_NONE;
    // -- input and editing (end)

protected:
    // -- members of the grid
    RCPtr<IGridCellRenderer> rendererRef_;
    IGridCellRenderer* renderer_ = nullptr;
    // Guarded and holding a reference: a header that dies is ignored.
    RefCountedGuardedPtr<GridHeader> columnHeader_;
    RefCountedGuardedPtr<GridHeader> rowHeader_;
    // Owned, yet its owner's code may destroy it: a destroyed one reads null.
    wxWeakRef<wxWindow> corner_;
    GridAxis* columnAxis_ = nullptr;
    GridAxis* rowAxis_ = nullptr;
    int selectionUnit_ = 0;
    int selectionMode_ = 1;
    int flags_ = kDefaultFlags;
    SmartColour colours_[kColourCount];
    bool alternateRowShading_ = false;
    int stretchColumn_ = kNoStretch;
    int freezeCount_ = 0;

    int lastDrawnX_ = 0;
    int lastDrawnY_ = 0;
    // The viewport size of the last draw: the buffer holds a valid image of
    // that much only (a larger buffer keeps an older image beyond it).
    int lastDrawnWidth_ = 0;
    int lastDrawnHeight_ = 0;

    bool fullRepaintPending_ = true;
    ModelSelection dirtyCells_;
    wxBitmap buffer_;
    wxBitmap spareBuffer_;
    std::unique_ptr<wxMemoryDC> bufferDC_;
    std::unique_ptr<wxMemoryDC> spareDC_;
    std::unique_ptr<platform::TextLineMemo> textLineMemo_;
    // What present copies, in viewport coordinates; empty: the viewport.
    wxRect presentArea_;
    int bufferWidth_ = 0;
    int bufferHeight_ = 0;
    bool cellToolTips_ = true;
    bool autoRowHeight_ = false;
    bool hideSelectionWhenUnfocused_ = false;
    bool ellipsize_ = true;
    bool closeEditorOnFocusLoss_ = false;
    bool focusWithin_ = false;
    bool dimSelectionWhenUnfocused_ = true;
    bool backDeleteDeletes_ = true;
    int defaultAlignment_ = 0;
    std::vector<int> columnAlignments_;
    int defaultVerticalAlignment_ = 0;
    int hoverRow_ = -1;
    int hoverColumn_ = -1;
    bool hoverHighlighting_ = false;

    ModelSelection selection_;
    ModelSelection rootSelection_;

    bool readOnlyLook_ = false;
    bool dimWhenDisabled_ = true;
    bool scrollBarsHidden_ = false;
    bool horizontalScrollBarHidden_ = false;
    ThemedBorder themedBorder_;
    bool themedBorderFocusShown_ = false;
    bool reportTrackedFocus_ = false;

    GridViewport* viewport_ = nullptr;
    SignalConnectionTemporary focusConnection_;

private:
    void onEraseBackground(wxEraseEvent& event);
};

} // namespace korr::gui::wx
