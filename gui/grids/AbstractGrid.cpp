// The grid window: construction, colours, geometry, spans, the stretch
// column, layout with the headers, scrolling, the freeze count and find.
// Drawing is in AbstractGridDraw.cpp, input and editing in
// AbstractGridInput.cpp.
#include "gui/grids/AbstractGrid.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourSourceTint.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/grids/DefaultGridCellRenderer.h"
#include "gui/grids/GridCellPainter.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridHeader.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/axes/GridAxisFixed.h"
#include "gui/grids/axes/GridAxisVariable.h"
#include "gui/widgets/App.h"
#include "gui/widgets/EventTypeLists.h"
#include "platform/textline/TextLine.h"

#include <algorithm>
#include <cmath>
#include <wx/dcclient.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

// Header windows' sizes: the best size of a live header, else 0.
int headerHeight(GridHeader* header)
{
    return header ? header->bestSize().y : 0;
}
int headerWidth(GridHeader* header)
{
    return header ? header->bestSize().x : 0;
}

// The system colour source of an entry (a SmartColour holding that entry).
IColourSource* systemSource(int entry)
{
    return ColourGroupSystem::instance().entry(entry);
}

} // namespace

// The steps depend on each other: the colours are filled before the viewport is made, because its
// background is read from them, and the viewport exists before the first row height is set,
// because that ends in a relayout that sizes it.
AbstractGrid::AbstractGrid(wxWindow* parent, GridAxis* columnAxis, GridAxis* rowAxis, long style)
    : ScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxWANTS_CHARS,
                     "panel"),
      rendererRef_(new DefaultGridCellRenderer), renderer_(rendererRef_.get()),
      columnAxis_(columnAxis), rowAxis_(rowAxis)
{
    // Core renderers measure through the process-wide painter: a row height
    // asked before the first cell is drawn (a first layout, a test's hit
    // test) needs it installed as much as the drawing does.
    installGridCellPainter();
    // The grid's own routing comes first, so that what the constructor and
    // derived grids bind later runs before it.
    Bind(wxEVT_SYS_COLOUR_CHANGED, &AbstractGrid::onSysColourChanged, this);
    Bind(wxEVT_PAINT, &AbstractGrid::onPaintGrid, this);
    Bind(wxEVT_CLOSE_WINDOW, &AbstractGrid::onClose, this);
    Bind(wxEVT_CONTEXT_MENU, &AbstractGrid::onContextMenu, this);
    Bind(wxEVT_SIZE, &AbstractGrid::onSize, this);
    for (const wxEventTypeTag<wxScrollWinEvent>& type : scrollWinEventTypes())
        Bind(type, &AbstractGrid::onScroll, this);
    Bind(wxEVT_ERASE_BACKGROUND, &AbstractGrid::onEraseBackground, this);
    Bind(wxEVT_KEY_DOWN, &AbstractGrid::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &AbstractGrid::onKeyUp, this);
    SetMinSize(wxSize(128, 16));
    SetScrollRate(16, 16);
    themedBorder_.enabled = true;
    themedBorder_.attach(this);
    // viewport_ is still null here, so SetFont changes the grid's own window and nothing else; the
    // viewport gets its font below, and the row height follows at the end of the constructor.
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));

    colours_[kBackground] = SmartColour(wxSYS_COLOUR_WINDOW);
    colours_[kText] = SmartColour(wxSYS_COLOUR_WINDOWTEXT);
    colours_[kSelectionBackground] = SmartColour(wxSYS_COLOUR_HIGHLIGHT);
    colours_[kSelectionText] = SmartColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    colours_[kDimmedBackground] = SmartColour(wxSYS_COLOUR_BTNFACE);
    colours_[kDimmedText] = SmartColour(wxSYS_COLOUR_GRAYTEXT);
    const auto tint = [](SmartColour& colour, float factor, IColourSource* a, IColourSource* b,
                         double leastContrast = 0) {
        IColourSource* source = new ColourSourceTint(factor, a, b, leastContrast);
        colour.setSource(source);
        colour.setDefaultSource(source);
    };
    // The lines are the window colour moved toward the text, at least as far
    // as shows them against the cells in both themes.
    tint(colours_[kGridLines], 0.1f, systemSource(wxSYS_COLOUR_WINDOW),
         systemSource(wxSYS_COLOUR_WINDOWTEXT), kGridLineContrast);
    // The shading is built on the grid's own background entry instead of a system source, so it
    // starts from whatever background that entry holds. The entries sit in a fixed array of the
    // grid, so the address handed over stays valid as long as the grid does.
    tint(colours_[kAlternateBackground], 0.05f, &colours_[kBackground],
         systemSource(wxSYS_COLOUR_HIGHLIGHT));
    tint(colours_[kDimmedSelectionBackground], 0.05f, &colours_[kDimmedBackground],
         &colours_[kSelectionBackground]);
    tint(colours_[kDimmedSelectionText], 0.05f, &colours_[kDimmedText], &colours_[kSelectionText]);

    viewport_ = new GridViewport(this, (style & wxWANTS_CHARS) | wxBORDER_NONE);
    viewport_->SetBackgroundColour(colours_[kBackground].toWxColour());
    viewport_->SetFont(GetFont());
    // Makes the viewport the window whose contents are scrolled, while the scroll bars stay with
    // the grid.
    SetTargetWindow(viewport_);

    // The grid starts observing once all entries are filled, so the set-up above does not call
    // back into it. The destructor takes the same registrations back.
    for (SmartColour& colour : colours_)
        colour.addObserver(this);

    if (App* app = App::instance())
        focusConnection_ = app->focusChanged.connect(this, &AbstractGrid::onFocusChanged);

    // Runs after the viewport exists, since it goes through setUniformRowHeight and relayout.
    // Virtual calls made from here reach the versions of this class: overrides of a derived grid,
    // such as its own relayout, do not take part yet.
    updateRowHeightFromRenderer();

    autoScroller_.setStepCallback(
        [this](const wxPoint&, int direction, int step) { onAutoScroll(direction, step); });
    viewport_->Bind(wxEVT_NAVIGATION_KEY, &AbstractGrid::onTab, this);

    // Passes the grid's current background through its own setter, which also gives it to the
    // outer window. The argument is a copy because the setter assigns to the very entry it comes
    // from.
    setBackgroundColour(SmartColour(colours_[kBackground]));
}

