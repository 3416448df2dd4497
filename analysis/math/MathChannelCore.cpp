/*
 * Evaluates a math program over blocks of samples, behind one reader/writer lock that a read
 * upgrades when it must compute shared state. A program without a time base yields one constant
 * sample; a complex or in-order program is walked under the write lock and its results cached; any
 * other runs in parallel on per-thread copies. A generation counter, moved by install and
 * dropProgram, tells a read that waited for the write lock, or a thread with an old copy, that the
 * program changed. The copies live in a registry keyed by thread and core, cleaned when either
 * ends.
 */
#include "analysis/math/MathChannelCore.h"

#include "analysis/logdata/LogChannel.h"
#include "analysis/logs/LogRate.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathBlockEvaluator.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathValueBlock.h"
#include "platform/thread/ThreadId.h"

#include <algorithm>
#include <bit>
#include <type_traits>
#include <utility>

namespace lumo {

namespace {

// Thrown by the lock order check; passes through the error handling of a
// read.
class LockOrderViolation : public korr::Exception
{
public:
    // Derives from korr::Exception, so a handler for that type would swallow it unless this one is
    // caught first.
    LockOrderViolation() : korr::Exception(korr::String("Lock ordering violation")) {}
};

// Ends the calling thread's map in the registry when the thread ends.
struct ThreadEnd
{
    // Zero means that no map was registered, and the destructor then leaves the registry alone.
    std::uint32_t thread = 0;
    ~ThreadEnd()
    {
        if (thread)
            MathChannelTlsRegistry::instance().eraseThread(thread);
    }
};

// The thread_local is constructed by the first call on a thread, and its destructor runs when that
// thread ends. Without it the map would stay behind, and a later thread given the same id would
// inherit program copies it did not make.
void noteThreadEnd(std::uint32_t self)
{
    thread_local ThreadEnd end;
    end.thread = self;
}

// Each lane of a result is one sample: lane k of a run started at sample i belongs to sample i +
// k.
PackedTypedNumber packLane(const MathValueBlock& result, std::int32_t lane)
{
    return PackedTypedNumber::of(toTypedNumber(result.lanes[lane]));
}

// `at` counts from the start of the block, not of the channel, and the caller has already sized
// `decoded` to hold it.
void writeValue(SampleBlock& block, std::int64_t at, const PackedTypedNumber& value)
{
    block.decoded[static_cast<std::size_t>(at)] = value.bytes;
}

// An empty `times` means that the reader wants values alone, so the time is dropped rather than
// the vector grown.
void writeTime(SampleBlock& block, std::int64_t at, TimeValue time)
{
    if (!block.times.empty())
        block.times[static_cast<std::size_t>(at)] = time;
}

// A Real as the block's packed typed number (toTypedNumber of the Real).
void writeReal(SampleBlock& block, std::int64_t at, double value)
{
    block.decoded[static_cast<std::size_t>(at)] =
        korr::TypedNumber{std::bit_cast<std::uint64_t>(value), korr::TypedNumber::kDouble}.pack();
}

// The times of `count` samples of a fixed rate from `index`, written at `at`.
void writeFixedTimes(SampleBlock& block, std::int64_t at, std::int64_t count, std::int64_t index,
                     TimeValue period)
{
    if (block.times.empty())
        return;
    // Time is index times period, counted from the channel's start: index 100, period 10 and count
    // 3 give 1000, 1010 and 1020. The product is formed anew for each sample, so nothing
    // accumulates over a long run.
    TimeValue* times = &block.times[static_cast<std::size_t>(at)];
    for (std::int64_t k = 0; k < count; ++k)
        times[k] = (index + k) * period;
}

// The block's decoded values from `at` as cache items: the same nine bytes.
static_assert(sizeof(PackedTypedNumber) == sizeof(PackedValue) && alignof(PackedTypedNumber) == 1 &&
              std::is_trivially_copyable_v<PackedValue>);
// Lets the caches read from and write to the block directly, without a copy in between. `at` must
// lie inside `decoded`, as the address is taken through its element.
PackedTypedNumber* packedAt(SampleBlock& block, std::int64_t at)
{
    return reinterpret_cast<PackedTypedNumber*>(&block.decoded[static_cast<std::size_t>(at)]);
}

// One flag for the whole process, not per thread: while it is set, reads on all threads bypass the
// block evaluators and use the machine.
std::atomic<bool> machineOnly{false};

// Cache positions are 32 bits wide.
bool cacheable(std::int64_t index)
{
    // The sign is tested first because the cast would turn a negative index into a huge unsigned
    // one. Samples that fail the test are still computed, just not stored.
    return index >= 0 && std::uint64_t(index) < SampleCacheBase::kIndexLimit;
}

} // namespace

// ---- Per-thread state ----

MachineOnlyEvaluation::MachineOnlyEvaluation()
    : previous_(machineOnly.exchange(true, std::memory_order_acq_rel))
{}

// Puts back the earlier value instead of false, so that an inner scope ending does not switch off
// an outer one.
MachineOnlyEvaluation::~MachineOnlyEvaluation()
{
    machineOnly.store(previous_, std::memory_order_release);
}

bool MachineOnlyEvaluation::active()
{
    return machineOnly.load(std::memory_order_acquire);
}

MathChannelTlsData::MathChannelTlsData() = default;
MathChannelTlsData::~MathChannelTlsData() = default;

MathChannelTlsRegistry& MathChannelTlsRegistry::instance()
{
    // Never destroyed: threads that outlive the statics still end their
    // maps in it.
    static MathChannelTlsRegistry* const registry = new MathChannelTlsRegistry();
    return *registry;
}

// Finds or creates the calling thread's state for this core. The returned pointer shares
// ownership, so the state survives an erase of its registry entry while the caller still uses it.
MathChannelTlsDataPtr MathChannelTlsRegistry::get(const MathChannelCore* core)
{
    const std::uint32_t self = korr::platform::currentThreadId();
    MathChannelTlsDataPtr data;
    bool newThread = false;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        auto thread = threads_.find(self);
        if (thread == threads_.end()) {
            thread = threads_.emplace(self, ThreadMap()).first;
            newThread = true;
        }
        // The subscript inserts a null pointer for a core this thread has not met, which the next
        // test fills in.
        MathChannelTlsDataPtr& entry = thread->second[core];
        if (!entry)
            entry = MathChannelTlsDataPtr(new MathChannelTlsData());
        data = entry;
    }
    // Done just by the call that made the thread's map. Erasing a core leaves the map itself in
    // place, so the clean-up is not armed again for it.
    if (newThread)
        noteThreadEnd(self);
    return data;
}

