// The port settings panel (Basic and Advanced pages), the additional
// settings, the "Select Port" dialog and the port selector on a real display
// (a virtual one in CI), against settings stores in a temporary folder and
// device sources of the tests' own.
#include "app/ports/windows/PortSettingsPanel.h"
#include "app/installation/InstalledEcuModels.h"
#include "app/ports/testsupport/FolderSettings.h"
#include "app/ports/windows/DevicePortPanels.h"
#include "app/ports/windows/EcuSimSettingsPanel.h"
#include "app/ports/windows/FtdiSettingsPanel.h"
#include "app/ports/windows/PortSelectionDialog.h"
#include "app/ports/windows/PortSelector.h"
#include "app/ports/windows/PortSettingsAdditional.h"
#include "app/ports/windows/PortSettingsBasic.h"
#include "app/ports/windows/PortSettingsCan.h"
#include "app/ports/windows/SerialSettingsPanel.h"
#include "app/ports/windows/XcpCanSettingsPanel.h"
#include "app/ports/windows/XcpTcpSettingsPanel.h"
#include "app/ports/windows/XcpUdpSettingsPanel.h"
#include "app/ports/windows/ZEthernetSettingsPanel.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/services/PortOptions.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/CanIdEdit.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Throbber.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/PageContainer.h"
#include "gui/windows/TabControl.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using portsettingstest::FolderSettings;
using txcore::PortEnumSources;
namespace portkey = txcore::portkey;

namespace {

// One device of most kinds: a COM port, an FTDI cable, a PCAN channel, a
// Kvaser channel.
std::shared_ptr<PortEnumSources> someDevices(bool ftdiLoads = true, bool libUsbLoads = true)
{
    auto s = std::make_shared<PortEnumSources>();
    s->hidVendorId = 0x1B5E;
    // The flag controls presence alone; the cable below is listed either way. A test that passes
    // false therefore shows that the missing library, and not an empty device list, removes the
    // FTDI page.
    s->ftdiPresent = [ftdiLoads] { return ftdiLoads; };
    s->ftdiDevices = [] {
        korr::FtdiDeviceEntry cable;
        cable.description = L"FT232R USB UART";
        cable.serialNumber = "A1B2";
        return std::vector<korr::FtdiDeviceEntry>{cable};
    };
    s->comPorts = [] { return std::vector<txcore::ComPortEntry>{{L"/dev/ttyUSB0", L""}}; };
    s->hidDevices = [](std::uint16_t) {
        return std::vector<std::pair<korr::String, korr::String>>();
    };
    s->libUsbPresent = [libUsbLoads] { return libUsbLoads; };
    s->libUsbDevices = [] { return std::vector<korr::LibUsbDeviceEntry>(); };
    s->zsbSerials = [] { return std::vector<korr::String>(); };
    s->pcanChannels = [] {
        korr::PcanChannelEntry usb;
        // This handle is the port's identifier later on: the XCP test expects 0x51 again in the
        // port chosen on the XCP over CAN page.
        usb.handle = 0x51;
        usb.name = L"PCAN-USB 1";
        return std::vector<korr::PcanChannelEntry>{usb};
    };
    s->kvaserChannels = [] {
        // The last member marks a virtual channel. With false the channel stays listed although
        // virtual ones are hidden by default; the refilter test swaps in an entry with true.
        return std::vector<txcore::KvaserChannelEntry>{{0, L"Kvaser Leaf 0", false}};
    };
    s->vectorChannels = [] { return std::vector<korr::VectorChannelEntry>(); };
    s->pellmarInterfaces = [] { return std::vector<korr::PellmarInterfaceEntry>(); };
    return s;
}

// Builds the announcement a test hands to the discovery by onBeacon. The address holds its first
// octet in the top byte, so 0x0A000005 is 10.0.0.5. The sender address is the same for each ECU,
// which leaves device address and serial to tell two of them apart.
vellora::ZEthernetBroadcast ecuAt(std::uint32_t address, std::uint32_t serial)
{
    vellora::ZEthernetBroadcast ecu;
    ecu.name = L"KORRECU ";
    ecu.version = L"1.0.0";
    ecu.serial = serial;
    ecu.deviceAddress = address;
    ecu.senderAddress = L"10.0.0.1";
    ecu.senderPort = 37372;
    // Heard just now: not yet expired when the next one arrives.
    ecu.receivedAt = korr::platform::timeGetTime();
    return ecu;
}

// Records the calls in place of changing real port options. One element is appended per call, so
// the size of a vector counts the calls and its elements give the values in order.
class FakeSwitches : public txcore::ICommsSwitches
{
public:
    void setHotplug(bool on) override { hotplug.push_back(on); }
    void apply(const korr::ISettings& settings) override
    {
        // A missing key reads as true, so a recorded false proves that the settings passed in
        // really held false.
        applied.push_back(settings.value(L"port/comms_throttling", true).toBool());
    }
    std::vector<bool> hotplug;
    std::vector<bool> applied;
};

// Gives a fixed answer to the question whether an ECU is connected, which decides the wording of
// the RTS warning.
class FakeEcu : public txcore::IEcuConnectionState
{
public:
    explicit FakeEcu(bool connected) : connected(connected) {}
    bool isEcuConnected() const override { return connected; }
    bool connected;
};

// Gives each test a running worker thread, an empty store in a temporary folder and options that
// point at the fakes. A panel edits a working copy of the store, so a test writes its starting
// values before makePanel and sees the panel's edits in the store only after saveTo. Inside the
// tests the bare name PortSettings means this fixture, hence the qualified txcore::PortSettings.
class PortSettings : public ::testing::Test
{
protected:
    PortSettings()
    {
        // The members are already built when this body runs, so the options may keep pointers to
        // the thread and the switches. The thread is started and the queue opened before a panel
        // can start a search.
        thread.start();
        frame =
            new wxFrame(nullptr, wxID_ANY, "port settings", wxDefaultPosition, wxSize(700, 560));
        queue.open();
        options.sources = someDevices();
        options.thread = &thread;
        // Loopback with port 0 lets the system pick a free port, so runs side by side do not
        // collide and no ECU on the network gets into the lists. Beacons come from the tests
        // instead, and the firewall query leaves the status as it is.
        options.discovery.bindAddress = "127.0.0.1";
        options.discovery.port = 0;
        options.discovery.firewallQuery = [](std::uint16_t, vellora::ZEthernetFirewallStatus&) {};
        options.switches = &switches;
    }
    ~PortSettings() override
    {
        // The frame takes its child windows with it while the store, thread and switches they
        // point to still exist, as members are destroyed after this body. The queue is shared by
        // the whole process, so what the windows posted is handled here and does not run into the
        // next test.
        delete frame;
        queue.emitQueuedSignals();
    }

