#include "ecu/transactions/EcuConnectBeacons.h"

#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "platform/udp/UdpSocket.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace vellora;

TEST(EcuConnectBeaconsTest, BeaconsHeardOnDiscoveryReachTheConnectWithTheirDescription)
{
    ZEthernetBroadcastListenerThread::Options o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.firewallQuery = [](std::uint16_t, ZEthernetFirewallStatus&) {};

    std::vector<std::pair<std::uint32_t, korr::String>> heard;
    {
        std::unique_ptr<EcuBeaconListener> beacons = std::make_unique<ZEthernetConnectBeacons>(o);
        beacons->beaconHeard.connect([&](std::uint32_t serial, const korr::String& description) {
            heard.emplace_back(serial, description);
        });
        auto& listener = static_cast<ZEthernetConnectBeacons&>(*beacons).listener();

        std::vector<std::uint8_t> beacon(30, 0);
        std::memcpy(beacon.data(), "VELLORAZR80    01S02", 20);
        beacon[21] = 77; // serial 77
        korr::platform::UdpSocket sender;
        ASSERT_TRUE(sender.open());
        sender.sendTo(beacon.data(), beacon.size(),
                      {0x7F000001u, listener.service()->thread().localPort()});
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return !heard.empty(); }));
    }
    korr::testing::pumpEvents();

    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, 77u);
    EXPECT_EQ(heard[0].second, korr::String("ZR80 01S02, #77 on 127.0.0.1"));
    EXPECT_FALSE(ZEthernetBroadcastListenerSvc::current());
}

TEST(EcuConnectBeaconsTest, ConnectsListenOnEthernetDiscoveryByDefault)
{
    using Make = std::unique_ptr<EcuBeaconListener> (*)();
    const EcuConnect connect(0);
    const EcuConnect::BeaconListenerFactory& factory = connect.beaconListenerFactory;
    const Make* make = factory.target<Make>();
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(*make, &makeZEthernetConnectBeacons);
}
