#include "app/logging/PCLoggingThread.h"

#include "analysis/logs/QloChannelInfo.h"
#include "app/logging/PCLoggingDelegate.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace txcore {

namespace {

constexpr std::chrono::milliseconds kBatchInterval{10};

} // namespace

PCLogRaw PCLogRaw::byteSwapped() const
{
    PCLogRaw out;
    switch (length) {
    case 0:
    case 1:
        return *this;
    case 2:
    case 3:
    case 4:
    case 8:
        out.length = length;
        for (unsigned i = 0; i < length; ++i)
            out.value |= ((value >> (8 * i)) & 0xFF) << (8 * (length - 1 - i));
        return out;
    default:
        return out;
    }
}

PCLoggingThread::PCLoggingThread() = default;

PCLoggingThread::~PCLoggingThread()
{
    stop();
}

void PCLoggingThread::start(PCLogWriter* writer, PCLoggingDelegate* delegate)
{
    stop();
    writer_ = writer;
    delegate_ = delegate;
    ++run_;
    if (delegate_)
        delegate_->onStarting();
    korr::Thread::start();
}

void PCLoggingThread::pushSample(const PCLogChannelKey& key, const PCLogSample& sample,
                                 std::uint32_t slot)
{
    if (!isRunning())
        return;
    lastSampleTime_.store(sample.time * 1000, std::memory_order_relaxed);
    bool wasPending;
    {
        std::lock_guard<QueueLock> lock(queueLock_);
        front_.push(key, sample, slot);
        ++added_;
        wasPending = dataPending_;
        dataPending_ = true;
    }
    // A worker that waits has seen no pending data; once woken it takes
    // everything queued until it swaps. Taking the mutex first means the
    // worker either saw the flag or already waits.
    if (!wasPending) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
        }
        wake_.notify_one();
    }
}

void PCLoggingThread::setChannel(const PCLogChannelEntry& entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (PCLogChannelEntry& e : channels_) {
        if (e.key == entry.key) {
            e = entry;
            return;
        }
    }
    channels_.push_back(entry);
}

void PCLoggingThread::addMarker(const PCLogMarker& marker)
{
    std::list<PCLogMarker> node;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!freeMarkers_.empty())
            node.splice(node.begin(), freeMarkers_, freeMarkers_.begin());
    }
    if (node.empty())
        node.emplace_back();
    node.front() = marker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pendingMarkers_.splice(pendingMarkers_.end(), node);
    }
    wake_.notify_one();
}

void PCLoggingThread::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
    }
    wake_.notify_all();
}

void PCLoggingThread::requestFinish()
{
    clearRunFlag();
    requestStop();
}

std::uint32_t PCLoggingThread::queueLength() const
{
    std::uint32_t added;
    {
        std::lock_guard<QueueLock> lock(queueLock_);
        added = added_;
    }
    return queued_.load(std::memory_order_relaxed) + added;
}

void PCLoggingThread::onStarted(std::uint64_t run)
{
    if (run == run_ && delegate_)
        delegate_->onStarted();
}

void PCLoggingThread::onFinished(std::uint64_t run, const korr::String& error)
{
    if (run != run_)
        return; // a later log runs now
    clearRunFlag();
    requestStop();
    join();
    if (delegate_)
        delegate_->onStopped(error);
}