AbstractGrid::~AbstractGrid()
{
    // A window must not be destroyed while it holds the mouse capture, so a drag still running
    // when the grid goes is ended first.
    if (viewport_ && viewport_->HasCapture())
        viewport_->ReleaseMouse();
    // The callbacks are cut before anything they could use is taken down: first the focus handler
    // and the auto-scroll steps, then the headers, then the colour observers, and the owned axes
    // near the end.
    focusConnection_.disconnect();
    autoScroller_.stop();
    columnHeader_.reset();
    rowHeader_.reset();
    for (SmartColour& colour : colours_)
        colour.removeObserver(this);
    delete columnAxis_;
    columnAxis_ = nullptr;
    delete rowAxis_;
    rowAxis_ = nullptr;
    lastDragEvent_.reset();
}

// -- colours

void AbstractGrid::onColourChanged(IColourSource*)
{
    invalidateLayout();
}

void AbstractGrid::onColourSourceReplaced(IColourSource*, IColourSource*)
{
    invalidateLayout();
}

void AbstractGrid::setGridLineColour(const SmartColour& colour)
{
    colours_[kGridLines] = colour;
    relayout();
}

void AbstractGrid::setTextColour(const SmartColour& colour)
{
    colours_[kText] = colour;
    invalidateLayout();
}

void AbstractGrid::setBackgroundColour(const SmartColour& colour)
{
    const wxColour value = colour.toWxColour();
    // Calls the base version by name: the override SetBackgroundColour leads back to this setter,
    // so the unqualified call would recurse without end.
    ScrolledWindow::SetBackgroundColour(value);
    if (viewport_)
        viewport_->SetBackgroundColour(value);
    colours_[kBackground] = colour;
    invalidateLayout();
}

bool AbstractGrid::SetBackgroundColour(const wxColour& colour)
{
    setBackgroundColour(SmartColour(colour));
    return ScrolledWindow::SetBackgroundColour(colour);
}

bool AbstractGrid::SetForegroundColour(const wxColour& colour)
{
    setTextColour(SmartColour(colour));
    return ScrolledWindow::SetForegroundColour(colour);
}

bool AbstractGrid::SetFont(const wxFont& font)
{
    // False from the base means the font was not changed, and then the viewport and the row height
    // are left alone. With a new font the row height is measured again only under autoRowHeight_;
    // otherwise the rows keep their height and the text has to fit it.
    if (!ScrolledWindow::SetFont(font))
        return false;
    if (viewport_) {
        viewport_->SetFont(font);
        if (autoRowHeight_)
            updateRowHeightFromRenderer();
    }
    return true;
}

bool AbstractGrid::dimmedLook() const
{
    return dimWhenDisabled_ && (!IsEnabled() || readOnlyLook_);
}

void AbstractGrid::enableAlternateRowShading()
{
    alternateRowShading_ = true;
    invalidateLayout();
    Update();
}

void AbstractGrid::setReadOnlyLook()
{
    readOnlyLook_ = true;
    invalidateLayout();
}

void AbstractGrid::disableDimmedLook()
{
    dimWhenDisabled_ = false;
    invalidateLayout();
}

void AbstractGrid::onSysColourChanged(wxSysColourChangedEvent&)
{
    invalidateLayout();
}

// -- window operations

wxSize AbstractGrid::GetWindowBorderSize() const
{
    return ScrolledWindow::GetWindowBorderSize();
}

bool AbstractGrid::Enable(bool enable)
{
    // The dimmed look depends on IsEnabled, so a change of the enabled state has to repaint cells
    // whose contents are the same.
    const bool changed = ScrolledWindow::Enable(enable);
    if (changed)
        invalidateLayout();
    return changed;
}

void AbstractGrid::DoEnable(bool enable)
{
    ScrolledWindow::DoEnable(enable);
    invalidateLayout();
}

bool AbstractGrid::HasFocus() const
{
    if (reportTrackedFocus_)
        return focusWithin_;
    // The keyboard focus can sit in the viewport child, so both windows count as the grid. A
    // focused editor does not count here; with reportTrackedFocus_ the answer is the tracked
    // focusWithin_ instead.
    const wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == this || focus == viewport_);
}

void AbstractGrid::Update()
{
    ScrolledWindow::Update();
}

