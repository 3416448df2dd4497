// The memory and calibration requests end to end: the worker thread of
// XcpAsync, the real transports and the test slave on loopback, over TCP,
// UDP and CAN over UDP, in both byte orders.
#include "core/foundation/streams/Stream.h"
#include "core/ports/CanPortUDP.h"
#include "ecu/xcp/CalibrationTransfer.h"
#include "ecu/xcp/XcpAsync.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequestCalibration.h"
#include "ecu/xcp/XcpRequestConnect.h"
#include "ecu/xcp/XcpRequestMemory.h"
#include "ecu/xcp/XcpRequestStoreCal.h"
#include "ecu/xcp/XcpTransportCAN.h"
#include "ecu/xcp/XcpTransportEthernet.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

namespace xcp_memory_link_test {

using vellora::CalibrationTransfer;
using vellora::EcuError;
using vellora::XcpAddressRange;
using vellora::XcpEvent;
using vellora::XcpRequest;
using vellora::XcpTransactionId;
using vellora::test::XcpSlaveMedium;
using vellora::test::XcpTestSlave;
using vellora::test::XcpTestSlaveOptions;
namespace xcpevent = vellora::xcpevent;
using LinkBytes = std::vector<std::uint8_t>;

// Link::run polls for events, so notify has nothing to wake. Ids handed out here begin at 1001,
// clear of the small fixed ids the tests give their own requests; the counter is atomic so that it
// may be drawn from another thread than the test's.
class Callback : public vellora::XcpThreadCallback
{
public:
    void notify() override {}
    XcpTransactionId nextTransactionId() override { return ++last; }
    std::atomic<XcpTransactionId> last{1000};
};

// The slave answers CAN over UDP to the sender of the last datagram.
struct Link
{
    // Connects before the constructor returns, so a test starts with a usable session. The checks
    // are EXPECTs because the ASSERT macros return from the enclosing function and cannot be used
    // in a constructor; a failed connect is therefore reported, and the test goes on.
    explicit Link(const XcpTestSlaveOptions& options) : slave(options)
    {
        EXPECT_TRUE(slave.isRunning());
        std::unique_ptr<vellora::XcpTransport> transport;
        if (options.medium == XcpSlaveMedium::CanOverUdp) {
            auto* port = new korr::CanPortUDP("127.0.0.1", slave.port(), 0);
            vellora::XcpCanSettings settings;
            settings.commandId = options.commandId;
            settings.responseId = options.responseId;
            settings.padFrames = 0;
            // Master and slave take block mode from the same option, so that the two sides agree
            // on it.
            settings.blockMode = options.slaveBlockMode ? 1 : 0;
            transport = std::make_unique<vellora::XcpTransportCAN>(
                korr::RefCountedGuardedPtr<korr::CanPort>(port), settings);
        } else {
            vellora::XcpEthernetSettings settings;
            settings.host = "127.0.0.1";
            settings.remotePort = slave.port();
            settings.blockMode = options.slaveBlockMode ? 1 : 0;
            transport = vellora::test::ethernetTransport(options.medium, settings);
        }
        async = std::make_unique<vellora::XcpAsync>(std::move(transport), callback);
        EXPECT_EQ(run(std::make_unique<vellora::XcpRequestConnect>(async->core(), 1)), 0u);
    }

    // The worker is stopped and joined before any member is destroyed, since it may still be using
    // the callback and talking to the slave.
    ~Link()
    {
        async->stop();
        async->join();
    }

    // Posts the request and gathers events until its completion (at most
    // 20 s); the completion code, or 1 when none came.
    EcuError run(std::unique_ptr<XcpRequest> request)
    {
        // The id has to be taken first: after the move below, `request` is null.
        const XcpTransactionId id = request->transactionId();
        async->postRequest(std::move(request));
        EcuError code = 1;
        bool done = false;
        korr::testing::waitUntil([&] {
            async->deliverEvents([&](XcpEvent& event) {
                if (const auto* c = event.get<xcpevent::Completion>(); c && c->id == id) {
                    code = c->code;
                    // The request's completion function runs here, inside the poll on the test's
                    // thread, and before `done` is set. Whatever a test's lambda fills in is
                    // therefore complete when run returns, and locals captured by reference are
                    // still alive.
                    if (c->function)
                        c->function(c->code);
                    done = true;
                }
                // Must stay last: `c` points into the event, which is moved from here. Events of
                // other requests met on the way are kept too, for readBack.
                events.push_back(std::move(event));
            });
            return done;
        });
        return code;
    }

    // Gives the bytes of the first stored result with this id, or an empty vector when there is
    // none. `events` is never emptied, so each read on one Link needs an id of its own.
    LinkBytes readBack(XcpTransactionId id)
    {
        for (const XcpEvent& e : events)
            if (const auto* r = e.get<xcpevent::MemoryResult>(); r && r->id == id)
                return r->bytes;
        return {};
    }