// Drops the state of this core for all threads, not just the caller's.
void MathChannelTlsRegistry::erase(const MathChannelCore* core)
{
    // Released outside the lock: a program copy may hold the last reference
    // to a channel whose core erases itself in turn.
    std::vector<MathChannelTlsDataPtr> released;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        for (auto& [thread, map] : threads_) {
            const auto found = map.find(core);
            if (found != map.end()) {
                released.push_back(std::move(found->second));
                map.erase(found);
            }
        }
    }
}

// `released` is declared before the locked scope, so the swapped-out map is destroyed after the
// lock is given back; destroying program copies may lead back into erase, for the same reason as
// there.
void MathChannelTlsRegistry::eraseThread(std::uint32_t thread)
{
    ThreadMap released;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        const auto found = threads_.find(thread);
        if (found == threads_.end())
            return;
        released.swap(found->second);
        threads_.erase(found);
    }
}

std::size_t MathChannelTlsRegistry::threadCount() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return threads_.size();
}

bool MathChannelTlsRegistry::holds(std::uint32_t thread, const MathChannelCore* core) const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    const auto found = threads_.find(thread);
    return found != threads_.end() && found->second.count(core) != 0;
}

// ---- The read lock of one read ----

class MathChannelCore::ReadGuard
{
public:
    // Starts as a shared lock. Once upgraded it stays exclusive until the read ends, as there is
    // no way back.
    explicit ReadGuard(korr::RwMutex& mutex) : lock_(mutex) {}
    void upgrade() { lock_.upgrade(); }
    bool isUpgraded() const { return lock_.isUpgraded(); }

private:
    korr::RwMutex::ReadLock lock_;
};

