#pragma once
// Shows the top-level rows of its source sorted by one column, without
// touching the source.
//
// The proxy keeps a permutation of source row numbers: entry i is the source
// row shown as row i. Every change of the source or of the sort settings only
// marks it stale; the next mapping re-sorts it. The permutation is never reset
// to the source order: each re-sort is stable and starts from the previous
// order, so rows that compare equal keep the order they had, rows added since
// the last sort are appended in source order, and when the source shrinks to
// n rows the entries of n or more are dropped wherever they stood.
//
// The order comes from the source's compare(), or from a ModelSortPolicy that
// the owner supplies (typically the record-list model itself, which compares
// its records directly). Sorting works on row numbers, never on records.
#include "core/models/properties/SettingsProperty.h"
#include "core/models/proxies/ModelProxy.h"
#include "core/models/proxies/ModelRowMap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korr {

class ModelProxySort : public ModelProxy
{
public:
    int sortColumn() const { return sortColumn_; }
    ModelSortMode sortMode() const { return sortMode_; }
    // Both reset the views; the next mapping re-sorts.
    void setSort(int column, ModelSortMode mode);
    void setSortMode(ModelSortMode mode);
    void setSortMode(std::uint8_t mode);
    // Not owned; takes effect at the next re-sort.
    void setSortPolicy(const ModelSortPolicy* policy) { sortPolicy_ = policy; }
    const ModelSortPolicy* sortPolicy() const { return sortPolicy_; }

    // Re-sorts when the permutation is stale.
    void ensureSorted() const;
    // The permutation, sorted first when stale (entry i: the source row
    // shown as row i).
    const std::vector<int>& permutation() const
    {
        ensureSorted();
        return permutation_.entries();
    }

    // The sort settings as text, for settings that remember how the user
    // sorted a grid: an XML archive of one "sorting" element with the
    // attributes "col" and "mode". Empty when writing fails.
    String stateText() const;
    // Takes over the column and mode of a state text; when either differs,
    // re-sorts and resets the views. A text that cannot be read changes
    // nothing.
    void applyStateText(const String& text);

    // A settings property under `name` that stores stateText() and applies
    // a stored text with applyStateText(). It holds this proxy: it must not
    // be used after the proxy has gone.
    std::shared_ptr<SettingsProperty> stateSetting(const String& name);

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    // Row i shows source row permutation[i]; rows outside the permutation map
    // to source row -1.
    ModelIndex mapToSource(const ModelIndex& index) const override;
    // Only top-level source rows are sorted: anything below maps to nothing.
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    void emitModelSignal(Model* source) override;

protected:
    // While sorting, a row change of the source makes the permutation stale
    // and resets the views; without a sort it passes through unchanged.
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    // A change of cells that moves rows resets the views; otherwise the
    // change is mapped and passed on.
    void onSourceChanged(const ModelSelection& selection, const Model* model) override;

private:
    bool sorting() const { return sortMode_ != ModelSortMode::None; }
    void invalidate() { valid_ = false; }
    void resize(int n) const;
    void sortPermutation(Model& source) const;
    // The position of a source row in the permutation, or -1.
    int positionOf(int sourceRow) const;

    mutable ModelRowMap permutation_;
    // The inverse of the permutation, built on the first lookup after a sort.
    mutable std::vector<int> positions_;
    mutable bool positionsValid_ = false;
    int sortColumn_ = 0;
    ModelSortMode sortMode_ = ModelSortMode::None;
    const ModelSortPolicy* sortPolicy_ = nullptr;
    mutable bool valid_ = false;
};

} // namespace korr
