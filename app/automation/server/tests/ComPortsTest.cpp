// The port list of the automation object: what Refresh lists and in which
// order, selecting by entry and by memento, and the port settings.
#include "app/automation/server/ComPorts.h"
#include "app/ports/PortKeys.h"
#include "app/ports/PortSettings.h"
#include "core/runtime/settings/Settings.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace korr;

namespace {

namespace portkey = txcore::portkey;

// Supplies fixed device lists and a settings file in a temporary directory, so the results do not
// depend on the machine. Each test declares the fixture before its ports, so the ports are
// released while the store still exists.
struct Fixture
{
    // Declared before the store, whose path is built from it. Members are destroyed in reverse
    // order, so the directory outlives the store.
    korr::testing::TempDir dir;
    Settings store{String((dir.path() / "user_settings.xml").wstring())};
    bool ftdiThere = true;

    std::shared_ptr<const txcore::PortEnumSources> devices()
    {
        auto s = std::make_shared<txcore::PortEnumSources>();
        s->hidVendorId = 0x1234;
        // The first port has no description and is listed under its device path; the second is
        // listed as "FT232R".
        s->comPorts = [] {
            return std::vector<txcore::ComPortEntry>{{String(L"/dev/ttyS0"), String()},
                                                     {String(L"/dev/ttyUSB0"), String(L"FT232R")}};
        };
        // Reported as absent although the next source does list a device: no entry for it may
        // appear in the expected lists.
        s->libUsbPresent = [] { return false; };
        s->libUsbDevices = [] { return std::vector<LibUsbDeviceEntry>{{String(L"1/4")}}; };
        // The check on the vendor shows that hidVendorId is handed through. Of the two devices
        // just "Dash [TX] 7" becomes an entry; the keyboard is left out.
        s->hidDevices = [](std::uint16_t vendor) {
            EXPECT_EQ(vendor, 0x1234);
            return std::vector<std::pair<String, String>>{
                {String(L"Keyboard"), String(L"/dev/hidraw0")},
                {String(L"Dash [TX] 7"), String(L"/dev/hidraw1")}};
        };
        // The flag is copied when the sources are built, so a test has to set ftdiThere before it
        // calls make.
        const bool there = ftdiThere;
        s->ftdiPresent = [there] { return there; };
        s->ftdiDevices = [] {
            FtdiDeviceEntry d;
            d.description = String(L"USB Cable");
            // The literal is split because a hexadecimal escape takes in every hex digit after it,
            // and the 1 would become part of the escape. The two bytes are one character, U+00E9.
            d.serialNumber = "FT\xc3\xa9" "1"; // UTF-8
            return std::vector<FtdiDeviceEntry>{d};
        };
        s->zsbSerials = [] { return std::vector<String>{String(L"00417")}; };
        s->pcanChannels = [] {
            PcanChannelEntry c;
            // 0x51 is 81 in decimal, which is the device text this entry gets.
            c.handle = 0x51;
            c.name = String(L"PCAN-USB 1");
            return std::vector<PcanChannelEntry>{c};
        };
        return s;
    }

