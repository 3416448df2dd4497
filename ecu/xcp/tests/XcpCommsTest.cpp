#include "ecu/xcp/XcpComms.h"
#include "core/foundation/base/Exception.h"
#include "core/ports/CanPortUDP.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/xcp/XcpCommsFactory.h"
#include "ecu/xcp/XcpMonitorTrace.h"
#include "ecu/xcp/XcpSeedAndKeyDLL.h"
#include "ecu/xcp/XcpTransportCAN.h"
#include "ecu/xcp/XcpTransportTcp.h"
#include "ecu/xcp/XcpTransportUdp.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace xcp_comms_test {

using vellora::CommsOwner;
using vellora::EcuError;
using vellora::RequestId;
using vellora::XcpComms;
using vellora::XcpEvent;
using vellora::XcpLinkState;
namespace xcpevent = vellora::xcpevent;

// What the client heard, as lines: "progress <id> <fraction>", "message <id>
// <level> <text>", "failure <id> <code>", "memory <id> kind <code> size <n>",
// "identified port <kind> baud <rate>" (each kind in the order heard).
std::vector<std::string> heard(const vellora::test::NullCommsClient& client)
{
    std::vector<std::string> lines;
    for (const auto& [id, fraction] : client.progress)
        lines.push_back("progress " + std::to_string(id) + " " + std::to_string(fraction));
    for (const auto& m : client.messages)
        lines.push_back("message " + std::to_string(m.id) + " " + std::to_string(int(m.level)) +
                        " " + m.text.toUtf8());
    for (const auto& [id, code] : client.failures)
        lines.push_back("failure " + std::to_string(id) + " " + std::to_string(code));
    for (const auto& r : client.memoryResults)
        lines.push_back("memory " + std::to_string(r.id) + " kind " +
                        std::to_string(r.command.code) + " size " + std::to_string(r.command.size));
    for (const auto& i : client.identifications)
        lines.push_back("identified port " + std::to_string(int(i.portKind)) + " baud " +
                        std::to_string(i.baudRate));
    return lines;
}

// Forgets what heard() shows (the statuses and status words stay).
void forgetHeard(vellora::test::NullCommsClient& client)
{
    client.progress.clear();
    client.messages.clear();
    client.failures.clear();
    client.memoryResults.clear();
    client.identifications.clear();
}

struct EngineFixture
{
    EngineFixture()
    {
        vellora::XcpEthernetSettings address;
        address.host = "127.0.0.1";
        address.remotePort = 9; // nothing answers: the tests here never connect
        factory = std::make_shared<vellora::XcpPortUdpFactory>(address);
        factory->setPortKind(vellora::PortKind::XcpUdp);
        comms = factory->createComms(CommsOwner{&mediator, nullptr});
        xcp = dynamic_cast<XcpComms*>(comms.get());
    }

    std::shared_ptr<vellora::XcpPortUdpFactory> factory;
    vellora::test::NullCommsClient mediator;
    std::unique_ptr<vellora::Comms> comms;
    XcpComms* xcp = nullptr;
};

