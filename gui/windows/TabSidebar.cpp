/*
 * Shows a vertical list of tabs as a narrow strip that slides out to full width while the pointer
 * rests on it. The sidebar itself only reserves the strip's space; the grid lives in an overlay, a
 * sibling window that can grow across its neighbours. Hovering starts an animation, whose steps
 * widen the overlay and install an event filter; the filter, or a later step, collapses it when
 * the pointer leaves. The grid sees the model through a filtered view, so rows are translated
 * between the two by gridRowOf and modelRowOf. Dragging a row reorders the model.
 */
#include "gui/windows/TabSidebar.h"

#include "core/foundation/ui/ColourScheme.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/TabSidebarItemRenderer.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>

namespace korr::gui::wx {

namespace {

bool isInside(const wxWindow* window, const wxWindow* ancestor)
{
    // The window counts as inside itself, and a null window is inside nothing.
    for (; window; window = window->GetParent())
        if (window == ancestor)
            return true;
    return false;
}

} // namespace

class TabSidebar::Filter : public wxEventFilter
{
public:
    explicit Filter(TabSidebar* owner) : owner_(owner) { wxEvtHandler::AddFilter(this); }
    ~Filter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (owner_ && !retired_) {
            dispatching_ = true;
            owner_->filterEvent(event);
            dispatching_ = false;
        }
        // The filter only observes: Event_Skip lets normal processing of the event go on.
        return Event_Skip;
    }

    // Removes and deletes the filter. From inside its own FilterEvent the
    // deletion waits for the next turn of the event loop: the application
    // still follows the filter's link to the next one when the call returns.
    static void release(std::unique_ptr<Filter> filter)
    {
        if (!filter)
            return;
        // Returning here destroys the filter through the unique_ptr parameter, and its destructor
        // unregisters it.
        if (!filter->dispatching_ || !wxTheApp)
            return;
        // Until the deferred deletion runs, the filter is still registered and still receives
        // events. The flag keeps those from reaching the sidebar.
        filter->retired_ = true;
        Filter* retired = filter.release();
        wxTheApp->CallAfter([retired] { delete retired; });
    }

private:
    GuardedPtr<TabSidebar> owner_;
    bool dispatching_ = false;
    bool retired_ = false;
};

TabSidebar::TabSidebar(wxWindow* parent, TabSidebarItemModel* model)
    : Panel(parent, wxTAB_TRAVERSAL | wxNO_BORDER), pointer_([] { return wxGetMousePosition(); })
{
    // Answers true for hidden rows. The range check has to come first, because at() is only asked
    // for a row the model has.
    visibleItems_.setFilter([](const Model& source, int row) {
        const auto& items = static_cast<const TabSidebarItemModel&>(source);
        return !items.isValidRow(row) || items.at(row).hidden;
    });
    visibleItems_.setAutoUpdate(true);
    // A child of the parent and not of the sidebar, since a child would be clipped to the narrow
    // strip. The price is that enabling, showing, reparenting and destroying have to be passed on
    // by hand.
    overlay_ = new Panel(parent, wxNO_BORDER);
    // The parent may delete the overlay before the sidebar. The guard then reads null, which the
    // raw pointer would not.
    overlayGuard_ = overlay_;
    overlay_->SetBackgroundColour(systemColour(5));
    grid_ = new ModelGrid(overlay_, wxWANTS_CHARS | wxBORDER_NONE);
    grid_->setCellSpacing(0);
    // The user's colour for vertical tabs, when the preferences define one;
    // the grid and the buttons follow its later changes (onColourChanged).
    verticalTabBackground_ = preferenceColour(String("VerticalTabBackground"));
    if (verticalTabBackground_.isSet())
        grid_->setBackgroundColour(verticalTabBackground_);
    verticalTabBackground_.addObserver(this);
    grid_->setUniformRowHeight(static_cast<float>(rowHeight()));
    grid_->selectionChanged.connect(
        this, [this](const ModelSelection& selection) { onRowChosen(selection); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 0);
    overlay_->SetSizer(sizer);

    // The buttons sit on the grid's cell window, pushed to its bottom.
    const int side = rowHeight();
    const auto makeButton = [&](const char* icon) {
        auto* button = new BitmapButton(grid_->viewport(), loadIcon(icon));
        button->setBorderless(true);
        button->SetMinSize(wxSize(side, side));
        button->SetMaxSize(wxSize(side, side));
        button->SetSize(wxSize(side, side));
        button->SetBackgroundColour(grid_->GetBackgroundColour());
        return button;
    };
    lockButton_ = makeButton("lock.png");
    expandButton_ = makeButton("expand-right.png");
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(lockButton_);
    buttons->Add(expandButton_);
    grid_->viewport()->SetSizer(buttons);
    applyHelpTexts();
    helpTextsChanged().connect(this, [this] { applyHelpTexts(); });
    grid_->Bind(wxEVT_CONTEXT_MENU, &TabSidebar::onContextMenu, this);
    lockButton_->clicked.connect(this, [this] { setLocked(!locked_); });
    expandButton_->clicked.connect(this, [this] { setPinned(!pinned_); });

    const auto hover = [this](wxMouseEvent& event) {
        event.Skip();
        onHover();
    };
    Bind(wxEVT_ENTER_WINDOW, hover);
    grid_->viewport()->Bind(wxEVT_ENTER_WINDOW, hover);
    lockButton_->Bind(wxEVT_ENTER_WINDOW, hover);
    expandButton_->Bind(wxEVT_ENTER_WINDOW, hover);
    // Through the grid's press signal, which comes after the grid took the
    // mouse for the press: the drag tracking then takes it over. Bound to the
    // window events, the press ran first and the grid's capture cancelled
    // the drag before it began.
    grid_->cellPressed.connect(this, [this](GridCellEvent& cell) {
        if (cell.event)
            onPress(*cell.event);
    });
    Bind(wxEVT_SIZE, &TabSidebar::onSize, this);
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        event.Skip();
        placeOverlay();
    });
    slideOut_ = new Animation(kSlideOutMs);
    slideOut_->onProgress = [this](double progress) { slideOutStep(progress); };
    // Comes last because it runs updateLayout, which works on the grid, the buttons and the
    // overlay.
    setModel(model);
}

