#include "app/sequencer/SequencerModel.h"

#include "app/sequencer/SequencerEnv.h"
#include "core/models/model/ModelSelection.h"

namespace txcore {

using korr::ModelIndex;
using korr::String;

SeqNodeTraits::SeqNodeTraits()
{
    addField(korr::translate("Name")).displayTextFunction = [](const SeqNodeValue& v) {
        return v.item ? v.item->name() : String();
    };
}

SequencerModel::SequencerModel(SequencerEnv* env) : env_(env)
{
    if (env_)
        env_->setModel(this);
}

SequencerModel::~SequencerModel()
{
    if (env_ && env_->model() == this)
        env_->setModel(nullptr);
}

ModelIndex SequencerModel::insertItem(const ModelIndex& parent, int row, SeqItem* item)
{
    korr::RCPtr<SeqItem> keep(item);
    SeqNode* p = node(parent);
    if (!p || !item)
        return ModelIndex();
    korr::RCPtr<SeqNode> n(new SeqNode(SeqNodeValue{keep}));
    nodes_[item] = n.get();
    // The row is known here: the node's own lookup walks its siblings.
    const int at = row < 0 || row > p->childCount() ? p->childCount() : row;
    p->insertChild(at, n);
    emitRowsInserted(parent.isRoot() ? parent : indexOf(p), at, at);
    return ModelIndex(at, 0, p);
}

void SequencerModel::removeItem(const ModelIndex& index)
{
    SeqNode* n = index.isRoot() ? nullptr : node(index);
    if (!n || !n->parent())
        return;
    forget(n);
    removeNode(n->parent(), n->row());
}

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

void SequencerModel::traceStamped(const String& text)
{
    if (env_)
        env_->trace(text);
}

void SequencerModel::notifyItemState(SeqItem* item)
{
    // A node's row is found by a walk of its siblings: only for listeners.
    if (changed.hasConnections()) {
        const ModelIndex index = indexOfItem(item);
        if (index.isValid())
            emitChanged(korr::ModelSelection(index));
    }
    itemStateChanged(item, item->state());
}

void SequencerModel::notifyItemChanged(SeqItem* item)
{
    if (changed.hasConnections()) {
        const ModelIndex index = indexOfItem(item);
        if (index.isValid())
            emitChanged(korr::ModelSelection(index));
    }
    itemChanged(item);
}

void SequencerModel::notifyItemLayoutChanged(SeqItem* item)
{
    itemLayoutChanged(item);
}

} // namespace txcore
