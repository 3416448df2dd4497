/*
 * Tests the CAN, Ethernet, HID, LibUsb and ZSB panels on sources that report no devices, in which
 * a test replaces just the queries it needs. The CAN and Ethernet panels are built without a
 * thread and can be checked right after loadSettings. The others search on a thread the test
 * starts, stay busy meanwhile, and deliver their ports and their end through the event loop.
 * Several tests change the devices, cancel a search or destroy the panel at a chosen moment to
 * check which state survives. Saved results are read back through an accessor on the same settings
 * store.
 */
#include "app/ports/testsupport/NoDevices.h"
#include "app/ports/windows/DevicePortPanels.h"
#include "app/ports/windows/PortSettingsCan.h"
#include "app/ports/windows/ZEthernetSettingsPanel.h"

#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/Thread.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/CanIdEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <atomic>
#include <mutex>
#include <thread>

using txcore::PortEnumSources;
namespace portkey = txcore::portkey;

namespace {

class TransportPanels : public ::testing::Test
{
protected:
    TransportPanels() { frame = new wxFrame(nullptr, wxID_ANY, "transports"); }
    ~TransportPanels() override { frame->Destroy(); }

    // Declared first, so it exists before the frame and its panels are created and is the last
    // member to be destroyed.
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::Settings settings{korr::String::fromUtf8((dir / "user_settings.xml").string())};
    txcore::PortSettings ports{settings};
    wxFrame* frame;
};

} // namespace

TEST_F(TransportPanels, CanPanelWithoutAdaptersOffersCanOverUdpAndBothRateLists)
{
    auto* panel = new txcore::PortSettingsCan(frame, settings, portsettingstest::noDevices());
    panel->loadSettings();
    ASSERT_EQ(panel->channels().size(), 1u);
    // Equality of port ids leaves out the name: the expected value has an empty one and still
    // matches, which is why the name is checked separately.
    EXPECT_EQ(panel->channels()[0], (korr::CanPortID{L"", korr::PortZCanUdp, 0}));
    EXPECT_EQ(panel->channels()[0].name, korr::String(L"CAN over UDP"));
    // The number of rates depends on the kind of channel: 16 for CAN over UDP here, 14 for PCAN
    // and 9 for Kvaser in the next test.
    EXPECT_EQ(panel->bitRateList()->count(), 16);
    // Nothing stored: the default line, extended identifiers.
    EXPECT_EQ(panel->bitRateList()->currentValue(), 500000u);
    EXPECT_TRUE(panel->extendedBox()->GetValue());
}

