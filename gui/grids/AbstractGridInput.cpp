// AbstractGrid's keyboard and mouse handling and its in-place editor: hit
// testing, hover, tooltips, resize grips, drag selection with auto-scroll,
// click detection, the editing triggers and the editor's lifecycle. The
// decisions that need no window are in GridInputRules.
#include "gui/grids/AbstractGrid.h"

#include "gui/grids/GridInputRules.h"
#include "gui/grids/GridViewport.h"

#include "core/runtime/threads/MessageDelegate.h"
#include "gui/widgets/KeyFilter.h"

#include <algorithm>
#include <vector>
#include <wx/cursor.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace korr::gui::wx {

namespace {

// The last double click of any grid (flag 0x08).
GridDoubleClickMark& lastDoubleClick()
{
    static GridDoubleClickMark mark;
    return mark;
}

// The system's double-click time and the rectangle centred on the first
// click that the second must hit (the metrics give its width and height: on
// GTK twice the gtk-double-click-distance setting).
GridDoubleClickLimits systemDoubleClickLimits(wxWindow* window)
{
    GridDoubleClickLimits limits;
    int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, window);
    int dx = wxSystemSettings::GetMetric(wxSYS_DCLICK_X, window);
    int dy = wxSystemSettings::GetMetric(wxSYS_DCLICK_Y, window);
    if (ms > 0)
        limits.milliseconds = ms;
    if (dx >= 0)
        limits.dx = dx / 2;
    if (dy >= 0)
        limits.dy = dy / 2;
    return limits;
}

// Freezes a window for a scope; a window that died meanwhile is left alone.
class ViewportFreeze
{
public:
    explicit ViewportFreeze(wxWindow* window) : window_(window) { window->Freeze(); }
    ~ViewportFreeze()
    {
        if (window_)
            window_->Thaw();
    }
    ViewportFreeze(const ViewportFreeze&) = delete;
    ViewportFreeze& operator=(const ViewportFreeze&) = delete;

private:
    wxWeakRef<wxWindow> window_;
};

// The controls of a window tree that take the focus from the keyboard, in
// tab order (the children's order, depth first); `stop` counts as one
// control whatever it holds.
void collectTabStops(wxWindow* window, wxWindow* stop, std::vector<wxWindow*>& stops)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled())
            continue;
        if (child == stop) {
            stops.push_back(child);
            continue;
        }
        const std::size_t before = stops.size();
        collectTabStops(child, stop, stops);
        if (stops.size() == before && child->CanAcceptFocusFromKeyboard())
            stops.push_back(child);
    }
}

// The control after (or before) `window` in its top-level window, wrapping
// round; null when there is no other.
wxWindow* nextInTabOrder(wxWindow* window, bool forward)
{
    wxWindow* top = wxGetTopLevelParent(window);
    if (!top)
        return nullptr;
    std::vector<wxWindow*> stops;
    collectTabStops(top, window, stops);
    const auto at = std::find(stops.begin(), stops.end(), window);
    if (at == stops.end() || stops.size() < 2)
        return nullptr;
    const std::size_t index = static_cast<std::size_t>(at - stops.begin());
    const std::size_t count = stops.size();
    return stops[forward ? (index + 1) % count : (index + count - 1) % count];
}

// Cell events are clamped to the cells: -1 only on an empty axis.
bool isCell(const GridCellEvent& cell)
{
    return cell.row >= 0 && cell.column >= 0;
}

bool isInside(wxWindow* window, wxWindow* container)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (w == container)
            return true;
    return false;
}

} // namespace

// -- keyboard

void AbstractGrid::onKeyDown(wxKeyEvent& event)
{
    GuardedPtr<AbstractGrid> self(this);
    const GridKey key = classifyGridKey(event.GetKeyCode(), event.GetModifiers());
    const GridKeyStep step = gridKeyDownStep(key, flags_, backDeleteDeletes_);
    switch (step.action) {
    case GridKeyAction::Tab:
        if (canToggleCurrent()) {
            event.StopPropagation();
            if (step.dx > 0)
                editNextCell();
            else
                editPreviousCell();
        } else {
            navigateFrom(step.dx > 0);
        }
        return;
    case GridKeyAction::EditCurrent:
        editCurrent(true);
        return;
    case GridKeyAction::MoveSelection:
        moveSelection(step.dx, step.dy);
        return;
    case GridKeyAction::DeleteSelection:
        if (deleteSelection())
            return;
        break;
    case GridKeyAction::CancelEditor:
        closeEditor(CloseEditorAction::Cancel);
        break;
    case GridKeyAction::ScrollPage:
        scrollPage(step.dy);
        break;
    case GridKeyAction::None:
        break;
    }
    if (!self)
        return;
    // Only a key that types into an editor opens one: modifiers alone,
    // shortcuts, Escape and the page keys would open an editor for nothing
    // (Escape would reopen the one it just cancelled).
    if (typeToEdit() && isTextInputEvent(event)) {
        editCurrent(true);
        if (!self)
            return;
        if (editor_) {
            editor_->SetFocus();
            replayKey(event);
        }
    }
    event.Skip();
}

