// The XCP comms engine end to end: XcpComms driven through vellora::Comms
// as the comms API drives it, with the recording client, its worker thread, the
// UDP transport (CAN over UDP for the definitions of A2L descriptions) and
// the test slave on loopback. Events reach the GUI side through the
// main-thread queue, which the tests pump.
#include "core/foundation/base/Exception.h"
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/definition/XcpTransportSettings.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/xcp/DurazuFlashDll.h"
#include "ecu/xcp/XcpComms.h"
#include "ecu/xcp/XcpCommsFactory.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/testsupport/XcpPgmTestPackage.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace xcp_comms_on_slave_test {

using korr::testing::pumpUntil;
using vellora::CommsCommand;
using vellora::EcuError;
using vellora::RequestId;
using vellora::TransactionSignals;
using vellora::XcpComms;
using vellora::test::XcpSlaveMedium;
using vellora::test::XcpTestSlave;
using vellora::test::XcpTestSlaveOptions;
using Bytes = std::vector<std::uint8_t>;

// A slave on UDP and an engine of the UDP factory for it; or, when the
// options ask for it, a slave on CAN over UDP and an engine of the CAN-over-UDP
// factory whose port settings take the slave's identifiers and `padCanFrames`.
struct Bench
{
    explicit Bench(XcpTestSlaveOptions options = {}, bool padCanFrames = true,
                   vellora::EcuServicesPtr services = nullptr)
        : slave(udpUnlessCan(options))
    {
        EXPECT_TRUE(slave.isRunning());
        if (options.medium == XcpSlaveMedium::CanOverUdp) {
            vellora::XcpCanSettings can;
            can.commandId = options.commandId;
            can.responseId = options.responseId;
            can.padFrames = padCanFrames ? 1 : 0;
            factory =
                std::make_shared<vellora::XcpPortZCanUdpFactory>(can, "127.0.0.1", slave.port(), 0);
        } else {
            vellora::XcpEthernetSettings address;
            address.host = "127.0.0.1";
            address.remotePort = slave.port();
            factory = std::make_shared<vellora::XcpPortUdpFactory>(address);
        }
        factory->setPortKind(vellora::PortKind::XcpUdp);
        comms = factory->createComms(vellora::CommsOwner{&mediator, &registry, services});
        xcp = dynamic_cast<XcpComms*>(comms.get());
    }
    ~Bench() { comms.reset(); }

    static XcpTestSlaveOptions udpUnlessCan(XcpTestSlaveOptions options)
    {
        if (options.medium != XcpSlaveMedium::CanOverUdp)
            options.medium = XcpSlaveMedium::Udp;
        return options;
    }

    // Connects and waits until the slave answered CONNECT.
    bool connect()
    {
        if (comms->connect() != 0)
            return false;
        const RequestId id = mediator.lastId;
        return pumpUntil([&] { return mediator.statusOf(id).has_value(); }) &&
               *mediator.statusOf(id) == 0;
    }

    // Waits for the request's completion; its code, or 1 when none came.
    EcuError wait(RequestId id)
    {
        if (!pumpUntil([&] { return mediator.statusOf(id).has_value(); }))
            return 1;
        return *mediator.statusOf(id);
    }

    XcpTestSlave slave;
    vellora::test::NullCommsClient mediator;
    vellora::DataListenerRegistry registry;
    std::shared_ptr<vellora::XcpCommsFactory> factory;
    std::unique_ptr<vellora::Comms> comms;
    XcpComms* xcp = nullptr;
};

Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(seed + i * 13);
    return b;
}

CommsCommand memoryCommand(std::uint16_t code, std::uint32_t address, std::uint32_t size,
                           const Bytes& data = {})
{
    CommsCommand command;
    command.code = code;
    command.address = address;
    command.size = size;
    command.data.assign(data);
    return command;
}