TabSidebar::~TabSidebar()
{
    // The tracking of a press on the rows holds the sidebar as its handler
    // and its source.
    destroying_ = true;
    // Ending the drag can call back into onDragEnd and onDragFinished; destroying_ is set before
    // it so that they return without touching the grid.
    if (isDragging())
        DragEventHandler::instance().end(true);
    verticalTabBackground_.removeObserver(this);
    slideOut_->stop();
    // The callback captures this, so it must not outlive the sidebar.
    slideOut_->onProgress = nullptr;
    Filter::release(std::move(filter_));
    autoScroller_.stop();
    modelConnection_.disconnect();
    if (Panel* overlay = overlayGuard_.get())
        overlay->Destroy();
}

bool TabSidebar::Enable(bool enable)
{
    const bool changed = Panel::Enable(enable);
    // The grid sits in the overlay, outside the sidebar's own window tree, so disabling the
    // sidebar does not reach it.
    grid_->Enable(enable);
    return changed;
}

bool TabSidebar::Show(bool show)
{
    const bool changed = Panel::Show(show);
    if (Panel* overlay = overlayGuard_.get())
        overlay->Show(show);
    if (!show)
        collapse();
    return changed;
}

bool TabSidebar::Reparent(wxWindowBase* parent)
{
    const bool changed = Panel::Reparent(parent);
    if (Panel* overlay = overlayGuard_.get())
        overlay->Reparent(parent);
    // The overlay is placed in the parent's coordinates, so a new parent calls for a new
    // placement.
    placeOverlay();
    return changed;
}

int TabSidebar::rowHeight() const
{
    return TabSidebarItemRenderer::rowHeight(*this);
}

void TabSidebar::setModel(TabSidebarItemModel* model)
{
    // Dropped first, so that a replaced model can no longer trigger layouts here.
    modelConnection_.disconnect();
    model_ = model;
    grid_->setCellRenderer(model ? model->createRenderer() : RCPtr<ui::IGridCellRenderer>());
    visibleItems_.setSourceModel(model);
    grid_->setModel(model ? &visibleItems_ : nullptr);
    if (model)
        modelConnection_ = model->changed.connect(this, [this] {
            // The first call updates the sidebar's own sizes at once; the deferred one lets the
            // surrounding windows follow, once for a burst of changes.
            updateLayout();
            updateLayoutDeferred();
        });
    updateLayout();
}

