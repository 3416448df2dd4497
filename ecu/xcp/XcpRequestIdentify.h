#pragma once
// vellora::XcpRequestIdentify: asks the slave, with GET_ID, for every
// identification it offers (types 0, 1, 2, 3, 5, 6, 7), fills an ECU
// identity with them and hands it to the master core, which the GUI side
// uses to find the matching A2L definition. Connects first (through an
// owned XcpRequestConnect) when the link is not connected.
//
// An identification comes in the GET_ID reply (mode bit 0 set: after the
// 8-byte header, so on CAN nothing fits) or is uploaded from where the
// slave set the MTA. The text is cut at its first NUL; an empty one is not
// stored.
//
// - ERR_CMD_UNKNOWN: the identity gets "IsXcpIdentityNotSupported" and the
//   request completes with 0.
// - ERR_OUT_OF_RANGE: the slave does not offer that type; next type.
// - Other failures (of GET_ID or of the upload, or a reply shorter than 8
//   bytes) ask the same type again, 16 times; then the request starts over
//   with a new connection. A length above 255 (0xFFFFFF for type 4) is
//   refused with a level-3 message and starts over.
// - A sweep that gave no display name starts over too. Start-overs and
//   sweeps count as passes; at the fifth the request logs that nothing
//   usable could be read, marks "IsXcpIdentityNotSupported" and completes
//   with 0.
// The identity is created with "DefinitionType" "a2l" and "IsXcpConnect".
// On completion it is handed to the master core and posted (event 6).
//
// Worker thread only.
#include "ecu/definition/EcuIdentity.h"
#include "ecu/xcp/XcpMemoryTransfer.h"
#include "ecu/xcp/XcpRequest.h"
#include "ecu/xcp/XcpRequestConnect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellora {

class XcpRequestIdentify : public XcpRequest
{
public:
    // Failed GET_ID replies before the request starts over.
    static constexpr std::uint32_t kMaxAttempts = 17;
    // Passes (sweeps and start-overs) before giving up.
    static constexpr std::uint8_t kMaxPasses = 5;
    static constexpr std::uint16_t kGetId = 0xFA;

    XcpRequestIdentify(XcpMasterCore& core, XcpTransactionId transactionId);
    ~XcpRequestIdentify() override;

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

    const EcuIdentity& identity() const { return identity_; }
    std::uint8_t identificationType() const { return type_; }
    std::uint8_t passes() const { return passes_; }
    bool connecting() const { return connect_ != nullptr; }

private:
    void reconnect();
    void onGetIdReply(XcpCommandSlot& slot);
    void onUploadSlot(XcpCommandSlot& slot);
    void retryType();
    void processIdentification();
    void finishSweep();
    void startOver();
    void finish();

    bool busy_ = false;
    std::uint8_t type_ = 0;
    XcpMemoryTransfer transfer_;
    bool uploading_ = false;
    std::vector<std::uint8_t> idBytes_;
    EcuIdentity identity_;
    std::unique_ptr<XcpRequestConnect> connect_;
    std::uint32_t attempts_ = 0;
    XcpMtaHolder mta_;
    std::uint8_t passes_ = 0;
};

} // namespace vellora
