/*
 * Loads a log on a loader thread and keeps its channels, laps, splits and cursor values current
 * there, while results are announced on the main thread. Setters leave flags and pending data
 * under lock_ and wake the loader; run() calls loadSource() once and then repeats serviceStep(),
 * which takes that work. postNotify() brings results across to notifyMainThread(), which sends the
 * signals and events after lock_ is released. abort() clears running_, which ends the loop and the
 * loader's waits, and the thread has to be joined before another one can be started.
 */
#include "analysis/logdata/LogFile.h"

#include "analysis/logdata/AccessPrompt.h"
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogChannelProxy.h"
#include "analysis/logdata/LogDataSourceGlobal.h"
#include "analysis/logdata/LogDataSourceITLog.h"
#include "analysis/logdata/LogDataSourceQlo.h"
#include "analysis/logdata/LogDataSourceStf.h"
#include "analysis/logdata/LogFileAccessException.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/TimeDistanceMap.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/SetupAccessList.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/Thread.h"
#include "core/units/UnitSystem.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace lumo {

// This path is a marker, not a file: isGlobal() compares path_ with it, and loadSource() creates
// the global source when the name to load equals it.
const wchar_t kGlobalLayerPath[] = L"lumo:/global_layer";

// The constructor installs this as factory_. A kind without a source throws; loadSource() catches
// that and keeps the message as the load error.
LogDataSourcePtr createLogDataSource(LogFileKind kind, const korr::String& path,
                                     LogDataSourceHost* host, const AnalysisServicesPtr& services)
{
    switch (kind) {
    case logkind::Stf:
    case logkind::StfBranded:
        return LogDataSourcePtr(new LogDataSourceStf(host, services));
    case logkind::Qlo:
    case logkind::NuvPcLog:
    case logkind::JevPcLog:
        return LogDataSourcePtr(new LogDataSourceQlo(host, services));
    case logkind::ItLog:
        return LogDataSourcePtr(new LogDataSourceITLog(host, services));
    default:
        throw korr::Exception(
            korr::String(korr::translate("Unrecognised file type for '%1'")).arg(path));
    }
}

namespace {

// Linear search, used to keep changedChannels_ and peakChannels_ free of duplicates.
template <class T>
bool contains(const std::vector<T>& list, const T& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// One main-thread question of the loader. The posted call and the waiting
// loader share the record; the call writes the answer under the file's lock
// while the file lives, and only the record once it is gone.
struct LogFile::Handshake
{
    // Set after the answer fields and under the same lock, so a loader that sees it true also sees
    // the answer.
    bool done = false;
    // Stays false when the prompt throws or the file has gone, so both count as a refusal.
    bool granted = false;
    std::shared_ptr<vellora::Vdf> vdf;
};

// ---- A channel as the track computations read it ----

class LogFile::ChannelReader : public TrackLogChannel
{
public:
    // Readers are created by readerFor() and kept in the file's own readers_, which is why a plain
    // reference to the file is enough here.
    ChannelReader(const LogFile& file, LogChannelPtr channel)
        : file_(file), channel_(std::move(channel))
    {}

    std::int64_t sampleCount() const override
    {
        // The returned source is not needed here; the call is made so that a log being changed or
        // closed throws instead of giving a count.
        check();
        return static_cast<std::int64_t>(channel_->sampleCount());
    }

    // Returns the sample count when every sample lies before the time. With samples at 0, 10 and
    // 20 and time 15, a start index of 0 steps forward to 2, and a start index of 2 stays there
    // because the sample before it, at 10, is too early. Among samples with equal times the first
    // one is returned.
    std::int64_t firstSampleAtOrAfter(std::int64_t time) const override
    {
        const LogDataSourcePtr source = check();
        const std::int64_t count = static_cast<std::int64_t>(channel_->sampleCount());
        std::int64_t index = 0;
        // A failed look-up starts at the first sample; the forward walk still ends at the right
        // index, with more steps.
        if (!source->indexAtTime(channel_->index(), time, index))
            index = 0;
        // Keeps the two walks inside the channel. The count itself is a valid value and means past
        // the last sample.
        index = std::clamp<std::int64_t>(index, 0, count);
        // The source's answer is where to start: step to the first sample
        // that is not before the time.
        while (index > 0 && timeAt(*source, index - 1) >= time)
            --index;
        while (index < count && timeAt(*source, index) < time)
            ++index;
        return index;
    }

    std::size_t readSamples(std::int64_t first, std::size_t count, std::int64_t* times,
                            double* values) const override
    {
        // Holding the source pointer keeps the source alive for the whole read, even if the file
        // lets go of it meanwhile.
        const LogDataSourcePtr source = check();
        if (first < 0 || count == 0)
            return 0;
        SampleBlock block;
        FieldLayout layout;
        layout.valueType = 72;
        block.setLayout(layout);
        block.resize(count);
        block.times.assign(count, 0);
        block.firstIndex = first;
        std::int64_t next = first;
        const std::int64_t read = source->readSamples(channel_->index(), block, next);
        // The log may have been closed or reloaded while the source was reading. Checking again
        // throws in that case, before the caller's arrays are written.
        check();
        // The caller's arrays hold count entries, so the source's answer is limited to 0..count.
        // For a count of 100, an answer of -1 gives 0 and an answer of 120 gives 100.
        const std::size_t n =
            std::min<std::size_t>(count, static_cast<std::size_t>(std::max<std::int64_t>(read, 0)));
        for (std::size_t i = 0; i < n && i < block.decoded.size(); ++i) {
            const PackedValue& entry = block.decoded[i];
            std::uint64_t bits = 0;
            // Byte 0 of a decoded entry is the number's type and the value's eight bytes follow
            // from byte 1. That address need not be aligned, so the bytes are copied rather than
            // read through a pointer.
            std::memcpy(&bits, entry.data() + 1, sizeof bits);
            values[i] = typedNumberToDouble(korr::TypedNumber(bits, entry[0]));
            times[i] = i < block.times.size() ? block.times[i] : 0;
        }
        return n;
    }

    std::optional<korr::units::LinearConversion>
    conversionTo(const korr::String& quantity, const korr::String& unit) const override
    {
        // A channel without a unit has no conversion; the caller gets an empty optional, not an
        // identity conversion.
        const LogChannelInfoPtr info = channel_->description();
        if (!info || info->unitForValues().isEmpty())
            return std::nullopt;
        try {
            const korr::units::UnitsModel& units = korr::units::UnitSystem::instance();
            korr::units::UnitRef from = info->unitForValues();
            // A channel unit that names no quantity borrows the requested one, so both sides of
            // the look-up refer to the same quantity.
            if (from.quantity.empty())
                from.quantity = quantity;
            return units.findConversion(from, korr::units::UnitRef(unit, quantity));
        } catch (const std::exception&) {
            // An exception from the units model is reported like a missing unit, as an empty
            // optional.
            return std::nullopt;
        }
    }

private:
    // The source while the log can be read, held for the whole read; a log
    // being changed or closed throws.
    LogDataSourcePtr check() const
    {
        LogDataSourcePtr source = file_.dataSource();
        // abort() clears running_ before the source is replaced, so reads are refused early. The
        // last comparison refuses a channel that belongs to an earlier source, as after reload(),
        // although the file has a valid source again.
        if (file_.isClosed() || !file_.running_.load(std::memory_order_acquire) ||
            channel_->isSourceGone() || !source || source.get() != channel_->source())
            throw LogFileAccessException(korr::translate("The log file is being changed"));
        return source;
    }

    TimeValue timeAt(LogDataSource& source, std::int64_t index) const
    {
        TimeValue time = 0;
        source.timeAtIndex(time, channel_->index(), index);
        return time;
    }

    const LogFile& file_;
    LogChannelPtr channel_;
};

// ---- The log file ----

LogFile::LogFile(AnalysisServicesPtr services, korr::String path, LogFile* globalLayer)
    : services_(servicesOrNone(services)), path_(std::move(path)), globalLayer_(globalLayer),
      factory_(createLogDataSource), link_(std::make_shared<Link>()),
      segments_(std::make_unique<TimeSegmentCache>([this] { return lapDistanceChannel(); }))
{
    // Posted main-thread calls hold this link and not the file. The destructor clears the pointer,
    // which turns calls that arrive later into no-ops.
    link_->file.store(this, std::memory_order_release);
    pool_.setDrainPosted(false);
    // A file built without a global layer counts as the global layer itself until open() resets
    // the flag.
    isGlobalLayer_ = !globalLayer;
    if (!path_.empty()) {
        fileName_ = path_;
        shortName_ = korr::fileName(path_);
    }
}

// The loader is joined first, so it no longer uses the source when that is closed. The link is
// cleared after the join, so a posted call that finds it empty has no loader waiting for its
// answer.
LogFile::~LogFile()
{
    stop();
    LogDataSourcePtr source;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        source = std::move(source_);
        source_.reset();
        live_ = false;
    }
    if (source && !closed_.load(std::memory_order_acquire))
        source->closeFile();
    link_->file.store(nullptr, std::memory_order_release);
}

// ---- Starting and stopping ----

void LogFile::startThread()
{
    // A loader that ended by itself, as after a failed load, still counts as running here, because
    // thread_ is emptied by joinLoader() and not by the thread.
    if (thread_)
        throw korr::Exception(korr::translate("LogFile thread is already running"));
    // Both flags are set before the thread exists: loadSource() takes a false running_ as an
    // aborted load, and reload() refuses while loading_ is true.
    running_.store(true, std::memory_order_release);
    loading_.store(true, std::memory_order_release);
    thread_ = std::make_unique<std::thread>([this] { run(); });
}

// Loads the file named by fileName_ on a new loader. It throws while thread_ is set, so callers
// stop a previous loader first. Clearing closed_ means that a log closed earlier can be opened
// again through this call, whereas load() returns early for it.
void LogFile::open()
{
    if (thread_)
        throw korr::Exception(korr::translate("LogFile::open: thread is already running"));
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (fileName_.empty())
            throw korr::Exception(korr::translate("LogFile::open: filename not set"));
        isGlobalLayer_ = false;
        loaded_.store(false, std::memory_order_release);
        // The loader opens this copy, so a later setFileName() does not change which file this
        // load reads.
        loadName_ = fileName_;
        source_.reset();
        live_ = false;
    }
    closed_.store(false, std::memory_order_release);
    startThread();
}

