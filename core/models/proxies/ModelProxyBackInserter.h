#pragma once
// A proxy adding an append row after the source's last row: editing it makes
// the source append a row and edits that. It caches nothing.
#include "core/models/proxies/ModelProxy.h"

namespace korr {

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

} // namespace korr
