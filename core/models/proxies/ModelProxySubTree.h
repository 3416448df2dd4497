#pragma once
// Shows one branch of a hierarchical source: the children of a chosen source
// index (the sub-root) become the top-level rows, and everything below them
// keeps its place. The proxy shares its indexes with the source: an index
// below the top level is the source's own (with its payload), so most
// operations pass through unchanged; only the sub-root and this proxy's root
// are exchanged. Until a sub-root is chosen the proxy passes the whole tree
// through.
#include "core/models/proxies/ModelProxy.h"

namespace korr {

class ModelProxySubTree : public ModelProxy
{
public:
    const ModelIndex& subRoot() const { return subRoot_; }
    // Announces the removal of the old top-level rows and the insertion of
    // the new ones, then resets the views.
    void setSubRoot(const ModelIndex& index);

    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    // Indexes outside the branch map to nothing.
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;

protected:
    // Changes inside the branch pass through (the sub-root becoming the
    // root); changes elsewhere in the source are not this proxy's, except
    // that rows inserted or removed before the sub-root move it. A removal of
    // the sub-root itself is not followed.
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    // The parent of a source row change as this proxy names it; false when
    // the change lies outside the branch.
    bool parentInBranch(const ModelIndex& sourceParent, ModelIndex& parent) const;

    void followSubRoot(const ModelIndex& parent, int first, int delta);

    ModelIndex subRoot_;
};

} // namespace korr
