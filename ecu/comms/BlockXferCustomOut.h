#pragma once
// vellora::comms::BlockXferCustomOut: writes a typed file to the ECU through
// the port's own file transfer (PortCustomFileOStream). Operations of code
// 24 carry the step tag (private A): -1 open, -4 write a chunk (the port's
// chunk size, 1024 when it names none), -5 close, -3 cancel. Bytes the port
// did not take are offered again in the next chunk.
//
// Bounds: an open that keeps timing out is built again at most
// kMaxOpenAttempts times, other failed steps are sent again at most
// kMaxResends times; then the transfer is cancelled and completes with the
// error. A PC file that cannot be read ends the transfer with 26 ("File
// read"). The engine history log refused with 18 before anything was
// written is a wrong password: 9.
//
// Threads: as BlockXferCustomIn.
#include "ecu/comms/BlockXferHandlerBase.h"
#include "ecu/commsapi/SmallBuffer.h"

#include <atomic>
#include <memory>

namespace vellora::comms {

class PortCustomFileOStream;
class XferStream;

class BlockXferCustomOut : public BlockXferHandlerBase
{
public:
    static constexpr std::uint32_t kMaxResends = 64;
    static constexpr std::uint32_t kMaxOpenAttempts = 16;

    enum class State : int
    {
        Open = 0,
        Write = 1,
        Close = 2,
        Cancel = 3,
        Done = 4,
    };

    BlockXferCustomOut(int fileType, int flags, XferStream* stream);
    ~BlockXferCustomOut() override;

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
    std::uint64_t written() const { return written_; }
    std::uint32_t chunkSize() const { return chunkSize_; }

private:
    XferStream* stream_;
    std::shared_ptr<PortCustomFileOStream> file_;
    std::atomic<State> state_{State::Open};
    int fileType_;
    int flags_;
    // Set by the comms thread when it sends a step, cleared on the main thread
    // when the last step is done.
    std::atomic<std::uint8_t> opOutstanding_{0};
    std::atomic<std::uint8_t> busy_{0};
    std::uint64_t total_;
    std::uint64_t written_ = 0;
    std::uint64_t writeCount_ = 0;
    std::uint32_t chunkSize_ = 0;
    SmallBuffer chunk_;
    EcuError finalCode_ = ecuerror::kAborted;
    std::uint32_t openAttempts_ = 0;
    bool completed_ = false;
};

} // namespace vellora::comms
