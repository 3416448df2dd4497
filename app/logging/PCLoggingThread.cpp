/*
 * Moves samples from per-channel queues into the log file on a worker thread. queueFor() creates
 * the queues, and run() repeatedly takes markers and new queues under the mutex, then writes
 * without holding it through writeSamples(), which opens a stream at a channel's first sample.
 * Chunks of samples are recycled through a lock-free pool. Start and end are reported to the
 * delegate by posted messages, tagged with a run number so that a message from an earlier log is
 * recognized.
 */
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
constexpr std::chrono::milliseconds kIdlePoll{50};

} // namespace

PCLogRaw PCLogRaw::byteSwapped() const
{
    // Reverses just the bytes in use: length 2 turns 0x1234 into 0x3412, and length 3 turns
    // 0x112233 into 0x332211. A length not listed returns a default PCLogRaw instead of the
    // original value.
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

PCLogChunkPool::~PCLogChunkPool()
{
    // Frees the pooled chunks alone; chunks still linked in a queue are deleted by that queue's
    // destructor.
    for (PCLogSampleChunk* c = top_.load(std::memory_order_acquire); c;) {
        PCLogSampleChunk* next = c->next.load(std::memory_order_relaxed);
        delete c;
        c = next;
    }
}

PCLogSampleChunk* PCLogChunkPool::take()
{
    PCLogSampleChunk* top = top_.load(std::memory_order_acquire);
    // A failed exchange reloads top, so the loop retries with the current head until it wins or
    // the pool is empty. Acquire pairs with the release in give(), which makes the chunk's next
    // link visible here.
    while (top &&
           !top_.compare_exchange_weak(top, top->next.load(std::memory_order_relaxed),
                                       std::memory_order_acquire, std::memory_order_acquire)) {
    }
    if (!top)
        return new PCLogSampleChunk;
    size_.fetch_sub(1, std::memory_order_relaxed);
    top->next.store(nullptr, std::memory_order_relaxed);
    return top;
}

void PCLogChunkPool::give(PCLogSampleChunk* chunk)
{
    // The test and the increment are separate steps, so kLimit is approximate when several threads
    // give chunks back at once.
    if (size_.load(std::memory_order_relaxed) >= kLimit) {
        delete chunk;
        return;
    }
    // Counted before the chunk is published; otherwise a take() that pops it at once could
    // subtract first and bring the count below zero.
    size_.fetch_add(1, std::memory_order_relaxed);
    PCLogSampleChunk* top = top_.load(std::memory_order_relaxed);
    do {
        chunk->next.store(top, std::memory_order_relaxed);
    } while (!top_.compare_exchange_weak(top, chunk, std::memory_order_release,
                                         std::memory_order_relaxed));
}

// Both ends start on one chunk. Members are initialized in declaration order, so tail_ has to be
// declared before head_.
PCLogSampleQueue::PCLogSampleQueue(const PCLogChannelKey& key, PCLogChunkPool& pool)
    : key_(key), tail_(pool.take()), head_(tail_), pool_(pool)
{}

PCLogSampleQueue::~PCLogSampleQueue()
{
    for (Chunk* c = head_; c;) {
        Chunk* next = c->next.load(std::memory_order_relaxed);
        delete c;
        c = next;
    }
}

void PCLogSampleQueue::grow()
{
    Chunk* c = pool_.take();
    // The release store publishes the chunk, with its next link already null, to the consuming
    // side; tail_ and tailCount_ move on afterwards.
    tail_->next.store(c, std::memory_order_release);
    tail_ = c;
    tailCount_ = 0;
}

PCLoggingThread::PCLoggingThread() = default;

PCLoggingThread::~PCLoggingThread()
{
    // Stopped here, before the members are destroyed, because run() uses them.
    stop();
}

void PCLoggingThread::start(PCLogWriter* writer, PCLoggingDelegate* delegate)
{
    stop();
    // Samples that came while the last worker ended belong to no log.
    discardQueued();
    writer_ = writer;
    delegate_ = delegate;
    // Raised before the thread starts, because run() copies the number first thing and its
    // messages carry that copy.
    ++run_;
    if (delegate_)
        delegate_->onStarting();
    korr::Thread::start();
}

PCLogSampleQueue* PCLoggingThread::queueFor(const PCLogChannelKey& key, std::uint32_t slot)
{
    PCLogSampleQueue* queue;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = queueIndex_.find(key);
        if (found != queueIndex_.end()) {
            queue = found->second;
        } else {
            queues_.push_back(std::make_unique<PCLogSampleQueue>(key, pool_));
            queue = queues_.back().get();
            queueIndex_.emplace(key, queue);
        }
    }
    // The slot table is a shortcut to the queue: slot 5 on a table of 2 grows it to 6, with null
    // in between. Slots from kSlotLimit up are not entered, which bounds the table. The pointers
    // stay valid as queues_ grows, since it holds the queues by unique_ptr.
    if (slot < kSlotLimit) {
        if (slot >= bySlot_.size())
            bySlot_.resize(slot + 1, nullptr);
        bySlot_[slot] = queue;
    }
    return queue;
}

void PCLoggingThread::wakeForData()
{
    dataPending_.store(true, std::memory_order_relaxed);
    // Taking the mutex first means the worker either sees the flag or
    // already waits.
    {
        std::lock_guard<std::mutex> lock(mutex_);
    }
    wake_.notify_one();
}

void PCLoggingThread::setChannel(const PCLogChannelEntry& entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (PCLogChannelEntry& e : channels_) {
        if (e.key == entry.key) {
            // streamFor() reads the entry when it creates a stream, so a change made after that
            // applies from the next log.
            e = entry;
            return;
        }
    }
    channels_.push_back(entry);
}