void AbstractGrid::onKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_TAB) {
        event.StopPropagation();
        return;
    }
    event.Skip();
}

void AbstractGrid::onEditorKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && editor_) {
        closeEditor(CloseEditorAction::Cancel);
        return;
    }
    event.Skip();
}

void AbstractGrid::onTab(wxNavigationKeyEvent& event)
{
    if (!editor_) {
        event.Skip();
        return;
    }
    if (event.GetDirection())
        editNextCell();
    else
        editPreviousCell();
}

bool AbstractGrid::editNextCell()
{
    auto next = nextEditCell({editedRow_, editedColumn_}, rowCount(), columnCount());
    return next && editCell(next->row, next->column);
}

bool AbstractGrid::editPreviousCell()
{
    auto previous = previousEditCell({editedRow_, editedColumn_}, rowCount(), columnCount());
    return previous && editCell(previous->row, previous->column);
}

bool AbstractGrid::editCell(int row, int column)
{
    GuardedPtr<AbstractGrid> self(this);
    ModelSelection single;
    single.select(makeCellIndex(row, column));
    setSelection(single);
    if (!self)
        return false;
    return editorFor(row, column, true) != nullptr;
}

void AbstractGrid::navigateFrom(bool forward)
{
    // The parent moves the focus on from the grid as one of its controls,
    // whichever window inside the grid has the focus.
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxNavigationKeyEvent navigation;
    navigation.SetDirection(forward);
    navigation.SetWindowChange(false);
    navigation.SetFromTab(true);
    navigation.SetCurrentFocus(this);
    navigation.SetEventObject(this);
    if (parent->HandleWindowEvent(navigation))
        return;
    // GTK moves the focus natively, and its containers leave the event
    // alone: the next control in the windows' tab order takes it here.
    if (wxWindow* next = nextInTabOrder(this, forward))
        next->SetFocusFromKbd();
}

void AbstractGrid::focusViewport()
{
    // The viewport itself, not its first child: that is the editor while
    // one is open.
    viewport_->SetFocusIgnoringChildren();
}

void AbstractGrid::scrollPage(int direction)
{
    const wxPoint start = viewStart();
    const int page = viewport_->GetClientSize().y;
    scrollToPixel(wxPoint(start.x, std::max(0, start.y + direction * page)));
}

void AbstractGrid::replayKey(const wxKeyEvent& event)
{
    // The key already went to the viewport: it goes through the display
    // again so that the native editor, now focused, types it itself. The
    // modifiers are not pressed again: the user still holds them, and a
    // simulated release of Shift would end the user's Shift for the next
    // keys typed.
    wxUIActionSimulator simulator;
    simulator.KeyDown(event.GetKeyCode());
    simulator.KeyUp(event.GetKeyCode());
}

// -- mouse