// Unlike open(), this stops a running loader itself. Setting loadName_ to the marker path leads
// loadSource() to the global source and past the detection of a file kind.
void LogFile::openGlobal()
{
    stop();
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        isGlobalLayer_ = true;
        path_ = korr::String(kGlobalLayerPath);
        fileName_ = shortName_ = loadName_ = path_;
        loaded_.store(false, std::memory_order_release);
        source_.reset();
        live_ = true;
    }
    closed_.store(false, std::memory_order_release);
    startThread();
}

// Gives the file the global layer's names without starting a loader; a later load() sees
// isGlobal() and goes through openGlobal().
void LogFile::setUpGlobalLayer()
{
    korr::CriticalSection::ScopedLock lock(lock_);
    path_ = korr::String(kGlobalLayerPath);
    fileName_ = shortName_ = path_;
}

// Does nothing while a loader exists or after close(), so repeated calls are harmless. A file with
// neither a file name nor a path ends in the exception of open().
void LogFile::load()
{
    if (thread_ || closed_.load(std::memory_order_acquire))
        return;
    if (isGlobal()) {
        openGlobal();
        return;
    }
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (fileName_.empty())
            fileName_ = path_;
    }
    open();
}

// Asks the loader to end but does not wait for it; stop() and close() join afterwards. The source
// stays in place, so dataSource() can still return it.
void LogFile::abort()
{
    LogDataSourcePtr source;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        // Cleared under the lock because waiters test running_ under it. Otherwise the change and
        // the wake-up could fall between a waiter's test and its wait, and be missed.
        running_.store(false, std::memory_order_release);
        source = source_;
    }
    wake_.notify_all();
    if (!source)
        return;
    std::vector<LogChannelPtr> channels;
    if (const LogDataSource::ChannelsState state = source->channelsState())
        channels = state->all;
    // Channels may be held by readers and cursors beyond the file's use of the source. The mark
    // makes ChannelReader::check() throw for them from now on.
    for (const LogChannelPtr& channel : channels)
        channel->markSourceGone();
}

// Call this without holding lock_ and from a thread other than the loader: the loader needs the
// lock to finish its step, and a thread cannot join itself. Emptying thread_ is what allows the
// next start.
void LogFile::joinLoader()
{
    if (!thread_)
        return;
    if (thread_->joinable())
        thread_->join();
    thread_.reset();
}

// The order matters: while running_ is true the loader's loop does not end, and the join would
// wait for it.
void LogFile::stop()
{
    abort();
    joinLoader();
}

// The exchange makes a second call return at once. The source is taken out of the file first, but
// closed after the join, when the loader's current step can no longer be using it.
void LogFile::close()
{
    if (closed_.exchange(true, std::memory_order_acq_rel))
        return;
    abort();
    LogDataSourcePtr source;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        live_ = false;
        source = std::move(source_);
        source_.reset();
        loaded_.store(false, std::memory_order_release);
    }
    joinLoader();
    loading_.store(false, std::memory_order_release);
    if (source)
        source->closeFile();
    // Called after the join, so that what the loader finished last is still reported before
    // LogClosed. A load that was cut short is reported here as a failed one.
    notifyMainThread();
    source.reset();
    events::LogClosed event;
    event.log = this;
    event.layer = layer();
    events_.send(event);
}

// Starts the load again from fileName_ with a new source. It returns false for the global layer,
// for a closed log, during a load and when no load has succeeded.
bool LogFile::reload()
{
    if (closed_.load(std::memory_order_acquire) || isGlobal() ||
        loading_.load(std::memory_order_acquire))
        return false;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        // A set loadFinished_ means that LogLoaded for the previous load has not been sent yet.
        // Going on would let that notification take reloading_ and announce a first load as a
        // reload.
        if (!source_ || !loaded_.load(std::memory_order_acquire) || loadFinished_)
            return false;
    }
    stop();
    LogDataSourcePtr source;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        source = std::move(source_);
        source_.reset();
        live_ = false;
        loaded_.store(false, std::memory_order_release);
        // Makes the next LogLoaded carry firstLoad as false; notifyMainThread() clears it when it
        // reports the load.
        reloading_ = true;
    }
    if (source)
        source->closeFile();
    source.reset();
    open();
    return true;
}

// ---- Names and state ----

void LogFile::setFileName(const korr::String& name)
{
    // Changes the names without loading anything. path_ changes too, and isGlobal() and name() go
    // by it.
    korr::String previous;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        previous = fileName_;
        fileName_ = name;
        shortName_ = korr::fileName(name);
        path_ = name;
    }
    // The first name given to an unnamed file is not a rename, and neither is the same name again.
    // The event is sent after the lock is released, so its receivers can query this file.
    if (!previous.empty() && previous != name) {
        events::LogFileRenamed event;
        event.log = this;
        event.oldName = previous;
        events_.send(event);
    }
}

korr::String LogFile::fileName() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return fileName_;
}

// The name taken by the last open; it can differ from fileName() after a rename.
korr::String LogFile::loadName() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return loadName_;
}

korr::String LogFile::shortName() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return shortName_;
}

korr::String LogFile::errorMessage() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return error_;
}

bool LogFile::isLoaded() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    // Both are needed: loadSource() sets source_ while the channel lists and statistics are still
    // to be prepared, and sets loaded_ when that is done.
    return source_ && loaded_.load(std::memory_order_acquire);
}

// Goes by the path and not by isGlobalLayer_, so the answer is right as soon as setUpGlobalLayer()
// has set the names.
bool LogFile::isGlobal() const
{
    return path_ == korr::String(kGlobalLayerPath);
}

