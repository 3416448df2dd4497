#pragma once
// The source of one loaded log: it opens the file, describes its channels,
// reads their samples by index and time, holds the log's markers and laps,
// and owns the set of channel objects through which the analysis views
// reach the data. The PC log, STF and global maths sources implement its
// operations; the log file object creates a source of the file's kind on
// its loader thread, drives it and acts as its host.
//
// Some callers know the operations by older names; each stands for the
// operation named here:
//   notes        -> comment            metaNotes     -> notes
//   writeSetup   -> exportToStf        info          -> logInfo
//   channel      -> channelInfo        mathChannel   -> mathDefinition
//   save         -> saveAs             saveNotes     -> save
//   endTime      -> channelEndTime     setResident   -> activeChanged
//   releaseData  -> retainStreamsChanged
// and LogDataSourceInfo is LogInfo, its defaultMarkerKind the lap source.
//
// State published to readers. The channel set, the laps and the markers are
// each an immutable counted snapshot in a slot of their own: a reader takes
// a counted reference without a lock and keeps a consistent view for as
// long as it holds it; a writer builds a new snapshot under the write lock
// and swaps it in. Notifications to the host are sent after the lock is
// released.
//
// Locks. One reader/writer lock (up to 32 readers) guards the open file and
// every change of the published state. openFile holds the write lock while
// the concrete open runs; the operations that the open and the engine call
// while holding it (logInfo, channelInfo, mathDefinition and the post-open
// steps) take no lock themselves. The lock is not recursive: an operation
// that takes it must not be called by a thread that holds it.
//
// Background work. While a source is open and active (or may not be made
// inactive) its channels go through the process-wide channel processing
// queue, which computes their statistics on worker threads; closing the
// file or releasing the last reference waits until no worker reads the
// source's channels any more.
//
// Math channels sit above this library: the data source makes them through
// the math channel factory of the analysis services it is handed at
// construction (AnalysisServices.h); a request that needs a math channel
// without a factory throws korr::Exception kNoMathChannelFactoryText.
#include "analysis/logdata/AnalysisServices.h"
#include "analysis/logdata/ChannelId.h"
#include "analysis/logdata/LayerEntry.h"
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogDataLapInfo.h"
#include "analysis/logdata/LogDataMarkerInfo.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogExportRequest.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/runtime/threads/AtomicRCPtr.h"
#include "core/runtime/threads/RwMutex.h"
#include "core/runtime/time/DateTime.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace korr::units {
class UnitsModel;
}

namespace vellora {
class EcuIdentity;
class Vdf;
} // namespace vellora

namespace lumo {

class ChannelProcessingQueue;
class FieldLayout;
class SampleBlock;
class LoggerSetup;
class SetupAclInterface;
namespace stf {
class File;
}

// What logInfo reports of a log. Callers start from the defaults (lap
// source 0xFF, maths allowed 1); a source fills what it knows.
struct LogInfo
{
    std::int32_t channelCount = 0;
    std::int32_t mathDefinitionCount = 0;
    TimeValue duration = 0;
    // The marker kind whose markers delimit laps (the default marker kind).
    std::uint8_t lapSource = 0xFF;
    // Whether math channels may be used on this log.
    std::uint8_t mathsAllowed = 1;
};

using LogDataSourceInfo = LogInfo;

// The log file that owns a data source, as the source sees it. Every call
// comes without the source's lock held.
class LogDataSourceHost
{
public:
    // The channel set changed: the log rebuilds its channel lists.
    virtual void requestChannelRebuild() = 0;
    virtual void channelChanged(LogChannel* channel) = 0;
    virtual void baseUnitsChanged() = 0;
    virtual void limitsChanged() = 0;
    virtual void peakDataChanged(LogChannel* channel) = 0;
    // The lap information the log hands out (the source's own once loaded).
    virtual LogDataLapInfoPtr lapInfo() = 0;
    virtual void fileName(korr::String& name) = 0;
    // The ECU definition installed for an identity, or null.
    virtual std::shared_ptr<vellora::Vdf> openVdf(const vellora::EcuIdentity& identity) = 0;
    // The units model that completes channel units a file gives without a
    // quantity; none by default.
    virtual std::shared_ptr<const korr::units::UnitsModel> unitsModel() { return nullptr; }
    // The math information the log's math channels compile with; none by
    // default.
    virtual MathInfoPtr getMathInfo() { return nullptr; }