wxSize AbstractGrid::DoGetBestSize() const
{
    GridHeader* column = columnHeader_.get();
    GridHeader* row = rowHeader_.get();
    return wxSize(columnAxis().extent() + headerWidth(row),
                  rowAxis().extent() + headerHeight(column));
}

void AbstractGrid::onPaintGrid(wxPaintEvent&)
{
    wxPaintDC dc(this);
    themedBorder_.paint(*this, dc);
}

void AbstractGrid::onEraseBackground(wxEraseEvent& event)
{
    event.Skip();
}

void AbstractGrid::onContextMenu(wxContextMenuEvent& event)
{
    // The event carries screen coordinates; the signal gets coordinates of the grid's own window,
    // so they include the headers and are not cell area coordinates. Without a listener the event
    // is skipped and goes on to other handlers.
    const wxPoint p = ScreenToClient(event.GetPosition());
    if (contextMenuRequested.hasConnections())
        contextMenuRequested.emit(p.x, p.y);
    else
        event.Skip();
}

// -- axes and renderer

GridAxis& AbstractGrid::columnAxis()
{
    if (!columnAxis_)
        columnAxis_ = new GridAxisVariable;
    return *columnAxis_;
}

GridAxis& AbstractGrid::rowAxis()
{
    if (!rowAxis_)
        rowAxis_ = new GridAxisFixed;
    return *rowAxis_;
}

const GridAxis& AbstractGrid::columnAxis() const
{
    // A const query can still create the axis on first use, which is why the const is cast away
    // here. Both overloads therefore give the same object.
    return const_cast<AbstractGrid*>(this)->columnAxis();
}

const GridAxis& AbstractGrid::rowAxis() const
{
    return const_cast<AbstractGrid*>(this)->rowAxis();
}

void AbstractGrid::setColumnAxis(GridAxis* axis)
{
    // Without this check, passing the current axis would delete it and then keep the dangling
    // pointer. Null is allowed: recalculateAxes below asks columnAxis(), which makes a new
    // GridAxisVariable.
    if (axis == columnAxis_)
        return;
    delete columnAxis_;
    columnAxis_ = axis;
    recalculateAxes();
}

int AbstractGrid::columnCount() const
{
    return columnAxis().count();
}

int AbstractGrid::rowCount() const
{
    return rowAxis().count();
}

void AbstractGrid::setColumnCountOnAxis(int count)
{
    columnAxis().setCount(count);
}

void AbstractGrid::setRowCountOnAxis(int count)
{
    rowAxis().setCount(count);
}

void AbstractGrid::setRowCount(int count)
{
    rowAxis().setCount(count);
    relayout();
}

void AbstractGrid::setColumnCount(int count)
{
    columnAxis().setCount(count);
    relayout();
}

void AbstractGrid::setCellRenderer(const RCPtr<IGridCellRenderer>& renderer)
{
    if (renderer.get() == renderer_ && renderer_)
        return;
    // The reference keeps the renderer alive and renderer_ is the plain pointer used for calls, so
    // the two are changed together. The row height is then taken from the new renderer even
    // without autoRowHeight_, replacing a height set earlier with setUniformRowHeight.
    rendererRef_ = renderer ? renderer : RCPtr<IGridCellRenderer>(new DefaultGridCellRenderer);
    renderer_ = rendererRef_.get();
    updateRowHeightFromRenderer();
    invalidateLayout();
}

void AbstractGrid::setCellRenderer(IGridCellRenderer* renderer)
{
    setCellRenderer(RCPtr<IGridCellRenderer>(renderer));
}

// -- virtual defaults

String AbstractGrid::cellText(int, int)
{
    return String();
}

String AbstractGrid::cellTextFor(int row, int column)
{
    return cellText(row, column);
}

int AbstractGrid::columnSpan(int, int column)
{
    return column >= 0 ? 1 : columnCount();
}

int AbstractGrid::rowSpan(int row, int)
{
    return row >= 0 ? 1 : rowCount();
}

int AbstractGrid::cellState(int row, int column)
{
    if (!hoverHighlighting_)
        return 0;
    // With selection unit 1 the column is ignored and the whole row lights up: with the pointer on
    // row 4, column 2, the cell at row 4, column 0 gets kStateHover, while with unit 0 only column
    // 2 does.
    if (row == hoverRow_ && (column == hoverColumn_ || selectionUnit_ == 1))
        return kStateHover;
    return 0;
}

Model* AbstractGrid::model()
{
    return nullptr;
}

ModelIndex AbstractGrid::hitTest(const wxPoint& point)
{
    int row = -1;
    int column = -1;
    cellAt(point.x, point.y, &row, &column);
    return makeCellIndex(row, column);
}

ModelIndex AbstractGrid::makeCellIndex(int row, int column)
{
    return ModelIndex(row, column);
}

// Here an index and its root index are the same, so the two mappings below hand their argument
// back unchanged. A derived grid in which they differ has to change all three together.
ModelIndex AbstractGrid::rootIndexOf(int row, int column)
{
    return makeCellIndex(row, column);
}

ModelSelection AbstractGrid::mapFromRoot(const ModelSelection& selection)
{
    return selection;
}

ModelSelection AbstractGrid::mapToRoot(const ModelSelection& selection)
{
    return selection;
}