korr::String LogFile::name() const
{
    if (isGlobal())
        return korr::translate("Global");
    return korr::fileName(path_);
}

void LogFile::setActive(bool active)
{
    // The source is switched through a copy of the pointer, outside lock_, because the switch may
    // need the source's own lock.
    const LogDataSourcePtr source = dataSource();
    if (source)
        source->setActive(active);
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        // live_ follows the source's own answer and not the argument, so a source that stays
        // active is still served by the loader.
        if (source_)
            live_ = source_->isActive();
    }
    wake_.notify_all();
}

bool LogFile::isLive() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return live_;
}

// Before a load the result is a fixed range that is not empty; afterwards it runs from 0 to the
// duration in the log's info.
TRange<TimeValue> LogFile::logTimeRange() const
{
    if (!isLoaded())
        return {0, 1'000'000'000};
    korr::CriticalSection::ScopedLock lock(lock_);
    return {0, logInfo_.duration};
}

void LogFile::notifyOffsetsChanged()
{
    events::OffsetsChanged event;
    event.log = this;
    events_.send(event);
}

void LogFile::setLayer(Layer* layer)
{
    layer_ = layer;
}

Layer* LogFile::layer() const
{
    return layer_.get();
}

// ---- The loader ----

void LogFile::run()
{
    // A file that has a global layer is an ordinary log; one without is the global layer itself.
    korr::setCurrentThreadName(
        korr::String(globalLayer_ ? L"LogFile Thread" : L"Global Layer Thread"));
    loadSource();
    // A failed load leaves loaded_ false, so the thread ends after loadSource(). thread_ stays set
    // until someone joins it.
    while (loaded_.load(std::memory_order_acquire) && running_.load(std::memory_order_acquire))
        busyResult_.store(serviceStep(), std::memory_order_release);
}

// Opens the source, checks access, publishes source_ and builds the channel lists. Failures,
// including exceptions, end in error_ with loaded_ false. loadFinished_ is set either way, so the
// main thread hears of the load whether it worked or not.
void LogFile::loadSource()
{
    // While this count is above zero postNotify() returns at once. Changes that the source reports
    // during the load gather as flags and go out together at the end.
    busyCount_.fetch_add(1, std::memory_order_acq_rel);
    korr::String error;
    bool success = false;
    try {
        korr::String name;
        korr::String shortName;
        {
            // Sources may always drop their sample memory while inactive.
            korr::CriticalSection::ScopedLock lock(lock_);
            name = loadName_.empty() ? path_ : loadName_;
            shortName = shortName_;
        }
        LogDataSourcePtr source;
        if (name == korr::String(kGlobalLayerPath)) {
            source = new LogDataSourceGlobal(this, services_);
        } else {
            korr::setCurrentThreadName(korr::String(L"LogFile Thread: ") + shortName);
            const LogFileKind kind = detectLogFileKind(name);
            try {
                source = factory_(kind, name, this, services_);
            } catch (const korr::Exception& e) {
                // A kind without a source.
                error = korr::String(e.what());
            }
        }
        if (source) {
            source->setDeactivatable(true);
            source->setRetainStreams(true);
            korr::String openError;
            if (source->openFile(name, &openError)) {
                // Access is settled before source_ is set, so other threads cannot reach a
                // protected source through the file until the right has been granted. This call
                // blocks until the main thread has answered or the loader is stopped.
                SetupAclInterface* access = source->accessControl();
                if (access && access->isProtected() &&
                    !syncMainThreadGrantAccess(*access, name, "view_log")) {
                    source->closeFile();
                    source.reset();
                    error = korr::translate("Access denied");
                }
            } else {
                error = openError;
                source.reset();
            }
        }
        // Opening and prompting can take long, so a stop in the meantime is looked for before the
        // source is published.
        if (source && running_.load(std::memory_order_acquire)) {
            // The source's own lock is never taken under the state lock.
            source->setDeactivatable(true);
            source->setRetainStreams(true);
            LogInfo info;
            source->infoLocked(info);
            {
                korr::CriticalSection::ScopedLock lock(lock_);
                source_ = source;
                live_ = source->isActive();
                logInfo_ = info;
                mathsAllowed_ = info.mathsAllowed != 0;
            }
            // The source's channels are refreshed first, because the lists are then built from its
            // channel state.
            source->refreshChannels();
            rebuildChannelLists();
            {
                korr::CriticalSection::ScopedLock lock(lock_);
                // close() may have taken the source away since it was published; the load then
                // counts as failed.
                success = source_ != nullptr;
            }
            if (success)
                loadStatisticsCaches();
        } else if (running_.load(std::memory_order_acquire)) {
            if (error.empty())
                error = korr::translate("Failed to load file");
        } else {
            error = korr::translate("Aborted loading");
            if (source)
                source->closeFile();
        }
    } catch (const std::exception& e) {
        // korr::Exception included: its message.
        error = korr::String(e.what());
        success = false;
    }
    // An exception can arrive after source_ was published. The source is taken back under the lock
    // and closed outside it.
    LogDataSourcePtr failed;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (!success) {
            failed = source_;
            source_.reset();
        }
        loaded_.store(success, std::memory_order_release);
        error_ = success ? korr::String() : error;
        loadFinished_ = true;
    }
    if (failed)
        failed->closeFile();
    loading_.store(false, std::memory_order_release);
    // Lowered before postNotify(), which would otherwise see its own load as still in progress and
    // post nothing.
    busyCount_.fetch_sub(1, std::memory_order_acq_rel);
    postNotify();
}

// One pass over the pending work, in an order that matters. relink() can ask for new splits, a new
// cursor and a channel rebuild, and the steps that serve them come after it in the same pass. The
// result says whether something was done.
bool LogFile::serviceStep()
{
    bool rebuild = false;
    {
        std::unique_lock<korr::CriticalSection> lock(lock_);
        if (!source_)
            return false;
        const auto pending = [this] {
            return rebuildRequested_ || channelsDirty_.load(std::memory_order_acquire) == 1 ||
                   mathSet1_.changed || mathSet2_.changed || cursorRequested_ ||
                   !markerEdits_.empty() || pendingMarkers_ != nullptr || splitsRequested_ ||
                   lapsChanged_;
        };
        // A live log with pending work or a waiting request skips the wait. A log that is not live
        // waits in any case: with marker edits queued it sleeps, returns false below and leaves
        // the edits for a later step.
        if ((!pending() || !live_) && !(pool_.waitingCount() != 0 && live_)) {
            idleWaits_.fetch_add(1, std::memory_order_acq_rel);
            // Any wake-up ends the wait: the step then looks at what is
            // pending and the next step waits again.
            wake_.wait_for(lock, kIdleWait);
            // The lock is released during the wait, so the source may have been taken and the
            // loader told to stop.
            if (!source_ || !running_.load(std::memory_order_acquire))
                return false;
        }
        // Evaluated after the wait, so that a request which ended the wait is served in this step.
        rebuild = rebuildRequested_ || channelsDirty_.load(std::memory_order_acquire) == 1;
        rebuildRequested_ = false;
        if (!live_)
            return false;
    }
    bool busy = applyMathSets();
    if (relink())
        busy = true;
    if (applyMarkerEdits())
        busy = true;
    if (placeSplitPoints())
        busy = true;
    // A math set or a relink that changed the source's channels asks for a
    // rebuild.
    if (channelsDirty_.load(std::memory_order_acquire) == 1)
        rebuild = true;
    if (rebuild) {
        refreshAndRebuild();
        // The source may ask for another rebuild while it refreshes. The limit keeps a source that
        // asks each time from holding the loader here; what remains is taken up by the next step.
        for (int i = 0; i < kExtraRebuilds; ++i) {
            {
                korr::CriticalSection::ScopedLock lock(lock_);
                if (!rebuildRequested_)
                    break;
                rebuildRequested_ = false;
            }
            refreshAndRebuild();
        }
        busy = true;
    }
    if (running_.load(std::memory_order_acquire) && computeCursor())
        busy = true;
    if (running_.load(std::memory_order_acquire)) {
        // One request is taken per step, so a long queue does not hold up rebuilds and cursor
        // updates.
        if (LogDataRequest* request = pool_.takeWaiting()) {
            // The loader holds the request until it finishes it; its answer
            // reaches the requester in the next notification step.
            runRequest(*request);
            pool_.finish(request);
            busy = true;
        }
    }
    if (running_.load(std::memory_order_acquire))
        postNotify();
    return busy;
}

