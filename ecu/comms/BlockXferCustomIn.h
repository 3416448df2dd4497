#pragma once
// vellora::comms::BlockXferCustomIn: reads (and optionally then erases) a
// typed file that the port itself fetches from the ECU
// (PortCustomFileIStream), instead of the wire block protocol. It builds
// operations of code 24 whose step tag (private A) names the file-stream
// call: -1 open (and seek for a range), -4 read a chunk of at most 1024
// bytes, -5 close, -6 erase, -3 cancel; the engine hands them back to
// executeLocal on its thread.
//
// Codes 27 and 37 erase without reading.
//
// Bounds: a step the port fails is sent again at most kMaxResends times
// (not at all for 12, "Nothing to download"); then the transfer is
// cancelled on the port and completes with the step's error. A range whose
// end lies past the file (64-bit, overflow included) fails the open with 36.
//
// Threads: executeLocal, threadNotify and fillDataOp on the engine's thread,
// onOpDone on the main thread. No lock: the busy flag keeps one operation in
// flight while the main thread has to look, and state is atomic.
#include "ecu/comms/BlockXferHandlerBase.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace vellora::comms {

class PortCustomFileIStream;
class XferStream;

class BlockXferCustomIn : public BlockXferHandlerBase
{
public:
    static constexpr std::uint32_t kMaxResends = 16;
    static constexpr std::uint32_t kChunk = 1024;

    enum class State : int
    {
        Open = 0,
        Read = 1,
        Close = 2,
        Erase = 3,
        Cancel = 4,
        Done = 5,
    };

    BlockXferCustomIn(int fileType, std::uint16_t code, int flags, XferStream* stream,
                      std::uint64_t rangeOffset, std::uint64_t rangeLength);
    ~BlockXferCustomIn() override;

    void cancel() override { state_.store(State::Cancel); }
    bool fillOp(Operation&, KorrComms&, KorrCommsRequest&) override { return false; }
    void onOpDone(Operation& op, KorrComms& comms, bool& again,
                  KorrCommsRequest& request) override;
    bool fillDataOp(Operation& op, KorrComms& comms) override;
    void threadNotify(Operation& op, KorrComms& comms, bool& retry, bool& dropRest) override;
    bool hasThreadWork(KorrComms&) override { return state_.load() != State::Done; }
    bool suppressKeepAlive(KorrComms&) override { return false; }
    EcuError executeLocal(Operation& op, KorrComms& comms) override;
    bool isActive() override { return state_.load() != State::Done; }

    State state() const { return state_.load(); }
    std::uint64_t total() const { return total_; }
    std::uint64_t received() const { return received_; }

private:
    void finish(EcuError code, KorrCommsRequest& request);

    XferStream* stream_;
    std::shared_ptr<PortCustomFileIStream> file_;
    std::atomic<State> state_{State::Open};
    int fileType_;
    int flags_;
    // Set by the comms thread when it sends a step, cleared on the main thread
    // when the last step is done.
    std::atomic<std::uint8_t> opOutstanding_{0};
    std::atomic<std::uint8_t> busy_{0};
    bool eraseAfter_;
    std::uint64_t total_ = 0;
    std::uint64_t received_ = 0;
    std::uint64_t read_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint16_t code_;
    std::uint64_t rangeOffset_;
    std::uint64_t rangeLength_;
    std::optional<EcuError> failure_;
    bool completed_ = false;
};

} // namespace vellora::comms