TEST_F(TransportPanels, CanPanelChannelsRatesIdentifiersAndSave)
{
    auto sources = portsettingstest::noDevices();
    sources->pcanChannels = [] {
        return std::vector<korr::PcanChannelEntry>{{0x21, L"PCAN-ISA 1"}, {0x51, L"PCAN-USB 1"}};
    };
    sources->kvaserChannels = [] {
        // The last field marks a virtual channel, so only "Leaf" is listed under the default
        // settings.
        return std::vector<txcore::KvaserChannelEntry>{{0, L"Leaf", false}, {1, L"Virtual", true}};
    };
    sources->pellmarInterfaces = [] {
        return std::vector<korr::PellmarInterfaceEntry>{{7, L"Pellmar CAN"}};
    };
    ports.selectedType().setValue(korr::PortPCAN);
    ports.portType(portkey::CanType).setValue(korr::PortPCAN);
    ports.selectedName().setValue(L"PCAN-USB 1");
    ports.integer(portkey::CanPcanId).setValue(0x51);
    // Not a rate that PCAN offers. After loading, the list shows 95.238 kBit/s in its place.
    ports.integer(portkey::CanBitrate).setValue(90000);
    // Both identifiers fit in 11 bits (at most 0x7FF) and carry no extended flag, so the box must
    // come up unchecked.
    ports.canId(portkey::CanRxId).setValue(korr::CanId(0x7E8));
    ports.canId(portkey::CanTxId).setValue(korr::CanId(0x7E0));

    auto* panel = new txcore::PortSettingsCan(frame, settings, sources);
    int changes = 0;
    panel->changed.connect([&] { ++changes; });
    panel->loadSettings();
    // ISA and virtual channels hidden (the defaults); "CAN over UDP" last.
    std::vector<korr::String> names;
    for (const auto& entry : panel->channels())
        names.push_back(entry.name);
    EXPECT_EQ(names,
              (std::vector<korr::String>{L"PCAN-USB 1", L"Leaf", L"Pellmar CAN", L"CAN over UDP"}));
    // The stored type and id 0x51 find this channel. It is row 0 because the hidden ISA channel
    // takes up no row.
    EXPECT_EQ(panel->channelList()->currentIndex().row(), 0);
    EXPECT_EQ(panel->bitRateList()->count(), 14);
    EXPECT_EQ(panel->bitRateList()->text(), korr::String(L"95.238 kBit/s"));
    EXPECT_FALSE(panel->extendedBox()->GetValue());
    EXPECT_EQ(changes, 0);

    // A Kvaser channel: nine rates, the nearest to 95238 kept.
    panel->channelList()->setCurrentIndex(panel->channelModel().index(1, 0));
    EXPECT_EQ(panel->bitRateList()->count(), 9);
    EXPECT_EQ(panel->bitRateList()->currentValue(), 100000u);
    // Only a lower bound, since changing the channel also changes the rate and may signal more
    // than once.
    EXPECT_GT(changes, 0);

    // One identifier extended is not both.
    panel->rxEdit()->setIdAndNotify(0x1234 | korr::CanId::kExtendedFlag);
    EXPECT_FALSE(panel->extendedBox()->GetValue());
    // The box follows both identifiers. The transmit one was still the standard 0x7E0, which kept
    // the box off; now that both carry the flag it turns on.
    panel->txEdit()->setIdAndNotify(0x1235 | korr::CanId::kExtendedFlag);
    EXPECT_TRUE(panel->extendedBox()->GetValue());

    panel->saveSettings();
    EXPECT_EQ(ports.selectedType().value(), korr::PortKvaserCAN);
    EXPECT_EQ(ports.portType(portkey::CanType).value(), korr::PortKvaserCAN);
    // Each kind of adapter has its own id key. The save writes the Kvaser channel number, not the
    // PCAN key from which the selection was loaded.
    EXPECT_EQ(ports.integer(portkey::CanKvaserId).value(), 0);
    EXPECT_EQ(ports.selectedName().value(), korr::String(L"Leaf"));
    EXPECT_EQ(ports.integer(portkey::CanBitrate).value(), 100000);
    EXPECT_EQ(ports.canId(portkey::CanRxId).value().value(), 0x1234u | korr::CanId::kExtendedFlag);
    // Puts the port together again from the stored type and id, so it shows that the saved keys
    // agree with each other.
    EXPECT_EQ(ports.currentCanPort(), (korr::CanPortID{L"", korr::PortKvaserCAN, 0}));

    panel->resetToDefaults();
    // The defaults are 7000 and 7001 in decimal. Both exceed 0x7FF, so they need the extended
    // form, and the box is checked again.
    EXPECT_EQ(panel->rxEdit()->id(), 0x1B58u | korr::CanId::kExtendedFlag);
    EXPECT_EQ(panel->txEdit()->id(), 0x1B59u | korr::CanId::kExtendedFlag);
    EXPECT_TRUE(panel->extendedBox()->GetValue());
    EXPECT_EQ(panel->bitRateList()->currentValue(), 500000u);

    // No channel at all: the empty entry.
    panel->channelList()->setCurrentIndex(korr::ModelIndex());
    // With no channel selected the save must replace the Kvaser type stored earlier; otherwise the
    // old adapter would remain the selected port.
    panel->saveSettings();
    EXPECT_EQ(ports.selectedType().value(), korr::PortNone);
}

// The channel list works without a panel or a window: it needs only the settings and the sources.
TEST_F(TransportPanels, CanChannelListServesTheXcpPanelToo)
{
    auto sources = portsettingstest::noDevices();
    sources->pcanChannels = [] { return std::vector<korr::PcanChannelEntry>{{0x31, L"Dongle"}}; };
    txcore::CanChannelList list(settings, sources);
    // Only CAN over UDP is left. Channel 0x31 falls under the ISA setting although its name
    // doesn't mention ISA, so the id decides and not the text.
    EXPECT_EQ(list.canPorts().size(), 1u);
    ports.boolean(portkey::HidePcanIsa).setValue(false);
    // The same list object now returns the channel, so canPorts applies the setting on each call
    // and keeps no earlier result. Adapters come before CAN over UDP.
    EXPECT_EQ(list.canPorts().front(), (korr::CanPortID{L"", korr::PortPCAN, 0x31}));
    EXPECT_EQ(list.bitRates(korr::PortKvaserCAN).size(), 9u);
}