void PCLoggingThread::addMarker(const PCLogMarker& marker)
{
    // The node is reused or allocated on this private list and then spliced in, so no allocation
    // happens while the mutex is held.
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
    // The flag is cleared first: a worker woken before that would find itself still running and
    // wait again. The empty lock in requestStop() keeps the notification from falling between the
    // worker's test and its sleep.
    clearRunFlag();
    requestStop();
}

std::uint32_t PCLoggingThread::queueLength() const
{
    std::uint64_t total = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& q : queues_)
        total += q->length();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
}

void PCLoggingThread::onStarted(std::uint64_t run)
{
    if (run == run_ && delegate_)
        delegate_->onStarted();
}

void PCLoggingThread::onFinished(std::uint64_t run, const korr::String& error)
{
    // Without this test a late message would clear the run flag of the log that has started since.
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
        for (bool last = false; !last;) {
            bool pending;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                freeMarkers_.splice(freeMarkers_.end(), markers);
                // While samples keep coming, batches are taken at most every
                // kBatchInterval, so that each stream's samples are written
                // in large pieces. A stop request ends the pause.
                wake_.wait_until(lock, nextBatch, [this] { return !isRunning(); });
                // Idle: a producer wakes the worker with its first sample.
                // The flag may be seen late (it is set after the sample is
                // published, without a fence), so the worker also looks
                // every kIdlePoll.
                if (isRunning() && !dataPending_.load(std::memory_order_relaxed) &&
                    pendingMarkers_.empty()) {
                    wake_.wait_for(lock, kIdlePoll, [this] {
                        return !isRunning() || dataPending_.load(std::memory_order_relaxed) ||
                               !pendingMarkers_.empty();
                    });
                }
                // The pass after the run flag was cleared takes everything
                // pushed before and is the last.
                last = !isRunning();
                markers.splice(markers.end(), pendingMarkers_);
                // Cleared before the queues are drained: a sample pushed during the drain sets the
                // flag again, whereas clearing it afterwards could erase that signal.
                pending = dataPending_.exchange(false, std::memory_order_relaxed);
                adoptQueues();
            }
            for (const PCLogMarker& m : markers)
                writer_->addMarker(m);
            if (pending && batchHook_)
                batchHook_();
            // Only a pass that wrote something sets the pause. After an empty pass nextBatch has
            // already gone by and the idle wait does the waiting.
            if (writeSamples() != 0)
                nextBatch = std::chrono::steady_clock::now() + kBatchInterval;
        }
    } catch (const korr::Exception& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = korr::String(std::string(e.what()));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        freeMarkers_.splice(freeMarkers_.end(), markers);
        // Picks up queues created since the last pass, so that the discard below reaches them too.
        // It also runs after a normal end and drops samples pushed after the final pass.
        adoptQueues();
    }
    // After a failure what is queued is not written to this file.
    for (PCLogSampleQueue* q : sorted_)
        q->discard();
    logHistograms();
    // The states point at the writer's channels and hold this log's times and histograms, so they
    // go once the histograms are logged and before the owner hears of the end.
    streams_.clear();

    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, run, error] {
        if (PCLoggingThread* t = self.get())
            t->onFinished(run, error);
    }));
}

// Call with mutex_ held. Because queues are only ever appended, the size of sorted_ tells how many
// are already known: with 3 known of 5, indices 3 and 4 are added. Sorting makes the writing order
// follow the keys and not the order of arrival.
void PCLoggingThread::adoptQueues()
{
    if (sorted_.size() == queues_.size())
        return;
    for (std::size_t i = sorted_.size(); i < queues_.size(); ++i)
        sorted_.push_back(queues_[i].get());
    std::sort(
        sorted_.begin(), sorted_.end(),
        [](const PCLogSampleQueue* a, const PCLogSampleQueue* b) { return a->key() < b->key(); });
}

void PCLoggingThread::discardQueued()
{
    std::lock_guard<std::mutex> lock(mutex_);
    adoptQueues();
    for (PCLogSampleQueue* q : sorted_)
        q->discard();
}

std::uint64_t PCLoggingThread::writeSamples()
{
    std::uint64_t total = 0;
    for (PCLogSampleQueue* queue : sorted_) {
        PCLoggingChannelState* rec = nullptr;
        total += queue->take([&](const PCLogSample* samples, std::size_t n) {
            // Looked up at the first block, so an empty queue creates no stream. The pointer
            // serves this queue alone, as a new stream for another key may move the states.
            if (!rec)
                rec = &streamFor(queue->key(), samples[0].raw.length);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t t = samples[i].time;
                // Stamps 1000, 1020, 1015, 1035 count as steps of 20, 0 and 20: a step back counts
                // as 0 and becomes the new base. Steps above 100000 are capped.
                std::uint64_t d = 0;
                if (t > rec->lastTime)
                    d = std::min<std::uint64_t>(t - rec->lastTime, 100000);
                rec->lastTime = t;
                rec->histogram.add(d);
            }
            // The stream's value size counts: the raw word holds zeros
            // beyond the sample's own length, and a longer sample is cut.
            if (rec->writer->isOpen() &&
                !rec->writer->writeSamples(n, &samples[0].time, &samples[0].raw.value,
                                           sizeof(PCLogSample))) {
                korr::String text = writer_->lastErrorText();
                if (text.empty())
                    text = korr::translate("Write failure");
                throw korr::Exception(text);
            }
        });
    }
    return total;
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
    // The sample length stands in as the type code unless the channel's entry names one: a 2-byte
    // sample with typeCode 0 gets code 2.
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
    // Inserting at the lower bound keeps streams_ sorted, which the search above depends on. The
    // old iterator is invalid after the insert, hence the reassignment.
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
