/*
 * Folds a list into a grid by division and remainder: source row p sits in row p / columns, column
 * p % columns, and mapToSource() inverts this. setColumns() keeps the column count above zero,
 * which the divisions depend on.
 */
#include "core/models/proxies/ModelProxyReflow.h"

#include "core/foundation/base/Exception.h"

namespace korr {

// ---------------------------------------------------------------------------
// ModelProxyReflow
// ---------------------------------------------------------------------------

void ModelProxyReflow::setColumns(int n)
{
    if (n <= 0)
        throw Exception("ModelProxyReflow: Invalid number of columns.");
    if (n == columns_)
        return;
    columns_ = n;
    emitReset();
}

int ModelProxyReflow::sourceRows() const
{
    Model* source = sourceModel();
    return source ? source->rowCount(ModelIndex::root()) : 0;
}

int ModelProxyReflow::rowCount(const ModelIndex&) const
{
    const int s = sourceRows();
    // 7 source rows in 3 columns make 2 full rows and a remainder, so 3 rows; an empty source
    // makes 0.
    return s / columns_ + (s % columns_ != 0 ? 1 : 0);
}

int ModelProxyReflow::columnCount(const ModelIndex&) const
{
    return columns_;
}

ModelIndex ModelProxyReflow::mapToSource(const ModelIndex& index) const
{
    if (index.isRoot())
        return index;
    if (index.row() < 0 || index.column() < 0 || index.column() >= columns_)
        return ModelIndex();
    // The product can exceed an int for a row far past the end; once below sourceRows() it fits
    // again. With 7 source rows in 3 columns, cell (2, 0) is source row 6 and cell (2, 1) maps to
    // nothing.
    const long long p = static_cast<long long>(columns_) * index.row() + index.column();
    if (p >= sourceRows())
        return ModelIndex();
    return ModelIndex(static_cast<int>(p), 0);
}

ModelIndex ModelProxyReflow::mapFromSource(const ModelIndex& index) const
{
    if (index.isRoot())
        return index;
    if (index.row() < 0)
        return ModelIndex();
    return ModelIndex(index.row() / columns_, index.row() % columns_);
}

void ModelProxyReflow::onSourceRowsInserted(const ModelIndex&, int, int)
{
    emitStructureReset();
}

void ModelProxyReflow::onSourceRowsRemoved(const ModelIndex&, int, int)
{
    emitStructureReset();
}

void ModelProxyReflow::onSourceColumnsInserted(const ModelIndex&, int, int)
{
    emitStructureReset();
}

void ModelProxyReflow::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
    emitStructureReset();
}

} // namespace korr
