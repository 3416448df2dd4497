#pragma once
// vellora::XcpRequestUnlock: the seed-and-key exchange that unlocks one
// protected resource of the slave (one bit of the resource byte,
// xcp::kResourceCalPag or xcp::kResourcePgm, XcpCommands.h). The master core
// queues it at the head of its request list (queueUnlock) when a command met
// ERR_ACCESS_LOCKED, so it runs before the request that asked for it.
//
// GET_SEED (mode 0, then mode 1 until the whole seed has come, each reply
// carrying at most MAX_CTO - 2 seed bytes), the key from the first
// seed-and-key handler of the definition that can unlock the resource, then
// UNLOCK in parts of at most MAX_CTO - 2 key bytes. A seed of length 0 means
// the resource is not protected: unlocked at once.
//
// Completion: 0 unlocked; the status of a failed GET_SEED or UNLOCK; 17
// ("Operation failed") when no handler can unlock the resource or the
// handler fails (with a level-3 message), or when the slave's seed parts do
// not fit together, no slot is free for a continuation or the handler
// raises (then also event 2 with code 14 and the exception's text as a
// level-3 message). Nothing leaves the request as an exception. Seed and
// key live only as long as the request.
//
// Worker thread only.
#include "ecu/xcp/XcpRequest.h"

#include <cstdint>
#include <vector>

namespace vellora {

class XcpPacket;

class XcpRequestUnlock : public XcpRequest
{
public:
    enum class State : std::uint32_t
    {
        Idle = 0,
        ReadingSeed = 1,
        SendingKey = 2,
        Unlocked = 3,
        Failed = 4,
    };

    // "Operation failed" and "An exception occurred".
    static constexpr EcuError kOperationFailed = 17;
    static constexpr EcuError kExceptionOccurred = 14;

    XcpRequestUnlock(XcpMasterCore& core, std::uint8_t resource);

    // The factory the master core's queueUnlock uses.
    static std::unique_ptr<XcpRequest> create(XcpMasterCore& core, std::uint8_t resource);

    // Starts the exchange when idle; false in every other state, and when
    // no slot is free (tried again next step).
    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

    std::uint8_t resource() const { return resource_; }
    State state() const { return state_; }

private:
    bool start();
    void handleSlot(XcpCommandSlot& slot);
    void appendSeedPart(const XcpPacket& reply);
    void computeKey();
    void sendKeyPart();
    XcpCommandSlot& continuationSlot();

    std::uint8_t resource_;
    std::uint8_t inProgress_ = 0;
    State state_ = State::Idle;
    std::vector<std::uint8_t> seed_;
    std::size_t count_ = 0;
    std::vector<std::uint8_t> key_;
};

} // namespace vellora