void PCLoggingThread::run()
{
    korr::GuardedPtr<PCLoggingThread> self(this);
    const std::uint64_t run = run_;
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, run] {
        if (PCLoggingThread* t = self.get())
            t->onStarted(run);
    }));

    korr::String error;
    std::list<PCLogMarker> markers;
    auto nextBatch = std::chrono::steady_clock::now();
    try {
        for (;;) {
            bool pending;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                freeMarkers_.splice(freeMarkers_.end(), markers);
                // While samples keep coming, batches are taken at most every
                // kBatchInterval: a swap for every few samples would have the
                // producers contend for the lock with the worker. A stop
                // request ends the pause.
                wake_.wait_until(lock, nextBatch, [this] { return !isRunning(); });
                auto dataPending = [this] {
                    std::lock_guard<QueueLock> queue(queueLock_);
                    return dataPending_;
                };
                while (!dataPending() && pendingMarkers_.empty()) {
                    if (!isRunning())
                        break;
                    wake_.wait(lock);
                }
                markers.splice(markers.end(), pendingMarkers_);
                {
                    std::lock_guard<QueueLock> queue(queueLock_);
                    if (!dataPending_ && markers.empty())
                        break;
                    std::swap(front_, back_);
                    queued_.store(added_, std::memory_order_relaxed);
                    added_ = 0;
                    pending = dataPending_;
                    dataPending_ = false;
                }
            }
            for (const PCLogMarker& m : markers)
                writer_->addMarker(m);
            if (pending) {
                nextBatch = std::chrono::steady_clock::now() + kBatchInterval;
                if (batchHook_)
                    batchHook_();
                writeSamples(back_);
            }
        }
    } catch (const korr::Exception& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = korr::String(std::string(e.what()));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        freeMarkers_.splice(freeMarkers_.end(), markers);
    }
    queued_.store(0, std::memory_order_relaxed);
    logHistograms();
    streams_.clear();

    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, run, error] {
        if (PCLoggingThread* t = self.get())
            t->onFinished(run, error);
    }));
}

void PCLoggingThread::writeSamples(SampleMap& back)
{
    std::sort(
        back.filled.begin(), back.filled.end(),
        [](const SampleMap::Entry* a, const SampleMap::Entry* b) { return a->first < b->first; });
    for (SampleMap::Entry* entry : back.filled) {
        const PCLogChannelKey& key = entry->first;
        std::vector<PCLogSample>& samples = entry->second;
        if (samples.empty())
            continue;
        PCLoggingChannelState& rec = streamFor(key, samples.front().raw.length);
        const bool open = rec.writer->isOpen();
        for (const PCLogSample& s : samples) {
            std::uint64_t d = 0;
            if (s.time > rec.lastTime)
                d = std::min<std::uint64_t>(s.time - rec.lastTime, 100000);
            rec.lastTime = s.time;
            rec.histogram.add(d);
        }
        // The stream's value size counts: the raw word holds zeros beyond
        // the sample's own length, and a longer sample is cut.
        if (open && !rec.writer->writeSamples(samples.size(), &samples.front().time,
                                              &samples.front().raw.value, sizeof(PCLogSample))) {
            korr::String text = writer_->lastErrorText();
            if (text.empty())
                text = korr::translate("Write failure");
            throw korr::Exception(text);
        }
        queued_.fetch_sub(static_cast<std::uint32_t>(samples.size()), std::memory_order_relaxed);
        samples.clear();
    }
    back.filled.clear();
}

PCLoggingChannelState& PCLoggingThread::streamFor(const PCLogChannelKey& key,
                                                  std::uint32_t sampleLength)
{
    auto at = std::lower_bound(
        streams_.begin(), streams_.end(), key,
        [](const PCLoggingChannelState& s, const PCLogChannelKey& k) { return s.key < k; });
    if (at != streams_.end() && at->key == key)
        return *at;

    PCLogStreamHeader header;
    header.valueTypeCode = sampleLength;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const PCLogChannelEntry& e : channels_) {
            if (e.key == key) {
                header.description = e.description;
                if (e.typeCode != 0)
                    header.valueTypeCode = e.typeCode;
                break;
            }
        }
    }
    header.tick = korr::RationalU64{1, 1000};
    header.offsetWidth = 255;
    const std::size_t index = writer_->addChannel(header);
    at = streams_.insert(at, PCLoggingChannelState(key, &writer_->channel(index)));

    at->name = korr::String("Stream %0").arg(static_cast<unsigned>(streams_.size()));
    if (!header.description.empty()) {
        try {
            lumo::QloChannelInfo info;
            info.fromXml(header.description);
            if (!info.sourceName.empty())
                at->name = info.sourceName;
        } catch (const std::exception&) {
            // A description that is no channel element keeps the stream's number.
        }
    }
    return *at;
}

void PCLoggingThread::logHistograms()
{
    korr::logging::Logger* log = korr::logging::globalLogger();
    if (!log)
        return;
    for (const PCLoggingChannelState& s : streams_)
        log->writeInfo(s.name, korr::String(" rate histogram: ") + s.histogram.format());
    log->flush();
}

} // namespace txcore