// ---- Construction ----

MathChannelCore::MathChannelCore(MathChannel& channel)
    : channel_(channel), program_(std::make_unique<MathProgram>()), vm_(std::make_unique<MathVM>())
{
    const LogChannelInfoPtr description = channel.description();
    // A channel without a description counts as not in order. The flag is read again at each
    // install.
    inOrder_ = description && (description->flags & MathChannel::kInOrder) != 0;
}

MathChannelCore::~MathChannelCore()
{
    // The registry is keyed by address, so an entry left behind could be found by a later core
    // allocated at the same place.
    MathChannelTlsRegistry::instance().erase(this);
}

// Called before each wait for the write lock. A thread that already holds the channel lock would
// take the two locks in the wrong order and could deadlock with a thread that holds this lock and
// wants the channel's; throwing turns that into an error.
void MathChannelCore::checkLockOrder() const
{
    if (channel_.lockHeldByCurrentThread())
        throw LockOrderViolation();
}

bool MathChannelCore::shouldStop() const
{
    return isStopped() || channel_.isSourceGone();
}

std::uint32_t MathChannelCore::generation()
{
    korr::RwMutex::ReadLock lock(lock_);
    return generation_;
}

bool MathChannelCore::evaluatesInOrder()
{
    korr::RwMutex::ReadLock lock(lock_);
    // The same condition by which readLocked chooses the in-order walk and install sizes the
    // caches.
    return program_->isComplex() || inOrder_;
}

std::uint32_t MathChannelCore::cachedFrom(std::uint32_t index)
{
    korr::RwMutex::ReadLock lock(lock_);
    // A walk stores into the value cache at a fixed rate and into the timed cache otherwise, so
    // the longer run is that of the cache in use.
    return std::max(valueCache_.filledFrom(index), timedCache_.filledFrom(index));
}

// The callers hold the write lock, since readers copy out of these caches under the shared one.
void MathChannelCore::clearCaches()
{
    valueCache_.clear();
    timedCache_.clear();
}

void MathChannelCore::prepareCaches()
{
    const LogChannelInfoPtr description = channel_.description();
    if (!description)
        return;
    // Sample counts above the limit are cut to it; the samples beyond are computed anew by each
    // read.
    const std::uint64_t count =
        std::min<std::uint64_t>(description->sampleCount(), SampleCacheBase::kIndexLimit);
    // At a fixed rate the time follows from the index, so the value alone is stored; otherwise
    // each entry carries its own time.
    if (description->rate().kind == LogRate::Fixed)
        valueCache_.resize(count);
    else
        timedCache_.resize(count);
}

// ---- Install, drop, reset ----

