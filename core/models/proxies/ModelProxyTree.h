#pragma once
// Presents a hierarchical source as the flat list of rows that grids draw:
// the top-level rows of the source with, after each expanded row, its visible
// descendants.
//
// The proxy keeps a tree of expansion nodes only for rows that were expanded
// at least once (plus the root), and counts the visible rows below each node.
// Nodes of collapsed rows stay, so expanding a row again restores the
// expansion below it. The source is told of every expansion change
// (setExpandedState) and asked for the stored state (expandedState) when rows
// appear, so expansion survives rebuilding and re-attaching.
//
// Each node keeps its children in row order with a prefix-sum tree of their
// visible counts, so locating a visible row and the visible position of a
// source index cost O(depth * log^2 children) and an expansion change updates
// the counts along one path, whatever the size of the tree.
#include "core/models/proxies/ModelProxy.h"

#include <memory>
#include <vector>

namespace korr {

class ModelProxyTree : public ModelProxy
{
public:
    ModelProxyTree();
    ~ModelProxyTree() override;

    // Expands the row without signalling; true when it was not expanded.
    bool expand(const ModelIndex& index);
    // expand(), and a reset of the views when it expanded the row.
    bool expandAndRefresh(const ModelIndex& index);
    // True when the row was expanded; the views are reset.
    bool collapse(const ModelIndex& index);
    void toggle(const ModelIndex& index);
    void setExpanded(const ModelIndex& index, bool expanded);
    // Expands every row of every level, or collapses all to the top level.
    void expandAll(bool expand);
    // Expands the ancestors of an index of the root model.
    void ensureVisible(const ModelIndex& rootIndex);
    // The number of ancestors of the row, group rows not counted.
    int indentLevel(const ModelIndex& index) const;
    // Drops every node, then restores the stored expansion of the whole source.
    void resetAll();
    // Restores the stored expansion of a source index and, when expanded, of
    // its descendants.
    void restoreExpansion(const ModelIndex& sourceIndex);

    // The number of visible rows, whatever the parent: the proxy is flat.
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    // Moves through the source, then restores the stored expansion of the
    // moved rows.
    bool moveItems(int position, const ModelIndex& target, const ModelSelection& items,
                   ModelSelection* result) override;
    bool isExpanded(const ModelIndex& index) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    // The visible row of a source index; indexes inside collapsed branches
    // map to nothing.
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    void emitModelSignal(Model* source) override;

protected:
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceAboutToReset() override;
    void onSourceReset() override;
    void onSourceChanged(const ModelSelection& selection, const Model* model) override;

private:
    struct Node;
    struct Location
    {
        Node* node = nullptr;
        int offset = -1;
    };

    // The node and the source row inside it that show visible row r.
    Location locate(int r) const;
    // The location of the visible row after the one at `at`.
    Location nextRow(Location at) const;
    // The visible row of source row `row` under the source index `parent`,
    // or -1 when it is hidden. With `node`, the node of that row when it has
    // one.
    int visiblePosition(const ModelIndex& parent, int row, Node** node = nullptr) const;
    // The node of a source index, or null when it has none.
    Node* nodeFor(const ModelIndex& sourceIndex) const;
    // The child of `node` for source row `row`, created when missing.
    Node* childFor(Node* node, int row, int column, bool& created);
    void setNodeExpanded(Node* node, bool expanded);
    // Recounts the whole tree from the source.
    void recount();
    void recountNode(Node* node, Model& source);
    // Re-reads the row count of one node and carries the change upwards.
    void updateRows(Node* node);
    // Carries a change of a node's visible count to its ancestors.
    void propagate(Node* node, int oldVisible);
    void clearCache() const;
    // Runs a batch of expansion changes that resets the views once at its end
    // (when anything changed) instead of once per row.
    template <class F>
    void batch(F&& f);
    void refreshViews();

    std::unique_ptr<Node> root_;
    mutable int cachedRow_ = -1;
    mutable Location cached_;
    bool recounting_ = false;
    int batchDepth_ = 0;
    bool batchChanged_ = false;
};

} // namespace korr
