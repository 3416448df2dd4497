// The comms API in front of the real engine, talking to the fake ECU.
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/testsupport/ScriptedPort.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vellora;
using namespace vellora::commstest;

namespace commsapienginetest {

// Fixture that gives each test its own fake port, factory, definition and engine. The port state
// is shared with the engine, so tests hold its lock when they touch the ECU's memory or the
// counters.
class CommsApiEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port = std::make_shared<FakePortState>();
        factory = std::make_shared<FakePortFactory>(port);
        std::lock_guard g(port->lock);
        // These bytes must be in place before a test calls identify(), which reads the name
        // "KORRTEST" back out of them.
        std::memcpy(&port->ecu.memory[0x1F00], "KORRTEST", 8);
        std::memcpy(&port->ecu.memory[0x1F08], "01.23", 5);
        port->ecu.memory[0x1F14] = 0x91;
        ProtocolSpec protocol = protocolSpecForKind(ProtocolKind::KorrExtended);
        protocol.readLength = protocol.writeLength = 64;
        vdf.setDefaultProtocol(protocol);
    }
    void TearDown() override
    {
        // The engine goes first, then the events it left queued are delivered, and the count of
        // off-thread client calls is read last so that late calls are in it too.
        api.reset();
        korr::testing::pumpEvents();
        EXPECT_EQ(client.offThreadCalls.load(), 0);
    }

    // Attaches a fresh signal set to the request and pumps until it
    // completes; its code, or -1 after 20 s.
    std::int64_t complete(RequestId id, TransactionSignals signals = {})
    {
        // Here -1 means not completed yet and -2 that no request has this id. The signal set is
        // passed by value but points to shared signals, so handlers the caller connected earlier
        // on its own copy still fire.
        std::int64_t code = -1;
        if (!api->attachSignals(id, signals))
            return -2;
        auto c = signals.completed->connect([&](EcuError e) { code = e; });
        pumpUntil([&] { return code != -1; });
        return code;
    }

    std::shared_ptr<FakePortState> port;
    std::shared_ptr<FakePortFactory> factory;
    NullCommsClient client;
    Vdf vdf;
    std::unique_ptr<CommsApi> api = std::make_unique<CommsApi>(nullptr);
};

} // namespace commsapienginetest

using namespace commsapienginetest;

TEST_F(CommsApiEngineTest, OpensIdentifiesAndReadsMemory)
{
    ASSERT_EQ(api->open(&client, factory), 0);
    EXPECT_EQ(api->owner(), &client);
    // A result of 0 from open() says that opening has started; the port opens later, while events
    // are pumped.
    ASSERT_TRUE(pumpUntil([&] { return api->isOpen(); }));
    EXPECT_EQ(api->state(), CommsState::Open);
    // An open port is not enough: ready also takes the identification and a loaded definition,
    // which follow below.
    EXPECT_FALSE(api->isReady());

    ASSERT_EQ(complete(api->identify()), 0);
    EXPECT_EQ(api->identity().stringValue("Name").value_or(""), "KORRTEST");
    api->onDefinitionLoaded(&vdf);
    EXPECT_TRUE(pumpUntil([&] { return api->isReady(); }));
    EXPECT_EQ(api->state(), CommsState::Identified);

    {
        std::lock_guard g(port->lock);
        port->ecu.storeByte(0x400, 0x5A);
        port->ecu.storeByte(0x401, 0xC3);
    }
    CommsCommand access;
    access.set({0x400, 2, 0}, commscode::kRead, 1, true);
    TransactionSignals signals;
    std::vector<std::uint8_t> bytes;
    // The handler copies the bytes out, so the check below does not depend on how long the result
    // lives.
    auto c = signals.memoryResult->connect([&](const MemoryResult& r) {
        bytes.assign(r.command.data.data(), r.command.data.data() + r.command.data.size());
    });
    ASSERT_EQ(complete(api->memoryRequest(access), signals), 0);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x5A, 0xC3}));

    // No request has that id.
    EXPECT_EQ(api->attachSignals(0xFFFFFF, {}), nullptr);
}

TEST_F(CommsApiEngineTest, MeasurementRateReachesTheEngine)
{
    ASSERT_EQ(api->open(&client, factory), 0);
    EXPECT_EQ(api->measurementRate(), 10.0);
    api->setMeasurementRate(10.4);
    EXPECT_EQ(api->measurementRate(), 10.4);
    // The stored rate is a whole number: 10.4 is kept as 10, while the live rate keeps its
    // fraction.
    EXPECT_EQ(api->storedMeasurementRate(), 10u);
}

TEST_F(CommsApiEngineTest, DisconnectClosesAndDestructionStopsTheEngine)
{
    ASSERT_EQ(api->open(&client, factory), 0);
    ASSERT_TRUE(pumpUntil([&] { return api->isOpen(); }));
    api->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return !api->isOpen(); }));
    api.reset();
    std::lock_guard g(port->lock);
    // Read after the engine is gone, so a close made during destruction counts as well.
    EXPECT_EQ(port->opens, port->closes);
}
