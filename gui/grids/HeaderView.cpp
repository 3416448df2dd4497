/*
 * Shows a model's columns as header items and turns header events into signals for widths, sorting
 * and clicks. setModel connects the model, whose resets lead to Refresh, which copies the titles
 * into the items. fitColumns sizes the last column through setColumnWidth to fill the client area,
 * and a click may move the sort mark through setSortOrder. A slot may destroy the view during a
 * signal, so code that goes on to use members after one checks a weak reference first.
 */
#include "gui/grids/HeaderView.h"

#include "core/models/model/Model.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"

#include <wx/settings.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

namespace {

int plainOrder(int order)
{
    return order == 1 || order == 2 ? order : 0;
}

} // namespace

HeaderView::HeaderView(wxWindow* parent) : KorrWxHeaderCtrl(parent, "headerCtrl")
{
    if (isCustomTheme()) {
        // The theme's colours, as its items are drawn in (the platform's
        // would leave the part right of the last item light in a dark theme).
        SetBackgroundColour(systemColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(systemColour(wxSYS_COLOUR_WINDOWTEXT));
    }
    Bind(KORR_EVT_HEADER_CLICK, &HeaderView::onClick, this);
    Bind(KORR_EVT_HEADER_RIGHT_CLICK, &HeaderView::onRightClick, this);
    Bind(wxEVT_SIZE, &HeaderView::onViewSize, this);
    Bind(KORR_EVT_HEADER_BEGIN_RESIZE, &HeaderView::onBeginResize, this);
    Bind(KORR_EVT_HEADER_RESIZING, &HeaderView::onResizing, this);
    Bind(KORR_EVT_HEADER_END_RESIZE, &HeaderView::onEndResize, this);
    Bind(wxEVT_MOTION, &HeaderView::onMotion, this);
}

void HeaderView::onBeginResize(KorrWxHeaderEvent& event)
{
    // Set before fitColumns, whose false result means the view is gone.
    tracking_ = true;
    if (fitLastColumn_ && !fitColumns())
        return;
    event.Skip();
}

// The slots of the view's signals may destroy it (with its grid): the
// handlers then stop, and the header event goes no further.

void HeaderView::onResizing(KorrWxHeaderEvent& event)
{
    const wxWeakRef<HeaderView> alive(this);
    columnResized.emit(event.item(), itemWidth(event.item()));
    if (alive)
        event.Skip();
}

void HeaderView::onEndResize(KorrWxHeaderEvent& event)
{
    tracking_ = false;
    const wxWeakRef<HeaderView> alive(this);
    columnResized.emit(event.item(), event.width());
    if (!alive)
        return;
    if (fitLastColumn_ && !fitColumns())
        return;
    event.Skip();
}

void HeaderView::onMotion(wxMouseEvent& event)
{
    event.Skip();
    Model* shown = model_.get();
    if (!shown)
        return;
    const int column = hitTest(event.GetPosition());
    const String tip =
        column < 0 ? String()
                   : shown->columnHeaderData(ModelIndex(-1, column), SecondTextRole).toString();
    // Motion events come in quick succession; comparing first avoids setting the same tip again on
    // each one.
    if (tip != String(GetToolTipText())) {
        SetToolTip(tip);
        // The pointer is over the inner window, which shows the tip.
        if (wxWindow* native = nativeHeader())
            native->SetToolTip(tip);
    }
}

void HeaderView::setModel(Model* model)
{
    // Disconnected first, so that a model no longer shown can't trigger Refresh here.
    modelConnection_.disconnect();
    modelChangeConnection_.disconnect();
    model_ = model;
    if (model) {
        modelConnection_ = model->reset.connect(this, &HeaderView::onModelReset);
        modelChangeConnection_ =
            model->changed.connect(this, [this](const ModelSelection& changed, const Model*) {
                // An empty selection names no particular cells, so it is handled as a change of
                // the whole model.
                if (changed.isEmpty())
                    onModelReset();
            });
        Refresh();
    } else {
        // Refresh leaves the items alone when there is no model, so they are removed here.
        while (itemCount() > 0)
            deleteItem(0);
        wxControl::Refresh();
    }
}

void HeaderView::onModelReset()
{
    Refresh();
}

void HeaderView::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (Model* shown = model_.get()) {
        const int columns = shown->columnCount();
        const int items = itemCount();
        // Existing items get their titles in place, then the missing ones are appended: with 2
        // items and 4 columns, 0 and 1 are retitled, 2 and 3 inserted.
        for (int i = 0; i < std::min(items, columns); ++i)
            setItemText(i, shown->columnTitle(i));
        for (int i = items; i < columns; ++i)
            insertItem(i, shown->columnTitle(i));
    }
    wxControl::Refresh(eraseBackground, rect);
}