// A definition with two calibration regions (0x4000, 64 bytes and 0x5000,
// 300 bytes) and the given identity text.
std::shared_ptr<vellora::Vdf> makeDefinition(const std::string& identityJson)
{
    auto definition = std::make_shared<vellora::Vdf>();
    definition->setIdentity(vellora::EcuIdentity::fromJson(identityJson));
    definition->setName(korr::String("XCPDEF"));
    for (auto [start, size] :
         {std::pair<std::uint32_t, std::uint32_t>{0x4000, 64}, {0x5000, 300}}) {
        vellora::Region* region = definition->createRegion();
        region->setName(korr::String(start == 0x4000 ? "CAL" : "MAP"));
        region->setRange(start, size);
        region->setPresent(true);
    }
    definition->finishLoading();
    return definition;
}

TEST(XcpCommsOnSlave, ConnectTwiceThenStopAndDisconnect)
{
    Bench b;
    ASSERT_NE(b.xcp, nullptr);
    ASSERT_TRUE(b.connect());
    const unsigned connects = b.slave.count(0xFF);
    const RequestId idsBefore = b.mediator.lastId;
    EXPECT_EQ(b.comms->connect(), 10u);
    // Nothing more is queued: no id taken, no CONNECT sent.
    EXPECT_EQ(b.mediator.lastId, idsBefore);
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(b.slave.count(0xFF), connects);
    EXPECT_EQ(b.comms->status() & XcpComms::kStateRunning, XcpComms::kStateRunning);
    // The connection parameters of CONNECT reached the engine.
    EXPECT_EQ(b.xcp->connectionParameters().maxCto, 8);

    auto definition = makeDefinition(R"({"Name":"X"})");
    b.comms->onEcuDefinitionLoaded(definition.get());
    EXPECT_EQ(b.comms->status(), 3u);

    // Stopping only: the next delivery after the thread ended reports it.
    b.comms->disconnect(vellora::DisconnectMode::Stop);
    ASSERT_TRUE(pumpUntil([&] { return b.mediator.messageCount("Disconnected") == 1; }));
    EXPECT_EQ(b.comms->status(), 2u);
    EXPECT_EQ(b.mediator.statusesOf(0), std::vector<EcuError>{21});
    b.comms->disconnect(vellora::DisconnectMode::StopAndWait);
    EXPECT_EQ(b.comms->status(), 0u);
    EXPECT_EQ(b.xcp->worker(), nullptr);
    EXPECT_EQ(b.mediator.messageCount("Disconnected"), 1);
    EXPECT_EQ(b.mediator.statusesOf(0), std::vector<EcuError>{21});
    EXPECT_EQ(b.mediator.flags, (std::vector<std::uint32_t>{1, 3, 2, 0}));

    // A new connection after the old one.
    ASSERT_TRUE(b.connect());
    b.comms->disconnect(vellora::DisconnectMode::StopAndWait);
    EXPECT_EQ(b.mediator.messageCount("Disconnected"), 2);
}

TEST(XcpCommsOnSlave, IdentifyReportsTheIdentity)
{
    Bench b;
    b.slave.setIdentification(0, {'S', 'T', '9'}, true);
    b.slave.setIdentification(1, {'e', 'c', 'u', '.', 'a', '2', 'l'});
    b.slave.setUnknownIdentificationError(vellora::XcpError::OutOfRange);
    ASSERT_TRUE(b.connect());
    TransactionSignals signals;
    std::vector<EcuError> heard;
    signals.completed->connect([&](EcuError code) { heard.push_back(code); });
    const RequestId id = b.comms->identify();
    ASSERT_NE(b.comms->attachSignals(id, signals), nullptr);
    EXPECT_EQ(b.comms->attachSignals(id + 1000, signals), nullptr);
    EXPECT_EQ(b.wait(id), 0u);
    EXPECT_EQ(heard, std::vector<EcuError>{0});
    ASSERT_FALSE(b.mediator.identifications.empty());
    EXPECT_EQ(b.mediator.identifications.back().identity.stringValue("XcpStationID").value_or(""),
              "ST9");
    EXPECT_EQ(int(b.mediator.identifications.back().portKind), 14);
    EXPECT_EQ(b.comms->baseIdentity().stringValue("FileName").value_or(""), "ecu.a2l");
    // The finished request keeps no signal set.
    TransactionSignals out;
    EXPECT_FALSE(b.comms->requestResult(id, out));
}

