/*
 * Lets tests run the LogDataSource base class without a log file. A test fills the public fields
 * of FakeSource and opens it; open() publishes the markers and hands over to the base's
 * finishOpen(), while logInfo(), channelInfo() and mathDefinition() answer from the same fields.
 * RecordingHost keeps the names of the notifications it gets in order, and FakeMathFactory, passed
 * in through servicesWith(), makes math channels that count calls. The counters are mostly atomic
 * so that they can be read while other threads work, but the call list and the fields of
 * FakeSource have no lock.
 */
#pragma once
// A data source over descriptions and markers held in memory, and a host
// that records what it is told: for the tests of the data source base.
#include "analysis/logdata/AnalysisServices.h"
#include "analysis/logdata/ChannelProcessingQueue.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/MathChannelFactory.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumo::test {

// Several notifications go into one list, so a test can check their order as well as their number.
// The lap information and the file name are plain answers and leave no entry.
class RecordingHost : public LogDataSourceHost
{
public:
    void requestChannelRebuild() override { record("rebuild"); }
    void channelChanged(LogChannel*) override { record("channelChanged"); }
    void baseUnitsChanged() override { record("baseUnitsChanged"); }
    void limitsChanged() override { record("limitsChanged"); }
    void peakDataChanged(LogChannel*) override { record("peakDataChanged"); }
    LogDataLapInfoPtr lapInfo() override { return laps; }
    void fileName(korr::String& name) override { name = "host.log"; }
    // The empty pointer means that this host has no Vdf to offer for any identity.
    std::shared_ptr<vellora::Vdf> openVdf(const vellora::EcuIdentity&) override { return {}; }
    void markersChanged() override { record("markers"); }
    void channelsChanged() override { record("channels"); }
    void sourceOpened() override { record("opened"); }
    void lapDataChanged() override
    {
        // The count goes up even when recording is off. A test in which several threads change
        // laps can clear the flag and rely on this number, without touching the unguarded list.
        lapNotifications.fetch_add(1);
        record("laps");
    }

    // Only the thread that drives the source records calls.
    void record(const char* what)
    {
        if (recording)
            calls.emplace_back(what);
    }

    // This is a plain bool that record() reads without a lock, so change it only while no other
    // thread notifies the host.
    bool recording = true;
    std::vector<std::string> calls;
    std::atomic<int> lapNotifications{0};
    // It is null until a test sets it, and lapInfo() then reports that there is no lap
    // information.
    LogDataLapInfoPtr laps;
};

// A processing queue whose workers do nothing: the tests of the base see
// no background statistics unless they ask for them.
inline ChannelProcessingQueue& quietQueue()
{
    // The queue is made on first use and shared by every source in the test program that asks for
    // it. As a static it lives until the program ends, so it outlasts the sources that point to
    // it.
    static ChannelProcessingQueue queue(1, [](const LimitThreadTask&, const std::atomic<bool>&) {});
    return queue;
}

// A math channel stand-in: it waits for its data (dirty) unless told
// otherwise and counts the changed channels it is offered.
class FakeMathChannel : public LogChannel
{
public:
    FakeMathChannel(LogChannelInfoPtr description, LogDataSource* source)
        : LogChannel(std::move(description), source)
    {}
    bool isDirty() override { return dirty.load(); }
    bool channelChanged(LogChannel* changed) override
    {
        // A call with null is not counted, so offers is the number of real channels offered.
        if (changed)
            offers.fetch_add(1);
        return false;
    }
    void setLayers(const std::vector<LayerEntry>& layers, std::int32_t alignment) override
    {
        layerCount = layers.size();
        layerAlignment = alignment;
        // The call counter goes up last. A thread that waits for it to rise then finds the layer
        // count and alignment of that call, or of a later one, already stored.
        layerCalls.fetch_add(1);
    }
    std::atomic<bool> dirty{true};
    std::atomic<int> offers{0};
    std::atomic<int> layerCalls{0};
    std::atomic<std::size_t> layerCount{0};
    std::atomic<std::int32_t> layerAlignment{0};
};

