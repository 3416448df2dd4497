// The ECU transactions over the XCP comms engine: the comms API of the ECU
// opened on the XCP-on-UDP factory, a host standing in for the mediator,
// and the XCP test slave on loopback. Events reach the transactions through
// the main-thread queue, which the tests pump.
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/tests/CalXferFixture.h"
#include "ecu/xcp/XcpComms.h"
#include "ecu/xcp/XcpCommsFactory.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace vellora::txntest {
namespace xcp_transactions_test {

using Bytes = std::vector<std::uint8_t>;
using korr::testing::pumpUntil;

Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(seed + i * 11);
    return b;
}

struct XcpBench
{
    XcpBench() : slave(options())
    {
        EXPECT_TRUE(slave.isRunning());
        XcpEthernetSettings address;
        address.host = "127.0.0.1";
        address.remotePort = slave.port();
        auto udp = std::make_shared<XcpPortUdpFactory>(address);
        udp->setPortKind(vellora::PortKind::XcpUdp);
        host.factory = udp;
        host.installed = definition;
        slave.setIdentification(0, {'K', 'X', '9'}, true);
        slave.setIdentification(1, {'k', 'x', '9', '.', 'a', '2', 'l'});
        slave.setUnknownIdentificationError(vellora::XcpError::OutOfRange);
        slave.setMemory(0x4000, cal);
        slave.setMemory(0x5000, data);
        // The host starts with a fake engine of its own: no engine until
        // the XCP one is opened.
        host.ecu()->commsApi().destroyProtocol();
        host.engine = nullptr;
    }
    ~XcpBench()
    {
        if (Ecu* e = host.ecu()) {
            e->setCalibration(nullptr);
            e->commsApi().destroyProtocol();
        }
        host.active.clear();
    }

    static test::XcpTestSlaveOptions options()
    {
        test::XcpTestSlaveOptions o;
        o.medium = test::XcpSlaveMedium::Udp;
        o.maxCto = 64;
        o.maxDto = 64;
        return o;
    }

    // Opens the ECU's comms API on the XCP factory and waits for CONNECT.
    bool open()
    {
        if (host.ecu()->open(&host, host.factory) != 0)
            return false;
        return pumpUntil([&] { return host.ecu()->commsApi().isOpen(); });
    }

    template <class T, class... Args>
    korr::RefCountedGuardedPtr<T> make(Args&&... args)
    {
        return korr::RefCountedGuardedPtr<T>(new T(std::forward<Args>(args)...));
    }

    // Runs the transaction until it completes; false when it did not.
    bool run(EcuTransaction* t)
    {
        if (!host.runImmediately(t, client.signals))
            return false;
        return pumpUntil([&] { return !t->isPending(); });
    }

    test::XcpTestSlave slave;
    std::shared_ptr<Vdf> definition = makeDefinition();
    Bytes cal = pattern(0x40, 1);
    Bytes data = pattern(0x10, 2);
    CalXferHost host;
    ClientRecorder client;
};

TEST(XcpTransactions, ConnectIdentifiesSelectsTheDefinitionAndReadsTheSerial)
{
    XcpBench b;
    auto connect = b.make<EcuConnect>(5);
    connect->options = 0;
    ASSERT_TRUE(b.run(connect.get()));
    EXPECT_EQ(connect->resultCode(), 0u) << testing::PrintToString(b.client.events);
    Ecu* e = b.host.ecu();
    EXPECT_TRUE(e->commsApi().isOpen());
    EXPECT_EQ(e->vdf(), b.definition.get());
    EXPECT_EQ(e->commsApi().identity().stringValue("XcpStationID").value_or(""), "KX9");
    EXPECT_EQ(e->commsApi().identity().stringValue("FileName").value_or(""), "kx9.a2l");
    // The engine's report (with the factory's port word), then the
    // transaction's.
    ASSERT_EQ(b.host.identifications.size(), 2u);
    EXPECT_EQ(b.host.identifications.front().portKind, vellora::PortKind::XcpUdp);
    // The definition reached the engine: state bits 0 and 1.
    EXPECT_EQ(e->commsApi().statusWord() & 3u, 3u);
}

TEST(XcpTransactions, TheCalibrationReadThroughTheTransaction)
{
    XcpBench b;
    b.host.ecu()->setDefinition(b.definition.get());
    b.host.ecu()->setSynchronised(true);
    ASSERT_TRUE(b.open());
    b.host.ecu()->commsApi().onDefinitionLoaded(b.definition.get());

    auto read = b.make<EcuDownloadCal>();
    ASSERT_TRUE(b.run(read.get()));
    ASSERT_EQ(read->resultCode(), 0u) << testing::PrintToString(b.client.events);
    ICalibration* image = b.host.ecu()->calibration();
    ASSERT_NE(image, nullptr);
    for (std::uint32_t i = 0; i < b.cal.size(); ++i)
        ASSERT_EQ(byteAt(*image, 0x4000 + i), b.cal[i]) << i;
    for (std::uint32_t i = 0; i < b.data.size(); ++i)
        ASSERT_EQ(byteAt(*image, 0x5000 + i), b.data[i]) << i;

    // The engine dropping the link reports it once to the host.
    b.host.ecu()->commsApi().disconnect();
    ASSERT_TRUE(pumpUntil([&] { return !b.host.statusesOf(0).empty(); }));
    EXPECT_EQ(b.host.statusesOf(0), std::vector<EcuError>{ecuerror::kDisconnected});
}

} // namespace xcp_transactions_test
} // namespace vellora::txntest
