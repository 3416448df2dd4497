#pragma once
// The base of every model that presents another model (its source) in a
// changed shape: sorted, filtered, folded into groups, flattened from a tree,
// cut to a sub-tree, reduced to one column, re-flowed or extended by an
// append row.
//
// A proxy observes its source through a guarded pointer and never keeps it
// alive: the owner of the stack does. When the source dies the proxy answers
// as a model without a source, without any notification. Attaching a source
// connects its change signals to the handlers below; the base re-emits what it
// can map and relies on the forwarding forms of Model for everything else, so
// a bare ModelProxy is a transparent pass-through.
//
// Subclasses that keep derived state override emitModelSignal to rebuild it
// before calling the base: the state is then current when sourceModelChanged
// and the following reset reach the views.
#include "core/models/model/Model.h"

namespace korr {

class ModelProxy : public Model
{
public:
    ModelProxy() = default;
    ~ModelProxy() override;

    // The live source, or null.
    Model* sourceModel() const override;

    // The only way to attach (or, with null, detach) a source. Disconnects
    // this proxy from the previous source's signals, connects the new
    // source's, then emits sourceModelChanged and a reset.
    virtual void setSourceModel(Model* model);

    // Through the source; a proxy whose source is gone maps nothing.
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;

protected:
    // Re-emits a single inserted row at its mapped position (when it maps to
    // one); insertions of several rows at once are not mapped by the base.
    virtual void onSourceRowsInserted(const ModelIndex& parent, int first, int last);
    // The base does nothing with removals and column changes.
    virtual void onSourceRowsRemoved(const ModelIndex& parent, int first, int last);
    virtual void onSourceColumnsInserted(const ModelIndex& parent, int first, int last);
    virtual void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last);
    // Emits aboutToReset.
    virtual void onSourceAboutToReset();
    // emitStructureReset().
    virtual void onSourceReset();
    // An empty selection (a reset of the source's views) resets this model's
    // views; otherwise the selection is mapped and re-emitted when anything
    // of it maps.
    virtual void onSourceChanged(const ModelSelection& selection, const Model* model);

private:
    void disconnectSource(Model* source);

    GuardedPtr<Model> source_;
};

namespace proxy_detail {

// Selects every mapped index in order, also those that map to nothing, so the
// anchor and the current index end as the last mapped one.
template <class Map>
ModelSelection selectEachMapped(const ModelSelection& selection, Map map)
{
    ModelSelection result;
    for (const ModelIndex& index : selection)
        result.select(map(index));
    return result;
}

} // namespace proxy_detail

} // namespace korr