// A math library stand-in: its math channels are FakeMathChannels on their
// description; a script naming "layer" reads layers, one naming "error"
// does not compile. It counts what it is asked.
class FakeMathFactory : public MathChannelFactory
{
public:
    LogChannelPtr makeMathChannel(const LogChannelInfoPtr& description,
                                  LogDataSource& source) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto* math = new FakeMathChannel(description, &source);
        // The flag is copied once, when the channel is made. Changing madeDirty later affects only
        // channels made afterwards; for an existing one, set its own dirty flag.
        math->dirty = madeDirty.load();
        LogChannelPtr channel(math);
        // This keeps a reference, so a test can still look at the channel after the source has
        // dropped it.
        made.push_back(channel);
        return channel;
    }
    bool isDerivedDescription(const LogChannelInfo& description) const override
    {
        // A test gets a derived channel by setting the base channel of a description to exactly
        // this word.
        return description.baseChannel == korr::String("derived");
    }
    LogChannelPtr makeDerivedChannel(const LogChannelInfoPtr& description,
                                     LogDataSource& source) override
    {
        return LogChannelPtr(new LogChannel(description, &source));
    }
    void buildAdjustmentScript(LogChannelInfo& description) override
    {
        // A channel named "RPM" gets the script "adjusted(RPM)". The old script is not used, so a
        // second call gives the same result.
        description.script = "adjusted(" + description.name + ")";
    }
    bool usesLayers(const LogChannelInfo& description, const Library*) override
    {
        // The word may stand anywhere in the script, also inside a longer name.
        return description.script.find(korr::String("layer")) != korr::String::npos;
    }
    bool applyDescription(LogChannel& channel, const LogChannelInfoPtr& description) override
    {
        const LogChannelInfoPtr current = channel.description();
        // Only the script and the name are compared. A description that differs in some other
        // field, such as its rate, counts as unchanged: the channel keeps its current one and the
        // result is false.
        if (current && current->script == description->script && current->name == description->name)
            return false;
        channel.setDescription(description);
        return true;
    }
    void compile(LogChannel&) override { compiles.fetch_add(1); }
    void setAlignment(LogChannel&, std::int32_t) override {}
    void clearProgram(LogChannel&) override { cleared.fetch_add(1); }

    std::atomic<bool> madeDirty{true};
    std::mutex mutex;
    // makeMathChannel() adds to this under the mutex, so take the mutex to read it while a source
    // may still be making channels.
    std::vector<LogChannelPtr> made;
    std::atomic<int> compiles{0};
    std::atomic<int> cleared{0};
};

// An analysis services record whose factory is `factory` (no math
// functions).
inline AnalysisServicesPtr servicesWith(std::shared_ptr<MathChannelFactory> factory)
{
    // Only the factory is set; the other members keep their defaults.
    auto services = std::make_shared<AnalysisServices>();
    services->mathChannels = std::move(factory);
    return services;
}

class FakeSource : public LogDataSource
{
public:
    explicit FakeSource(LogDataSourceHost* host, AnalysisServicesPtr services = nullptr)
        : LogDataSource(host, std::move(services))
    {
        // The queue is set in the constructor, before a test can open the source, so no open runs
        // with another queue unless the test sets one.
        setProcessingQueue(&quietQueue());
    }

    // What the file holds.
    std::vector<LogChannelInfoPtr> descriptions;
    std::vector<LogChannelInfoPtr> mathDefinitions;
    LogMarkerList fileMarkers;
    TimeValue duration = 0;
    std::uint8_t fileLapSource = 32;
    // When openThrows is also set, the exception wins, because open() checks it first.
    bool openResult = true;
    bool openThrows = false;
    int opens = 0;
    int closes = 0;
    std::vector<bool> activeCalls;