    // The new object carries one reference for the caller; the tests wrap it in Ports at once to
    // have it released.
    ComPorts* make(bool helpGeneration = false)
    {
        ComPortSources sources;
        sources.devices = devices();
        sources.helpGeneration = helpGeneration;
        sources.ethernet = [] {
            vellora::ZEthernetBroadcast ecu;
            ecu.name = String(L"DEMO16  ");
            ecu.version = String(L"1.00 ");
            ecu.serial = 4711;
            ecu.deviceAddress = 0xC0A80105; // 192.168.1.5
            ecu.senderPort = 40123;
            return std::vector<vellora::ZEthernetBroadcast>{ecu};
        };
        return new ComPorts(store, std::move(sources));
    }
    // Each call makes a new PortSettings on the same store, so it reads what ComPorts has written
    // there.
    txcore::PortSettings settings() { return txcore::PortSettings(store); }
};

// Lets unique_ptr give back a reference instead of deleting the object, also when an ASSERT leaves
// the test early.
struct Released
{
    void operator()(ComPorts* p) const { p->Release(); }
};
using Ports = std::unique_ptr<ComPorts, Released>;

std::vector<std::int32_t> typesOf(const ComPorts& ports)
{
    std::vector<std::int32_t> types;
    for (const PortListEntry& e : ports.entries())
        types.push_back(e.type);
    return types;
}

TEST(ComPorts, RefreshListsTheNamedKindsInItsOrder)
{
    struct Case
    {
        const wchar_t* list; // null: none given
        bool ftdi;
        bool helpGeneration;
        std::vector<std::int32_t> types;
    };
    // The types come in the fixed order of Refresh, not that of the list: "FTDI,COM" still gives
    // 0, 0, 4. Null and an empty list both mean all kinds. Names must match in case, so "com"
    // finds nothing, and empty or unknown names are passed over. Type 3, the simulator, joins only
    // for help generation, and type 4 drops out when FTDI is absent.
    const Case cases[] = {
        {nullptr, true, false, {0, 0, 5, 4, 1, 6, 7}},
        {L"", true, true, {0, 0, 5, 4, 1, 6, 3, 7}},
        {L"FTDI,COM", true, false, {0, 0, 4}},
        {L"com", true, false, {}},
        {L"Ethernet,,PCAN,Nope", true, false, {6, 7}},
        {nullptr, false, false, {0, 0, 5, 1, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list ? std::string(c.list, c.list + std::wcslen(c.list)) : "none");
        Fixture f;
        f.ftdiThere = c.ftdi;
        Ports ports(f.make(c.helpGeneration));
        const String list(c.list ? c.list : L"");
        ASSERT_EQ(ports->Refresh(c.list ? &list : nullptr), S_OK);
        EXPECT_EQ(typesOf(*ports), c.types);
        std::uint32_t length = 0;
        EXPECT_EQ(ports->get_Length(&length), S_OK);
        EXPECT_EQ(length, c.types.size());
    }
}

TEST(ComPorts, EntriesNameTheirDevices)
{
    Fixture f;
    Ports ports(f.make(true));
    ASSERT_EQ(ports->Refresh(nullptr), S_OK);
    struct Row
    {
        const wchar_t* name;
        const wchar_t* dev;
    };
    const Row rows[] = {
        {L"/dev/ttyS0", L"/dev/ttyS0"},
        {L"FT232R", L"/dev/ttyUSB0"},
        {L"Dash [TX] 7", L"/dev/hidraw1"},
        {L"USB Cable", L"FT\u00e91"},
        {L"PotBox (00417)", L"00417"},
        {L"PCAN-USB 1", L"81"},
        {L"Simulator", L"sim"},
        {L"DEMO16 1.00, #4711 on 192.168.1.5", L"192.168.1.5;40123;4711"},
    };
    // This has to stop the test on a mismatch, since the loop uses the row number as an index into
    // the entries.
    ASSERT_EQ(ports->entries().size(), std::size(rows));
    for (std::uint32_t i = 0; i < std::size(rows); ++i) {
        String name, dev, memento;
        EXPECT_EQ(ports->GetPortName(i, &name), S_OK);
        EXPECT_EQ(ports->GetPortDevice(i, &dev), S_OK);
        EXPECT_EQ(name, String(rows[i].name)) << i;
        EXPECT_EQ(dev, String(rows[i].dev)) << i;
        EXPECT_EQ(ports->GetPortMemento(i, &memento), S_OK);
        // Reading the memento back checks that type, name and device survive the trip, including
        // the brackets, the spaces and the non-ASCII letter.
        txcore::PortMementoFields read;
        ASSERT_TRUE(txcore::readPortMemento(memento, read)) << memento;
        EXPECT_EQ(read.type, ports->entries()[i].type);
        EXPECT_EQ(read.name, name);
        EXPECT_EQ(read.dev, dev);
    }
    String text;
    std::int32_t type = 0;
    // Eight entries have the indices 0 to 7, so 8 is the first one refused.
    EXPECT_EQ(ports->GetPortName(8, &text), E_INVALIDARG);
    EXPECT_EQ(ports->GetPortType(8, &type), E_INVALIDARG);
    EXPECT_EQ(ports->GetPortDevice(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(ports->get_Length(nullptr), E_INVALIDARG);
}

TEST(ComPorts, SelectingWritesTheTypesKeys)
{
    Fixture f;
    Ports ports(f.make());
    ASSERT_EQ(ports->Refresh(nullptr), S_OK);
    std::int32_t found = -1;
    const String ttyUsb(L"/dev/ttyUSB0");
    // SelectPort answers S_OK whether or not an entry matches. found is what tells them apart: 1
    // for a match and 0 for none.
    ASSERT_EQ(ports->SelectPort(0, &ttyUsb, &found), S_OK);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(f.settings().selectedType().value(), PortCOM);
    EXPECT_EQ(f.settings().selectedName().value(), String(L"FT232R"));
    EXPECT_EQ(f.settings().comName().value(), ttyUsb);
    String memento;
    ASSERT_EQ(ports->get_SelectedPortMemento(&memento), S_OK);
    // The memento is made from the stored settings and must equal the one of the entry that was
    // selected.
    EXPECT_EQ(memento, ports->entries()[1].memento);

    // Exact device text, case included, and the type must agree.
    const String otherCase(L"/dev/TTYUSB0");
    EXPECT_EQ(ports->SelectPort(0, &otherCase, &found), S_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(ports->SelectPort(5, &ttyUsb, &found), S_OK);
    EXPECT_EQ(found, 0);
    // The two searches without a match must leave the earlier choice in place.
    EXPECT_EQ(f.settings().comName().value(), ttyUsb);
    EXPECT_EQ(ports->SelectPort(0, nullptr, &found), E_INVALIDARG);

    // An Ethernet memento: host, port and serial; a port of 0 is the default.
    ASSERT_EQ(ports->put_SelectedPortMemento(
                  &static_cast<const String&>(portMemento(7, String(L"Bench"), String(L"10.0.0.9;0;12")))),
              S_OK);
    EXPECT_EQ(f.settings().selectedType().value(), PortEthernet);
    EXPECT_EQ(f.settings().zethernetHost().value(), String(L"10.0.0.9"));
    EXPECT_EQ(f.settings().integer(portkey::ZethernetPort).value(), 37373);
    EXPECT_EQ(f.settings().integer(portkey::ZethernetSerial).value(), 12);
    ASSERT_EQ(ports->get_SelectedPortMemento(&memento), S_OK);
    txcore::PortMementoFields read;
    ASSERT_TRUE(txcore::readPortMemento(memento, read));
    EXPECT_EQ(read.dev, String(L"10.0.0.9;37373;12"));
    EXPECT_EQ(read.name, String(L"Bench"));

    // What is no memento changes nothing.
    for (const wchar_t* text : {L"COM1", L"<port name=\"x\" dev=\"y\"/>", L"<other type=\"0\"/>"}) {
        const String bad(text);
        EXPECT_EQ(ports->put_SelectedPortMemento(&bad), E_INVALIDARG);
    }
    EXPECT_EQ(ports->put_SelectedPortMemento(nullptr), E_INVALIDARG);
    // After all the refused texts the type is still the one from the last valid memento.
    EXPECT_EQ(f.settings().selectedType().value(), PortEthernet);
}

TEST(ComPorts, RatesAndCanIdentifiers)
{
    Fixture f;
    Ports ports(f.make());
    std::uint32_t value = 1;
    // The defaults: extended identifiers 7000 and 7001, the PCAN bit rate.
    EXPECT_EQ(ports->get_CanRXID(&value), S_OK);
    EXPECT_EQ(value, 7000u);
    std::int32_t extended = 0;
    EXPECT_EQ(ports->get_CanExtendedIDs(&extended), S_OK);
    EXPECT_EQ(extended, 1);

    // The identifier is stored as given, without the extended mark, although the default it
    // replaces was an extended one.
    EXPECT_EQ(ports->put_CanRXID(0x123), S_OK);
    EXPECT_EQ(f.settings().canId(portkey::CanRxId).value().value(), 0x123u);
    EXPECT_EQ(ports->put_CanExtendedIDs(1), S_OK);
    // The extended mark is the bit 0x20000000, set on both identifiers at once: 0x123 becomes
    // 0x20000123, and the default 7001, which is 0x1B59, becomes 0x20001B59.
    EXPECT_EQ(f.settings().canId(portkey::CanRxId).value().value(), 0x20000123u);
    EXPECT_EQ(f.settings().canId(portkey::CanTxId).value().value(), 0x20001B59u);
    EXPECT_EQ(ports->put_CanExtendedIDs(0), S_OK);
    EXPECT_EQ(f.settings().canId(portkey::CanRxId).value().value(), 0x123u);
    // Going back to standard identifiers keeps the low 11 bits: 0x1B59 & 0x7FF is 0x359. The upper
    // bits are lost, so switching to extended again would not bring 7001 back, while 0x123 fits
    // and is unchanged.
    EXPECT_EQ(f.settings().canId(portkey::CanTxId).value().value(), 0x359u) << "cut to 11 bits";

    // The rate belongs to the selected type. Ethernet has none, so reading gives 0, and writing
    // succeeds but must leave the COM key absent from the store.
    f.settings().selectedType().setValue(PortEthernet);
    EXPECT_EQ(ports->get_Baudrate(&value), S_OK);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(ports->put_Baudrate(115200), S_OK);
    EXPECT_FALSE(f.store.values().count(String(portkey::ComBaud)));
    f.settings().selectedType().setValue(PortCOM);
    EXPECT_EQ(ports->put_Baudrate(115200), S_OK);
    EXPECT_EQ(ports->get_Baudrate(&value), S_OK);
    EXPECT_EQ(value, 115200u);
    // Under PCAN the 115200 just stored for COM must not show; its own default bit rate is read
    // instead.
    f.settings().selectedType().setValue(PortPCAN);
    EXPECT_EQ(ports->get_Baudrate(&value), S_OK);
    EXPECT_EQ(value, 500000u);
    EXPECT_EQ(ports->get_Baudrate(nullptr), E_INVALIDARG);

    EXPECT_EQ(ports->put_EthernetTimeoutAdjust(250), S_OK);
    EXPECT_EQ(ports->get_EthernetTimeoutAdjust(&value), S_OK);
    EXPECT_EQ(value, 250u);
    // Every change reached the store's file.
    EXPECT_FALSE(f.store.isDirty());
}

} // namespace
