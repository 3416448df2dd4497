#pragma once
// korr::sdlm::Comms: one capture of a serial telemetry stream. The reader
// thread (run) opens the port through the factory, reads what arrives (one
// byte waited for, then whatever else is pending), cuts it into frames and
// queues them; the main thread takes the queued frames (takeReady) and gives
// their nodes back (giveBack), so that a steady stream allocates nothing
// once the first frames went round. framesReady is posted to the main thread
// when the queue turns from empty to not empty: one post per burst.
//
// The queue holds at most kMaxReady frames: while the main thread does not
// take them, further frames are dropped and counted (dropped()), so a
// stalled main thread cannot make the reader eat the memory.
//
// run throws std::runtime_error "Failed to open port" when the factory
// gives no port and "Fatal port error" for a read status with any bit of
// 0x7E000000; a time-out just reads again. requestStop ends the wait of the
// current read and the loop. The lists are guarded by one mutex; run on one
// thread, the rest on the main thread.
#include "app/telemetry_logger/FrameDecoder.h"
#include "app/telemetry_logger/LoggerSetup.h"
#include "core/foundation/signals/Signal.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace korr {
class PortBase;
}

namespace korr::sdlm {

struct Frame;

class Comms
{
public:
    static constexpr std::size_t kMaxReady = 4096;
    using PortFactory = std::function<std::shared_ptr<PortBase>(const PortSetup&)>;

    Comms(PortFactory factory, const Setup& setup);
    ~Comms();

    void run();
    void requestStop() { running_.store(false, std::memory_order_release); }
    bool runFlag() const { return running_.load(std::memory_order_acquire); }

    // The queued frames, in order; the queue is empty afterwards.
    std::list<Frame> takeReady();
    // Nodes of taken frames, for the next frames.
    void giveBack(std::list<Frame>&& nodes);
    std::size_t dropped() const;

    // Posted to the main thread; never emitted on the reader thread.
    Signal0 framesReady;

    // The reader's steps, for tests without a port: the frames of one read.
    void decode(const std::uint8_t* data, std::size_t size);

private:
    // Queues the decoder's complete frame; true when the queue was empty.
    bool queueFrame();

    PortFactory factory_;
    PortSetup port_;
    FrameDecoder decoder_;
    std::shared_ptr<PortBase> open_;
    mutable std::mutex mutex_;
    std::list<Frame> ready_;
    std::list<Frame> free_;
    std::size_t dropped_ = 0;
    std::atomic<bool> running_{true};
};

} // namespace korr::sdlm
