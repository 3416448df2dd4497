// Discovery against the in-test Ethernet ECU: its beacons, sent to the
// listener's loopback port, find it, and a new version of it is a change.
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "ecu/ethernet/testsupport/ZEthernetEcu.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vellora;

namespace zethernetdiscoverytest {

// Builds a broadcast listener on loopback, points the in-test ECU's beacons at the port it was
// given, and checks which signals fire. The fixture supplies the listener's options; the signals
// append to vectors captured by reference, and pumpUntil runs events until the expected entries
// are there. Counts are asserted after that pump, since a beacon crosses a socket and need not
// have arrived when sendBeacon returns.
class EcuDiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        options.firewallQuery = [](std::uint16_t, ZEthernetFirewallStatus& s) {
            s.portAllowed = true;
        };
    }
    void TearDown() override { korr::testing::pumpEvents(); }

    // Loopback on a port the system picks, with a firewall that allows it.
    ZEthernetBroadcastListenerThread::Options options;
};

} // namespace zethernetdiscoverytest

using namespace zethernetdiscoverytest;

TEST_F(EcuDiscoveryTest, TheInTestEcuIsFoundFromItsBeaconsAndItsNewVersionIsAChange)
{
    ZEthernetBroadcastListener listener(options);
    std::vector<ZEthernetBroadcast> found, changed, received;
    listener.ecuFound.connect([&](const ZEthernetBroadcast& b) { found.push_back(b); });
    listener.ecuChanged.connect([&](const ZEthernetBroadcast& b) { changed.push_back(b); });
    listener.beaconReceived.connect([&](const ZEthernetBroadcast& b) { received.push_back(b); });

    test::ZEthernetEcuOptions options;
    // The listener was told port 0, so the port the system really gave it has to be read back
    // before the ECU is built.
    options.beaconPort = listener.service()->thread().localPort();
    test::ZEthernetEcu ecu(options);

    test::ZEthernetBeaconFields fields;
    fields.name = "ZR80    ";
    fields.version = "01S02";
    fields.serial = 123456;
    fields.deviceAddress = 0x7F000001;
    // ECUs repeat their beacon.
    ecu.sendBeacon(fields);
    ecu.sendBeacon(fields);
    // Waiting for both beacons is what gives the next check its meaning: the repeat has been
    // received and still made no second find.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return received.size() >= 2; }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(listener.beacons().size(), 1u);
    // This reference lasts only until the next find is pushed into the vector, so its checks come
    // before the new version is sent.
    const ZEthernetBroadcast& b = found[0];
    EXPECT_EQ(b.name, korr::String("ZR80    "));
    EXPECT_EQ(b.version, korr::String("01S02"));
    EXPECT_EQ(b.serial, 123456u);
    EXPECT_EQ(b.deviceAddressText(), korr::String("127.0.0.1"));
    EXPECT_EQ(b.senderAddress, korr::String("127.0.0.1"));
    EXPECT_EQ(b.senderPort, ecu.port());
    EXPECT_TRUE(changed.empty());

    fields.version = "01S03";
    ecu.sendBeacon(fields);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !changed.empty(); }));
    EXPECT_EQ(changed[0].version, korr::String("01S03"));
    // A new version is reported twice over, as a change and as another find.
    EXPECT_EQ(found.size(), 2u);
}