int TabSidebar::fullWidth() const
{
    // The sample text sets a least width for an empty model or short captions. Hidden rows are
    // measured too, so hiding a row does not change the width. With a row height of 24 and a
    // widest text of 100 pixels the result is 100 + 36 = 136.
    int width = grid_->GetTextExtent("Tab Sidebar Item").x;
    if (TabSidebarItemModel* model = model_.get())
        for (int row = 0; row < model->count(); ++row)
            width = std::max(width, grid_->GetTextExtent(model->at(row).info.caption).x);
    return width + rowHeight() * 3 / 2;
}

void TabSidebar::updateLayout()
{
    const int height = rowHeight();
    grid_->setUniformRowHeight(static_cast<float>(height));
    const int full = fullWidth();
    // Equal minimum and maximum widths fix the strip. With a row height of 24 and a full width of
    // 136 it is 25 pixels wide, or 137 when pinned; the height stays free. The column below has
    // the full width in both cases, so the strip simply shows its left part.
    const int strip = pinned_ ? full : height;
    SetMinSize(wxSize(strip + 1, -1));
    SetMaxSize(wxSize(strip + 1, -1));
    if (grid_->columnCount() > 0)
        grid_->setColWidth(0, full);
    if (TabSidebarItemModel* model = model_.get()) {
        // Gives -1 when the current page is hidden or gone, and the selection is then left alone.
        // Selecting the current page's row activates nothing, because onRowChosen finds the page
        // unchanged.
        const int row = gridRowOf(model->indexOf(current_));
        if (row >= 0 && grid_->currentRow() != row)
            grid_->selectRow(row);
    }
    if (lockButton_) {
        for (BitmapButton* button : {lockButton_, expandButton_}) {
            button->SetMinSize(wxSize(height, height));
            button->SetMaxSize(wxSize(height, height));
        }
        updateButtons();
    }
    placeOverlay();
    grid_->refresh();
}

void TabSidebar::updateButtons()
{
    expandButton_->setIcon(loadIcon(pinned_ ? "collapse-left.png" : "expand-right.png"));
    lockButton_->SetBackgroundColour(locked_ ? systemColour(16) : grid_->GetBackgroundColour());
    lockButton_->Refresh();
    expandButton_->Refresh();
}

void TabSidebar::applyHelpTexts()
{
    AssignHelpId(defineHelpId("TabSidebar/lock"), lockButton_);
    AssignHelpId(defineHelpId("TabSidebar/expand"), expandButton_);
}

void TabSidebar::applyBackground()
{
    // Runs before the buttons are coloured, since they copy the grid's background.
    if (verticalTabBackground_.isSet())
        grid_->setBackgroundColour(verticalTabBackground_);
    expandButton_->SetBackgroundColour(grid_->GetBackgroundColour());
    updateButtons();
    grid_->refresh();
}

void TabSidebar::onColourChanged(IColourSource* source)
{
    Panel::onColourChanged(source);
    if (source == &verticalTabBackground_)
        applyBackground();
}

void TabSidebar::setButtonsShown(bool shown)
{
    lockButton_->Show(shown);
    expandButton_->Show(shown);
    // The buttons are held at the bottom by a stretch spacer, so the sizer has to run again when
    // they appear or go.
    grid_->viewport()->Layout();
}

void TabSidebar::updateLayoutDeferred()
{
    // Requests made before the deferred call has run are merged into it.
    if (layoutPending_)
        return;
    layoutPending_ = true;
    // Pending calls of a destroyed window are dropped with it.
    CallAfter([this] {
        // Cleared before the work, so a change that happens during the layout can schedule another
        // round.
        layoutPending_ = false;
        updateLayout();
        if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
            // The strip's new size limits only count when the windows around it are laid out
            // again. Freezing holds back repainting until that is done.
            top->Freeze();
            top->Layout();
            top->Thaw();
        }
    });
}

wxRect TabSidebar::stripRect() const
{
    // Relative to the parent, which the overlay shares, so the result can be used for the overlay
    // as it is.
    return GetRect();
}

void TabSidebar::placeOverlay()
{
    Panel* overlay = overlayGuard_.get();
    if (!overlay)
        return;
    // Collapsed, the overlay covers the strip exactly. Expanded, it takes the full width plus one
    // pixel, but is never narrower than the strip: a strip of 25 and a full width of 136 give 137.
    wxRect rect = stripRect();
    if (expanded_)
        rect.width = std::max(rect.width, fullWidth() + 1);
    overlay->SetSize(rect);
    if (expanded_)
        overlay->Raise();
}