// Hands changed math sets to the source: mathSet1_ as set B and mathSet2_ as set C. It returns
// true when a set was taken, even if the source's channels stayed the same.
bool LogFile::applyMathSets()
{
    bool applied = false;
    for (const LogDataSource::MathSet which :
         {LogDataSource::MathSet::B, LogDataSource::MathSet::C}) {
        PendingMathSet& pending = which == LogDataSource::MathSet::B ? mathSet1_ : mathSet2_;
        std::vector<LogChannelInfoPtr> descriptions;
        bool restrict = false;
        {
            korr::CriticalSection::ScopedLock lock(lock_);
            if (!pending.changed)
                continue;
            pending.changed = false;
            descriptions = std::move(pending.descriptions);
            // A moved-from vector has an unspecified content, so it is emptied explicitly.
            pending.descriptions.clear();
            // Set B alone is bound by mathsAllowed_: its channels stay in the list but lose their
            // scripts. Set C is passed on unchanged.
            restrict = which == LogDataSource::MathSet::B && !mathsAllowed_;
        }
        if (restrict) {
            // The copies are the loader's own, so the model's definitions
            // keep their scripts.
            for (const LogChannelInfoPtr& description : descriptions) {
                if (!description)
                    continue;
                description->script.clear();
                description->flags &= ~LogChannelInfo::kMathsAllowed;
            }
        }
        applied = true;
        const LogDataSourcePtr source = dataSource();
        if (source && source->setMathSet(which, descriptions, nullptr))
            channelsDirty_.store(1, std::memory_order_release);
    }
    return applied;
}

// Completes the cursor position with its missing half and samples the targets there. The inputs
// are copied under the lock, the work is done without it, and the result is stored under it again,
// so views are not held up by sample reads.
bool LogFile::computeCursor()
{
    XPosition request;
    TimeValue reference = 0;
    std::vector<CursorTarget> targets;
    LogChannelPtr distance;
    bool drop = false;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (!cursorRequested_)
            return false;
        // Cleared before the work starts, so a request that arrives meanwhile is kept for the next
        // step. cursorRunning_ covers the gap: cursorData() reports its result as not current
        // until the new one is stored.
        cursorRequested_ = false;
        cursorRunning_ = true;
        request = cursorRequest_;
        reference = cursorReferenceTime_;
        targets = cursorTargets_;
        distance = lapDistance_;
        drop = dropCursors_;
        dropCursors_ = false;
    }
    // The cursors are used without the lock and therefore by the loader alone; other code sets
    // dropCursors_ and leaves the clearing to this step.
    if (drop)
        targetCursors_.clear();
    if (!distance)
        distance = distanceLogChannel();
    XPosition result = request;
    TimeDistanceMap map;
    map.setChannel(distance);
    // With a distance of 1200 at the reference time and 1500 at the cursor time, a time request
    // gets the distance 300. Going the other way, a request for distance 300 looks up the time at
    // 1500.
    if (request.isTime()) {
        // A time gets the distance covered since the reference time.
        result.distance = map.distanceAt(request.time) - map.distanceAt(reference);
    } else {
        // A distance counts from the reference time's distance.
        result.time = map.timeAt(map.distanceAt(reference) + request.distance);
    }
    result.flags = XPosition::TimeValid | XPosition::DistanceValid;

    LayerCursorData values;
    values.position = result;
    values.values.reserve(targets.size());
    for (const CursorTarget& target : targets) {
        CursorSample sample;
        korr::String name;
        // After a stop the remaining targets get an empty name and a default sample. They are
        // still added, so the values keep the same order and number as the targets.
        if (target.channel && running_.load(std::memory_order_acquire)) {
            name = target.channel->name();
            auto [at, added] = targetCursors_.try_emplace(target.channel.get());
            TargetCursor& reader = at->second;
            SampleCursor& cursor = reader.cursor;
            if (added || cursor.channel() != target.channel)
                cursor.setChannel(target.channel);
            const TimeValue time = result.time + target.timeOffset;
            sample.value = cursor.valueAt(time);
            // The last sample's time is looked up again only when the
            // channel's sample count has changed.
            const std::int64_t count = cursor.sampleCount();
            if (count != reader.count) {
                reader.count = count;
                reader.last = count > 0 && !cursor.isConstant() ? cursor.timeAtIndex(count - 1)
                                                                : TimeValue(0);
            }
            // For samples from time 100 to 900, a cursor at 950 is outside. A constant channel has
            // no end, so there the start alone is tested.
            sample.outside = count <= 0 || time < cursor.startTime() ||
                             (!cursor.isConstant() && time > reader.last);
        }
        values.values.emplace_back(std::move(name), std::move(sample));
    }
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        cursorResult_ = result;
        cursorValues_ = std::move(values);
        cursorRunning_ = false;
        cursorReady_ = true;
    }
    return true;
}

// A whole new list is set as it is. Otherwise the queued edits are merged into the source's
// current markers; an edit that matches no marker changes nothing and adds none.
bool LogFile::applyMarkerEdits()
{
    LogMarkerList edits;
    std::unique_ptr<LogMarkerList> whole;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (markerEdits_.empty() && !pendingMarkers_)
            return false;
        edits.swap(markerEdits_);
        whole = std::move(pendingMarkers_);
    }
    const LogDataSourcePtr source = dataSource();
    if (!source)
        return true;
    if (whole) {
        source->setMarkers(*whole);
        return true;
    }
    LogMarkerList markers = source->markers();
    for (LogMarkerRecord& marker : markers) {
        // The latest edit of a marker wins.
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
            // A marker is identified by id, time and kind together. The three fields below are the
            // ones an edit can change.
            if (edit->id == marker.id && edit->time == marker.time && edit->kind == marker.kind) {
                marker.enabled = edit->enabled;
                marker.shown = edit->shown;
                marker.split = edit->split;
                break;
            }
        }
    }
    source->setMarkers(markers);
    return true;
}

// Chooses the channel that lap distances are measured by: one made from the distance options if
// the source can make it, otherwise the source's usual distance channel.
bool LogFile::relink()
{
    std::unique_ptr<DistanceChannelOptions> config;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (!lapsChanged_)
            return false;
        if (distanceConfig_)
            config = std::make_unique<DistanceChannelOptions>(*distanceConfig_);
    }
    const LogDataSourcePtr source = dataSource();
    LogChannelPtr channel;
    if (source && config)
        channel = source->makeDistanceChannel(*config);
    if (!channel)
        channel = distanceLogChannel();
    const int version = channel ? channel->compiledVersion() : 0;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        lapsChanged_ = false;
        // The version is compared as well as the pointer, because the same channel object can be
        // compiled anew and give other distances. If both are unchanged, nothing that depends on
        // the distance is redone.
        if (channel == lapDistance_ && version == lapDistanceVersion_)
            return true;
    }
    {
        // The readers' copy of the lap distance data follows the new channel.
        TimeDistanceMap map;
        // The new map is prepared before convertLock_ is taken, so readers wait for no more than
        // the swap. The old map's data goes after the lock is released, since the guard is
        // destroyed before the map.
        map.setChannel(channel);
        std::lock_guard guard(convertLock_);
        convertMap_.swap(map);
    }
    korr::CriticalSection::ScopedLock lock(lock_);
    lapDistance_ = channel;
    lapDistanceVersion_ = version;
    // Cursor values and split times depend on the distance channel, so both are asked for again
    // here; serviceStep() serves them later in the same pass.
    channelsDirty_.store(1, std::memory_order_release);
    dropCursors_ = true;
    cursorRequested_ = true;
    splitsRequested_ = true;
    distanceScaleChanged_ = true;
    return true;
}