    txcore::PortSettingsPanel* makePanel()
    {
        // The frame owns the panel. A test that makes several in a loop ends each with Destroy,
        // and the last one may stay until the fixture goes. The size is set by hand so that the
        // panel fills the frame without waiting for a size event.
        auto* panel = new txcore::PortSettingsPanel(frame, &store, options);
        panel->SetSize(frame->GetClientSize());
        return panel;
    }
    // The Basic page's search ends, and what it posted is handled.
    void finishSearch(txcore::PortSettingsPanel& panel)
    {
        // The search runs beside the main thread, so the event loop is turned until the page is no
        // longer busy. A timeout here ends only this helper: the test records the failure and goes
        // on.
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel.basicPage()->isBusy(); }));
        queue.emitQueuedSignals();
    }
    std::vector<korr::String> rowNames(txcore::PortSettingsBasic& basic)
    {
        std::vector<korr::String> names;
        for (const auto& port : basic.visiblePorts().items())
            names.push_back(port->name);
        return names;
    }
    int rowOf(txcore::PortSettingsBasic& basic, int type)
    {
        // Gives the first visible row of that type, or -1 when there is none. Tests use -1 both to
        // prove that a port is hidden and, through click, to fail on a row they expected.
        const auto& ports = basic.visiblePorts().items();
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (ports[i]->type == type)
                return static_cast<int>(i);
        return -1;
    }
    // What the user's click on a row does.
    void click(txcore::PortSettingsBasic& basic, int row)
    {
        ASSERT_GE(row, 0);
        basic.selectRow(row);
    }
    std::vector<korr::String> transportCaptions(txcore::PortSettingsPanel& panel)
    {
        std::vector<korr::String> captions;
        for (int n = 0; n < panel.transportList()->count(); ++n)
            captions.push_back(panel.transportList()->itemText(n));
        return captions;
    }
    void screenshot(wxWindow* window, const std::string& name)
    {
        // The picture is read off the screen and not drawn from the window, so the top-level
        // window must be shown, laid out and painted, and given time to settle, before the
        // capture.
        wxGetTopLevelParent(window)->Show();
        window->Layout();
        window->Update();
        korr::testing::settle(10);
        // The handler list belongs to the process and takes ownership of what is added, so the
        // handler is added just once, however many pictures are made.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        const wxImage shot = korr::gui::wx::captureScreen(window->GetScreenRect());
        shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
        // Every label reads on its ground, the status line's included.
        korr::testing::expectLabelsRead(shot, window);
    }

    // Members are built in this order and destroyed in reverse. The store's file lies in dir, and
    // ports refers to store, so these three must keep their sequence. The thread comes first and
    // thus outlives the options that point to it.
    korr::RunnableThread thread;
    korr::MainThreadQueue& queue = korr::MainThreadQueue::instance();
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::gui::wx::SilentModeScope silent;
    korr::testing::TempDir dir;
    FolderSettings store{korr::String::fromUtf8((dir / "user_settings.xml").string())};
    txcore::PortSettings ports{store};
    txcore::PortPanelOptions options;
    FakeSwitches switches;
    wxFrame* frame;
};

// Goes through the same function as the panel, so tests using it check which colour was chosen for
// a state. Whether the mixed colour itself is right is checked by the next test.
wxColour statusColour(int r, int g, int b)
{
    return txcore::portStatusColour(wxColour(r, g, b));
}

// The status colours: half way to the button text, and readable on the face
// in both themes (GTK's light face took the green mix at 3.3 : 1).
TEST(PortStatusColours, HalfWayToTheTextAndReadableOnTheFace)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        korr::testing::ThemeScope theme(mode);
        const wxColour face = korr::gui::wx::systemColour(15);
        for (const wxColour& pure :
             {wxColour(0, 255, 0), wxColour(0, 0, 255), wxColour(255, 0, 0)}) {
            SCOPED_TRACE(pure.GetAsString(wxC2S_HTML_SYNTAX).ToStdString());
            const wxColour status = txcore::portStatusColour(pure);
            EXPECT_GE(korr::testing::contrastRatio(status, face), 4.5);
            // The exact half-way mix is demanded only where it reaches 4.5 by itself. Where it
            // falls short, as the green at 3.3 does, any other colour is accepted that passes the
            // contrast check above.
            const wxColour mixed =
                korr::gui::wx::mixColours(pure, korr::gui::wx::systemColour(18), 0.5);
            if (korr::testing::contrastRatio(mixed, face) >= 4.5)
                EXPECT_EQ(status, mixed);
        }
    }
}

TEST(PortOptionsSwitches, SetFromTheSettingsOrTheHotplugAlone)
{
    korr::testing::TempDir dir;
    korr::Settings settings(korr::String::fromUtf8((dir / "user_settings.xml").string()));
    settings.setValue(L"port/hotplug", false);
    settings.setValue(L"port/high_baud_on_com", true);
    settings.setValue(L"port/comms_throttling", korr::String(L"no")); // no Boolean: the default
    vellora::PortOptions options;
    // Preset to the opposite of the default, so that the true expected below must have been
    // written by apply and is not simply what was there before.
    options.commsThrottling = false;
    // No settings key of this test concerns these rates. They are set so that a call to apply that
    // rebuilt the whole options object would show by losing them.
    options.permittedBaudRates = {9600};
    txcore::PortOptionsSwitches switches(options);
    switches.apply(settings);
    EXPECT_FALSE(options.hotplug);
    // Both flags are expected on although only port/high_baud_on_com was stored.
    EXPECT_TRUE(options.highBaud);
    EXPECT_TRUE(options.highBaudOnCom);
    EXPECT_TRUE(options.commsThrottling);
    EXPECT_EQ(options.permittedBaudRates, std::vector<std::uint32_t>{9600});
    // Changes the one flag at once, without the settings, in which hotplug is still false. The
    // other flag is read again to show that it kept its value.
    switches.setHotplug(true);
    EXPECT_TRUE(options.hotplug);
    EXPECT_TRUE(options.highBaudOnCom);
}

TEST_F(PortSettings, BasicPageListsEthernetFirstAndTheSimulatorLast)
{
    // Written before the panel exists, because the selection is restored from what the store holds
    // at that time.
    ports.selectedType().setValue(korr::PortCOM);
    ports.comName().setValue(L"/dev/ttyUSB0");
    auto* panel = makePanel();
    txcore::PortSettingsBasic& basic = *panel->basicPage();
    EXPECT_TRUE(panel->basicShown());
    EXPECT_EQ(basic.grid()->GetName(), "basic_ports_grid");
    // Making the panel with the Basic page in front already starts the search, so page and
    // throbber are busy before the event loop has turned once.
    EXPECT_TRUE(basic.isBusy());
    EXPECT_TRUE(panel->throbber()->isRunning());
    // The beacon arrives while the search is still running and must keep its place ahead of the
    // devices that the search adds afterwards.
    basic.discovery().onBeacon(ecuAt(0x0A000005, 77));
    finishSearch(*panel);
    EXPECT_FALSE(panel->throbber()->isRunning());

    const std::vector<korr::String> names = rowNames(basic);
    // One ECU, the FTDI cable, the COM port, the PCAN channel, the Kvaser channel and the
    // simulator make six.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(basic.visiblePorts().items().front()->type, korr::PortEthernet);
    EXPECT_EQ(basic.visiblePorts().items()[1]->type, korr::PortFTDI);
    EXPECT_EQ(basic.visiblePorts().items()[2]->type, korr::PortCOM);
    EXPECT_EQ(names.back(), korr::String(L"ECU Simulator"));
    EXPECT_EQ(basic.grid()->rowCount(), 6);

    // The stored COM port is selected, its baud page shown with 115200 for
    // the never-stored baud, and the status is green.
    ASSERT_TRUE(basic.selectedPort());
    EXPECT_EQ(basic.selectedPort()->type, korr::PortCOM);
    EXPECT_EQ(basic.optionsContainer()->currentPage(), basic.baudPage());
    EXPECT_EQ(basic.baudList()->text(), korr::String(L"115200"));
    EXPECT_FALSE(basic.useXcpButton()->IsShown());
    EXPECT_EQ(basic.statusLabel()->text(), korr::String(L"\"/dev/ttyUSB0\" selected."));
    EXPECT_EQ(basic.statusLabel()->GetForegroundColour(), statusColour(0, 255, 0));

    // An ECU heard later goes before the devices, the simulator stays last.
    basic.discovery().onBeacon(ecuAt(0x0A000006, 78));
    // The second ECU is put in at index 1, behind the first, and moves the FTDI cable from 1 to 2.
    // No new search is needed for that, as the beacon changes the list directly.
    ASSERT_EQ(basic.visiblePorts().items().size(), 7u);
    EXPECT_EQ(basic.visiblePorts().items()[1]->type, korr::PortEthernet);
    EXPECT_EQ(basic.visiblePorts().items().back()->type, korr::PortSimulator);
    screenshot(panel, "port-settings-basic.png");
}

