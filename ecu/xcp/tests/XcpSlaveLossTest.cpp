// A slave that dies, end to end: XcpAsync's worker, the real TCP and UDP
// transports and the test slave on loopback, stopped while a calibration
// read runs or while the link is idle. A running request ends with the
// time-out, the link leaves Connected; once the master knows the link is
// down, a request fails at once without sending, also to a slave restarted
// on the same port, which then takes a new CONNECT. No wall time is
// measured: the waits only bound a hang.
#include "core/foundation/streams/Stream.h"
#include "ecu/xcp/CalibrationTransfer.h"
#include "ecu/xcp/XcpAsync.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequestConnect.h"
#include "ecu/xcp/XcpRequestMemory.h"
#include "ecu/xcp/XcpSettings.h"
#include "ecu/xcp/XcpTransportEthernet.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace xcp_slave_loss_test {

using vellora::CalibrationTransfer;
using vellora::EcuError;
using vellora::XcpEvent;
using vellora::XcpLinkState;
using vellora::XcpMasterCore;
using vellora::XcpTransactionId;
using vellora::test::XcpSlaveMedium;
using vellora::test::XcpTestSlave;
using vellora::test::XcpTestSlaveOptions;
namespace xcpevent = vellora::xcpevent;

constexpr std::uint32_t kT1 = 200;

class Callback : public vellora::XcpThreadCallback
{
public:
    void notify() override {}
    XcpTransactionId nextTransactionId() override { return ++last; }
    std::atomic<XcpTransactionId> last{1000};
};

// A master on a slave that the test may stop and start again on its port.
struct Link
{
    explicit Link(XcpSlaveMedium medium)
    {
        options.medium = medium;
        startSlave();
        const std::uint16_t port = slave->port();
        options.port = port;
        vellora::XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = port;
        async = std::make_unique<vellora::XcpAsync>(
            vellora::test::ethernetTransport(medium, settings), callback);
        auto timeouts = std::make_unique<vellora::XcpSettings>();
        timeouts->timeouts[0] = kT1;
        async->postCommand(vellora::XcpCommand(std::move(timeouts)));
    }

    ~Link()
    {
        async->stop();
        async->join();
    }

    void startSlave()
    {
        slave = std::make_unique<XcpTestSlave>(options);
        ASSERT_TRUE(slave->isRunning());
    }

    // Gathers events until `done` holds (a hang ends the wait after the
    // test support's bound).
    bool gatherUntil(const std::function<bool()>& done)
    {
        return korr::testing::waitUntil([&] {
            async->deliverEvents([&](XcpEvent& event) {
                if (const auto* c = event.get<xcpevent::Completion>(); c && c->function)
                    c->function(c->code);
                events.push_back(std::move(event));
            });
            return done();
        });
    }

    // The completion code of a transaction, or 1 while none came.
    EcuError completion(XcpTransactionId id) const
    {
        for (const XcpEvent& e : events)
            if (const auto* c = e.get<xcpevent::Completion>(); c && c->id == id)
                return c->code;
        return 1;
    }

    EcuError run(std::unique_ptr<vellora::XcpRequest> request)
    {
        const XcpTransactionId id = request->transactionId();
        async->postRequest(std::move(request));
        gatherUntil([&] { return completion(id) != 1; });
        return completion(id);
    }

    // The position of the first event for which `match` holds, from
    // `from` on; -1 when none.
    template <class T, class Match>
    int indexOf(Match match, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < events.size(); ++i)
            if (const T* v = events[i].get<T>(); v && match(*v))
                return int(i);
        return -1;
    }

    int linkStateAt(XcpLinkState state, std::size_t from = 0) const
    {
        return indexOf<xcpevent::ConnectionState>(
            [&](const xcpevent::ConnectionState& s) { return s.linkState == state; }, from);
    }

    // A new slave on the old port (or the one started already) takes a new
    // CONNECT.
    void expectNewConnect(bool restart = true)
    {
        if (restart)
            startSlave();
        const std::size_t from = events.size();
        EXPECT_EQ(run(std::make_unique<vellora::XcpRequestConnect>(async->core(), 90)), 0u);
        EXPECT_GE(slave->count(std::uint8_t(vellora::xcp::kConnect)), 1u);
        EXPECT_GE(linkStateAt(XcpLinkState::Connected, from), 0);
        const vellora::XcpAddressRange range{0x100, 4, 0};
        slave->setMemory(0x100, {1, 2, 3, 4});
        EXPECT_EQ(run(std::make_unique<vellora::XcpRequestRead>(async->core(), 91, range, 0)), 0u);
    }

    XcpTestSlaveOptions options;
    std::unique_ptr<XcpTestSlave> slave;
    Callback callback;
    std::unique_ptr<vellora::XcpAsync> async;
    std::vector<XcpEvent> events;
};

class XcpSlaveLoss : public ::testing::TestWithParam<XcpSlaveMedium>
{};

