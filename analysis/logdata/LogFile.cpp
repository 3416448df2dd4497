#include "analysis/logdata/LogFile.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogDataSourceGlobal.h"
#include "analysis/logdata/LogDataSourceITLog.h"
#include "analysis/logdata/LogDataSourceQlo.h"
#include "analysis/logdata/LogDataSourceStf.h"
#include "analysis/logdata/LogFileAccessException.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logs/SampleBlock.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/Thread.h"
#include "core/units/UnitSystem.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace lumo {

const wchar_t kGlobalLayerPath[] = L"lumo:/global_layer";

LogDataSourcePtr createLogDataSource(LogFileKind kind, const korr::String& path,
                                     LogDataSourceHost* host)
{
    switch (kind) {
    case logkind::Stf:
    case logkind::StfBranded:
        return LogDataSourcePtr(new LogDataSourceStf(host));
    case logkind::Qlo:
    case logkind::NuvPcLog:
    case logkind::JevPcLog:
        return LogDataSourcePtr(new LogDataSourceQlo(host));
    case logkind::ItLog:
        return LogDataSourcePtr(new LogDataSourceITLog(host));
    default:
        throw korr::Exception(
            korr::String(korr::translate("Unrecognised file type for '%1'")).arg(path));
    }
}

// ---- The loader thread ----

class LogFile::Loader : public korr::Thread
{
public:
    explicit Loader(LogFile& file) : file_(file) {}
    ~Loader() override { stop(); }
    void requestStop() override
    {
        {
            korr::CriticalSection::ScopedLock lock(file_.lock_);
            file_.running_.store(false, std::memory_order_release);
        }
        file_.wake_.notify_all();
    }

protected:
    void run() override { file_.loaderMain(); }

private:
    LogFile& file_;
};

// ---- A channel as the track computations read it ----

class LogFile::ChannelReader : public TrackLogChannel
{
public:
    ChannelReader(const LogFile& file, LogChannelPtr channel)
        : file_(file), channel_(std::move(channel))
    {}

    std::int64_t sampleCount() const override
    {
        check();
        return static_cast<std::int64_t>(channel_->sampleCount());
    }

    std::int64_t firstSampleAtOrAfter(std::int64_t time) const override
    {
        LogDataSource& source = check();
        const std::int64_t count = static_cast<std::int64_t>(channel_->sampleCount());
        std::int64_t index = 0;
        if (!source.indexAtTime(channel_->index(), time, index))
            index = 0;
        index = std::clamp<std::int64_t>(index, 0, count);
        // The source's answer is where to start: step to the first sample
        // that is not before the time.
        while (index > 0 && timeAt(source, index - 1) >= time)
            --index;
        while (index < count && timeAt(source, index) < time)
            ++index;
        return index;
    }

    std::size_t readSamples(std::int64_t first, std::size_t count, std::int64_t* times,
                            double* values) const override
    {
        LogDataSource& source = check();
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
        const std::int64_t read = source.readSamples(channel_->index(), block, next);
        check();
        const std::size_t n =
            std::min<std::size_t>(count, static_cast<std::size_t>(std::max<std::int64_t>(read, 0)));
        for (std::size_t i = 0; i < n && i < block.decoded.size(); ++i) {
            const PackedValue& entry = block.decoded[i];
            std::uint64_t bits = 0;
            std::memcpy(&bits, entry.data() + 1, sizeof bits);
            values[i] = typedNumberToDouble(korr::TypedNumber(bits, entry[0]));
            times[i] = i < block.times.size() ? block.times[i] : 0;
        }
        return n;
    }