const ModelSelection& AbstractGrid::selection()
{
    return selection_;
}

const ModelSelection& AbstractGrid::rootSelection()
{
    return rootSelection_;
}

int AbstractGrid::stepFreeze(bool up)
{
    // This only counts. Calls nest: up, up, down leaves 1 and the grid still frozen. Reaching 0
    // starts no relayout by itself, so a caller that changed sizes meanwhile uses the returned
    // count to see when it has to ask for one.
    if (up)
        ++freezeCount_;
    else if (freezeCount_ > 0)
        --freezeCount_;
    return freezeCount_;
}

void AbstractGrid::invalidateLayout()
{
    // Despite the name no geometry is computed here: the flag makes the next draw repaint
    // everything instead of the dirty cells, and the refreshes bring that draw about. It also
    // works while the grid is frozen.
    fullRepaintPending_ = true;
    Refresh();
    if (viewport_)
        viewport_->Refresh();
}

void AbstractGrid::relayout()
{
    // A relayout asked for while frozen is dropped, not queued.
    if (freezeCount_ > 0)
        return;
    invalidateLayout();
    copyColumnSizesToHeader();
    // This can come back into relayout: a new stretch width goes through setColWidth, which calls
    // relayout again. The second round computes the same width, setColWidth finds no change, and
    // the recursion ends.
    fitStretchColumn(stretchColumn_);
    updateVirtualSize();
    Refresh();
}

void AbstractGrid::onModelChanged(const ModelSelection& changed)
{
    // An empty selection stands for a change of unknown extent and redoes the whole grid.
    // Otherwise the cells are collected as dirty and only the viewport is refreshed, without the
    // full repaint flag.
    if (!changed.isEmpty()) {
        updateCells(changed);
        if (viewport_)
            viewport_->Refresh();
    } else {
        // relayout would do this too, but it returns early while the grid is frozen; called here
        // first, the full repaint stays pending until drawing resumes.
        invalidateLayout();
        relayout();
    }
}

void AbstractGrid::updateCells(const ModelSelection& cells)
{
    // Cells are added to those already waiting, so several changes before one paint are drawn
    // together. No refresh is requested here; onModelChanged does that after the call.
    for (const ModelIndex& index : cells)
        dirtyCells_.add(index);
}

void AbstractGrid::setSelectionUnit(int unit)
{
    // Clears before the new unit is stored, so an override of clearSelection still sees the unit
    // under which the cells were selected. setSelectionMode keeps the same order.
    clearSelection();
    selectionUnit_ = unit;
}

void AbstractGrid::setSelectionMode(int mode)
{
    clearSelection();
    selectionMode_ = mode;
}

void AbstractGrid::setFlags(int flags)
{
    flags_ = flags;
}

// Does nothing in this class, like the selection operations below. The find methods rely on a
// derived override: without one, selectPrefixMatch finds the row and takes the focus but selects
// nothing.
void AbstractGrid::setSelection(const ModelSelection&) {}

bool AbstractGrid::moveSelection(int, int)
{
    return false;
}

void AbstractGrid::ensureCurrentVisible() {}

void AbstractGrid::scrollToIndex(const ModelIndex&) {}

bool AbstractGrid::deleteSelection()
{
    return false;
}

void AbstractGrid::editCurrent(bool) {}

void AbstractGrid::clearSelection() {}

bool AbstractGrid::isSelected(int, int)
{
    return false;
}

// -- find

int AbstractGrid::findPrefix(const String& text, int column, int startRow)
{
    const std::size_t length = text.length();
    // Goes to the last row and does not wrap to the top. With the rows Alpha, beta, Bern, the text
    // BE gives row 1 from start 0 and row 2 from start 2. An empty text matches the start row
    // itself, if there is one; a negative start counts as 0.
    for (int row = std::max(0, startRow), n = rowCount(); row < n; ++row) {
        const String cell = cellText(row, column);
        if (cell.length() >= length && cell.Left(length).CmpNoCase(text) == 0)
            return row;
    }
    return -1;
}

bool AbstractGrid::selectPrefixMatch(const String& text, int column, int startRow)
{
    const int row = findPrefix(text, column, startRow);
    if (row < 0)
        return false;
    setSelection(ModelSelection(makeCellIndex(row, column)));
    ensureCurrentVisible();
    SetFocus();
    return true;
}

int AbstractGrid::findExact(const String& text, int column, int startRow)
{
    for (int row = std::max(0, startRow), n = rowCount(); row < n; ++row) {
        String cell = cellText(row, column);
        // The cell's text is trimmed but the text looked for is not: a cell holding "abc  " is
        // found by "abc", while a search text that ends in a space matches no cell.
        cell.trimRight();
        if (cell.length() == text.length() && cell.CmpNoCase(text) == 0)
            return row;
    }
    return -1;
}

int AbstractGrid::selectExactMatch(const String& text, int column, int startRow)
{
    const int row = findExact(text, column, startRow);
    if (row < 0)
        return row;
    setSelection(ModelSelection(makeCellIndex(row, column)));
    ensureCurrentVisible();
    SetFocus();
    return row;
}

// -- geometry

