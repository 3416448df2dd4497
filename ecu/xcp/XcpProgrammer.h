#pragma once
// vellora::XcpProgrammer: writes one range of flash memory with SET_MTA and
// PROGRAM / PROGRAM_MAX / PROGRAM_NEXT commands after PROGRAM_START, for the
// flash programming request that embeds it (as XcpMemoryTransfer writes RAM).
// It holds the slave's MTA (XcpLockMTA) from its start until its last
// command is answered.
//
// Commands go out one after the other (or one master block at a time): the
// next is queued only when the one before it succeeded, so a refused
// command never lets data go to a wrong address. With n bytes left:
// - n is exactly one PROGRAM_MAX and the slave has not refused it:
//   PROGRAM_MAX;
// - n fills at least one PROGRAM: a master block (PROGRAM, then PROGRAM_NEXT
//   commands counting down the elements still to come, only the last
//   answered) when master block mode is on and PROGRAM_NEXT is supported,
//   else PROGRAM_MAX when n exceeds it, else PROGRAM;
// - otherwise PROGRAM of the rest, padded with zero bytes to whole elements.
// PROGRAM carries AG x floor((MAX_CTO - 2) / AG) bytes (MAX_CTO - 4 with AG
// 4, where the data starts at byte 4), PROGRAM_MAX AG x (floor(MAX_CTO / AG)
// - 1) bytes after AG - 1 reserved bytes; a block carries at most
// min(MAX_BS, free slots) commands and 255 elements. PROGRAM commands use
// the T5 time-out and keep MIN_ST after sending; SET_MTA uses T1.
//
// States: 0 idle, 1 running, 2 running after a soft failure, 3 running
// after a hard failure, 4 completed, 5 failed softly, 6 failed hard. Soft
// are the XCP errors ERR_CMD_SYNCH, ERR_CMD_BUSY, ERR_DAQ_ACTIVE,
// ERR_PGM_ACTIVE and ERR_SEQUENCE; a refusal with ERR_ACCESS_LOCKED queues
// an unlock of the PGM resource ahead of the request (a hard failure: the
// owner decides whether to start again).
//
// start while commands are outstanding raises korr::InternalException
// "Programming in progress"; data whose size differs from the range raises
// korr::InternalException "XcpProgram: ref size vs buffer size mismatch".
// Worker thread only.
#include "ecu/commsapi/EcuError.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpRequest.h"
#include "ecu/xcp/XcpSettings.h"

#include <cstdint>
#include <vector>

namespace vellora {

class XcpMasterCore;
struct XcpCommandSlot;

class XcpProgrammer
{
public:
    static constexpr std::uint32_t kIdle = 0;
    static constexpr std::uint32_t kRunning = 1;
    static constexpr std::uint32_t kRunningSoft = 2;
    static constexpr std::uint32_t kRunningHard = 3;
    static constexpr std::uint32_t kCompleted = 4;
    static constexpr std::uint32_t kFailedSoft = 5;
    static constexpr std::uint32_t kFailedHard = 6;
    // The status of a reply that does not fit its command, and of a link
    // whose MAX_CTO or AG leaves no room for PROGRAM data.
    static constexpr EcuError kInvalidReply = 25;
    static constexpr EcuError kUnusableLink = 45;

    static constexpr std::uint8_t kProgram = 0xD0;
    static constexpr std::uint8_t kProgramMax = 0xC9;
    static constexpr std::uint8_t kProgramNext = 0xCA;

    XcpProgrammer() = default;
    XcpProgrammer(const XcpProgrammer&) = delete;
    XcpProgrammer& operator=(const XcpProgrammer&) = delete;
    // Gives back the MTA when still held.
    ~XcpProgrammer();

    // What PROGRAM_START reported. maxCto 0: the connection's MAX_CTO; a
    // MAX_BS of 0 counts as 1.
    void setPgmParameters(bool masterBlockMode, std::uint8_t maxCto, std::uint8_t maxBs,
                          std::uint8_t minSt);

    // XcpProgram: false when the MTA is held by another request or no slot
    // is free (try again in a later step). When MAX_CTO and AG leave no room
    // for data the programmer fails hard at once (status 45) and returns
    // true.
    bool start(const XcpAddressRange& range, std::vector<std::uint8_t>&& data,
               XcpRequest& request);
    // Whether the slot belonged to the programmer.
    bool onSlot(XcpCommandSlot& slot, XcpRequest& request);
    // Queues the next command when it is due and nothing is outstanding
    // (after a step without a free slot).
    void pump(XcpRequest& request);

    // Back to idle; the buffer is dropped.
    void reset();

    std::uint32_t state() const { return state_; }
    bool idle() const { return state_ == kIdle; }
    bool finished() const { return state_ >= kCompleted; }
    std::uint16_t outstanding() const { return outstanding_; }
    // Bytes queued so far, and the size of the data.
    std::uint32_t offset() const { return offset_; }
    std::uint32_t size() const { return std::uint32_t(buffer_.size()); }
    EcuError failure() const { return failure_; }
    XcpError failureErrorCode() const { return failureErrorCode_; }
    bool holdsMta() const { return holder_.request != nullptr; }

    // Bytes one PROGRAM and one PROGRAM_MAX carry with this MAX_CTO and AG
    // (0: no room).
    static std::uint32_t programBytes(unsigned maxCto, unsigned ag);
    static std::uint32_t programMaxBytes(unsigned maxCto, unsigned ag);

private:
    void queueNext(XcpRequest& request);
    bool queueProgram(XcpRequest& request, std::uint32_t bytes, std::uint32_t countElements,
                      std::uint8_t code, bool expectsReply, std::uint32_t blockIndex);
    void fail(const XcpCommandSlot& slot, EcuError status, bool soft);
    void finish();

    XcpMtaHolder holder_;
    std::uint8_t granularity_ = 1;
    std::uint8_t maxCto_ = 0;
    std::uint8_t pgmMaxCto_ = 0;
    bool masterBlockMode_ = false;
    std::uint8_t maxBs_ = 1;
    std::uint8_t minSt_ = 0;
    std::uint32_t timeoutMs_ = 500;
    std::uint16_t outstanding_ = 0;
    std::uint32_t offset_ = 0;
    std::uint32_t blockStart_ = 0;
    bool blockPending_ = false;
    std::uint32_t state_ = kIdle;
    std::vector<std::uint8_t> buffer_;
    EcuError failure_ = 0;
    XcpError failureErrorCode_ = XcpError::Generic;
};

} // namespace vellora