TEST_F(TransportPanels, EthernetPanelLoadsResetsAndNamesThePort)
{
    // The test never edits this serial in the panel. It is stored so that the end of the save can
    // show it was left alone.
    ports.integer(portkey::ZethernetSerial).setValue(77);
    auto* panel = new txcore::ZEthernetSettingsPanel(frame, settings);
    int changes = 0;
    panel->changed.connect([&] { ++changes; });
    panel->loadSettings();
    // No port was stored, so the field shows the default.
    EXPECT_EQ(panel->portEdit()->GetValue(), "37373");
    EXPECT_EQ(changes, 0);
    panel->hostEdit()->SetValue("10.0.0.5");
    panel->portEdit()->SetValue("4000");
    // An emptied field is allowed and is saved as 0.
    panel->timeoutEdit()->SetValue("");
    EXPECT_GT(changes, 0);
    panel->saveSettings();
    EXPECT_EQ(ports.selectedType().value(), korr::PortEthernet);
    // The display name is built from the host and port as typed, so it changes with either of
    // them.
    EXPECT_EQ(ports.selectedName().value(), korr::String(L"Ethernet 10.0.0.5:4000"));
    EXPECT_EQ(ports.zethernetHost().value(), korr::String(L"10.0.0.5"));
    EXPECT_EQ(ports.integer(portkey::ZethernetPort).value(), 4000);
    EXPECT_EQ(ports.integer(portkey::ZethernetTimeoutAdjust).value(), 0);
    EXPECT_EQ(ports.integer(portkey::ZethernetSerial).value(), 77);

    panel->resetToDefaults();
    EXPECT_EQ(panel->hostEdit()->GetValue(), "127.0.0.1");
    EXPECT_EQ(panel->portEdit()->GetValue(), "37373");
    EXPECT_EQ(panel->timeoutEdit()->GetValue(), "0");
    // The highest byte comes first: 0xC0 is 192, 0xA8 is 168, and the last two bytes give 0 and 1.
    EXPECT_EQ(txcore::formatIpAddress(0xC0A80001), korr::String(L"192.168.0.1"));
}

// Typed (or pasted) numbers are read as decimal, kept in their range, and
// anything else is 0.
TEST_F(TransportPanels, EthernetPanelNumbersKeepToTheirRange)
{
    struct Case
    {
        const char* port;
        const char* timeout;
        std::int64_t savedPort;
        std::int64_t savedTimeout;
    };
    // Too large is treated differently from malformed: "99999" becomes the highest port, 65535,
    // while "12a" becomes 0 and not 12. The timeout is held to the 32-bit signed range at both
    // ends. Its lowest value is written as a subtraction because 2147483648 doesn't fit an int
    // literal.
    const Case cases[] = {
        {"65535", "-5", 65535, -5},
        {"99999", "99999999999", 65535, 2147483647},
        {"12a", "--1", 0, 0},
        {"", "-9999999999", 0, -2147483647 - 1},
    };
    // One panel serves all cases, since each case overwrites both fields before it saves.
    auto* panel = new txcore::ZEthernetSettingsPanel(frame, settings);
    panel->loadSettings();
    for (const Case& c : cases) {
        panel->portEdit()->SetValue(c.port);
        panel->timeoutEdit()->SetValue(c.timeout);
        panel->saveSettings();
        EXPECT_EQ(ports.integer(portkey::ZethernetPort).value(), c.savedPort) << c.port;
        EXPECT_EQ(ports.integer(portkey::ZethernetTimeoutAdjust).value(), c.savedTimeout)
            << c.timeout;
    }
}

namespace {

// HID devices that a test changes between searches.
struct HidDevices
{
    // Taken by the source callbacks on the searching thread, and by a test that changes the list
    // once searches have begun.
    std::mutex mutex;
    // Pairs of display name and device path. The ZSB test reuses the type with serials in the
    // first part and leaves the second empty.
    std::vector<std::pair<korr::String, korr::String>> list;
};

} // namespace