    XcpTestSlave slave;
    Callback callback;
    // Declared after the callback it refers to, so that it is destroyed before it.
    std::unique_ptr<vellora::XcpAsync> async;
    std::vector<XcpEvent> events;
};

// The step of 31 is odd, so the values repeat only after 256 bytes and neighbours always differ:
// pattern(600, 3) begins 3, 34, 65, and its tenth byte is 282 - 256 = 26. Data shifted by a few
// bytes, or a chunk put in the wrong place, thus shows up in a comparison unless it is off by a
// multiple of 256.
LinkBytes pattern(std::size_t n, std::uint8_t seed)
{
    LinkBytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(seed + i * 31);
    return b;
}

struct LinkSetup
{
    const char* name;
    XcpSlaveMedium medium;
    std::uint8_t maxCto;
    bool motorola;
    std::uint8_t ag;
    bool blockMode;
};

// The addresses and lengths used with these rows are multiples of 4, so that each granularity
// divides them (600 bytes are 150 elements at AG 4); keep to that when adding sizes. The CAN rows
// are held to 8 bytes, the payload of a classic CAN frame. The last row also runs in Motorola
// order, which its name does not mention.
const LinkSetup kSetups[] = {
    {"TCP Intel", XcpSlaveMedium::Tcp, 248, false, 1, false},
    {"TCP Motorola AG 4", XcpSlaveMedium::Tcp, 64, true, 4, false},
    {"UDP Intel block mode", XcpSlaveMedium::Udp, 32, false, 1, true},
    {"UDP Motorola AG 2", XcpSlaveMedium::Udp, 248, true, 2, false},
    {"CAN over UDP", XcpSlaveMedium::CanOverUdp, 8, false, 1, false},
    {"CAN over UDP block mode", XcpSlaveMedium::CanOverUdp, 8, true, 1, true},
};

// MAX_DTO follows MAX_CTO, so one number per row sets the packet size in both directions.
XcpTestSlaveOptions optionsOf(const LinkSetup& s)
{
    XcpTestSlaveOptions o;
    o.medium = s.medium;
    o.maxCto = s.maxCto;
    o.maxDto = s.maxCto;
    o.motorola = s.motorola;
    o.addressGranularity = s.ag;
    o.slaveBlockMode = s.blockMode;
    return o;
}

TEST(XcpMemoryLink, WriteThenReadBack)
{
    for (const LinkSetup& s : kSetups) {
        SCOPED_TRACE(s.name);
        Link link(optionsOf(s));
        const LinkBytes data = pattern(600, 3);
        const XcpAddressRange range{0x4000, 600, 0};
        ASSERT_EQ(link.run(std::make_unique<vellora::XcpRequestWrite>(link.async->core(), 21, range,
                                                                      data, 1)),
                  0u);
        // Looks into the slave's memory directly before reading over the link. A mistake made
        // alike in writing and reading, such as a wrong address, would cancel out in the read back
        // alone.
        EXPECT_EQ(link.slave.memory(0x4000, 600), data);
        ASSERT_EQ(
            link.run(std::make_unique<vellora::XcpRequestRead>(link.async->core(), 22, range, 1)),
            0u);
        EXPECT_EQ(link.readBack(22), data);
    }
}

TEST(XcpMemoryLink, CalibrationWriteAndReadOfTwoRegions)
{
    for (const LinkSetup& s : kSetups) {
        SCOPED_TRACE(s.name);
        Link link(optionsOf(s));
        // The regions lie apart in the slave's memory, while the stream holds their bytes one
        // after the other: 5000 of the first, then 64 of the second. Crossing from one to the
        // other needs a new address.
        const std::vector<CalibrationTransfer::Region> regions{{0x10000, 5000, 0, 0},
                                                               {0x30000, 64, 0, 0}};
        const LinkBytes first = pattern(5000, 1), second = pattern(64, 9);

        auto out =
            std::make_shared<CalibrationTransfer>(std::make_unique<korr::TDynamicMemStream>());
        out->setRegions(regions);
        out->stream().write(first.data(), 5000);
        out->stream().write(second.data(), 64);
        ASSERT_EQ(link.run(std::make_unique<vellora::XcpRequestWriteCal>(link.async->core(), 31,
                                                                         out, nullptr)),
                  0u);
        EXPECT_EQ(link.slave.memory(0x10000, 5000), first);
        EXPECT_EQ(link.slave.memory(0x30000, 64), second);

        auto in =
            std::make_shared<CalibrationTransfer>(std::make_unique<korr::TDynamicMemStream>());
        in->setRegions(regions);
        LinkBytes read;
        ASSERT_EQ(link.run(std::make_unique<vellora::XcpRequestReadCal>(
                      link.async->core(), 32, in,
                      [&](EcuError code, CalibrationTransfer& transfer) {
                          EXPECT_EQ(code, 0u);
                          read.resize(transfer.stream().size());
                          // The transfer may have left the stream at any position, so it is put
                          // back to the start before the whole content is read.
                          transfer.stream().seek(0, 0);
                          transfer.stream().read(read.data(), std::uint32_t(read.size()));
                      })),
                  0u);
        LinkBytes expected = first;
        expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(read, expected);
    }
}

// A calibration read of many chunks over two regions back to back: one
// SET_MTA carries the whole read, each chunk going on where the MTA stands;
// a refused UPLOAD in the middle makes its chunk start again behind a
// SET_MTA. The bytes are the slave's either way.
TEST(XcpMemoryLink, CalibrationReadOfConsecutiveChunks)
{
    for (const LinkSetup& s : kSetups) {
        SCOPED_TRACE(s.name);
        Link link(optionsOf(s));
        const LinkBytes bytes = pattern(24000, 11);
        link.slave.setMemory(0x40000, bytes);
        // The second region starts at the address where the first ends, so after 20000 bytes the
        // slave's MTA already stands on it and no new SET_MTA is needed.
        const std::vector<CalibrationTransfer::Region> regions{{0x40000, 20000, 0, 0},
                                                               {0x40000 + 20000, 4000, 0, 20000}};
        // Both passes share one connection. Clearing the recorded commands makes the SET_MTA count
        // below cover this pass alone, and CONNECT is not repeated.
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(refused ? "a refused UPLOAD" : "no failure");
            link.slave.clearCommands();
            link.slave.clearRules();
            if (refused) {
                vellora::test::XcpSlaveRule rule;
                rule.command = 0xF5;
                // Occurrence 40 falls well inside the read in each setup. The element count of an
                // UPLOAD is one byte, so at AG 1 a command fetches at most 255 bytes and 24000
                // bytes take at least 95 commands; the AG 2 row needs 98 of 246 bytes and the AG 4
                // row 400 of 60. A much shorter read would never reach the rule.
                rule.occurrence = 40;
                rule.action = vellora::test::XcpSlaveRule::Action::Error;
                rule.errorCode = vellora::XcpError::OutOfRange;
                link.slave.addRule(rule);
            }
            auto in =
                std::make_shared<CalibrationTransfer>(std::make_unique<korr::TDynamicMemStream>());
            in->setRegions(regions);
            LinkBytes read;
            ASSERT_EQ(link.run(std::make_unique<vellora::XcpRequestReadCal>(
                          link.async->core(), refused ? 34 : 33, in,
                          [&](EcuError, CalibrationTransfer& transfer) {
                              read.resize(transfer.stream().size());
                              transfer.stream().seek(0, 0);
                              transfer.stream().read(read.data(), std::uint32_t(read.size()));
                          })),
                      0u);
            EXPECT_EQ(read, bytes);
            EXPECT_EQ(link.slave.count(0xF6), refused ? 2u : 1u);
        }
    }
}