bool MathChannelCore::install(std::unique_ptr<MathProgram> program, std::uint32_t version,
                              const MathStatus& result)
{
    checkLockOrder();
    korr::RwMutex::WriteLock lock(lock_);
    // Moved before the outcome is known, so even a rejected install makes waiting reads give up
    // and threads clone their copies again.
    ++generation_;
    {
        const LogChannelInfoPtr description = channel_.description();
        inOrder_ = description && (description->flags & MathChannel::kInOrder) != 0;
    }
    // The channel compares versions here, while the write lock keeps reads out. Must precede the
    // move of `program` below, which would leave a null pointer to pass.
    const bool accepted = channel_.acceptInstall(program.get(), version, result);
    // Replaced even when the install is rejected or the compile failed, so that readsChannel still
    // recognises a change to a channel the script names although no program reads it.
    referencedNames_.clear();
    if (program)
        program->copyReferencedChannels(referencedNames_);
    if (!accepted)
        return false;
    clearCaches();
    // The variables of the old program mean nothing to the new one.
    vm_ = std::make_unique<MathVM>();
    // The signal plan was made from the old program; clearing the tried flag lets the next walk
    // plan again.
    signalBlocks_.reset();
    signalTried_ = false;
    signalUsed_ = false;
    if (result.ok && program) {
        program_ = std::move(program);
        // Parallel reads do not use these caches, so they are sized for in-order evaluation alone.
        if (program_->isComplex() || inOrder_)
            prepareCaches();
    } else {
        // An empty program rather than null: the reads and questions dereference program_ without
        // a test.
        program_ = std::make_unique<MathProgram>();
    }
    // Comes last, when program, machine and caches belong together, and undoes the stop that
    // recordError sets.
    stop_.exchange(0, std::memory_order_acq_rel);
    return true;
}

void MathChannelCore::dropProgram()
{
    checkLockOrder();
    // Declared outside the locked scope so that the old program, which may hold the last reference
    // to other channels, is destroyed after the write lock is released.
    std::unique_ptr<MathProgram> old;
    {
        korr::RwMutex::WriteLock lock(lock_);
        ++generation_;
        old = std::exchange(program_, std::make_unique<MathProgram>());
        vm_ = std::make_unique<MathVM>();
        signalBlocks_.reset();
        signalTried_ = false;
        signalUsed_ = false;
        clearCaches();
        MathChannelTlsRegistry::instance().erase(this);
    }
}

// Forgets everything computed but keeps the program, so the generation stays as it is. The thread
// copies are therefore dropped through the registry, not by a mismatch of generations.
void MathChannelCore::reset()
{
    checkLockOrder();
    korr::RwMutex::WriteLock lock(lock_);
    program_->releaseCaches();
    vm_ = std::make_unique<MathVM>();
    signalBlocks_.reset();
    signalTried_ = false;
    signalUsed_ = false;
    clearCaches();
    MathChannelTlsRegistry::instance().erase(this);
}

// ---- Questions about the program ----

void MathChannelCore::setReferencedNames(const MathProgram* program)
{
    // Changes the names without installing a program; a null program leaves none.
    checkLockOrder();
    korr::RwMutex::WriteLock lock(lock_);
    referencedNames_.clear();
    if (program)
        program->copyReferencedChannels(referencedNames_);
}

bool MathChannelCore::referencesName(const korr::String& name)
{
    korr::RwMutex::ReadLock lock(lock_);
    return referencedNames_.count(name) != 0;
}

bool MathChannelCore::readsChannel(const LogChannel* channel)
{
    if (!channel)
        return false;
    const korr::String name = channel->name();
    korr::RwMutex::ReadLock lock(lock_);
    // Matches by identity through the installed program, or by name through the recorded
    // references. The second still works after a failed compile, when the installed program is
    // empty.
    return program_->readsChannel(channel) || referencedNames_.count(name) != 0;
}

bool MathChannelCore::callsFunction(const korr::String& name)
{
    korr::RwMutex::ReadLock lock(lock_);
    return program_->callsFunction(name);
}

bool MathChannelCore::usesLaps()
{
    korr::RwMutex::ReadLock lock(lock_);
    return program_->usesLaps();
}

// ---- Time questions ----
//
// Answered by the time base channel itself rather than the program's cursor
// on it: readers share the read lock, and the cursor is the program's own
// state.

TimeValue MathChannelCore::endTime()
{
    korr::RwMutex::ReadLock lock(lock_);
    SampleCursor* timeBase = program_->timeBase();
    // Zero also stands for "no answer" here: no time base, its source gone, or evaluation stopped.
    if (!timeBase || !timeBase->channel() || timeBase->channel()->isSourceGone() || isStopped())
        return 0;
    TimeValue time = 0;
    timeBase->channel()->endTime(time);
    return time;
}