TEST(XcpComms, WithoutAWorkerNothingIsQueued)
{
    EngineFixture f;
    ASSERT_NE(f.xcp, nullptr);
    EXPECT_EQ(f.xcp->factory(), f.factory);
    EXPECT_EQ(vellora::protocolKind(f.xcp->protocolSpec()), vellora::ProtocolKind::Xcp);
    EXPECT_EQ(f.comms->status(), 0u);
    for (int i = 0; i < int(XcpComms::kStatusBlockSize); ++i)
        EXPECT_EQ(f.xcp->statusBlock()[i], 0);
    EXPECT_EQ(f.xcp->connectionParameters().maxCto, 0);
    EXPECT_EQ(std::uint16_t(f.xcp->connectionParameters().reserved), 0xFFFF);

    try {
        f.comms->identify();
        ADD_FAILURE() << "identify queued without a worker";
    } catch (const korr::InternalException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Can't queue requests until after connect has been called");
    }
    vellora::CommsCommand read;
    read.code = vellora::commscode::kRead;
    EXPECT_THROW(f.comms->memoryRequest(read, 1, -1), korr::InternalException);
    // Codes the engine has no request for answer 0 in any state.
    read.code = vellora::commscode::kPortCommand;
    EXPECT_EQ(f.comms->memoryRequest(read, 1, -1), 0u);

    // A calibration transfer needs a live definition; without one: 0.
    auto definition = std::make_shared<vellora::Vdf>();
    vellora::Calibration calibration(definition);
    EXPECT_EQ(f.comms->readCalibration(&calibration), 0u);
    EXPECT_EQ(f.comms->writeCalibration(&calibration, false), 0u);

    // A definition given before connect stays with the engine only.
    f.comms->onEcuDefinitionLoaded(definition.get());
    EXPECT_EQ(f.comms->definition(), definition.get());
    EXPECT_EQ(f.comms->status(), 0u);
    EXPECT_TRUE(f.mediator.flags.empty());

    // Controls without a worker do nothing; the rest of the interface is
    // inert for XCP, and of the capabilities it has recovery only (the comms
    // API queues nothing for the others).
    f.comms->refreshLiveData();
    EXPECT_FALSE(f.xcp->rangesPending());
    f.comms->setMeasurementRate(20.0);
    f.comms->cancelRequest(5);
    f.comms->disconnect(vellora::DisconnectMode::StopAndWait);
    EXPECT_DOUBLE_EQ(f.comms->measurementRate(), 0.0);
    EXPECT_EQ(f.comms->maxPacketSize(), 0u);
    EXPECT_FALSE(f.comms->isStopping());
    EXPECT_EQ(f.comms->capability<vellora::CommsBaudControl>(), nullptr);
    EXPECT_EQ(f.comms->capability<vellora::CommsLinkTuning>(), nullptr);
    EXPECT_EQ(f.comms->capability<vellora::CommsSecurity>(), nullptr);
    EXPECT_EQ(f.comms->capability<vellora::CommsCalibrationStore>(), nullptr);
    EXPECT_EQ(f.comms->capability<vellora::CommsTransfers>(), nullptr);
    EXPECT_EQ(f.comms->capability<vellora::CommsEcuFiles>(), nullptr);
    EXPECT_NE(f.comms->capability<vellora::CommsRecovery>(), nullptr);
    EXPECT_TRUE(heard(f.mediator).empty());
    EXPECT_EQ(f.mediator.lastId, 0u);
}

class NoTransportFactory : public vellora::XcpCommsFactory
{
public:
    std::unique_ptr<vellora::XcpTransport>
    createTransport(std::shared_ptr<korr::CaptureSink>) override
    {
        return nullptr;
    }
};

TEST(XcpComms, APortThatCannotBeMadeIsNotConnected)
{
    auto factory = std::make_shared<NoTransportFactory>();
    vellora::test::NullCommsClient mediator;
    std::unique_ptr<vellora::Comms> comms = factory->createComms(CommsOwner{&mediator, nullptr});
    EXPECT_EQ(comms->connect(), vellora::ecuerror::kInvalidPort);
    EXPECT_EQ(dynamic_cast<XcpComms*>(comms.get())->worker(), nullptr);
    EXPECT_EQ(comms->status(), 0u);
    EXPECT_THROW(
        comms->capability<vellora::CommsRecovery>()->openForRecovery(korr::String("a.rpg"), {}),
        korr::InternalException);
    EXPECT_EQ(mediator.lastId, 0u);
}

