/*
 * Runs a real KorrComms engine on a scripted port so that tests can queue requests and look at
 * both ends of the exchange. SetUp builds the definition, port state and factory but no engine,
 * which lets a test adjust them before it calls start(). After that a test queues a request and
 * calls waitFor, which pumps the main thread until the client has recorded a status for it. The
 * port state is shared with the engine's side, so the ECU is reached under its lock.
 */
#pragma once
// The engine against the fake ECU behind the scripted port, with a
// definition the tests fill and a registry for live data.
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/testsupport/ScriptedPort.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/DataListenerRegistry.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

namespace vellora::commstest {

class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ownedVdf = std::make_unique<Vdf>();
        vdf = ownedVdf.get();
        port = std::make_shared<FakePortState>();
        factory = std::make_shared<FakePortFactory>(port);
        ProtocolSpec spec = protocolSpecForKind(1);
        spec.readLength = spec.writeLength = 64;
        vdf->setDefaultProtocol(spec);
        client.messages.clear();
        client.statuses.clear();
        client.progress.clear();
        client.failures.clear();
    }
    void TearDown() override
    {
        // The engine is null when the test never called start(). It goes first, while the registry
        // and client it was given still exist; the pump then runs events it left behind, and the
        // thread check comes last so that it covers calls made during shutdown.
        if (engine)
            engine->disconnect(1);
        engine.reset();
        korr::testing::pumpEvents();
        registry.clear();
        EXPECT_EQ(client.offThreadCalls.load(), 0);
    }

    // A 1-byte (or wider) unsigned value of the definition.
    Parameter* value(const char* name, std::uint32_t address, std::uint32_t size = 1)
    {
        Parameter* p = vdf->createParameter();
        p->setName(name);
        // The type code follows the size: 1 gives 11, 2 gives 7, and any other size gives 3.
        p->setDataType(size == 1 ? 11 : size == 2 ? 7 : 3);
        p->setAddress(address, size);
        return p;
    }

    void start(bool withDefinition = true)
    {
        std::unique_ptr<Comms> comms = factory->createComms(CommsOwner{&client, &registry});
        engine.reset(dynamic_cast<comms::KorrComms*>(comms.release()));
        // A failed ASSERT leaves only start(), not the test that called it.
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(engine->connect(), 0u);
        // connect() answering 0 is not enough: the port may open later, so events are pumped until
        // it has.
        ASSERT_TRUE(pumpUntil([&] { return engine->isPortOpen(); }));
        if (withDefinition)
            engine->onEcuDefinitionLoaded(vdf);
    }

    // Pumps until the request finished; its code (or -1 after 20 s).
    std::int64_t waitFor(RequestId id, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::int64_t code = -1;
        pumpUntil(
            [&] {
                // Searches all recorded statuses, so a request that finished before this call is
                // found too. The first status for the id wins.
                for (const auto& s : client.statuses)
                    if (s.first == id) {
                        code = s.second;
                        return true;
                    }
                return false;
            },
            limit);
        return code;
    }

    std::vector<korr::String> messagesOf(RequestId id) const
    {
        std::vector<korr::String> out;
        for (const auto& m : client.messages)
            if (m.id == id)
                out.push_back(m.text);
        return out;
    }

    // Under the port's lock.
    template <class F>
    auto withEcu(F&& f)
    {
        // The mutex is not recursive, so `f` must not call framesTo or anything else that takes
        // the port's lock. The result is returned by value, so it stays usable after the unlock.
        std::lock_guard g(port->lock);
        return f(port->ecu);
    }

    // The frames the ECU received, as requests of one kind and address.
    std::vector<Bytes> framesTo(std::uint8_t first)
    {
        // Compares the first byte only and returns copies in the order received, which the test
        // can examine while the engine goes on.
        std::lock_guard g(port->lock);
        std::vector<Bytes> out;
        for (const Bytes& f : port->ecu.received)
            if (!f.empty() && f[0] == first)
                out.push_back(f);
        return out;
    }

    std::shared_ptr<FakePortState> port;
    std::shared_ptr<FakePortFactory> factory;
    FakeMediator client;
    DataListenerRegistry registry;
    std::unique_ptr<Vdf> ownedVdf;
    Vdf* vdf = nullptr;
    // Declared last and so destroyed first, before the definition, registry and client it works
    // with, should TearDown not have reset it.
    std::unique_ptr<comms::KorrComms> engine;
};

} // namespace vellora::commstest