TimeValue MathChannelCore::timeAtIndex(std::int64_t index)
{
    korr::RwMutex::ReadLock lock(lock_);
    SampleCursor* timeBase = program_->timeBase();
    if (!timeBase || !timeBase->channel() || timeBase->channel()->isSourceGone() || isStopped())
        return 0;
    TimeValue time = 0;
    timeBase->channel()->timeAtIndex(time, index);
    return time;
}

bool MathChannelCore::indexAtTime(TimeValue time, std::int64_t& index)
{
    korr::RwMutex::ReadLock lock(lock_);
    SampleCursor* timeBase = program_->timeBase();
    // On failure `index` is left as the caller passed it.
    if (!timeBase || !timeBase->channel() || timeBase->channel()->isSourceGone() || isStopped())
        return false;
    return timeBase->channel()->indexAtTime(time, index);
}

bool MathChannelCore::evaluatesByBlocks()
{
    korr::RwMutex::ReadLock lock(lock_);
    const MathChannelTlsDataPtr tls = MathChannelTlsRegistry::instance().get(this);
    if (signalUsed_)
        return true;
    // Answers for the calling thread: its copy must exist, be of the current generation and have a
    // block plan. A thread that has not read yet gets false, even if others read by blocks.
    return tls->program && tls->generation == generation_ && tls->blocks != nullptr;
}

// ---- Reading samples ----

bool MathChannelCore::upgrade(ReadGuard& guard, std::uint32_t generation)
{
    // Once upgraded, the lock is exclusive and the order check and the wait are skipped.
    if (!guard.isUpgraded()) {
        checkLockOrder();
        guard.upgrade();
    }
    // False means that a program was installed or dropped during the wait. References to the old
    // program may then dangle, so the caller must give up the read.
    return generation_ == generation;
}

std::int64_t MathChannelCore::readSamples(SampleBlock& block, std::int64_t& nextIndex)
{
    // Declared outside the try block so that the lock is still held in the handlers, where
    // recordError upgrades it.
    ReadGuard guard(lock_);
    try {
        return readLocked(guard, block, nextIndex);
    } catch (const LockOrderViolation&) {
        // Passed on without stopping the channel: the fault lies in the caller's locks, not in the
        // script.
        throw;
    } catch (const korr::Exception& error) {
        recordError(guard, error.message(), error.detail());
        return 0;
    }
}

void MathChannelCore::recordError(ReadGuard& guard, const korr::String& message,
                                  const korr::String& detail)
{
    channel_.recordEvaluationError(message, detail);
    if (!guard.isUpgraded()) {
        checkLockOrder();
        guard.upgrade();
    }
    // The caches are emptied so that no result from before the error is served, then the stop is
    // set; the exclusive lock keeps readers from seeing a half-finished state.
    program_->releaseCaches();
    clearCaches();
    stop_.exchange(1, std::memory_order_acq_rel);
}

