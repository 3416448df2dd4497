#pragma once
// A proxy laying out the rows of a one-column list as a table of N columns,
// row by row (icon pickers, swatch grids), by index arithmetic alone; it
// caches nothing.
#include "core/models/proxies/ModelProxy.h"

namespace korr {

class ModelProxyReflow : public ModelProxy
{
public:
    int columns() const { return columns_; }
    // Throws korr::Exception for n <= 0, leaving the columns unchanged. A
    // different value resets the views; the same one does nothing.
    void setColumns(int n);

    // Enough rows for every source row: ceil(source rows / columns).
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    // Cell (row, column) shows source row columns * row + column; cells past
    // the last source row map to nothing.
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;

protected:
    // Any change of the source's shape moves every cell after it.
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    int sourceRows() const;

    int columns_ = 1;
};

} // namespace korr
