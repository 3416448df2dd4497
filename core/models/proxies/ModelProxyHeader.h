#pragma once
// korr::ModelProxyHeader: the header data of a source model as a model of
// its own, for a grid that serves as another grid's header. With orientation
// 4 (a column header) it is one row with a cell per source column, holding
// that column's header data; with orientation 8 (a row header) one column
// with a cell per source row, holding that row's header data.
//
// Every cell has the flags 5 (enabled, not editable). The proxy maps no index
// or selection to or from its source: a header cell is no cell of the
// source. It follows only the source's changes along its own axis (rows for
// a row header, columns for a column header) and the source's resets. When
// the source dies it answers one row, one column and null data, without a
// notification. Main thread only.
#include "core/models/proxies/ModelProxy.h"

namespace korr {

class ModelProxyHeader : public ModelProxy
{
public:
    // wxHORIZONTAL and wxVERTICAL of the GUI library.
    static constexpr int kColumnHeader = 4;
    static constexpr int kRowHeader = 8;

    ModelProxyHeader() = default;

    int orientation() const { return orientation_; }
    // A different value announces the source again and resets; the same
    // value does nothing.
    void setOrientation(int orientation);
    int itemFlags() const { return itemFlags_; }

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    // The source's row header data of the index's row (row header), or its
    // column header data of the index's column; null without a source.
    Variant data(const ModelIndex& index, int role) const override;
    // The text form of data().
    String text(const ModelIndex& index, int role) const override;
    ModelFlags flags(const ModelIndex& index) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;

    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;

protected:
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    // The source announced again, then the views reset.
    void passOn();

    int orientation_ = kColumnHeader;
    int itemFlags_ = 5;
};

} // namespace korr