void AbstractGrid::onMouse(wxMouseEvent& event)
{
    GuardedPtr<AbstractGrid> self(this);
    const wxPoint p = event.GetPosition() + viewStart();
    int row = -1;
    int column = -1;
    cellAt(p.x, p.y, &row, &column);

    // Tooltip: only over a cell (the axes answer the count beyond the last
    // one, which no cellTextFor is asked for).
    const int hoverRow = cellOrNone(row, rowCount());
    const int hoverColumn = cellOrNone(column, columnCount());
    if (cellToolTips_ && hoverRow >= 0 && hoverColumn >= 0 &&
        (row != tooltipRow_ || column != tooltipColumn_)) {
        viewport_->UnsetToolTip();
        viewport_->SetToolTip(cellTextFor(row, column));
        if (!self)
            return;
    }
    tooltipRow_ = row;
    tooltipColumn_ = column;

    GridCellEvent cell{clampToCells(column, columnCount()), clampToCells(row, rowCount()), p.x, p.y,
                       &event};

    if (event.Leaving()) {
        if (hoverRow_ != -1 || hoverColumn_ != -1) {
            GridCellEvent left{hoverColumn_, hoverRow_, p.x, p.y, &event};
            hoverRow_ = -1;
            hoverColumn_ = -1;
            onCellLeave(left);
            if (!self)
                return;
        }
        setViewportCursor(wxCURSOR_NONE);
        event.Skip();
        return;
    }

    // Hover.
    if (hoverRow != hoverRow_ || hoverColumn != hoverColumn_) {
        GridCellEvent left{hoverColumn_, hoverRow_, p.x, p.y, &event};
        hoverRow_ = hoverRow;
        hoverColumn_ = hoverColumn;
        if (left.row != -1 || left.column != -1) {
            onCellLeave(left);
            if (!self)
                return;
        }
        if (hoverRow != -1 || hoverColumn != -1) {
            onCellEnter(cell);
            if (!self)
                return;
        }
    }

    if (event.GetEventType() == wxEVT_MOUSEWHEEL)
        return;

    // Capture.
    if (event.ButtonDown()) {
        takeCapture();
        focusViewport();
        event.Skip();
    } else if (event.ButtonUp()) {
        releaseCapture();
        event.Skip();
    }

    bool cellHandling = false;
    if (event.GetEventType() == wxEVT_MOTION) {
        if (!event.ButtonIsDown(wxMOUSE_BTN_ANY))
            updateBorderState(p);
        const bool overBorder = overColumnBorder_ || overRowBorder_;
        if (overBorder && event.LeftIsDown())
            takeCapture();
        if ((overBorder || dragArmed_) && event.LeftIsDown()) {
            cellHandling = true;
        } else {
            releaseCapture();
            if (!overBorder)
                setViewportCursor(wxCURSOR_NONE);
        }
    } else if (event.LeftUp()) {
        dragArmed_ = false;
        releaseCapture();
        cellHandling = true;
    } else if (event.ButtonDown()) {
        if (event.LeftDown() && overColumnBorder_ && resizedSection_ >= 0) {
            takeCapture();
            dragStart_ = p.x;
            startSize_ = static_cast<int>(columnAxis().cellSize(resizedSection_));
        } else if (event.LeftDown() && overRowBorder_ && resizedSection_ >= 0) {
            takeCapture();
            dragStart_ = p.y;
            startSize_ = static_cast<int>(rowAxis().cellSize(resizedSection_));
        } else {
            if (event.LeftDown())
                dragArmed_ = true;
            const bool outside = !wxRect(viewport_->GetClientSize()).Contains(event.GetPosition());
            if (!(event.RightDown() && outside)) {
                cellPressed(cell);
                if (!self)
                    return;
                onPress(cell);
                if (!self)
                    return;
            }
        }
        cellHandling = true;
    } else if (event.ButtonDClick()) {
        dragArmed_ = false;
        releaseCapture();
        cellDoubleClicked(cell);
        if (!self)
            return;
        onDoubleClick(cell);
        if (!self)
            return;
        cellHandling = true;
    } else {
        event.Skip();
        return;
    }
    if (cellHandling)
        handleCellEvent(event, cell);
}

void AbstractGrid::setViewportCursor(wxStockCursor cursor)
{
    if (cursor == viewportCursor_)
        return;
    viewportCursor_ = cursor;
    viewport_->SetCursor(cursor == wxCURSOR_NONE ? wxNullCursor : wxCursor(cursor));
}

void AbstractGrid::takeCapture()
{
    if (!viewport_->HasCapture())
        viewport_->CaptureMouse();
    mouseCaptured_ = true;
}

void AbstractGrid::releaseCapture()
{
    if (viewport_->HasCapture())
        viewport_->ReleaseMouse();
    mouseCaptured_ = false;
}

void AbstractGrid::updateBorderState(const wxPoint& p)
{
    overColumnBorder_ = false;
    overRowBorder_ = false;
    int section = gripSectionAt(columnAxis(), p.x);
    if (section >= 0) {
        setViewportCursor(wxCURSOR_SIZEWE);
        overColumnBorder_ = true;
        resizedSection_ = section;
        return;
    }
    section = gripSectionAt(rowAxis(), p.y);
    if (section >= 0) {
        setViewportCursor(wxCURSOR_SIZENS);
        overRowBorder_ = true;
        resizedSection_ = section;
    }
}

