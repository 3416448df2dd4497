#pragma once
// The tree of steps of one sequencer view on core's tree model: each node
// holds one step (a SeqItem) and owns it. The model hands steps their
// environment and controller, relays their state changes (itemStateChanged,
// which the controller follows) and their edits, and writes the trace lines
// steps stamp. Columns: "Name" (with the enabled check box), "Description"
// (macros expanded), "Status" (coloured while the step is not Stopped).
//
// The saved form is the `items` element: one `test` element per step with
// its `class` (kind name) and content, then its children's `test` elements.
// Reading creates steps through the kind registry the model was given; an
// unknown kind is skipped with its children. Reading refuses (with a
// korr::ArchiveException, keeping the steps read before) nesting deeper than
// kMaxDepth and more than kMaxItems steps. Main thread only.
#include "app/sequencer/SeqItem.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/TreeModel.h"

#include <unordered_map>
#include <vector>

namespace korr {
class Archive;
class ModelSelection;
class TimerService;
} // namespace korr

namespace txcore {

class SeqController;
class SeqItemKindRegistry;
class SeqScriptMaker;
class SequencerEnv;
class SequencerModel;

struct SeqNodeValue
{
    korr::RCPtr<SeqItem> item;
};

struct SeqNodeTraits : korr::FieldTraits<SeqNodeValue>
{
    SeqNodeTraits();
    // The model whose environment expands the descriptions.
    SequencerModel* model = nullptr;
};

// The colour of a state in the Status column and the status panel; false
// for Stopped (the window's own colour) and unknown states.
bool seqStateColour(SeqItemState state, korr::RgbaColour& colour);
// Black or white, whichever reads on the background.
korr::RgbaColour seqStateTextColour(const korr::RgbaColour& background);

using SeqNode = korr::TTreeModelValueNode<SeqNodeValue>;

class SequencerModel : public korr::TTreeModel<SeqNode, SeqNodeTraits>
{
public:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxItems = 100000;

    enum MoveMode
    {
        MoveBefore = 0,
        MoveAfter = 1,
        MoveInto = 2,
    };

    explicit SequencerModel(SequencerEnv* env, const SeqItemKindRegistry* kinds = nullptr);
    ~SequencerModel() override;

    SequencerEnv* env() const { return env_; }
    const SeqItemKindRegistry* kinds() const { return kinds_; }
    SeqController* controller() const { return controller_; }
    void setController(SeqController* controller) { controller_ = controller; }
    // The timers of the steps that wait: the given service, else the
    // process's one.
    korr::TimerService& timers() const;
    void setTimerService(korr::TimerService* service) { timers_ = service; }
    // What makes the steps' scripts (not owned); none: conditions never run.
    SeqScriptMaker* scriptMaker() const { return scriptMaker_; }
    void setScriptMaker(SeqScriptMaker* maker) { scriptMaker_ = maker; }

    // Takes the step (one reference) into a new node under `parent` before
    // `row` (-1 appends) and returns its index; the invalid index when the
    // parent names no node or the step is null.
    korr::ModelIndex insertItem(const korr::ModelIndex& parent, int row, SeqItem* item);
    korr::ModelIndex appendItem(const korr::ModelIndex& parent, SeqItem* item)
    {
        return insertItem(parent, -1, item);
    }
    // Inserts the step into the parent of the row of `before`, at that row
    // (Insert Item); appends it at the end of the top level when `before`
    // names no row.
    korr::ModelIndex insertItemBefore(SeqItem* item, const korr::ModelIndex& before);
    // Removes the row with its children.
    void removeItem(const korr::ModelIndex& index);
    // Removes every selected row (a row inside another selected one goes
    // with it).
    bool removeItems(const korr::ModelSelection& selection);
    // Moves the selected steps before the target, after it or into it as its
    // last children; refused (false) for a move onto the target itself or
    // into its own subtree. `moved`, when given, receives the new indexes.
    bool moveItems(int mode, const korr::ModelIndex& target, const korr::ModelSelection& selection,
                   korr::ModelSelection* moved) override;

    // The whole sequence through the current element (`items`); loading
    // replaces it.
    void serialize(korr::Archive& archive);
    // Reads the `test` elements of the current element before the row of
    // `before`, or at the end of the top level when it names no row.
    void readItems(korr::Archive& archive, const korr::ModelIndex& before);
    // Writes the selected steps with their subtrees; a step inside another
    // selected step is written once, with it.
    void writeItems(korr::Archive& archive, const korr::ModelSelection& selection);
    // The first step of that exact name, nearer levels first.
    SeqItem* findItemByName(const korr::String& name) const;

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

    // Trace lines for the view's trace pane (traced), with or without the
    // time stamp.
    void trace(const korr::String& text);
    void traceStamped(const korr::String& text);

    korr::String text(const korr::ModelIndex& index, int role) const override;
    bool canExpand(const korr::ModelIndex& index) const override;

    // What steps tell the model.
    void notifyItemState(SeqItem* item);
    void notifyItemChanged(SeqItem* item);
    void notifyItemLayoutChanged(SeqItem* item);

    korr::Signal<const korr::String&, bool> traced;
    korr::Signal<SeqItem*, SeqItemState> itemStateChanged;
    korr::Signal<SeqItem*> itemChanged;
    korr::Signal<SeqItem*> itemLayoutChanged;

private:
    void forget(SeqNode* node);
    void emitRowChanged(SeqItem* item);
    void writeChildren(korr::Archive& archive, const SeqNode& parent);
    void writeNode(korr::Archive& archive, const SeqNode& node);
    // Reads the `test` elements of the current element; each new node goes
    // under `parent` before `before` (null: appended).
    void readChildren(korr::Archive& archive, SeqNode* parent, SeqNode* before, int depth,
                      int& count);
    void detach(SeqNode* node);

    SequencerEnv* env_;
    const SeqItemKindRegistry* kinds_;
    SeqController* controller_ = nullptr;
    korr::TimerService* timers_ = nullptr;
    SeqScriptMaker* scriptMaker_ = nullptr;
    std::unordered_map<const SeqItem*, SeqNode*> nodes_;
};

} // namespace txcore