std::int64_t MathChannelCore::readLocked(ReadGuard& guard, SampleBlock& block,
                                         std::int64_t& nextIndex)
{
    if (shouldStop())
        return 0;
    const std::uint32_t generation = generation_;
    // Valid until a walk upgrades the lock; after that, code must go through program_ again once
    // the generation is checked.
    MathProgram& program = *program_;
    const std::int64_t first = block.firstIndex;

    SampleCursor* timeBase = program.timeBase();
    if (!timeBase || !timeBase->channel()) {
        // A constant has one sample, at index 0. Any other start reads nothing and leaves
        // nextIndex alone.
        if (first != 0 || block.count() == 0)
            return 0;
        const std::int64_t written = readConstant(guard, block, generation);
        if (written > 0)
            nextIndex = first + written;
        return written;
    }
    if (timeBase->channel()->isSourceGone())
        return 0;

    const LogChannelInfoPtr description = channel_.description();
    const std::int64_t total =
        description ? static_cast<std::int64_t>(description->sampleCount()) : 0;
    std::int64_t n = 0;
    // Cuts the read at the end of the channel: with 1000 samples, a block of 64 starting at 990
    // gives n = 10. A start that is negative or past the end gives 0.
    if (first >= 0 && first < total)
        n = std::min<std::int64_t>(static_cast<std::int64_t>(block.count()), total - first);
    if (!block.times.empty())
        n = std::min<std::int64_t>(n, static_cast<std::int64_t>(block.times.size()));
    // Grown when too short but never shrunk, so `decoded` may be longer than the number of samples
    // returned.
    if (n > 0 && block.decoded.size() < static_cast<std::size_t>(n))
        block.decoded.resize(static_cast<std::size_t>(n));

    std::int64_t written = 0;
    if (n > 0) {
        if (program.isComplex() || inOrder_) {
            const bool fixed = description && description->rate().kind == LogRate::Fixed;
            written = fixed ? readInOrderFixed(guard, block, n, generation)
                            : readInOrderTimed(guard, block, n, generation);
            // A read that gave up returns 0 without moving nextIndex, unlike a walk that ran out
            // of samples, which reports how far it came.
            if (written < 0)
                return 0;
            // Releasing the program's caches changes shared state, so it needs the exclusive lock
            // and an unchanged program.
            if (guard.isUpgraded() && generation_ == generation) {
                const std::uint32_t whole =
                    fixed ? valueCache_.filledFrom(0) : timedCache_.filledFrom(0);
                // A run from sample 0 as long as the channel means that all results are stored,
                // and the program's own caches have no more work to serve.
                if (total > 0 && std::int64_t(whole) == total)
                    program_->releaseCaches();
            }
        } else {
            written = readParallel(block, n);
            if (written < 0)
                return 0;
        }
    }
    nextIndex = first + written;
    return written;
}

std::int64_t MathChannelCore::readConstant(ReadGuard& guard, SampleBlock& block,
                                           std::uint32_t generation)
{
    if (valueCache_.usesFile())
        throw korr::Exception(
            korr::String("Internal error: Streamed buffers should not be used for constant "
                         "channels"));
    if (block.decoded.empty())
        block.decoded.resize(1);
    // Later reads are served here under the shared lock; the upgrade below is needed just while
    // the value is missing.
    if (const auto cached = valueCache_.readOne(0)) {
        writeValue(block, 0, *cached);
        writeTime(block, 0, 0);
        return 1;
    }
    if (!upgrade(guard, generation))
        return 0;
    MathValueBlock result;
    vm_->execute(result, *program_, 1);
    const PackedTypedNumber value = packLane(result, 0);
    writeValue(block, 0, value);
    writeTime(block, 0, 0);
    // prepareCaches does not run for a program that is neither complex nor in order, so the single
    // slot may have to be made here.
    if (valueCache_.size() == 0)
        valueCache_.resize(1);
    valueCache_.write(0, value);
    program_->releaseCaches();
    return 1;
}

