// Cached writes and live data end to end: the GUI side's write cache posts
// through the worker (its write queue downloads to the test slave on
// loopback UDP, the completions come back as events), the data listener
// polls a range and the status monitor reports the slave's status.
#include "ecu/xcp/XcpAsync.h"
#include "ecu/xcp/XcpTransportUdp.h"
#include "ecu/xcp/XcpWriteCache.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace xcp_writes_on_slave_tests {

using Bytes = std::vector<std::uint8_t>;
using vellora::test::XcpSlaveMedium;
using vellora::test::XcpTestSlave;
using vellora::test::XcpTestSlaveOptions;
namespace xcpevent = vellora::xcpevent;

// Plays XcpComms around the worker: pumps the write cache into it and runs
// the completions it sends back.
class GuiSide : public vellora::XcpThreadCallback, public vellora::XcpWriteCacheOwner
{
public:
    void notify() override {}
    vellora::XcpTransactionId nextTransactionId() override { return ++last; }

    void pumpWrites() override
    {
        if (worker)
            cache.pumpTo(*worker);
    }
    void onWriteFailed(const vellora::Operation&) override { ++failures; }
    void writeGivenUp(const vellora::Operation&, const korr::String&) override { ++givenUp; }

    // Drains the worker's events until `done` or the time limit.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = korr::testing::kEventWait)
    {
        return korr::testing::waitUntil(
            [&] {
                if (done())
                    return true;
                worker->deliverEvents([&](vellora::XcpEvent& event) {
                    if (auto* c = std::get_if<xcpevent::Completion>(&event.value)) {
                        if (c->function)
                            c->function(c->code);
                        completions[c->id] = c->code;
                    } else if (auto* l = std::get_if<xcpevent::LiveData>(&event.value)) {
                        live.push_back(*l);
                    } else if (auto* s = std::get_if<xcpevent::SlaveStatus>(&event.value)) {
                        statuses.push_back(*s);
                    }
                });
                return false;
            },
            limit);
    }

    std::atomic<vellora::XcpTransactionId> last{100};
    vellora::XcpWriteCache cache{*this};
    vellora::XcpAsync* worker = nullptr;
    int failures = 0;
    int givenUp = 0;
    std::map<vellora::XcpTransactionId, vellora::EcuError> completions;
    std::vector<xcpevent::LiveData> live;
    std::vector<xcpevent::SlaveStatus> statuses;
};

TEST(XcpWritesOnSlave, CachedWritesAndLiveDataThroughTheWorker)
{
    XcpTestSlaveOptions options;
    options.medium = XcpSlaveMedium::Udp;
    XcpTestSlave slave(options);
    ASSERT_TRUE(slave.isRunning());
    slave.setMemory(0x300, {1, 2, 3, 4});

    vellora::XcpEthernetSettings settings;
    settings.host = "127.0.0.1";
    settings.remotePort = slave.port();
    GuiSide gui;
    vellora::XcpAsync worker(std::make_unique<vellora::XcpTransportUdp>(settings), gui);
    gui.worker = &worker;
    worker.postConnect(1);
    ASSERT_TRUE(gui.runUntil([&] { return gui.completions.count(1) != 0; }));
    ASSERT_EQ(gui.completions[1], 0u);

    // Edits: single bytes, some adjacent (merged), more than three at once.
    Bytes expected(64);
    for (std::uint32_t i = 0; i < 64; i += 3) {
        expected[i] = std::uint8_t(0x80 + i);
        gui.cache.store(vellora::EcuDataRef{0x1000 + i, 1, 0}, Bytes{expected[i]});
        gui.pumpWrites();
        EXPECT_LE(gui.cache.inFlightCount(), vellora::XcpWriteCache::kMaxInFlight);
    }
    ASSERT_TRUE(gui.runUntil([&] { return gui.cache.idle(); }));
    EXPECT_EQ(gui.cache.inFlightCount(), 0u);
    EXPECT_EQ(gui.failures, 0);
    EXPECT_EQ(slave.memory(0x1000, 64), expected);

    // Live data: the range is polled and follows the slave's memory.
    worker.postCommand(vellora::XcpCommand(vellora::xcpcommand::DataRanges{{{{0x300, 4, 0}, 0}}}));
    ASSERT_TRUE(gui.runUntil([&] { return !gui.live.empty(); }));
    EXPECT_EQ(gui.live[0].bytes, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(gui.live[0].range, (vellora::XcpAddressRange{0x300, 4, 0}));
    slave.setMemory(0x300, {5, 6, 7, 8});
    ASSERT_TRUE(gui.runUntil([&] { return gui.live.back().bytes == Bytes{5, 6, 7, 8}; }));

    // The first status after connection was reported.
    EXPECT_FALSE(gui.statuses.empty());

    worker.stop();
    worker.join();
    gui.cache.workerEnded();
    gui.worker = nullptr;
}

} // namespace xcp_writes_on_slave_tests