TEST_F(PortSettings, ACancelledSearchKeepsTheEthernetEcusAndTheSimulator)
{
    auto* panel = makePanel();
    txcore::PortSettingsBasic& basic = *panel->basicPage();
    // The ECU is heard during the first search. Later searches do not find it again, as discovery
    // and device search are separate, so it must be carried over.
    basic.discovery().onBeacon(ecuAt(0x0A000005, 77));
    finishSearch(*panel);
    // A newer search runs; the older one ends cancelled.
    basic.loadSettings();
    // Called by hand to play the late end of the older search while the one just started is
    // running. It must not clear the busy state, which now belongs to the newer search.
    basic.enumerationFinished(true);
    EXPECT_TRUE(basic.isBusy());
    const auto& rows = basic.visiblePorts().items();
    // What the old search sent is gone; the ECU heard and the simulator stay.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->type, korr::PortEthernet);
    EXPECT_EQ(rows[1]->type, korr::PortSimulator);
    // The unfiltered list has two entries as well, so the old devices were really removed and not
    // just hidden by the filter.
    EXPECT_EQ(basic.allPorts().count(), 2);
    finishSearch(*panel);
    EXPECT_EQ(basic.visiblePorts().items().back()->type, korr::PortSimulator);
}

TEST_F(PortSettings, HelpGenerationModeListsOnlyLoopbackEcus)
{
    for (const bool helpMode : {false, true}) {
        // Made before the panel and alive for one pass, so the mode is in force while the beacons
        // arrive and the list is built.
        const txcore::HelpGenerationModeScope help(helpMode);
        auto* panel = makePanel();
        txcore::PortSettingsBasic& basic = *panel->basicPage();
        basic.discovery().onBeacon(ecuAt(0x7F000001, 1));
        basic.discovery().onBeacon(ecuAt(0xC0A80102, 2));
        finishSearch(*panel);
        int ethernet = 0;
        for (const auto& port : basic.visiblePorts().items()) {
            // asEthernet gives null for the other kinds of port, so the devices and the simulator
            // are not counted.
            if (!port->asEthernet())
                continue;
            ++ethernet;
            if (helpMode) {
                EXPECT_EQ(port->asEthernet()->announcement.deviceAddress, 0x7F000001u);
            }
        }
        EXPECT_EQ(ethernet, helpMode ? 1 : 2) << helpMode;
        panel->Destroy();
    }
}

TEST_F(PortSettings, StatusForASelectionNotAttachedAndForNone)
{
    struct Case
    {
        // Goes into the selected name. This alone tells the two cases apart, since both store the
        // COM type and a COM name that no device has.
        const wchar_t* storedName;
        const wchar_t* text;
        wxColour colour;
    };
    const Case cases[] = {
        {L"/dev/ttyS9", L"\"/dev/ttyS9\" selected (Not attached to system).",
         statusColour(0, 0, 255)},
        {L"", L"No port selected.", statusColour(255, 0, 0)},
    };
    for (const Case& c : cases) {
        // With the name stored, the port counts as selected but absent, in blue. With an empty
        // name it counts as not selected, in red, even though type and COM name are still there:
        // the status does not fall back on them.
        ports.selectedType().setValue(korr::PortCOM);
        ports.comName().setValue(L"/dev/ttyS9");
        ports.selectedName().setValue(c.storedName);
        auto* panel = makePanel();
        finishSearch(*panel);
        txcore::PortSettingsBasic& basic = *panel->basicPage();
        EXPECT_FALSE(basic.selectedPort()) << c.text;
        EXPECT_EQ(basic.statusLabel()->text(), korr::String(c.text));
        EXPECT_EQ(basic.statusLabel()->GetForegroundColour(), c.colour) << c.text;
        // Without a selected row there is no port whose options could be shown, so the page must
        // be the empty one and not the baud page of the stored COM type.
        EXPECT_EQ(basic.optionsContainer()->currentPage(), basic.emptyPage());
        panel->Destroy();
    }
}

TEST_F(PortSettings, AClickWritesTheWorkingCopyOnlyAndSaveToTheStore)
{
    auto* panel = makePanel();
    finishSearch(*panel);
    txcore::PortSettingsBasic& basic = *panel->basicPage();
    int changes = 0;
    // Connected after the search has ended, so the count covers the click alone and nothing that
    // loading the page may have sent.
    panel->changed.connect([&] { ++changes; });
    click(basic, rowOf(basic, korr::PortCOM));
    EXPECT_EQ(changes, 1);
    txcore::PortSettings& working = panel->portSettings();
    EXPECT_EQ(working.selectedType().value(), korr::PortCOM);
    EXPECT_EQ(working.comName().value(), korr::String(L"/dev/ttyUSB0"));
    // The baud rate was not stored before. Selecting the port writes the one shown in the list, so
    // the port is complete without the user touching the options.
    EXPECT_EQ(working.integer(portkey::ComBaud).value(), 115200);
    // The store is untouched until saveTo.
    EXPECT_TRUE(store.value(portkey::SelectedType).isEmpty());

    // Meanwhile another window writes a key of its own: saveTo keeps it.
    store.setValue(L"theme/dark", true);

    panel->saveTo(store);
    EXPECT_EQ(ports.selectedType().value(), korr::PortCOM);
    EXPECT_EQ(ports.selectedName().value(), korr::String(L"/dev/ttyUSB0"));
    EXPECT_TRUE(ports.boolean(portkey::ShowBasic).value());
    EXPECT_TRUE(store.value(L"theme/dark").toBool());
    // The click did not reach the switches. They are set once, by saveTo, so cancelling leaves the
    // running options as they were.
    ASSERT_EQ(switches.applied.size(), 1u);
}

TEST_F(PortSettings, SaveToRemovesWhatTheCopyRemoved)
{
    store.setValue(L"port/zethernet/name", korr::String(L"bench"));
    // False is the opposite of what the fake records for a missing key, so the check at the end
    // can tell a value that was read from one that was assumed.
    store.setValue(L"port/comms_throttling", false);
    auto* panel = makePanel();
    finishSearch(*panel);
    // A removed key leaves nothing in the copy to write over the store's value, so saveTo has to
    // carry the removal over as a step of its own.
    panel->workingSettings().remove(L"port/zethernet/name");
    panel->saveTo(store);
    EXPECT_TRUE(store.value(L"port/zethernet/name").isEmpty());
    // A second save (an Apply, then OK) writes what changed since the first,
    // also a value put back as it was at the start.
    panel->workingSettings().setValue(L"port/zethernet/name", korr::String(L"bench"));
    panel->saveTo(store);
    EXPECT_EQ(store.value(L"port/zethernet/name").toString(), korr::String(L"bench"));
    // The switches were set from the copy, at each save.
    ASSERT_EQ(switches.applied.size(), 2u);
    EXPECT_FALSE(switches.applied[0]);
}

TEST_F(PortSettings, SaveToWritesEveryPortKeyOfTheCopy)
{
    ports.selectedType().setValue(korr::PortCOM);
    ports.comName().setValue(L"/dev/ttyUSB0");
    // A key outside the port settings. The working copy takes over "a.cal" and keeps it while the
    // store moves on to "b.cal".
    store.setValue(L"recent/last", korr::String(L"a.cal"));
    auto* panel = makePanel();
    finishSearch(*panel);
    // While the dialog is open another window picks the simulator and writes
    // a key of its own.
    ports.selectedType().setValue(korr::PortSimulator);
    store.setValue(L"recent/last", korr::String(L"b.cal"));
    // The user tries the FTDI cable, then goes back to the COM port.
    txcore::PortSettingsBasic& basic = *panel->basicPage();
    // After both clicks the copy holds the same COM port as when it was opened. A save that wrote
    // only what differs from the start would find no change and leave the other window's simulator
    // in the store.
    click(basic, rowOf(basic, korr::PortFTDI));
    click(basic, rowOf(basic, korr::PortCOM));
    panel->saveTo(store);
    // The port chosen in the dialog is the one stored; the other key stays.
    EXPECT_EQ(ports.selectedType().value(), korr::PortCOM);
    EXPECT_EQ(ports.comName().value(), korr::String(L"/dev/ttyUSB0"));
    // The copy still has the old "a.cal" here. Writing the copy back as a whole would undo the
    // other window's change; only the port keys may be written without looking at what changed.
    EXPECT_EQ(store.value(L"recent/last").toString(), korr::String(L"b.cal"));
}