// The walk of an in-order channel at a fixed rate: what the cache holds is
// copied, the rest is computed under the write lock and stored as it is
// computed (a walk that the time base ends early stores only what it
// computed). -1 when the read gives up.
std::int64_t MathChannelCore::readInOrderFixed(ReadGuard& guard, SampleBlock& block, std::int64_t n,
                                               std::uint32_t generation)
{
    const MathChannelTlsDataPtr tls = MathChannelTlsRegistry::instance().get(this);
    if (tls->values.size() < static_cast<std::size_t>(n))
        tls->values.resize(static_cast<std::size_t>(n));
    const std::int64_t first = block.firstIndex;
    // A program with variables runs one sample at a time, so that a value set at one sample is
    // there for the next: 10 samples take ten runs of the machine. Without variables up to kLanes
    // samples share a run.
    const std::int32_t laneLimit = program_->variableNames().empty() ? kLanes : 1;
    TimeValue period = 0;
    if (SampleCursor* timeBase = program_->timeBase())
        period = timeBase->channel()->rate().periodTime();
    MathValueBlock result;

    std::int64_t done = 0;
    // Each pass copies a cached run or computes a stretch. With samples 100 to 149 cached, a read
    // of 80 from 100 first copies 50, then computes from 150 on.
    while (done < n) {
        const std::int64_t index = first + done;
        if (cacheable(index)) {
            const std::uint32_t run = valueCache_.filledFrom(std::uint32_t(index));
            if (run > 0) {
                const auto take =
                    static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t(run), n - done));
                // Straight into the block: the cache holds the block's own
                // packed form.
                const std::uint32_t got =
                    valueCache_.read(std::uint32_t(index), packedAt(block, done), take);
                writeFixedTimes(block, done, got, index, period);
                done += got;
                // If the cache delivered nothing, the pass goes on to compute; repeating it could
                // loop forever.
                if (got > 0)
                    continue;
            }
        }
        // Reached at the first sample missing from the cache, so a fully cached read never leaves
        // the shared lock.
        if (!guard.isUpgraded()) {
            if (!upgrade(guard, generation))
                return -1;
            // Another writer may have filled the cache meanwhile.
            continue;
        }
        if (shouldStop())
            return -1;
        // Planned once per installed program. The flag is separate from the pointer so that a
        // failed plan, which is null, is not tried again.
        if (!signalTried_) {
            signalBlocks_ = MathBlockEvaluator::planSignal(*program_);
            signalTried_ = true;
        }
        if (signalBlocks_ && !MachineOnlyEvaluation::active()) {
            // The rest of the read at once: one pass over the block and one
            // cache write for all of it.
            const std::int64_t want = n - done;
            signalValues_.resize(std::size_t(want));
            const std::int64_t got =
                signalBlocks_->evaluateSignal(*program_, index, want, signalValues_.data());
            // When the signal evaluator delivers nothing, this stretch falls through to the
            // machine.
            if (got > 0) {
                signalUsed_ = true;
                for (std::int64_t k = 0; k < got; ++k)
                    writeReal(block, done + k, signalValues_[std::size_t(k)]);
                writeFixedTimes(block, done, got, index, period);
                // Tests the last sample of the run, as the run is written in one piece: if its end
                // lies beyond the limit, none of it is stored.
                if (cacheable(index + got - 1))
                    valueCache_.write(std::uint32_t(index), packedAt(block, done),
                                      std::uint32_t(got));
                done += got;
                continue;
            }
        }
        // The time base has no such sample. The walk ends with what it has, which is not a
        // failure.
        if (!program_->seekTimeBase(index))
            break;
        const auto lanes = static_cast<std::int32_t>(std::min<std::int64_t>(n - done, laneLimit));
        // The shared machine and the program's cursors change as they run, hence the write lock.
        vm_->execute(result, *program_, lanes);
        for (std::int32_t lane = 0; lane < lanes; ++lane) {
            tls->values[done + lane] = packLane(result, lane);
            writeValue(block, done + lane, tls->values[done + lane]);
            writeTime(block, done + lane, (index + lane) * period);
        }
        if (cacheable(index + lanes - 1))
            valueCache_.write(std::uint32_t(index), &tls->values[done], std::uint32_t(lanes));
        done += lanes;
    }
    return done;
}