TEST_F(TransportPanels, HidPanelKeepsTheRememberedNameOverTheStoredPath)
{
    auto devices = std::make_shared<HidDevices>();
    devices->list = {{L"Logger [TX]", L"/dev/hidraw1"}, {L"Box [TX]", L"/dev/hidraw2"}};
    auto sources = portsettingstest::noDevices();
    sources->hidDevices = [devices](std::uint16_t) {
        std::lock_guard lock(devices->mutex);
        return devices->list;
    };
    korr::RunnableThread thread;
    thread.start();
    // This is the path of the second device, so the first load must select row 1.
    ports.text(portkey::HidusbPath).setValue(L"/dev/hidraw2");

    auto* panel = new txcore::HIDSettingsPanel(frame, settings, sources, &thread);
    int busyChanges = 0;
    panel->busyChanged.connect([&] { ++busyChanges; });
    panel->loadSettings();
    EXPECT_TRUE(panel->isBusy());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->isBusy(); }));
    // One signal when the search starts and one when it ends. The handler is connected before the
    // load so that the first isn't missed.
    EXPECT_EQ(busyChanges, 2);
    // Found by the stored path.
    ASSERT_EQ(panel->portList()->model()->rowCount(), 2);
    EXPECT_EQ(panel->portList()->currentIndex().row(), 1);

    // The user picks the logger; the devices swap their paths.
    panel->portList()->setCurrentIndex(panel->visiblePorts().index(0, 0));
    {
        std::lock_guard lock(devices->mutex);
        // The order changes along with the paths. Keeping the row, or the path the logger had when
        // it was picked, would now give the box.
        devices->list = {{L"Box [TX]", L"/dev/hidraw1"}, {L"Logger [TX]", L"/dev/hidraw2"}};
    }
    // The second round checks that the first refresh left the remembered name in place.
    for (int refresh = 0; refresh < 2; ++refresh) {
        panel->loadSettings();
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->isBusy(); }));
        EXPECT_EQ(panel->portList()->text(), korr::String(L"Logger [TX]")) << refresh;
    }
    panel->saveSettings();
    EXPECT_EQ(ports.selectedType().value(), korr::PortHID);
    EXPECT_EQ(ports.selectedName().value(), korr::String(L"Logger [TX]"));
    // The path comes from the latest search, not from the moment of the pick, when the logger was
    // at /dev/hidraw1.
    EXPECT_EQ(ports.text(portkey::HidusbPath).value(), korr::String(L"/dev/hidraw2"));

    // A search that ends with no device: nothing selected, empty identity.
    {
        std::lock_guard lock(devices->mutex);
        devices->list.clear();
    }
    panel->loadSettings();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->isBusy(); }));
    // Saving with nothing selected clears the stored path and name; the values saved above must
    // not survive.
    panel->saveSettings();
    EXPECT_EQ(ports.text(portkey::HidusbPath).value(), korr::String());
    EXPECT_EQ(ports.selectedName().value(), korr::String());
}

TEST_F(TransportPanels, CancelledFinishDropsLatePortsAndStaysBusy)
{
    korr::RunnableThread thread;
    thread.start();
    auto* panel =
        new txcore::LibUsbSettingsPanel(frame, settings, portsettingstest::noDevices(), &thread);
    panel->loadSettings();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->isBusy(); }));
    // A second request begins while the calls below play the part of reports left over from the
    // first one.
    panel->loadSettings();
    ASSERT_TRUE(panel->isBusy());
    // A late port of the request before, then its cancelled end.
    panel->addPort(new txcore::PortInfoLibUsb(L"001/009"));
    // The late port is accepted at first, as nothing in it tells the two requests apart. Only the
    // cancelled end removes it.
    EXPECT_EQ(panel->visiblePorts().count(), 1);
    // True means cancelled: the ports gathered so far are dropped, but the panel stays busy
    // because the newer search still has to report its own end.
    panel->enumerationFinished(true);
    EXPECT_TRUE(panel->allPorts().count() == 0);
    EXPECT_TRUE(panel->visiblePorts().count() == 0);
    // The rows are checked apart from the port collections, because the list on screen must be
    // emptied as well.
    EXPECT_EQ(panel->portList()->model()->rowCount(), 0);
    EXPECT_TRUE(panel->isBusy());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->isBusy(); }));
    EXPECT_TRUE(panel->visiblePorts().count() == 0);
    EXPECT_EQ(panel->portList()->model()->rowCount(), 0);

    // A stored device name selects its row.
    ports.text(portkey::LibusbName).setValue(L"001/004");
    // No search is running now. These calls stand in for its reports, so the test controls exactly
    // what arrives.
    panel->addPort(new txcore::PortInfoLibUsb(L"001/003"));
    panel->addPort(new txcore::PortInfoLibUsb(L"001/004"));
    // False means a normal end: the ports are kept and the stored name, the second one added, is
    // selected as row 1.
    panel->enumerationFinished(false);
    EXPECT_EQ(panel->portList()->currentIndex().row(), 1);
    panel->saveSettings();
    EXPECT_EQ(ports.selectedType().value(), korr::PortUSB);
    EXPECT_EQ(ports.selectedName().value(), korr::String(L"001/004"));
}

