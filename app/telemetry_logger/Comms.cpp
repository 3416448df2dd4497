/*
 * Frames travel in list nodes that circle between two threads: queueFrame() takes a node from
 * free_, or makes one, fills it from the decoder and appends it to ready_. takeReady() hands the
 * whole list over, and giveBack() returns the nodes to free_. Both lists and dropped_ are touched
 * only under mutex_, while the decoder is used by the reader's side alone.
 */
#include "app/telemetry_logger/Comms.h"

#include "app/telemetry_logger/Dispatcher.h"
#include "core/ports/PortBase.h"
#include "core/ports/PortCanRunChecker.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <stdexcept>

namespace korr::sdlm {

namespace {

constexpr unsigned kFatalStatus = 0x7E000000u;

} // namespace

Comms::Comms(PortFactory factory, const Setup& setup)
    : factory_(std::move(factory)), port_(setup), decoder_(setup.stream())
{}

Comms::~Comms() = default;

bool Comms::queueFrame()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (ready_.size() >= kMaxReady) {
        ++dropped_;
        decoder_.buffer().clear();
        return false;
    }
    const bool wasEmpty = ready_.empty();
    if (free_.empty())
        free_.emplace_back();
    ready_.splice(ready_.end(), free_, free_.begin());
    Frame& node = ready_.back();
    node.timestamp = decoder_.timestamp();
    // Swapping avoids a copy and leaves the decoder the node's old storage, whose stale bytes the
    // clear below removes.
    node.bytes.swap(decoder_.buffer());
    decoder_.buffer().clear();
    return wasEmpty;
}

void Comms::decode(const std::uint8_t* data, std::size_t size)
{
    // Gathers the answers for the whole read. queueFrame() must stay left of the || below, or
    // frames after the first true answer would not be queued.
    bool post = false;
    const std::uint64_t now = decoder_.elapsed();
    std::size_t at = 0;
    while (at < size) {
        // With two 4-byte frames back to back in 8 bytes, and no checksum equal to the header, the
        // calls return 3, 4 and 1, so at goes to 3, 7 and 8.
        at += decoder_.decode(data + at, size - at, now);
        if (!decoder_.complete())
            break;
        // The decoder keeps the frame's checksum byte as the place to go on
        // from; its buffer goes to the node and is empty again.
        post = queueFrame() || post;
    }
    if (post)
        postSignalToMainThread(framesReady);
}

void Comms::run()
{
    open_ = factory_ ? factory_(port_) : nullptr;
    if (!open_)
        throw std::runtime_error("Failed to open port");
    std::vector<std::uint8_t> buffer;
    PortCanRunCheckerBool checker(running_);
    while (runFlag()) {
        buffer.clear();
        unsigned status = open_->readExact(buffer, 1, checker);
        if (status == 0) {
            const std::size_t pending = open_->bytesPending();
            if (pending > 0)
                status = open_->readExact(buffer, pending, checker);
        }
        if (status & kFatalStatus)
            throw std::runtime_error("Fatal port error");
        if (status == 0 && !buffer.empty())
            decode(buffer.data(), buffer.size());
    }
    open_->close();
}

std::list<Frame> Comms::takeReady()
{
    std::list<Frame> taken;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Leaving ready_ empty makes the next queued frame post framesReady again.
    taken.swap(ready_);
    return taken;
}

void Comms::giveBack(std::list<Frame>&& nodes)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    free_.splice(free_.end(), nodes);
}

std::size_t Comms::dropped() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

} // namespace korr::sdlm
