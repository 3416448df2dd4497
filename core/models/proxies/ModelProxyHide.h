#pragma once
// Hides the top-level rows of its source for which a predicate answers true.
//
// The proxy keeps the visible source rows in ascending order and rebuilds
// that list from scratch whenever the source changes (while automatic
// updating is on). A source whose value changes name every row whose filter
// answer they may change (a plain record list, not a proxy that reorders
// rows) can say so (setRowLocalChanges): a change of a few top-level rows
// then only moves those rows in or out (rows removed and inserted). It resets
// its views only when the visible set really changed, so typing in a search
// box that leaves the result as it was causes no redraw. Rows below the top level of a tree source pass through unchanged.
// Without a filter, or with automatic updating off, the proxy maps rows as a
// pass-through; source row inserts and removes pass through as such only with
// automatic updating off.
#include "core/models/proxies/ModelProxy.h"

#include <functional>
#include <vector>

namespace korr {

class ModelProxyHide : public ModelProxy
{
public:
    // True hides the row. Called once per source row, in ascending order.
    using Filter = std::function<bool(const Model& source, int row)>;

    // Takes effect at the next refresh().
    void setFilter(Filter filter) { filter_ = std::move(filter); }
    bool autoUpdate() const { return autoUpdate_; }
    // Stores the flag, refreshes and resets the views.
    void setAutoUpdate(bool on);
    // The source's value changes affect only the rows they name.
    void setRowLocalChanges(bool on) { rowLocalChanges_ = on; }
    // Automatic updating is on and a filter is set.
    bool isActive() const { return autoUpdate_ && static_cast<bool>(filter_); }
    // Rebuilds the visible rows; resets the views when they changed. An
    // exception of the filter propagates, leaving the previous rows in place.
    void refresh();
    // The visible source rows, ascending.
    const std::vector<int>& visibleRows() const { return visibleRows_; }

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    // Row i shows source row visibleRows()[i]; rows past the list map to
    // source row -1.
    ModelIndex mapToSource(const ModelIndex& index) const override;
    // A hidden top-level row maps to row -1 with its column kept.
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    void emitModelSignal(Model* source) override;

protected:
    // With automatic updating on a row change rebuilds the list inside a
    // structural reset (also without a filter); otherwise it passes through
    // unchanged.
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceChanged(const ModelSelection& selection, const Model* model) override;

private:
    void rowsChanged();
    // Moves the changed top-level rows in or out one by one (rows inserted
    // and removed); false when the change is too wide for that.
    bool updateRows(const ModelSelection& selection);

    std::vector<int> visibleRows_;
    // The rows before the last rebuild (their storage is reused).
    std::vector<int> previousRows_;
    bool autoUpdate_ = true;
    bool rowLocalChanges_ = false;
    Filter filter_;
};

} // namespace korr