void LogFile::setDistanceConfig(const DistanceChannelOptions& config)
{
    // Checked on the caller's thread and before anything is stored, so a configuration that needs
    // math channels without a factory fails at once and leaves the old one in force.
    if ((config.integrateSpeed || config.useGps) && !services_->mathChannels)
        throwNoMathChannelFactory();
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        distanceConfig_ = std::make_unique<DistanceChannelOptions>(config);
        lapsChanged_ = true;
    }
    wakeForJob();
}

// Computes the laps anew from the markers and gives each one a split time for each split point, in
// the order of the points.
bool LogFile::placeSplitPoints()
{
    std::vector<LogSplitPoint> points;
    LogInfo info;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (!splitsRequested_)
            return false;
        splitsRequested_ = false;
        points = splitPoints_;
        info = logInfo_;
    }
    const LogDataSourcePtr source = dataSource();
    if (!source)
        return true;
    // The laps end where the source's own laps end.
    TimeValue duration = info.duration;
    // The duration from the log's info is the fallback for a source that has no lap info yet.
    if (const LogDataLapInfoPtr current = source->lapInfo())
        duration = current->duration;
    LogDataLapList laps = computeLaps(source->markers(), source->lapSource(), duration);
    TimeDistanceMap map;
    map.setChannel(lapDistanceChannel());
    for (LogDataLap& lap : laps) {
        lap.splits.clear();
        // Split points are offsets from the lap's start: a lap that starts at distance 5000 gets,
        // for an offset of 1000, the time at which distance 6000 is reached.
        const double start = map.distanceAt(lap.start);
        for (const LogSplitPoint& point : points)
            lap.splits.push_back(map.timeAt(start + point.distanceOffset));
    }
    source->setLaps(laps);
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        lapDataChanged_ = true;
    }
    return true;
}

void LogFile::setSplitPoints(const std::vector<LogSplitPoint>& points)
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        // An unchanged list returns without waking the loader, which saves computing the laps
        // again.
        if (points == splitPoints_)
            return;
        splitPoints_ = points;
        splitsRequested_ = true;
    }
    wakeForJob();
}

void LogFile::editMarkers(const LogMarkerList& edits)
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        // Edits are appended in call order, and applyMarkerEdits() relies on that order when one
        // marker is edited more than once.
        markerEdits_.insert(markerEdits_.end(), edits.begin(), edits.end());
    }
    wakeForJob();
}

void LogFile::replaceMarkers(const LogMarkerList& markers)
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        pendingMarkers_ = std::make_unique<LogMarkerList>(markers);
        // Edits queued so far were meant for the list that is being replaced, so they are dropped.
        markerEdits_.clear();
    }
    wakeForJob();
}

// Callers set their flag under lock_ before this call. serviceStep() tests the flags under the
// same lock before it waits, so it either sees the flag or is already waiting when the wake-up
// comes.
void LogFile::wakeForJob()
{
    jobWakes_.fetch_add(1, std::memory_order_acq_rel);
    wake_.notify_all();
}

// Returns false, without work, when the request equals the last one and force is not set. The last
// request stays stored after it was computed, so the comparison also works for an idle cursor.
bool LogFile::setCursor(const XPosition& request, bool force)
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        const bool same =
            cursorRequest_.kind == request.kind && cursorRequest_.flags == request.flags &&
            cursorRequest_.time == request.time &&
            std::memcmp(&cursorRequest_.distance, &request.distance, sizeof(request.distance)) == 0;
        if (same && !force)
            return false;
        cursorRequest_ = request;
        cursorRequested_ = true;
        // Stays set from here on: rebuildChannelLists() then computes the cursor again for each
        // new channel list.
        cursorWanted_ = true;
    }
    wakeForJob();
    return true;
}

// While a request is waiting or being computed, the result returned is the previous one and
// current is set to false.
XPosition LogFile::cursorData(bool* current) const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    if (current)
        *current = !cursorRequested_ && !cursorRunning_;
    return cursorResult_;
}

void LogFile::setCursorReferenceTime(TimeValue time)
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        cursorReferenceTime_ = time;
        cursorRequested_ = true;
        cursorWanted_ = true;
    }
    wakeForJob();
}

// Keeps the targets that belong to this log and ignores the rest. The first Reference target sets
// the reference time; without one the earlier reference time stays in use.
void LogFile::setCursorTargets(const std::vector<CursorTarget>& targets)
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        cursorTargets_.clear();
        bool referenced = false;
        for (const CursorTarget& target : targets) {
            if (target.log != this)
                continue;
            cursorTargets_.push_back(target);
            if (target.kind == CursorTarget::Reference && !referenced) {
                cursorReferenceTime_ = target.referenceTime;
                referenced = true;
            }
        }
        cursorRequested_ = true;
        cursorWanted_ = true;
    }
    wakeForJob();
}

std::vector<CursorTarget> LogFile::cursorTargets() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return cursorTargets_;
}

LayerCursorData LogFile::cursorValues(bool* current) const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    if (current)
        *current = !cursorRequested_ && !cursorRunning_;
    return cursorValues_;
}

// The channel chosen by relink() comes first; before the first relink it is the source's own
// distance channel.
LogChannelPtr LogFile::lapDistanceChannel() const
{
    if (!isLoaded())
        return nullptr;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (lapDistance_)
            return lapDistance_;
    }
    return distanceLogChannel();
}

// Returns false and leaves the reader as it was until the log is loaded.
bool LogFile::distanceReader(SampleCursor& reader) const
{
    if (!isLoaded())
        return false;
    reader = SampleCursor(lapDistanceChannel(), 256);
    return true;
}

// Turns times into distances from the reference time, or such distances back into times. With a
// distance of 1000 at the reference time, a time range that covers distances 1200 to 1500 becomes
// 200 to 500; the other direction adds the 1000 again before the look-up.
RangeVariant LogFile::convertRange(const RangeVariant& range, TimeValue referenceTime) const
{
    // Guards the shared map, which relink() swaps on the loader's thread. lock_ is taken inside
    // this lock through lapDistanceChannel(), so convertLock_ must not be taken while lock_ is
    // held, or two threads could block each other.
    std::lock_guard guard(convertLock_);
    if (!convertMap_.channel()) {
        // Before the first relink the readers' copy follows the source's
        // distance channel.
        const LogChannelPtr channel = lapDistanceChannel();
        if (channel)
            convertMap_.setChannel(channel);
    }
    const double origin = convertMap_.distanceAt(referenceTime);
    if (range.isTime()) {
        const TRange<TimeValue>& times = range.timeRange();
        const double start = convertMap_.distanceAt(times.start) - origin;
        const double end = convertMap_.distanceAt(times.end) - origin;
        return RangeVariant(TRange<double>{start, end});
    }
    const TRange<double>& distances = range.distanceRange();
    const TimeValue start = convertMap_.timeAt(origin + distances.start);
    const TimeValue end = convertMap_.timeAt(origin + distances.end);
    return RangeVariant(TRange<TimeValue>{start, end});
}

// Queues the same conversion that convertRange() does; the loader carries it out in runRequest(),
// and convertRange marks the request as one of this kind.
LogDataFutureHandle LogFile::requestRangeConversion(const LogDataFuture::Callback& callback,
                                                    const RangeVariant& range,
                                                    TimeValue referenceTime)
{
    LogDataRequestDetails details;
    details.range = range;
    details.referenceTime = referenceTime;
    details.convertRange = true;
    return pool_.request(std::move(details), callback);
}

void LogFile::runRequest(LogDataRequest& request)
{
    RangeVariant range;
    TimeValue reference = 0;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        // Requests that are cancelled or of another kind return without a range; serviceStep()
        // finishes them in the pool all the same.
        if (request.cancelled || !request.details.convertRange)
            return;
        range = request.details.range;
        reference = request.details.referenceTime;
    }
    // Called without lock_, because convertRange() takes convertLock_ first and lock_ after it.
    const RangeVariant converted = convertRange(range, reference);
    korr::CriticalSection::ScopedLock lock(lock_);
    request.details.ranges[0] = converted;
}