void HeaderView::setColumnWidth(int column, int width)
{
    // While inWidthChange_ is set, a columnResized slot that sets a width again, directly or
    // through fitColumns, returns here, so the signal doesn't recurse.
    if (inWidthChange_ || column < 0 || column >= itemCount() || itemWidth(column) == width)
        return;
    inWidthChange_ = true;
    setItemWidth(column, width);
    const wxWeakRef<HeaderView> alive(this);
    columnResized.emit(column, itemWidth(column));
    if (alive)
        inWidthChange_ = false;
}

int HeaderView::sortedColumn() const
{
    for (int i = 0; i < itemCount(); ++i)
        if (sortIndicator(i) != 0)
            return i;
    return -1;
}

void HeaderView::setSortOrder(int column, int order)
{
    order = plainOrder(order);
    if (column < 0 || column >= itemCount())
        return;
    // The old mark is read before setSortColumn can overwrite it, so that both states can be
    // compared afterwards.
    const int before = sortedColumn();
    const int beforeOrder = before < 0 ? 0 : sortIndicator(before);
    const bool changed = sortIndicator(column) != order;
    setSortColumn(column, order);
    // Clearing the mark of another column changes the sort as well.
    const int after = sortedColumn();
    if (!changed && before == after && beforeOrder == (after < 0 ? 0 : sortIndicator(after)))
        return;
    const wxWeakRef<HeaderView> alive(this);
    sortOrderChanged.emit(column, order);
    if (alive)
        sortChanged.emit(column, order);
}

int HeaderView::defaultSortOrder(int column) const
{
    const auto found = defaultOrders_.find(column);
    return found == defaultOrders_.end() ? 0 : found->second;
}

void HeaderView::setFitLastColumn(bool on)
{
    fitLastColumn_ = on;
    if (on)
        fitColumns();
}

// Returns false only when a slot destroyed the view; callers must then leave its members alone. An
// empty header counts as success.
bool HeaderView::fitColumns()
{
    const int n = itemCount();
    if (n == 0)
        return true;
    const wxWeakRef<HeaderView> alive(this);
    Freeze();
    const int width = GetClientSize().x;
    if (n == 1) {
        setColumnWidth(0, width);
    } else {
        int others = 0;
        for (int i = 0; i + 1 < n; ++i)
            others += itemWidth(i);
        // A client width of 300 with other columns of 100 and 120 leaves 80; if the others take
        // 400, the last column keeps 1 pixel.
        setColumnWidth(n - 1, std::max(1, width - others));
    }
    // A columnResized slot may have destroyed the view.
    if (!alive)
        return false;
    Thaw();
    return true;
}

void HeaderView::onClick(KorrWxHeaderEvent& event)
{
    const int column = event.item();
    if (clickSorting_ == 1 && (sortableColumn_ == -1 || sortableColumn_ == column)) {
        // With a preferred order of 0 or 1, repeated clicks go 0, 1, 2, 0; with 2 they go 0, 2, 0.
        // A current order of 2 leaves next at 0.
        const int current = sortIndicator(column);
        const int preferred = plainOrder(defaultSortOrder(column));
        int next = 0;
        if (current == 0)
            next = preferred != 0 ? preferred : 1;
        else if (current == 1)
            next = preferred > 1 ? 0 : 2;
        const wxWeakRef<HeaderView> alive(this);
        setSortOrder(column, next);
        if (!alive)
            return;
    }
    // Emitted after any sorting, and also when click sorting is off or limited to another column.
    columnClicked.emit(column);
}

void HeaderView::onRightClick(KorrWxHeaderEvent& event)
{
    columnRightClicked.emit(event.item());
}

void HeaderView::onViewSize(wxSizeEvent& event)
{
    event.Skip();
    // If the view was destroyed, the earlier Skip is withdrawn so that the event isn't handled
    // further for it.
    if (fitLastColumn_ && !fitColumns())
        event.Skip(false);
}

} // namespace korr::gui::wx
