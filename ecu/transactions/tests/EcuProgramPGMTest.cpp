// Programming a firmware package through the engine's upload with the
// file's identity, and recovering a unit through an engine opened for that
// alone: what each queues, the codes they end with and that a recovery
// always leaves the engine disconnected.
#include "ecu/transactions/EcuProgramPGM.h"
#include "ecu/transactions/EcuDurazuRecoverECU.h"

#include "ecu/transactions/tests/TransactionFakes.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vellora::txntest::pgmtest {
namespace {

std::string pgmWrite(const korr::testing::TempDir& dir, const std::string& name,
                     const std::string& content)
{
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

bool pgmHasLog(const ClientRecorder& client, const std::string& line)
{
    for (const std::string& event : client.events)
        if (event == line)
            return true;
    return false;
}

TEST(EcuProgramPGM, AFileWhoseIdentityCannotBeReadQueuesNothing)
{
    korr::testing::TempDir dir;
    for (const char* name : {"missing.fin", "missing.finx", "missing.rpg"}) {
        SCOPED_TRACE(name);
        FakeHost host;
        ClientRecorder client;
        EcuTransactionPtr txn(new EcuProgramPGM(korr::String::fromUtf8((dir / name).string())));
        EXPECT_FALSE(host.runImmediately(txn.get(), client.signals));
        EXPECT_EQ(txn->resultCode(), 58u);
        EXPECT_EQ(host.engine->requests.size(), 0u);
        const std::vector<std::string> logs = client.only("log 3 ");
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].rfind("log 3 Failed to ready ECU identity from firmware file: ", 0), 0u);
        EXPECT_NE(logs[0].find(name), std::string::npos);
        EXPECT_TRUE(pgmHasLog(client, "completed 0x3A"));
    }
}

TEST(EcuProgramPGM, UploadsWithTheFileIdentityAndEndsWithTheRequestCode)
{
    korr::testing::TempDir dir;
    const std::string path = pgmWrite(
        dir, "unit.fin", std::string("\x01\x02") + R"({"Name":"RIV275 VCU","Version":"2"})");
    for (EcuError code : {EcuError(0), EcuError(45), EcuError(0x1000000)}) {
        SCOPED_TRACE(code);
        FakeHost host;
        ClientRecorder client;
        EcuTransactionPtr txn(new EcuProgramPGM(korr::String::fromUtf8(path)));
        EXPECT_EQ(txn->title().toUtf8(), "Program ECU Firmware");
        ASSERT_TRUE(host.runImmediately(txn.get(), client.signals));
        ASSERT_EQ(host.engine->count("firmware"), 1);
        EXPECT_EQ(host.engine->firmwarePaths, std::vector<std::string>{path});
        ASSERT_EQ(host.engine->firmwareIdentities.size(), 1u);
        EXPECT_EQ(host.engine->firmwareIdentities[0].name(), "RIV275 VCU");
        EXPECT_TRUE(txn->isPending());

        host.engine->finish(host.engine->requests[0].id, code);
        host.engine->pump();
        EXPECT_EQ(txn->resultCode(), code);
        EXPECT_EQ(host.completionsOf(txn.get()), 1);
        // Its only line is the start; success brings no message of its own.
        EXPECT_EQ(client.only("log "), std::vector<std::string>{"log 0 Programming ECU..."});
    }
}

TEST(EcuProgramPGM, AnUploadThatCannotBeQueued)
{
    korr::testing::TempDir dir;
    const std::string path = pgmWrite(dir, "unit.fin", R"({"Name":"A"})");
    {
        FakeHost host;
        host.engine->refuseRequests = true;
        ClientRecorder client;
        EcuTransactionPtr txn(new EcuProgramPGM(korr::String::fromUtf8(path)));
        EXPECT_FALSE(host.runImmediately(txn.get(), client.signals));
        EXPECT_EQ(txn->resultCode(), ecuerror::kRequestNotCreated);
    }
    {
        // No protocol layer: the comms API's exception ends it with 14.
        FakeHost host;
        host.ecu()->commsApi().destroyProtocol();
        ClientRecorder client;
        EcuTransactionPtr txn(new EcuProgramPGM(korr::String::fromUtf8(path)));
        host.runImmediately(txn.get(), client.signals);
        EXPECT_EQ(txn->resultCode(), ecuerror::kException);
    }
}

TEST(EcuDurazuRecoverECU, RecoversThroughAFreshEngineAndAlwaysDisconnectsIt)
{
    const EcuIdentity unit = EcuIdentity::fromJson(R"({"Name":"RIV275 VCU"})");
    for (EcuError code : {EcuError(0), EcuError(45)}) {
        SCOPED_TRACE(code);
        FakeHost host;
        auto factory = std::make_shared<FakeCommsFactory>();
        host.factory = factory;
        ClientRecorder client;
        EcuTransactionPtr txn(new EcuDurazuRecoverECU(korr::String("/fw/unit.rpg"), unit));
        EXPECT_EQ(txn->title().toUtf8(), "Recover ECU");
        ASSERT_TRUE(host.runImmediately(txn.get(), client.signals));

        // The Ecu keeps the port and runs the new engine, never connected.
        FakeComms* engine = factory->last;
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(host.ecu()->portFactory(), factory);
        EXPECT_EQ(host.ecu()->commsApi().protocol(), engine);
        ASSERT_EQ(engine->count("recover"), 1);
        EXPECT_EQ(engine->firmwarePaths, std::vector<std::string>{"/fw/unit.rpg"});
        ASSERT_EQ(engine->recoveryIdentities.size(), 1u);
        EXPECT_EQ(engine->recoveryIdentities[0], EcuIdentityList{unit});
        EXPECT_EQ(engine->disconnects, 0);

        engine->finish(engine->requests[0].id, code);
        engine->pump();
        EXPECT_EQ(engine->disconnects, 1);
        EXPECT_EQ(txn->resultCode(), code);
        EXPECT_EQ(client.only("log "), std::vector<std::string>{"log 0 Recovering ECU..."});
    }
}

TEST(EcuDurazuRecoverECU, ARecoveryThatCannotStart)
{
    const EcuIdentity unit = EcuIdentity::fromJson(R"({"Name":"X"})");
    {
        // The engine queues nothing: 15, and the engine is still shut down.
        FakeHost host;
        struct RefusingFactory : FakeCommsFactory
        {
            std::unique_ptr<Comms> createComms(const CommsOwner& owner) override
            {
                auto engine = FakeCommsFactory::createComms(owner);
                last->refuseRequests = true;
                return engine;
            }
        };
        auto refusing = std::make_shared<RefusingFactory>();
        host.factory = refusing;
        ClientRecorder client;
        EcuTransactionPtr txn(new EcuDurazuRecoverECU(korr::String("/fw/unit.rpg"), unit));
        EXPECT_FALSE(host.runImmediately(txn.get(), client.signals));
        EXPECT_EQ(txn->resultCode(), ecuerror::kRequestNotCreated);
        ASSERT_NE(refusing->last, nullptr);
        EXPECT_EQ(refusing->last->disconnects, 1);
    }
    {
        // No port chosen: the engine cannot be built (14).
        FakeHost host;
        ClientRecorder client;
        EcuTransactionPtr txn(new EcuDurazuRecoverECU(korr::String("/fw/unit.rpg"), unit));
        host.runImmediately(txn.get(), client.signals);
        EXPECT_EQ(txn->resultCode(), ecuerror::kException);
    }
}

} // namespace
} // namespace vellora::txntest::pgmtest