// The extremes come from the channel's statistics, in the channel's own unit. The cursor serves
// for its conversion to metres and reads no samples here. Without a distance channel the range is
// 0 to 0.
TRange<double> LogFile::distanceRange() const
{
    const LogChannelPtr channel = lapDistanceChannel();
    if (!channel)
        return TRange<double>{0.0, 0.0};
    const std::pair<double, double> range = channel->statistics().range;
    SampleCursor cursor(1);
    cursor.setChannel(channel);
    cursor.convertTo("distance", "m");
    const korr::units::LinearConversion& conversion = cursor.conversion();
    return TRange<double>{conversion.apply(range.first), conversion.apply(range.second)};
}

void LogFile::storeMathSet(PendingMathSet& pending, const MathLibrary& set)
{
    std::vector<LogChannelInfoPtr> descriptions;
    set.copyChannelsTo(descriptions);
    // An empty set needs no factory, so math channels can be removed even where none can be made.
    if (!descriptions.empty() && !services_->mathChannels)
        throwNoMathChannelFactory();
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        // A set that the loader has not picked up yet is replaced, not extended.
        pending.descriptions = std::move(descriptions);
        pending.changed = true;
    }
    wakeForJob();
}

void LogFile::setMathSet1(const MathLibrary& set)
{
    storeMathSet(mathSet1_, set);
}

void LogFile::setMathSet2(const MathLibrary& set)
{
    storeMathSet(mathSet2_, set);
}

void LogFile::computeTimeSegments(TimeSegmentRequest& request, TaskProgress* progress)
{
    segments_->computeTimeSegments(request, progress);
}

bool LogFile::cancelRequest(const LogDataFutureHandle& request)
{
    // An empty handle gives false, the same as a request that the pool did not cancel.
    return request && pool_.cancel(*request.get());
}

void LogFile::refreshAndRebuild()
{
    // The source's lock is never taken under the state lock.
    if (const LogDataSourcePtr source = dataSource())
        source->refreshChannels();
    rebuildChannelLists();
}

// Covers this log's channels and those of the global layer. running_ is tested before each
// channel, so a stop waits for one cache at most.
void LogFile::loadStatisticsCaches()
{
    std::vector<LogChannelPtr> channels;
    for (const LogFile* file :
         {static_cast<const LogFile*>(this), static_cast<const LogFile*>(globalLayer_.get())}) {
        const LogDataSourcePtr source = file ? file->dataSource() : nullptr;
        if (!source)
            continue;
        if (const LogDataSource::ChannelsState state = source->channelsState())
            channels.insert(channels.end(), state->all.begin(), state->all.end());
    }
    for (const LogChannelPtr& channel : channels) {
        if (!running_.load(std::memory_order_acquire))
            return;
        if (channel && !channel->isSourceGone())
            channel->loadStatisticsCache();
    }
}

// Without a source the layers are not stored, so they have to be set again once there is one.
void LogFile::setLayers(const std::vector<LayerEntry>& layers, std::int32_t alignment)
{
    if (const LogDataSourcePtr source = dataSource())
        source->setLayers(layers, alignment);
}

// Builds the new list without lock_ and then stores it in builtChannels_. channels() goes on
// returning the old list until notifyMainThread() publishes the new one.
void LogFile::rebuildChannelLists()
{
    LogDataSourcePtr source = dataSource();
    std::vector<LogChannelPtr> built;
    if (source) {
        if (const LogDataSource::ChannelsState state = source->channelsState())
            built = state->all;
    }
    // Then the global layer's channels whose names this log lacks (its
    // lock is not taken under this one's).
    if (globalLayer_) {
        std::set<korr::String> own;
        for (const LogChannelPtr& channel : built) {
            if (channel)
                own.insert(channel->name());
        }
        // A channel of this log hides a global one of the same name: own Speed with global Speed
        // and Gear gives the own Speed and the global Gear.
        for (const LogChannelPtr& global : globalLayer_->channels()) {
            if (global && own.count(global->name()) == 0)
                built.push_back(global);
        }
    }
    channelsDirty_.store(0, std::memory_order_release);
    korr::CriticalSection::ScopedLock lock(lock_);
    builtChannels_ = std::move(built);
    publishChannels_.store(true, std::memory_order_release);
    mathInfoDirty_ = true;
    dropCursors_ = true;
    // The cursor values follow the new channels once a view asked for them.
    if (cursorWanted_)
        cursorRequested_ = true;
}

// ---- Notifications ----

void LogFile::postToMainThread(std::function<void(LogFile&)> call)
{
    const std::shared_ptr<Link> link = link_;
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([link, call] {
        // The file is owned by the main thread, so it cannot go while this
        // runs; once it has gone the call does nothing.
        if (LogFile* file = link->file.load(std::memory_order_acquire)) {
            // The reference keeps the file alive until the call has returned, even if one of its
            // receivers releases the last other reference.
            const LogFilePtr keep(file);
            call(*file);
        }
    }));
}

// Posts one main-thread call for however many changes are waiting. notifyPosted_ is reset when
// that call starts, so a later change posts a new one.
void LogFile::postNotify()
{
    if (busyCount_.load(std::memory_order_acquire) != 0)
        return;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (notifyPosted_)
            return;
        // This list mirrors what notifyMainThread() picks up. A new kind of result has to be added
        // in both places, or it would wait until something else causes a notification.
        const bool needed = cursorReady_ || lapDataChanged_ || limitsChanged_ || loadFinished_ ||
                            distanceScaleChanged_ || !changedChannels_.empty() ||
                            !peakChannels_.empty() || baseUnitsChanged_ ||
                            publishChannels_.load(std::memory_order_acquire) ||
                            pool_.finishedCount() != 0;
        if (!needed)
            return;
        notifyPosted_ = true;
    }
    postToMainThread([](LogFile& file) { file.notifyMainThread(); });
}

// Takes the flags in one go under the lock and sends the signals and events without it, so
// receivers can call this file. It must run on the main thread, because mainChanged_, mainPeak_
// and mainError_ are used below without the lock. The result of a load is announced before the
// data that depends on it.
void LogFile::notifyMainThread()
{
    bool cursor = false;
    bool laps = false;
    bool channelList = false;
    bool baseUnits = false;
    bool limits = false;
    bool finished = false;
    bool reloaded = false;
    bool distanceScale = false;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        notifyPosted_ = false;
        // Without a loaded log there is no cursor result or lap data to
        // report yet; they stay owed until there is.
        const bool loaded = source_ && loaded_.load(std::memory_order_acquire);
        cursor = cursorReady_ && loaded;
        laps = lapDataChanged_ && loaded;
        if (cursor)
            cursorReady_ = false;
        if (laps)
            lapDataChanged_ = false;
        // The step that makes a rebuilt list visible to channels(). Doing it here keeps that list
        // unchanged for main-thread code between two notifications.
        if (publishChannels_.exchange(false, std::memory_order_acq_rel)) {
            publishedChannels_ = builtChannels_;
            channelList = true;
        }
        mainChanged_.clear();
        mainPeak_.clear();
        // After the clears, the swaps hand over the collected channels and leave empty lists for
        // the next changes.
        mainChanged_.swap(changedChannels_);
        mainPeak_.swap(peakChannels_);
        std::swap(baseUnits, baseUnitsChanged_);
        std::swap(limits, limitsChanged_);
        std::swap(finished, loadFinished_);
        std::swap(distanceScale, distanceScaleChanged_);
        if (finished) {
            mainError_ = error_;
            reloaded = reloading_;
            reloading_ = false;
        }
    }
    const LogFilePtr self(this);
    if (finished) {
        LogFileError result;
        result.ok = loaded_.load(std::memory_order_acquire);
        if (!result.ok)
            result.message = mainError_.empty() ? korr::translate("Failed to load.") : mainError_;
        // The layer's lap range is known from now on.
        if (Layer* shown = layer())
            shown->refreshRange();
        // Emitted after each finished load, successful ones included; the ok field tells them
        // apart.
        error(result, self);
        events::LogLoaded event;
        event.success = result.ok;
        event.error = result.message;
        event.result = result;
        event.log = self;
        event.layer = layer();
        event.firstLoad = !reloaded;
        events_.send(event);
    }
    if (distanceScale) {
        distanceScaleChanged(this);
        events::DistanceScaleChanged event;
        event.log = self;
        events_.send(event);
    }
    if (cursor) {
        cursorDataChanged(this);
        sendCursorData(layer());
    }
    if (laps) {
        lapDataChangedSignal(this);
        events::LapDataChanged event;
        event.log = self;
        events_.send(event);
    }
    for (const LogChannelPtr& channel : mainChanged_) {
        channelChangedSignal(channel.get());
        events::ChannelChanged event;
        event.log = self;
        event.channel = channel;
        events_.send(event);
    }
    // A changed channel also counts as a change of the list, so ChannelsChanged follows the single
    // events unless a load has just finished.
    if (!mainChanged_.empty())
        channelList = true;
    for (const LogChannelPtr& channel : mainPeak_) {
        peakDataChangedSignal(channel.get());
        events::PeakDataChanged event;
        event.log = self;
        event.channel = channel;
        events_.send(event);
    }
    if (baseUnits) {
        baseUnitsChangedSignal(this);
        events::BaseUnitsChanged event;
        event.log = self;
        events_.send(event);
    }
    // The channel set that came with a load is announced by LogLoaded (the
    // model recomputes its track on ChannelsChanged, and would do so twice).
    if (channelList && !finished) {
        channelsChangedSignal(this);
        events::ChannelsChanged event;
        event.log = self;
        events_.send(event);
    }
    pool_.drainFinished();
    if (limits) {
        limitsChangedSignal();
        events::LimitsChanged event;
        event.log = self;
        events_.send(event);
    }
}

