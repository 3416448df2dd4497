#pragma once
// vellora::XcpMemoryTransfer: reads a range of slave memory with SHORT_UPLOAD
// or SET_MTA + UPLOAD, and writes one with SHORT_DOWNLOAD or SET_MTA +
// DOWNLOAD, for the request that embeds it (memory and calibration
// requests, the write queue, the data listener, identification, the EPK
// check). The owning request starts a transfer from its issue and feeds it
// every slot it gets back in onSlotDone; the transfer holds the slave's MTA
// (XcpLockMTA) from its start until its last command is answered.
//
// Commands go out one after the other: the next UPLOAD or DOWNLOAD is queued
// only when the one before it (or the SET_MTA) has succeeded, so a refused
// SET_MTA or a failed command never lets data go to, or come from, a wrong
// address. Each command moves whole elements of the address granularity
// (AG); element counts round up, and downloads pad the last element with
// zero bytes. An upload that starts where the core knows the slave's MTA to
// stand (XcpMasterCore::mtaStandsAt: the chunk before ended there) sends its
// UPLOADs without a SET_MTA; a failed upload makes the MTA unknown, so the
// next attempt sets it again.
//
// Upload states: 0 idle, 1 running, 2 running after a failure, 3 completed,
// 4 failed. Download states: 0 idle, 1 running, 2 running after a soft
// failure, 3 running after a hard failure, 4 completed, 5 failed softly, 6
// failed hard. A download refused with ERR_ACCESS_LOCKED queues an unlock of
// the CAL/PAG resource ahead of the request and counts as a soft failure the
// first time in the transfer's life, hard afterwards, so the owner retries
// once after the unlock. Replies too short for their command fail the
// command with 25 (invalid response); nothing the slave sends raises.
//
// reset while commands are outstanding raises korr::InternalException
// "Upload in progress"; a download whose data size differs from the range
// raises korr::InternalException "XcpDownload: ref size vis buffer size
// mismatch". Worker thread only.
#include "ecu/commsapi/EcuError.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpRequest.h"
#include "ecu/xcp/XcpSettings.h"

#include <cstdint>
#include <vector>

namespace vellora {

class XcpMasterCore;
struct XcpCommandSlot;

class XcpMemoryTransfer
{
public:
    // States (see the header comment).
    static constexpr std::uint32_t kIdle = 0;
    static constexpr std::uint32_t kRunning = 1;
    static constexpr std::uint32_t kUploadRunningFailed = 2;
    static constexpr std::uint32_t kUploadCompleted = 3;
    static constexpr std::uint32_t kUploadFailed = 4;
    static constexpr std::uint32_t kDownloadRunningSoft = 2;
    static constexpr std::uint32_t kDownloadRunningHard = 3;
    static constexpr std::uint32_t kDownloadCompleted = 4;
    static constexpr std::uint32_t kDownloadFailedSoft = 5;
    static constexpr std::uint32_t kDownloadFailedHard = 6;
    // The status of a transfer that found no free command slot for its next
    // command.
    static constexpr EcuError kNoSlot = 28;
    // The status of a reply too short for its command.
    static constexpr EcuError kShortReply = 25;

    XcpMemoryTransfer() = default;
    XcpMemoryTransfer(const XcpMemoryTransfer&) = delete;
    XcpMemoryTransfer& operator=(const XcpMemoryTransfer&) = delete;
    // Gives back the MTA when still held.
    ~XcpMemoryTransfer();

    // False when the MTA is held by another request, no slot is free or the
    // link has no connection parameters yet (try again in a later step).
    bool startUpload(const XcpAddressRange& range, XcpRequest& request);
    // Uploads `length` bytes from where the slave's MTA stands, without a
    // SET_MTA; takes the MTA unless the transfer holds it already.
    bool uploadFromMta(std::uint32_t length, XcpRequest& request);
    // Whether the slot belonged to the transfer.
    bool onUploadSlot(XcpCommandSlot& slot, XcpRequest& request);

    // The data is moved into the transfer only when the download starts.
    bool startDownload(const XcpAddressRange& range, std::vector<std::uint8_t>&& data,
                       XcpRequest& request);
    bool onDownloadSlot(XcpCommandSlot& slot, XcpRequest& request);
    // Writes `data` with DOWNLOAD commands from where the slave's MTA stands
    // (no SET_MTA: the slave set it, as after PROGRAM_PREPARE); the data is
    // moved in only when the download starts. Empty data starts nothing.
    bool downloadFromMta(std::vector<std::uint8_t>&& data, XcpRequest& request);

    // Back to idle: offset 0, state 0, no failure.
    void reset();
    // Back to idle whatever runs: the commands still out are forgotten (the
    // owner has detached from their slots) and the MTA is given back.
    void abandon();

    std::uint32_t state() const { return state_; }
    bool idle() const { return state_ == kIdle; }
    std::uint16_t outstanding() const { return outstanding_; }
    // Upload: the bytes read; download: the bytes to write.
    const std::vector<std::uint8_t>& buffer() const { return buffer_; }
    std::vector<std::uint8_t> takeBuffer() { return std::move(buffer_); }
    // The status and XCP error code of the command that failed the
    // transfer (0 and ERR_GENERIC while none did).
    EcuError failure() const { return failure_; }
    XcpError failureErrorCode() const { return failureErrorCode_; }
    bool holdsMta() const { return holder_.request != nullptr; }

    // Bytes one UPLOAD moves on this link (whole elements; 255 elements in
    // slave block mode), and one DOWNLOAD; 0 before the connection
    // parameters are known. Calibration chunks are whole multiples of
    // these.
    static std::uint32_t uploadBytesPerCommand(const XcpMasterCore& core);
    static std::uint32_t downloadBytesPerCommand(const XcpMasterCore& core);

private:
    bool takeParameters(const XcpMasterCore& core);
    bool queueUpload(XcpRequest& request);
    bool queueDownload(XcpRequest& request);
    // Copies an UPLOAD or SHORT_UPLOAD reply into the buffer; false when the
    // reply is too short.
    bool copyReply(XcpCommandSlot& slot);
    void fail(const XcpCommandSlot& slot, EcuError status);
    void finish(bool upload);

    XcpMtaHolder holder_;
    std::uint8_t granularity_ = 1;
    // Elements per UPLOAD outside block mode; bytes per DOWNLOAD.
    std::uint32_t uploadUnit_ = 0;
    std::uint32_t downloadBytes_ = 0;
    std::uint32_t shortDownloadLimit_ = 0;
    std::uint8_t commModeBasic_ = 0;
    bool blockMode_ = false;
    std::uint16_t outstanding_ = 0;
    std::uint32_t offset_ = 0;
    std::uint32_t state_ = kIdle;
    std::vector<std::uint8_t> buffer_;
    EcuError failure_ = 0;
    XcpError failureErrorCode_ = XcpError::Generic;
    // ERR_ACCESS_LOCKED refusals seen by downloads of this transfer.
    std::uint32_t lockedRefusals_ = 0;
};

} // namespace vellora
