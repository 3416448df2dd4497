/*
 * Runs the items of a SequencerModel one after another. begin() starts the first item, the model
 * reports outcomes to onItemStateChanged(), and requestAdvance() notes that the run may move on.
 * walk() takes the noted advances in a loop and advance() picks the next item, so steps that end
 * at once do not recurse. stack_ and depth_ hold the path of groups down to the current item, with
 * the repeats each has left. state_ decides which reports count, so it is set before an item is
 * started or cancelled. A long walk yields to the main thread and continues in resume().
 */
#include "app/sequencer/SeqController.h"

#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "core/models/model/ModelSelection.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace txcore {

using korr::ModelIndex;
using korr::String;

SeqController::SeqController() : stack_(1)
{
    resumeTrigger_.connect(this, &SeqController::resume);
}

SeqController::~SeqController()
{
    // Another controller may have taken the model over since; its registration must stay.
    if (model_ && model_->controller() == this)
        model_->setController(nullptr);
}

void SeqController::setModel(SequencerModel* model)
{
    if (model_) {
        model_->itemStateChanged.disconnect(this);
        if (model_->controller() == this)
            model_->setController(nullptr);
    }
    model_ = model;
    if (model_) {
        model_->itemStateChanged.connect(this, &SeqController::onItemStateChanged);
        model_->setController(this);
    }
}

void SeqController::reset()
{
    current_ = ModelIndex();
    model_->forEachItem([](SeqItem& item) { item.setState(SeqItemState::Stopped); });
}

void SeqController::begin(int mode, const ModelIndex& start)
{
    reset();
    gotoTarget_ = ModelIndex();
    mode_ = mode;
    advancePending_ = false;
    // A run begun from inside a walk, say by a handler of stateChanged, leaves advancing to the
    // outer loop, which finds advancePending_ set. Otherwise walking_ is held while the first item
    // starts, so an item that ends at once only notes its advance for the walk() below.
    if (walking_) {
        startAt(start);
        return;
    }
    walking_ = true;
    startAt(start);
    walking_ = false;
    walk();
}

void SeqController::runAll()
{
    if (!model_ || busy_)
        return;
    begin(RunFrom, model_->firstItem());
}

void SeqController::runFrom(const ModelIndex& index)
{
    if (!model_ || busy_)
        return;
    selected_.clear();
    begin(RunFrom, index);
}

void SeqController::runOne(const ModelIndex& index)
{
    if (!model_ || busy_)
        return;
    // Listing the index makes runItem() use start() for it; children of a chosen group are not
    // listed and go through startIfEnabled().
    selected_.assign(1, index);
    begin(RunOne, index);
}

void SeqController::runSelected(const korr::ModelSelection& selection)
{
    runSelected(std::vector<ModelIndex>(selection.begin(), selection.end()));
}

void SeqController::runSelected(const std::vector<ModelIndex>& indexes)
{
    if (!model_ || busy_)
        return;
    std::vector<ModelIndex> list;
    for (const ModelIndex& index : indexes) {
        // One column per step: a selection of cells names its rows.
        const ModelIndex row = model_->indexOfItem(model_->item(index));
        if (row.isValid() && std::find(list.begin(), list.end(), row) == list.end())
            list.push_back(row);
    }
    // Only row() is compared, which counts within a parent. Items of different parents with equal
    // rows keep the order they were passed in.
    std::stable_sort(list.begin(), list.end(),
                     [](const ModelIndex& a, const ModelIndex& b) { return a.row() < b.row(); });
    if (list.empty())
        return;
    selected_ = std::move(list);
    selectionPosition_ = 0;
    begin(RunSelected, selected_.front());
}

void SeqController::cancel()
{
    if (!model_ || !busy_)
        return;
    // Canceling must be set first: if the item reports its end from within requestCancel(), that
    // report then ends the run as Canceled, even when the item passed.
    setState(SeqItemState::Canceling);
    if (SeqItem* item = currentItem())
        item->requestCancel();
}

// Only records the target; the jump happens at the next advance(), ahead of repeats and siblings.
// An unknown or ambiguous name leaves an earlier target in place.
bool SeqController::gotoItem(const String& name, String* error)
{
    const std::vector<ModelIndex> found =
        model_ ? model_->selectItemsByName(name) : std::vector<ModelIndex>();
    if (found.size() == 1) {
        gotoTarget_ = found.front();
        return true;
    }
    if (error) {
        const char* text =
            found.empty() ? "Goto: Item '%0' not found." : "There are multiple items named '%0'.";
        *error = String(korr::translate(text)).arg(name).str();
    }
    return false;
}