TEST(XcpComms, EventsReachTheMediator)
{
    EngineFixture f;
    struct Case
    {
        const char* name;
        XcpEvent event;
        std::vector<std::string> lines;
    };
    vellora::EcuIdentity plain = vellora::EcuIdentity::fromJson(R"({"Name":"A"})");
    vellora::EcuIdentity unsupported =
        vellora::EcuIdentity::fromJson(R"({"Name":"B","IsXcpIdentityNotSupported":true})");
    vellora::EcuIdentity withEpk = vellora::EcuIdentity::fromJson(
        R"({"Name":"C","EPK":"v1","IsXcpIdentityNotSupported":true})");
    const std::vector<Case> cases = {
        {"message",
         xcpevent::Message{7, vellora::CommsMsgWarning, korr::String("careful")},
         {"message 7 2 careful"}},
        {"failure", xcpevent::Failure{8, 0x4002000}, {"failure 8 67117056"}},
        {"progress", xcpevent::Progress{9, 0.25}, {"progress 9 0.250000"}},
        {"memory",
         xcpevent::MemoryResult{10, 2, {0x100, 3, 0}, {1, 2, 3}},
         {"memory 10 kind 2 size 3"}},
        {"status",
         xcpevent::SlaveStatus{5, 0, 0, 0},
         {"message 0 0 Status updated: 05 00 00 0000"}},
        {"status digits",
         xcpevent::SlaveStatus{0xAB, 0x1F, 3, 0x12C},
         {"message 0 0 Status updated: AB 1F 03 012C"}},
        {"identity", xcpevent::Identity{plain}, {"identified port 14 baud 0"}},
        {"identity not supported", xcpevent::Identity{unsupported}, {}},
        {"identity not supported with EPK",
         xcpevent::Identity{withEpk},
         {"identified port 14 baud 0"}},
        {"none", XcpEvent(), {}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        forgetHeard(f.mediator);
        f.xcp->handleEvent(c.event);
        EXPECT_EQ(heard(f.mediator), c.lines);
    }
    // The identity is what the comms API reports.
    EXPECT_EQ(f.comms->baseIdentity().name(), "C");

    // A completion runs its function, then reports the code.
    std::vector<EcuError> ran;
    XcpEvent done(xcpevent::Completion{11, 9, [&](EcuError code) { ran.push_back(code); }});
    f.xcp->handleEvent(done);
    EXPECT_EQ(ran, std::vector<EcuError>{9});
    ASSERT_FALSE(f.mediator.statuses.empty());
    EXPECT_EQ(f.mediator.statuses.back(), (std::pair<RequestId, EcuError>{11, 9}));

    // The degraded flag (event 12) is bit 3 of the state word.
    XcpEvent degraded(xcpevent::ConnectionState{XcpLinkState::Connected, true});
    f.xcp->handleEvent(degraded);
    EXPECT_EQ(f.xcp->state(), XcpComms::kStateDegraded);
    XcpEvent healthy(xcpevent::ConnectionState{XcpLinkState::Connected, false});
    f.xcp->handleEvent(healthy);
    EXPECT_EQ(f.xcp->state(), 0u);
    EXPECT_EQ(f.mediator.flags, (std::vector<std::uint32_t>{8, 0}));
}

TEST(XcpComms, PolledRangesFitOneUploadReply)
{
    struct Case
    {
        std::uint8_t maxCto;
        std::uint8_t commModeBasic;
        unsigned limit;
    };
    for (const Case& c : {Case{8, 0x00, 7}, Case{8, 0x02, 6}, Case{8, 0x04, 4}, Case{8, 0x06, 0},
                          Case{255, 0x00, 254}, Case{0, 0x00, 0}, Case{1, 0x00, 0}}) {
        vellora::XcpConnectionParameters parameters;
        parameters.maxCto = c.maxCto;
        parameters.commModeBasic = c.commModeBasic;
        EXPECT_EQ(XcpComms::pollRangeLimit(parameters), c.limit)
            << int(c.maxCto) << " " << int(c.commModeBasic);
    }
}

// ---- The settings block ----

TEST(XcpSettingsBlock, CopiedFromTheDefinition)
{
    const std::unique_ptr<vellora::XcpSettings> defaults = XcpComms::settingsFor(nullptr);
    for (std::uint32_t t : defaults->timeouts)
        EXPECT_EQ(t, 500u);
    EXPECT_TRUE(defaults->segmentMappings.empty());
    EXPECT_FALSE(defaults->seedAndKeyProvider);

    vellora::Vdf definition;
    definition.xcp.addressOffset = -0x100;
    definition.xcp.timeouts = {100, 0, 300, 0, 5000, 600, 7};
    definition.xcp.can[40] = 1;
    definition.xcp.tcp[5] = 2;
    definition.xcp.udp[111] = 3;
    definition.xcpSettings.seedAndKeyLibraries = {korr::String("First.dll"),
                                                  korr::String("Second.dll")};
    definition.xcpSettings.seedAndKeyFolder = korr::String("/nonexistent/seedkey");
    vellora::Region* mapped = definition.createRegion();
    vellora::Region::XcpMapping block{};
    block[2] = 0x7;
    const std::uint8_t words[12] = {0x00, 0x40, 0, 0, 0x00, 0x00, 0x81, 0x80, 0x00, 0x01, 0, 0};
    std::copy(words, words + 12, block.begin() + 12);
    block[0] = 0x55; // not read
    mapped->setXcpMapping(block);
    definition.createRegion(); // an unmapped region gives an empty entry

    const std::unique_ptr<vellora::XcpSettings> s = XcpComms::settingsFor(&definition);
    EXPECT_EQ(s->addressOffset, 0xFFFFFF00u);
    // Time-outs the definition leaves at 0 keep the default.
    EXPECT_EQ(s->timeouts, (std::array<std::uint32_t, 7>{100, 500, 300, 500, 5000, 600, 7}));
    EXPECT_EQ(s->canBlock[40], 1);
    EXPECT_EQ(s->tcpBlock[5], 2);
    EXPECT_EQ(s->udpBlock[111], 3);
    ASSERT_EQ(s->segmentMappings.size(), 2u);
    EXPECT_EQ(s->segmentMappings[0].extension, 7);
    EXPECT_EQ(s->segmentMappings[0].source, 0x4000u);
    EXPECT_EQ(s->segmentMappings[0].mapped, 0x80810000u);
    EXPECT_EQ(s->segmentMappings[0].length, 0x100u);
    EXPECT_EQ(s->segmentMappings[1].length, 0u);
    // The provider loads the libraries the definition names, anew on every
    // call, from the definition's folder only.
    ASSERT_TRUE(s->seedAndKeyProvider);
    for (int round = 0; round < 2; ++round) {
        const auto handlers = s->seedAndKeyProvider();
        ASSERT_EQ(handlers.size(), 2u);
        auto* first = dynamic_cast<vellora::XcpSeedAndKeyDLL*>(handlers[0].get());
        auto* second = dynamic_cast<vellora::XcpSeedAndKeyDLL*>(handlers[1].get());
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->name(), korr::String("First.dll"));
        EXPECT_EQ(second->name(), korr::String("Second.dll"));
        EXPECT_FALSE(first->isLoaded());
        EXPECT_EQ(first->path(), korr::String("/nonexistent/seedkey/First.so"));
    }
    // A definition without a folder loads from the default one; one without
    // libraries has no provider.
    definition.xcpSettings.seedAndKeyFolder = korr::String();
    const auto handlers = XcpComms::settingsFor(&definition)->seedAndKeyProvider();
    ASSERT_EQ(handlers.size(), 2u);
    EXPECT_EQ(dynamic_cast<vellora::XcpSeedAndKeyDLL&>(*handlers[0]).path(),
              vellora::XcpSeedAndKeyDLL::libraryPath(korr::String("First.dll"),
                                                     vellora::XcpSeedAndKeyDLL::defaultFolder()));
    definition.xcpSettings.seedAndKeyLibraries.clear();
    EXPECT_FALSE(XcpComms::settingsFor(&definition)->seedAndKeyProvider);
}