void TabSidebar::setPinned(bool pinned)
{
    // Set before updateLayout, which reads it to choose the strip's width. Collapsing first ends a
    // running slide and removes the event filter.
    pinned_ = pinned;
    collapse();
    updateLayout();
    updateLayoutDeferred();
}

void TabSidebar::setLocked(bool locked)
{
    locked_ = locked;
    // Locking closes an expanded overlay, and onHover then starts no new slide until the lock is
    // released.
    if (locked)
        collapse();
    updateButtons();
    updateLayoutDeferred();
}

bool TabSidebar::pointerInside() const
{
    const wxPoint pointer = pointer_();
    if (GetScreenRect().Contains(pointer))
        return true;
    // While expanded, the overlay reaches beyond the sidebar's own rectangle, so both have to be
    // tested.
    const Panel* overlay = overlayGuard_.get();
    return overlay && overlay->IsShown() && overlay->GetScreenRect().Contains(pointer);
}

void TabSidebar::onHover()
{
    // Enter events also arrive from the grid and the buttons, so moving across them must not
    // restart a slide that is running or already done.
    if (!IsEnabled() || pinned_ || locked_ || expanded_ || slidingOut())
        return;
    slideFrom_ = stripRect();
    slideFrom_.width += 1;
    slideTo_ = slideFrom_;
    slideTo_.width = fullWidth() + 1;
    slideOut_->start();
}

void TabSidebar::slideOutStep(double progress)
{
    // Also tested during the initial delay, so a pointer that merely crosses the strip never
    // widens the overlay.
    if (!pointerInside()) {
        collapse();
        return;
    }
    const double delay = static_cast<double>(kHoverDelayMs) / kSlideOutMs;
    if (progress < delay)
        return;
    // The part after the delay is stretched to 0..1 and squared, so the slide starts slowly. Were
    // the delay a quarter of the run, progress 0.625 would give f = 0.5; from 26 to 137 pixels the
    // width is then 26 + 27 = 53, the fraction being cut off.
    const double f = (progress - delay) / (1.0 - delay);
    const int width =
        slideFrom_.width + static_cast<int>((slideTo_.width - slideFrom_.width) * f * f);
    Panel* overlay = overlayGuard_.get();
    if (!overlay)
        return;
    overlay->SetSize(wxRect(slideFrom_.x, slideFrom_.y, width, slideFrom_.height));
    overlay->Raise();
    // Only the first step past the delay gets here. The pointer position is noted before the
    // filter is installed, so the filter reacts to later movement and not to the position at which
    // the slide began.
    if (!expanded_) {
        expanded_ = true;
        lastMousePosition_ = pointer_();
        filter_ = std::make_unique<Filter>(this);
    }
}

void TabSidebar::collapse()
{
    slideOut_->stop();
    Filter::release(std::move(filter_));
    // Must be cleared before placeOverlay, which would otherwise keep the full width. When the
    // sidebar is already collapsed, only the overlay's placement is renewed.
    expanded_ = false;
    placeOverlay();
}

void TabSidebar::filterEvent(wxEvent& event)
{
    if (!IsEnabled() || !expanded_)
        return;
    Panel* overlay = overlayGuard_.get();
    if (!overlay)
        return;
    overlay->Raise();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN) {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        const auto& mouse = static_cast<wxMouseEvent&>(event);
        // Mouse events carry client coordinates of their own window, while the overlay's rectangle
        // is compared on the screen.
        const wxPoint screen = window ? window->ClientToScreen(mouse.GetPosition()) : pointer_();
        if (!isInside(window, this) && !overlay->GetScreenRect().Contains(screen)) {
            collapse();
            return;
        }
    } else if (type == wxEVT_ACTIVATE || type == wxEVT_ACTIVATE_APP) {
        // Only losing activation collapses the overlay; gaining it falls through to the pointer
        // test.
        if (!static_cast<wxActivateEvent&>(event).GetActive()) {
            collapse();
            return;
        }
    }
    // Tested for events of other kinds too, because the sidebar's windows need not receive one
    // when the pointer leaves them. A pointer that has not moved keeps the overlay open.
    const wxPoint pointer = pointer_();
    if (pointer != lastMousePosition_) {
        lastMousePosition_ = pointer;
        if (!overlay->GetScreenRect().Contains(pointer))
            collapse();
    }
}