void AbstractGrid::handleCellEvent(wxMouseEvent& event, GridCellEvent& cell)
{
    GuardedPtr<AbstractGrid> self(this);
    // Pressed cell.
    if (event.LeftDown()) {
        pressedColumn_ = cell.column;
        pressedRow_ = cell.row;
        pressedFlag_ = 0;
    } else if (cell.column != pressedColumn_ || cell.row != pressedRow_) {
        pressedColumn_ = -1;
        pressedRow_ = -1;
        pressedFlag_ = -1;
    }
    // Release: a click when it ends on the pressed cell.
    if (event.LeftUp()) {
        const bool onPressed =
            pressedFlag_ == 0 && cell.column == pressedColumn_ && cell.row == pressedRow_;
        onMouseUp(cell);
        if (!self)
            return;
        if (onPressed) {
            onClick(cell);
            if (!self)
                return;
        }
        pressedColumn_ = -1;
        pressedRow_ = -1;
        pressedFlag_ = -1;
        return;
    }
    if (!event.Dragging() || !event.LeftIsDown() || !mouseCaptured_)
        return;

    // Resizing a section.
    if ((overColumnBorder_ || overRowBorder_) && resizedSection_ >= 0) {
        const bool columns = overColumnBorder_;
        GridAxis& axis = columns ? columnAxis() : rowAxis();
        const int size =
            resizedSectionSize(startSize_, dragStart_, columns ? cell.x : cell.y, axis.minSize());
        axis.setCellSize(resizedSection_, static_cast<float>(size));
        if (columns)
            onColumnResize(resizedSection_);
        else
            onRowResize(resizedSection_);
        if (!self)
            return;
        relayout();
        Update();
        return;
    }

    if (!dragWithAutoScroll_) {
        onDrag(cell);
        if (!self)
            return;
        ensureCellVisible(cell.row, cell.column);
        return;
    }

    // Drag selection with auto-scroll.
    dragging_ = true;
    if (!autoScroller_.isActive()) {
        onDrag(cell);
        if (!self)
            return;
        dragRow_ = cell.row;
        dragColumn_ = cell.column;
    }
    lastDragEvent_ = std::make_unique<wxMouseEvent>(event);
    const wxPoint screen = viewport_->ClientToScreen(event.GetPosition());
    autoScroller_.update(viewport_, screen);
    if (!self)
        return;
    const wxRect client(viewport_->ClientToScreen(wxPoint(0, 0)), viewport_->GetClientSize());
    switch (gridDragZone(screen.x, screen.y, client.x, client.y, client.width, client.height)) {
    case GridDragZone::Inside:
        dragRow_ = cell.row;
        dragColumn_ = cell.column;
        onDrag(cell);
        if (!self)
            return;
        ensureCellVisible(dragRow_, dragColumn_);
        break;
    case GridDragZone::AboveOrBelow:
        dragColumn_ = cell.column;
        ensureCellVisible(dragRow_, dragColumn_);
        break;
    case GridDragZone::LeftOrRight: {
        dragRow_ = cell.row;
        GridCellEvent at = cell;
        at.row = dragRow_;
        at.column = dragColumn_;
        onDrag(at);
        if (!self)
            return;
        ensureCellVisible(dragRow_, dragColumn_);
        break;
    }
    case GridDragZone::Corner:
        break;
    }
}

void AbstractGrid::onAutoScroll(int direction, int step)
{
    if (!dragging_)
        return;
    GuardedPtr<AbstractGrid> self(this);
    if (direction == wxHORIZONTAL)
        dragColumn_ = autoScrollIndex(dragColumn_, step, columnCount());
    else
        dragRow_ = autoScrollIndex(dragRow_, step, rowCount());
    dragRow_ = clampToCells(dragRow_, rowCount());
    dragColumn_ = clampToCells(dragColumn_, columnCount());
    tooltipRow_ = dragRow_;
    tooltipColumn_ = dragColumn_;
    wxMouseEvent none;
    wxMouseEvent* source = lastDragEvent_ ? lastDragEvent_.get() : &none;
    const wxPoint p = source->GetPosition() + viewStart();
    GridCellEvent cell{dragColumn_, dragRow_, p.x, p.y, source};
    onDrag(cell);
    if (!self)
        return;
    ensureCellVisible(dragRow_, dragColumn_);
}

void AbstractGrid::onMouseUp(GridCellEvent&)
{
    autoScroller_.stop();
    dragging_ = false;
    lastDragEvent_.reset();
}

