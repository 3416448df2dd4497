// The headless XCP port settings: keys, defaults, load, save, reset and the
// fill from A2L files, against a settings store in a temporary folder.
#include "app/ports/XcpCanSettingsModel.h"
#include "app/ports/XcpIpSettingsModel.h"
#include "app/ports/testsupport/FolderSettings.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace xcpsettingsmodeltest {

using txcore::CanPortEntry;
using txcore::XcpCanSettingsModel;
using txcore::XcpIpSettingsModel;

using portsettingstest::FolderSettings;

class FixedPorts : public txcore::ICanPortSource
{
public:
    std::vector<CanPortEntry> canPorts() override
    {
        ++calls;
        return ports;
    }
    std::vector<CanPortEntry> ports = {
        {L"PCAN-USB 1", 6, 1}, {L"Kvaser Leaf 0", 11, 0}, {L"zCAN UDP", 12, 2}};
    int calls = 0;
};

class XcpSettingsModels : public ::testing::Test
{
protected:
    // The A2L files of the A2L reader's tests.
    static std::filesystem::path dataFolder() { return korr::testing::inBuildTree(A2L_TEST_DATA); }
    korr::String data(const std::string& name) const
    {
        return korr::String::fromUtf8((dataFolder() / name).string());
    }
    // A chooser that answers `path` and records the folder it was started in.
    txcore::A2lFileChooser choose(const korr::String& path)
    {
        return [this, path](const korr::String& folder) -> std::optional<korr::String> {
            startedIn = folder;
            return path;
        };
    }
    korr::Variant stored(const wchar_t* key) { return settings.value(korr::String(key)); }

    korr::testing::TempDir dir;
    FolderSettings settings{korr::String::fromUtf8((dir / "user_settings.xml").string())};
    FixedPorts ports;
    korr::String startedIn;
};

TEST_F(XcpSettingsModels, CanDefaultsAndKeys)
{
    XcpCanSettingsModel can(settings, ports);
    can.load();
    EXPECT_EQ(can.bitRate, 500000u);
    EXPECT_EQ(can.hostId, 512u);
    EXPECT_EQ(can.clientId, 768u);
    EXPECT_EQ(can.broadcastId, 256u);
    EXPECT_FALSE(can.clientBlockMode);
    EXPECT_FALSE(can.incrementalCanIds);
    EXPECT_EQ(can.remoteHost, korr::String(L"localhost"));
    EXPECT_EQ(can.remotePort, 26384);
    EXPECT_EQ(can.localPort, 0);
    EXPECT_EQ(can.selectedPort(), -1);

    can.selectPort(1);
    can.hostId = 0x7E0;
    can.clientBlockMode = true;
    can.incrementalCanIds = true;
    can.save();
    EXPECT_EQ(stored(L"port/selected_type").toString(), korr::String(L"XcpCAN"));
    EXPECT_EQ(stored(L"port/selected_name").toString(),
              korr::String(L"XCP Over CAN: Kvaser Leaf 0"));
    EXPECT_EQ(stored(L"port/xcp/can/type").toString(), korr::String(L"KvaserCAN"));
    EXPECT_EQ(stored(L"port/xcp/can/kvaser_id").toInt(), 0);
    EXPECT_EQ(stored(L"port/xcp/can/host_id").toInt(), 0x7E0);
    EXPECT_EQ(stored(L"port/xcp/can/bitrate").toInt(), 500000);
    EXPECT_TRUE(stored(L"port/xcp/can/client_block_mode").toBool());
    EXPECT_TRUE(stored(L"port/xcp/can/block_mode_incremental_can_id").toBool());
    // Not a CAN-over-UDP port: its values are not written.
    EXPECT_TRUE(stored(L"port/zcanudp/remote_port").isNull() ||
                stored(L"port/zcanudp/remote_port").isEmpty());

    // A new panel finds the chosen port and the values again.
    XcpCanSettingsModel again(settings, ports);
    again.load();
    EXPECT_EQ(again.selectedPort(), 1);
    EXPECT_EQ(again.hostId, 0x7E0u);
    EXPECT_TRUE(again.incrementalCanIds);
}

