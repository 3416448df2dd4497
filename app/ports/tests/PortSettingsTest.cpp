#include "app/ports/PortSettings.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/comms/PortAdapterHID.h"
#include "ecu/ethernet/ZEthernetSettings.h"
#include "ecu/services/PortOptions.h"
#include "ecu/xcp/XcpCommsFactory.h"

#include <gtest/gtest.h>

#include <cstdint>

using txcore::PortKeyKind;
using txcore::PortSettings;

namespace {

korr::Variant i64(long long v)
{
    return korr::Variant(v);
}

// Reads the key through the handle of its kind, as a Variant of the table's
// default kind.
korr::Variant readThroughHandle(const PortSettings& s, const txcore::PortKeyInfo& info)
{
    switch (info.kind) {
    case PortKeyKind::Integer:
        return i64(s.integer(info.key).value());
    case PortKeyKind::Boolean:
        return korr::Variant(s.boolean(info.key).value());
    case PortKeyKind::Real:
        return korr::Variant(s.real(info.key).value());
    case PortKeyKind::Text:
        return korr::Variant(s.text(info.key).value());
    case PortKeyKind::CanIdentifier:
        return i64(s.canId(info.key).value().value());
    case PortKeyKind::PortType:
        return i64(s.portType(info.key).value());
    }
    return {};
}

struct KeyCase
{
    const wchar_t* key;
    PortKeyKind kind;
    korr::Variant defaultValue;
};

} // namespace