    // After a successful open, in this order: the marker list, the channel
    // set, the open itself. Then whenever markers or laps change.
    virtual void markersChanged() = 0;
    virtual void channelsChanged() = 0;
    virtual void sourceOpened() = 0;
    virtual void lapDataChanged() = 0;

protected:
    ~LogDataSourceHost() = default;
};

// How makeDistanceChannel finds or makes the log's distance channel; each
// way is tried in this order when it is on.
struct DistanceChannelOptions
{
    // An existing distance channel, by any of these names.
    bool useExisting = false;
    std::vector<korr::String> existingNames;
    // The integral of a speed channel.
    bool integrateSpeed = false;
    std::vector<korr::String> speedNames;
    // The summed distances between GPS positions, counted only while the
    // validity channel (when found) was set at the sample before.
    bool useGps = false;
    std::vector<korr::String> latitudeNames;
    std::vector<korr::String> longitudeNames;
    std::vector<korr::String> validityNames;
    // The unit an existing distance channel without unit takes.
    korr::String existingUnit;
    // The unit of a speed channel, and of GPS channels, without unit.
    korr::String speedDefaultUnit;
    korr::String gpsDefaultUnit;
};

class LogDataSource : public korr::RCObject
{
public:
    // The channel set: never changed once published. Every change copies the
    // current set, edits the copy and publishes it; a copy is deep (its
    // lists and maps are copied and every channel gains a count).
    class ChannelsStateImpl : public korr::RCObject
    {
    public:
        ChannelsStateImpl() = default;
        ChannelsStateImpl(const ChannelsStateImpl&) = default;
        ChannelsStateImpl& operator=(const ChannelsStateImpl&) = delete;

        // Assembles `all` from the lists, then rebuilds the indexes and the
        // base rate (see the .cpp).
        void rebuildLists();
        // A copy with the same lists, ready to be changed.
        korr::RCPtr<ChannelsStateImpl> clone() const { return new ChannelsStateImpl(*this); }

        using List = std::vector<LogChannelPtr>;

        // Every key of byName, sorted without regard to case.
        std::vector<korr::String> names;
        // By name (the first channel in `all` keeps a name) and by key text
        // (the last channel in `all` under a key text wins).
        std::map<korr::String, LogChannelPtr> byName;
        // By key; a later channel in `all` replaces an earlier one.
        std::map<ChannelId, LogChannelPtr> byId;
        // Every channel: proxies, mathSetC, mathSetB, internal, data,
        // logMath, derived, madeDistance (when set), mathSetA, added.
        List all;
        List internal;
        List data;
        List derived;
        List logMath;
        List mathSetA;
        List mathSetB;
        List mathSetC;
        List proxies;
        List added;
        LogChannelPtr distance;
        LogChannelPtr madeDistance;
        // The fastest enabled fixed-rate channel that still has its source,
        // and its period (1 ms without one).
        LogChannelPtr baseRateChannel;
        TimeValue basePeriod = 1'000'000;
        // The layers handed to math channels (set by the log file, emptied
        // on close) and how they are aligned: 1 by distance, anything else
        // by time.
        std::vector<LayerEntry> layers;
        std::int32_t alignment = 0;

    protected:
        ~ChannelsStateImpl() override = default;
    };
    using ChannelsState = korr::RCPtr<ChannelsStateImpl>;

    // `host` may be null and must outlive the source. `services` may be null
    // (no factory, no math functions).
    LogDataSource(LogDataSourceHost* host, AnalysisServicesPtr services);
    LogDataSource(const LogDataSource&) = delete;
    LogDataSource& operator=(const LogDataSource&) = delete;

    // ---- Operations of every source, in their fixed order ----

