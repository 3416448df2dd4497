#include "gui/grids/StandardItemGrid.h"

#include "core/models/model/StandardItemModel.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/grids/axes/GridAxisAutoVariable.h"

#include <wx/window.h>

namespace korr::gui::wx {

StandardItemGrid::StandardItemGrid(wxWindow* parent)
    : AbstractModelGrid(parent, wxVSCROLL | wxHSCROLL | wxBORDER_THEME),
      items_(std::make_unique<StandardItemModel>()), proxy_(std::make_unique<ModelProxySort>())
{
    // Columns share the client width by weight.
    setColumnAxis(new GridAxisAutoVariable);
    enableAutoRowHeight();
    setEllipsize(true);
    // No sorting until the user asks: rows pass through in the order added.
    proxy_->setSort(0, ModelSortMode::None);
    proxy_->setSourceModel(items_.get());
    setModel(proxy_.get());
    setCellRenderer(items_->createRenderer());
}

StandardItemGrid::~StandardItemGrid()
{
    // The grid lets go of the proxy before the models die.
    setModel(nullptr);
}

void StandardItemGrid::addItem(RCPtr<StandardModelItem> item)
{
    items_->append(item);
}

RCPtr<StandardModelItem> StandardItemGrid::itemAt(int row) const
{
    const ModelIndex root = proxy_->mapToRoot(proxy_->index(row, 0));
    return RCPtr<StandardModelItem>(items_->item(root.row()));
}

void StandardItemGrid::detachModel()
{
    clearSelection();
    items_->clear();
}

} // namespace korr::gui::wx