TEST_F(PortSettings, KeysOfTheWrongTypeReadAsTheirDefaults)
{
    // Each value has a type its key does not take, or lies out of range as -5 does for an
    // identifier. None may be converted: the text "2" is not the multiplier 2.0, and the number 0
    // is not the Boolean false.
    store.setValue(L"port/selected_type", 0LL);
    store.setValue(L"port/show_basic", korr::String(L"no"));
    store.setValue(L"port/com/baud", korr::String(L"fast"));
    store.setValue(L"port/can/bitrate", korr::String(L"500k"));
    store.setValue(L"port/can/rxid", -5LL);
    store.setValue(L"port/hotplug", 0LL);
    store.setValue(L"port/timeout_multiplier", korr::String(L"2"));
    auto* panel = makePanel();
    EXPECT_TRUE(panel->basicShown());
    // A negative index means that nothing is selected. The unreadable type must not lead to some
    // first entry being picked in its place.
    EXPECT_LT(panel->transportList()->selection(), 0);
    finishSearch(*panel);
    txcore::PortSettingsBasic& basic = *panel->basicPage();
    EXPECT_FALSE(basic.selectedPort());
    EXPECT_EQ(basic.statusLabel()->text(), korr::String(L"No port selected."));
    click(basic, rowOf(basic, korr::PortCOM));
    // "fast" is no number, so the baud list offers 115200, the same as for a baud rate that was
    // not stored.
    EXPECT_EQ(basic.baudList()->text(), korr::String(L"115200"));
    click(basic, rowOf(basic, korr::PortPCAN));
    EXPECT_EQ(basic.bitRateList()->currentValue(), 500000u);
    {
        // The block ends the dialog before the panel is saved. It works on the panel's copy, and
        // reading its fields shows the defaults without storing them.
        txcore::PortSettingsAdditional dialog(frame, panel->portSettings());
        EXPECT_TRUE(dialog.hotplugBox()->GetValue());
        EXPECT_DOUBLE_EQ(dialog.multiplierEdit()->value(), 1.0);
    }
    panel->saveTo(store);
    // The type is kept as text, which is why the number 0 above was unreadable. Saving after the
    // click replaces it and the bad bit rate with proper values.
    EXPECT_EQ(store.value(L"port/selected_type").toString(), korr::String(L"PCAN"));
    EXPECT_EQ(ports.integer(portkey::CanBitrate).value(), 500000);
}

TEST_F(PortSettings, BaudTextOfTheBasicPage)
{
    struct Case
    {
        const wchar_t* text;
        std::int64_t stored;
    };
    // Stored before: 57600. The baud text shown when the FTDI port is
    // clicked is its baud rate; one that reads as 0, or not at all, keeps it.
    const Case cases[] = {
        {L"19200", 19200}, {L"0", 57600}, {L"fast", 57600}, {L"", 57600}, {L"-9600", 57600}};
    for (const Case& c : cases) {
        // Put into the store before each panel is made, so each case starts from a copy with
        // 57600.
        ports.integer(portkey::FtdiBaud).setValue(57600);
        auto* panel = makePanel();
        finishSearch(*panel);
        txcore::PortSettingsBasic& basic = *panel->basicPage();
        // Set before the click, because selecting the port is the step that reads the text. Typed
        // afterwards it would be another case.
        basic.baudList()->setText(c.text);
        click(basic, rowOf(basic, korr::PortFTDI));
        EXPECT_EQ(basic.optionsContainer()->currentPage(), basic.baudPage());
        const std::int64_t stored = panel->portSettings().integer(portkey::FtdiBaud).value();
        EXPECT_EQ(stored, c.stored) << c.text;
        // The list is brought back in line with what was stored: "19200" stays, while "fast" is
        // replaced by "57600". The field thus does not go on showing a rate that is not in use.
        EXPECT_EQ(basic.baudList()->text(),
                  korr::String(L"%0").arg(static_cast<long long>(stored)));
        EXPECT_EQ(panel->portSettings().selectedType().value(), korr::PortFTDI);
        panel->Destroy();
    }
}

TEST_F(PortSettings, CanPortOptionsAndUseXcp)
{
    // Not a rate the PCAN list offers. The list then selects the nearest one, 95238, which is 5238
    // away.
    ports.integer(portkey::CanBitrate).setValue(90000);
    ports.canId(portkey::CanRxId).setValue(korr::CanId(0x7E8));
    auto* panel = makePanel();
    finishSearch(*panel);
    txcore::PortSettingsBasic& basic = *panel->basicPage();
    // The receive identifier is loaded before a CAN port is clicked, while its page is not in
    // front.
    EXPECT_EQ(basic.rxEdit()->id(), 0x7E8u);
    click(basic, rowOf(basic, korr::PortPCAN));
    EXPECT_EQ(basic.optionsContainer()->currentPage(), basic.canPage());
    EXPECT_TRUE(basic.useXcpButton()->IsShown());
    // The PEAK table, nearest to the stored rate.
    EXPECT_EQ(basic.bitRateList()->count(), 14);
    EXPECT_EQ(basic.bitRateList()->currentValue(), 95238u);
    basic.saveSettings();
    // Saving stores the rate that is shown, so the 90000 is replaced by 95238 in the working copy
    // and does not survive a look at this port followed by a save.
    EXPECT_EQ(panel->portSettings().integer(portkey::CanBitrate).value(), 95238);
    EXPECT_EQ(panel->portSettings().selectedType().value(), korr::PortPCAN);

    // Carries the selected port over to the Advanced page: the tab changes, XCP over CAN becomes
    // the transport, and the PCAN channel is chosen in its port list.
    panel->useXcp();
    EXPECT_FALSE(panel->basicShown());
    EXPECT_EQ(panel->currentSettingsPanel(), panel->xcpCanPanel());
    EXPECT_EQ(panel->transportList()->currentValue(), panel->xcpCanPanel());
    const auto& xcpPorts = panel->xcpCanPanel()->model().ports();
    const int chosen = panel->xcpCanPanel()->model().selectedPort();
    // Checked before the index is used below, since a negative one would become a huge position
    // after the cast.
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(xcpPorts[static_cast<std::size_t>(chosen)], (korr::CanPortID{L"", 6, 0x51}));
    // The posted load of the page just shown keeps the choice.
    queue.emitQueuedSignals();
    EXPECT_EQ(panel->xcpCanPanel()->model().selectedPort(), chosen);

    // OK on this tab remembers it.
    panel->saveTo(store);
    // The tab in front at saving decides both values: Advanced clears the flag, and the type is
    // that of the XCP panel and no longer the PCAN clicked on the Basic page.
    EXPECT_FALSE(ports.boolean(portkey::ShowBasic).value());
    EXPECT_EQ(ports.selectedType().value(), korr::PortXcpCAN);
}

TEST_F(PortSettings, UseXcpOnAnEthernetEcuTakesItsAddress)
{
    auto* panel = makePanel();
    // The bytes C0, A8, 01 and 0A are 192, 168, 1 and 10, which gives the host text expected
    // further down.
    panel->basicPage()->discovery().onBeacon(ecuAt(0xC0A8010A, 9));
    finishSearch(*panel);
    txcore::PortSettingsBasic& basic = *panel->basicPage();
    click(basic, rowOf(basic, korr::PortEthernet));
    EXPECT_TRUE(basic.useXcpButton()->IsShown());
    // An Ethernet ECU has no options of its own on the Basic page, yet the XCP button is there:
    // button and options page are decided separately.
    EXPECT_EQ(basic.optionsContainer()->currentPage(), basic.emptyPage());
    panel->useXcp();
    // Showing a page also posts a load of its stored values. It is run before the host is read, to
    // prove that it does not overwrite the address just handed over.
    queue.emitQueuedSignals();
    EXPECT_EQ(panel->currentSettingsPanel(), panel->xcpUdpPanel());
    EXPECT_EQ(panel->xcpUdpPanel()->hostEdit()->GetValue(), "192.168.1.10");

    // Ports XCP cannot reach do nothing.
    panel->showBasic(true);
    click(basic, rowOf(basic, korr::PortSimulator));
    EXPECT_FALSE(basic.useXcpButton()->IsShown());
    // Called directly although the button is hidden, so useXcp has to check the selected port
    // itself and may not rely on the button's state.
    panel->useXcp();
    EXPECT_TRUE(panel->basicShown());
}