wxRect AbstractGrid::cellRect(int row, int column)
{
    // The spans are asked with the indexes as given, before they are raised to 0, because a
    // negative index means the whole axis: row -1 of column 2 gives a rectangle from row 0 down
    // through all rows.
    const int c = columnSpan(row, column);
    const int r = rowSpan(row, column);
    row = std::max(row, 0);
    column = std::max(column, 0);
    GridAxis& columns = columnAxis();
    GridAxis& rows = rowAxis();
    const int x = columns.cellPosition(column);
    const int y = rows.cellPosition(row);
    // The position after the span includes the gap at the end of its last cell, which is taken off
    // again. With spacing 1 and positions 51 and 102 the width is 102 - 1 - 51 = 50. A covered
    // cell has span 0 and would get a width of minus the spacing, so pass the cell that starts the
    // span.
    return wxRect(x, y, columns.cellPosition(column + c) - columns.spacing() - x,
                  rows.cellPosition(row + r) - rows.spacing() - y);
}

void AbstractGrid::cellAt(int x, int y, int* rowOut, int* columnOut)
{
    int column = columnAxis().cellAt(x);
    int row = rowAxis().cellAt(y);
    // Covered cells lead back to the start of their span, first to the left and then up; the
    // second loop already asks with the column found by the first. If columns 1 and 2 are covered
    // by column 0, a point over column 2 gives column 0. A negative result means no cell.
    while (column >= 0 && columnSpan(row, column) == 0)
        --column;
    while (row >= 0 && rowSpan(row, column) == 0)
        --row;
    if (rowOut)
        *rowOut = row;
    if (columnOut)
        *columnOut = column;
}

wxPoint AbstractGrid::viewStart() const
{
    int ux = 0;
    int uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    // GetViewStart counts in scroll units: with a vertical unit of 18 pixels a start of 3 is 54
    // pixels. The scroll position is thus a whole multiple of the unit.
    const wxPoint start = GetViewStart();
    return wxPoint(start.x * ux, start.y * uy);
}

wxRect AbstractGrid::viewportRect() const
{
    wxRect rect(wxPoint(0, 0), GetClientSize());
    if (GridHeader* header = columnHeader_.get()) {
        const int h = headerHeight(header);
        rect.y += h;
        rect.height -= h;
    }
    if (GridHeader* header = rowHeader_.get()) {
        const int w = headerWidth(header);
        rect.x += w;
        rect.width -= w;
    }
    // A window smaller than its headers would give a negative size, which the viewport must not be
    // set to.
    rect.width = std::max(rect.width, 0);
    rect.height = std::max(rect.height, 0);
    return rect;
}

wxRect AbstractGrid::cellRectInViewport(int row, int column)
{
    wxRect rect = cellRect(row, column);
    rect.Offset(-viewStart());
    return rect;
}

wxRect AbstractGrid::rowRect(int row)
{
    const int r = rowSpan(row, 0);
    row = std::max(row, 0);
    GridAxis& rows = rowAxis();
    const int y = rows.cellPosition(row);
    return wxRect(0, y, columnAxis().extent(), rows.cellPosition(row + r) - rows.spacing() - y);
}

wxRect AbstractGrid::rowRectInViewport(int row)
{
    wxRect rect = rowRect(row);
    rect.Offset(-viewStart());
    return rect;
}

wxRect AbstractGrid::visibleCellRect(int row, int column)
{
    const wxRect client(wxPoint(0, 0), viewport_->GetClientSize());
    return cellRectInViewport(row, column).Intersect(client);
}

bool AbstractGrid::isCellVisible(int row, int column)
{
    // A single pixel within the viewport is enough, so a partly scrolled-out cell still counts as
    // visible.
    return !visibleCellRect(row, column).IsEmpty();
}

wxRect AbstractGrid::visibleRowRect(int row)
{
    const wxRect client(wxPoint(0, 0), viewport_->GetClientSize());
    return rowRectInViewport(row).Intersect(client);
}

bool AbstractGrid::isRowVisible(int row)
{
    return !visibleRowRect(row).IsEmpty();
}

void AbstractGrid::visibleRows(int& first, int& last)
{
    const wxPoint start = viewStart();
    const int n = rowCount();
    first = rowAxis().cellAt(start.y);
    // Measured at the lower edge of the viewport, so a row that is cut off there is included.
    last = rowAxis().cellAt(start.y + viewport_->GetClientSize().y);
    // The axis answers the count below its last row: that is the last row.
    if (last < 0 || last >= n)
        last = n - 1;
    if (first < 0)
        first = n - 1;
}

wxRect AbstractGrid::selectionBoundingRect()
{
    wxRect bounds;
    bool any = false;
    for (const ModelIndex& index : selection()) {
        const wxRect rect = cellRect(index.row(), index.column());
        bounds = any ? bounds.Union(rect) : rect;
        any = true;
    }
    return bounds;
}

wxRect AbstractGrid::selectionScreenRect()
{
    wxRect rect = selectionBoundingRect();
    // From content to viewport coordinates by the scroll position, then to the screen through the
    // viewport's own origin, which lies below and to the right of the headers. The final clip is
    // to the whole grid window.
    rect.Offset(-viewStart());
    rect.SetPosition(viewport_->ClientToScreen(rect.GetPosition()));
    return rect.Intersect(GetScreenRect());
}

// -- sizes