void LogFile::sendCursorData(Layer* layer)
{
    events::CursorData event;
    event.layer = layer;
    events_.send(event);
}

void LogFile::requestLayerChanged(Layer* layer)
{
    layerChanged(layer);
}

// ---- Main-thread handshakes ----

bool LogFile::waitFor(std::unique_lock<korr::CriticalSection>& lock, const Handshake& handshake)
{
    // The caller holds the lock. The wait releases it, which lets the main thread enter and write
    // its answer. A false result means that the loader was stopped before an answer came.
    wake_.wait(lock, [&] { return handshake.done || !running_.load(std::memory_order_acquire); });
    return handshake.done;
}

// Has the main thread look up the Vdf and blocks until it is done, so it must not be called on the
// main thread. It throws OperationAbortedException when the loader is stopped first.
std::shared_ptr<vellora::Vdf> LogFile::threadOpenVdf(const vellora::EcuIdentity& identity)
{
    const auto handshake = std::make_shared<Handshake>();
    // Taken before the call is posted: the call needs this lock to write its answer, so it cannot
    // answer and send its wake-up before the wait below has begun.
    std::unique_lock<korr::CriticalSection> lock(lock_);
    const std::shared_ptr<Link> link = link_;
    korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([link, handshake, identity] {
            LogFile* file = link->file.load(std::memory_order_acquire);
            if (!file) {
                handshake->done = true;
                return;
            }
            std::shared_ptr<vellora::Vdf> vdf;
            korr::String failure;
            try {
                // A copy: the look-up may end guards while it runs.
                const VdfLookup lookup = VdfLookupHook::get();
                if (lookup)
                    vdf = lookup(identity);
            } catch (const std::exception& e) {
                failure = korr::String(e.what());
            }
            {
                korr::CriticalSection::ScopedLock fileLock(file->lock_);
                // A failed look-up is not thrown in the loader: its message is kept as the file's
                // error and the caller gets an empty pointer.
                if (!failure.empty())
                    file->error_ = failure;
                handshake->vdf = std::move(vdf);
                handshake->done = true;
            }
            file->wake_.notify_all();
        }));
    if (!waitFor(lock, *handshake))
        throw korr::OperationAbortedException();
    return handshake->vdf;
}

bool LogFile::syncMainThreadGrantAccess(SetupAclInterface& access, const korr::String& fileName,
                                        const std::string& right)
{
    (void)fileName;
    // A right that is already held needs neither a prompt nor the main thread.
    if (access.hasRight(right))
        return true;
    const auto handshake = std::make_shared<Handshake>();
    std::unique_lock<korr::CriticalSection> lock(lock_);
    const korr::String prompt =
        korr::String(korr::translate("A password is required to open %0")).arg(shortName_);
    const std::shared_ptr<Link> link = link_;
    // A plain pointer is enough, because the loader keeps the source alive while it waits here.
    SetupAclInterface* target = &access;
    const AccessPrompt ask = servicesOrNone(services_)->accessPrompt;
    korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([link, handshake, target, right, prompt, ask] {
            LogFile* file = link->file.load(std::memory_order_acquire);
            // The interface belongs to the source the loader holds; once the
            // loader stopped waiting it may be gone.
            if (!file || !file->running_.load(std::memory_order_acquire)) {
                handshake->done = true;
                return;
            }
            bool granted = false;
            try {
                granted = promptForAccess(ask, target, right, prompt);
            } catch (const std::exception&) {
                // A prompt that fails counts as a refusal.
                granted = false;
            }
            {
                korr::CriticalSection::ScopedLock fileLock(file->lock_);
                handshake->granted = granted;
                handshake->done = true;
            }
            file->wake_.notify_all();
        }));
    // A stop during the prompt also gives false. loadSource() then sees that running_ is cleared
    // and reports an aborted load instead of a denied one.
    return waitFor(lock, *handshake) && handshake->granted;
}

// ---- Math context ----

void LogFile::setMathInfo(MathInfoPtr info)
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        // Kept apart from mathInfo_ as the base that buildMathInfo() starts from when the channels
        // change.
        installedMathInfo_ = info;
        mathInfo_ = std::move(info);
        mathInfoDirty_ = false;
    }
    wake_.notify_all();
}

MathInfoPtr LogFile::mathInfo() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return mathInfo_;
}

void LogFile::markMathInfoDirty()
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        mathInfoDirty_ = true;
    }
    mathInfoChanged();
    // The list holds the global layer's channels this log lacks.
    for (const LogChannelPtr& channel : channels())
        channel->refreshMathContext();
}

void addChannelDescriptions(MathInfo& info, const LogFile& file)
{
    for (const LogChannelPtr& channel : file.channels()) {
        const LogChannelInfoPtr description = channel->description();
        // An entry already present under the channel's name is kept, so definitions in the
        // installed info take precedence over the file's channels.
        if (description && !info.findChannel(channel->name()))
            info.addChannel(description);
    }
}

// Returns the cached info while it is up to date. Otherwise it extends a copy of the installed
// info with the file's channels; since the installed one is not changed, channels from earlier
// builds do not pile up in it.
MathInfoPtr LogFile::buildMathInfo()
{
    MathInfoPtr installed;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        if (!mathInfoDirty_ && mathInfo_)
            return mathInfo_;
        installed = installedMathInfo_;
    }
    korr::RCPtr<MathInfo> built(installed ? new MathInfo(*installed)
                                          : new MathInfo(&services_->math));
    // The list holds the global layer's channels this log lacks.
    addChannelDescriptions(*built, *this);
    MathInfoPtr result(built.get());
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        mathInfo_ = result;
        mathInfoDirty_ = false;
        mathInfoRequested_ = false;
    }
    // Ends the wait of threads in getMathInfo() that asked for this build.
    wake_.notify_all();
    return result;
}

