#pragma once
// vellora::XcpCommandSlot: one command of the XCP master from queueing to its
// completion: the command packet, the reply, timing and who asked for it.
// The master core preallocates 256 slots and reuses them; requests fill the
// slot they got from XcpMasterCore::allocateSlot and get it back through
// XcpRequest::onSlotDone. The transports read the packet, the block index,
// the no-reply flag and the raw CAN identifier. Worker thread only.
#include "ecu/commsapi/EcuError.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpPacket.h"

#include <cstdint>
#include <optional>

namespace vellora {

class XcpRequest;

struct XcpCommandSlot
{
    static constexpr std::uint32_t kDefaultTimeoutMs = 2000;
    static constexpr std::uint8_t kMaxGap = 20;
    // The status of a slot that has not completed yet.
    static constexpr EcuError kPending = 1;
    // ERR_GENERIC, the error code until an ERR reply arrives.
    static constexpr XcpError kNoErrorCode = XcpError::Generic;

    // Back to the state of a fresh slot (owner none, default time-out).
    void reset();

    // Send the command again after this reply (the core clears it when it
    // requeues the slot).
    bool resend = false;
    // The slave answers nothing: the slot is released once sent, and CAN
    // frames go unpadded.
    bool expectsNoReply = false;
    // Minimum separation after sending this command, in 100 µs units (the
    // XCP MIN_ST unit); values above 20 count as 20.
    std::uint8_t gap = 0;
    // The XCP error code of the last ERR reply.
    XcpError errorCode = kNoErrorCode;
    std::uint16_t sendCount = 0;
    // Millisecond clock when sent, and again at each reply.
    std::uint32_t sendTimeMs = 0;
    // Microseconds, from the transport or the core's stopwatch.
    std::uint64_t replyTimeUs = 0;
    XcpRequest* owner = nullptr;
    std::uint32_t timeoutMs = kDefaultTimeoutMs;
    // Free for the owner (for example a buffer offset).
    std::uint32_t userWord = 0;
    // kPending, 0 success, else an EcuError word or a transport status.
    EcuError status = kPending;
    XcpPacket packet; // the command
    XcpPacket reply;
    std::uint16_t repliesPerSend = 1;
    std::uint16_t repliesRemaining = 1;
    // Position of the command in a master block transfer (0 outside one).
    std::uint32_t blockIndex = 0;
    // A raw CAN identifier word to send with instead of the command
    // identifier (raw frames of an external flash tool).
    std::optional<std::uint32_t> canId;

    // Which of the core's lists holds the slot (the core keeps it).
    enum class List : std::uint8_t
    {
        Free = 0,
        ToSend = 1,
        Awaiting = 2,
    };
    List inList = List::Free;
};

} // namespace vellora