void AbstractGrid::setColWidth(int column, float width)
{
    GridAxis& axis = columnAxis();
    const float min = std::max(axis.minSize(), 0.0f);
    const bool belowMin = width < min;
    width = std::max(width, min);
    const bool inRange = column >= 0 && column < axis.count();
    const float old = inRange ? axis.cellSize(column) : 0.0f;
    const bool changed = inRange && axis.setCellSize(column, width);
    // Only a real change is announced: resizing signals the new width, moves headers and editor
    // and may refit the stretch column, so an unchanged width has to stop here for the mutual
    // calls with fitStretchColumn to end.
    if (changed && std::fabs(width - old) > 0.0001f) {
        onColumnResize(column);
        relayout();
        return;
    }
    // The axis kept its size, yet whoever asked for too little may be showing that width. With a
    // minimum of 20 and a column already at 20, a request for 12 changes nothing here, but the
    // posted call gives the header its 20 back once the current event is done.
    if (!belowMin)
        return;
    GuardedPtr<AbstractGrid> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        if (AbstractGrid* grid = self.get())
            grid->copyColumnSizesToHeader();
    }));
}

void AbstractGrid::resizeColumnInteractive(int column, float width)
{
    GridAxis& axis = columnAxis();
    const float min = std::max(axis.minSize(), 0.0f);
    const float wanted = std::max(min, width);
    if (column < 0 || column >= axis.count())
        return;
    const float old = axis.cellSize(column);
    if (!isStretchColumn(column)) {
        setColWidth(column, wanted);
        return;
    }
    // A stretch column cannot be given a width directly, as the next fit would undo it. The last
    // column takes the difference instead: with the stretch column at 200 and the last at 100, a
    // drag to 230 sets the last to 100 - 30 = 70, and the fit that follows gives the stretch
    // column the 30. If the last column is itself the stretch column there is nothing to trade
    // with.
    const int last = lastColumn();
    if (column == last)
        return;
    const int lastWidth = int(axis.cellSize(last)) - (int(wanted) - int(old));
    if (lastWidth <= 0)
        return;
    setColWidth(last, std::max(min, float(lastWidth)));
}

void AbstractGrid::setRowHeight(int row, float height)
{
    height = std::max(height, 0.0f);
    GridAxis& axis = rowAxis();
    if (row < 0 || row >= axis.count() || axis.cellSize(row) == height)
        return;
    axis.setCellSize(row, height);
    onRowResize(row);
    relayout();
}

void AbstractGrid::setUniformRowHeight(float height)
{
    int ux = 0;
    int uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    // One vertical scroll step becomes the row height. At least 1 is kept because a rate of 0
    // would switch vertical scrolling off.
    SetScrollRate(ux, std::max(1, int(height)));
    rowAxis().setDefaultSize(height);
    // relayout does not see to the editor: it moves it only when a stretch column changes width,
    // and does nothing while frozen.
    repositionEditor();
    relayout();
}

void AbstractGrid::updateRowHeightFromRenderer()
{
    setUniformRowHeight(float(renderer_->bestHeight(this)));
}

void AbstractGrid::enableAutoRowHeight()
{
    autoRowHeight_ = true;
    updateRowHeightFromRenderer();
}

void AbstractGrid::setDefaultColumnWidth(float width)
{
    columnAxis().setDefaultSize(width);
    repositionEditor();
    relayout();
}

void AbstractGrid::setMinColumnWidth(float width)
{
    columnAxis().setMinSize(width);
    repositionEditor();
    relayout();
}

void AbstractGrid::setCellSpacing(int spacing)
{
    columnAxis().setSpacing(spacing);
    rowAxis().setSpacing(spacing);
    repositionEditor();
    relayout();
}

void AbstractGrid::setStretchColumn(int column)
{
    stretchColumn_ = column;
    // Fits at once, whereas setStretchLastColumn only stores the choice until the next layout.
    fitStretchColumn(column);
}

bool AbstractGrid::isStretchColumn(int column) const
{
    if (stretchColumn_ == kNoStretch)
        return false;
    if (stretchColumn_ == kStretchLast)
        return column == lastColumn();
    return column == stretchColumn_;
}

void AbstractGrid::fitStretchColumn(int column)
{
    GridAxis& axis = columnAxis();
    // Resolved before the range check, which then covers three cases at once: kNoStretch, a column
    // beyond the end, and an axis without columns, where the last column comes out as -1.
    if (column == kStretchLast)
        column = axis.count() - 1;
    if (column < 0 || column >= axis.count())
        return;
    const int spacing = axis.spacing();
    int others = 0;
    for (int j = 0, n = axis.count(); j < n; ++j)
        if (j != column)
            others = int(float(others) + axis.cellSize(j) + float(spacing));
    // The column gets what the others and its own gap leave over. In a viewport 400 wide with
    // spacing 1 and other columns of 100 and 150, others is 101 + 151 = 252 and the width 400 - 1
    // - 252 = 147. When nothing is left it gets kMinStretchWidth, which setColWidth may still
    // raise to the axis minimum.
    const int width = std::max(viewportRect().width - spacing - others, kMinStretchWidth);
    setColWidth(column, float(width));
    layoutHeaders();
    updateVirtualSize();
}