// A master core stepped by the test over a real transport, so that a test
// sees in which step a request completes.
struct SteppedLink
{
    // No worker thread is involved: the core moves only when the test calls step, and the connect
    // is stepped through here. `options` is static because it is called while the members are
    // still being initialised.
    explicit SteppedLink(XcpSlaveMedium medium) : slave(options(medium))
    {
        EXPECT_TRUE(slave.isRunning());
        vellora::XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = slave.port();
        core = std::make_unique<vellora::XcpMasterCore>(
            vellora::test::ethernetTransport(medium, settings), &sink);
        add(std::make_unique<vellora::XcpRequestConnect>(*core, 1));
        EXPECT_EQ(stepUntilDone(1, 2000), 0u);
    }

    static XcpTestSlaveOptions options(XcpSlaveMedium medium)
    {
        XcpTestSlaveOptions o;
        o.medium = medium;
        o.maxCto = 248;
        o.maxDto = 248;
        return o;
    }

    void add(std::unique_ptr<XcpRequest> request) { core->addRequest(std::move(request)); }

    // Steps until the completion of `id` (at most `limit` steps); its code,
    // or 1 when none came.
    EcuError stepUntilDone(XcpTransactionId id, int limit)
    {
        // Codes stay in the sink, so an id used twice on one link would find the old completion
        // after a single step. Each request needs a fresh id.
        for (int i = 0; i < limit; ++i) {
            core->step();
            if (const auto code = sink.codes.find(id); code != sink.codes.end())
                return code->second;
        }
        return 1;
    }