// The 68 keys as the port settings know them: kind and default of each, in
// order, and what an empty store reads through each handle.
TEST(PortKeys, EveryKeyHasItsKindAndDefault)
{
    using K = PortKeyKind;
    const auto B = [](bool b) { return korr::Variant(b); };
    const auto T = [](const wchar_t* t) { return korr::Variant(korr::String(t)); };
    const auto R = [](double d) { return korr::Variant(d); };
    const KeyCase cases[] = {
        {L"port/selected_type", K::PortType, i64(-1)},
        {L"port/selected_name", K::Text, T(L"")},
        {L"port/com/name", K::Text, T(L"COM1")},
        {L"port/com/baud", K::Integer, i64(0)},
        {L"port/pulse_rts", K::Boolean, B(true)},
        {L"port/zsb/serial", K::Text, T(L"99999")},
        {L"port/zsb/baud", K::Integer, i64(0)},
        {L"port/libusb/name", K::Text, T(L"")},
        {L"port/ftdi/serial", K::Text, T(L"")},
        {L"port/ftdi/baud", K::Integer, i64(0)},
        {L"port/hidusb/path", K::Text, T(L"")},
        {L"port/can/type", K::PortType, i64(-1)},
        {L"port/can/pcan_id", K::Integer, i64(0)},
        {L"port/can/kvaser_id", K::Integer, i64(0)},
        {L"port/can/vector_id", K::Integer, i64(0)},
        {L"port/can/pellmar_id", K::Integer, i64(0)},
        {L"port/can/zcanudp_id", K::Integer, i64(0)},
        {L"port/can/bitrate", K::Integer, i64(500000)},
        {L"port/can/rxid", K::CanIdentifier, i64(0x20001B58)},
        {L"port/can/txid", K::CanIdentifier, i64(0x20001B59)},
        {L"port/zethernet/serial", K::Integer, i64(0)},
        {L"port/zethernet/host", K::Text, T(L"127.0.0.1")},
        {L"port/zethernet/port", K::Integer, i64(37373)},
        {L"port/zethernet/timeout_adjust", K::Integer, i64(0)},
        {L"port/zethernet/name", K::Text, T(L"")},
        {L"port/ecusim/name", K::Text, T(L"default")},
        {L"port/ecusim/ecu_name", K::Text, T(L"")},
        {L"port/ecusim/ecu_version", K::Text, T(L"")},
        {L"port/ecusim/eeprom_size", K::Integer, i64(8192)},
        {L"port/ecusim/rom_checksum", K::Integer, i64(0)},
        {L"port/ecusim/romsec", K::Integer, i64(0)},
        {L"port/ecusim/blocksize_valid", K::Boolean, B(true)},
        {L"port/ecusim/crc16", K::Boolean, B(false)},
        {L"port/ecusim/fast_cal", K::Boolean, B(false)},
        {L"port/xcp/can/type", K::PortType, i64(-1)},
        {L"port/xcp/can/pcan_id", K::Integer, i64(0)},
        {L"port/xcp/can/kvaser_id", K::Integer, i64(0)},
        {L"port/xcp/can/vector_id", K::Integer, i64(0)},
        {L"port/xcp/can/pellmar_id", K::Integer, i64(0)},
        {L"port/xcp/can/zcanudp_id", K::Integer, i64(0)},
        {L"port/xcp/can/bitrate", K::Integer, i64(500000)},
        {L"port/xcp/can/host_id", K::CanIdentifier, i64(0x200)},
        {L"port/xcp/can/client_id", K::CanIdentifier, i64(0x300)},
        {L"port/xcp/can/broadcast_id", K::CanIdentifier, i64(0x100)},
        {L"port/xcp/can/client_block_mode", K::Boolean, B(false)},
        {L"port/xcp/can/block_mode_incremental_can_id", K::Boolean, B(false)},
        {L"port/zcanudp/remote_host", K::Text, T(L"localhost")},
        {L"port/zcanudp/remote_port", K::Integer, i64(26384)},
        {L"port/zcanudp/local_port", K::Integer, i64(0)},
        {L"port/xcp/tcp/host", K::Text, T(L"")},
        {L"port/xcp/tcp/port", K::Integer, i64(0)},
        {L"port/xcp/tcp/client_block_mode", K::Boolean, B(false)},
        {L"port/xcp/udp/host", K::Text, T(L"")},
        {L"port/xcp/udp/port", K::Integer, i64(0)},
        {L"port/xcp/udp/client_block_mode", K::Boolean, B(false)},
        {L"port/hotplug", K::Boolean, B(true)},
        {L"port/timeout_multiplier_enable", K::Boolean, B(false)},
        {L"port/timeout_multiplier", K::Real, R(1.0)},
        {L"port/find_matching_cal_on_connect2", K::Boolean, B(true)},
        {L"port/high_baud", K::Boolean, B(true)},
        {L"port/high_baud_on_com", K::Boolean, B(false)},
        {L"port/comms_throttling", K::Boolean, B(true)},
        {L"port/hide_pcan_isa", K::Boolean, B(true)},
        {L"port/hide_kvaser_virtual", K::Boolean, B(true)},
        {L"port/hide_vector_virtual", K::Boolean, B(true)},
        {L"port/show_basic", K::Boolean, B(true)},
        {L"port/fastest_measurement_rate", K::Real, R(10.0)},
        {L"port/migrated_legacy", K::Boolean, B(false)},
    };
    const auto& table = txcore::portKeyTable();
    ASSERT_EQ(table.size(), std::size(cases));
    korr::MemorySettings empty;
    const PortSettings settings(empty);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const KeyCase& c = cases[i];
        SCOPED_TRACE(korr::String(c.key).toUtf8());
        EXPECT_EQ(table[i].key, korr::String(c.key));
        EXPECT_EQ(table[i].kind, c.kind);
        EXPECT_EQ(table[i].defaultValue, c.defaultValue);
        EXPECT_EQ(txcore::findPortKey(korr::String(c.key)), &table[i]);
        EXPECT_EQ(readThroughHandle(settings, table[i]), c.defaultValue);
    }
    EXPECT_TRUE(empty.values.empty());
}

TEST(PortKeys, HandlesOfAnotherKindOrKeyAreRefused)
{
    korr::MemorySettings store;
    const PortSettings s(store);
    EXPECT_THROW(s.integer(L"port/com/name"), korr::InternalException);
    EXPECT_THROW(s.boolean(L"port/not_a_key"), korr::InternalException);
    EXPECT_THROW(s.portType(L"port/com/baud"), korr::InternalException);
}