TEST_F(PortSettings, AdvancedPageTransportsFollowTheLibraries)
{
    struct Case
    {
        // Whether the two libraries load. The captions beside them are in list order, and a
        // library that is missing takes out its own entry without moving the others.
        bool ftdi;
        bool libUsb;
        std::vector<korr::String> captions;
    };
    const Case cases[] = {
        {true,
         true,
         {L"COM Port", L"ZSB Port (Potbox)", L"USB Port (HID)", L"USB Port (LIBUSB)",
          L"USB Port (FTDI)", L"CAN Port", L"Ethernet", L"ECU Simulator", L"XCP over CAN",
          L"XCP over TCP", L"XCP over UDP"}},
        {true,
         false,
         {L"COM Port", L"ZSB Port (Potbox)", L"USB Port (HID)", L"USB Port (FTDI)", L"CAN Port",
          L"Ethernet", L"ECU Simulator", L"XCP over CAN", L"XCP over TCP", L"XCP over UDP"}},
        {false,
         true,
         {L"COM Port", L"ZSB Port (Potbox)", L"USB Port (HID)", L"USB Port (LIBUSB)", L"CAN Port",
          L"Ethernet", L"ECU Simulator", L"XCP over CAN", L"XCP over TCP", L"XCP over UDP"}},
    };
    for (const Case& c : cases) {
        options.sources = someDevices(c.ftdi, c.libUsb);
        auto* panel = makePanel();
        EXPECT_EQ(transportCaptions(*panel), c.captions);
        // The accessor gives null when the library did not load, as no panel is made then. Code
        // that uses these two panels must be ready for that.
        EXPECT_EQ(panel->libUsbPanel() != nullptr, c.libUsb);
        EXPECT_EQ(panel->ftdiPanel() != nullptr, c.ftdi);
        // The Basic page has started its search although this test looks only at the transports.
        // Letting it end first means that the panel is not destroyed in the middle of it.
        finishSearch(*panel);
        panel->Destroy();
    }
}

TEST_F(PortSettings, AdvancedPageOpensOnTheStoredTransport)
{
    // The panel is named by a function and not by a pointer because it does not exist until the
    // loop has made one for the case.
    struct Case
    {
        int type;
        // The expected panel, by its accessor; null: none selected.
        std::function<wxWindow*(txcore::PortSettingsPanel&)> panel;
    };
    // Several types may share a page: the Kvaser and UDP kinds both open the CAN panel. The last
    // two types have no page, so the Advanced tab opens with nothing selected. The lambdas spell
    // out wxWindow* since the panels are of different classes.
    const Case cases[] = {
        {korr::PortCOM, [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.serialPanel(); }},
        {korr::PortFTDI, [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.ftdiPanel(); }},
        {korr::PortZSB, [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.zsbPanel(); }},
        {korr::PortHID, [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.hidPanel(); }},
        {korr::PortUSB, [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.libUsbPanel(); }},
        {korr::PortEthernet,
         [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.ethernetPanel(); }},
        {korr::PortKvaserCAN,
         [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.canPanel(); }},
        {korr::PortZCanUdp, [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.canPanel(); }},
        {korr::PortSimulator,
         [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.simulatorPanel(); }},
        {korr::PortXcpCAN,
         [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.xcpCanPanel(); }},
        {korr::PortXcpTCP,
         [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.xcpTcpPanel(); }},
        {korr::PortXcpUDP,
         [](txcore::PortSettingsPanel& p) -> wxWindow* { return p.xcpUdpPanel(); }},
        {korr::PortDebugCAN, [](txcore::PortSettingsPanel&) -> wxWindow* { return nullptr; }},
        {korr::PortNone, [](txcore::PortSettingsPanel&) -> wxWindow* { return nullptr; }},
    };
    for (const Case& c : cases) {
        ports.selectedType().setValue(c.type);
        ports.boolean(portkey::ShowBasic).setValue(false);
        auto* panel = makePanel();
        EXPECT_FALSE(panel->basicShown()) << c.type;
        wxWindow* expected = c.panel(*panel);
        EXPECT_EQ(panel->transportContainer()->currentPage(), expected) << c.type;
        EXPECT_EQ(panel->currentSettingsPanel(), expected) << c.type;
        // The selection must be negative exactly when no panel is expected, so list, container and
        // current panel agree in the empty case too.
        EXPECT_EQ(panel->transportList()->selection() >= 0, expected != nullptr) << c.type;
        if (c.type == korr::PortXcpTCP)
            screenshot(panel, "port-settings-advanced.png");
        panel->Destroy();
    }
}

TEST_F(PortSettings, TransportAndTabChangesEmitChangedAndLoad)
{
    ports.boolean(portkey::ShowBasic).setValue(false);
    ports.text(portkey::ZethernetHost).setValue(L"10.1.1.1");
    auto* panel = makePanel();
    int changes = 0;
    // Connected after the panel is made, so that opening it does not count. From here each change
    // by the user is to give one signal.
    panel->changed.connect([&] { ++changes; });
    // The transports are found by the panel they carry and not by position, as the positions shift
    // when a library is missing.
    panel->transportList()->setSelection(panel->transportList()->find(panel->ethernetPanel()));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(panel->currentSettingsPanel(), panel->ethernetPanel());
    // Read without emptying the queue first: the stored host is there as soon as the transport has
    // been changed.
    EXPECT_EQ(panel->ethernetPanel()->hostEdit()->GetValue(), "10.1.1.1");

    panel->tabs()->setSelection(0);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(panel->basicShown());
    // The Basic page loads once the tab change is over.
    EXPECT_FALSE(panel->basicPage()->isBusy());
    // Runs the load that the tab change posted. Until then the page is in front but idle, so a
    // test that looks for ports right after the change has to go through this step.
    queue.emitQueuedSignals();
    EXPECT_TRUE(panel->basicPage()->isBusy());
    finishSearch(*panel);
}

// The dark pictures: the basic page and the additional settings, made in the
// dark theme as the program applies it; every label reads (screenshot).
TEST_F(PortSettings, DarkPicturesOfTheBasicPageAndTheAdditionalSettings)
{
    // Set before the panel is made, so that its windows take their colours from the dark theme
    // while they are built. It stays in force until the dialog is done.
    korr::testing::ThemeScope theme(1);
    auto* panel = makePanel();
    finishSearch(*panel);
    screenshot(panel, "port-settings-basic-dark.png");
    panel->Destroy();
    // Bound straight to the store, which suffices here because the dialog is hidden again without
    // being accepted.
    txcore::PortSettings working(store);
    txcore::PortSettingsAdditional dialog(frame, working);
    dialog.Show();
    screenshot(&dialog, "port-settings-additional-dark.png");
    dialog.Hide();
}

