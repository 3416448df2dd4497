#pragma once
// A model of an explicit list of source indexes as rows, in the order given
// (a snapshot: it follows no signal).
#include "core/models/model/Model.h"

#include <vector>

namespace korr {

class ModelProxyIndexList : public Model
{
public:
    // Clears the list and observes the model; no signal. The owner then fills
    // indexes() and calls emitReset().
    void setSource(Model* model);
    void clear() { indexes_.clear(); }
    bool isEmpty() const { return indexes_.empty(); }
    // Source indexes in display order.
    std::vector<ModelIndex>& indexes() { return indexes_; }
    const std::vector<ModelIndex>& indexes() const { return indexes_; }

    // The number of indexes, whatever the parent.
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    Model* sourceModel() const override;
    // The stored index of the row (with its own column).
    ModelIndex mapToSource(const ModelIndex& index) const override;
    // The first row whose stored index equals the index.
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;

private:
    GuardedPtr<Model> source_;
    std::vector<ModelIndex> indexes_;
};

} // namespace korr
