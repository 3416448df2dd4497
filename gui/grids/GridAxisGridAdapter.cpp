/*
 * Passes model changes of the main grid on to the held proxy and fits the panel afterwards.
 */
#include "gui/grids/GridAxisGridAdapter.h"

#include "core/models/proxies/ModelProxy.h"

namespace korr::gui::wx {

GridAxisGridAdapter::GridAxisGridAdapter(AbstractGrid* mainGrid, AbstractGrid* headerGrid, int side)
    : GridAxisGridAdapterBase(mainGrid, headerGrid, side)
{}

GridAxisGridAdapter::~GridAxisGridAdapter() = default;

void GridAxisGridAdapter::setProxy(ModelProxy* proxy)
{
    // Only the reference changes; the adapter gives a new proxy its source at the next setModel.
    proxy_ = proxy;
}

ModelProxy* GridAxisGridAdapter::proxy() const
{
    return proxy_.get();
}

void GridAxisGridAdapter::setModel(Model* model)
{
    if (ModelProxy* proxy = proxy_.get())
        proxy->setSourceModel(model);
    layout();
}

} // namespace korr::gui::wx
