#pragma once
// Small proxies that reshape a flat source model by index arithmetic alone:
//
//   ModelProxyColumns      one column of the source
//   ModelProxyReflow       the rows of a one-column list laid out as a table of
//                          N columns, row by row (icon pickers, swatch grids)
//   ModelProxyBackInserter an append row after the source's last row: editing
//                          it makes the source append a row and edits that
//   ModelProxyIndexList    an explicit list of source indexes as rows, in the
//                          order given (a snapshot: it follows no signal)
//
// None of them caches anything.
#include "core/models/proxies/ModelProxy.h"

#include <vector>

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

class ModelProxyBackInserter : public ModelProxy
{
public:
    bool appendRow() const { return appendRow_; }
    // Views learn of the append row through rowCount; no signal announces it.
    void setAppendRow(bool on) { appendRow_ = on; }

    // On the append row: asks the source to append a row, then sets the value
    // on the source's new row.
    bool setData(const ModelIndex& index, const Variant& value, int role) override;
    void setDataRange(const ModelIndex& index, int a, int b) override;
    // One more top-level row than the source while the append row is on.
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    // The append row is enabled and editable.
    ModelFlags flags(const ModelIndex& index) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;

protected:
    // Row and column changes pass through unchanged.
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    bool isAppendRow(const ModelIndex& index) const;

    bool appendRow_ = true;
};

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
