#pragma once
// vellora::XcpRequestConnect: brings the slave on line. CONNECT (mode
// normal), SYNCH, CONNECT again, then GET_COMM_MODE_INFO when the slave
// announces optional communication modes; the connection parameters of the
// replies are applied to the master core and posted (event 8), the link
// state goes to connecting (2) at each CONNECT and to connected (3) at the
// end, with completion 0.
//
// Any failed command starts over with the first CONNECT, without limit: the
// caller ends the attempt by cancelling. GET_COMM_MODE_INFO failing with
// status 0x2000 is sent once more first. A CONNECT reply shorter than 8
// bytes or with MAX_CTO or MAX_DTO below 8, and a GET_COMM_MODE_INFO reply
// shorter than 8 bytes, count as failed commands. A reply once the
// handshake is done sets completion 14.
//
// Worker thread only.
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpRequest.h"

#include <cstdint>

namespace vellora {

class XcpPacket;

class XcpRequestConnect : public XcpRequest
{
public:
    enum class Step : std::uint32_t
    {
        FirstConnect = 0,
        Synch = 1,
        SecondConnect = 2,
        CommModeInfo = 3,
        Done = 4,
    };

    // The status on which GET_COMM_MODE_INFO is sent once more.
    static constexpr EcuError kResendStatus = 0x2000;
    static constexpr EcuError kExceptionOccurred = 14;

    XcpRequestConnect(XcpMasterCore& core, XcpTransactionId transactionId);

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

    Step step() const { return step_; }
    bool busy() const { return busy_; }

    // The parameters of a CONNECT reply (the optional fields 0, the last
    // field -1); false when the reply is too short or reports MAX_CTO or
    // MAX_DTO below 8.
    static bool parseConnectReply(const XcpPacket& reply, XcpConnectionParameters& out);
    // Fills the optional fields from a GET_COMM_MODE_INFO reply; false when
    // it is too short.
    static bool parseCommModeInfo(const XcpPacket& reply, XcpConnectionParameters& inOut);

private:
    void finish();

    Step step_ = Step::FirstConnect;
    bool busy_ = false;
};

} // namespace vellora