// ---- The monitor's event trace ----

class RecordingSink : public korr::CaptureSink
{
public:
    bool isRunning() const override { return true; }
    void write(const korr::CaptureRecordInfo& info, const korr::CaptureChunk* chunks,
               std::uint32_t count) override
    {
        std::string text;
        for (std::uint32_t i = 0; i < count; ++i)
            text.append(static_cast<const char*>(chunks[i].data), chunks[i].size);
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(std::to_string(int(info.type)) + " " + text);
        times.push_back(info.time);
    }
    std::mutex mutex;
    std::vector<std::string> entries;
    std::vector<std::uint64_t> times;
};

TEST(XcpMonitorTrace, WritesTheEventsThatCarryText)
{
    auto sink = std::make_shared<RecordingSink>();
    vellora::XcpMonitorTrace trace(sink);
    struct Case
    {
        XcpEvent event;
        const char* entry; // null: none
    };
    const std::vector<Case> cases = {
        {xcpevent::Message{1, vellora::CommsMsgInfo, korr::String("info")}, "3 info"},
        {xcpevent::Message{1, vellora::CommsMsgDetail, korr::String("detail")}, nullptr},
        {xcpevent::Message{1, vellora::CommsMsgWarning, korr::String("warn")}, "4 warn"},
        {xcpevent::Message{1, vellora::CommsMsgError, korr::String("bad")}, "5 bad"},
        {xcpevent::Failure{1, 0x20}, "5 Error 0x00000020"},
        {xcpevent::SlaveStatus{5, 0, 0, 0}, "3 XCP Status: 05 00 00 0000"},
        {xcpevent::ConnectionState{XcpLinkState::Disconnected, false}, "3 XCP: Disconnected"},
        {xcpevent::ConnectionState{XcpLinkState::Disconnecting, false}, "3 XCP: Disconnecting"},
        {xcpevent::ConnectionState{XcpLinkState::Connecting, false}, "3 XCP: Connecting"},
        {xcpevent::ConnectionState{XcpLinkState::Connected, false}, "3 XCP: Connected"},
        {xcpevent::ConnectionState{XcpLinkState::Connected, true}, nullptr},
        {xcpevent::Progress{1, 0.5}, nullptr},
        {xcpevent::RebuildRanges{}, nullptr},
    };
    for (const Case& c : cases) {
        sink->entries.clear();
        trace.onEvent(c.event);
        if (c.entry)
            EXPECT_EQ(sink->entries, std::vector<std::string>{c.entry});
        else
            EXPECT_TRUE(sink->entries.empty()) << sink->entries.front();
    }
    ASSERT_FALSE(sink->times.empty());
    for (std::uint64_t t : sink->times)
        EXPECT_LT(t, 86400ull * 1000000ull);
}

