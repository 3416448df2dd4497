/*
 * Moves serial data between the owner's queues and a device that a worker thread drives. The
 * owner's methods change shared state under lock_ and wake the worker, which picks the changes up
 * at the top of its next round. Received chunks go into received_ and are announced by dataReady;
 * finished or failed writes are announced by written. close has to end the thread before the
 * device or the owner goes away.
 */
#include "core/ports/SerialPortAsync.h"

#include "core/ports/SerialLine.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/SignalProxy.h"
#include "platform/serial/SerialDevice.h"

namespace korr {

namespace ps = platform::serial;

// --- SerialReceiveQueue ----------------------------------------------------

bool SerialReceiveQueue::push(std::vector<std::uint8_t> bytes, CommsErrors error)
{
    if (entries_.size() > kLimit)
        return false;
    // With 4096 entries waiting, the next push adds the overrun entry as number 4097, and later
    // pushes answer false. Taking one entry makes room for another overrun entry only; a chunk
    // fits again after two.
    if (entries_.size() == kLimit) {
        entries_.push_back({{}, ErrorOverrun});
        return true;
    }
    entries_.push_back({std::move(bytes), error});
    return true;
}

SerialReceiveQueue::Entry SerialReceiveQueue::take()
{
    if (entries_.empty())
        return {};
    Entry e = std::move(entries_.front());
    entries_.pop_front();
    return e;
}

// --- the worker ------------------------------------------------------------

struct SerialPortAsync::Worker
{
    explicit Worker(SerialPortAsync& owner) : owner(owner) {}

    SerialPortAsync& owner;
    ps::Device device;
    ps::Waker waker;
    std::thread thread;

    // Shared with the owner, under its lock.
    std::deque<std::vector<std::uint8_t>> outgoing;
    // Holds just the latest request: a second one before the worker's next round replaces the
    // first.
    std::optional<SerialPortBase::Settings> settings;
    bool cancel = false;
    bool stop = false;

