// The connect, unlock, identify and EPK requests against the test slave on
// every medium: the master core with a real transport on loopback, the
// vendor seed-and-key library the project builds, loaded from its folder.
#include "core/ports/CanPortUDP.h"
#include "ecu/xcp/XcpAsync.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequestConnect.h"
#include "ecu/xcp/XcpRequestIdentify.h"
#include "ecu/xcp/XcpRequestMemory.h"
#include "ecu/xcp/XcpRequestUnlock.h"
#include "ecu/xcp/XcpRequestVerifyEPK.h"
#include "ecu/xcp/XcpSeedAndKeyDLL.h"
#include "ecu/xcp/XcpTransportCAN.h"
#include "ecu/xcp/XcpTransportEthernet.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

namespace xcp_requests_on_slave_tests {

using Bytes = std::vector<std::uint8_t>;
using vellora::test::XcpSlaveMedium;
using vellora::test::XcpTestSlave;
using vellora::test::XcpTestSlaveOptions;

class Recorder : public vellora::XcpEventSink
{
public:
    void postEvent(vellora::XcpEvent event) override { events.push_back(std::move(event)); }

    template <class T>
    std::vector<T> all() const
    {
        std::vector<T> found;
        for (const vellora::XcpEvent& event : events)
            if (const T* value = event.get<T>())
                found.push_back(*value);
        return found;
    }
    // The completion code of a transaction, or 1 while none came.
    vellora::EcuError completion(vellora::XcpTransactionId id) const
    {
        for (const auto& c : all<vellora::xcpevent::Completion>())
            if (c.id == id)
                return c.code;
        return 1;
    }
    bool hasMessage(const std::string& text) const
    {
        for (const auto& m : all<vellora::xcpevent::Message>())
            if (m.text.toUtf8() == text)
                return true;
        return false;
    }

    std::vector<vellora::XcpEvent> events;
};

class XcpRequestsOnSlave : public ::testing::TestWithParam<XcpSlaveMedium>
{
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_SEEDKEY_LIBRARY),
                                   dir / "SeedNKey.so");
        folder = korr::String::fromUtf8(dir.path().string());
    }

    // A transport to `slave`.
    static std::unique_ptr<vellora::XcpTransport> makeTransport(XcpTestSlave& slave)
    {
        std::unique_ptr<vellora::XcpTransport> transport;
        const XcpTestSlaveOptions& options = slave.options();
        if (options.medium == XcpSlaveMedium::CanOverUdp) {
            auto* port = new korr::CanPortUDP("127.0.0.1", slave.port(), 0);
            vellora::XcpCanSettings settings;
            settings.commandId = options.commandId;
            settings.responseId = options.responseId;
            transport = std::make_unique<vellora::XcpTransportCAN>(
                korr::RefCountedGuardedPtr<korr::CanPort>(port), settings);
            EXPECT_EQ(transport->open(), 0u);
            slave.setMasterPort(port->localPort());
            return transport;
        }
        vellora::XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = slave.port();
        return vellora::test::ethernetTransport(options.medium, settings);
    }

    // Settings whose seed-and-key library is the project's test library in
    // the test's folder.
    std::unique_ptr<vellora::XcpSettings> makeSettings() const
    {
        auto settings = std::make_unique<vellora::XcpSettings>();
        const korr::String where = folder;
        settings->seedAndKeyProvider = [where] {
            std::vector<std::unique_ptr<vellora::XcpSeedAndKey>> handlers;
            handlers.push_back(std::make_unique<vellora::XcpSeedAndKeyDLL>(L"SeedNKey.dll", where));
            return handlers;
        };
        return settings;
    }

    // A core on a transport to `slave`.
    std::unique_ptr<vellora::XcpMasterCore> makeCore(XcpTestSlave& slave, Recorder& recorder)
    {
        auto core = std::make_unique<vellora::XcpMasterCore>(makeTransport(slave), &recorder);
        core->setSettings(makeSettings());
        core->setUnlockFactory(&vellora::XcpRequestUnlock::create);
        return core;
    }

    // Steps until no request is left; false after 20 s.
    static bool runAll(vellora::XcpMasterCore& core)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (core.requestCount() > 0) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            core.step();
        }
        return true;
    }

    korr::testing::TempDir dir;
    korr::String folder;
};

// The key of the project's test library: seed XOR resource XOR position.
Bytes libraryKey(const Bytes& seed, std::uint8_t resource)
{
    Bytes key(seed.size());
    for (std::size_t i = 0; i < seed.size(); ++i)
        key[i] = std::uint8_t(seed[i] ^ resource ^ i);
    return key;
}