// ---- The factories ----

TEST(XcpCommsFactory, TransportsPerKind)
{
    vellora::XcpCanSettings can;
    can.commandId = 0x7E0;
    can.responseId = 0x7E8;
    can.channel = 3;
    vellora::XcpPortZCanUdpFactory zcan(can, "127.0.0.1", 26384, 0);
    std::unique_ptr<vellora::XcpTransport> transport = zcan.createTransport(nullptr);
    auto* onCan = dynamic_cast<vellora::XcpTransportCAN*>(transport.get());
    ASSERT_NE(onCan, nullptr);
    EXPECT_EQ(onCan->settings(), can);
    EXPECT_NE(dynamic_cast<korr::CanPortUDP*>(onCan->port()), nullptr);
    EXPECT_EQ(onCan->open(), 0u); // CAN over UDP opens without hardware
    onCan->close();

    // The vendor adapters need their drivers: the transport is made, its open
    // fails with the adapter's status.
    vellora::XcpPortPCanFactory pcan(can);
    transport = pcan.createTransport(nullptr);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->kind(), vellora::XcpTransport::Kind::Can);
    // PCAN and Kvaser channels take 8 bits: a wider one names no device
    // rather than another channel.
    can.channel = 0x151;
    EXPECT_EQ(vellora::XcpPortPCanFactory(can).createTransport(nullptr), nullptr);
    EXPECT_EQ(vellora::XcpPortKvaserCanFactory(can).createTransport(nullptr), nullptr);
    can.channel = 0xFF;
    EXPECT_NE(vellora::XcpPortKvaserCanFactory(can).createTransport(nullptr), nullptr);

    vellora::XcpEthernetSettings address;
    address.host = "ecu.local";
    address.remotePort = 1234;
    address.blockMode = 1;
    vellora::XcpPortTcpFactory tcp(address);
    transport = tcp.createTransport(nullptr);
    auto* onTcp = dynamic_cast<vellora::XcpTransportTcp*>(transport.get());
    ASSERT_NE(onTcp, nullptr);
    EXPECT_EQ(onTcp->settings(), address);
    EXPECT_TRUE(onTcp->blockModeAllowed());
    EXPECT_FALSE(onTcp->isOpen());
}

