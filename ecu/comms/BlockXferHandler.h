#pragma once
// vellora::comms::BlockXferHandler: a block transfer over the ECU wire
// protocol. The PC sends a one-byte header command, learns (download) or
// announces (upload) the number of fixed-size blocks, moves the blocks one
// by one or, on streaming ports, lets the ECU stream them in credited bursts
// ("S"), checks each block's sequence number and checksum, and ends with
// "Z" or "X" (after "Y" when streaming).
//
// Retry bounds. Every control step gives up after kMaxControlResends
// re-sends: synchronisation and header complete with the last operation's
// error, the start and the end-of-streaming steps go on to the abort, and
// abort and finish complete as they would have. Data blocks re-send at most
// kMaxDataResends times (not while the corrupted-log question is open);
// then a streamed transfer ends streaming and aborts, a plain one aborts, and
// the request completes with the block's error.
//
// Sequence: a download block that repeats the last block handled is
// dropped; one that skips ahead reports "Block mismatch error.  Handling
// block %1, last block was %2." and ends the transfer with 25, so a file
// never receives blocks out of place.
//
// The ECU header: the capability byte is identity byte 20 (high nibble
// 0x9 when valid; bit 1 one-byte CRC checksums, bit 2 a block-size code
// present); the block-size code is identity byte 18 (byte 19 is the ROM
// security byte).
//
// Threads: fillOp and onOpDone on the main thread, fillDataOp and
// threadNotify on the engine's thread, all under the handler's recursive
// lock; state and the question flag are atomics for cancel, isActive and
// hasThreadWork.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/comms/BlockXferHandlerBase.h"
#include "ecu/comms/KorrCommsRequest.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace vellora::comms {

class XferStream;

class BlockXferHandler : public BlockXferHandlerBase, public korr::GuardedObject
{
public:
    static constexpr std::uint32_t kMaxControlResends = 16;
    static constexpr std::uint32_t kMaxDataResends = 64;
    static constexpr std::uint32_t kSyncReads = 5;
    static constexpr std::int32_t kTagHeader = -1;
    static constexpr std::int32_t kTagFinish = -2;
    static constexpr std::int32_t kTagAbort = -3;
    static constexpr std::int32_t kTagSync = -4;

    // The steps of a transfer.
    enum class State : int
    {
        Idle = 0,
        Synchronise = 1, // five 1-byte reads at 0x1F00
        Header = 2,
        UploadStart = 3, // "G"
        DataBlocks = 4,
        LastBlocks = 5, // the last blocks in flight
        Abort = 6,      // "Z"
        Finish = 7,
        EndStreamingAfterFailure = 8,
        EndStreaming = 9,
        Done = 10,
    };

    BlockXferHandler() = default;

    // Starts a transfer: Synchronise. The stream window is the port's device
    // value when streaming.
    void start(XferStream* stream, std::uint16_t code, std::uint8_t checksumKind, bool streamMode,
               KorrComms& comms);
    // Set: "Z" (and "Y" code 19) finishes; clear: "X" (and "Y" code 20).
    void setFinishWithZ(bool on) { finishWithZ_ = on; }

    // The checksum kind the ECU's header asks for: 3 with the CRC bit, else 2.
    static std::uint8_t checksumKindFor(const KorrComms& comms);

    void cancel() override { state_.store(State::Abort); }
    bool fillOp(Operation& op, KorrComms& comms, KorrCommsRequest& request) override;
    void onOpDone(Operation& op, KorrComms& comms, bool& again,
                  KorrCommsRequest& request) override;
    bool fillDataOp(Operation& op, KorrComms& comms) override;
    void threadNotify(Operation& op, KorrComms& comms, bool& retry, bool& dropRest) override;
    bool hasThreadWork(KorrComms&) override { return state_.load() == State::DataBlocks; }
    bool suppressKeepAlive(KorrComms&) override;
    EcuError executeLocal(Operation&, KorrComms&) override { return ecuerror::kNotSupported; }
    bool isActive() override { return state_.load() != State::Done; }

    // Diagnostics.
    State state() const { return state_.load(); }
    std::uint32_t blockSize() const { return blockSize_; }
    std::uint32_t blockCount() const { return blockCount_; }
    std::uint8_t checksumKind() const { return checksumKind_; }
    std::uint32_t corruptThreshold() const { return corruptThreshold_; }
    bool ignoringCorrupt() const { return ignoreCorrupt_ != 0; }

private:
    // What a step produced, reported after the lock is released.
    struct Report
    {
        bool rearm = false;
        korr::String error;
        korr::String progressText;
        double fraction = -1.0;
        std::optional<EcuError> completion;
    };

    bool isUpload() const { return code_ == 6 || code_ == 7; }
    bool computeBlockSize(KorrComms& comms, Report& report);
    void onResult(Operation& op, bool& again, Report& report);
    void onDataResult(Operation& op, Report& report);
    void finishWith(EcuError code, Report& report);
    void publish(const Report& report, KorrComms& comms, KorrCommsRequest& request);
    void askAboutCorruptBlocks(KorrComms& comms);

    std::atomic<State> state_{State::Idle};
    std::uint16_t code_ = 41;
    std::uint8_t checksumKind_ = 0;
    std::uint8_t controlBusy_ = 0;
    std::uint8_t dataOutstanding_ = 0;
    XferStream* stream_ = nullptr;
    std::uint32_t blockSize_ = 0;
    std::uint32_t nextBlock_ = 0;
    std::uint32_t blockCount_ = 0;
    std::uint8_t finishWithZ_ = 0;
    std::uint8_t started_ = 0;
    std::uint8_t smallBlocks_ = 0;
    std::uint8_t streamMode_ = 0;
    std::uint32_t streamOutstanding_ = 0;
    std::uint32_t streamWindow_ = 0;
    std::uint32_t streamRemaining_ = 0;
    std::int32_t lastBlockHandled_ = -1;
    std::int32_t lastBlockAcknowledged_ = -1;
    std::uint32_t syncCount_ = 0;
    std::recursive_mutex lock_;
    std::uint32_t corruptThreshold_ = 16;
    std::uint8_t ignoreCorrupt_ = 0;
    std::uint32_t corruptCount_ = 0;
    std::atomic<std::uint8_t> questionPending_{0};
    // Consecutive re-sends of data blocks, not counting those while asking.
    std::uint32_t dataResends_ = 0;
    // The error an abort completes with instead of Aborted (a step that gave
    // up, a block out of sequence, an unreadable source).
    std::optional<EcuError> failure_;
    bool completed_ = false;
    korr::GuardedPtr<KorrCommsRequest> request_;
};

} // namespace vellora::comms