    virtual bool isStreamed() = 0;
    // The log's comment text and its notes XML (keys under "notes/main").
    virtual void comment(korr::String& out) = 0;
    virtual void notes(korr::String& out) = 0;
    // Each under the write lock.
    virtual void setComment(const korr::String& text) = 0;
    virtual void setNotes(const korr::String& text) = 0;
    virtual void setLoggerVersion(const korr::String& text) = 0;
    virtual void setLoggerSerial(const korr::String& text) = 0;
    // Writes the log; an empty name means the name it was opened under. On
    // failure false, and the message in `error` when given.
    virtual bool saveAs(korr::String* error, const korr::String& fileName) = 0;
    virtual void storeChannelInfo(const LogChannelInfoPtr& description) = 0;
    // Fills the block from its first index; `nextIndex` is the index after
    // the last sample read. Returns the samples read.
    virtual std::int64_t readSamples(std::int32_t channel, SampleBlock& block,
                                     std::int64_t& nextIndex) = 0;
    // The bulk read of a channel whose samples the source keeps as plain
    // doubles: samples [first, first + count) into `values` and, when
    // `times` is not null, their times, bit for bit what readSamples gives
    // for a block of `layout` (its entries as doubles, its times). The
    // number read (fewer at the end, 0 when nothing reads); -1 when the
    // source does not read this channel that way, and the caller reads
    // blocks. The default answers -1.
    virtual std::int64_t readDoubles(std::int32_t channel, const FieldLayout& layout,
                                     std::int64_t first, std::size_t count, double* values,
                                     TimeValue* times);
    // One channel's part of a read of several channels at once: the
    // channel, its block (from the block's first index, as readSamples), and
    // what readSamples would answer: the samples read and the next index.
    struct ChannelRead
    {
        std::int32_t channel = -1;
        SampleBlock* block = nullptr;
        std::int64_t read = 0;
        std::int64_t nextIndex = 0;
    };
    // Each request read as readSamples(channel, *block, nextIndex) reads
    // it, the same samples and times; a source whose channels share their
    // records reads the requests of one first index in one pass over them.
    // A request without a block reads nothing. The default reads the
    // requests one after another.
    virtual void readChannels(ChannelRead* reads, std::size_t count);
    // False when the source is not open.
    virtual bool indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index) = 0;
    // 0 when the source is not open.
    virtual void timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index) = 0;
    // Bounds of a channel known without scanning.
    virtual bool knownBounds(LogChannel* channel, std::int64_t* low, std::int64_t* high) = 0;
    virtual void channelEndTime(TimeValue& time, LogChannel* channel) = 0;
    // The host's channelChanged when there is a host.
    virtual void channelChanged(LogChannel* changed);
    // The host's channelChanged, then its baseUnitsChanged.
    virtual void channelUnitsChanged(LogChannel* changed);
    virtual void channelLimitsChanged(LogChannel* channel);
    virtual void channelPeakDataChanged(LogChannel* channel);
    // Moves the channel's queued task to the front of the processing queue.
    virtual void scheduleProcessing(LogChannel* channel);
    // Writes the whole log into an STF file.
    virtual bool exportToStf(stf::File& target) = 0;
    virtual void loggerSetup(korr::RCPtr<LoggerSetup>& out) = 0;
    // Exports the request's channels over its time range into the file it
    // names; `progress` (when set) gets fractions, and the export stops when
    // another thread clears the continue flag (when given). True when it ran
    // to the end.
    virtual bool exportRange(const LogExportRequest& request, const ExportProgress& progress,
                             std::atomic<std::uint8_t>* continueFlag) = 0;
    virtual void defaultExtension(korr::String& out) = 0;
    // Background processing of a channel (each under the write lock).
    virtual void queueChannel(const LogChannelPtr& channel);
    virtual void unqueueChannel(const LogChannelPtr& channel);
    // Whether any named channel's statistics range (LogChannel::statistics)
    // is still empty (low at or above high): its statistics are not
    // computed yet.
    virtual bool anyChannelNeedsStatistics();
    // The date under "notes/main/dates/logged"; empty when absent.
    virtual void loggedDate(korr::DateTime& out);
    // The logged date, else "notes/main/dates/created", else the file's
    // last-write time when a file name is set.
    virtual void logDate(korr::DateTime& out);
    virtual bool storeFlagA();
    virtual bool hasEmbeddedCalibration();
    virtual bool storeQuery(std::uint32_t first, std::uint32_t second);
    virtual bool storeFlagB();
    virtual bool loadCalibration(std::uint32_t word, void* store);
    // Saves in place: saveAs with the two arguments in swapped order.
    virtual bool save(const korr::String& fileName, korr::String* error);
    virtual void beaconList(std::vector<korr::String>& out);
    virtual SetupAclInterface* accessControl();
    // Opens the file and fills the given copy of the channel set; called by
    // openFile under the write lock with the open flag set. A log that has
    // math channels (descriptions with the math flag or a math source, math
    // definitions, or a shown channel with its "~Z:" companion) throws
    // korr::Exception kNoMathChannelFactoryText from the post-open steps
    // when the source has no factory.
    virtual bool open(const korr::String& fileName, korr::String* error,
                      ChannelsStateImpl& state) = 0;
    virtual void close() = 0;
    virtual void logInfo(LogInfo& info) = 0;
    // The description of data channel `index`.
    virtual void channelInfo(LogChannelInfoPtr& out, std::int32_t index) = 0;
    // Math channel definition `index`.
    virtual void mathDefinition(LogChannelInfoPtr& out, std::int32_t index) = 0;
    virtual void activeChanged(bool active);
    virtual void retainStreamsChanged(bool retain);

    // ---- Opening and closing ----

    // "File is already open." when open. Else sets the open flag and runs
    // open on a copy of the channel set, under the write lock; on success
    // publishes the copy and keeps the name, then links every channel whose
    // description names a source to that source's channel, queues every
    // channel and tells the host (markers, channels, opened). A failure or
    // an exception clears the open flag (the exception passes on).
    bool openFile(const korr::String& fileName, korr::String* error);
    // Clears the open flag, marks every channel as having lost its source,
    // closes the file, then makes the source inactive.
    void closeFile();
    bool isOpen() const { return open_.load(std::memory_order_acquire); }
    const korr::String& fileName() const { return fileName_; }

    // ---- Math channels and distance ----

    enum class MathSet
    {
        A,
        B,
        C
    };
    // Makes the math channels of a set from the descriptions: a channel of
    // the set with the same key takes its new description over, others are
    // new; channels not carried over lose their source. The global source
    // takes only descriptions whose script reads layers, every other source
    // only the others; a disabled description makes no channel. Without a
    // math channel factory, any description given throws korr::Exception
    // kNoMathChannelFactoryText (an empty list drops the set). True when a
    // channel was added, changed or dropped.
    bool setMathSet(MathSet set, const std::vector<LogChannelInfoPtr>& descriptions,
                    const MathChannelFactory::Library* library);
    // The log's distance channel, found or made by the first way of the
    // options that gives one (null when none does); see the .cpp. A way that
    // finds its channels makes a math channel: without a factory that
    // throws korr::Exception kNoMathChannelFactoryText.
    LogChannelPtr makeDistanceChannel(const DistanceChannelOptions& options);
    // Compiles every channel, then, with a distance channel, computes its
    // statistics and builds its value-to-time table from the laps: per lap
    // its start time under the distance at that start, so that timeAtValue
    // of a distance answers the start of the lap the distance lies in.
    // Nothing while the source is inactive and deactivatable.
    void refreshChannels();
    // Stores the layers and their alignment (1 by distance, anything else by
    // time) in a new channel state, then hands both to every channel of it.
    void setLayers(const std::vector<LayerEntry>& layers, std::int32_t alignment);
    // The math expression a distance channel is made from (empty when the
    // way finds its channels missing); see makeDistanceChannel.
    static korr::String speedIntegralText(const LogChannel& speed, const korr::String& unit);
    static korr::String gpsDistanceText(const LogChannel& latitude,
                                        const korr::String& latitudeUnit,
                                        const LogChannel& longitude,
                                        const korr::String& longitudeUnit,
                                        const LogChannel* validity);
    // A channel's name as an expression quotes it: the name itself when it
    // is printable ASCII without a quote, else the channel's key text
    // (under which every channel is also found).
    static korr::String expressionName(const LogChannel& channel);

    // The background processing queue of the source's channels (the
    // process-wide one unless another was set, before the open).
    void setProcessingQueue(ChannelProcessingQueue* queue) { queue_ = queue; }
    ChannelProcessingQueue& processingQueue();

    // ---- Flags ----

    void setActive(bool wanted);
    bool isActive() const { return active_.load(std::memory_order_acquire); }
    void setDeactivatable(bool on);
    bool isDeactivatable() const { return deactivatable_; }
    void setRetainStreams(bool on);
    bool retainsStreams() const { return retainStreams_; }
    bool isGlobal() const { return isGlobal_; }
    bool isClosed() const { return closed_.load(std::memory_order_acquire); }
    // Whether the file is opened for writing (read by the sources' open).
    void setOpenForUpdate(bool on) { openForUpdate_ = on; }
    bool isOpenForUpdate() const { return openForUpdate_; }
    // The loader's reopen and ready flags: an open that finds the reopen
    // flag set clears the ready flag (clearReadyOnReopen).
    void setReopen(bool on) { reopen_.store(on, std::memory_order_release); }
    void setReady(bool on) { ready_.store(on, std::memory_order_release); }
    bool isReady() const { return ready_.load(std::memory_order_acquire); }

    // The lap source (the default marker kind); under the write lock, true
    // when it changed.
    bool setLapSource(std::uint8_t kind);
    std::uint8_t lapSource() const { return lapSource_.load(std::memory_order_acquire); }
    std::uint8_t defaultMarkerKind() const { return lapSource(); }

    // ---- Published state ----

    ChannelsState channelsState() const { return channels_.load(); }
    LogDataLapInfoPtr lapInfo() const { return lapInfo_.load(); }
    LogDataMarkerInfoPtr markerInfo() const { return markerInfo_.load(); }
    // A copy of the marker list, under the read lock.
    LogMarkerList markers() const;

    // Replaces the markers: a new marker snapshot with their lap and split
    // times for the lap source, then the laps rebuilt from them.
    void setMarkers(const LogMarkerList& markers);
    // Replaces the laps. A list equal to the current one (same length, every
    // lap equal) changes nothing and sends nothing; otherwise a new lap
    // snapshot with the revision one higher and the duration kept.
    void setLaps(const LogDataLapList& laps);
    // The lap information the host hands out, else the source's own.
    LogDataLapInfoPtr currentLapInfo() const;
    TRange<TimeValue> lapAt(std::int64_t index) const;

    LogChannelPtr channelByName(const korr::String& name) const;
    // The first candidate that equals a channel name without regard to case.
    LogChannelPtr channelByAnyName(const std::vector<korr::String>& candidates) const;
    LogChannelPtr channelById(const ChannelId& id) const;
    std::vector<korr::String> channelNames() const;
    // Appends every channel of the name index, in its order.
    void allChannels(std::vector<LogChannelPtr>& out) const;
    void namedChannelsWithInfo(std::vector<std::pair<LogChannelPtr, LogChannelInfoPtr>>& out) const;
    LogChannelPtr distanceChannel() const;
    LogChannelPtr baseRateChannel() const;
    TimeValue basePeriod() const;

    // Adds a channel to the added list (nothing when it is there already);
    // in any case the host then rebuilds its channel lists.
    void addChannel(const LogChannelPtr& channel);
    // Marks the channel as having lost its source and takes it out of the
    // added list when it is there; then the host rebuilds its lists.
    void removeChannel(const LogChannelPtr& channel);

    // logInfo under the read lock.
    void infoLocked(LogInfo& info);
    LogDataSourceHost* host() const { return host_; }
    // The services the source was made with (the shared empty record when it
    // was given none), and their factory (null when there is none).
    const AnalysisServicesPtr& analysisServices() const { return services_; }
    MathChannelFactory* mathChannelFactory() const { return services_->mathChannels.get(); }
    // Whether the calling thread holds the write lock (the channels' lock
    // order check).
    bool writeLockHeldByCurrentThread() const { return lock_.writeHeldByCurrentThread(); }
    // The host's file name; empty without a host.
    korr::String hostFileName() const;

