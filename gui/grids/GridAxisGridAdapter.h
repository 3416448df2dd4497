#pragma once
// korr::gui::wx::GridAxisGridAdapter: the grid-axis adapter whose header
// grid shows the main grid's model through a model proxy it owns (normally a
// korr::ModelProxyHeader that the header grid is bound to). When the main
// grid's model changes, the proxy gets it as its source; without a proxy the
// adapter only lays out again. The proxy goes with the adapter unless others
// hold it too. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "gui/grids/GridAxisGridAdapterBase.h"

namespace korr {
class ModelProxy;
}

namespace korr::gui::wx {

class GridAxisGridAdapter : public GridAxisGridAdapterBase
{
public:
    GridAxisGridAdapter(AbstractGrid* mainGrid, AbstractGrid* headerGrid, int side);
    ~GridAxisGridAdapter() override;

    // Takes a reference on the proxy (null: none); the previous one is let go.
    void setProxy(ModelProxy* proxy);
    ModelProxy* proxy() const;

    void setModel(Model* model) override;

private:
    RCPtr<ModelProxy> proxy_;
};

} // namespace korr::gui::wx