TEST_P(XcpSlaveLoss, ACalibrationReadEndsWithTheTimeoutWhenTheSlaveStops)
{
    Link link(GetParam());
    ASSERT_EQ(link.run(std::make_unique<vellora::XcpRequestConnect>(link.async->core(), 1)), 0u);

    // Long enough to be stopped in the middle: thousands of UPLOADs.
    auto transfer =
        std::make_shared<CalibrationTransfer>(std::make_unique<korr::TDynamicMemStream>());
    transfer->setRegions({{0x10000, 256 * 1024, 0, 0}});
    EcuError seen = 1;
    link.async->postReadCalibration(5, transfer,
                                    [&](EcuError code, CalibrationTransfer&) { seen = code; });
    ASSERT_TRUE(korr::testing::waitUntil(
        [&] { return link.slave->count(std::uint8_t(vellora::xcp::kUpload)) >= 20; }));
    link.slave.reset();

    ASSERT_TRUE(link.gatherUntil([&] { return link.completion(5) != 1; }));
    EXPECT_EQ(link.completion(5), XcpMasterCore::kTimedOut);
    EXPECT_EQ(seen, XcpMasterCore::kTimedOut);
    EXPECT_LT(transfer->fraction(), 1.0);
    // A time-out of the request, then its completion; the link left
    // Connected on the way.
    const int connected = link.linkStateAt(XcpLinkState::Connected);
    const int failed = link.indexOf<xcpevent::Failure>(
        [](const xcpevent::Failure& f) { return f.id == 5 && f.code == XcpMasterCore::kTimedOut; });
    const int done =
        link.indexOf<xcpevent::Completion>([](const xcpevent::Completion& c) { return c.id == 5; });
    ASSERT_GE(connected, 0);
    EXPECT_GE(link.linkStateAt(XcpLinkState::Disconnected, std::size_t(connected)), 0);
    EXPECT_GE(failed, 0);
    EXPECT_LT(failed, done);

    link.expectNewConnect();
}

TEST_P(XcpSlaveLoss, AReadBeforeANewConnectFailsAtOnceWhenTheLinkIsKnownDown)
{
    Link link(GetParam());
    ASSERT_EQ(link.run(std::make_unique<vellora::XcpRequestConnect>(link.async->core(), 1)), 0u);
    const int connected = link.linkStateAt(XcpLinkState::Connected);
    ASSERT_GE(connected, 0);
    link.slave.reset();
    const vellora::XcpAddressRange range{0x100, 4, 0};
    const auto timedOut = [&](XcpTransactionId id) {
        return link.indexOf<xcpevent::Failure>([id](const xcpevent::Failure& f) {
            return f.id == id && f.code == XcpMasterCore::kTimedOut;
        });
    };
    if (GetParam() == XcpSlaveMedium::Tcp) {
        // A TCP master sees the stream end while idle: the read fails at
        // once, without a time-out.
        ASSERT_TRUE(link.gatherUntil([&] {
            return link.linkStateAt(XcpLinkState::Disconnected, std::size_t(connected)) >= 0;
        }));
        link.async->postRead(6, range, 1);
        ASSERT_TRUE(link.gatherUntil([&] { return link.completion(6) != 1; }));
        EXPECT_EQ(link.completion(6), XcpMasterCore::kNotConnected);
        EXPECT_EQ(timedOut(6), -1);
    } else {
        // A UDP master cannot tell before it asks: the read times out, and
        // the unanswered SYNCH takes the link down.
        link.async->postRead(6, range, 1);
        ASSERT_TRUE(link.gatherUntil([&] { return link.completion(6) != 1; }));
        EXPECT_EQ(link.completion(6), XcpMasterCore::kTimedOut);
        EXPECT_GE(timedOut(6), 0);
        EXPECT_GE(link.linkStateAt(XcpLinkState::Disconnected, std::size_t(connected)), 0);
    }

    // The slave restarts. Until a new CONNECT a read fails at once, and the
    // new slave hears nothing of it.
    link.startSlave();
    if (GetParam() == XcpSlaveMedium::Tcp)
        ASSERT_TRUE(korr::testing::waitUntil([&] { return link.slave->hasClient(); }));
    link.async->postRead(7, range, 1);
    ASSERT_TRUE(link.gatherUntil([&] { return link.completion(7) != 1; }));
    EXPECT_EQ(link.completion(7), XcpMasterCore::kNotConnected);
    EXPECT_EQ(timedOut(7), -1);
    {
        // The command codes the new slave heard, for the failure message.
        std::string heard;
        for (const auto& command : link.slave->commands())
            heard += (command.packet.empty() ? std::string("-")
                                             : std::to_string(int(command.packet.front()))) +
                     " ";
        EXPECT_TRUE(heard.empty()) << "heard: " << heard;
    }

    link.expectNewConnect(false);
}

INSTANTIATE_TEST_SUITE_P(Media, XcpSlaveLoss,
                         ::testing::Values(XcpSlaveMedium::Tcp, XcpSlaveMedium::Udp),
                         [](const ::testing::TestParamInfo<XcpSlaveMedium>& info) {
                             return info.param == XcpSlaveMedium::Tcp ? "Tcp" : "Udp";
                         });

} // namespace xcp_slave_loss_test