// The same pictures at 150 % in both themes: every label reads, and no
// label or check box is cut below its best size.
TEST_F(PortSettings, PicturesAt150InBothThemes)
{
    // Walks the window tree with a list of its own instead of recursion. A hidden window is
    // skipped, but its children have been queued before that. IsShown tells only a window's own
    // state, so labels on a page that is not in front are measured as well.
    const auto whole = [](wxWindow* root) {
        std::vector<wxWindow*> pending{root};
        int checked = 0;
        while (!pending.empty()) {
            wxWindow* window = pending.back();
            pending.pop_back();
            for (wxWindow* child : window->GetChildren())
                pending.push_back(child);
            if (!window->IsShown() ||
                !(dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxCheckBox*>(window)))
                continue;
            SCOPED_TRACE(window->GetLabel().ToStdString());
            EXPECT_GE(window->GetSize().x, window->GetBestSize().x);
            EXPECT_GE(window->GetSize().y, window->GetBestSize().y);
            ++checked;
        }
        // Without this a walk that found no label or check box at all would pass.
        EXPECT_GT(checked, 0);
    };
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // Scale and theme come before the windows, which take sizes and fonts from them when
        // built. Both end with the pass, so the light pass leaves nothing behind for the dark one.
        korr::testing::DisplayScale scale(150);
        korr::testing::ThemeScope theme(mode);
        auto* panel = makePanel();
        finishSearch(*panel);
        screenshot(panel, "port-settings-basic-" + look + "-150.png");
        whole(panel);
        panel->Destroy();
        txcore::PortSettings working(store);
        txcore::PortSettingsAdditional dialog(frame, working);
        dialog.Show();
        screenshot(&dialog, "port-settings-additional-" + look + "-150.png");
        whole(&dialog);
        dialog.Hide();
    }
}

TEST_F(PortSettings, AdditionalSettingsLoadStoreAndCancel)
{
    ports.boolean(portkey::Hotplug).setValue(false);
    // Stored while the multiplier's own switch is not, so the dialog must show 2.5 in a disabled
    // field: the value is kept even when it is not in use.
    ports.real(portkey::TimeoutMultiplier).setValue(2.5);
    txcore::PortSettings working(store);
    {
        txcore::PortSettingsAdditional dialog(frame, working);
        EXPECT_EQ(dialog.GetTitle(), "Addtional Port Settings");
        EXPECT_FALSE(dialog.hotplugBox()->GetValue());
        EXPECT_TRUE(dialog.pulseRtsBox()->GetValue());
        EXPECT_FALSE(dialog.multiplierBox()->GetValue());
        EXPECT_FALSE(dialog.multiplierEdit()->IsEnabled());
        EXPECT_DOUBLE_EQ(dialog.multiplierEdit()->value(), 2.5);
        EXPECT_TRUE(dialog.findMatchingCalBox()->GetValue());
        EXPECT_TRUE(dialog.throttlingBox()->GetValue());
        EXPECT_TRUE(dialog.hidePcanIsaBox()->GetValue());
        // No such box is made in this dialog. The accessor then gives null, which a caller has to
        // test before using it.
        EXPECT_EQ(dialog.highBaudBox(), nullptr);
        EXPECT_EQ(dialog.hotplugBox()->GetToolTipText(),
                  "Hotplugging does not always work for some drivers and can cause stability "
                  "issues.");
        dialog.Show();
        screenshot(&dialog, "port-settings-additional.png");

        dialog.multiplierBox()->SetValue(true);
        // SetValue changes the box without sending an event, so the click is completed by hand.
        // Without it the handler that enables the field would not run.
        wxCommandEvent tick(wxEVT_CHECKBOX, dialog.multiplierBox()->GetId());
        tick.SetEventObject(dialog.multiplierBox());
        dialog.multiplierBox()->GetEventHandler()->ProcessEvent(tick);
        EXPECT_TRUE(dialog.multiplierEdit()->IsEnabled());
        dialog.multiplierEdit()->setText(L"1.75");
        dialog.hotplugBox()->SetValue(true);
        dialog.hideKvaserVirtualBox()->SetValue(false);
        // Ends the dialog with three fields changed, so that the checks on the store after the
        // block mean something.
        dialog.reject();
    }
    // Cancel stored nothing.
    EXPECT_FALSE(ports.boolean(portkey::Hotplug).value());
    EXPECT_TRUE(switches.hotplug.empty());

    // This one is given the switches but no ECU. The settings object wraps the store itself, so
    // what accept writes can be read through ports at once, without a saveTo.
    txcore::PortSettingsAdditional dialog(frame, working, nullptr, &switches);
    dialog.multiplierBox()->SetValue(true);
    dialog.multiplierEdit()->setText(L"1.75");
    dialog.hotplugBox()->SetValue(true);
    dialog.hideKvaserVirtualBox()->SetValue(false);
    dialog.accept();
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_TRUE(ports.boolean(portkey::Hotplug).value());
    // One call with true: accepting passes the hotplug choice on at once, besides storing it.
    EXPECT_EQ(switches.hotplug, std::vector<bool>{true});
    EXPECT_TRUE(ports.boolean(portkey::TimeoutMultiplierEnable).value());
    EXPECT_DOUBLE_EQ(ports.real(portkey::TimeoutMultiplier).value(), 1.75);
    EXPECT_FALSE(ports.boolean(portkey::HideKvaserVirtual).value());
    // This box was not touched. Its default of true must come through the store step unchanged.
    EXPECT_TRUE(ports.boolean(portkey::PulseRts).value());
}

// The columns of `area` that hold ink: pixels that stand out from `ground`
// by 1.5:1 or more. {left, right}, or right below left when there are none.
std::pair<int, int> inkColumns(const wxImage& image, const wxRect& area, const wxColour& ground)
{
    // Start values beyond both ends: the first ink pixel sets left and right together, and with no
    // ink right stays at -1, below left.
    int left = image.GetWidth();
    int right = -1;
    // GetBottom and GetRight name the last row and column inside the rectangle, hence the
    // inclusive comparison. An area 10 wide from 0 covers columns 0 to 9.
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            const wxColour pixel(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            if (korr::testing::contrastRatio(pixel, ground) >= 1.5) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return {left, right};
}

// At 100 % and 150 %, values of the multiplier show whole inside the field's
// frame. GTK shows a text too long for its field from its start and cuts
// the rest off, so the ink of each text read off the screen must span what
// the same text drawn in full in the field's font spans.
TEST_F(PortSettings, MultiplierFieldShowsItsWholeValue)
{
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        korr::testing::DisplayScale scale(percent);
        txcore::PortSettings working(store);
        txcore::PortSettingsAdditional dialog(frame, working);
        dialog.multiplierBox()->SetValue(true);
        korr::gui::wx::DoubleEdit* edit = dialog.multiplierEdit();
        // Ticking the box by SetValue sends no event, so the field would still be disabled and
        // drawn in the paler disabled look. It is enabled directly.
        edit->Enable();
        dialog.Show();
        for (const wchar_t* text : {L"2.5", L"1.75", L"0.888889"}) {
            SCOPED_TRACE(korr::String(text).ToStdString());
            edit->setText(text);
            const wxSize extent = edit->GetTextExtent(text);
            // The text is drawn at 4, 2, which leaves four pixels at each side and two above and
            // below. Strokes that reach past the measured extent are then not cut off in the
            // reference.
            wxBitmap full(extent.x + 8, extent.y + 4);
            {
                // The block ends the device context, which releases the bitmap, before the bitmap
                // is turned into an image.
                wxMemoryDC dc(full);
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                dc.SetFont(edit->GetFont());
                dc.SetTextForeground(*wxBLACK);
                dc.DrawText(text, 4, 2);
            }
            const wxImage drawn = full.ConvertToImage();
            const std::pair<int, int> fullInk =
                inkColumns(drawn, wxRect(0, 0, drawn.GetWidth(), drawn.GetHeight()), *wxWHITE);
            const int fullLeft = fullInk.first;
            const int fullRight = fullInk.second;
            // Until the field shows the new text on the screen (a loaded
            // display may show the one before for a while) and its ink has
            // stayed the same for a few turns of the event loop.
            std::pair<int, int> ink{0, -1};
            // Kept outside the lambda because the check on the right edge needs the frame of the
            // last capture.
            wxRect inner;
            int same = 0;
            korr::testing::pumpUntil([&] {
                wxTheApp->Yield(true);
                const wxImage shot = korr::gui::wx::captureScreen(edit->GetScreenRect());
                // Inside the frame and its rounded corners.
                inner = wxRect(3, 3, shot.GetWidth() - 6, shot.GetHeight() - 6);
                // The ground is taken from the first inner column at half height, which works as
                // long as the text starts further right. Reading it off the capture spares the
                // test from knowing the theme's field colour.
                const wxColour ground(shot.GetRed(3, shot.GetHeight() / 2),
                                      shot.GetGreen(3, shot.GetHeight() / 2),
                                      shot.GetBlue(3, shot.GetHeight() / 2));
                const std::pair<int, int> now = inkColumns(shot, inner, ground);
                // Counts captures equal to the one before, and starts again when the ink moves or
                // is missing. If columns 10 to 40 appear and stay, the first capture gives 0 and
                // the fourth gives 3, which ends the wait if the width suffices.
                same = now == ink && now.second >= now.first ? same + 1 : 0;
                ink = now;
                // One pixel of tolerance allows for different smoothing. If the full text spans
                // columns 4 to 40, a width of 36, the field has to show at least 35.
                return same >= 3 && now.second - now.first >= fullRight - fullLeft - 1;
            });
            // The wait may also end by timeout with a text that is cut. Its result is not used,
            // and the checks on the last capture decide.
            const auto [left, right] = ink;
            ASSERT_GE(right, left);
            // Ink in the last inner column would mean that the text runs on under the frame, so
            // the right end must stop before it.
            EXPECT_LT(right, inner.GetRight());

            EXPECT_GE(right - left, fullRight - fullLeft - 1)
                << "ink from " << left << " to " << right << ", in full " << fullLeft << " to "
                << fullRight;
        }
        if (percent == 150)
            screenshot(&dialog, "port-settings-additional-150.png");
    }
}