TEST_F(XcpSettingsModels, CanOverUdpPort)
{
    XcpCanSettingsModel can(settings, ports);
    can.load();
    can.selectPort(0);
    EXPECT_FALSE(can.showsCanOverUdp());
    can.selectPort(2);
    EXPECT_TRUE(can.showsCanOverUdp());
    can.remoteHost = L"10.1.1.1";
    can.remotePort = 4000;
    can.localPort = 4001;
    can.save();
    EXPECT_EQ(stored(L"port/xcp/can/type").toString(), korr::String(L"zCAN_UDP"));
    EXPECT_EQ(stored(L"port/xcp/can/zcanudp_id").toInt(), 2);
    EXPECT_EQ(stored(L"port/zcanudp/remote_host").toString(), korr::String(L"10.1.1.1"));
    EXPECT_EQ(stored(L"port/zcanudp/local_port").toInt(), 4001);

    can.hostId = 1;
    can.reset();
    EXPECT_TRUE(can.modified);
    EXPECT_EQ(can.hostId, 512u);
    EXPECT_EQ(can.remoteHost, korr::String(L"localhost"));
    EXPECT_EQ(can.remotePort, 26384);
    EXPECT_FALSE(can.bitRates().empty());
}

// A stored value of another kind, or a number out of the field's range,
// reads as the key's default (as a connect reads it); whole reals are taken.
TEST_F(XcpSettingsModels, CanValuesOfTheWrongKindReadAsDefaults)
{
    using Read = std::function<korr::Variant(const XcpCanSettingsModel&)>;
    const Read rate = [](const XcpCanSettingsModel& m) { return korr::Variant(m.bitRate); };
    const Read host = [](const XcpCanSettingsModel& m) { return korr::Variant(m.hostId); };
    const Read block = [](const XcpCanSettingsModel& m) {
        return korr::Variant(m.clientBlockMode);
    };
    const Read remote = [](const XcpCanSettingsModel& m) { return korr::Variant(m.remoteHost); };
    const Read udpPort = [](const XcpCanSettingsModel& m) { return korr::Variant(m.remotePort); };
    struct Case
    {
        const wchar_t* key;
        korr::Variant stored;
        Read read;
        korr::Variant expected;
    };
    const Case cases[] = {
        {L"port/xcp/can/bitrate", korr::Variant(L"fast"), rate, korr::Variant(500000u)},
        {L"port/xcp/can/bitrate", korr::Variant(L"250000"), rate, korr::Variant(500000u)},
        {L"port/xcp/can/bitrate", korr::Variant(true), rate, korr::Variant(500000u)},
        {L"port/xcp/can/bitrate", korr::Variant(-1), rate, korr::Variant(500000u)},
        {L"port/xcp/can/bitrate", korr::Variant(1e30), rate, korr::Variant(500000u)},
        {L"port/xcp/can/bitrate", korr::Variant(250000.0), rate, korr::Variant(250000u)},
        {L"port/xcp/can/bitrate", korr::Variant(125000), rate, korr::Variant(125000u)},
        {L"port/xcp/can/host_id", korr::Variant(0x1FFFFFFFFLL), host, korr::Variant(512u)},
        {L"port/xcp/can/host_id", korr::Variant(korr::Variant::List{}), host, korr::Variant(512u)},
        {L"port/xcp/can/client_block_mode", korr::Variant(1), block, korr::Variant(false)},
        {L"port/xcp/can/client_block_mode", korr::Variant(true), block, korr::Variant(true)},
        {L"port/zcanudp/remote_host", korr::Variant(7), remote,
         korr::Variant(korr::String(L"localhost"))},
        {L"port/zcanudp/remote_port", korr::Variant(70000), udpPort, korr::Variant(26384)},
        {L"port/zcanudp/remote_port", korr::Variant(L"4000"), udpPort, korr::Variant(26384)},
        {L"port/zcanudp/remote_port", korr::Variant(4000), udpPort, korr::Variant(4000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(korr::String(c.key).toUtf8() + " = " + c.stored.toString().toUtf8());
        settings.setValue(korr::String(c.key), c.stored);
        XcpCanSettingsModel can(settings, ports);
        can.load();
        EXPECT_EQ(c.read(can).toString(), c.expected.toString());
        settings.remove(korr::String(c.key));
    }

    // A stored channel of the wrong kind reads as channel 0.
    settings.setValue(L"port/xcp/can/type", korr::String(L"KvaserCAN"));
    settings.setValue(L"port/xcp/can/kvaser_id", korr::String(L"x"));
    XcpCanSettingsModel can(settings, ports);
    can.load();
    EXPECT_EQ(can.selectedPort(), 1);
    // A kind stored as its number is no kind.
    settings.setValue(L"port/xcp/can/type", 11);
    XcpCanSettingsModel byNumber(settings, ports);
    byNumber.load();
    EXPECT_EQ(byNumber.selectedPort(), -1);
}

TEST_F(XcpSettingsModels, CanLoadRefillsOnceWhenTheStoredPortIsMissing)
{
    settings.setValue(L"port/xcp/can/type", korr::String(L"VectorCAN"));
    settings.setValue(L"port/xcp/can/vector_id", 3);
    XcpCanSettingsModel can(settings, ports);
    can.load();
    EXPECT_EQ(ports.calls, 2);
    EXPECT_EQ(can.selectedPort(), -1);
    ports.ports.push_back({L"Vector 3", 15, 3});
    can.load(); // only the first load looks for the stored port
    EXPECT_EQ(ports.calls, 3);
    EXPECT_EQ(can.selectedPort(), -1);
}

// A channel above 31 bits (Pellmar and Vector channels take 32) is found
// again: across a refill and, by a new model, from the stored key.
TEST_F(XcpSettingsModels, CanFindsAWideChannelAgain)
{
    ports.ports.push_back({L"Vector wide", 15, 0x80000001LL});
    XcpCanSettingsModel can(settings, ports);
    can.load();
    can.selectPort(3);
    can.save();
    EXPECT_EQ(stored(L"port/xcp/can/vector_id").toInt64(), 0x80000001LL);
    can.load();
    EXPECT_EQ(can.selectedPort(), 3);
    XcpCanSettingsModel again(settings, ports);
    again.load();
    EXPECT_EQ(again.selectedPort(), 3);
}

TEST_F(XcpSettingsModels, CanFromA2lChangesOnlyWhatTheFileHas)
{
    XcpCanSettingsModel can(settings, ports);
    can.load();
    can.bitRate = 250000;
    can.broadcastId = 0x123;
    const auto result = can.loadFromA2l(choose(data("xcp_can.a2l")));
    EXPECT_TRUE(result.applied);
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(can.hostId, 0x7E0u);
    EXPECT_EQ(can.clientId, 0x7E8u);
    EXPECT_EQ(can.bitRate, 250000u);
    EXPECT_EQ(can.broadcastId, 0x123u);
    EXPECT_TRUE(can.modified);
    // The values reach the settings only on save.
    EXPECT_TRUE(stored(L"port/xcp/can/host_id").isEmpty() ||
                stored(L"port/xcp/can/host_id").isNull());
    EXPECT_EQ(settings.getLastFolder(L"a2l"), korr::String::fromUtf8(dataFolder().string()));

    // The next chooser starts in the remembered folder.
    can.loadFromA2l(choose(data("xcp_can.a2l")));
    EXPECT_EQ(startedIn, korr::String::fromUtf8(dataFolder().string()));
}

TEST_F(XcpSettingsModels, A2lProblemsBecomeErrorTexts)
{
    XcpCanSettingsModel can(settings, ports);
    can.load();
    struct Case
    {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"xcp_tcp.a2l", "XCP_ON_CAN information not found"},
        {"mismatch.a2l", "mismatch.a2l (4,1): SyntaxError: End of block mismatch \"MODULE\", "
                         "expected \"PROJECT\""},
        {"no_such.a2l", "Failed to open file: "},
    };
    for (const Case& c : cases) {
        const auto result = can.loadFromA2l(choose(data(c.file)));
        EXPECT_FALSE(result.applied);
        EXPECT_NE(result.error.toUtf8().find(c.error), std::string::npos) << result.error.toUtf8();
        EXPECT_EQ(can.hostId, 512u);
    }
}

TEST_F(XcpSettingsModels, CancelledChooserChangesNothing)
{
    settings.setLastFolder(L"a2l", L"/somewhere");
    XcpCanSettingsModel can(settings, ports);
    can.load();
    const auto result =
        can.loadFromA2l([](const korr::String&) -> std::optional<korr::String> { return {}; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(can.modified);
    EXPECT_EQ(settings.getLastFolder(L"a2l"), korr::String(L"/somewhere"));
}

TEST_F(XcpSettingsModels, TcpAndUdp)
{
    XcpIpSettingsModel tcp(settings, XcpIpSettingsModel::Transport::Tcp);
    tcp.load();
    EXPECT_TRUE(tcp.host.empty());
    EXPECT_EQ(tcp.port, 0);
    EXPECT_FALSE(tcp.clientBlockMode);

    // ADDRESS without HOST_NAME: only the port changes.
    tcp.host = L"keep.me";
    auto result = tcp.loadFromA2l(choose(data("xcp_tcp.a2l")));
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(tcp.host, korr::String(L"keep.me"));
    EXPECT_EQ(tcp.port, 5555);
    tcp.clientBlockMode = true;
    tcp.save();
    EXPECT_EQ(stored(L"port/selected_type").toString(), korr::String(L"XcpTCP"));
    EXPECT_EQ(stored(L"port/selected_name").toString(),
              korr::String(L"XCP Over TCP: keep.me:5555"));
    EXPECT_EQ(stored(L"port/xcp/tcp/port").toInt(), 5555);
    EXPECT_TRUE(stored(L"port/xcp/tcp/client_block_mode").toBool());

    XcpIpSettingsModel udp(settings, XcpIpSettingsModel::Transport::Udp);
    udp.load();
    // Each transport has its own block-mode key.
    EXPECT_FALSE(udp.clientBlockMode);
    result = udp.loadFromA2l(choose(data("xcp_udp.a2l")));
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(udp.host, korr::String(L"ecu.local"));
    EXPECT_EQ(udp.port, 0x15B3);
    result = udp.loadFromA2l(choose(data("xcp_tcp.a2l")));
    EXPECT_EQ(result.error, korr::String(L"XCP_ON_UDP_IP information not found"));
    udp.save();
    EXPECT_EQ(stored(L"port/selected_type").toString(), korr::String(L"XcpUDP"));
    EXPECT_EQ(stored(L"port/selected_name").toString(),
              korr::String(L"XCP Over UDP: ecu.local:5555"));

    XcpIpSettingsModel reopened(settings, XcpIpSettingsModel::Transport::Tcp);
    reopened.load();
    EXPECT_TRUE(reopened.clientBlockMode);
    EXPECT_EQ(reopened.host, korr::String(L"keep.me"));
    reopened.reset();
    EXPECT_TRUE(reopened.host.empty());
    EXPECT_EQ(reopened.port, 0);
    EXPECT_TRUE(reopened.modified);
}

TEST_F(XcpSettingsModels, AValueTooLargeForItsFieldIsAnErrorText)
{
    korr::testing::writeFile(dir / "big_port.a2l",
                             "/begin PROJECT p \"\" /begin MODULE m \"\" /begin IF_DATA XCP "
                             "/begin XCP_ON_TCP_IP 1 70000 /end XCP_ON_TCP_IP /end IF_DATA "
                             "/end MODULE /end PROJECT");
    XcpIpSettingsModel tcp(settings, XcpIpSettingsModel::Transport::Tcp);
    tcp.load();
    const auto result =
        tcp.loadFromA2l(choose(korr::String::fromUtf8((dir / "big_port.a2l").string())));
    EXPECT_FALSE(result.applied);
    EXPECT_EQ(result.error, korr::String(L"bad_numeric_cast"));
    EXPECT_EQ(tcp.port, 0);
}

} // namespace xcpsettingsmodeltest