void AbstractGrid::onCaptureLost(wxMouseCaptureLostEvent&)
{
    dragArmed_ = false;
    mouseCaptured_ = false;
    overColumnBorder_ = false;
    overRowBorder_ = false;
    setViewportCursor(wxCURSOR_NONE);
    resizedSection_ = -1;
    autoScroller_.stop();
    dragging_ = false;
    lastDragEvent_.reset();
}

void AbstractGrid::onPress(GridCellEvent& cell)
{
    const bool selected = isSelected(cell.row, cell.column);
    selectedAtPress_ = selected;
    const wxMouseEvent& mouse = *cell.event;
    GridPressFacts press;
    press.leftButton = mouse.LeftDown();
    press.selected = selected;
    if (press.leftButton && (flags_ & kEditOnPressAfterDoubleClick)) {
        const wxPoint screen = viewport_->ClientToScreen(mouse.GetPosition());
        press.nearLastDoubleClick =
            withinDoubleClick(lastDoubleClick(), mouse.GetTimestamp(), screen.x, screen.y,
                              systemDoubleClickLimits(this));
    }
    // A grid without rows or columns has no cell to edit.
    if (isCell(cell) && pressOpensEditor(flags_, press))
        editorFor(cell.row, cell.column, true);
    else
        closeEditor(CloseEditorAction::Accept);
}

void AbstractGrid::onClick(GridCellEvent& cell)
{
    GuardedPtr<AbstractGrid> self(this);
    if (isCell(cell) && clickOpensEditor(flags_, selection().count() < 2, selectedAtPress_)) {
        editorFor(cell.row, cell.column, true);
        if (!self)
            return;
    }
    cellClicked(cell);
}

void AbstractGrid::onDoubleClick(GridCellEvent& cell)
{
    GuardedPtr<AbstractGrid> self(this);
    if (isCell(cell) && doubleClickOpensEditor(flags_)) {
        editorFor(cell.row, cell.column, true);
        if (!self)
            return;
    }
    const wxMouseEvent& mouse = *cell.event;
    const wxPoint screen = viewport_->ClientToScreen(mouse.GetPosition());
    lastDoubleClick() = {true, mouse.GetTimestamp(), screen.x, screen.y};
}

void AbstractGrid::onCellEnter(GridCellEvent& cell)
{
    if (!hoverHighlighting_)
        return;
    addHoverToDirty(cell.row, cell.column);
    viewport_->Refresh(false);
}

void AbstractGrid::onCellLeave(GridCellEvent& cell)
{
    if (!hoverHighlighting_)
        return;
    addHoverToDirty(cell.row, cell.column);
    viewport_->Refresh(false);
}

void AbstractGrid::markCellDirty(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    ModelSelection cell;
    cell.add(makeCellIndex(row, column));
    updateCells(cell);
}

void AbstractGrid::addHoverToDirty(int row, int column)
{
    // With whole-row selection the hover state covers the row: every cell of
    // it is repainted, on entering as on leaving.
    ModelSelection cells;
    if (selectionUnit_ == 1 && row >= 0) {
        for (int c = 0; c < columnCount(); ++c)
            cells.add(makeCellIndex(row, c));
    } else if (row >= 0 && column >= 0) {
        cells.add(makeCellIndex(row, column));
    }
    if (!cells.isEmpty())
        updateCells(cells);
}

// -- focus

void AbstractGrid::onFocusChanged(wxWindow*, wxWindow* now)
{
    if (now) {
        if (IsShown()) {
            const bool inside = isInside(now, this);
            if (inside != focusWithin_) {
                focusWithin_ = inside;
                invalidateLayout();
            }
            if (!inside && closeEditorOnFocusLoss_)
                closeEditor(CloseEditorAction::Cancel);
        } else {
            focusWithin_ = false;
        }
    }
    // The themed border shows the focus: redrawn when that changes.
    const bool focused = HasFocus();
    if (focused != themedBorderFocusShown_) {
        themedBorderFocusShown_ = focused;
        Refresh(false);
    }
}

// -- editor

bool AbstractGrid::canToggleCurrent()
{
    return false;
}

wxWindow* AbstractGrid::createEditorWindow(int, int)
{
    return nullptr;
}

void AbstractGrid::onDrag(GridCellEvent&) {}

