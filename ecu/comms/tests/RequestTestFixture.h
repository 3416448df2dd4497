#pragma once
// The engine against the fake ECU behind the scripted port, with a
// definition the tests fill and a registry for live data.
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/testsupport/ScriptedPort.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

namespace vellora::commstest {

// A millisecond tick that moves on by `step` each time it is read: the
// engine's idle-poll spacing and request time limits pass as quickly as the
// engine looks at the time.
inline comms::KorrComms::Tick steppingTick(std::uint32_t step)
{
    auto now = std::make_shared<std::atomic<std::uint32_t>>(0);
    return [now, step] { return now->fetch_add(step) + step; };
}

class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ownedVdf = std::make_unique<Vdf>();
        vdf = ownedVdf.get();
        services = std::make_shared<EcuServices>();
        port = std::make_shared<FakePortState>();
        factory = std::make_shared<FakePortFactory>(port);
        ProtocolSpec protocol = protocolSpecForKind(ProtocolKind::KorrExtended);
        protocol.readLength = protocol.writeLength = 64;
        vdf->setDefaultProtocol(protocol);
        client.clearRecords();
    }
    void TearDown() override
    {
        if (engine)
            engine->disconnect(DisconnectMode::StopAndWait);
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
        p->setDataType(size == 1 ? 11 : size == 2 ? 7 : 3);
        p->setAddress(address, size);
        return p;
    }

    void start(bool withDefinition = true)
    {
        std::unique_ptr<Comms> comms =
            factory->createComms(CommsOwner{&client, &registry, services});
        engine.reset(dynamic_cast<comms::KorrComms*>(comms.release()));
        ASSERT_NE(engine, nullptr);
        // The scripted port changes its rate at once: no settling pause.
        engine->gateway().setBaudSettleTime(0);
        if (tick)
            engine->setTick(tick);
        ASSERT_EQ(engine->connect(), 0u);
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

    std::vector<korr::String> messagesOf(RequestId id) const { return client.messageTexts(id); }

    // Under the port's lock.
    template <class F>
    auto withEcu(F&& f)
    {
        std::lock_guard g(port->lock);
        return f(port->ecu);
    }

    // The frames the ECU received, as requests of one kind and address.
    std::vector<Bytes> framesTo(std::uint8_t first)
    {
        std::lock_guard g(port->lock);
        std::vector<Bytes> out;
        for (const Bytes& f : port->ecu.received)
            if (!f.empty() && f[0] == first)
                out.push_back(f);
        return out;
    }

    // The engine's tick when set before start (the system's timer otherwise).
    comms::KorrComms::Tick tick;
    // The ECU services the engine is made with (changed before start).
    std::shared_ptr<EcuServices> services;
    std::shared_ptr<FakePortState> port;
    std::shared_ptr<FakePortFactory> factory;
    NullCommsClient client;
    DataListenerRegistry registry;
    std::unique_ptr<Vdf> ownedVdf;
    Vdf* vdf = nullptr;
    std::unique_ptr<comms::KorrComms> engine;
};

} // namespace vellora::commstest

#include "ecu/commsapi/XferStream.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <cstring>

namespace vellora::commstest {

// The calibrations of the tests.
using test::MemoryCalibration;

// A stream over a byte vector; `writeLimit` makes writes come up short.
class VectorStream : public comms::XferStream
{
public:
    explicit VectorStream(Bytes data = {}) : bytes(std::move(data)) {}
    std::uint64_t size() override { return sizeLimit ? *sizeLimit : bytes.size(); }
    void read(comms::SmallBuffer& out, std::int32_t length) override
    {
        const std::size_t n = std::min<std::size_t>(std::size_t(std::max(length, 0)),
                                                     bytes.size() - std::min(pos, bytes.size()));
        out.assign(bytes.data() + pos, n);
        pos += n;
    }
    std::int32_t readPadded(comms::SmallBuffer& out, std::int32_t length, std::uint8_t fill) override
    {
        read(out, length);
        const std::size_t got = out.size();
        out.resize(std::size_t(length));
        for (std::size_t i = got; i < out.size(); ++i)
            out[i] = fill;
        return std::int32_t(got);
    }
    void write(const std::uint8_t* data, std::int32_t length) override
    {
        std::size_t n = std::size_t(length);
        if (writeLimit)
            n = std::min(n, *writeLimit > bytes.size() ? *writeLimit - bytes.size() : 0);
        bytes.insert(bytes.end(), data, data + n);
        pos = bytes.size();
    }
    bool hasMore() override { return pos < bytes.size(); }
    void close() override { closed = true; }
    void seek(std::uint64_t position) override { pos = std::size_t(position); }
    std::uint64_t position() override { return pos; }

    Bytes bytes;
    std::size_t pos = 0;
    bool closed = false;
    std::optional<std::size_t> writeLimit;
    // Claims more bytes than it has (a file that shrank).
    std::optional<std::uint64_t> sizeLimit;
};

} // namespace vellora::commstest