TEST(PortTypeNames, NamesAndValuesBothWays)
{
    const std::pair<int, const wchar_t*> names[] = {
        {-1, L""},          {0, L"COM"},        {1, L"ZSB"},       {2, L"USB"},
        {3, L"Simulator"},  {4, L"FTDI"},       {5, L"HID"},       {6, L"PCAN"},
        {7, L"Ethernet"},   {8, L"PellmarCAN"}, {9, L"DebugCAN"},  {10, L"XcpCAN"},
        {11, L"KvaserCAN"}, {15, L"VectorCAN"}, {12, L"zCAN_UDP"}, {13, L"XcpTCP"},
        {14, L"XcpUDP"},
    };
    for (const auto& [type, name] : names) {
        SCOPED_TRACE(type);
        EXPECT_EQ(txcore::portTypeName(type), korr::String(name));
        EXPECT_EQ(txcore::portTypeFromName(korr::String(name)), type);
    }
    EXPECT_EQ(txcore::portTypeName(16), korr::String());
    EXPECT_EQ(txcore::portTypeName(-2), korr::String());
}

TEST(PortTypeSetting, StoresTheNameAndReadsOnlyNames)
{
    korr::MemorySettings store;
    const PortSettings s(store);
    const auto type = s.selectedType();
    const korr::String key(L"port/selected_type");

    type.setValue(korr::PortZCanUdp);
    EXPECT_EQ(store.values.at(key), korr::Variant(korr::String(L"zCAN_UDP")));
    EXPECT_EQ(type.value(), korr::PortZCanUdp);
    type.setValue(korr::PortNone);
    EXPECT_EQ(store.values.at(key), korr::Variant(korr::String()));
    EXPECT_EQ(type.value(), korr::PortNone);

    const korr::Variant notNames[] = {korr::Variant(korr::String(L"6")),
                                      korr::Variant(korr::String(L"pcan")), korr::Variant(6),
                                      korr::Variant(true)};
    for (const korr::Variant& v : notNames) {
        store.setValue(key, v);
        EXPECT_EQ(type.value(), korr::PortNone);
    }
    // Declared with PCAN, yet absent it reads -1.
    EXPECT_EQ(s.portType(L"port/can/type").value(), korr::PortNone);
}