int TabSidebar::indexOf(const TabPage& page) const
{
    TabSidebarItemModel* model = model_.get();
    return model ? model->indexOf(page) : -1;
}

TabSidebarItem* TabSidebar::itemOf(const TabPage& page) const
{
    TabSidebarItemModel* model = model_.get();
    return model ? model->itemOf(page) : nullptr;
}

TabSidebarItem* TabSidebar::currentItem() const
{
    return current_.isNull() ? nullptr : itemOf(current_);
}

int TabSidebar::gridRowOf(int modelRow) const
{
    TabSidebarItemModel* model = model_.get();
    if (!model || !model->isValidRow(modelRow))
        return -1;
    // The two numberings differ once rows are hidden: with model rows 0 to 2 and row 1 hidden,
    // model row 2 is grid row 1, and model row 1 has no grid row and gives -1.
    const ModelIndex index = visibleItems_.mapFromSource(ModelIndex(modelRow, 0));
    return index.isValid() ? index.row() : -1;
}

int TabSidebar::modelRowOf(int gridRow) const
{
    if (gridRow < 0 || gridRow >= visibleItems_.rowCount())
        return -1;
    const ModelIndex index = visibleItems_.mapToSource(visibleItems_.index(gridRow, 0));
    return index.isValid() ? index.row() : -1;
}

bool TabSidebar::selectPage(const TabPage& page)
{
    if (indexOf(page) < 0)
        return false;
    // Set before the row is selected, so that onRowChosen sees no change and itemActivated is not
    // raised for a selection made by code. A hidden page becomes current too, without a selected
    // row.
    current_ = page;
    const int row = gridRowOf(indexOf(page));
    if (row >= 0 && grid_->currentRow() != row)
        grid_->selectRow(row);
    return true;
}

TabPage TabSidebar::currentPage() const
{
    // When the page has left the model this gives the null page, but current_ is kept, so the page
    // counts as current again if it returns.
    return indexOf(current_) >= 0 ? current_ : TabPage();
}

void TabSidebar::onRowChosen(const ModelSelection& selection)
{
    TabSidebarItemModel* model = model_.get();
    // An empty selection becomes -1 here and ends at the check below.
    const int row = modelRowOf(selection.current().isValid() ? selection.current().row() : -1);
    if (!model || !model->isValidRow(row))
        return;
    TabSidebarItem& item = model->at(row);
    if (!item.enabled) {
        // A disabled row is never current: the current page's row stays.
        grid_->selectRow(gridRowOf(model->indexOf(current_)));
        return;
    }
    GuardedPtr<TabSidebar> self(this);
    // Items without a page are activated each time they are chosen; others only when the page
    // changes.
    if (item.page.isNull() || item.page != current_) {
        // Updated before the signal, so a listener that asks for the current page gets the new
        // one. The item is not used after the signal, since a listener may change the model.
        current_ = item.page;
        itemActivated(&item);
        if (!self)
            return;
    }
    if (Panel* overlay = overlayGuard_.get())
        overlay->Raise();
    // A choice made while the pointer is elsewhere, by keyboard for instance, does not leave the
    // overlay open.
    if (!pointerInside())
        collapse();
}

void TabSidebar::onContextMenu(wxContextMenuEvent& event)
{
    // Screen position to viewport position, plus the scroll offset. A point 10 pixels below the
    // viewport's top in a grid scrolled by 48 has y = 58, which is row 2 at a row height of 24.
    const wxPoint inGrid =
        grid_->viewport()->ScreenToClient(event.GetPosition()) + grid_->viewStart();
    int row = -1;
    grid_->cellAt(inGrid.x, inGrid.y, &row, nullptr);
    GuardedPtr<TabSidebar> self(this);
    // The row is selected before the menu is requested, so the menu applies to it. That goes
    // through onRowChosen, whose listeners may delete the sidebar, hence the guard.
    if (row >= 0 && row < grid_->rowCount())
        grid_->selectRow(row);
    else
        grid_->clearSelection();
    if (!self)
        return;
    if (contextMenuRequested.hasConnections())
        contextMenuRequested(event);
    else
        event.Skip();
}

void TabSidebar::onSize(wxSizeEvent& event)
{
    event.Skip();
    placeOverlay();
}