void AbstractGrid::onColumnResize(int column)
{
    columnResized.emit(column, int(columnAxis().cellSize(column)));
    layoutHeaders();
    // When the stretch column itself changed, fitting it again would be circular, so only the
    // scroll range is updated. Any other column makes the stretch column take up the difference,
    // which comes back here once for that column.
    if (isStretchColumn(column))
        updateVirtualSize();
    else
        fitStretchColumn(stretchColumn_);
    repositionEditor();
    GuardedPtr<AbstractGrid> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        if (AbstractGrid* grid = self.get())
            grid->layoutHeaders();
    }));
}

void AbstractGrid::onRowResize(int row)
{
    rowResized.emit(row, int(rowAxis().cellSize(row)));
    layoutHeaders();
    repositionEditor();
}

void AbstractGrid::setColumnAlignment(int alignment, int column)
{
    if (column < 0)
        return;
    // Entries filled in on the way get -1, meaning no alignment of their own: setting column 3
    // first leaves columns 0 to 2 at -1. alignmentForColumn gives those the default, so a later
    // change of the default still reaches them.
    if (int(columnAlignments_.size()) <= column)
        columnAlignments_.resize(std::size_t(column) + 1, -1);
    columnAlignments_[std::size_t(column)] = alignment;
    if (GridHeader* header = columnHeader_.get())
        header->setAlignment(column, alignment);
    invalidateLayout();
}

int AbstractGrid::alignmentForColumn(int column) const
{
    if (column >= 0 && column < int(columnAlignments_.size()) &&
        columnAlignments_[std::size_t(column)] != -1)
        return columnAlignments_[std::size_t(column)];
    return defaultAlignment_;
}

void AbstractGrid::setDefaultAlignmentCentred()
{
    defaultAlignment_ = 1;
    invalidateLayout();
}

void AbstractGrid::setDefaultVerticalAlignmentCentred()
{
    defaultVerticalAlignment_ = 1;
    invalidateLayout();
}

void AbstractGrid::setEllipsize(bool ellipsize)
{
    ellipsize_ = ellipsize;
    invalidateLayout();
}

// -- headers and layout

void AbstractGrid::setColumnHeader(GridHeader* header)
{
    columnHeader_ = header;
    // The header first receives all current widths and then follows single changes through the
    // signal. With null the calls still matter: viewportRect no longer reserves the strip, so the
    // viewport grows over it.
    copyColumnSizesToHeader();
    layoutHeaders();
    if (header)
        columnResized.connect(
            header, [header](int column, int width) { header->setCellSize(column, float(width)); });
    relayout();
}

void AbstractGrid::setRowHeader(GridHeader* header)
{
    rowHeader_ = header;
    copyRowSizesToHeader();
    layoutHeaders();
    if (header)
        rowResized.connect(
            header, [header](int row, int height) { header->setCellSize(row, float(height)); });
    relayout();
}

void AbstractGrid::setCornerWindow(wxWindow* window)
{
    // The comparison keeps a repeated call with the same window from destroying the one that is to
    // stay.
    if (corner_ && corner_ != window)
        corner_->Destroy();
    corner_ = window;
    if (corner_ && corner_->GetParent() != this)
        corner_->Reparent(this);
    layoutHeaders();
}

namespace {
void copySizes(GridAxis& axis, GridHeader* header)
{
    if (!header)
        return;
    // A fixed axis has one size for all cells, so one value is enough. Otherwise the copy stops at
    // the shorter of the two counts, since the header may have fewer or more sections than the
    // axis has cells.
    if (axis.isFixed()) {
        header->setSize(axis.size());
        return;
    }
    for (int i = 0, n = std::min(axis.count(), header->count()); i < n; ++i)
        header->setCellSize(i, axis.cellSize(i));
}
} // namespace

void AbstractGrid::copyColumnSizesToHeader()
{
    copySizes(columnAxis(), columnHeader_.get());
}

void AbstractGrid::copyRowSizesToHeader()
{
    copySizes(rowAxis(), rowHeader_.get());
}

void AbstractGrid::layoutHeaders()
{
    if (!viewport_)
        return;
    const wxRect rect = viewportRect();
    // Resized only on a real difference, since this runs on every scroll step and the viewport
    // seldom moves.
    if (viewport_->GetRect() != rect)
        viewport_->SetSize(rect);
    const wxPoint start = viewStart();
    GridHeader* column = columnHeader_.get();
    GridHeader* row = rowHeader_.get();
    if (column) {
        column->setRect(wxRect(rect.x, 0, rect.width, headerHeight(column)));
        // Each header follows the scroll position along its own direction only. The corner below
        // fills the space between them and has no area unless both headers are there.
        column->setScrollOffset(start.x);
    }
    if (row) {
        row->setRect(wxRect(0, rect.y, headerWidth(row), rect.height));
        row->setScrollOffset(start.y);
    }
    if (corner_)
        corner_->SetSize(0, 0, headerWidth(row), headerHeight(column));
}

void AbstractGrid::updateVirtualSize()
{
    if (!viewport_)
        return;
    // The scrollable size belongs to the viewport as the target window, but the scroll bars belong
    // to the grid, so the grid has to adjust them afterwards.
    viewport_->SetVirtualSize(columnAxis().extent(), rowAxis().extent());
    AdjustScrollbars();
}