TEST(PortSettingHandles, WrongKindsReadTheDefault)
{
    korr::MemorySettings store;
    const PortSettings s(store);
    const korr::String text(L"12");
    struct Case
    {
        const wchar_t* key;
        korr::Variant stored;
        korr::Variant read; // through the handle of the key's kind
    };
    const Case cases[] = {
        {L"port/can/bitrate", korr::Variant(text), i64(500000)},
        {L"port/can/bitrate", korr::Variant(true), i64(500000)},
        {L"port/can/bitrate", korr::Variant(2.5), i64(500000)},
        {L"port/can/bitrate", korr::Variant(250000.0), i64(250000)},
        {L"port/can/bitrate", korr::Variant(1e300), i64(500000)},
        {L"port/can/bitrate", korr::Variant(18446744073709551615ull), i64(500000)},
        {L"port/pulse_rts", korr::Variant(0), korr::Variant(true)},
        {L"port/pulse_rts", korr::Variant(korr::String(L"false")), korr::Variant(true)},
        {L"port/pulse_rts", korr::Variant(false), korr::Variant(false)},
        {L"port/timeout_multiplier", korr::Variant(3), korr::Variant(3.0)},
        {L"port/timeout_multiplier", korr::Variant(text), korr::Variant(1.0)},
        {L"port/com/name", korr::Variant(7), korr::Variant(korr::String(L"COM1"))},
        {L"port/com/name", korr::Variant(korr::String(L"/dev/ttyS3")),
         korr::Variant(korr::String(L"/dev/ttyS3"))},
        {L"port/can/rxid", korr::Variant(-5), i64(0x20001B58)},
        {L"port/can/rxid", korr::Variant(0x1FFFFFFFFll), i64(0x20001B58)},
        {L"port/can/rxid", korr::Variant(text), i64(0x20001B58)},
        {L"port/can/rxid", korr::Variant(0x123), i64(0x123)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(korr::String(c.key).toUtf8() + " " + c.stored.toString().toUtf8());
        store.values.clear();
        store.setValue(korr::String(c.key), c.stored);
        EXPECT_EQ(readThroughHandle(s, *txcore::findPortKey(korr::String(c.key))), c.read);
    }
}

TEST(PortSettingHandles, CanIdentifiersKeepTheirBitsByKind)
{
    korr::MemorySettings store;
    const PortSettings s(store);
    const auto rx = s.canId(L"port/can/rxid");
    EXPECT_EQ(rx.value().value(), 0x20001B58u);
    rx.setValue(korr::CanId::make(0xFFFFFFFF, true));
    EXPECT_EQ(rx.value().value(), 0x3FFFFFFFu);
    rx.setValue(korr::CanId::make(0xFFFF, false));
    EXPECT_EQ(rx.value().value(), 0x7FFu);
    EXPECT_FALSE(rx.value().isExtended());
}

TEST(PortSettings, ASetupFromAnEmptyStoreSelectsNothing)
{
    korr::MemorySettings store;
    const PortSettings s(store);
    const txcore::PortSetup setup = s.portSetup();
    EXPECT_EQ(setup.type, korr::PortNone);
    EXPECT_EQ(setup.name, korr::String());
    EXPECT_EQ(setup.timeoutMultiplier, 0.0);
    const korr::CanPortID can = s.currentCanPort();
    EXPECT_EQ(can.type, korr::PortNone);
    EXPECT_EQ(can.id, 0);
    EXPECT_FALSE(s.canIdKey().hasKey());
    const txcore::CanSetup line = s.canSetup();
    EXPECT_EQ(line.bitRate, 500000u);
    EXPECT_EQ(line.receiveId.value(), 0x20001B58u);
    EXPECT_EQ(line.transmitId.value(), 0x20001B59u);
}

TEST(PortSettings, TheMultiplierCountsOnlyWhenEnabled)
{
    korr::MemorySettings store;
    const PortSettings s(store);
    s.real(L"port/timeout_multiplier").setValue(2.5);
    EXPECT_EQ(s.portSetup().timeoutMultiplier, 0.0);
    s.boolean(L"port/timeout_multiplier_enable").setValue(true);
    EXPECT_EQ(s.portSetup().timeoutMultiplier, 2.5);
}

TEST(PortSettings, TheChannelKeyFollowsTheAdapterKind)
{
    struct Case
    {
        int kind;
        const wchar_t* key;    // "" for none
        const wchar_t* xcpKey; // "" for none
    };
    const Case cases[] = {
        {korr::PortPCAN, L"port/can/pcan_id", L"port/xcp/can/pcan_id"},
        {korr::PortPellmarCAN, L"port/can/pellmar_id", L"port/xcp/can/pellmar_id"},
        {korr::PortKvaserCAN, L"port/can/kvaser_id", L"port/xcp/can/kvaser_id"},
        {korr::PortZCanUdp, L"port/can/zcanudp_id", L"port/xcp/can/zcanudp_id"},
        {korr::PortVectorCAN, L"port/can/vector_id", L"port/xcp/can/vector_id"},
        {korr::PortDebugCAN, L"", L""},
        {korr::PortCOM, L"", L""},
        {korr::PortNone, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        korr::MemorySettings store;
        const PortSettings s(store);
        s.portType(L"port/can/type").setValue(c.kind);
        s.portType(L"port/xcp/can/type").setValue(c.kind);
        s.selectedName().setValue(L"CAN channel");
        EXPECT_EQ(s.canIdKey().key(), korr::String(c.key));
        EXPECT_EQ(s.xcpCanIdKey().key(), korr::String(c.xcpKey));
        // The landed XCP reader names the same channel keys.
        EXPECT_EQ(vellora::XcpCommsFactory::canChannelKey(vellora::PortKind(c.kind)),
                  korr::String(c.xcpKey));
        const std::size_t before = store.values.size();
        s.canIdKey().setValue(5);
        s.xcpCanIdKey().setValue(6);
        if (*c.key) {
            EXPECT_EQ(s.currentCanPort().id, 5);
            EXPECT_EQ(s.currentXcpCanPort().id, 6);
            EXPECT_EQ(s.currentCanPort().type, c.kind);
            EXPECT_EQ(s.currentCanPort().name, korr::String(L"CAN channel"));
        } else {
            EXPECT_EQ(store.values.size(), before); // no key: nothing written
            EXPECT_EQ(s.currentCanPort().id, 0);
        }
    }
}

TEST(PortSettings, HideFlagsReadTheirKeys)
{
    korr::MemorySettings store;
    const PortSettings s(store);
    EXPECT_TRUE(s.hideFlags().pcanIsa && s.hideFlags().kvaserVirtual &&
                s.hideFlags().vectorVirtual);
    s.boolean(L"port/hide_kvaser_virtual").setValue(false);
    EXPECT_TRUE(s.hideFlags().pcanIsa);
    EXPECT_FALSE(s.hideFlags().kvaserVirtual);
}

// The readers of "port/" keys elsewhere in the program read the keys of the
// table with its defaults.
TEST(PortKeys, TheOtherReadersAgreeWithTheTable)
{
    korr::MemorySettings empty;
    const PortSettings s(empty);

    const vellora::ZEthernetSettings ethernet = vellora::ZEthernetSettings::fromSettings(empty);
    EXPECT_EQ(ethernet.host, s.zethernetHost().value());
    EXPECT_EQ(ethernet.port, s.integer(L"port/zethernet/port").value());
    EXPECT_EQ(ethernet.timeoutAdjust, s.integer(L"port/zethernet/timeout_adjust").value());
    EXPECT_EQ(ethernet.serialNumber, s.integer(L"port/zethernet/serial").value());

    const vellora::PortOptions options;
    const std::pair<const char*, bool> switches[] = {
        {vellora::PortOptions::kHotplugSetting, options.hotplug},
        {vellora::PortOptions::kHighBaudSetting, options.highBaud},
        {vellora::PortOptions::kHighBaudOnComSetting, options.highBaudOnCom},
        {vellora::PortOptions::kCommsThrottlingSetting, options.commsThrottling},
    };
    for (const auto& [key, value] : switches)
        EXPECT_EQ(s.boolean(korr::String(key)).value(), value) << key;
    // A value of the wrong kind reads as the default in both.
    korr::MemorySettings odd;
    for (const auto& [key, value] : switches)
        odd.setValue(korr::String(key), korr::Variant(korr::String(L"no")));
    vellora::PortOptions applied;
    applied.hotplug = applied.highBaud = applied.commsThrottling = false;
    applied.highBaudOnCom = true;
    // The port settings' name for the one function of the ECU services.
    txcore::applyCommsSwitches(odd, applied);
    const PortSettings oddSettings(odd);
    EXPECT_EQ(applied.hotplug, oddSettings.boolean(L"port/hotplug").value());
    EXPECT_EQ(applied.highBaud, oddSettings.boolean(L"port/high_baud").value());
    EXPECT_EQ(applied.highBaudOnCom, oddSettings.boolean(L"port/high_baud_on_com").value());
    EXPECT_EQ(applied.commsThrottling, oddSettings.boolean(L"port/comms_throttling").value());

    // The XCP factories of the landed reader, from keys written through the
    // handles, carry what the handles read.
    korr::MemorySettings store;
    const PortSettings x(store);
    x.portType(L"port/xcp/can/type").setValue(korr::PortZCanUdp);
    const auto can = std::dynamic_pointer_cast<vellora::XcpPortZCanUdpFactory>(
        vellora::XcpCommsFactory::fromSettings(store, vellora::PortKind::XcpCan));
    ASSERT_NE(can, nullptr);
    EXPECT_EQ(can->settings().bitRate, x.integer(L"port/xcp/can/bitrate").value());
    EXPECT_EQ(can->settings().commandId, x.canId(L"port/xcp/can/host_id").value().value());
    EXPECT_EQ(can->settings().responseId, x.canId(L"port/xcp/can/client_id").value().value());
    EXPECT_EQ(can->settings().broadcastId, x.canId(L"port/xcp/can/broadcast_id").value().value());
    EXPECT_EQ(korr::String(can->host()), x.zcanudpRemoteHost().value());
    EXPECT_EQ(can->remotePort(), x.integer(L"port/zcanudp/remote_port").value());
    EXPECT_EQ(can->localPort(), x.integer(L"port/zcanudp/local_port").value());
    const auto tcp = std::dynamic_pointer_cast<vellora::XcpPortTcpFactory>(
        vellora::XcpCommsFactory::fromSettings(store, vellora::PortKind::XcpTcp));
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(korr::String(tcp->settings().host), x.xcpTcpHost().value());
    EXPECT_EQ(tcp->settings().remotePort, x.integer(L"port/xcp/tcp/port").value());
}