TEST_F(PortSettings, AdditionalSettingsBoxesLoadAndStoreTheirOwnKeys)
{
    using Dialog = txcore::PortSettingsAdditional;
    struct Case
    {
        const wchar_t* key;
        bool byDefault;
        // A pointer to the accessor ties each box to its key in one row, so the loops can treat
        // the boxes alike.
        wxCheckBox* (Dialog::*box)() const;
    };
    const Case cases[] = {
        {portkey::Hotplug, true, &Dialog::hotplugBox},
        {portkey::PulseRts, true, &Dialog::pulseRtsBox},
        {portkey::TimeoutMultiplierEnable, false, &Dialog::multiplierBox},
        {portkey::FindMatchingCalOnConnect, true, &Dialog::findMatchingCalBox},
        {portkey::CommsThrottling, true, &Dialog::throttlingBox},
        {portkey::HidePcanIsa, true, &Dialog::hidePcanIsaBox},
        {portkey::HideKvaserVirtual, true, &Dialog::hideKvaserVirtualBox},
        {portkey::HideVectorVirtual, true, &Dialog::hideVectorVirtualBox},
    };
    for (const Case& c : cases) {
        // The store is shared by the passes, and the previous pass left a value in each of these
        // keys. They are removed so that only the key under test differs from its default.
        for (const Case& other : cases)
            store.remove(other.key);
        // Only this key is stored, against its default.
        ports.boolean(c.key).setValue(!c.byDefault);
        Dialog dialog(frame, ports);
        // A box wired to the wrong key shows up here. With Hotplug stored as false, its box alone
        // must differ from its default; if another box followed that key, it would differ too.
        // Both loops refer into the same array, so comparing addresses tells whether it is the
        // same row.
        for (const Case& other : cases)
            EXPECT_EQ((dialog.*other.box)()->GetValue(),
                      &other == &c ? !c.byDefault : other.byDefault)
                << korr::String(c.key).toStdString() << " loads "
                << korr::String(other.key).toStdString();
        // Each box goes back into its own key.
        (dialog.*c.box)()->SetValue(c.byDefault);
        // The others now leave their defaults while the tested one returns to its own, so each box
        // has moved from what it loaded. For Hotplug, its key must end as true and PulseRts as
        // false; a box that stored into another's key would spoil one of them.
        for (const Case& other : cases)
            if (&other != &c)
                (dialog.*other.box)()->SetValue(!other.byDefault);
        dialog.accept();
        for (const Case& other : cases)
            EXPECT_EQ(ports.boolean(other.key).value(),
                      &other == &c ? c.byDefault : !other.byDefault)
                << korr::String(c.key).toStdString() << " stores "
                << korr::String(other.key).toStdString();
    }
}

TEST_F(PortSettings, RtsWarningNamesTheReconnectOnlyWithAConnectedEcu)
{
    const korr::String base =
        L"Turning off RTS pulse can result in driver instability with\nATEN and Prolific "
        L"USB-Serial ports on some Windows XP systems,\nbut can result in much faster comms "
        L"performance.";
    const korr::String reconnect =
        L"\n\nYou will need to reconnect to the ECU for this change\nto take effect.";
    // A missing ECU object and an ECU that is offline must read alike: the reconnect part is added
    // only when the object exists and reports a connection.
    FakeEcu connected(true);
    FakeEcu offline(false);
    struct Case
    {
        txcore::IEcuConnectionState* ecu;
        korr::String text;
    };
    const Case cases[] = {{nullptr, base}, {&offline, base}, {&connected, base + reconnect}};
    txcore::PortSettings working(store);
    for (const Case& c : cases) {
        txcore::PortSettingsAdditional dialog(frame, working, c.ecu);
        // The last message outlives the dialog that gave it. Without clearing it, a pass that
        // showed nothing could pass with the text of the one before.
        korr::gui::wx::clearLastMessage();
        dialog.pulseRtsBox()->SetValue(false);
        // The box's state is set first and the event sent by hand, as SetValue sends none. The
        // event is used again below with the box ticked, so the handler must go by the box and not
        // by the event.
        wxCommandEvent untick(wxEVT_CHECKBOX, dialog.pulseRtsBox()->GetId());
        untick.SetEventObject(dialog.pulseRtsBox());
        dialog.pulseRtsBox()->GetEventHandler()->ProcessEvent(untick);
        EXPECT_EQ(korr::gui::wx::lastMessage(), c.text);
        // Ticking it again shows nothing.
        korr::gui::wx::clearLastMessage();
        dialog.pulseRtsBox()->SetValue(true);
        dialog.pulseRtsBox()->GetEventHandler()->ProcessEvent(untick);
        EXPECT_EQ(korr::gui::wx::lastMessage(), korr::String());
    }
}

TEST_F(PortSettings, AdditionalSettingsFromThePanelAskTheEcuTheOwnerSet)
{
    FakeEcu connected(true);
    // The port selection dialog sets no ECU; the preferences set theirs.
    for (txcore::IEcuConnectionState* ecu :
         {static_cast<txcore::IEcuConnectionState*>(nullptr),
          static_cast<txcore::IEcuConnectionState*>(&connected)}) {
        auto* panel = makePanel();
        // In the first pass setEcu is left out altogether, which checks the panel's own initial
        // state and not a null passed in.
        if (ecu)
            panel->setEcu(ecu);
        korr::String warning;
        // Takes the place of running the dialog modally, which would wait for a user. It gets the
        // finished dialog and returns the code that the run would have given. The text is copied
        // out here because the dialog may be gone when the call returns.
        panel->runAdditional = [&](txcore::PortSettingsAdditional& dialog) {
            warning = dialog.rtsWarning();
            return wxID_CANCEL;
        };
        panel->showAdditionalSettings();
        // Both sides are Booleans: the reconnect sentence must be present with an ECU and absent
        // without one.
        EXPECT_EQ(warning.toStdString().find("You will need to reconnect") != std::string::npos,
                  ecu != nullptr);
        finishSearch(*panel);
        panel->Destroy();
    }
}

