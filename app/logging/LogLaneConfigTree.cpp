/*
 * Edits the lane tree and keeps its views informed of what changed. Inserting and moving both go
 * through insertTree, which adds a node and then announces the rows it brought along. Removing and
 * moving first turn model indexes into nodes, because row numbers shift with each change while a
 * node can be asked for its present row.
 */
#include "app/logging/LogLaneConfigTree.h"

#include <algorithm>
#include <vector>

namespace txcore {

void LogLaneConfigTree::announceChildren(lumo::LogTraceNode* node)
{
    if (!node || node->childCount() == 0)
        return;
    // The parent's rows are announced before the recursion goes deeper, so a view already knows a
    // node when its children are reported.
    emitRowsInserted(indexOf(node), 0, node->childCount() - 1);
    for (int i = 0; i < node->childCount(); ++i)
        announceChildren(node->child(i));
}

void LogLaneConfigTree::insertTree(lumo::LogTraceNode* parent, int row, NodePtr node)
{
    if (!parent || !node)
        return;
    lumo::LogTraceNode* added = node.get();
    insertNode(parent, row < 0 || row > parent->childCount() ? -1 : row, std::move(node));
    announceChildren(added);
}

bool LogLaneConfigTree::removeRows(const korr::ModelSelection& selection)
{
    std::vector<NodePtr> nodes;
    for (const korr::ModelIndex& index : selection)
        if (lumo::LogTraceNode* n = node(index); n && n != topNode())
            nodes.emplace_back(n);
    // row() is asked at the moment of removal: after row 1 is taken out, the former row 3 is row
    // 2.
    for (const NodePtr& n : nodes)
        if (lumo::LogTraceNode* parent = n->parent())
            removeNode(parent, n->row());
    return true;
}

bool LogLaneConfigTree::moveItems(int position, const korr::ModelIndex& target,
                                  const korr::ModelSelection& items, korr::ModelSelection* result)
{
    lumo::LogTraceNode* to = target.isRoot() ? nullptr : node(target);
    if (!to)
        return false;
    std::vector<lumo::LogTraceNode*> listed;
    for (const korr::ModelIndex& index : items) {
        lumo::LogTraceNode* n = index.isRoot() ? nullptr : node(index);
        if (!n)
            return false;
        // An index can name a node already listed, for instance through another column; each node
        // may be moved once.
        if (std::find(listed.begin(), listed.end(), n) == listed.end())
            listed.push_back(n);
    }
    // A row whose ancestor moves goes with it.
    std::vector<NodePtr> moving;
    for (lumo::LogTraceNode* n : listed) {
        bool carried = false;
        for (lumo::LogTraceNode* other : listed)
            carried = carried || (other != n && n->isWithin(other));
        if (!carried)
            moving.emplace_back(n);
    }
    // Checked before anything is taken out, since a node put inside its own subtree would cut that
    // subtree off from the tree.
    for (const NodePtr& n : moving)
        if (to->isWithin(n.get()))
            return false;

    for (const NodePtr& n : moving)
        if (lumo::LogTraceNode* parent = n->parent())
            removeNode(parent, n->row());

    lumo::LogTraceNode* parent = position == 2 ? to : to->parent();
    if (!parent)
        return false;
    // The row the nodes go in front of (null: the end of the parent).
    lumo::LogTraceNode* before = nullptr;
    // Determined after the removal, so the neighbour found is never one of the moving rows. With
    // A, B, C and B moved behind A, the rows left are A, C, and B goes in front of C.
    if (position == 0)
        before = to;
    else if (position == 1)
        before = to->parent() ? to->parent()->child(to->row() + 1) : nullptr;
    for (const NodePtr& n : moving) {
        // Asked anew for each node, because every insertion pushes the row of before down by one;
        // this keeps the moved rows in list order.
        const int row = before ? before->row() : -1;
        insertTree(parent, row, n);
        emitReset();
    }
    if (result) {
        result->clear();
        for (const NodePtr& n : moving)
            result->add(indexOf(n.get()));
    }
    return true;
}

bool LogLaneConfigTree::canExpand(const korr::ModelIndex& index) const
{
    lumo::LogTraceNode* n = node(index);
    if (!n)
        return false;
    return n->hasChildren() || (n != topNode() && n->value.isLane);
}

} // namespace txcore
