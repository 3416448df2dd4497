#pragma once
// vellora::XcpRequestReadCal and vellora::XcpRequestWriteCal: a whole
// calibration read from or written to the slave, region by region, through
// a CalibrationTransfer shared with the GUI side. Each run of commands moves
// one chunk: one SET_MTA, then whole UPLOADs (or DOWNLOADs) of the link's
// size, up to about 8 KiB a chunk; progress (event 7) follows every chunk.
//
// A chunk that fails is tried again, at most five times in all; then the
// request completes with the status of the failed command. A write ends at
// once on a hard failure. The reply that finishes the last chunk completes
// the request, so the core finalises it at the start of its next step. When
// finished, takeCompletion hands the GUI thread
// a function that calls the completion function given at creation with the
// code and the transfer, and the request drops its share of the transfer.
// Worker thread only once posted.
#include "ecu/commsapi/EcuError.h"
#include "ecu/xcp/CalibrationTransfer.h"
#include "ecu/xcp/XcpMemoryTransfer.h"
#include "ecu/xcp/XcpRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vellora {

// Runs on the GUI thread with the completion code and the transfer.
using CalibrationCompletion = std::function<void(EcuError code, CalibrationTransfer& transfer)>;

// The region walk the two requests share.
class XcpCalibrationRequest : public XcpRequest
{
public:
    // Attempts of one chunk before the request gives up.
    static constexpr std::uint32_t kChunkAttempts = 5;
    // A chunk is the most whole commands that fit in this many bytes (at
    // least one command).
    static constexpr std::uint32_t kChunkBudget = 8192;

    XcpCalibrationRequest(XcpMasterCore& core, XcpTransactionId id,
                          std::shared_ptr<CalibrationTransfer> transfer,
                          CalibrationCompletion completion);

    void takeCompletion(XcpCompletion& out) override;

protected:
    // The range of the next chunk of at most `limit` bytes, moving on to the
    // next region at a region's end; false when every region is done.
    bool nextChunk(std::uint32_t limit, XcpAddressRange& chunk);
    // After a chunk of `length` bytes has moved; completes the request (0)
    // when it was the last.
    void chunkDone(std::uint32_t length);
    // After a failed attempt: false once the attempts are used up (the
    // request has then completed with `status`).
    bool retryChunk(EcuError status);
    static std::uint32_t chunkLimit(std::uint32_t bytesPerCommand);
    std::uint64_t streamOffset() const;

    std::shared_ptr<CalibrationTransfer> transfer_;
    XcpMemoryTransfer memory_;
    std::size_t region_ = 0;
    std::uint32_t position_ = 0;
    std::uint32_t attempts_ = 0;

private:
    CalibrationCompletion completion_;
};

class XcpRequestReadCal : public XcpCalibrationRequest
{
public:
    using XcpCalibrationRequest::XcpCalibrationRequest;

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

private:
    std::uint32_t length_ = 0;
};

class XcpRequestWriteCal : public XcpCalibrationRequest
{
public:
    using XcpCalibrationRequest::XcpCalibrationRequest;

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

private:
    std::uint32_t length_ = 0;
    std::vector<std::uint8_t> chunk_;
};

} // namespace vellora