SeqItem* SeqController::currentItem() const
{
    return model_ ? model_->item(current_) : nullptr;
}

std::uint32_t SeqController::repeatCountOf(const ModelIndex& index) const
{
    const SeqItem* item = model_->item(index);
    return item ? item->repeatCount() : 0;
}

void SeqController::startAt(const ModelIndex& index)
{
    // The start item counts as depth 0 wherever it sits in the tree. A run started inside a group
    // therefore goes through the later siblings and ends there, without climbing to the parent.
    depth_ = 0;
    if (!model_->item(index))
        return;
    current_ = ModelIndex();
    stack_.assign(1, StackEntry{repeatCountOf(index), index});
    runItem(index);
}

void SeqController::runItem(const ModelIndex& index)
{
    ++nesting_;
    maxNesting_ = std::max(maxNesting_, nesting_);
    // Both the state and current_ must be in place before the item starts, because
    // onItemStateChanged() drops reports that come outside a run or from an item that is not
    // current.
    setState(SeqItemState::Running);
    if (index != current_) {
        current_ = index;
        currentChanged(current_);
    }
    // The counted reference keeps the item alive through its own start, including the catch below.
    korr::RCPtr<SeqItem> item(model_->item(index));
    if (item) {
        try {
            item->setState(SeqItemState::Stopped);
            const bool selected =
                (mode_ == RunOne || mode_ == RunSelected) &&
                std::find(selected_.begin(), selected_.end(), index) != selected_.end();
            if (selected)
                item->start();
            else
                item->startIfEnabled();
            // A group's children start without waiting for the group. A step
            // that already ended has its advance noted; a run that ended
            // (failed, cancelled) enters no children.
            if (!advancePending_ && state_ == SeqItemState::Running &&
                model_->hasChildNodes(current_))
                requestAdvance();
        } catch (const std::exception& e) {
            item->failWithException(e);
        }
    }
    --nesting_;
}

void SeqController::onItemStateChanged(SeqItem* item, SeqItemState state)
{
    if (state_ != SeqItemState::Running && state_ != SeqItemState::Canceling)
        return;
    // This also drops the report of a group passed by advance() while its last child is still
    // current, which would otherwise request a second advance.
    if (!item || item != currentItem())
        return;
    switch (state) {
    case SeqItemState::Canceled:
        setState(SeqItemState::Canceled);
        return;
    case SeqItemState::Passed:
    case SeqItemState::Skipped:
    case SeqItemState::Failed:
        if (state_ == SeqItemState::Canceling) {
            setState(SeqItemState::Canceled);
            return;
        }
        break;
    default:
        return;
    }
    if (state != SeqItemState::Failed) {
        requestAdvance();
        return;
    }
    switch (item->failMode()) {
    case SeqItemFailMode::Continue:
        requestAdvance();
        return;
    case SeqItemFailMode::Goto: {
        String error;
        bool ok = false;
        const String target =
            model_->env() ? model_->env()->expandMacros(item->failGoto(), &ok) : item->failGoto();
        // Without an environment the goto text is used as it stands, so there is no expansion that
        // could fail.
        if (!model_->env())
            ok = true;
        if (!ok)
            error = korr::translate("Failed to format macros in On Fail Goto");
        else
            gotoItem(target, &error);
        if (!error.empty()) {
            model_->traceStamped(error);
            setState(SeqItemState::Failed);
            return;
        }
        requestAdvance();
        return;
    }
    case SeqItemFailMode::FailSequence:
    default:
        setState(SeqItemState::Failed);
        return;
    }
}

void SeqController::requestAdvance()
{
    advancePending_ = true;
    if (!walking_)
        walk();
}

void SeqController::walk()
{
    if (walking_)
        return;
    walking_ = true;
    // A handler run by advance() may let go of the controller. A counted one is kept alive by
    // `keep`; for one without references `self` turns null, and the loop leaves without touching a
    // member.
    korr::GuardedPtr<SeqController> self(this);
    korr::RCPtr<SeqController> keep(refCount() > 0 ? this : nullptr);
    const auto begin = std::chrono::steady_clock::now();
    // The clock is read every few advances: a row of instant steps costs
    // less than a reading each.
    unsigned advances = 0;
    while (advancePending_) {
        if (state_ != SeqItemState::Running) {
            advancePending_ = false;
            break;
        }
        advancePending_ = false;
        advance();
        if (!self)
            return;
        // With a positive yieldMs_ the clock is read at the 16th, 32nd and so on advance that
        // leaves another pending; with 0 it is read each time and the walk yields after every one.
        // While a resume is posted, no second one is.
        if (!advancePending_ || resumePosted_ || (yieldMs_ > 0 && ++advances % 16 != 0))
            continue;
        const auto spent = std::chrono::steady_clock::now() - begin;
        // advancePending_ stays set across the break, as resume() does nothing without it. If
        // posting fails, the loop simply goes on here.
        if (spent >= std::chrono::milliseconds(yieldMs_) &&
            korr::postSignalToMainThread(resumeTrigger_)) {
            resumePosted_ = true;
            break;
        }
    }
    walking_ = false;
}

