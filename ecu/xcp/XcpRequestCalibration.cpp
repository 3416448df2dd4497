#include "ecu/xcp/XcpRequestCalibration.h"

#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpMasterCore.h"

#include <algorithm>

namespace vellora {

namespace request_calibration_detail {
constexpr int kFromStart = 0;
} // namespace request_calibration_detail

XcpCalibrationRequest::XcpCalibrationRequest(XcpMasterCore& core, XcpTransactionId id,
                                             std::shared_ptr<CalibrationTransfer> transfer,
                                             CalibrationCompletion completion)
    : XcpRequest(core, id), transfer_(std::move(transfer)), completion_(std::move(completion))
{
    if (!transfer_)
        throw korr::InternalException("Invalid transfer state");
    setNeedsConnection(true);
}

void XcpCalibrationRequest::takeCompletion(XcpCompletion& out)
{
    out = [function = std::move(completion_), transfer = std::move(transfer_)](EcuError code) {
        if (function && transfer)
            function(code, *transfer);
    };
}

std::uint32_t XcpCalibrationRequest::chunkLimit(std::uint32_t bytesPerCommand)
{
    if (bytesPerCommand == 0)
        return 0;
    return bytesPerCommand * std::max<std::uint32_t>(1, kChunkBudget / bytesPerCommand);
}

bool XcpCalibrationRequest::nextChunk(std::uint32_t limit, XcpAddressRange& chunk)
{
    while (region_ < transfer_->regionCount()) {
        const CalibrationTransfer::Region& region = transfer_->region(region_);
        if (position_ > region.size)
            throw korr::InternalException("Invalid transfer state");
        if (position_ == region.size) {
            ++region_;
            position_ = 0;
            continue;
        }
        chunk.address = region.address + position_;
        chunk.size = std::min(limit, region.size - position_);
        chunk.extension = region.addressExtension;
        return true;
    }
    return false;
}

std::uint64_t XcpCalibrationRequest::streamOffset() const
{
    return transfer_->region(region_).offset + position_;
}

void XcpCalibrationRequest::chunkDone(std::uint32_t length)
{
    transfer_->addTransferred(length);
    position_ += length;
    attempts_ = 0;
    memory_.reset();
    progress(transfer_->fraction());
    // The last chunk completes the request with its reply, not a step later.
    XcpAddressRange next;
    if (!nextChunk(1, next))
        setCompletion(0);
}

bool XcpCalibrationRequest::retryChunk(EcuError status)
{
    memory_.reset();
    if (++attempts_ < kChunkAttempts)
        return true;
    setCompletion(status);
    return false;
}

bool XcpRequestReadCal::issue()
{
    if (!memory_.idle())
        return false;
    XcpAddressRange chunk;
    const std::uint32_t limit = chunkLimit(XcpMemoryTransfer::uploadBytesPerCommand(core()));
    if (limit == 0)
        return false;
    if (!nextChunk(limit, chunk)) {
        setCompletion(0);
        return false;
    }
    if (!memory_.startUpload(chunk, *this))
        return false;
    length_ = chunk.size;
    return true;
}

void XcpRequestReadCal::onSlotDone(XcpCommandSlot& slot)
{
    memory_.onUploadSlot(slot, *this);
    if (memory_.state() == XcpMemoryTransfer::kUploadCompleted) {
        korr::TStream& stream = transfer_->stream();
        stream.seek(std::int64_t(streamOffset()), request_calibration_detail::kFromStart);
        stream.write(memory_.buffer().data(), length_);
        chunkDone(length_);
    } else if (memory_.state() == XcpMemoryTransfer::kUploadFailed) {
        retryChunk(memory_.failure());
    }
}

bool XcpRequestWriteCal::issue()
{
    if (!memory_.idle())
        return false;
    XcpAddressRange chunk;
    const std::uint32_t limit = chunkLimit(XcpMemoryTransfer::downloadBytesPerCommand(core()));
    if (limit == 0)
        return false;
    if (!nextChunk(limit, chunk)) {
        setCompletion(0);
        return false;
    }
    // A chunk kept from a failed attempt goes again as it is.
    if (chunk_.empty()) {
        korr::TStream& stream = transfer_->stream();
        chunk_.resize(chunk.size);
        if (!stream.seek(std::int64_t(streamOffset()), request_calibration_detail::kFromStart))
            throw korr::InternalException("Invalid transfer state");
        stream.read(chunk_.data(), chunk.size);
    }
    if (!memory_.startDownload(chunk, std::move(chunk_), *this))
        return false;
    length_ = chunk.size;
    return true;
}

void XcpRequestWriteCal::onSlotDone(XcpCommandSlot& slot)
{
    memory_.onDownloadSlot(slot, *this);
    const std::uint32_t state = memory_.state();
    if (state == XcpMemoryTransfer::kDownloadCompleted) {
        chunk_ = memory_.takeBuffer();
        chunk_.clear();
        chunkDone(length_);
    } else if (state == XcpMemoryTransfer::kDownloadFailedSoft) {
        // The same bytes go again.
        chunk_ = memory_.takeBuffer();
        retryChunk(memory_.failure());
    } else if (state == XcpMemoryTransfer::kDownloadFailedHard) {
        const EcuError status = memory_.failure();
        memory_.reset();
        setCompletion(status);
    }
}

} // namespace vellora
