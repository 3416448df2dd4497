/*
 * Keeps the sequencer's steps as a tree of nodes, shows them in three columns, and saves and loads
 * them through an archive. Beside the tree runs nodes_, a map from a step to its node, which lets
 * a step that reports a change be turned into an index. Code that adds or drops steps has to keep
 * both in line: insertItem and readChildren add entries, forget erases them, and serialize clears
 * the map before loading. Moving steps reuses their nodes and leaves the map alone. State and
 * content notices refresh the row first, then go out through the model's signals.
 */
#include "app/sequencer/SequencerModel.h"

#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/SequencerEnv.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/models/model/ModelSelection.h"
#include "core/runtime/threads/TimerService.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace txcore {

using korr::ModelIndex;
using korr::String;

// The colour is written only on a true result; after a false one it still holds whatever the
// caller put there.
bool seqStateColour(SeqItemState state, korr::RgbaColour& colour)
{
    switch (state) {
    case SeqItemState::Running:
        colour = {202, 81, 0, 255};
        return true;
    case SeqItemState::Canceling:
        // The same red as Failed, so the colour alone does not tell the two states apart.
        colour = {170, 51, 51, 255};
        return true;
    case SeqItemState::Canceled:
        colour = {85, 0, 0, 255};
        return true;
    case SeqItemState::Passed:
        colour = {51, 170, 51, 255};
        return true;
    case SeqItemState::Failed:
        colour = {170, 51, 51, 255};
        return true;
    case SeqItemState::Skipped:
        colour = {170, 170, 255, 255};
        return true;
    default:
        return false;
    }
}

// Black goes on backgrounds whose truncated luma is above 127, white on the rest; alpha plays no
// part. Running (202, 81, 0) gives 107, and 255 - 107 = 148 is not below 128, so its text is
// white. Skipped (170, 170, 255) gives 179, and 255 - 179 = 76, so its text is black.
korr::RgbaColour seqStateTextColour(const korr::RgbaColour& background)
{
    const int luma = static_cast<int>(0.299 * background.red + 0.587 * background.green +
                                      0.114 * background.blue);
    return 255 - luma < 128 ? korr::RgbaColour{0, 0, 0, 255} : korr::RgbaColour{255, 255, 255, 255};
}

// The order of the addField calls sets the column numbers: Name 0, Description 1, Status 2.
// SequencerModel::text tests for column 1, so a field put in before Description must be matched
// there.
SeqNodeTraits::SeqNodeTraits()
{
    auto& name = addField(korr::translate("Name"));
    // The enabled check box.
    name.flags = 0x20;
    name.displayTextFunction = [](const SeqNodeValue& v) {
        return v.item ? v.item->name() : String();
    };
    name.dataFunctions[korr::CheckStateRole] = [](const SeqNodeValue& v) {
        return korr::Variant(v.item && v.item->isEnabled() ? 1 : 0);
    };
    // Just the value 1 enables the step; 0, but also 2, disables it.
    name.setFunctions[korr::CheckStateRole] = [](SeqNodeValue& v, const korr::Variant& value) {
        if (!v.item)
            return false;
        v.item->setEnabled(value.toInt() == 1);
        return true;
    };
    // Has no display function of its own: the model's text() supplies this column, because
    // expanding macros needs the environment.
    addField(korr::translate("Description"));
    auto& status = addField(korr::translate("Status"));
    status.displayTextFunction = [](const SeqNodeValue& v) {
        return v.item ? SeqItem::stateText(v.item->state()) : String();
    };
    status.colourFunctions[korr::BackgroundColourRole] = [](const SeqNodeValue& v,
                                                            korr::RgbaColour& colour) {
        return v.item && seqStateColour(v.item->state(), colour);
    };
    status.colourFunctions[korr::TextColourRole] = [](const SeqNodeValue& v,
                                                      korr::RgbaColour& colour) {
        // Worked out from the background, so a state without a colour returns false for both roles
        // and the text is not recoloured on its own.
        korr::RgbaColour background;
        if (!v.item || !seqStateColour(v.item->state(), background))
            return false;
        colour = seqStateTextColour(background);
        return true;
    };
}

SequencerModel::SequencerModel(SequencerEnv* env, const SeqItemKindRegistry* kinds)
    : env_(env), kinds_(kinds)
{
    traits().model = this;
    // The environment may be null: descriptions are then shown with their macros unexpanded.
    if (env_) {
        env_->setModel(this);
        // Descriptions show variables: a changed one redraws them all.
        env_->variableChanged.connect(this, &SequencerModel::emitReset, korr::Arity<0>{});
    }
}

SequencerModel::~SequencerModel()
{
    // Another model may have registered with the environment in the meantime; without this test
    // its registration would be wiped out.
    if (env_ && env_->model() == this)
        env_->setModel(nullptr);
}