TEST_F(PortSettings, AdditionalSettingsFromThePanelRefilterTheBasicPage)
{
    // Virtual channels are hidden by default, so this has to be stored first for the channel to be
    // in the list that the dialog then shortens.
    ports.boolean(portkey::HideKvaserVirtual).setValue(false);
    options.sources = someDevices();
    // The options hold the sources as const. The cast is allowed because someDevices created the
    // object as non-const, and it is changed before a panel has begun to read it.
    auto sources = std::const_pointer_cast<PortEnumSources>(options.sources);
    sources->kvaserChannels = [] {
        return std::vector<txcore::KvaserChannelEntry>{{0, L"Kvaser Virtual 0", true}};
    };
    auto* panel = makePanel();
    finishSearch(*panel);
    const int before = static_cast<int>(panel->basicPage()->visiblePorts().items().size());
    EXPECT_GE(rowOf(*panel->basicPage(), korr::PortKvaserCAN), 0);
    // Plays a user who ticks the box and presses OK. The return code is that of accept, so the
    // panel sees the same result as after a real run.
    panel->runAdditional = [](txcore::PortSettingsAdditional& dialog) {
        dialog.hideKvaserVirtualBox()->SetValue(true);
        dialog.accept();
        return dialog.GetReturnCode();
    };
    panel->showAdditionalSettings();
    // Checked with no search in between: the panel filters the ports it has already found by the
    // new setting, and exactly the one virtual channel drops out.
    EXPECT_EQ(static_cast<int>(panel->basicPage()->visiblePorts().items().size()), before - 1);
    EXPECT_EQ(rowOf(*panel->basicPage(), korr::PortKvaserCAN), -1);
    // Only the working copy changed.
    EXPECT_FALSE(ports.boolean(portkey::HideKvaserVirtual).value());
}

TEST_F(PortSettings, SelectPortDialogOkCancelAndActivation)
{
    ports.selectedType().setValue(korr::PortSimulator);
    {
        txcore::PortSelectionDialog dialog(frame, &store, options);
        EXPECT_EQ(dialog.GetTitle(), "Select Port");
        EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
        EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
        // The size is given for 100 % and scaled to the display, so the comparison has to use the
        // same scaling.
        EXPECT_EQ(dialog.GetSize(), korr::gui::wx::scaleByDpi(&dialog, 600, 500));
        finishSearch(*dialog.settingsPanel());
        txcore::PortSettingsBasic& basic = *dialog.settingsPanel()->basicPage();
        click(basic, rowOf(basic, korr::PortCOM));
        dialog.reject();
    }
    // Cancel: the click reached only the working copy.
    EXPECT_EQ(ports.selectedType().value(), korr::PortSimulator);

    {
        txcore::PortSelectionDialog dialog(frame, &store, options);
        finishSearch(*dialog.settingsPanel());
        txcore::PortSettingsBasic& basic = *dialog.settingsPanel()->basicPage();
        int accepted = 0;
        dialog.accepted.connect([&] { ++accepted; });
        // Activating a row accepts, once the activation's event is over.
        basic.activateRow(rowOf(basic, korr::PortCOM));
        // Nothing has been accepted yet, because the dialog must not end while the grid is still
        // handling the activation. The accept is posted, and emptying the queue runs it.
        EXPECT_EQ(accepted, 0);
        queue.emitQueuedSignals();
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
        // Resized after the accept and just before the block destroys the dialog. The geometry
        // found in the store below therefore shows that it is saved when the dialog goes, not when
        // OK is pressed.
        dialog.SetSize(wxSize(640, 520));
    }
    EXPECT_EQ(ports.selectedType().value(), korr::PortCOM);
    EXPECT_TRUE(std::filesystem::exists(dir / "user_settings.xml"));
    // A second store object reads the file anew, which proves that the choice reached the disk and
    // not just the memory of the first.
    FolderSettings reread(korr::String::fromUtf8((dir / "user_settings.xml").string()));
    EXPECT_EQ(txcore::PortSettings(reread).selectedType().value(), korr::PortCOM);
    const std::string geometry = store.value(L"PortSelectionDialog/geometry").toString().toUtf8();
    EXPECT_NE(geometry.find(",640,520"), std::string::npos) << geometry;
}

TEST_F(PortSettings, SelectorOpensOneDialogAndFollowsItsOk)
{
    auto* selector = new txcore::PortSelector(frame, &store, options);
    EXPECT_EQ(selector->label()->text(), korr::String(L"No port selected."));
    EXPECT_EQ(selector->label()->GetForegroundColour(), statusColour(255, 0, 0));
    EXPECT_EQ(selector->button()->GetLabel(), "Select Port");
    int changes = 0;
    selector->changed.connect([&] { ++changes; });

    selector->selectPort();
    txcore::PortSelectionDialog* dialog = selector->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    // Not modal, so selectPort returns while the dialog is open, and a second click is possible.
    // That click must bring the same dialog forward and not stack another on the same store.
    EXPECT_FALSE(dialog->IsModal());
    selector->selectPort();
    EXPECT_EQ(selector->dialog(), dialog);

    finishSearch(*dialog->settingsPanel());
    txcore::PortSettingsBasic& basic = *dialog->settingsPanel()->basicPage();
    click(basic, rowOf(basic, korr::PortCOM));
    dialog->accept();
    // The click on the row did not reach the selector. Its signal and label follow the accept,
    // when the choice has been stored.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selector->label()->text(), korr::String(L"\"/dev/ttyUSB0\" selected."));
    EXPECT_EQ(selector->label()->GetForegroundColour(), statusColour(0, 255, 0));
    // The ended dialog only waits for its destruction: a click at once opens
    // a new one instead of showing that one again.
    EXPECT_EQ(selector->dialog(), nullptr);
    selector->selectPort();
    ASSERT_NE(selector->dialog(), nullptr);
    // The comparison of addresses is meaningful because the first dialog still exists while it
    // waits for its destruction, so the new one cannot have been given its place in memory.
    EXPECT_NE(selector->dialog(), dialog);
    EXPECT_TRUE(selector->dialog()->IsShown());
    selector->dialog()->reject();
    EXPECT_EQ(selector->dialog(), nullptr);
    // Still one: ending a dialog by reject stores nothing and must not report a change.
    EXPECT_EQ(changes, 1);
}

TEST_F(PortSettings, ADialogWhoseStoreWentFirstLeavesItAlone)
{
    // The store of a window that keeps its own (a member), and the selector
    // in it whose dialog, a child window, is destroyed after that member.
    auto owned =
        std::make_unique<FolderSettings>(korr::String::fromUtf8((dir / "sim.settings").string()));
    auto* selector = new txcore::PortSelector(frame, owned.get(), options);
    selector->selectPort();
    txcore::PortSelectionDialog* dialog = selector->dialog();
    ASSERT_NE(dialog, nullptr);
    finishSearch(*dialog->settingsPanel());
    // From here the store is gone while selector, dialog and working copy live on. Each access
    // below would reach freed memory if one of them kept a plain pointer and used it unchecked.
    owned.reset();
    // No folder is remembered any more.
    dialog->settingsPanel()->workingSettings().setLastFolder(L"a2l", L"/tmp/a2l");
    // Folders are passed through to the store and not kept in the working copy, so with no store
    // the folder just set reads back as empty.
    EXPECT_EQ(dialog->settingsPanel()->workingSettings().getLastFolder(L"a2l"), korr::String());
    // OK has nowhere to store: it ends as Cancel does.
    dialog->accept();
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(selector->dialog(), nullptr);
    selector->selectPort();
    // Without a store there is nothing to choose for, so the click opens no dialog and the pointer
    // stays null.
    EXPECT_EQ(selector->dialog(), nullptr);
    // Deleting a child takes it off the frame's list, so the fixture's deletion of the frame does
    // not reach it a second time.
    delete selector;
}

TEST_F(PortSettings, SelectionLabelShowsDeviceNamesAsText)
{
    ports.selectedName().setValue(L"A&B <b>port</b>");
    auto* label = new txcore::PortSelectionLabel(frame, &store);
    // The label starts with a placeholder and does not read the store by itself. The owner has to
    // call update for the stored name to appear.
    EXPECT_EQ(label->text(), korr::String(L"-"));
    label->update();
    // GetLabelText drops the marks that stand for a keyboard shortcut. The ampersand survives only
    // if the label escaped it; otherwise this would read "AB". The angle brackets must likewise
    // stay plain text and not turn into bold type.
    EXPECT_EQ(label->GetLabelText(), "\"A&B <b>port</b>\" selected.");
}

} // namespace
