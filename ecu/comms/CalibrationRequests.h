#pragma once
// Bulk transfers between the ECU and the PC: vellora::comms::XferCalRequest
// reads, writes or clears the whole calibration; vellora::comms::BlobRequest
// reads or writes a blob, a length-prefixed byte area of the ECU (a 4-byte
// header holding the data length + 4, 0xFFFFFFFF when erased, then the
// data), from or to a stream.
//
// An ECU whose identity offers calibration block transfers (capability byte
// 20: high nibble 0x9, bit 0) moves the calibration in blocks: the block
// handler over the calibration's stream does the work (code 5 read, 6 write
// and clear).
//
// Retry bounds: a calibration operation is sent at most 16 more times, a
// blob operation at most 16 more times; then the request ends with the
// operation's error (an unreachable ECU no longer keeps a transfer alive
// for ever). The calibration total is what the region walk transfers: the
// regions of the calibration image (present, of kinds 0-4, 6 and 7).
//
// A blob write whose stream yields fewer bytes than asked for ends with 26
// ("File read"): a local operation carries the code to the main thread.
// A blob header larger than the blob's capacity ends a read with 36.
//
// Main thread, except BlobRequest's thread side (fillOpThread,
// threadNotify, executeLocal), which shares its flags through atomics.
#include "ecu/comms/BlockXferHandler.h"
#include "ecu/comms/CalXferStream.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/commsapi/XferStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {
class ICalibration;
}

namespace vellora::comms {

class XferCalRequest : public KorrCommsRequest
{
public:
    enum Mode
    {
        Write = 0,
        Read = 1,
        Clear = 2,
        ClearAndWrite = 3,
    };
    static constexpr std::uint32_t kMaxRetries = 16;

    XferCalRequest(KorrComms& engine, ICalibration* calibration, Mode mode);

    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool hasWork() override;
    bool wantsExclusive() override { return true; }
    bool fillOpThread(Operation& operation) override;
    void threadNotify(Operation& operation, bool& retry, bool& dropRest) override;
    bool hasThreadWork() override;
    bool suppressKeepAlive() override;
    void cancel() override;
    void complete(EcuError code) override;
    int queueClass() override { return 0; }

    std::uint64_t total() const { return total_; }
    bool usesBlocks() const { return handler_ != nullptr; }

    // The ranges the walk covers, in order.
    static std::vector<EcuDataRef> calibrationRanges(const ICalibration* calibration);

private:
    bool writing() const { return mode_ != Read; }
    bool startBlocks();

    ICalibration* calibration_;
    std::unique_ptr<CalXferStream> blockStream_;
    std::unique_ptr<BlockXferHandler> handler_;
    std::atomic<BlockXferHandler*> threadHandler_{nullptr};
    Mode mode_;
    std::vector<EcuDataRef> ranges_;
    std::size_t region_ = 0;
    std::uint64_t position_ = 0;
    int outstanding_ = 0;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
    bool started_ = false;
};

class BlobRequest : public KorrCommsRequest
{
public:
    enum Mode
    {
        Read = 0,
        Write = 1,
    };
    static constexpr std::uint32_t kMaxResends = 16;
    static constexpr EcuError kLengthOverflow = 36;

    BlobRequest(KorrComms& engine, std::shared_ptr<XferStream> stream, Mode mode,
                const korr::String& name, std::uint32_t number, std::uint32_t capacity);

    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool hasWork() override { return active_.load() && !capacityChecked_.load(); }
    bool wantsExclusive() override { return true; }
    bool hasThreadWork() override { return active_.load(); }
    bool fillOpThread(Operation& operation) override;
    void threadNotify(Operation& operation, bool& retry, bool& dropRest) override;
    EcuError executeLocal(Operation& operation) override;
    void cancel() override { abort_.store(true); }
    void complete(EcuError code) override;
    int queueClass() override { return 0; }

private:
    static constexpr std::int32_t kFinal = 0x46494E;
    void finishOnThread(Operation& op, EcuError code);
    void finalOp(Operation& op);

    std::shared_ptr<XferStream> stream_;
    Mode mode_;
    korr::String name_;
    std::uint32_t number_;
    std::uint32_t capacity_;
    std::atomic<bool> active_{true};
    std::atomic<bool> abort_{false};
    std::atomic<bool> capacityChecked_{false};
    // The engine's thread (and the main thread once inactive).
    bool inFlight_ = false;
    bool endSent_ = false;
    std::atomic<std::int64_t> dataLength_{-1};
    std::uint32_t maxChunk_ = 0;
    std::uint32_t header_ = 0;
    std::uint32_t headerDone_ = 0;
    std::uint8_t headerBytes_[4] = {};
    std::atomic<EcuError> localCode_{0};
};

} // namespace vellora::comms
