#pragma once
// korr::gui::wx::StandardItemGrid: a ready-to-fill list grid for dialogs that
// only need rows of texts. It owns its item model (korr::StandardItemModel)
// and a sort proxy over it, which is the model it shows; cells are drawn by
// the item model's own renderer; the columns share the client width by
// weight (all equal at first).
//
// addItem appends a row; itemAt gives the item shown in a grid row (through
// the proxy, so a sorted view still gives the right item); detachModel
// empties the grid and, unlike the base grid's, keeps it bound to its proxy,
// so rows can be added again at once. Items are shared: an item taken with
// itemAt outlives its removal. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "gui/grids/AbstractModelGrid.h"

#include <memory>

namespace korr {
class StandardItemModel;
class StandardModelItem;
class ModelProxySort;
} // namespace korr

namespace korr::gui::wx {

class StandardItemGrid : public AbstractModelGrid
{
public:
    explicit StandardItemGrid(wxWindow* parent);
    ~StandardItemGrid() override;

    void addItem(RCPtr<StandardModelItem> item);
    // Null for a row the grid does not show.
    RCPtr<StandardModelItem> itemAt(int row) const;
    // Clears the selection (closing an open editor) and removes every row.
    void detachModel() override;

    StandardItemModel& itemModel() { return *items_; }
    ModelProxySort& sortProxy() { return *proxy_; }

private:
    // Declared before the grid binds them, released after it unbinds.
    std::unique_ptr<StandardItemModel> items_;
    std::unique_ptr<ModelProxySort> proxy_;
};

} // namespace korr::gui::wx
