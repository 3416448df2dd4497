// Programming and recovery through the external flash library, end to end:
// the transactions on the comms API of an ECU opened on the XCP-on-UDP
// factory of the XCP test slave, the XCP engine, its flash library request
// and the fake flash library in the trusted folder. The identity a ".rpg"
// image names reaches the library as its identifiers.
#include "ecu/transactions/EcuDurazuRecoverECU.h"
#include "ecu/transactions/EcuProgramPGM.h"

#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/tests/TransactionFakes.h"
#include "ecu/xcp/DurazuFlashDll.h"
#include "ecu/xcp/XcpAsync.h"
#include "ecu/xcp/XcpComms.h"
#include "ecu/xcp/XcpCommsFactory.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vellora::txntest::flash_library_test {

using korr::testing::pumpUntil;

struct FlashLibraryBench
{
    FlashLibraryBench() : slave(options()), host(services())
    {
        EXPECT_TRUE(slave.isRunning());
        XcpEthernetSettings address;
        address.host = "127.0.0.1";
        address.remotePort = slave.port();
        host.factory = std::make_shared<XcpPortUdpFactory>(address);
        host.ecu()->commsApi().destroyProtocol();
        host.engine = nullptr;
        const std::filesystem::path vendor = dir / "vendor";
        std::filesystem::create_directory(vendor);
        std::filesystem::copy_file(korr::testing::inBuildTree(TXN_TEST_DURAZU_LIBRARY),
                                   vendor / "DurazuFlash.so");
    }
    ~FlashLibraryBench()
    {
        host.ecu()->commsApi().destroyProtocol();
        host.active.clear();
    }

    // The ECU's services trust the vendor folder of the bench's folder.
    EcuServicesPtr services()
    {
        auto services = std::make_shared<EcuServices>();
        services->flashLibraryFolder = korr::String::fromUtf8((dir / "vendor").string());
        return services;
    }

    static test::XcpTestSlaveOptions options()
    {
        test::XcpTestSlaveOptions o;
        o.medium = test::XcpSlaveMedium::Udp;
        return o;
    }
    // An image for the fake library: its identity line (which the library
    // skips) and its script.
    korr::String image(const std::string& identity, const std::vector<std::string>& script)
    {
        const std::filesystem::path path = dir / "unit.rpg";
        std::ofstream out(path);
        out << identity << "\n";
        for (const std::string& line : script)
            out << line << "\n";
        return korr::String::fromUtf8(path.string());
    }
    bool run(EcuTransaction* t)
    {
        if (!host.runImmediately(t, client.signals))
            return false;
        return pumpUntil([&] { return !t->isPending(); });
    }
    XcpComms* engine() { return dynamic_cast<XcpComms*>(host.ecu()->commsApi().protocol()); }

    korr::testing::TempDir dir;
    test::XcpTestSlave slave;
    FakeHost host;
    ClientRecorder client;
};

bool flashLibraryLogged(const ClientRecorder& client, const std::string& line)
{
    for (const std::string& event : client.events)
        if (event == line)
            return true;
    return false;
}

TEST(XcpFlashLibraryTransactions, ProgrammingHandsTheImageIdentityToTheLibrary)
{
    FlashLibraryBench b;
    ASSERT_EQ(b.host.ecu()->open(&b.host, b.host.factory), 0);
    ASSERT_TRUE(pumpUntil([&] { return b.host.ecu()->commsApi().isOpen(); }));

    auto program = korr::RefCountedGuardedPtr<EcuProgramPGM>(new EcuProgramPGM(
        b.image(R"({"Name":"RIV275 VCU","Version":"3"})",
                {"ids", "status 5 50 0 ReflashEvent", "status 9 100 0 ReflashEvent"})));
    ASSERT_TRUE(b.run(program.get()));
    EXPECT_EQ(program->resultCode(), 0u) << testing::PrintToString(b.client.events);
    // Flash mode for a "RIV275" unit.
    EXPECT_TRUE(flashLibraryLogged(b.client, "log 0 Fake: ids 653 603"));
    EXPECT_TRUE(flashLibraryLogged(b.client, "log 0 Erasing"));
    EXPECT_TRUE(flashLibraryLogged(b.client, "log 0 Finished"));
}

TEST(XcpFlashLibraryTransactions, ARecoveryRunsOnAnEngineOfItsOwnAndEndsItWhateverTheResult)
{
    for (const char* last : {"status 9 100 0 ReflashEvent", "status 11 -1 3 Failed"}) {
        SCOPED_TRACE(last);
        FlashLibraryBench b;
        const EcuIdentity unit = EcuIdentity::fromJson(R"({"Name":"VCU","DurazuToolID":"0x7E0"})");
        auto recover = korr::RefCountedGuardedPtr<EcuDurazuRecoverECU>(
            new EcuDurazuRecoverECU(b.image("", {"ids", last}), unit));
        ASSERT_TRUE(b.run(recover.get()));
        const bool finished = std::string(last).starts_with("status 9");
        EXPECT_EQ(recover->resultCode(), finished ? 0u : 45u)
            << testing::PrintToString(b.client.events);
        EXPECT_TRUE(flashLibraryLogged(b.client, "log 0 Fake: ids 7E0 FC"));
        // Never connected; the engine built for the recovery is stopped.
        EXPECT_EQ(b.slave.count(0xFF), 0u);
        XcpComms* engine = b.engine();
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(pumpUntil([&] { return !engine->worker() || engine->worker()->finished(); }));
    }
}

} // namespace vellora::txntest::flash_library_test