protected:
    ~LogDataSource() override;
    // The last reference went: every channel loses its source.
    void onLastRelease() override;

    // For the concrete sources, while they hold the write lock (inside open).
    korr::RwMutex& lock() { return lock_; }
    // Both default marker kind bytes.
    void setDefaultMarkerKindsLocked(std::uint8_t kind);
    // Takes the markers as the base's list and publishes them as the marker
    // snapshot.
    void publishMarkersLocked(LogMarkerList markers);
    // The post-open steps, run at the end of a concrete open on the copy of
    // the channel set: build the channel objects, rebuild the lists, rebuild
    // the laps from the markers.
    void finishOpen(ChannelsStateImpl& state);
    void buildChannels(ChannelsStateImpl& state);
    void rebuildLapsLocked();
    // When the loader's reopen flag is set, clears its ready flag (at once).
    void clearReadyOnReopen();
    void setGlobal() { isGlobal_ = true; }

private:
    void publishLapsLocked(LogDataLapList laps, TimeValue duration);
    void forEachChannel(const ChannelsState& state, const std::function<void(LogChannel&)>& f);

    LogDataSourceHost* const host_;
    const AnalysisServicesPtr services_;
    korr::AtomicRCPtr<LogDataLapInfo> lapInfo_;
    korr::AtomicRCPtr<LogDataMarkerInfo> markerInfo_;
    LogMarkerList markers_;
    std::atomic<std::uint8_t> lapSource_{0};
    std::uint8_t openedLapSource_ = 0;
    mutable korr::RwMutex lock_;
    bool deactivatable_ = true;
    bool retainStreams_ = true;
    std::atomic<bool> active_{true};
    std::atomic<bool> open_{false};
    bool isGlobal_ = false;
    bool openForUpdate_ = false;
    std::atomic<bool> reopen_{false};
    std::atomic<bool> ready_{false};
    korr::AtomicRCPtr<ChannelsStateImpl> channels_;
    std::atomic<bool> closed_{false};
    korr::String fileName_;
    std::atomic<ChannelProcessingQueue*> queue_{nullptr};
};

using LogDataSourcePtr = korr::RCPtr<LogDataSource>;

} // namespace lumo