TEST_P(XcpRequestsOnSlave, ConnectUnlockIdentifyAndCheckTheEpk)
{
    XcpTestSlaveOptions options;
    options.medium = GetParam();
    options.motorola = GetParam() == XcpSlaveMedium::Udp;
    options.protection = vellora::xcp::kResourceCalPag;
    XcpTestSlave slave(options);
    ASSERT_TRUE(slave.isRunning());
    slave.setSeed(vellora::xcp::kResourceCalPag, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    slave.setKeyFunction(&libraryKey);
    slave.setIdentification(0, {'S', 'T', '1'}, true);
    slave.setIdentification(1, {'e', 'n', 'g', 'i', 'n', 'e', '.', 'a', '2', 'l', 0, 'x'});
    slave.setUnknownIdentificationError(vellora::XcpError::OutOfRange);
    const std::string epk = "EPK-2026-12 ";
    slave.setMemory(0x4000, Bytes(epk.begin(), epk.end()));

    Recorder recorder;
    auto core = makeCore(slave, recorder);
    core->addRequest(std::make_unique<vellora::XcpRequestConnect>(*core, 1));
    core->addRequest(
        std::make_unique<vellora::XcpRequestUnlock>(*core, vellora::xcp::kResourceCalPag));
    core->addRequest(std::make_unique<vellora::XcpRequestIdentify>(*core, 2));
    core->addRequest(std::make_unique<vellora::XcpRequestVerifyEPK>(*core, 3, 0x4000, epk));
    core->addRequest(
        std::make_unique<vellora::XcpRequestVerifyEPK>(*core, 4, 0x4000, "EPK-2025-12 "));
    // Only as many bytes as expected are read.
    core->addRequest(
        std::make_unique<vellora::XcpRequestVerifyEPK>(*core, 5, 0x4000, "EPK-2026-12"));
    ASSERT_TRUE(runAll(*core));

    EXPECT_EQ(recorder.completion(1), 0u);
    EXPECT_EQ(recorder.completion(0), 0u); // the unlock
    EXPECT_EQ(recorder.completion(2), 0u);
    EXPECT_EQ(recorder.completion(3), 0u);
    EXPECT_EQ(recorder.completion(4), 51u);
    EXPECT_EQ(recorder.completion(5), 0u);
    EXPECT_EQ(core->connectionParameters().maxCto, 8);

    const auto identities = recorder.all<vellora::xcpevent::Identity>();
    ASSERT_EQ(identities.size(), 2u);
    const vellora::EcuIdentity& identity = identities[0].identity;
    EXPECT_EQ(identity.stringValue("XcpStationID").value_or(""), "ST1");
    EXPECT_EQ(identity.stringValue("FileName").value_or(""), "engine.a2l");
    // The mismatch publishes what the slave holds.
    EXPECT_EQ(identities[1].identity.stringValue("EPK").value_or(""), epk);
    EXPECT_TRUE(recorder.hasMessage("EPK verified \"EPK-2026-12 \""));
}

TEST_P(XcpRequestsOnSlave, AWrongKeyLeavesTheResourceLocked)
{
    XcpTestSlaveOptions options;
    options.medium = GetParam();
    options.protection = vellora::xcp::kResourcePgm;
    XcpTestSlave slave(options);
    ASSERT_TRUE(slave.isRunning());
    slave.setSeed(vellora::xcp::kResourcePgm, {9, 8, 7, 6});
    // The slave expects its own default key, not the library's.
    Recorder recorder;
    auto core = makeCore(slave, recorder);
    core->addRequest(std::make_unique<vellora::XcpRequestConnect>(*core, 1));
    core->addRequest(
        std::make_unique<vellora::XcpRequestUnlock>(*core, vellora::xcp::kResourcePgm));
    ASSERT_TRUE(runAll(*core));
    EXPECT_EQ(recorder.completion(0), 9u); // ERR_ACCESS_LOCKED
    EXPECT_EQ(slave.protection(), vellora::xcp::kResourcePgm);
}

class NoticeCallback : public vellora::XcpThreadCallback
{
public:
    void notify() override {}
    vellora::XcpTransactionId nextTransactionId() override { return ++last; }
    std::atomic<vellora::XcpTransactionId> last{100};
};

// The worker connects and checks the EPK on request, and unlocks with the
// definition's library what a write finds locked.
TEST_P(XcpRequestsOnSlave, TheWorkerUnlocksWhatAWriteFindsLocked)
{
    XcpTestSlaveOptions options;
    options.medium = GetParam();
    options.protection = vellora::xcp::kResourceCalPag;
    XcpTestSlave slave(options);
    ASSERT_TRUE(slave.isRunning());
    slave.setSeed(vellora::xcp::kResourceCalPag, {0x31, 0x41, 0x59, 0x26, 0x53});
    slave.setKeyFunction(&libraryKey);
    slave.setMemory(0x100, {'E', 'P', 'K'});

    NoticeCallback callback;
    vellora::XcpAsync worker(makeTransport(slave), callback);
    worker.postCommand(vellora::XcpCommand(makeSettings()));
    worker.postConnect(1);
    const Bytes data = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    worker.postRequest(std::make_unique<vellora::XcpRequestWrite>(
        worker.core(), 2, vellora::XcpAddressRange{0x2000, std::uint32_t(data.size()), 0}, data,
        1));
    worker.postVerifyEpk(3, 0x100, "EPK");

    Recorder recorder;
    korr::testing::waitUntil([&] {
        if (recorder.completion(3) != 1)
            return true;
        worker.deliverEvents([&](vellora::XcpEvent& event) { recorder.postEvent(event); });
        return false;
    });
    worker.stop();
    worker.join();
    EXPECT_EQ(recorder.completion(1), 0u);
    EXPECT_EQ(recorder.completion(0), 0u); // the unlock the write asked for
    EXPECT_EQ(recorder.completion(2), 0u);
    EXPECT_EQ(recorder.completion(3), 0u);
    EXPECT_EQ(slave.memory(0x2000, data.size()), data);
    EXPECT_EQ(slave.protection(), 0);
}

INSTANTIATE_TEST_SUITE_P(Media, XcpRequestsOnSlave,
                         ::testing::Values(XcpSlaveMedium::Tcp, XcpSlaveMedium::Udp,
                                           XcpSlaveMedium::CanOverUdp));

} // namespace xcp_requests_on_slave_tests
