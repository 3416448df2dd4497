#pragma once
// The walk of a run through the tree of steps: which step runs next, with
// repeats, groups, the three fail modes and jumps, the run commands (all,
// from a step, one step, the selected steps) and cancellation. The
// controller never waits: it follows the model's item-state signal.
//
// The walk is iterative: a step that ends inside its own start does not make
// the controller advance from within that start; the advance is noted and
// taken by the loop that started the step, so a row of instant steps costs
// no stack. The loop hands the rest of the walk to the main-thread queue
// once it has run for yieldInterval() milliseconds (kDefaultYieldMs), so the
// user interface (and Cancel) gets its turn; a resumed walk that finds the
// controller Canceling ends Canceled. Without a running main loop (the queue
// closed) the walk goes on in place. Main thread only.
#include "app/sequencer/SeqItem.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelIndex.h"

#include <cstdint>
#include <vector>

namespace korr {
class ModelSelection;
}

namespace txcore {

class SequencerModel;

class SeqController : public korr::RefCountedGuardedObject
{
public:
    static constexpr int kDefaultYieldMs = 5;

    enum RunMode
    {
        RunOne = 0,
        RunFrom = 1,
        RunSelected = 2,
    };

    SeqController();
    ~SeqController() override;
    SeqController(const SeqController&) = delete;
    SeqController& operator=(const SeqController&) = delete;

    void setModel(SequencerModel* model);
    SequencerModel* model() const { return model_; }

    void runAll();
    void runFrom(const korr::ModelIndex& index);
    void runOne(const korr::ModelIndex& index);
    void runSelected(const korr::ModelSelection& selection);
    void runSelected(const std::vector<korr::ModelIndex>& indexes);
    void cancel();
    bool gotoItem(const korr::String& name, korr::String* error);

    SeqItem* currentItem() const;
    const korr::ModelIndex& currentIndex() const { return current_; }
    SeqItemState state() const { return state_; }
    bool isBusy() const { return busy_; }

    // How long the walk runs before it hands itself to the main-thread
    // queue; 0 hands it over after every advance.
    int yieldInterval() const { return yieldMs_; }
    void setYieldInterval(int ms) { yieldMs_ = ms; }
    // The deepest the walk's own calls ever nested (a run from the main loop
    // is 1); for the tests and the benchmark.
    int maxNesting() const { return maxNesting_; }

    korr::Signal<SeqItemState> stateChanged;
    korr::Signal<const korr::ModelIndex&> currentChanged;

private:
    struct StackEntry
    {
        std::uint32_t repeatsLeft = 0;
        korr::ModelIndex index;
    };

    void reset();
    void begin(int mode, const korr::ModelIndex& start);
    void startAt(const korr::ModelIndex& index);
    void runItem(const korr::ModelIndex& index);
    void onItemStateChanged(SeqItem* item, SeqItemState state);
    void requestAdvance();
    void advance();
    void walk();
    void resume();
    void setState(SeqItemState state);
    std::uint32_t repeatCountOf(const korr::ModelIndex& index) const;

    SequencerModel* model_ = nullptr;
    SeqItemState state_ = SeqItemState::Stopped;
    int mode_ = RunFrom;
    korr::ModelIndex current_;
    korr::ModelIndex gotoTarget_;
    int selectionPosition_ = -1;
    bool busy_ = false;
    unsigned depth_ = 0;
    std::vector<StackEntry> stack_;
    std::vector<korr::ModelIndex> selected_;

    // The walk loop: whether one runs, whether an advance waits for it, the
    // deferred resumption and the measures.
    bool walking_ = false;
    bool advancePending_ = false;
    bool resumePosted_ = false;
    int nesting_ = 0;
    int maxNesting_ = 0;
    int yieldMs_ = kDefaultYieldMs;
    korr::Signal<> resumeTrigger_;
};

} // namespace txcore