    bool isStreamed() override { return false; }
    void comment(korr::String& out) override { out.clear(); }
    void notes(korr::String& out) override { out = notesText; }
    void setComment(const korr::String&) override {}
    void setNotes(const korr::String& text) override { notesText = text; }
    void setLoggerVersion(const korr::String&) override {}
    void setLoggerSerial(const korr::String&) override {}
    bool saveAs(korr::String* error, const korr::String& fileName) override
    {
        savedAs = fileName;
        // The text is set although the save succeeds, so a test can see that its string reached
        // this call. Nothing is written to disk; only the name is kept.
        if (error)
            *error = "saved";
        return true;
    }
    void storeChannelInfo(const LogChannelInfoPtr&) override {}
    std::int64_t readSamples(std::int32_t, SampleBlock&, std::int64_t& nextIndex) override
    {
        // No samples are ever delivered here. Tests that need values override this, or use another
        // source.
        nextIndex = 0;
        return 0;
    }
    bool indexAtTime(std::int32_t, TimeValue, std::int64_t& index) override
    {
        index = 0;
        // The index is 0 for any time, and only an open source reports it as found.
        return isOpen();
    }
    void timeAtIndex(TimeValue& time, std::int32_t, std::int64_t) override { time = 0; }
    bool knownBounds(LogChannel*, std::int64_t*, std::int64_t*) override { return false; }
    void channelEndTime(TimeValue& time, LogChannel*) override { time = duration; }
    bool exportToStf(stf::File&) override { return false; }
    void loggerSetup(korr::RCPtr<LoggerSetup>&) override {}
    bool exportRange(const LogExportRequest&, const ExportProgress&,
                     std::atomic<std::uint8_t>*) override
    {
        return false;
    }
    void defaultExtension(korr::String& out) override { out = ".fake"; }
    bool open(const korr::String&, korr::String* error, ChannelsStateImpl& state) override
    {
        // Attempts are counted before the failure checks, so a failed or throwing open counts too.
        ++opens;
        if (openThrows)
            throw std::runtime_error("unreadable");
        if (!openResult) {
            if (error)
                *error = "cannot open";
            return false;
        }
        setDefaultMarkerKindsLocked(fileLapSource);
        // A copy is sorted and then moved away. The test's own list keeps its order, and a second
        // open starts from the same markers.
        LogMarkerList markers = fileMarkers;
        sortMarkers(markers);
        publishMarkersLocked(std::move(markers));
        finishOpen(state);
        return true;
    }
    void close() override { ++closes; }
    void logInfo(LogInfo& info) override
    {
        info.channelCount = static_cast<std::int32_t>(descriptions.size());
        info.mathDefinitionCount = static_cast<std::int32_t>(mathDefinitions.size());
        info.duration = duration;
        info.lapSource = lapSource();
    }
    void channelInfo(LogChannelInfoPtr& out, std::int32_t index) override
    {
        // at() throws std::out_of_range for a bad index. A negative one becomes a huge unsigned
        // number in the cast and throws as well.
        out = descriptions.at(static_cast<std::size_t>(index));
    }
    void mathDefinition(LogChannelInfoPtr& out, std::int32_t index) override
    {
        out = mathDefinitions.at(static_cast<std::size_t>(index));
    }
    void activeChanged(bool active) override { activeCalls.push_back(active); }

    korr::String notesText;
    korr::String savedAs;

protected:
    // It is protected so that a derived source can be destroyed while tests cannot put a
    // FakeSource on the stack or delete it directly.
    ~FakeSource() override = default;
};

// A description of a data channel with samples at a fixed period.
inline LogChannelInfoPtr fixedChannel(const char* name, std::int64_t periodMs,
                                      std::uint64_t samples = 100)
{
    LogChannelInfoPtr d = LogChannelInfo::create();
    d->name = korr::String(name);
    // The length in time follows from both numbers: the default 100 samples at 10 ms cover one
    // second.
    d->setRate(LogRate::fromMilliseconds(periodMs));
    d->setSampleCount(samples);
    return d;
}

} // namespace lumo::test