void AbstractGrid::recalculateAxes()
{
    layoutHeaders();
    GridAxis& columns = columnAxis();
    GridAxis& rows = rowAxis();
    // Remembered because an axis may change its cell sizes when it is told the available length.
    // Comparing the extents afterwards shows whether the repaint, the header sizes and the editor
    // need to follow.
    const int columnExtent = columns.extent();
    const int rowExtent = rows.extent();
    const wxSize client = GetClientSize();
    const int width = std::max(client.x - headerWidth(rowHeader_.get()), 0);
    const int height = std::max(client.y - headerHeight(columnHeader_.get()), 0);
    columns.setAvailableLength(width);
    rows.setAvailableLength(height);
    updateVirtualSize();
    if (columns.extent() != columnExtent || rows.extent() != rowExtent) {
        invalidateLayout();
        copyColumnSizesToHeader();
        copyRowSizesToHeader();
        repositionEditor();
    }
}

void AbstractGrid::onSize(wxSizeEvent& event)
{
    // This is the window's own redraw lock, not the freeze count of stepFreeze, so the relayouts
    // below still run. The viewport is placed first because the stretch column and the axes are
    // fitted to its new size, and the headers are placed again because those fits can change the
    // scroll position or the client area.
    Freeze();
    event.Skip();
    layoutHeaders();
    fitStretchColumn(stretchColumn_);
    recalculateAxes();
    layoutHeaders();
    repositionEditor();
    AdjustScrollbars();
    Thaw();
}

void AbstractGrid::onScroll(wxScrollWinEvent& event)
{
    // The base moves the view first, so that the headers and the listeners get the new position.
    // DoScroll, used for scrolling from code, moves the headers but does not emit the signal.
    HandleOnScroll(event);
    layoutHeaders();
    const wxPoint start = viewStart();
    scrolled.emit(start.x, start.y);
}

void AbstractGrid::DoScroll(int x, int y)
{
    ScrolledWindow::DoScroll(x, y);
    layoutHeaders();
}

void AbstractGrid::hideScrollBars()
{
    scrollBarsHidden_ = true;
    setScrollbarsEnabled(false);
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
}

void AbstractGrid::hideHorizontalScrollBar()
{
    horizontalScrollBarHidden_ = true;
    setHorizontalScrollbarAllowed(false);
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
}

// -- scrolling

void AbstractGrid::scrollToPixel(const wxPoint& point)
{
    int ux = 0;
    int uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    // Rounded down to whole units: with a unit of 18, pixel 50 becomes unit 2 and the view starts
    // at 36. A direction with unit 0 does not scroll and stays at 0.
    Scroll(ux > 0 ? point.x / ux : 0, uy > 0 ? point.y / uy : 0);
    invalidateLayout();
    Refresh();
}

void AbstractGrid::scrollToBottom()
{
    // Aims past the last possible start and relies on Scroll to limit it; the horizontal position
    // is kept.
    scrollToPixel(wxPoint(viewStart().x, rowAxis().extent()));
}

bool AbstractGrid::isScrolledToBottom() const
{
    int ux = 0;
    int uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    const int clientHeight = viewport_ ? viewport_->GetClientSize().y : 0;
    // One unit of slack, because the view can stop only at whole units. With an extent of 1000, a
    // client height of 300 and a unit of 18 the limit is 682, and the first start to reach it is
    // 684. Content shorter than the viewport makes the limit negative, so it counts as at the
    // bottom.
    return viewStart().y >= rowAxis().extent() - clientHeight - uy;
}

void AbstractGrid::ensureCellVisible(int row, int column)
{
    const wxRect cell = cellRect(row, column);
    const wxSize view = viewport_->GetClientSize();
    // A cell larger than the viewport counts only with its first part of that size; otherwise its
    // far edge would be aimed at and its beginning scrolled away.
    const int width = std::min(cell.width, view.x);
    const int height = std::min(cell.height, view.y);
    const wxPoint start = viewStart();
    int ux = 0;
    int uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    // An unscrollable direction reports 0, which must not reach the divisions below.
    ux = std::max(ux, 1);
    uy = std::max(uy, 1);
    int unitX = start.x / ux;
    int unitY = start.y / uy;
    bool changed = false;
    if (cell.x + width > start.x + view.x + 1) {
        const int target = cell.x + width - view.x + columnAxis().spacing();
        unitX = int(std::ceil(double(target) / ux));
        changed = true;
    } else if (cell.x < start.x) {
        unitX = int(std::floor(double(cell.x) / ux));
        changed = true;
    }
    // Downward the target is rounded up, so that the lower edge gets in fully: a cell at 400, 20
    // high, in a view of 300 with spacing 1 needs a start of 121, and with unit 16 the view goes
    // to unit 8, pixel 128. Upward it is rounded down, so that the top edge is not cut. An
    // overhang of one pixel is tolerated and does not scroll.
    if (cell.y + height > start.y + view.y + 1) {
        const int target = cell.y + height - view.y + rowAxis().spacing();
        unitY = int(std::ceil(double(target) / uy));
        changed = true;
    } else if (cell.y < start.y) {
        unitY = int(std::floor(double(cell.y) / uy));
        changed = true;
    }
    if (!changed)
        return;
    Scroll(unitX, unitY);
    invalidateLayout();
    Refresh();
}

void AbstractGrid::drawCell(GridCellRenderInfo& info)
{
    renderer_->draw(info);
}

wxRect AbstractGrid::contentRect(GridCellRenderInfo& info)
{
    return toWxRect(renderer_->cellRect(info));
}

} // namespace korr::gui::wx
