#pragma once
// The evaluation half of a math channel: the installed program, the
// evaluation lock, the stop flag and the two sample caches, and the answers
// to the channel's sample reads and time questions.
//
// A program whose results depend on earlier samples (its complex flag, or
// the description's in-order bit) is run by one shared machine under the
// write lock (a read lock upgraded), and its results are cached. Any other
// program runs on every reading thread at once, each with its own copy of
// the program and its own machine, taken from the process-wide per-thread
// registry and renewed when the core installs another program.
//
// Lock order: the evaluation lock first, the channel lock second. Asking for
// the write lock (or upgrading to it) on a thread that holds the owning
// channel's lock throws korr::Exception "Lock ordering violation" and takes
// nothing. Every path that upgrades compares the generation afterwards and
// gives up (0 samples) when another install or drop ran in between.
//
// Evaluation errors never leave readSamples: they go to the channel's last
// error, stop the channel and make the read return 0 until the next install.
#include "analysis/logs/SampleCache.h"
#include "analysis/logs/TimeValue.h"
#include "analysis/math/MathStatus.h"
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/runtime/threads/RwMutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace lumo {

class LogChannel;
class MathChannel;
class MathProgram;
class MathVM;
class SampleBlock;
class MathChannelCore;
class MathBlockEvaluator;

// One thread's state for one core: its copy of the program, its machine,
// the generation the copy was made for and the scratch of one read.
class MathChannelTlsData : public korr::RCObject
{
public:
    MathChannelTlsData();

    std::unique_ptr<MathProgram> program;
    std::unique_ptr<MathVM> vm;
    std::uint32_t generation = 0;
    std::vector<PackedTypedNumber> values;
    std::vector<MathSampleRecord> entries;
    // The block plan of the copy, once tried (none when the copy has no
    // plan).
    std::unique_ptr<MathBlockEvaluator> blocks;
    bool blocksTried = false;

protected:
    ~MathChannelTlsData() override;
};

using MathChannelTlsDataPtr = korr::RCPtr<MathChannelTlsData>;

// The per-thread states of every core, by thread and core. A thread's map
// goes when the thread ends; a core's entries go when the core drops its
// program, resets or is destroyed.
class MathChannelTlsRegistry
{
public:
    static MathChannelTlsRegistry& instance();

    // The calling thread's state for the core, made when absent.
    MathChannelTlsDataPtr get(const MathChannelCore* core);
    // Removes the core's entry from the map of every thread.
    void erase(const MathChannelCore* core);
    // Removes a thread's map (run when the thread ends).
    void eraseThread(std::uint32_t thread);

    // For tests: threads with a map, and whether a thread holds an entry for
    // the core.
    std::size_t threadCount() const;
    bool holds(std::uint32_t thread, const MathChannelCore* core) const;

    MathChannelTlsRegistry() = default;
    MathChannelTlsRegistry(const MathChannelTlsRegistry&) = delete;
    MathChannelTlsRegistry& operator=(const MathChannelTlsRegistry&) = delete;

private:
    using ThreadMap = std::unordered_map<const MathChannelCore*, MathChannelTlsDataPtr>;

    mutable korr::CriticalSection lock_;
    std::map<std::uint32_t, ThreadMap> threads_;
};

// While one lives, parallel programs are run by the machine alone, never
// by blocks (a comparison of the two); the setting before it comes back
// with its end.
class MachineOnlyEvaluation
{
public:
    MachineOnlyEvaluation();
    ~MachineOnlyEvaluation();
    MachineOnlyEvaluation(const MachineOnlyEvaluation&) = delete;
    MachineOnlyEvaluation& operator=(const MachineOnlyEvaluation&) = delete;

    static bool active();

private:
    bool previous_;
};

class MathChannelCore
{
public:
    explicit MathChannelCore(MathChannel& channel);
    ~MathChannelCore();
    MathChannelCore(const MathChannelCore&) = delete;
    MathChannelCore& operator=(const MathChannelCore&) = delete;

    // The samples of the block from its first index; nextIndex becomes the
    // index after the last one written (unchanged when the read stops).
    std::int64_t readSamples(SampleBlock& block, std::int64_t& nextIndex);

    // Under the write lock: a new generation, the channel's acceptance of
    // the program for `version`, the referenced names taken from it. When
    // accepted the caches forget their runs, the machine starts anew, the
    // program (or an empty one when the result is not ok or there is none)
    // is installed and the stop flag cleared.
    bool install(std::unique_ptr<MathProgram> program, std::uint32_t version,
                 const MathStatus& result);
    // An empty program, the machine and the caches anew, the per-thread
    // copies gone.
    void dropProgram();
    // The program's per-call state, the machine and the caches anew, the
    // per-thread copies gone; the program stays.
    void reset();

    // The names referenced by the program (none without one).
    void setReferencedNames(const MathProgram* program);
    bool referencesName(const korr::String& name);
    // The installed program reads the channel, or its name is referenced.
    bool readsChannel(const LogChannel* channel);
    bool callsFunction(const korr::String& name);
    bool usesLaps();

    // Rates other than fixed: through the program's time base while it has
    // one whose source is there and the core is not stopped; else 0, 0 and
    // false.
    TimeValue endTime();
    TimeValue timeAtIndex(std::int64_t index);
    bool indexAtTime(TimeValue time, std::int64_t& index);

    // Tells every running evaluation to stop at its next block.
    void requestStop() { stop_.exchange(1, std::memory_order_acq_rel); }
    bool isStopped() const { return stop_.load(std::memory_order_acquire) != 0; }
    std::uint32_t generation();
    // Whether the installed program is evaluated in order.
    bool evaluatesInOrder();

    // Whether the calling thread's copy of the program runs by blocks (known
    // after its first parallel read), or the in-order program did (for tests).
    bool evaluatesByBlocks();

    // The samples in the caches from `index` (for tests and statistics).
    std::uint32_t cachedFrom(std::uint32_t index);

    // Samples one machine run computes.
    static constexpr std::int32_t kLanes = 64;

private:
    class ReadGuard;

    // The channel lock test of the lock order.
    void checkLockOrder() const;
    std::int64_t readLocked(ReadGuard& guard, SampleBlock& block, std::int64_t& nextIndex);
    std::int64_t readConstant(ReadGuard& guard, SampleBlock& block, std::uint32_t generation);
    std::int64_t readInOrderFixed(ReadGuard& guard, SampleBlock& block, std::int64_t n,
                                  std::uint32_t generation);
    std::int64_t readInOrderTimed(ReadGuard& guard, SampleBlock& block, std::int64_t n,
                                  std::uint32_t generation);
    std::int64_t readParallel(SampleBlock& block, std::int64_t n);
    bool upgrade(ReadGuard& guard, std::uint32_t generation);
    bool shouldStop() const;
    void recordError(ReadGuard& guard, const korr::String& message, const korr::String& detail);
    void clearCaches();
    void prepareCaches();

    MathChannel& channel_;
    korr::RwMutex lock_;
    std::atomic<std::uint32_t> stop_{0};
    std::unique_ptr<MathProgram> program_;
    std::unique_ptr<MathVM> vm_;
    std::uint32_t generation_ = 0;
    TypedSampleCache valueCache_;
    RecordSampleCache timedCache_;
    std::set<korr::String> referencedNames_;
    bool inOrder_ = false;
    // The block plan of an in-order signal program, once tried.
    std::unique_ptr<MathBlockEvaluator> signalBlocks_;
    bool signalTried_ = false;
    // Whether it computed samples.
    bool signalUsed_ = false;
    std::vector<double> signalValues_;
};

} // namespace lumo