TEST(XcpCommsFactory, BuiltFromThePortSettings)
{
    korr::Settings settings;
    // Nothing stored: a CAN port without an adapter kind is no port; TCP
    // and UDP take the defaults.
    EXPECT_EQ(vellora::XcpCommsFactory::fromSettings(settings, vellora::PortKind::XcpCan), nullptr);
    EXPECT_EQ(vellora::XcpCommsFactory::fromSettings(settings, vellora::PortKind::Simulator),
              nullptr);
    auto tcp = std::dynamic_pointer_cast<vellora::XcpPortTcpFactory>(
        vellora::XcpCommsFactory::fromSettings(settings, vellora::PortKind::XcpTcp));
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->portKind(), vellora::PortKind::XcpTcp);
    EXPECT_EQ(tcp->settings().host, "");
    EXPECT_EQ(tcp->settings().remotePort, 0);
    EXPECT_EQ(tcp->settings().blockMode, 0u);

    settings.setValue(korr::String(L"port/xcp/udp/host"), korr::Variant(korr::String(L"10.0.0.2")));
    settings.setValue(korr::String(L"port/xcp/udp/port"), korr::Variant(5556));
    settings.setValue(korr::String(L"port/xcp/udp/client_block_mode"), korr::Variant(true));
    auto udp = std::dynamic_pointer_cast<vellora::XcpPortUdpFactory>(
        vellora::XcpCommsFactory::fromSettings(settings, vellora::PortKind::XcpUdp));
    ASSERT_NE(udp, nullptr);
    EXPECT_EQ(udp->portKind(), vellora::PortKind::XcpUdp);
    EXPECT_EQ(udp->settings().host, "10.0.0.2");
    EXPECT_EQ(udp->settings().remotePort, 5556);
    EXPECT_EQ(udp->settings().blockMode, 1u);
    // A port out of range keeps the default.
    settings.setValue(korr::String(L"port/xcp/udp/port"), korr::Variant(70000));
    udp = std::dynamic_pointer_cast<vellora::XcpPortUdpFactory>(
        vellora::XcpCommsFactory::fromSettings(settings, vellora::PortKind::XcpUdp));
    EXPECT_EQ(udp->settings().remotePort, 0);

    // An adapter kind alone: every other key absent reads its default.
    settings.setValue(korr::String(L"port/xcp/can/type"), korr::Variant(korr::String(L"zCAN_UDP")));
    auto defaults = std::dynamic_pointer_cast<vellora::XcpPortZCanUdpFactory>(
        vellora::XcpCommsFactory::fromSettings(settings, vellora::PortKind::XcpCan));
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->settings(), vellora::XcpCanSettings());
    EXPECT_EQ(defaults->remotePort(), 26384);
    // A name written as UTF-8 text reads the same.
    settings.setValue(korr::String(L"port/xcp/can/type"), korr::Variant(std::string("zCAN_UDP")));
    EXPECT_NE(vellora::XcpCommsFactory::fromSettings(settings, vellora::PortKind::XcpCan), nullptr);
    // The kind is stored by its name: a number is none.
    settings.setValue(korr::String(L"port/xcp/can/type"), korr::Variant(12));
    EXPECT_EQ(vellora::XcpCommsFactory::fromSettings(settings, vellora::PortKind::XcpCan), nullptr);

    settings.setValue(korr::String(L"port/xcp/can/bitrate"), korr::Variant(1000000));
    settings.setValue(korr::String(L"port/xcp/can/host_id"), korr::Variant(0x7E0));
    settings.setValue(korr::String(L"port/xcp/can/client_id"), korr::Variant(0x7E8));
    settings.setValue(korr::String(L"port/xcp/can/broadcast_id"), korr::Variant(0x7DF));
    settings.setValue(korr::String(L"port/xcp/can/client_block_mode"), korr::Variant(true));
    settings.setValue(korr::String(L"port/xcp/can/block_mode_incremental_can_id"),
                      korr::Variant(true));
    settings.setValue(korr::String(L"port/xcp/can/kvaser_id"), korr::Variant(2));
    settings.setValue(korr::String(L"port/xcp/can/zcanudp_id"), korr::Variant(4));
    settings.setValue(korr::String(L"port/zcanudp/remote_port"), korr::Variant(27000));
    settings.setValue(korr::String(L"port/zcanudp/local_port"), korr::Variant(27001));
    struct Case
    {
        int kind;
        bool made;
        std::uint32_t channel;
    };
    for (const Case& c : {Case{6, true, 0}, Case{8, true, 0}, Case{11, true, 2}, Case{12, true, 4},
                          Case{15, true, 0}, Case{7, false, 0}}) {
        SCOPED_TRACE(c.kind);
        settings.setValue(korr::String(L"port/xcp/can/type"),
                          korr::Variant(korr::portTypeName(c.kind)));
        auto made = std::dynamic_pointer_cast<vellora::XcpCanCommsFactory>(
            vellora::XcpCommsFactory::fromSettings(settings, vellora::PortKind::XcpCan));
        ASSERT_EQ(made != nullptr, c.made);
        if (!made)
            continue;
        EXPECT_EQ(made->portKind(), vellora::PortKind::XcpCan);
        const vellora::XcpCanSettings& can = made->settings();
        EXPECT_EQ(can.bitRate, 1000000u);
        EXPECT_EQ(can.commandId, 0x7E0u);
        EXPECT_EQ(can.responseId, 0x7E8u);
        EXPECT_EQ(can.broadcastId, 0x7DFu);
        EXPECT_EQ(can.blockMode, 1);
        EXPECT_EQ(can.incrementalIds, 1);
        EXPECT_EQ(can.channel, c.channel);
        if (auto* zcan = dynamic_cast<vellora::XcpPortZCanUdpFactory*>(made.get())) {
            EXPECT_EQ(zcan->host(), "localhost");
            EXPECT_EQ(zcan->remotePort(), 27000);
            EXPECT_EQ(zcan->localPort(), 27001);
        }
    }
}

} // namespace xcp_comms_test
