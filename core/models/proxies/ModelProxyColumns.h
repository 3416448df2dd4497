#pragma once
// A proxy showing one column of a flat source model, by index arithmetic
// alone; it caches nothing.
#include "core/models/proxies/ModelProxy.h"

namespace korr {

class ModelProxyColumns : public ModelProxy
{
public:
    int sourceColumn() const { return sourceColumn_; }
    // A different column resets the views; the same one does nothing.
    void setSourceColumn(int column);

    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String columnTitle(int column, const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    // The root stays the root; any other index moves to the source column.
    ModelIndex mapToSource(const ModelIndex& index) const override;
    // The source column becomes column 0 and a whole row stays a whole row;
    // cells of other columns map to nothing.
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    // Every index is mapped and selected in order, even when it maps to
    // nothing: anchor and current end as the last mapped index.
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;

protected:
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    ModelIndex mapParentFromSource(const ModelIndex& parent) const;

    int sourceColumn_ = 0;
};

} // namespace korr