    std::optional<korr::units::LinearConversion>
    conversionTo(const korr::String& quantity, const korr::String& unit) const override
    {
        const LogChannelInfoPtr info = channel_->description();
        if (!info || info->unitForValues().isEmpty())
            return std::nullopt;
        try {
            const korr::units::UnitsModel& units = korr::units::UnitSystem::instance();
            korr::units::UnitRef from = info->unitForValues();
            if (from.quantity.empty())
                from.quantity = quantity;
            return units.findConversion(from, korr::units::UnitRef(unit, quantity));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

private:
    // The source while the log can be read; a log being changed throws.
    LogDataSource& check() const
    {
        LogDataSource* source = channel_->source();
        if (file_.isClosed() || !file_.running_.load(std::memory_order_acquire) ||
            channel_->isSourceGone() || !source)
            throw LogFileAccessException(korr::translate("The log file is being changed"));
        return *source;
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

LogFile::LogFile(korr::String path) : path_(std::move(path)), factory_(createLogDataSource)
{
    loadedSignal_.connect(this, &LogFile::onLoaded);
    channelsSignal_.connect(this, &LogFile::onChannelsChanged);
}

LogFile::~LogFile()
{
    abort();
    joinLoader();
}

void LogFile::setUpGlobalLayer()
{
    path_ = korr::String(kGlobalLayerPath);
}

bool LogFile::isGlobal() const
{
    return path_ == korr::String(kGlobalLayerPath);
}

void LogFile::load()
{
    if (loader_ || closed_.load(std::memory_order_acquire))
        return;
    loading_.store(true, std::memory_order_release);
    running_.store(true, std::memory_order_release);
    loader_ = std::make_unique<Loader>(*this);
    loader_->start();
}

void LogFile::abort()
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        running_.store(false, std::memory_order_release);
    }
    wake_.notify_all();
    const LogDataSourcePtr source = dataSource();
    if (!source)
        return;
    std::vector<LogChannelPtr> channels;
    if (const LogDataSource::ChannelsState state = source->channelsState())
        channels = state->all;
    for (const LogChannelPtr& channel : channels)
        channel->markSourceGone();
}

void LogFile::joinLoader()
{
    if (!loader_)
        return;
    loader_->join();
    loader_.reset();
}

void LogFile::close()
{
    if (closed_.exchange(true, std::memory_order_acq_rel))
        return;
    abort();
    joinLoader();
    loading_.store(false, std::memory_order_release);
    loaded_.store(false, std::memory_order_release);
    if (const LogDataSourcePtr source = dataSource())
        source->closeFile();
    events::LogClosed event;
    event.log = this;
    event.layer = layer();
    events_.send(event);
}

korr::String LogFile::errorText() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return error_;
}

korr::String LogFile::name() const
{
    if (isGlobal())
        return korr::translate("Global");
    return korr::fileName(path_);
}

void LogFile::setLayer(Layer* layer)
{
    layer_ = layer;
}

Layer* LogFile::layer() const
{
    return layer_.get();
}

void LogFile::loaderMain()
{
    korr::setCurrentThreadName(korr::String(L"LogFile Thread"));
    openSource();
    korr::postSignalToMainThread(loadedSignal_);
    for (;;) {
        LogDataRequest* request = nullptr;
        {
            std::unique_lock<korr::CriticalSection> lock(lock_);
            wake_.wait(lock, [this] {
                return !running_.load(std::memory_order_acquire) || pool_.waitingCount() != 0;
            });
            if (!running_.load(std::memory_order_acquire))
                return;
        }
        // The work of a request comes with the requests that need it; the
        // request is answered with the ranges it carries.
        while ((request = pool_.takeWaiting()) != nullptr)
            pool_.finish(request);
    }
}

void LogFile::openSource()
{
    korr::String error;
    bool opened = false;
    LogDataSourcePtr source;
    try {
        if (isGlobal()) {
            source = new LogDataSourceGlobal(this);
        } else {
            const LogFileKind kind = detectLogFileKind(path_);
            source = factory_(kind, path_, this);
        }
        {
            korr::CriticalSection::ScopedLock lock(lock_);
            source_ = source;
        }
        opened = source && source->openFile(path_, &error);
    } catch (const std::exception& e) {
        error = korr::String(e.what());
        opened = false;
    }
    if (!opened && error.empty())
        error = korr::String(korr::translate("Failed to open '%1'")).arg(path_);
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        error_ = opened ? korr::String() : error;
    }
    loaded_.store(opened, std::memory_order_release);
    loading_.store(false, std::memory_order_release);
}

void LogFile::onLoaded()
{
    if (closed_.load(std::memory_order_acquire))
        return;
    // The layer's lap range is known from now on.
    if (Layer* shown = layer())
        shown->refreshRange();
    events::LogLoaded event;
    event.success = isLoaded();
    event.error = errorText();
    event.log = this;
    event.layer = layer();
    event.firstLoad = true;
    events_.send(event);
}

void LogFile::onChannelsChanged()
{
    if (closed_.load(std::memory_order_acquire))
        return;
    events::ChannelsChanged event;
    event.log = this;
    events_.send(event);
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

LogDataSourcePtr LogFile::dataSource() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return source_;
}

LogChannelPtr LogFile::channelByName(const korr::String& name) const
{
    const LogDataSourcePtr source = dataSource();
    return source && isLoaded() ? source->channelByName(name) : LogChannelPtr();
}

LogChannelPtr LogFile::distanceLogChannel() const
{
    const LogDataSourcePtr source = dataSource();
    if (!source || !isLoaded())
        return LogChannelPtr();
    if (LogChannelPtr made = source->distanceChannel())
        return made;
    return source->channelByName(korr::String(L"Distance"));
}

TimeValue LogFile::duration() const
{
    const LogDataLapInfoPtr info = laps();
    return info ? info->duration : 0;
}

const TrackLogChannel* LogFile::readerFor(const LogChannelPtr& channel) const
{
    if (!channel)
        return nullptr;
    std::lock_guard guard(readersLock_);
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
    channelsChanged();
}

LogDataLapInfoPtr LogFile::lapInfo()
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return source_ ? source_->lapInfo() : LogDataLapInfoPtr();
}

void LogFile::channelsChanged()
{
    // The first channel set comes with the load itself.
    if (isLoaded())
        korr::postSignalToMainThread(channelsSignal_);
}

void LogFile::lapDataChanged()
{
    channelsChanged();
}

} // namespace lumo