void TabSidebar::onPress(wxMouseEvent& event)
{
    event.Skip();
    if (!allowDrag_)
        return;
    int button = 0;
    if (event.LeftDown())
        button = 1;
    else if (event.MiddleDown())
        button = 2;
    else if (event.RightDown())
        button = 3;
    if (button == 0)
        return;
    beginDrag(this, button, grid_->viewport()->ClientToScreen(event.GetPosition()), this);
}

void TabSidebar::onDragStart(const DragInfo* info)
{
    if (destroying_ || !allowDrag_)
        return;
    TabSidebarItemModel* model = model_.get();
    // Takes the grid's current row and not the row under the pointer, which may have moved on
    // since the press. A page is remembered instead of a row number, so it can be found again if
    // rows shift during the drag.
    const int row = modelRowOf(grid_->currentRow());
    dragged_ = model && model->isValidRow(row) ? model->at(row).page : TabPage();
    onDragMove(info);
}

bool TabSidebar::updateDropTarget(const wxPoint& screenPosition)
{
    TabSidebarItemModel* model = model_.get();
    dragTarget_ = TabPage();
    if (dragged_.isNull() || !model)
        return false;
    const wxPoint inGrid = grid_->viewport()->ScreenToClient(screenPosition) + grid_->viewStart();
    int row = -1;
    grid_->cellAt(inGrid.x, inGrid.y, &row, nullptr);
    const int modelRow = modelRowOf(row);
    if (!model->isValidRow(modelRow))
        return false;
    // Scrolling here does not invalidate inGrid, which already includes the scroll offset and is
    // measured from the top of the rows.
    grid_->ensureCellVisible(row, 0);
    const wxRect rect = grid_->rowRect(row);
    dragTarget_ = model->at(modelRow).page;
    dropBefore_ = isBeforeRow(inGrid.y, rect.y, rect.height);
    grid_->setDropInsert(visibleItems_.index(row, 0), dropBefore_);
    return true;
}

void TabSidebar::onDragMove(const DragInfo* info)
{
    if (destroying_ || !info)
        return;
    wxWindow* under = wxFindWindowAtPoint(info->position);
    autoScroller_.update(grid_->viewport(), info->position);
    const bool possible =
        !dragged_.isNull() && isInside(under, grid_) && updateDropTarget(info->position);
    if (!possible) {
        // updateDropTarget is skipped when the pointer is outside the grid, so the target of the
        // previous move has to be cleared here; otherwise a drop outside would still move the row.
        dragTarget_ = TabPage();
        grid_->clearDropIndicators();
    }
    grid_->viewport()->SetCursor(possible ? wxCursor(wxCURSOR_ARROW) : wxCursor(wxCURSOR_NO_ENTRY));
    grid_->refresh();
}

bool TabSidebar::onDragEnd(bool cancelled, const DragInfo*)
{
    if (destroying_)
        return false;
    autoScroller_.stop();
    TabSidebarItemModel* model = model_.get();
    // Copied and reset before the checks, so that the next drag starts without leftovers whichever
    // way this one ends.
    const TabPage dragged = dragged_;
    const TabPage target = dragTarget_;
    dragged_ = TabPage();
    dragTarget_ = TabPage();
    grid_->clearDropIndicators();
    if (cancelled || !model || dragged.isNull() || target.isNull())
        return false;
    const int from = model->indexOf(dragged);
    int to = model->indexOf(target);
    if (from < 0 || to < 0)
        return false;
    // Dragging row 1 below row 3 gives to = 4, then 3 once row 1 has left. Dragging row 3 above
    // row 1 keeps to = 1. Dragging row 1 above row 2 ends at 1 again, which is no move.
    if (!dropBefore_)
        ++to;
    // The row leaves its place first: a later place shifts up by one.
    if (from < to)
        --to;
    if (from == to)
        return false;
    model->moveItem(from, to);
    // The dragged page becomes current before its row is selected, so the selection does not raise
    // itemActivated.
    current_ = dragged;
    grid_->selectRow(gridRowOf(to));
    return true;
}

void TabSidebar::onDragFinished(bool, const DragInfo*)
{
    if (destroying_)
        return;
    autoScroller_.stop();
    // Undoes the no-entry cursor that onDragMove may have left on the grid.
    grid_->viewport()->SetCursor(wxCursor(wxCURSOR_ARROW));
    grid_->refresh();
}

} // namespace korr::gui::wx