wxWindow* AbstractGrid::editorFor(int row, int column, bool focus)
{
    if (editor_ && editedRow_ == row && editedColumn_ == column) {
        if (focus)
            editor_->SetFocus();
        return editor_;
    }
    GuardedPtr<AbstractGrid> self(this);
    const bool closed = setEditor(nullptr, row, column, false);
    if (!self)
        return nullptr;
    if (closed) {
        wxWindow* window = createEditorWindow(row, column);
        if (!self)
            return nullptr;
        setEditor(window, row, column, focus);
        if (!self)
            return nullptr;
    }
    return editor_;
}

bool AbstractGrid::setEditor(wxWindow* editor, int row, int column, bool focus)
{
    GuardedPtr<AbstractGrid> self(this);
    ViewportFreeze frozen(viewport_);
    if (editor_) {
        closeEditor(CloseEditorAction::Accept);
        if (!self)
            return false;
        if (editor_)
            return false;
    }
    editedRow_ = row;
    editedColumn_ = column;
    editor_ = editor;
    if (editor) {
        editor->Bind(wxEVT_CLOSE_WINDOW, &AbstractGrid::onEditorClose, this);
        // Destroyed by others: forgotten. The guard is dead by the time the
        // grid's own destruction takes its children.
        editor->Bind(wxEVT_DESTROY, [self, editor](wxWindowDestroyEvent& destroyed) {
            destroyed.Skip();
            if (destroyed.GetEventObject() != editor)
                return;
            if (AbstractGrid* grid = self.get())
                if (grid->editor_ == editor)
                    grid->editor_ = nullptr;
        });
        repositionEditor();
        if (focus)
            editor->SetFocus();
    }
    Refresh(false);
    return true;
}

void AbstractGrid::repositionEditor()
{
    if (!editor_)
        return;
    wxScreenDC dc;
    dc.SetFont(viewport_->GetFont());
    GridCellRenderInfo info(this, &dc, cellRectInViewport(editedRow_, editedColumn_), editedRow_,
                            editedColumn_, cellState(editedRow_, editedColumn_));
    editor_->SetSize(contentRect(info));
}

void AbstractGrid::closeEditor(CloseEditorAction action)
{
    if (!editor_)
        return;
    GuardedPtr<AbstractGrid> self(this);
    markCellDirty(editedRow_, editedColumn_);
    if (isInside(wxWindow::FindFocus(), editor_))
        focusViewport();
    wxWindow* editor = editor_;
    closeEditorWindow(editor, action);
    if (!self)
        return;
    viewport_->Refresh(false);
}

void AbstractGrid::closeEditorWindow(wxWindow*& editor, CloseEditorAction action)
{
    if (!editor)
        return;
    GuardedPtr<AbstractGrid> self(this);
    wxWeakRef<wxWindow> alive(editor);
    if (action == CloseEditorAction::Accept)
        editor->TransferDataFromWindow();
    if (!self)
        return;
    bool keep = false;
    if (alive) {
        bool handled = false;
        editorClosing(alive.get(), action, keep, handled);
        if (!self)
            return;
        if (alive && !keep) {
            alive->Unbind(wxEVT_CLOSE_WINDOW, &AbstractGrid::onEditorClose, this);
            destroyEditor(alive.get(), editedRow_, editedColumn_);
            if (!self)
                return;
        }
    }
    if (!keep) {
        editor_ = nullptr;
        editor = nullptr;
    }
}

void AbstractGrid::destroyEditor(wxWindow* editor, int, int)
{
    // The editor may have asked for its own closing from one of its event
    // handlers: it goes once that handling has finished, out of sight now.
    // (A weak reference, not the toolkit's destroyLater: that gives the
    // window a child, which native editors such as text controls refuse.)
    editor->Hide();
    wxWeakRef<wxWindow> target(editor);
    MessageDelegateServer::instance().post(makeMessageDelegate([target] {
        if (target)
            target->Destroy();
    }));
}

void AbstractGrid::onEditorClose(wxCloseEvent& event)
{
    event.Skip();
    if (!editor_ || event.GetEventObject() != editor_)
        return;
    editor_->Unbind(wxEVT_CLOSE_WINDOW, &AbstractGrid::onEditorClose, this);
    markCellDirty(editedRow_, editedColumn_);
    editor_ = nullptr;
    focusViewport();
    viewport_->Refresh(false);
}

void AbstractGrid::onClose(wxCloseEvent& event)
{
    closeEditor(CloseEditorAction::Cancel);
    event.Skip();
}

} // namespace korr::gui::wx
