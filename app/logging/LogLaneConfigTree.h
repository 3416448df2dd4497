#pragma once
// txcore::LogLaneConfigTree: the lane configuration tree of a log view, the
// tree model of lumo::LogTraceInfoConfig rows (a lane per top-level row, its
// channels under it) with the editing the lane configuration page does:
// inserting a row with its channels, removing rows, and moving rows by drag
// and drop (in front of a row, behind it, or into it).
//
//   - A row inserted at a position below 0 or past the end is appended; its
//     row is announced, then, depth first, the rows of its children.
//   - Removing gathers the rows first, then takes out each that still has
//     a parent (a channel of a removed lane goes with it).
//   - Moving leaves out a row whose ancestor moves too (it moves with it),
//     refuses (false, nothing changed) a target that names no row, an item
//     that names none, or a target that is one of the rows or lies inside
//     one; then takes the rows out and puts them, in list order, in front of
//     the target (0), behind it (1: in front of its next sibling, or at the
//     end of its parent), or at the end of its children (2), the whole model
//     announced as changed after each; a given selection then holds the
//     moved rows.
//   - A lane row can be expanded even without channels; a channel row only
//     with children.
//   - The cells take no values: setting data is refused.
//
// Main thread only.
#include "analysis/logdata/LogTraceInfoConfig.h"

namespace txcore {

class LogLaneConfigTree : public lumo::LogTraceTreeModel
{
public:
    // Inserts the node under the parent before `row` (out of range:
    // appended).
    void insertTree(lumo::LogTraceNode* parent, int row, NodePtr node);

    bool removeRows(const korr::ModelSelection& selection) override;
    // position: 0 in front of the target, 1 behind it, 2 into it.
    bool moveItems(int position, const korr::ModelIndex& target, const korr::ModelSelection& items,
                   korr::ModelSelection* result) override;
    bool canExpand(const korr::ModelIndex& index) const override;
    bool setData(const korr::ModelIndex& index, const korr::Variant& value, int role) override
    {
        return false;
    }

private:
    void announceChildren(lumo::LogTraceNode* node);
};

} // namespace txcore