void SeqController::resume()
{
    resumePosted_ = false;
    if (!advancePending_)
        return;
    // The current item had already ended when cancel() came, so its end will not be reported
    // again; the cancellation is completed here.
    if (state_ == SeqItemState::Canceling) {
        advancePending_ = false;
        setState(SeqItemState::Canceled);
        return;
    }
    walk();
}

void SeqController::advance()
{
    if (gotoTarget_.isValid()) {
        const ModelIndex target = gotoTarget_;
        gotoTarget_ = ModelIndex();
        std::vector<ModelIndex> ancestors;
        for (ModelIndex p = model_->parent(target); p.isValid(); p = model_->parent(p))
            ancestors.push_back(p);
        std::reverse(ancestors.begin(), ancestors.end());
        // Groups the target shares with the current path keep their remaining repeats; those
        // entered anew get full counts. For a target T in B in A the stack becomes A, B, T with
        // depth_ 2, and neither A nor B is started.
        std::size_t shared = 0;
        while (shared < ancestors.size() && shared < stack_.size() &&
               stack_[shared].index == ancestors[shared])
            ++shared;
        stack_.resize(ancestors.size() + 1);
        depth_ = static_cast<unsigned>(ancestors.size());
        for (std::size_t i = shared; i < ancestors.size(); ++i)
            stack_[i] = StackEntry{repeatCountOf(ancestors[i]), ancestors[i]};
        stack_[depth_] = StackEntry{repeatCountOf(target), target};
        runItem(target);
        return;
    }
    StackEntry& entry = stack_[depth_];
    // Repeats come on top of the first run: a count of 2 gives three runs. A group is left out
    // here, since its repeats are taken when the walk climbs back out of its children.
    if (entry.repeatsLeft > 0 && !model_->hasChildNodes(current_)) {
        --entry.repeatsLeft;
        runItem(current_);
        return;
    }
    ModelIndex next;
    if (model_->hasChildNodes(current_)) {
        next = model_->firstChild(current_);
        ++depth_;
        if (stack_.size() <= depth_)
            stack_.resize(depth_ + 1);
    } else {
        next = model_->nextSibling(current_);
        // Climbs until a group has a repeat left or a following sibling. Repeating a group runs
        // the group item again, and the advance after that enters its first child anew.
        while (!next.isValid() && depth_ > 0) {
            --depth_;
            StackEntry& group = stack_[depth_];
            next = group.index;
            if (group.repeatsLeft > 0) {
                --group.repeatsLeft;
                runItem(next);
                return;
            }
            if (SeqItem* item = model_->item(next); item && item->state() == SeqItemState::Running)
                item->pass();
            next = model_->nextSibling(next);
        }
    }
    // At depth 0 the mode, not the tree, names the successor. With two selected items the position
    // goes from 0 to 1 and runs the second, then to 2, which ends the run as Passed.
    if (depth_ == 0) {
        if (mode_ == RunOne) {
            next = ModelIndex();
        } else if (mode_ == RunSelected) {
            ++selectionPosition_;
            next = selectionPosition_ < static_cast<int>(selected_.size())
                       ? selected_[static_cast<std::size_t>(selectionPosition_)]
                       : ModelIndex();
        }
    }
    if (!next.isValid()) {
        setState(SeqItemState::Passed);
        return;
    }
    stack_[depth_] = StackEntry{repeatCountOf(next), next};
    runItem(next);
}

void SeqController::setState(SeqItemState state)
{
    if (state == state_)
        return;
    state_ = state;
    busy_ = state == SeqItemState::Running || state == SeqItemState::Canceling;
    if (state == SeqItemState::Failed || state == SeqItemState::Canceled) {
        // Enclosing groups take the failed or cancelled state from the innermost out: depth_ 2
        // visits entries 1 and 0. As state_ has already changed, their reports are ignored by
        // onItemStateChanged(), and stateChanged fires once they are all settled.
        for (unsigned i = depth_; i-- > 0;)
            if (i < stack_.size())
                if (SeqItem* group = model_->item(stack_[i].index))
                    group->setState(state);
    }
    stateChanged(state);
}

} // namespace txcore