// A row out of range appends instead of failing: with three children, -1 and 9 both become 3.
ModelIndex SequencerModel::insertItem(const ModelIndex& parent, int row, SeqItem* item)
{
    // Held before the checks, so that on a refusal the reference taken here is given back when the
    // method returns.
    korr::RCPtr<SeqItem> keep(item);
    SeqNode* p = node(parent);
    if (!p || !item)
        return ModelIndex();
    korr::RCPtr<SeqNode> n(new SeqNode(SeqNodeValue{keep}));
    nodes_[item] = n.get();
    // The row is known here: the node's own lookup walks its siblings.
    const int at = row < 0 || row > p->childCount() ? p->childCount() : row;
    p->insertChild(at, n);
    // Announced after both the map and the tree hold the step, so a listener can already find it
    // with indexOfItem.
    emitRowsInserted(parent.isRoot() ? parent : indexOf(p), at, at);
    // An index carries its parent node, not its own: the row and p together name the new node.
    return ModelIndex(at, 0, p);
}

ModelIndex SequencerModel::insertItemBefore(SeqItem* item, const ModelIndex& before)
{
    SeqNode* target = before.isRoot() ? nullptr : node(before);
    if (!target || !target->parent())
        return insertItem(ModelIndex::root(), -1, item);
    // The new step takes over the target's row; the target and the siblings after it move down by
    // one.
    return insertItem(indexOf(target->parent()), target->row(), item);
}

void SequencerModel::removeItem(const ModelIndex& index)
{
    SeqNode* n = index.isRoot() ? nullptr : node(index);
    if (!n || !n->parent())
        return;
    // The map holds plain pointers, so the entries of the whole subtree go before removeNode lets
    // go of the nodes.
    forget(n);
    removeNode(n->parent(), n->row());
}

// Erases the map entries of a node and its subtree without changing the tree. A second call for
// the same node does nothing, as erasing a missing key has no effect; removeItems relies on this
// when a group and its child are both selected.
void SequencerModel::forget(SeqNode* node)
{
    if (node->value.item)
        nodes_.erase(node->value.item.get());
    for (const auto& child : node->children())
        forget(child.get());
}

SeqItem* SequencerModel::item(const ModelIndex& index) const
{
    if (index.isRoot())
        return nullptr;
    const SeqNode* n = node(index);
    return n ? n->value.item.get() : nullptr;
}

ModelIndex SequencerModel::indexOfItem(const SeqItem* item) const
{
    // The pointer serves as a key and is not dereferenced, so null or a step that has left the
    // tree simply gives the invalid index.
    const auto it = nodes_.find(item);
    return it == nodes_.end() ? ModelIndex() : indexOf(it->second);
}

bool SequencerModel::hasChildNodes(const ModelIndex& index) const
{
    const SeqNode* n = index.isRoot() ? nullptr : node(index);
    return n && n->hasChildren();
}

ModelIndex SequencerModel::firstChild(const ModelIndex& index) const
{
    const SeqNode* n = index.isRoot() ? nullptr : node(index);
    return n && n->hasChildren() ? ModelIndex(0, 0, const_cast<SeqNode*>(n)) : ModelIndex();
}

ModelIndex SequencerModel::nextSibling(const ModelIndex& index) const
{
    const SeqNode* n = index.isRoot() ? nullptr : node(index);
    if (!n || !n->parent())
        return ModelIndex();
    // Counts on from the row in the index, which spares a lookup among the siblings, so the index
    // has to be current. A null child past the last row ends the walk.
    SeqNode* parent = n->parent();
    return parent->child(index.row() + 1) ? ModelIndex(index.row() + 1, 0, parent) : ModelIndex();
}

ModelIndex SequencerModel::firstItem() const
{
    return topNode()->hasChildren() ? ModelIndex(0, 0, topNode()) : ModelIndex();
}

std::vector<ModelIndex> SequencerModel::selectItemsByName(const String& name) const
{
    std::vector<ModelIndex> found;
    forEachNode([&](const SeqNode& n) {
        if (n.value.item && n.value.item->name() == name)
            found.push_back(indexOf(&n));
    });
    return found;
}

korr::TimerService& SequencerModel::timers() const
{
    return timers_ ? *timers_ : korr::TimerService::instance();
}

String SequencerModel::text(const ModelIndex& index, int role) const
{
    if (index.column() == 1 && (role == korr::DisplayRole || role == korr::SecondTextRole)) {
        const SeqItem* step = item(index);
        if (!step)
            return String();
        const String shown = step->description();
        if (!env_)
            return shown;
        try {
            // A macro that fails, whether through ok or by a std::exception, shows the description
            // as written, so the cell keeps a readable text and the error does not reach the view.
            bool ok = false;
            const String expanded = env_->expandMacros(shown, &ok);
            return ok ? expanded : shown;
        } catch (const std::exception&) {
            return shown;
        }
    }
    return TTreeModel::text(index, role);
}

