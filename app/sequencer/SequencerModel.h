#pragma once
// The tree of steps of one sequencer view on core's tree model: each node
// holds one step (a SeqItem) and owns it. The model hands steps their
// environment and controller, relays their state changes (itemStateChanged,
// which the controller follows) and their edits, and writes the trace lines
// steps stamp. Main thread only.
#include "app/sequencer/SeqItem.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/TreeModel.h"

#include <unordered_map>
#include <vector>

namespace txcore {

class SeqController;
class SequencerEnv;

struct SeqNodeValue
{
    korr::RCPtr<SeqItem> item;
};

struct SeqNodeTraits : korr::FieldTraits<SeqNodeValue>
{
    SeqNodeTraits();
};

using SeqNode = korr::TTreeModelValueNode<SeqNodeValue>;

class SequencerModel : public korr::TTreeModel<SeqNode, SeqNodeTraits>
{
public:
    explicit SequencerModel(SequencerEnv* env);
    ~SequencerModel() override;

    SequencerEnv* env() const { return env_; }
    SeqController* controller() const { return controller_; }
    void setController(SeqController* controller) { controller_ = controller; }

    // Takes the step (one reference) into a new node under `parent` before
    // `row` (-1 appends) and returns its index; the invalid index when the
    // parent names no node or the step is null.
    korr::ModelIndex insertItem(const korr::ModelIndex& parent, int row, SeqItem* item);
    korr::ModelIndex appendItem(const korr::ModelIndex& parent, SeqItem* item)
    {
        return insertItem(parent, -1, item);
    }
    // Removes the row with its children.
    void removeItem(const korr::ModelIndex& index);

    // The step of an index; null for the root and for no row.
    SeqItem* item(const korr::ModelIndex& index) const;
    // The index of a step of this tree, else the invalid index.
    korr::ModelIndex indexOfItem(const SeqItem* item) const;
    // Whether the node has child nodes (an empty group has none).
    bool hasChildNodes(const korr::ModelIndex& index) const;
    korr::ModelIndex firstChild(const korr::ModelIndex& index) const;
    // The next sibling, or the invalid index after the last.
    korr::ModelIndex nextSibling(const korr::ModelIndex& index) const;
    korr::ModelIndex firstItem() const;
    // Every step named exactly `name`, at any depth, in tree order.
    std::vector<korr::ModelIndex> selectItemsByName(const korr::String& name) const;
    // Calls `f` for every step in tree order, each parent before its children.
    template <class F>
    void forEachItem(F&& f) const
    {
        forEachNode([&](const SeqNode& n) {
            if (n.value.item)
                f(*n.value.item);
        });
    }
    // Every node below the top in tree order, without recursion (a node's
    // row is not looked up: the walk keeps its own positions).
    template <class F>
    void forEachNode(F&& f) const
    {
        std::vector<std::pair<const SeqNode*, std::size_t>> stack{{topNode(), 0}};
        while (!stack.empty()) {
            auto& [parent, next] = stack.back();
            if (next >= parent->children().size()) {
                stack.pop_back();
                continue;
            }
            const SeqNode* n = parent->children()[next++].get();
            f(*n);
            if (n->hasChildren())
                stack.emplace_back(n, 0);
        }
    }

    // A trace line with a time stamp (through the environment).
    void traceStamped(const korr::String& text);

    // What steps tell the model.
    void notifyItemState(SeqItem* item);
    void notifyItemChanged(SeqItem* item);
    void notifyItemLayoutChanged(SeqItem* item);

    korr::Signal<SeqItem*, SeqItemState> itemStateChanged;
    korr::Signal<SeqItem*> itemChanged;
    korr::Signal<SeqItem*> itemLayoutChanged;

private:
    void forget(SeqNode* node);

    SequencerEnv* env_;
    SeqController* controller_ = nullptr;
    std::unordered_map<const SeqItem*, SeqNode*> nodes_;
};

} // namespace txcore