// The main thread builds the info itself, since it would otherwise wait for a call that it has to
// run. Other threads post the build and wait; they get an empty pointer if the loader is stopped
// before the info is there.
MathInfoPtr LogFile::getMathInfo()
{
    if (korr::isMainThread())
        return buildMathInfo();
    std::unique_lock<korr::CriticalSection> lock(lock_);
    // Off the main thread an existing info is returned even when it is marked dirty; the next
    // build on the main thread renews it.
    if (mathInfo_)
        return mathInfo_;
    // Threads that wait at the same time share one posted build; buildMathInfo() clears the flag
    // again.
    if (!mathInfoRequested_) {
        mathInfoRequested_ = true;
        postToMainThread([](LogFile& file) { file.buildMathInfo(); });
    }
    wake_.wait(lock, [this] { return mathInfo_ || !running_.load(std::memory_order_acquire); });
    return mathInfo_;
}

// ---- Data ----

LogDataSourcePtr LogFile::dataSource() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return source_;
}

LogInfo LogFile::logInfo() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return logInfo_;
}

TimeValue LogFile::basePeriod() const
{
    const LogDataSourcePtr source = dataSource();
    // Without a source the period is 1 and not 0.
    return source ? source->basePeriod() : 1;
}

LogDataMarkerInfoPtr LogFile::markerInfo() const
{
    const LogDataSourcePtr source = dataSource();
    return source && isLoaded() ? source->markerInfo() : LogDataMarkerInfoPtr();
}

// Returns a copy, so the result stays valid when the laps are computed again. An index out of
// range gives a default lap.
LogDataLap LogFile::lapAt(std::int64_t index) const
{
    LogDataLapInfoPtr holder;
    const LogDataLap* lap = lapEntry(index, holder);
    return lap ? *lap : LogDataLap();
}

// The log's own channel comes before a global one of the same name, as in rebuildChannelLists().
LogChannelPtr LogFile::findChannel(const korr::String& key) const
{
    if (LogChannelPtr found = channelByName(key))
        return found;
    return globalLayer_ ? globalLayer_->findChannel(key) : LogChannelPtr();
}

LogChannelInfoPtr LogFile::channelInfo(const korr::String& key) const
{
    if (!isLoaded())
        return {};
    const LogChannelPtr channel = findChannel(key);
    return channel ? channel->description() : LogChannelInfoPtr();
}

// Returns the list last published on the main thread. channelByName() asks the source directly, so
// after a change the two can differ until the next notification.
std::vector<LogChannelPtr> LogFile::channels() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return publishedChannels_;
}

LogChannelPtr LogFile::channelByName(const korr::String& name) const
{
    const LogDataSourcePtr source = dataSource();
    return source && isLoaded() ? source->channelByName(name) : LogChannelPtr();
}

// A distance channel provided by the source is preferred to a logged channel named Distance.
LogChannelPtr LogFile::distanceLogChannel() const
{
    const LogDataSourcePtr source = dataSource();
    if (!source || !isLoaded())
        return LogChannelPtr();
    if (LogChannelPtr made = source->distanceChannel())
        return made;
    return source->channelByName(korr::String(L"Distance"));
}

// Taken from the current lap info, and 0 without it, whereas logTimeRange() uses the duration in
// the log's info.
TimeValue LogFile::duration() const
{
    const LogDataLapInfoPtr info = laps();
    return info ? info->duration : 0;
}

const TrackLogChannel* LogFile::readerFor(const LogChannelPtr& shown) const
{
    // The track computations read the logged channel behind a proxy.
    LogChannelPtr channel = shown;
    if (const auto* proxy = dynamic_cast<const LogChannelProxy*>(shown.get()))
        channel = proxy->target();
    if (!channel)
        return nullptr;
    std::lock_guard guard(readersLock_);
    // Each logged channel gets one reader, and the pointer returned stays owned by readers_. The
    // reader holds a reference to its channel, so the address used as key cannot pass to another
    // channel while the entry exists.
    std::unique_ptr<ChannelReader>& reader = readers_[channel.get()];
    if (!reader)
        reader = std::make_unique<ChannelReader>(*this, channel);
    return reader.get();
}

const TrackLogChannel* LogFile::channel(const korr::String& name) const
{
    return readerFor(channelByName(name));
}

const TrackLogChannel* LogFile::distanceChannel() const
{
    return readerFor(distanceLogChannel());
}

LogDataLapInfoPtr LogFile::laps() const
{
    const LogDataSourcePtr source = dataSource();
    return source ? source->currentLapInfo() : LogDataLapInfoPtr();
}

std::int64_t LogFile::lapCount() const
{
    const LogDataLapInfoPtr info = laps();
    return info ? static_cast<std::int64_t>(info->laps.size()) : 0;
}

TRange<TimeValue> LogFile::lapRange(std::int64_t index) const
{
    const LogDataLapInfoPtr info = laps();
    return lumo::lapRange(info.get(), index);
}

// The returned pointer lies inside the lap info, so it is valid as long as the caller keeps the
// holder.
const LogDataLap* LogFile::lapEntry(std::int64_t index, LogDataLapInfoPtr& holder) const
{
    holder = laps();
    if (!holder || index < 0 || index >= static_cast<std::int64_t>(holder->laps.size()))
        return nullptr;
    return &holder->laps[static_cast<std::size_t>(index)];
}

LogDataFutureHandle LogFile::request(std::uint64_t first, std::uint64_t second,
                                     const LogDataFuture::Callback& callback)
{
    return pool_.request(first, second, callback);
}

void LogFile::FutureOwner::futureReleased(LogDataFuture& future)
{
    file_.pool_.futureReleased(future);
}

bool LogFile::FutureOwner::futureResult(const LogDataFuture& future, LogDataRanges& ranges)
{
    return file_.pool_.futureResult(future, ranges);
}

// ---- As the data source's host ----

void LogFile::requestChannelRebuild()
{
    {
        // serviceStep() treats this flag like channelsDirty_ at first, but it is also the one that
        // leads to extra rounds when it is set again during a rebuild.
        korr::CriticalSection::ScopedLock lock(lock_);
        rebuildRequested_ = true;
    }
    wake_.notify_all();
}

void LogFile::channelChanged(LogChannel* channel)
{
    if (channel) {
        korr::CriticalSection::ScopedLock lock(lock_);
        // The reference keeps the channel alive until its event has been sent. A channel reported
        // several times before that is listed once and gets one event.
        const LogChannelPtr changed(channel);
        if (!contains(changedChannels_, changed))
            changedChannels_.push_back(changed);
    }
    wake_.notify_all();
    postNotify();
}

void LogFile::baseUnitsChanged()
{
    {
        // The loader has no work to do for this flag, so the main thread is notified without
        // waking it.
        korr::CriticalSection::ScopedLock lock(lock_);
        baseUnitsChanged_ = true;
    }
    postNotify();
}

void LogFile::limitsChanged()
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        limitsChanged_ = true;
    }
    wake_.notify_all();
    postNotify();
}

void LogFile::peakDataChanged(LogChannel* channel)
{
    if (channel) {
        korr::CriticalSection::ScopedLock lock(lock_);
        const LogChannelPtr changed(channel);
        if (!contains(peakChannels_, changed))
            peakChannels_.push_back(changed);
    }
    postNotify();
}

LogDataLapInfoPtr LogFile::lapInfo()
{
    const LogDataSourcePtr source = dataSource();
    // Unlike laps(), this gives nothing until the load has finished.
    return source && loaded_.load(std::memory_order_acquire) ? source->lapInfo()
                                                             : LogDataLapInfoPtr();
}

void LogFile::fileName(korr::String& name)
{
    name = fileName();
}

std::shared_ptr<vellora::Vdf> LogFile::openVdf(const vellora::EcuIdentity& identity)
{
    // Blocks the calling source until the main thread has answered, and throws when the loader is
    // stopped first.
    return threadOpenVdf(identity);
}

void LogFile::channelsChanged()
{
    // Posts no notification itself; the main thread hears of the change once the loader has
    // rebuilt the lists.
    channelsDirty_.store(1, std::memory_order_release);
    wake_.notify_all();
}

void LogFile::lapDataChanged()
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        lapDataChanged_ = true;
    }
    postNotify();
}

} // namespace lumo
