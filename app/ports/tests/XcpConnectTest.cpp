// XCP factories built from the port keys connect to the test slave on
// loopback and identify it: on TCP, on UDP and on CAN over UDP.
#include "app/ports/CommsFactories.h"
#include "app/ports/PortSettings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using vellora::test::XcpSlaveMedium;
using vellora::test::XcpTestSlave;
using vellora::test::XcpTestSlaveOptions;

TEST(XcpConnect, FactoriesFromTheKeysConnectAndIdentify)
{
    struct Case
    {
        XcpSlaveMedium medium;
        int type;
    };
    const Case cases[] = {
        {XcpSlaveMedium::Tcp, korr::PortXcpTCP},
        {XcpSlaveMedium::Udp, korr::PortXcpUDP},
        {XcpSlaveMedium::CanOverUdp, korr::PortXcpCAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        XcpTestSlaveOptions options;
        options.medium = c.medium;
        XcpTestSlave slave(options);
        ASSERT_TRUE(slave.isRunning());
        slave.setIdentification(0, {'S', 'T', '9'}, true);
        slave.setIdentification(1, {'e', 'c', 'u', '.', 'a', '2', 'l'});
        slave.setUnknownIdentificationError(vellora::XcpError::OutOfRange);

        korr::MemorySettings store;
        const txcore::PortSettings s(store);
        s.selectedType().setValue(c.type);
        switch (c.medium) {
        case XcpSlaveMedium::Tcp:
            s.xcpTcpHost().setValue(L"127.0.0.1");
            s.integer(L"port/xcp/tcp/port").setValue(slave.port());
            break;
        case XcpSlaveMedium::Udp:
            s.xcpUdpHost().setValue(L"127.0.0.1");
            s.integer(L"port/xcp/udp/port").setValue(slave.port());
            break;
        case XcpSlaveMedium::CanOverUdp:
            // The slave's identifiers are the keys' defaults.
            s.portType(L"port/xcp/can/type").setValue(korr::PortZCanUdp);
            s.zcanudpRemoteHost().setValue(L"127.0.0.1");
            s.integer(L"port/zcanudp/remote_port").setValue(slave.port());
            break;
        }
        const std::shared_ptr<vellora::CommsFactory> factory = txcore::connectFactory(s);
        ASSERT_NE(factory, nullptr);

        vellora::test::NullCommsClient mediator;
        vellora::DataListenerRegistry registry;
        std::unique_ptr<vellora::Comms> comms =
            factory->createComms(vellora::CommsOwner{&mediator, &registry});
        ASSERT_EQ(comms->connect(), 0u);
        const auto done = [&](vellora::RequestId id) {
            return korr::testing::pumpUntil([&] { return mediator.statusOf(id).has_value(); }) &&
                   *mediator.statusOf(id) == 0;
        };
        ASSERT_TRUE(done(mediator.lastId));
        ASSERT_TRUE(done(comms->identify()));
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return !mediator.identifications.empty(); }));
        EXPECT_EQ(int(mediator.identifications.back().portKind), c.type);
        EXPECT_EQ(mediator.identifications.back().identity.stringValue("XcpStationID").value_or(""),
                  "ST9");
        comms->disconnect(vellora::DisconnectMode::StopAndWait);
    }
}