TEST(XcpCommsOnSlave, TheEpkIsCheckedWhenTheDefinitionNamesIt)
{
    struct Case
    {
        const char* name;
        const char* identity;
        bool checked;
        EcuError code;
    };
    const std::string epk = "EPK-7";
    const Case cases[] = {
        {"matching", R"({"Name":"E","ADDR_EPK":12288,"EPK":"EPK-7"})", true, 0},
        {"different", R"({"Name":"E","ADDR_EPK":12288,"EPK":"EPK-8"})", true, 51},
        {"no text", R"({"Name":"E","ADDR_EPK":12288})", false, 0},
        {"empty text", R"({"Name":"E","ADDR_EPK":12288,"EPK":""})", false, 0},
        {"no address", R"({"Name":"E","EPK":"EPK-7"})", false, 0},
        {"address not a number", R"({"Name":"E","ADDR_EPK":"x","EPK":"EPK-7"})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.slave.setMemory(0x3000, Bytes(epk.begin(), epk.end()));
        auto definition = makeDefinition(c.identity);
        // Before connect the definition reaches nobody.
        b.comms->onEcuDefinitionLoaded(definition.get());
        EXPECT_EQ(b.mediator.lastId, 0u);
        ASSERT_TRUE(b.connect());
        const RequestId before = b.mediator.lastId;
        b.comms->onEcuDefinitionLoaded(definition.get());
        if (!c.checked) {
            EXPECT_EQ(b.mediator.lastId, before);
            continue;
        }
        ASSERT_EQ(b.mediator.lastId, before + 1);
        EXPECT_EQ(b.wait(before + 1), c.code);
    }
}

TEST(XcpCommsOnSlave, MemoryRequestsByCommandCode)
{
    Bench b;
    ASSERT_TRUE(b.connect());
    const Bytes data = pattern(20, 3);
    const RequestId write =
        b.comms->memoryRequest(memoryCommand(vellora::commscode::kWrite, 0x2000, 20, data), 4, -1);
    ASSERT_NE(write, 0u);
    EXPECT_EQ(b.wait(write), 0u);
    EXPECT_EQ(b.slave.memory(0x2000, 20), data);

    TransactionSignals signals;
    Bytes result;
    signals.memoryResult->connect(
        [&](const vellora::MemoryResult& r) { result = r.command.data.toVector(); });
    const RequestId read =
        b.comms->memoryRequest(memoryCommand(vellora::commscode::kRead, 0x2004, 9), 4, -1);
    b.comms->attachSignals(read, signals);
    EXPECT_EQ(b.wait(read), 0u);
    EXPECT_EQ(result, Bytes(data.begin() + 4, data.begin() + 13));
    EXPECT_EQ(b.mediator.memoryOf(read), result);

    // A raw command packet: GET_STATUS.
    const RequestId raw =
        b.comms->memoryRequest(memoryCommand(vellora::commscode::kRaw, 0, 1, Bytes{0xFD}));
    ASSERT_NE(raw, 0u);
    EXPECT_EQ(b.wait(raw), 0u);
    EXPECT_EQ(b.slave.count(0xFD) >= 1, true);
    EXPECT_EQ(b.comms->memoryRequest(memoryCommand(vellora::commscode::kPortCommand, 0, 4)), 0u);
    EXPECT_EQ(b.xcp->requestSignalCount(), 0u);
}

TEST(XcpCommsOnSlave, CalibrationReadAndWrite)
{
    Bench b;
    auto definition = makeDefinition(R"({"Name":"C"})");
    const Bytes first = pattern(64, 1);
    const Bytes second = pattern(300, 2);
    b.slave.setMemory(0x4000, first);
    b.slave.setMemory(0x5000, second);
    ASSERT_TRUE(b.connect());
    b.comms->onEcuDefinitionLoaded(definition.get());

    vellora::Calibration calibration(definition);
    const RequestId read = b.comms->readCalibration(&calibration);
    ASSERT_NE(read, 0u);
    EXPECT_EQ(b.wait(read), 0u);
    Bytes got(64);
    calibration.readBytes(vellora::EcuDataRef{0x4000, 64, 0}, got.data());
    EXPECT_EQ(got, first);
    got.resize(300);
    calibration.readBytes(vellora::EcuDataRef{0x5000, 300, 0}, got.data());
    EXPECT_EQ(got, second);
    EXPECT_FALSE(b.mediator.progress.empty());

    const Bytes changed = pattern(300, 9);
    calibration.writeBytes(vellora::EcuDataRef{0x5000, 300, 0}, changed.data(), 0, 0);
    const RequestId write = b.comms->writeCalibration(&calibration, false);
    ASSERT_NE(write, 0u);
    EXPECT_EQ(b.wait(write), 0u);
    EXPECT_EQ(b.slave.memory(0x5000, 300), changed);
    EXPECT_EQ(b.slave.memory(0x4000, 64), first);

    // A calibration gone before its read completes is left alone.
    auto gone = std::make_unique<vellora::Calibration>(definition);
    const RequestId orphan = b.comms->readCalibration(gone.get());
    gone.reset();
    EXPECT_EQ(b.wait(orphan), 0u);
}

// Every queued request holds a signal set only until it completes: a session
// of reads leaves none behind. Four batches, each more than the 256 command
// slots: sets kept past their requests would add up beyond one batch.
TEST(XcpCommsOnSlave, RequestSignalSetsGoWithTheirRequests)
{
    Bench b;
    b.slave.setMemory(0x100, {1, 2, 3, 4});
    ASSERT_TRUE(b.connect());
    constexpr int kReads = 2000;
    constexpr int kBatch = 500;
    std::size_t most = 0;
    int failures = 0;
    for (int done = 0; done < kReads; done += kBatch) {
        RequestId last = 0;
        for (int i = 0; i < kBatch; ++i) {
            TransactionSignals signals;
            last =
                b.comms->memoryRequest(memoryCommand(vellora::commscode::kRead, 0x100, 4), 4, -1);
            b.comms->attachSignals(last, signals);
        }
        most = std::max(most, b.xcp->requestSignalCount());
        if (b.wait(last) != 0)
            ++failures;
        if (failures > 3)
            break;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_LE(most, std::size_t(kBatch + 1));
    ASSERT_TRUE(pumpUntil([&] { return b.xcp->requestSignalCount() == 0; }));
    std::set<RequestId> completed;
    for (const auto& [id, code] : b.mediator.statuses)
        if (id != 0)
            completed.insert(id);
    EXPECT_GE(completed.size(), std::size_t(kReads));
}

TEST(XcpCommsOnSlave, CachedWritesReachTheSlave)
{
    Bench b;
    // Before connect a write is stored, not posted.
    const Bytes early = {1, 2, 3, 4};
    b.comms->writeCacheAdd(vellora::EcuDataRef{0x6000, 4, 0}, early);
    EXPECT_FALSE(b.comms->writeCacheIdle());
    EXPECT_TRUE(b.comms->writeCacheContains(vellora::EcuDataRef{0x6002, 1, 0}));
    EXPECT_FALSE(b.comms->writeCacheContains(vellora::EcuDataRef{0x6010, 1, 0}));
    EXPECT_EQ(b.xcp->writeCache().inFlightCount(), 0u);
    ASSERT_TRUE(b.connect());

    // Four more apart from each other: at most three go out at once; the
    // rest follow as they complete.
    std::vector<Bytes> written;
    for (std::uint32_t i = 0; i < 4; ++i) {
        written.push_back(pattern(6, std::uint8_t(40 + i)));
        b.comms->writeCacheAdd(vellora::EcuDataRef{0x6100 + i * 0x20, 6, 0}, written.back());
        EXPECT_LE(b.xcp->writeCache().inFlightCount(), 3u);
    }
    ASSERT_TRUE(pumpUntil([&] { return b.comms->writeCacheIdle(); }));
    EXPECT_EQ(b.xcp->writeCache().inFlightCount(), 0u);
    EXPECT_EQ(b.slave.memory(0x6000, 4), early);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(b.slave.memory(0x6100 + i * 0x20, 6), written[i]) << i;
}

class LiveDataSink
{
public:
    void onData(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t)
    {
        received[record.address] = Bytes(record.data, record.data + record.size);
    }
    std::map<std::uint32_t, Bytes> received;
};

TEST(XcpCommsOnSlave, LiveDataIsPolledForTheRegistry)
{
    Bench b;
    // A listener larger than one reply is never whole in one block: these
    // two merge into blocks of 7 bytes at most.
    const Bytes near = pattern(6, 3);
    const Bytes far = pattern(3, 9);
    b.slave.setMemory(0x7000, near);
    b.slave.setMemory(0x7100, far);
    LiveDataSink sink;
    const auto callback =
        vellora::DataListenerCallback::of<LiveDataSink, &LiveDataSink::onData>(&sink);
    vellora::DataListener first{callback, 0x7000, 6, 0, 1, 0, 1};
    vellora::DataListener second{callback, 0x7100, 3, 0, 2, 0, 1};
    b.registry.add(first);
    b.registry.add(second);
    ASSERT_TRUE(b.connect());
    // Without a definition nothing is polled.
    b.comms->refreshLiveData();
    b.comms->refreshLiveData();
    EXPECT_TRUE(b.xcp->rangesPending());
    auto definition = makeDefinition(R"({"Name":"L"})");
    b.comms->onEcuDefinitionLoaded(definition.get());
    b.comms->refreshLiveData();
    ASSERT_TRUE(pumpUntil([&] { return sink.received.size() == 2; }))
        << sink.received.size() << " " << b.slave.commands().size();
    EXPECT_EQ(sink.received[0x7000], near);
    EXPECT_EQ(sink.received[0x7100], far);
    // Each poll fits one reply of MAX_CTO 8: at most 7 bytes.
    for (const auto& command : b.slave.commands()) {
        if (command.packet.size() >= 2 &&
            (command.packet[0] == 0xF4 || command.packet[0] == 0xF5)) {
            EXPECT_LE(command.packet[1], 7) << int(command.packet[0]);
        }
    }
}

TEST(XcpCommsOnSlave, ProgramsAPgmPackage)
{
    XcpTestSlaveOptions options;
    options.maxCto = 64;
    options.maxDto = 64;
    options.pgmProcessorInfo = false;
    Bench b(options);
    korr::testing::TempDir dir;
    const Bytes app = pattern(3000, 5);
    const auto path = dir / "flash.pgm";
    vellora::test::writePgmTestPackage(
        path, R"({"firmware":[{"name":"app","file":"app.bin","address":8192}]})",
        {{"app.bin", app}});
    ASSERT_TRUE(b.connect());
    const RequestId id = b.comms->uploadFirmwareFile(korr::String::fromUtf8(path.string()),
                                                     vellora::FirmwareTarget::MainProcessor);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(b.wait(id), 0u);
    EXPECT_EQ(b.slave.memory(0x2000, app.size()), app);
    EXPECT_TRUE(std::any_of(b.mediator.messages.begin(), b.mediator.messages.end(),
                            [](const auto& m) { return m.text.toUtf8().rfind("Step ", 0) == 0; }));

    // Programming ended the session: until a new CONNECT another package
    // fails at once, sending nothing.
    const std::size_t heard = b.slave.commands().size();
    const RequestId early = b.comms->uploadFirmwareFile(korr::String::fromUtf8(path.string()),
                                                        vellora::FirmwareTarget::MainProcessor);
    EXPECT_EQ(b.wait(early), vellora::XcpMasterCore::kNotConnected);
    EXPECT_EQ(b.slave.commands().size(), heard);

    // A package that cannot be read ends the request, not the engine.
    ASSERT_EQ(b.wait(b.comms->identify()), 0u); // connects first
    const RequestId bad =
        b.comms->uploadFirmwareFile(korr::String::fromUtf8((dir / "missing.pgm").string()),
                                    vellora::FirmwareTarget::MainProcessor);
    EXPECT_EQ(b.wait(bad), 45u);
}

// ".rpg" images go to the external flash library, which brings up its own
// link: a recovery starts a worker without CONNECT. Here the trusted folder
// holds no library, so the request ends with 45.
TEST(XcpCommsOnSlave, FlashLibraryImagesStartTheirOwnWorker)
{
    korr::testing::TempDir dir;
    auto services = std::make_shared<vellora::EcuServices>();
    services->flashLibraryFolder = korr::String::fromUtf8(dir.path().string());
    {
        Bench b({}, true, services);
        // Any other file needs a connection.
        EXPECT_THROW(b.xcp->openForRecovery(korr::String("image.pgm"), {}),
                     korr::InternalException);
        const RequestId id = b.xcp->openForRecovery(
            korr::String::fromUtf8((dir / "image.RPG").string()), {vellora::EcuIdentity()});
        ASSERT_NE(id, 0u);
        EXPECT_NE(b.xcp->worker(), nullptr);
        EXPECT_EQ(b.wait(id), 45u);
        EXPECT_EQ(b.slave.count(0xFF), 0u); // no CONNECT
        // A second image while the worker runs shares it.
        const RequestId again = b.comms->uploadFirmwareFile(
            korr::String::fromUtf8((dir / "x.rpg").string()), vellora::EcuIdentity());
        EXPECT_EQ(b.wait(again), 45u);
    }
}

// The definition an A2L description gives, saved to a definition file and
// loaded again, as an installed definition reaches the engine.
std::unique_ptr<vellora::Vdf> definitionFromA2l(const std::string& text,
                                                const korr::testing::TempDir& dir)
{
    const std::shared_ptr<vellora::Vdf> imported = vellora::importA2lBuffer(
        korr::String("ecu.a2l"), text.data(), text.size(), vellora::LoaderA2L::Options());
    const korr::String path = korr::String::fromUtf8((dir / "ecu.vdf").string());
    EXPECT_TRUE(vellora::saveVdfFile(*imported, path, vellora::vdfversion::kLatest).empty());
    std::unique_ptr<vellora::Vdf> loaded = vellora::loadVdfFile(path);
    EXPECT_EQ(loaded->xcp, imported->xcp);
    return loaded;
}

std::string a2lFixture(const char* name)
{
    return korr::testing::readFile(
        std::filesystem::path(korr::testing::inBuildTree(XCP_TEST_A2L_DATA)) / name);
}

// An ECU whose A2L description says MAX_DLC_REQUIRED gets every CAN frame
// padded to 8 bytes, whatever the port settings say; without it, frames are
// as long as their packets.
TEST(XcpCommsOnSlave, TheA2lDescriptionDecidesWhetherCanFramesArePadded)
{
    struct Case
    {
        const char* name;
        bool maxDlcRequired;
        bool portPads;
    };
    const Case cases[] = {
        {"MAX_DLC_REQUIRED, port settings without padding", true, false},
        {"no MAX_DLC_REQUIRED, port settings with padding", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = a2lFixture("xcp_can.a2l");
        ASSERT_FALSE(text.empty());
        if (!c.maxDlcRequired) {
            const std::string tag = "MAX_DLC_REQUIRED";
            const auto at = text.find(tag);
            ASSERT_NE(at, std::string::npos);
            text.erase(at, tag.size());
        }
        korr::testing::TempDir dir;
        const std::unique_ptr<vellora::Vdf> definition = definitionFromA2l(text, dir);
        // The identifiers the description names.
        XcpTestSlaveOptions options;
        options.medium = XcpSlaveMedium::CanOverUdp;
        options.commandId = 0x7E0;
        options.responseId = 0x7E8;
        Bench b(options, c.portPads);
        ASSERT_TRUE(b.connect());
        b.comms->onEcuDefinitionLoaded(definition.get());
        EXPECT_EQ(b.wait(b.comms->identify()), 0u);

        const auto commands = b.slave.commands();
        ASSERT_FALSE(commands.empty());
        // CONNECT went out before the definition arrived: as the port says.
        EXPECT_EQ(commands.front().packet[0], 0xFF);
        EXPECT_EQ(commands.front().canLength, c.portPads ? 8 : 2);
        // From the first GET_ID on, as the description says.
        const auto first = std::find_if(commands.begin(), commands.end(), [](const auto& command) {
            return command.packet[0] == 0xFA;
        });
        ASSERT_NE(first, commands.end());
        for (auto it = first; it != commands.end(); ++it) {
            SCOPED_TRACE(int(it->packet[0]));
            EXPECT_EQ(it->canId, 0x7E0u);
            if (c.maxDlcRequired) {
                EXPECT_EQ(it->canLength, 8);
                EXPECT_EQ(it->packet.size(), 8u);
            } else {
                EXPECT_LT(it->canLength, 8);
            }
        }
        const Bytes getId = {first->packet.begin(), first->packet.end()};
        EXPECT_EQ(getId,
                  c.maxDlcRequired ? Bytes({0xFA, 0x00, 0, 0, 0, 0, 0, 0}) : Bytes({0xFA, 0x00}));
    }
}

// The XCP_ON_TCP_IP and XCP_ON_UDP_IP settings of a description travel in the
// definition's blocks through its file into the engine's settings.
TEST(XcpCommsOnSlave, EthernetSettingsOfTheA2lDescriptionReachTheEngine)
{
    struct Case
    {
        const char* fixture;
        bool udp;
        std::uint16_t port;
        const char* address;
        std::optional<std::string> hostName;
    };
    const Case cases[] = {
        {"xcp_tcp.a2l", false, 5555, "192.168.1.20", std::nullopt},
        {"xcp_udp.a2l", true, 0x15B3, "10.0.0.2", "ecu.local"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string text = a2lFixture(c.fixture);
        ASSERT_FALSE(text.empty());
        korr::testing::TempDir dir;
        const std::unique_ptr<vellora::Vdf> definition = definitionFromA2l(text, dir);
        const std::unique_ptr<vellora::XcpSettings> settings =
            XcpComms::settingsFor(definition.get());
        const A2L::XcpEthernetSettings ip =
            A2L::XcpEthernetSettings::fromImage(c.udp ? settings->udpBlock : settings->tcpBlock);
        EXPECT_EQ(ip.port, c.port);
        EXPECT_EQ(ip.address, c.address);
        EXPECT_EQ(ip.hostName, c.hostName);
        // The other transport's block stays empty, and so does the CAN one.
        EXPECT_EQ(c.udp ? settings->tcpBlock : settings->udpBlock,
                  A2L::XcpEthernetSettings::Image{});
        EXPECT_EQ(settings->canBlock, A2L::XcpCanSettings::Image{});
    }
}

} // namespace xcp_comms_on_slave_test
