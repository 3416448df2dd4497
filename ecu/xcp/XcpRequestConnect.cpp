#include "ecu/xcp/XcpRequestConnect.h"

#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"

namespace vellora {
namespace {

constexpr std::uint8_t kConnectModeNormal = 0x00;
constexpr std::uint16_t kGetCommModeInfo = 0xFB;
// The smallest MAX_CTO and MAX_DTO the standard allows.
constexpr unsigned kMinPacketSize = 8;

korr::String connectHexText(unsigned value)
{
    return korr::FormatArgs::unsignedText(value, 2, 16, '0');
}

} // namespace

XcpRequestConnect::XcpRequestConnect(XcpMasterCore& core, XcpTransactionId transactionId)
    : XcpRequest(core, transactionId)
{}

bool XcpRequestConnect::issue()
{
    if (busy_)
        return false;
    XcpCommandSlot* slot = nullptr;
    switch (step_) {
    case Step::FirstConnect:
    case Step::SecondConnect: {
        core().resetLink();
        slot = core().allocateSlot(this);
        if (!slot)
            return false;
        core().setLinkState(XcpLinkState::Connecting);
        const std::uint8_t command[] = {std::uint8_t(xcp::kConnect), kConnectModeNormal};
        slot->packet.assign(command, sizeof command);
        break;
    }
    case Step::Synch:
        slot = core().allocateSlot(this);
        if (!slot)
            return false;
        slot->packet = XcpPacket(xcp::kSynch);
        break;
    case Step::CommModeInfo:
        slot = core().allocateSlot(this);
        if (!slot)
            return false;
        slot->packet = XcpPacket(kGetCommModeInfo);
        break;
    case Step::Done:
        return false;
    }
    busy_ = true;
    return true;
}

bool XcpRequestConnect::parseConnectReply(const XcpPacket& reply, XcpConnectionParameters& out)
{
    if (reply.size() < 8)
        return false;
    XcpConnectionParameters parameters;
    parameters.resource = reply[1];
    parameters.commModeBasic = reply[2];
    parameters.maxCto = reply[3];
    parameters.maxDto = parameters.motorola() ? std::uint16_t(reply[4] << 8 | reply[5])
                                              : std::uint16_t(reply[5] << 8 | reply[4]);
    parameters.protocolLayerVersion = reply[6];
    parameters.transportLayerVersion = reply[7];
    if (parameters.maxCto < kMinPacketSize || parameters.maxDto < kMinPacketSize)
        return false;
    out = parameters;
    return true;
}

bool XcpRequestConnect::parseCommModeInfo(const XcpPacket& reply, XcpConnectionParameters& inOut)
{
    if (reply.size() < 8)
        return false;
    inOut.commModeOptional = reply[2];
    inOut.maxBs = reply[4];
    inOut.minSt = reply[5];
    inOut.queueSize = reply[6];
    inOut.driverVersion = reply[7];
    return true;
}

void XcpRequestConnect::onSlotDone(XcpCommandSlot& slot)
{
    busy_ = false;
    if (slot.status != 0) {
        if (!slot.packet.empty() && slot.packet[0] == kGetCommModeInfo &&
            slot.status == kResendStatus && slot.sendCount + 1 < 2) {
            slot.resend = true;
            busy_ = true;
            return;
        }
        step_ = Step::FirstConnect;
        return;
    }
    switch (step_) {
    case Step::FirstConnect:
        step_ = Step::Synch;
        return;
    case Step::Synch:
        step_ = Step::SecondConnect;
        return;
    case Step::SecondConnect: {
        XcpConnectionParameters parameters;
        if (!parseConnectReply(slot.reply, parameters)) {
            step_ = Step::FirstConnect;
            return;
        }
        log(CommsMsgInfo,
            korr::String(korr::translate(
                             "Resource: %0h, Mode: %1h, Max CTO: %2, Protocol v%3, Transport v%4"))
                .arg(connectHexText(parameters.resource))
                .arg(connectHexText(parameters.commModeBasic))
                .arg(unsigned(parameters.maxCto))
                .arg(unsigned(parameters.protocolLayerVersion))
                .arg(unsigned(parameters.transportLayerVersion))
                .str());
        core().applyConnectionParameters(parameters);
        core().postEvent(xcpevent::ConnectionParameters{parameters});
        if (parameters.commModeBasic & XcpConnectionParameters::kOptional)
            step_ = Step::CommModeInfo;
        else
            finish();
        return;
    }
    case Step::CommModeInfo: {
        XcpConnectionParameters parameters = core().connectionParameters();
        if (!parseCommModeInfo(slot.reply, parameters)) {
            step_ = Step::FirstConnect;
            return;
        }
        core().applyConnectionParameters(parameters);
        core().postEvent(xcpevent::ConnectionParameters{parameters});
        log(CommsMsgInfo,
            korr::String(korr::translate("Optional Mode: %0h, MAX_BS: %1, MIN_ST: %2, Queue Size: "
                                         "%3, XCP Driver v%4"))
                .arg(connectHexText(parameters.commModeOptional))
                .arg(unsigned(parameters.maxBs))
                .arg(unsigned(parameters.minSt))
                .arg(unsigned(parameters.queueSize))
                .arg(unsigned(parameters.driverVersion))
                .str());
        finish();
        return;
    }
    case Step::Done:
        setCompletion(kExceptionOccurred);
        return;
    }
}

void XcpRequestConnect::finish()
{
    core().setLinkState(XcpLinkState::Connected);
    step_ = Step::Done;
    if (running())
        setCompletion(kSuccess);
}

} // namespace vellora