    void run();
    void queue(std::vector<std::uint8_t> bytes, CommsErrors error)
    {
        bool pushed;
        {
            // Released before the signal is posted, so the lock is held for the push alone.
            std::lock_guard<std::mutex> guard(owner.lock_);
            pushed = owner.received_.push(std::move(bytes), error);
        }
        if (pushed)
            postSignalToMainThread(owner.dataReady);
    }
    void report(unsigned count, CommsErrors error)
    {
        SignalProxy<unsigned, SerialPortError>(owner.written)(count, error);
    }
};

// Each round takes over the owner's requests under the lock, then does device work without it, so
// the owner's calls do not wait for I/O. `current`, `offset`, `writing` and `reading` belong to
// this thread alone.
void SerialPortAsync::Worker::run()
{
    std::vector<std::uint8_t> current;
    bool writing = false;
    std::size_t offset = 0;
    bool reading = true;
    std::vector<std::uint8_t> chunk(SerialReceiveQueue::kChunkSize);

    for (;;) {
        std::optional<SerialPortBase::Settings> apply;
        {
            std::lock_guard<std::mutex> guard(owner.lock_);
            if (stop)
                return;
            // Handled before the next buffer is fetched, so a write queued after cancelPending
            // survives. Setting `reading` also resumes reading on a line that had failed.
            if (cancel) {
                cancel = false;
                writing = false;
                current.clear();
                reading = true;
            }
            apply.swap(settings);
            if (!writing && !outgoing.empty()) {
                current = std::move(outgoing.front());
                outgoing.pop_front();
                writing = true;
                offset = 0;
            }
        }
        if (apply)
            serialline::configure(device, *apply);
        // Checked before waiting, so an empty buffer completes at once with a count of 0. A
        // 3000-byte buffer sent as 1000 and 2000 is reported here, once, as 3000.
        if (writing && offset == current.size()) {
            writing = false;
            report(static_cast<unsigned>(current.size()), ErrorNone);
            continue;
        }

        const unsigned found = device.wait(reading, writing, &waker, -1);
        if (found & ps::kWoken) {
            // Cleared before the requests are read again. The owner sets its request before
            // waking, so a wake that comes after this line ends the next wait instead of getting
            // lost.
            waker.clear();
            continue;
        }
        if (found & ps::kWaitFailed) {
            // Switching the direction off makes the failure be reported once, not on every round.
            if (reading) {
                reading = false;
                queue({}, ErrorIo);
            }
            if (writing) {
                writing = false;
                report(static_cast<unsigned>(offset), ErrorIo);
            }
            continue;
        }
        if (found & ps::kReadable) {
            const long n = device.read(chunk.data(), chunk.size(), 0);
            if (n > 0) {
                queue(std::vector<std::uint8_t>(chunk.begin(), chunk.begin() + n), ErrorNone);
            } else {
                // A readable line that gives nothing has hung up.
                reading = false;
                queue({}, ErrorIo);
            }
        }
        if ((found & ps::kWritable) && writing) {
            const long n = device.write(current.data() + offset, current.size() - offset, 0);
            if (n < 0) {
                writing = false;
                report(static_cast<unsigned>(offset), ErrorIo);
            } else {
                // A partial write only moves the offset; the rest goes out in later rounds.
                offset += static_cast<std::size_t>(n);
            }
        }
    }
}

// --- SerialPortAsync -------------------------------------------------------

SerialPortAsync::SerialPortAsync() = default;

SerialPortAsync::~SerialPortAsync()
{
    // The worker holds a reference to this object, so it must be joined before the members are
    // destroyed.
    close();
}

CommsErrors SerialPortAsync::open(const std::string& device,
                                  const SerialPortBase::Settings& settings)
{
    close();
    auto worker = std::make_unique<Worker>(*this);
    // Without a valid waker the worker could not be told to stop, so this counts as a failed open.
    if (worker->device.open(device) != ps::OpenResult::Ok || !worker->waker.isValid())
        return ErrorInvalidPort;
    if (serialline::configure(worker->device, settings) != ErrorNone) {
        worker->device.close();
        return ErrorInvalidSettings;
    }
    Worker* w = worker.get();
    // The thread may run before worker_ is set: it uses its own Worker, whose address stays the
    // same when the unique_ptr is moved.
    w->thread = std::thread([w] { w->run(); });
    std::lock_guard<std::mutex> guard(lock_);
    worker_ = std::move(worker);
    return ErrorNone;
}

bool SerialPortAsync::isOpen() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return worker_ != nullptr;
}

void SerialPortAsync::close()
{
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!worker_)
            return;
        worker_->stop = true;
        worker_->waker.wake();
        // Taken out under the lock but joined after it, because the worker needs lock_ to see
        // `stop`; joining inside would deadlock.
        worker = std::move(worker_);
    }
    if (worker->thread.joinable())
        worker->thread.join();
    worker->device.close();
}

void SerialPortAsync::setSettings(const SerialPortBase::Settings& settings)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!worker_)
        return;
    worker_->settings = settings;
    worker_->waker.wake();
}

void SerialPortAsync::cancelPending()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!worker_)
        return;
    // The queue can be emptied here, but the buffer being written is the worker's own, so that one
    // is given up through the flag.
    worker_->outgoing.clear();
    worker_->cancel = true;
    worker_->waker.wake();
}

void SerialPortAsync::write(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard<std::mutex> guard(lock_);
    // On a closed port the bytes are dropped and `written` is not emitted.
    if (!worker_)
        return;
    worker_->outgoing.push_back(bytes);
    worker_->waker.wake();
}

// Needs no open port: entries queued before close can still be taken.
SerialPortAsync::Received SerialPortAsync::takeReceived()
{
    std::lock_guard<std::mutex> guard(lock_);
    return received_.take();
}

} // namespace korr