// There is no expectation in this test. It passes if delivering the pending reports does not touch
// the deleted panel.
TEST_F(TransportPanels, ADestroyedPanelGetsNoLateReports)
{
    korr::RunnableThread thread;
    thread.start();
    // The search is inside its device query when the panel goes; it reports
    // afterwards.
    std::atomic<bool> entered{false};
    // Together with the flag above this fixes the order of events: the query has begun, the panel
    // is destroyed, and only then may the query return.
    std::atomic<bool> release{false};
    auto sources = portsettingstest::noDevices();
    // The callback refers to the local flags, which are destroyed before the thread object. It
    // must therefore have finished before the test ends, which the wait below ensures.
    sources->zsbSerials = [&] {
        entered = true;
        while (!release)
            std::this_thread::yield();
        return std::vector<korr::String>{L"Z1", L"Z2"};
    };
    auto* panel = new txcore::ZSBSettingsPanel(frame, settings, sources, &thread);
    panel->loadSettings();
    // Spins without pumping events, which works because the query runs on the other thread.
    while (!entered)
        std::this_thread::yield();
    // Destroy() deletes a child window at once, so the pointer must not be used after this line.
    panel->Destroy();
    // Setting this before the panel is destroyed would let the search report to a live panel, and
    // the test would check nothing.
    release = true;
    // The running search is finished before the thread stops: every report
    // is posted, none delivered yet.
    thread.requestStop();
    thread.waitIdle();
    korr::testing::pumpEvents();
    // The second round delivers events that were queued while the first was being handled.
    korr::testing::pumpEvents();
}

TEST_F(TransportPanels, ZsbPanelStoresTheSelectedRowsOwnSerial)
{
    auto serials = std::make_shared<HidDevices>();
    auto sources = portsettingstest::noDevices();
    // Only the first part of each pair is used, as the serial number.
    sources->zsbSerials = [serials] {
        std::lock_guard lock(serials->mutex);
        std::vector<korr::String> list;
        for (const auto& s : serials->list)
            list.push_back(s.first);
        return list;
    };
    serials->list = {{L"Z1", L""}, {L"Z2", L""}, {L"Z3", L""}};
    korr::RunnableThread thread;
    thread.start();
    ports.zsbSerial().setValue(L"Z2");
    ports.integer(portkey::ZsbBaud).setValue(57600);
    auto* panel = new txcore::ZSBSettingsPanel(frame, settings, sources, &thread);
    panel->loadSettings();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->isBusy(); }));
    EXPECT_EQ(panel->serialList()->GetStringSelection(), "Z2");
    EXPECT_EQ(panel->baudList()->GetStringSelection(), "57600");
    EXPECT_EQ(panel->baudList()->GetCount(), 7u);

    panel->serialList()->SetSelection(2);
    // SetSelection sends no event, so the choice event is built and sent by hand. Without it the
    // panel would not learn of the pick as it does from a user.
    wxCommandEvent pick(wxEVT_CHOICE, panel->serialList()->GetId());
    pick.SetEventObject(panel->serialList());
    panel->serialList()->GetEventHandler()->ProcessEvent(pick);
    // This sends no event either, so the save below has to read the rate from the control itself.
    panel->baudList()->SetStringSelection("115200");
    // The first box is unplugged before the user confirms: the third row is
    // still Z3 (never the second device of a fresh search).
    {
        std::lock_guard lock(serials->mutex);
        // No refresh follows, so the control still shows three rows with Z3 in the third, while
        // the source now holds just Z2 and Z3.
        serials->list.erase(serials->list.begin());
    }
    panel->saveSettings();
    EXPECT_EQ(ports.selectedType().value(), korr::PortZSB);
    EXPECT_EQ(ports.zsbSerial().value(), korr::String(L"Z3"));
    EXPECT_EQ(ports.selectedName().value(), korr::String(L"Z3"));
    EXPECT_EQ(ports.integer(portkey::ZsbBaud).value(), 115200);

    // The picked serial wins the next refresh over the stored one.
    ports.zsbSerial().setValue(L"Z2");
    panel->loadSettings();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->isBusy(); }));
    // Z3 has moved from the third row to the second, so the panel must have found it by its serial
    // and not by its position.
    EXPECT_EQ(panel->serialList()->GetStringSelection(), "Z3");
}