    // The map is read without a lock, so events have to arrive on the thread that steps the core.
    // The completion function is called from here as well, so a read's bytes are in place by the
    // time stepUntilDone sees the code.
    struct Sink : vellora::XcpEventSink
    {
        void postEvent(XcpEvent event) override
        {
            if (const auto* c = event.get<xcpevent::Completion>()) {
                codes[c->id] = c->code;
                if (c->function)
                    c->function(c->code);
            }
        }
        std::map<XcpTransactionId, EcuError> codes;
    };

    XcpTestSlave slave;
    Sink sink;
    // Holds a pointer to `sink`, which is declared before it and so outlives it.
    std::unique_ptr<vellora::XcpMasterCore> core;
};

// The calibration requests complete with the reply to their last command:
// the step after it posts the completion, with no step of idle waiting in
// between; and the bytes are right.
TEST(XcpMemoryLink, CalibrationRequestsCompleteWithTheirLastReply)
{
    for (const XcpSlaveMedium medium : {XcpSlaveMedium::Tcp, XcpSlaveMedium::Udp}) {
        SCOPED_TRACE(medium == XcpSlaveMedium::Tcp ? "TCP" : "UDP");
        SteppedLink link(medium);
        // 3000 bytes in one chunk: 13 DOWNLOADs of 246 bytes (MAX_CTO - 2)
        // or 13 UPLOADs of 247 (MAX_CTO - 1) behind one SET_MTA.
        const LinkBytes data = pattern(3000, 5);
        // Twelve commands carry 2952 bytes written or 2964 read, so a thirteenth brings the last
        // 48 or 36. The 13 in the checks below depends on this length and on MAX_CTO 248; change
        // them together.
        const std::vector<CalibrationTransfer::Region> regions{{0x20000, 3000, 0, 0}};
        for (const bool write : {true, false}) {
            SCOPED_TRACE(write ? "write" : "read");
            auto transfer =
                std::make_shared<CalibrationTransfer>(std::make_unique<korr::TDynamicMemStream>());
            transfer->setRegions(regions);
            LinkBytes read;
            const XcpTransactionId id = write ? 51 : 52;
            if (write) {
                transfer->stream().write(data.data(), std::uint32_t(data.size()));
                link.add(std::make_unique<vellora::XcpRequestWriteCal>(*link.core, id, transfer,
                                                                       nullptr));
            } else {
                link.add(std::make_unique<vellora::XcpRequestReadCal>(
                    *link.core, id, transfer, [&](EcuError, CalibrationTransfer& t) {
                        read.resize(t.stream().size());
                        t.stream().seek(0, 0);
                        t.stream().read(read.data(), std::uint32_t(read.size()));
                    }));
            }
            const std::uint8_t dataCommand = write ? 0xF0 : 0xF5;
            // The commands are counted as a difference, so that earlier ones on this link do not
            // matter.
            const unsigned before = link.slave.count(dataCommand);
            // Step until the last command's reply is in.
            for (int i = 0; i < 5000; ++i) {
                link.core->step();
                // Both conditions are needed. The count alone is reached as soon as the slave has
                // the last command, with its reply still on the way; awaitingCount alone is also 0
                // before the first command goes out.
                if (link.slave.count(dataCommand) == before + 13 && link.core->awaitingCount() == 0)
                    break;
            }
            // The loop also ends when its 5000 steps run out, so its goal is checked again before
            // the completion is judged.
            ASSERT_EQ(link.slave.count(dataCommand), before + 13);
            ASSERT_EQ(link.core->awaitingCount(), 0u);
            // The limit of one step is the point of the test: a request that needs a second step
            // after its last reply gives 1 here. A completion already posted by the loop's last
            // step passes too.
            EXPECT_EQ(link.stepUntilDone(id, 1), 0u);
            if (write)
                EXPECT_EQ(link.slave.memory(0x20000, 3000), data);
            else
                EXPECT_EQ(read, data);
        }
    }
}

TEST(XcpMemoryLink, StoreCalibrationWaitsForTheSlave)
{
    // One row over TCP and one over CAN, both Intel at AG 1 without block mode.
    for (const LinkSetup& s : {kSetups[0], kSetups[4]}) {
        SCOPED_TRACE(s.name);
        XcpTestSlaveOptions options = optionsOf(s);
        // Set before the Link is built, because the slave takes its options in the constructor and
        // the connect follows at once.
        options.sessionConfigId = 0x2345;
        Link link(options);
        link.slave.setStoreCalPolls(3);
        ASSERT_EQ(link.run(std::make_unique<vellora::XcpRequestStoreCal>(link.async->core(), 41)),
                  0u);
        EXPECT_EQ(link.slave.storeCalRequests(), 1u);
        // A lower bound: the request has to keep asking with GET_STATUS while the slave is busy,
        // but further GET_STATUS commands are no failure. The store itself must be asked for just
        // once.
        EXPECT_GE(link.slave.count(0xFD), 3u);
    }
}

} // namespace xcp_memory_link_test
