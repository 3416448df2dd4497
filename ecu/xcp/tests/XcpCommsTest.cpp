#include "ecu/xcp/XcpComms.h"
#include "core/ports/CanPortUDP.h"
#include "ecu/comms/IEcuMediator.h"
#include "ecu/xcp/XcpCommsFactory.h"
#include "ecu/xcp/XcpTransportCAN.h"
#include "ecu/xcp/XcpTransportTcp.h"
#include "ecu/xcp/XcpTransportUdp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vellora::CommsOwner;
using vellora::EcuError;
using vellora::RequestId;

// Records the state words and disconnection reports.
class XcpFakeMediator : public vellora::IEcuMediator
{
public:
    std::shared_ptr<korr::CaptureSink> commsMonitor() override { return nullptr; }
    void requestData(RequestId, std::int64_t) override {}
    void requestProgress(RequestId, double) override {}
    void onCommsStatus(RequestId id, EcuError code) override { statuses.emplace_back(id, code); }
    void onStatusMessage(RequestId, const korr::String& text, vellora::CommsMsgLevel) override
    {
        messages.push_back(text);
    }
    void countCommsFailure(RequestId, EcuError) override {}
    void onCommsEvent(RequestId, const vellora::Operation&) override {}
    void onCommsStatusFlags(std::uint32_t status) override { flags.push_back(status); }
    RequestId nextTransactionId() override { return ++lastId; }

    RequestId lastId = 0;
    std::vector<std::uint32_t> flags;
    std::vector<korr::String> messages;
    std::vector<std::pair<RequestId, EcuError>> statuses;
};

TEST(XcpComms, ConnectMakesTheTransportAndDisconnectReports)
{
    vellora::XcpEthernetSettings address;
    address.host = "127.0.0.1";
    address.remotePort = 5555;
    auto factory = std::make_shared<vellora::XcpPortUdpFactory>(address);
    XcpFakeMediator client;
    std::unique_ptr<vellora::Comms> comms = factory->createComms(CommsOwner{&client, nullptr});
    auto* xcp = dynamic_cast<vellora::XcpComms*>(comms.get());
    ASSERT_NE(xcp, nullptr);
    EXPECT_EQ(xcp->factory(), factory);
    EXPECT_EQ(vellora::protocolKind(comms->protocolSpec()), 2);

    EXPECT_EQ(comms->connect(), 0u);
    ASSERT_NE(xcp->transport(), nullptr);
    EXPECT_EQ(xcp->transport()->kind(), 1);
    EXPECT_EQ(comms->status(), 1u);
    EXPECT_EQ(comms->connect(), 10u); // already in progress
    EXPECT_EQ(comms->identify(), 0u); // no requests without the master

    comms->onEcuDefinitionLoaded(nullptr);
    comms->disconnect(0); // stop only: the transport stays
    EXPECT_NE(xcp->transport(), nullptr);
    comms->disconnect(1);
    EXPECT_EQ(xcp->transport(), nullptr);
    EXPECT_EQ(client.flags, (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(client.messages, std::vector<korr::String>{korr::String("Disconnected")});
    EXPECT_EQ(client.statuses, (std::vector<std::pair<RequestId, EcuError>>{{0, 21}}));
}

TEST(XcpCommsFactory, TransportsPerKind)
{
    vellora::XcpCanSettings can;
    can.commandId = 0x7E0;
    can.responseId = 0x7E8;
    can.channel = 3;
    vellora::XcpPortZCanUdpFactory zcan(can, "127.0.0.1", 26384, 0);
    std::unique_ptr<vellora::XcpTransport> transport = zcan.createTransport(nullptr);
    auto* onCan = dynamic_cast<vellora::XcpTransportCAN*>(transport.get());
    ASSERT_NE(onCan, nullptr);
    EXPECT_EQ(onCan->settings(), can);
    EXPECT_NE(dynamic_cast<korr::CanPortUDP*>(onCan->port()), nullptr);
    EXPECT_EQ(onCan->open(), 0u); // CAN over UDP opens without hardware
    onCan->close();

    // The vendor adapters need their drivers: the transport is made, its open
    // fails with the adapter's status.
    vellora::XcpPortPCanFactory pcan(can);
    transport = pcan.createTransport(nullptr);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->kind(), 0);

    vellora::XcpEthernetSettings address;
    address.host = "ecu.local";
    address.remotePort = 1234;
    address.blockMode = 1;
    vellora::XcpPortTcpFactory tcp(address);
    transport = tcp.createTransport(nullptr);
    auto* onTcp = dynamic_cast<vellora::XcpTransportTcp*>(transport.get());
    ASSERT_NE(onTcp, nullptr);
    EXPECT_EQ(onTcp->settings(), address);
    EXPECT_TRUE(onTcp->blockModeAllowed());
    EXPECT_FALSE(onTcp->isOpen());
}

} // namespace
