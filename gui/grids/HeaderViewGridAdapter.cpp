/*
 * Joins a header control to a model grid in both directions: the model, widths, scroll offset and
 * alignments go from the grid to the header, while divider drags and sort requests come back
 * through signals. Grid, panel and header view are held through guarded pointers and tested before
 * use, since each window can go before the adapter does. A width can travel both ways, so the slot
 * for header resizes compares it with the grid's own before passing it on.
 */
#include "gui/grids/HeaderViewGridAdapter.h"

#include "core/foundation/ui/SmartColour.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/HeaderView.h"

#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

HeaderViewGridAdapterPanel::HeaderViewGridAdapterPanel(wxWindow* parent) : Panel(parent, 0) {}

struct HeaderViewGridAdapter::Impl
{
    GuardedPtr<AbstractModelGrid> grid;
    GuardedPtr<HeaderViewGridAdapterPanel> panel;
    GuardedPtr<HeaderView> view;
};

HeaderViewGridAdapter::HeaderViewGridAdapter(AbstractModelGrid* grid, HeaderView* headerView)
    : impl_(std::make_unique<Impl>())
{
    impl_->grid = grid;
    impl_->view = headerView;
    auto* panel = new HeaderViewGridAdapterPanel(grid);
    impl_->panel = panel;
    // A sizer manages children of its own window, so the view has to be the panel's child before
    // it is added below.
    headerView->Reparent(panel);
    panel->SetSize(headerView->GetSize());

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(headerView, 1, wxEXPAND);
    sizer->AddSpacer(spacerHeight(dpiPercent(panel)));
    panel->SetSizer(sizer);
    // The spacer shows the panel's background: a line under the header.
    panel->setBackgroundSmartColour(SmartColour(static_cast<int>(wxSYS_COLOUR_BTNSHADOW)));

    headerView->columnResized.connect(this, [this](int column, int width) {
        // The comparison ends the round trip: a drag to 120 resizes the grid column, and if 120
        // comes back through setCellSize, the equal width goes no further. The range check covers
        // a header that has more items than the grid has columns.
        AbstractModelGrid* target = impl_->grid.get();
        if (target && column >= 0 && column < target->columnCount() &&
            target->columnWidth(column) != width)
            target->resizeColumnInteractive(column, static_cast<float>(width));
    });
}

HeaderViewGridAdapter::~HeaderViewGridAdapter()
{
    // A grid given another column header drops this one: its panel goes too,
    // unless the grid is going already and takes its children with it.
    HeaderViewGridAdapterPanel* shown = impl_->panel.get();
    if (!shown || shown->IsBeingDeleted())
        return;
    wxWindow* parent = shown->GetParent();
    // The header view is the panel's child window and goes with it.
    if (!parent || !parent->IsBeingDeleted())
        shown->Destroy();
}

HeaderView* HeaderViewGridAdapter::headerView() const
{
    return impl_->view.get();
}

HeaderViewGridAdapterPanel* HeaderViewGridAdapter::panel() const
{
    return impl_->panel.get();
}

AbstractModelGrid* HeaderViewGridAdapter::grid() const
{
    return impl_->grid.get();
}

wxWindow* HeaderViewGridAdapter::window()
{
    return impl_->panel.get();
}

void HeaderViewGridAdapter::setModel(Model* model)
{
    if (HeaderView* view = impl_->view.get())
        view->setModel(model);
}

int HeaderViewGridAdapter::side() const
{
    return wxHORIZONTAL;
}

// The panel's present size, dividing line included, rather than one computed from the columns; an
// empty size once the panel is gone.
wxSize HeaderViewGridAdapter::bestSize()
{
    HeaderViewGridAdapterPanel* shown = impl_->panel.get();
    return shown ? shown->GetSize() : wxSize();
}

int HeaderViewGridAdapter::count()
{
    HeaderView* view = impl_->view.get();
    return view ? view->itemCount() : 0;
}

void HeaderViewGridAdapter::setCellSize(int column, float width)
{
    if (HeaderView* view = impl_->view.get())
        view->setColumnWidth(column, static_cast<int>(width));
}

void HeaderViewGridAdapter::setSize(float width)
{
    if (HeaderView* view = impl_->view.get())
        for (int i = 0; i < view->itemCount(); ++i)
            view->setColumnWidth(i, static_cast<int>(width));
}

void HeaderViewGridAdapter::setRect(const wxRect& rect)
{
    if (HeaderViewGridAdapterPanel* shown = impl_->panel.get())
        shown->SetSize(rect, wxSIZE_AUTO);
}

void HeaderViewGridAdapter::setScrollOffset(int pixels)
{
    if (HeaderView* view = impl_->view.get())
        view->setScrollOffset(pixels);
}

// Bit 0 is tested first, so 3 (both bits) comes out centred. Centre and right swap numbers between
// the two schemes: grid 1 gives 2, grid 2 gives 1.
int HeaderViewGridAdapter::headerAlignment(int gridAlignment)
{
    if (gridAlignment & 1)
        return 2;
    if (gridAlignment & 2)
        return 1;
    return 0;
}

void HeaderViewGridAdapter::setAlignment(int column, int alignment)
{
    HeaderView* view = impl_->view.get();
    KorrWxHeaderItem item;
    item.mask = KorrWxHeaderItem::kAlignment;
    if (!view || !view->getItem(column, item))
        return;
    // Only the alignment changes: the arrow and the image bit read back
    // above are written again with it.
    item.mask = KorrWxHeaderItem::kAlignment;
    if (item.format & hd::HDF_IMAGE)
        item.mask |= KorrWxHeaderItem::kImage;
    item.alignment = headerAlignment(alignment);
    view->setItem(column, item);
}

void HeaderViewGridAdapter::bindSort(ModelProxySort* proxy)
{
    HeaderView* view = impl_->view.get();
    if (!view || !proxy)
        return;
    view->setSortable(true);
    // The slot may outlive the proxy; a sort request then still closes the grid's editor but sorts
    // nothing.
    GuardedPtr<ModelProxySort> target(proxy);
    view->sortChanged.connect(this, [this, target](int column, int order) {
        if (ModelProxySort* sorted = target.get())
            sorted->setSort(column,
                            static_cast<ModelSortMode>(order == 1 || order == 2 ? order : 0));
        if (AbstractModelGrid* shown = impl_->grid.get())
            shown->closeEditor(CloseEditorAction::Accept);
    });
    // Set after connecting, so a changed mark runs the slot above and hands the proxy its own
    // column and order. The header needs its items by now: a column out of range changes nothing.
    view->setSortOrder(proxy->sortColumn(), static_cast<int>(proxy->sortMode()));
}

HeaderViewGridAdapter* attachHeaderView(AbstractModelGrid* grid)
{
    if (!grid)
        return nullptr;
    auto* view = new HeaderView(grid);
    auto* adapter = new HeaderViewGridAdapter(grid, view);
    // The present model is given by hand, since modelChanged reports later ones. Once
    // setColumnHeader has run the grid holds the adapter, so the returned pointer is not the
    // caller's to delete.
    view->setModel(grid->model());
    grid->modelChanged.connect(adapter, &HeaderViewGridAdapter::setModel);
    grid->setColumnHeader(adapter);
    return adapter;
}

} // namespace korr::gui::wx