bool SequencerModel::canExpand(const ModelIndex& index) const
{
    const SeqItem* step = item(index);
    // An empty container can be expanded although it has no child nodes yet.
    return hasChildNodes(index) || (step && step->isContainer());
}

bool SequencerModel::removeItems(const korr::ModelSelection& selection)
{
    // Nodes are collected before the first removal, because each removal shifts rows and would
    // make the remaining indexes name other steps. The references also keep a removed group alive
    // while its selected children are handled.
    std::vector<korr::RCPtr<SeqNode>> taken;
    for (const ModelIndex& index : selection)
        if (SeqNode* n = index.isRoot() ? nullptr : node(index))
            taken.emplace_back(n);
    for (const auto& n : taken) {
        SeqNode* parent = n->parent();
        if (!parent)
            continue;
        forget(n.get());
        // A node whose group has already been removed is no longer under the top node, so it is
        // just taken from its parent. With group G and its child C selected, G first means
        // removeNode for G and takeChild for C; C first means removeNode for both.
        if (n->isWithin(topNode()))
            removeNode(parent, n->row());
        else
            parent->takeChild(n->row());
    }
    return true;
}

bool SequencerModel::moveItems(int mode, const ModelIndex& target,
                               const korr::ModelSelection& selection, korr::ModelSelection* moved)
{
    SeqNode* goal = target.isRoot() ? nullptr : node(target);
    if (!goal)
        return false;
    // The references keep the nodes alive between removal and insertion, and a row listed more
    // than once in the selection is taken once.
    std::vector<korr::RCPtr<SeqNode>> nodes;
    for (const ModelIndex& index : selection) {
        SeqNode* n = index.isRoot() ? nullptr : node(index);
        if (n &&
            std::none_of(nodes.begin(), nodes.end(), [&](const auto& m) { return m.get() == n; }))
            nodes.emplace_back(n);
    }
    std::erase_if(nodes, [&](const korr::RCPtr<SeqNode>& n) {
        return std::any_of(nodes.begin(), nodes.end(), [&](const korr::RCPtr<SeqNode>& m) {
            return m.get() != n.get() && n->isWithin(m.get());
        });
    });
    if (nodes.empty())
        return false;
    // Every node is checked before the first removal, so a refused move leaves the tree as it was.
    for (const auto& n : nodes)
        if (goal->isWithin(n.get()))
            return false;
    for (const auto& n : nodes)
        removeNode(n->parent(), n->row());
    // The place is worked out after the removals, when rows have settled. Moving A after C in A B
    // C D: with A gone, before is D at row 2, and the result is B C A D. After the last sibling,
    // before stays null and the nodes are appended.
    SeqNode* parent = goal;
    SeqNode* before = nullptr;
    if (mode == MoveAfter) {
        parent = goal->parent();
        before = parent->child(goal->row() + 1);
    } else if (mode != MoveInto) {
        parent = goal->parent();
        before = goal;
    }
    // The row of before is read again for each node, since each insertion pushes it down: X and Y
    // placed before a node at row 1 land on rows 1 and 2, in their order.
    for (const auto& n : nodes)
        insertNode(parent, before ? before->row() : -1, n);
    if (moved) {
        *moved = korr::ModelSelection();
        // Indexes are taken once all nodes are in, as a later insertion could shift an earlier
        // row.
        for (const auto& n : nodes)
            moved->add(indexOf(n.get()));
    }
    return true;
}

void SequencerModel::serialize(korr::Archive& archive)
{
    if (!archive.loading()) {
        writeChildren(archive, *topNode());
        return;
    }
    // Goes first, because clear() drops the nodes these pointers lead to.
    nodes_.clear();
    clear();
    int count = 0;
    try {
        readChildren(archive, topNode(), nullptr, 0, count);
    } catch (...) {
        // Listeners are reset to the steps read so far before the error goes on to the caller.
        emitReset();
        throw;
    }
    emitReset();
}

void SequencerModel::readItems(korr::Archive& archive, const ModelIndex& before)
{
    SeqNode* target = before.isRoot() ? nullptr : node(before);
    SeqNode* parent = target ? target->parent() : topNode();
    // Counts the levels above the insertion point, so the nesting limit applies to the resulting
    // tree: 0 at the top level, 2 inside a group that itself lies in a top-level group.
    int depth = 0;
    for (const SeqNode* p = parent; p && p != topNode(); p = p->parent())
        ++depth;
    // Starts at zero for each read; steps already in the tree are not counted.
    int count = 0;
    readChildren(archive, parent, target, depth, count);
}