// Follows the same steps as the fixed-rate walk, but each entry keeps value and time together, as
// the time cannot be worked out from the index.
std::int64_t MathChannelCore::readInOrderTimed(ReadGuard& guard, SampleBlock& block, std::int64_t n,
                                               std::uint32_t generation)
{
    const MathChannelTlsDataPtr tls = MathChannelTlsRegistry::instance().get(this);
    if (tls->entries.size() < static_cast<std::size_t>(n))
        tls->entries.resize(static_cast<std::size_t>(n));
    const std::int64_t first = block.firstIndex;
    const std::int32_t laneLimit = program_->variableNames().empty() ? kLanes : 1;
    MathValueBlock result;

    std::int64_t done = 0;
    while (done < n) {
        const std::int64_t index = first + done;
        if (cacheable(index)) {
            const std::uint32_t run = timedCache_.filledFrom(std::uint32_t(index));
            if (run > 0) {
                const auto take =
                    static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t(run), n - done));
                const std::uint32_t got =
                    timedCache_.read(std::uint32_t(index), &tls->entries[done], take);
                for (std::uint32_t k = 0; k < got; ++k) {
                    writeValue(block, done + k, tls->entries[done + k].value);
                    writeTime(block, done + k, tls->entries[done + k].time);
                }
                done += got;
                if (got > 0)
                    continue;
            }
        }
        if (!guard.isUpgraded()) {
            if (!upgrade(guard, generation))
                return -1;
            continue;
        }
        if (shouldStop())
            return -1;
        if (!program_->seekTimeBase(index))
            break;
        const auto lanes = static_cast<std::int32_t>(std::min<std::int64_t>(n - done, laneLimit));
        vm_->execute(result, *program_, lanes);
        for (std::int32_t lane = 0; lane < lanes; ++lane) {
            MathSampleRecord& entry = tls->entries[done + lane];
            entry.value = packLane(result, lane);
            // Asks the program's own cursor, which is allowed here because the walk holds the
            // write lock.
            entry.time = program_->timeAtIndex(index + lane);
            writeValue(block, done + lane, entry.value);
            writeTime(block, done + lane, entry.time);
            // Tested and stored sample by sample, so a run that crosses the cache limit still
            // keeps the part below it.
            if (cacheable(index + lane))
                timedCache_.write(std::uint32_t(index + lane), entry);
        }
        done += lanes;
    }
    return done;
}

// Every reading thread runs its own copy of the program on its own machine.
std::int64_t MathChannelCore::readParallel(SampleBlock& block, std::int64_t n)
{
    // The read holds just the shared lock, so all that changes from here on belongs to this
    // thread's state; program_ is only cloned.
    const MathChannelTlsDataPtr tls = MathChannelTlsRegistry::instance().get(this);
    // The machine, buffers and block plan go with the old copy, since they were made for it.
    if (tls->program && tls->generation != generation_) {
        tls->program.reset();
        tls->vm.reset();
        tls->values.clear();
        tls->entries.clear();
        tls->blocks.reset();
        tls->blocksTried = false;
    }
    if (!tls->program) {
        tls->program = program_->clone();
        tls->generation = generation_;
    }
    if (!tls->vm)
        tls->vm = std::make_unique<MathVM>();
    MathProgram& program = *tls->program;
    if (!tls->blocksTried) {
        tls->blocks = MathBlockEvaluator::plan(program);
        tls->blocksTried = true;
    }
    // The evaluator gets the stop test as a callback so that it can break off inside a block; a
    // negative result is treated by readLocked as giving up.
    if (tls->blocks && !MachineOnlyEvaluation::active())
        return tls->blocks->evaluate(program, block, n, [this] { return shouldStop(); });
    const std::int64_t first = block.firstIndex;
    const std::int32_t laneLimit = program.variableNames().empty() ? kLanes : 1;
    MathValueBlock result;

    std::int64_t done = 0;
    while (done < n) {
        // Tested before each run of the machine, so a stop takes effect within one run rather than
        // at the end of the block.
        if (shouldStop())
            return -1;
        const std::int64_t index = first + done;
        if (!program.seekTimeBase(index))
            break;
        const auto lanes = static_cast<std::int32_t>(std::min<std::int64_t>(n - done, laneLimit));
        tls->vm->execute(result, program, lanes);
        for (std::int32_t lane = 0; lane < lanes; ++lane) {
            writeValue(block, done + lane, packLane(result, lane));
            // Skips the time lookup itself, not just the write, when the reader wants no times.
            if (!block.times.empty())
                writeTime(block, done + lane, program.timeAtIndex(index + lane));
        }
        done += lanes;
    }
    return done;
}

} // namespace lumo
