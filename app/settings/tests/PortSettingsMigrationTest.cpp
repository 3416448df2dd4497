// The old port elements converted into "port/" keys once, and the Ethernet
// port keys following the configured ECU's announcements.
#include "app/settings/UserSettings.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using korr::String;
using korr::UserSettings;
using korr::Variant;

namespace {

String filePathText(const fs::path& p)
{
    return String(p.wstring());
}

// A store that records the keys written to it, in order, and can be made to
// fail on one key.
class RecordingSettings : public UserSettings
{
public:
    bool setValue(const String& key, const Variant& value) override
    {
        if (key == failOn)
            throw std::runtime_error("refused");
        written.push_back(key.toStdString());
        return UserSettings::setValue(key, value);
    }
    std::vector<std::string> written;
    String failOn;
};

// Collects the lines of the process-wide logger while it lives.
class CapturedLog
{
public:
    CapturedLog()
    {
        struct Lines : korr::logging::LoggerPolicy
        {
            explicit Lines(std::vector<std::string>& l) : lines(l) {}
            std::vector<std::string>& lines;
            void write(const std::string& line) override { lines.push_back(line); }
            void flush() override {}
        };
        logger.emplace(std::make_unique<korr::logging::Logger>(std::make_unique<Lines>(lines)));
    }
    bool has(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
    std::optional<korr::logging::ScopedGlobalLogger> logger;
};

class MigrationTest : public ::testing::Test
{
protected:
    MigrationTest()
    {
        notifier_.emplace([] {});
        fs::create_directories(userFile().parent_path());
    }
    ~MigrationTest() override { notifier_.reset(); }
    fs::path userFile() const { return dir / "roaming" / "user_settings.xml"; }
    korr::testing::TempDir dir;
    const UserSettings::MachineFolderScope machine{filePathText(dir / "machine")};
    const korr::Settings::DefaultPathScope userPath{filePathText(userFile())};
    std::optional<UserSettings::SettingsChangedNotifierHook::Scope> notifier_;
};

std::string oldDocument(const std::string& kvp, const std::string& inside)
{
    std::string text = "<?xml version=\"1.0\"?><user_settings>";
    if (!kvp.empty())
        text += "<kvp><![CDATA[" + kvp + "]]></kvp>";
    return text + "<script include=\"Script\"/>" + inside + "</user_settings>";
}

const std::vector<std::string> kAllKeys = {
    "port/selected_type",
    "port/selected_name",
    "port/show_basic",
    "port/com/name",
    "port/com/baud",
    "port/zsb/serial",
    "port/zsb/baud",
    "port/ftdi/serial",
    "port/ftdi/baud",
    "port/libusb/name",
    "port/hidusb/path",
    "port/can/pcan_id",
    "port/can/bitrate",
    "port/can/rxid",
    "port/can/txid",
    "port/xcp/can/type",
    "port/xcp/can/pcan_id",
    "port/xcp/can/kvaser_id",
    "port/xcp/can/pellmar_id",
    "port/xcp/can/bitrate",
    "port/xcp/can/host_id",
    "port/xcp/can/client_id",
    "port/xcp/can/broadcast_id",
    "port/xcp/can/client_block_mode",
    "port/xcp/can/block_mode_incremental_can_id",
    "port/zethernet/host",
    "port/zethernet/port",
    "port/zethernet/serial",
    "port/zethernet/name",
    "port/zethernet/timeout_adjust",
    "port/ecusim/ecu_name",
    "port/ecusim/ecu_version",
    "port/ecusim/name",
    "port/ecusim/eeprom_size",
    "port/ecusim/rom_checksum",
    "port/ecusim/romsec",
    "port/ecusim/blocksize_valid",
    "port/ecusim/crc16",
    "port/ecusim/fast_cal",
    "port/hotplug",
    "port/pulse_rts",
    "port/timeout_multiplier_enable",
    "port/timeout_multiplier",
    "port/find_matching_cal_on_connect2",
    "port/high_baud",
    "port/high_baud_on_com",
    "port/comms_throttling",
};

String text(const UserSettings& s, const char* key)
{
    return s.textValue(String(key));
}

} // namespace

TEST_F(MigrationTest, AHotPlugOnlyDocumentWritesEveryKeyOnce)
{
    const std::string old = oldDocument("", "<ports enable_hotplug=\"0\"/>");
    std::string saved;
    {
        CapturedLog log;
        RecordingSettings s;
        s.fromXml(String(old));
        EXPECT_TRUE(log.has("Migrating legacy port settings"));
        std::vector<std::string> expected = kAllKeys;
        expected.push_back("port/migrated_legacy");
        EXPECT_EQ(s.written, expected);
        EXPECT_EQ(text(s, "port/selected_type"), String(L"XcpCAN"));
        EXPECT_EQ(text(s, "port/com/name"), String(L"COM1"));
        EXPECT_EQ(text(s, "port/zsb/serial"), String(L"99999"));
        EXPECT_EQ(s.intValue(String(L"port/com/baud")), 38400);
        EXPECT_EQ(s.intValue(String(L"port/can/bitrate")), 28);
        EXPECT_EQ(text(s, "port/xcp/can/type"), String()) << "no XCP port type";
        EXPECT_EQ(text(s, "port/zethernet/host"), String(L"127.0.0.1"));
        EXPECT_EQ(s.intValue(String(L"port/zethernet/port")), 37373);
        EXPECT_EQ(text(s, "port/ecusim/name"), String(L"default"));
        EXPECT_EQ(s.intValue(String(L"port/ecusim/eeprom_size")), 8192);
        EXPECT_FALSE(s.value(String(L"port/hotplug")).toBool());
        EXPECT_TRUE(s.value(String(L"port/pulse_rts")).toBool());
        EXPECT_EQ(s.value(String(L"port/timeout_multiplier")).toDouble(), 1.0);
        EXPECT_TRUE(s.value(String(L"port/migrated_legacy")).toBool());
        EXPECT_FALSE(s.isDirty()) << "the read saved what it converted";
        saved = korr::testing::readFile(userFile());
        EXPECT_NE(saved.find("port/migrated_legacy"), std::string::npos);
    }
    {
        CapturedLog log;
        RecordingSettings s;
        s.fromXml(String(saved));
        EXPECT_TRUE(log.has("Already migrated legacy port settings"));
        EXPECT_FALSE(log.has("Migrating legacy port settings"));
        EXPECT_TRUE(s.written.empty());
        EXPECT_FALSE(s.value(String(L"port/hotplug")).toBool());

        // Reading replaces the map: the old document converts again.
        s.fromXml(String(old));
        EXPECT_EQ(s.written.size(), kAllKeys.size() + 1);
    }
}

TEST_F(MigrationTest, TheFlagAloneWithoutPortsAndNothingOnceMigrated)
{
    RecordingSettings s;
    s.fromXml(String(oldDocument("", "<ecusim name=\"Sim\"/>")));
    EXPECT_EQ(s.written, std::vector<std::string>{"port/migrated_legacy"});
    EXPECT_EQ(s.values().size(), 1u);

    // A map already migrated skips the old elements even when they are there.
    RecordingSettings migrated;
    migrated.fromXml(
        String(oldDocument(R"({"port/migrated_legacy":true})", "<ports enable_hotplug=\"0\"/>")));
    EXPECT_TRUE(migrated.written.empty());
    EXPECT_EQ(migrated.values().size(), 1u);
    EXPECT_FALSE(migrated.isDirty());
}

TEST_F(MigrationTest, OldAttributesReachTheirKeys)
{
    const std::string inside =
        R"(<ports is_basic_port_page="1" pulse_rts="0" timeout_multiplier_enable="1")"
        R"( timeout_multiplier="2.5" find_matching_cal_on_connect="1" enable_high_baud="0")"
        R"( enable_high_baud_on_com="1" enable_comms_throttling="0">)"
        R"(<default_port type="7" name="My ECU"/>)"
        R"(<com_port name="/dev/ttyS3" baud="115200"/>)"
        R"(<zsb_port serial="12345" baud="19200"/>)"
        R"(<ftdi_port serial="FT01" baud="57600"/>)"
        R"(<libusb_port name="usb-1"/>)"
        R"(<pcan_port chan="2" baud="20" rxid="100" txid="101" ext="0"/>)"
        R"(<xcp type="6"><can pcan_chan="3" kvaser_chan="4" baudrate="500000" master_id="1")"
        R"( slave_id="2" broadcast_id="3" enable_slave_block_mode="1")"
        R"( block_mode_incremental_can_id="1"/></xcp>)"
        R"(<vellora_ethernet_port host="10.0.0.9" port="4000" serial="777" timeout_adj="5"/>)"
        R"(</ports><ecusim name="M800" version="1.2" blocksize="big" eeprom_size="4096")"
        R"( rom_checksum="17" romsec="3" blocksize_valid="0" crc16="1" fast_cal="0"/>)";
    UserSettings s;
    s.fromXml(String(oldDocument("", inside)));
    const auto I = [](long long v) { return Variant(v); };
    const struct
    {
        const char* key;
        Variant expected;
    } cases[] = {
        {"port/selected_type", String(L"Ethernet")},
        {"port/selected_name", String(L"My ECU")},
        {"port/show_basic", true},
        {"port/com/name", String(L"/dev/ttyS3")},
        {"port/com/baud", I(115200)},
        {"port/zsb/serial", String(L"12345")},
        {"port/zsb/baud", I(19200)},
        {"port/ftdi/serial", String(L"FT01")},
        {"port/ftdi/baud", I(57600)},
        {"port/libusb/name", String(L"usb-1")},
        {"port/can/pcan_id", I(2)},
        {"port/can/bitrate", I(20)},
        {"port/can/rxid", I(100)},
        {"port/can/txid", I(101)},
        {"port/xcp/can/type", String(L"PCAN")},
        {"port/xcp/can/pcan_id", I(3)},
        {"port/xcp/can/kvaser_id", I(4)},
        {"port/xcp/can/pellmar_id", I(0)},
        {"port/xcp/can/bitrate", I(500000)},
        {"port/xcp/can/host_id", I(1)},
        {"port/xcp/can/client_id", I(2)},
        {"port/xcp/can/broadcast_id", I(3)},
        {"port/xcp/can/client_block_mode", true},
        {"port/xcp/can/block_mode_incremental_can_id", true},
        {"port/zethernet/host", String(L"10.0.0.9")},
        {"port/zethernet/port", I(4000)},
        {"port/zethernet/serial", I(777)},
        {"port/zethernet/timeout_adjust", I(5)},
        {"port/ecusim/ecu_name", String(L"M800")},
        {"port/ecusim/ecu_version", String(L"1.2")},
        {"port/ecusim/name", String(L"big")},
        {"port/ecusim/eeprom_size", I(4096)},
        {"port/ecusim/rom_checksum", I(17)},
        {"port/ecusim/romsec", I(3)},
        {"port/ecusim/blocksize_valid", false},
        {"port/ecusim/crc16", true},
        {"port/ecusim/fast_cal", false},
        {"port/pulse_rts", false},
        {"port/timeout_multiplier_enable", true},
        {"port/timeout_multiplier", 2.5},
        {"port/find_matching_cal_on_connect2", true},
        {"port/high_baud", false},
        {"port/high_baud_on_com", true},
        {"port/comms_throttling", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.value(String(c.key)).toJson(), c.expected.toJson());
    }
}

TEST_F(MigrationTest, PcanIdentifiersAreConverted)
{
    const struct
    {
        const char* ext;
        const char* rxid;
        long long expected;
    } cases[] = {
        {"0", "2024", 2024},
        {"0", "4095", 2047},
        {"1", "2024", 2024 | 0x20000000},
        {"1", "536870911", 0x3FFFFFFF},  // 29 bits kept, bit 29 gained
        {"1", "4294967295", 0x3FFFFFFF}, // bits 30 and 31 dropped
        {"1", "536870912", 0x20000000},  // an old bit 29 is the marker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ext ") + c.ext + ", rxid " + c.rxid);
        UserSettings s;
        s.fromXml(
            String(oldDocument("", std::string("<ports><pcan_port ext=\"") + c.ext + "\" rxid=\"" +
                                       c.rxid + "\" txid=\"" + c.rxid + "\"/></ports>")));
        EXPECT_EQ(s.value(String(L"port/can/rxid")).toInt64(), c.expected);
        EXPECT_EQ(s.value(String(L"port/can/txid")).toInt64(), c.expected) << "the same flag";
    }
    // Without "ext" the identifiers are extended: the defaults 7000 and 7001.
    UserSettings s;
    s.fromXml(String(oldDocument("", "<ports/>")));
    EXPECT_EQ(s.value(String(L"port/can/rxid")).toInt64(), 7000 | 0x20000000);
    EXPECT_EQ(s.value(String(L"port/can/txid")).toInt64(), 7001 | 0x20000000);
}

TEST_F(MigrationTest, ALoadSavesAConversionOnlyAfterTheUsersFile)
{
    const fs::path machine = dir / "machine" / "settings.xml";
    fs::create_directories(machine.parent_path());
    fs::create_directories(userFile().parent_path());
    std::ofstream(machine, std::ios::binary)
        << oldDocument("", "<ports><com_port name=\"COM7\"/></ports>");
    std::ofstream(userFile(), std::ios::binary)
        << oldDocument(R"({"mine":5,"port/migrated_legacy":true})", "");

    UserSettings s;
    s.setFilePath(filePathText(userFile()));
    s.load();
    korr::testing::pumpEvents();
    EXPECT_EQ(s.intValue(String(L"mine")), 5);
    EXPECT_TRUE(s.textValue(String(L"port/com/name")).empty()) << "the map is the user's";
    const UserSettings onDisk(filePathText(userFile()));
    EXPECT_EQ(onDisk.intValue(String(L"mine")), 5);

    // The user's own old elements: converted, and saved once the load ends.
    std::ofstream(userFile(), std::ios::binary | std::ios::trunc)
        << oldDocument(R"({"mine":6})", "<ports><com_port name=\"COM9\"/></ports>");
    UserSettings again;
    again.setFilePath(filePathText(userFile()));
    again.load();
    EXPECT_FALSE(again.isDirty());
    const std::string written = korr::testing::readFile(userFile());
    EXPECT_NE(written.find(R"("mine":)"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("port/com/name":"COM9")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("port/migrated_legacy":true)"), std::string::npos) << written;
}

TEST_F(MigrationTest, AFirstStartHasNothingToMigrateAndTheNextStartsDoNotMigrate)
{
    CapturedLog log;
    UserSettings first;
    first.load();
    EXPECT_TRUE(first.value(String(L"port/migrated_legacy")).toBool());
    EXPECT_FALSE(first.isDirty());
    // The new user's file holds the flag before anything else is saved.
    ASSERT_TRUE(fs::exists(userFile()));
    EXPECT_NE(korr::testing::readFile(userFile()).find(R"("port/migrated_legacy":true)"),
              std::string::npos);
    EXPECT_FALSE(log.has("Migrating legacy port settings"));

    // The user picks a port in the first session.
    first.setValue(String(L"port/selected_type"), String(L"Simulator"));
    first.save();
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        log.lines.clear();
        UserSettings next;
        next.load();
        EXPECT_TRUE(log.has("Already migrated legacy port settings"));
        EXPECT_FALSE(log.has("Migrating legacy port settings"));
        EXPECT_EQ(next.textValue(String(L"port/selected_type")), String(L"Simulator"));
        EXPECT_FALSE(next.isDirty());
    }
}

// ---------------------------------------------------------------------------
// Ethernet announcements
// ---------------------------------------------------------------------------
namespace {

korr::EthernetEcuRecord record(std::uint32_t serial, const char* host, std::uint16_t port,
                               const char* name)
{
    return {serial, host, port, String(name)};
}

} // namespace

TEST_F(MigrationTest, AnnouncementsOfOtherEcusStoreNothing)
{
    for (const long long configured : {0LL, 41LL}) {
        SCOPED_TRACE(configured);
        RecordingSettings s;
        if (configured)
            s.setValue(String(L"port/zethernet/serial"), configured);
        s.setValue(String(L"port/selected_type"), String(L"Ethernet"));
        s.written.clear();
        s.updateEthernetPort(record(configured ? 42 : 0, "10.1.1.1", 37373, "other"));
        EXPECT_TRUE(s.written.empty());
    }
}

TEST_F(MigrationTest, TheConfiguredEcuKeepsItsKeysUpToDate)
{
    RecordingSettings s;
    s.setFilePath(filePathText(userFile()));
    fs::create_directories(userFile().parent_path());
    s.setValue(String(L"port/zethernet/serial"), 501);
    s.setValue(String(L"port/selected_type"), String(L"COM"));
    s.setValue(String(L"port/selected_name"), String(L"COM3"));
    const korr::EthernetEcuRecord first = record(501, "192.168.0.7", 37373, "ECU A 1.0, #501");
    s.written.clear();

    s.updateEthernetPort(first);
    EXPECT_EQ(text(s, "port/zethernet/name"), String(L"ECU A 1.0, #501"));
    EXPECT_EQ(text(s, "port/zethernet/host"), String(L"192.168.0.7"));
    EXPECT_EQ(s.intValue(String(L"port/zethernet/port")), 37373);
    EXPECT_EQ(text(s, "port/selected_name"), String(L"COM3")) << "not an Ethernet port";
    EXPECT_FALSE(s.isDirty()) << "saved at once";
    EXPECT_EQ(UserSettings(filePathText(userFile())).textValue(String(L"port/zethernet/host")),
              String(L"192.168.0.7"));

    // The same record again: the name is not stored twice, the unchanged
    // address changes nothing.
    s.setValue(String(L"port/zethernet/name"), String(L"renamed"));
    s.written.clear();
    s.updateEthernetPort(first);
    EXPECT_EQ(text(s, "port/zethernet/name"), String(L"renamed"));
    EXPECT_TRUE(s.written.empty());

    // Ethernet selected: the stored name becomes the selected name.
    s.setValue(String(L"port/selected_type"), String(L"Ethernet"));
    s.updateEthernetPort(first);
    EXPECT_EQ(text(s, "port/selected_name"), String(L"renamed"));

    // A new address for the same ECU.
    s.updateEthernetPort(record(501, "192.168.0.8", 4000, "ECU A 1.0, #501"));
    EXPECT_EQ(text(s, "port/zethernet/host"), String(L"192.168.0.8"));
    EXPECT_EQ(s.intValue(String(L"port/zethernet/port")), 4000);
    EXPECT_EQ(text(s, "port/zethernet/name"), String(L"ECU A 1.0, #501")) << "a new record";
}

TEST_F(MigrationTest, AFailingStepStillSaves)
{
    RecordingSettings s;
    s.setFilePath(filePathText(userFile()));
    fs::create_directories(userFile().parent_path());
    s.setValue(String(L"port/zethernet/serial"), 502);
    s.failOn = String(L"port/zethernet/host");
    EXPECT_THROW(s.updateEthernetPort(record(502, "10.9.9.9", 37373, "ECU B")), std::runtime_error);
    EXPECT_FALSE(s.isDirty());
    const UserSettings onDisk(filePathText(userFile()));
    EXPECT_EQ(onDisk.textValue(String(L"port/zethernet/name")), String(L"ECU B"));
}

TEST(EthernetEcuRecord, FromABeacon)
{
    std::vector<std::uint8_t> datagram = {'V', 'E', 'L', 'L', 'O', 'R', 'A'};
    for (char c : std::string("M1      1.23 "))
        datagram.push_back(std::uint8_t(c));
    datagram.push_back(0);                                     // flag
    datagram.insert(datagram.end(), {0x39, 0x30, 0x00, 0x00}); // serial 12345
    datagram.insert(datagram.end(), {0x07, 0x00, 0xA8, 0xC0}); // 192.168.0.7
    datagram.push_back(0);
    const auto beacon =
        vellora::ZEthernetBroadcast::parse(datagram, String(L"192.168.0.7"), 37372, 0);
    ASSERT_TRUE(beacon);
    const korr::EthernetEcuRecord r = korr::ethernetEcuRecord(*beacon);
    EXPECT_EQ(r.serial, 12345u);
    EXPECT_EQ(r.host, "192.168.0.7");
    EXPECT_EQ(r.port, 37373);
    EXPECT_EQ(r.name, beacon->description());
}