void SequencerModel::writeItems(korr::Archive& archive, const korr::ModelSelection& selection)
{
    std::vector<const SeqNode*> nodes;
    for (const ModelIndex& index : selection) {
        const SeqNode* n = index.isRoot() ? nullptr : node(index);
        if (n && n->value.item && std::find(nodes.begin(), nodes.end(), n) == nodes.end())
            nodes.push_back(n);
    }
    // Steps are written in the order of the selection, not of the tree.
    for (const SeqNode* n : nodes) {
        const bool inside = std::any_of(nodes.begin(), nodes.end(),
                                        [&](const SeqNode* m) { return m != n && n->isWithin(m); });
        if (!inside)
            writeNode(archive, *n);
    }
}

void SequencerModel::writeChildren(korr::Archive& archive, const SeqNode& parent)
{
    for (const auto& child : parent.children())
        writeNode(archive, *child);
}

void SequencerModel::writeNode(korr::Archive& archive, const SeqNode& node)
{
    korr::ArchiveElement test(L"test", archive);
    if (SeqItem* step = node.value.item.get()) {
        String kind = kinds_ ? kinds_->kindName(*step) : String();
        // Without a kind name readChildren could not create the step again, so the write stops
        // here. A model without a registry cannot write steps at all.
        if (kind.empty())
            throw korr::ArchiveException(
                String(korr::translate("Unrecognized type when writing, '%1'"))
                    .arg(String(typeid(*step).name()))
                    .str());
        korr::transferAttribute(archive, L"class", kind);
        step->serialize(archive);
    }
    writeChildren(archive, node);
}

void SequencerModel::readChildren(korr::Archive& archive, SeqNode* parent, SeqNode* before,
                                  int depth, int& count)
{
    for (korr::ArchiveElementIterator it(L"test", archive); it.next();) {
        String kind;
        korr::transferAttribute(archive, L"class", kind);
        korr::RCPtr<SeqItem> step(kinds_ ? kinds_->create(kind, this) : nullptr);
        // An unknown kind is skipped with everything inside it.
        if (!step)
            continue;
        // Depths 0 to 63 pass and a step at depth 64 throws. Skipped kinds do not get this far, so
        // they count towards neither limit.
        if (depth >= kMaxDepth)
            throw korr::ArchiveException(
                String(korr::translate("Steps nested too deeply (more than %0 levels)."))
                    .arg(kMaxDepth)
                    .str());
        // The count is shared by the whole recursion: step 100000 is accepted, the next one
        // throws.
        if (++count > kMaxItems)
            throw korr::ArchiveException(
                String(korr::translate("Too many steps (more than %0).")).arg(kMaxItems).str());
        step->serialize(archive);
        // The step joins the tree after its content was read, so one whose serialize throws leaves
        // no node, and before its children are read, so a failure among them keeps it.
        korr::RCPtr<SeqNode> n(new SeqNode(SeqNodeValue{step}));
        nodes_[step.get()] = n.get();
        insertNode(parent, before ? before->row() : -1, n);
        readChildren(archive, n.get(), nullptr, depth + 1, count);
    }
}

namespace {

// A node's own children first, then each child's subtree in order.
SeqItem* findByName(const SeqNode& node, const String& name)
{
    for (const auto& child : node.children())
        if (child->value.item && child->value.item->name() == name)
            return child->value.item.get();
    // Subtrees are searched one after another, so a deep match in an early one wins: with A/A1/X
    // and B/X, looking for X returns the one under A1.
    for (const auto& child : node.children())
        if (SeqItem* found = findByName(*child, name))
            return found;
    return nullptr;
}

} // namespace

SeqItem* SequencerModel::findItemByName(const String& name) const
{
    return findByName(*topNode(), name);
}

void SequencerModel::trace(const String& text)
{
    traced(text, false);
}

void SequencerModel::traceStamped(const String& text)
{
    traced(text, true);
}

void SequencerModel::emitRowChanged(SeqItem* item)
{
    // The whole row: the description and the status change with the step.
    const ModelIndex index = indexOfItem(item);
    // A step that is not in this tree has no row, so nothing is emitted for it.
    if (index.isValid())
        emitChanged(korr::ModelSelection(
            index, this->index(index.row(), columnCount(parent(index)) - 1, parent(index))));
}

void SequencerModel::notifyItemState(SeqItem* item)
{
    // A node's row is found by a walk of its siblings: only for listeners.
    if (changed.hasConnections())
        emitRowChanged(item);
    // Sent whether or not rows are listened to, and after the row has been refreshed.
    itemStateChanged(item, item->state());
}

void SequencerModel::notifyItemChanged(SeqItem* item)
{
    if (changed.hasConnections())
        emitRowChanged(item);
    itemChanged(item);
}

void SequencerModel::notifyItemLayoutChanged(SeqItem* item)
{
    itemLayoutChanged(item);
}

} // namespace txcore
