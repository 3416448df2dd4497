/*
 * Exercises the two tabs of the Ethernet diagnostics dialog: the list of devices that announce
 * themselves and the output of a command. Announcements are handed straight to the dialog, emitted
 * by a listener object or sent over loopback by the ECU simulator, and all end in the same row
 * model, where a known device updates its row. Command output and the simulator's beacons arrive
 * in their own time, so those tests pump events until a condition holds before they check.
 */
#include "app/mediator/windows/EthernetDiagnosticsDialog.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/EthernetEcuSimulator.h"
#include "app/simulator/testsupport/SimRequestFixture.h"
#include "core/runtime/process/Process.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/TabControl.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <chrono>
#include <optional>

namespace txcore {
namespace {

using korr::String;

vellora::ZEthernetBroadcast beacon(const char* name, std::uint32_t serial, std::uint32_t device,
                                   const char* from, std::uint16_t port)
{
    vellora::ZEthernetBroadcast b;
    b.name = String(name);
    b.version = String("1.02 ");
    b.serial = serial;
    // The number's highest byte is the first octet: 0xC0A80001 starts with 0xC0 = 192 and ends
    // with 1. The sender's address is already text.
    b.deviceAddress = device;
    b.senderAddress = String(from);
    b.senderPort = port;
    return b;
}

// Builds the time from local clock fields, so the texts expected in the time column hold in
// whatever time zone the test runs.
std::time_t localTime(int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = 127;
    t.tm_mon = 0;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(EthernetBroadcastRow, TextsOfAnAnnouncement)
{
    const EthernetBroadcast row = makeEthernetBroadcast(
        beacon("ECU-A   ", 0, 0xC0A80001, "10.0.0.7", 65535), localTime(2, 12, 34, 56));
    EXPECT_EQ(row.deviceIp, String("192.168.0.1"));
    // A serial of 0 is shown as "0", not left blank. The port is the largest that 16 bits hold,
    // and the name keeps its trailing blanks.
    EXPECT_EQ(row.serial, String("0"));
    EXPECT_EQ(row.fromPort, String("65535"));
    EXPECT_EQ(row.name, String("ECU-A   "));
    EXPECT_EQ(row.time, localTime(2, 12, 34, 56));
}

// The columns in their order, the device's address last; the time of day
// only, so rows of different days read alike.
TEST(EthernetBroadcastRow, ColumnsShowTheTimeOfDayAndTheDeviceLast)
{
    EthernetBroadcastModel model;
    model.append(makeEthernetBroadcast(beacon("ECU-A", 7, 0x0A000002, "10.0.0.7", 5555),
                                       localTime(2, 9, 5, 1)));
    model.append(makeEthernetBroadcast(beacon("ECU-B", 8, 0x0A000003, "10.0.0.8", 5556),
                                       localTime(3, 9, 5, 1)));
    const char* titles[] = {"Time", "Serial", "From IP", "From Port", "Device IP"};
    // The model's index for each title; `texts` runs in the same order. Columns 1 and 2 are not
    // checked here, so "From IP" is third in the list but column 4.
    const int columns[] = {0, 3, 4, 5, 6};
    const char* texts[] = {"09:05:01", "7", "10.0.0.7", "5555", "10.0.0.2"};
    ASSERT_EQ(model.columnCount(), 7);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(model.columnHeaderData(model.index(0, columns[i]), korr::DisplayRole).toString(),
                  String(titles[i]));
        EXPECT_EQ(model.text(model.index(0, columns[i]), korr::DisplayRole), String(texts[i]));
    }
    EXPECT_EQ(model.text(model.index(1, 0), korr::DisplayRole), String("09:05:01"));
}

class EthernetDiagnosticsDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (dialog)
            dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    // A plain pointer that does not turn null when the window is deleted. A test that destroys its
    // own window must keep it in another variable, as Screenshots does, or TearDown would use a
    // dead one.
    EthernetDiagnosticsDialog* dialog = nullptr;
};

TEST_F(EthernetDiagnosticsDialogTest, OneRowPerDeviceUpdatedInPlace)
{
    // Without a parent and without a listener: the rows come from the direct calls below.
    dialog = new EthernetDiagnosticsDialog(nullptr, nullptr);
    EXPECT_EQ(String(dialog->GetTitle()), String("Ethernet Diagnositcs"));
    ASSERT_EQ(dialog->tabs()->pageCount(), 2);
    EthernetBroadcastModel& rows = dialog->broadcasts();
    EXPECT_EQ(rows.columnCount(), 7);
    EXPECT_EQ(rows.columnTitle(4), String("From IP"));

    dialog->onBroadcast(beacon("ECU-A", 7, 0xC0A80001, "10.0.0.7", 4000));
    ASSERT_EQ(rows.count(), 1);
    // The same device at a new address and port: its row follows.
    dialog->onBroadcast(beacon("ECU-A", 7, 0xC0A80002, "10.0.0.7", 4001));
    // Still one row although the device's address and the sender's port both changed, so neither
    // takes part in the matching.
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.at(0).deviceIp, String("192.168.0.2"));
    EXPECT_EQ(rows.at(0).fromPort, String("4001"));
    // The same name and serial from a second sender: a row of its own.
    dialog->onBroadcast(beacon("ECU-A", 7, 0xC0A80002, "10.0.0.8", 4001));
    EXPECT_EQ(rows.count(), 2);
}

TEST_F(EthernetDiagnosticsDialogTest, RowsAreBounded)
{
    dialog = new EthernetDiagnosticsDialog(nullptr, nullptr);
    // A different serial each time makes each announcement a new device, ten more than the list
    // holds.
    for (int i = 0; i < EthernetDiagnosticsDialog::kMaxRows + 10; ++i)
        dialog->onBroadcast(beacon("ECU", std::uint32_t(i), 1, "10.0.0.1", 1));
    EXPECT_EQ(dialog->broadcasts().count(), EthernetDiagnosticsDialog::kMaxRows);
    // A listed device still updates.
    dialog->onBroadcast(beacon("ECU", 3, 2, "10.0.0.1", 9));
    // Serial 3 is still in row 3: the rows keep their order of arrival, and the surplus devices
    // were dropped instead of pushing out the first ones.
    EXPECT_EQ(dialog->broadcasts().at(3).fromPort, String("9"));
}

TEST_F(EthernetDiagnosticsDialogTest, ABurstOfDevicesWidensTheColumnsOnceItIsHandled)
{
    dialog = new EthernetDiagnosticsDialog(nullptr, nullptr);
    dialog->onBroadcast(beacon("E", 1, 1, "10.0.0.1", 1));
    // The columns are sized after the announcement has been handled, so the pending work has to
    // run before they are measured.
    wxYield();
    const korr::gui::GridAxis& columns = dialog->broadcastsGrid()->columnAxis();
    // Comparing two columns makes the result independent of the width of the whole grid.
    const float before = columns.cellSize(1) / columns.cellSize(2);
    // Serials 2 to 39 are 38 devices, 39 rows with the first. The long name comes in the middle,
    // so sizing by the last name would not pass.
    for (std::uint32_t i = 2; i < 40; ++i)
        dialog->onBroadcast(
            beacon(i == 20 ? "ECU WITH A VERY MUCH LONGER NAME" : "E", i, 1, "10.0.0.1", 1));
    wxYield();
    EXPECT_EQ(dialog->broadcasts().count(), 39);
    EXPECT_EQ(dialog->broadcastsGrid()->rowCount(), 39);
    // The name column's share grew with its longest name.
    EXPECT_GT(columns.cellSize(1) / columns.cellSize(2), 2 * before);
}

TEST_F(EthernetDiagnosticsDialogTest, ListenerBeaconsFillTheList)
{
    vellora::ZEthernetBroadcastListenerThread::Options options;
    options.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port, so the test cannot clash with a listener already
    // running. The empty firewall query keeps the machine's settings out of it.
    options.port = 0;
    options.firewallQuery = [](std::uint16_t, vellora::ZEthernetFirewallStatus&) {};
    vellora::ZEthernetBroadcastListener listener(options);
    dialog = new EthernetDiagnosticsDialog(nullptr, &listener);
    // Emitted by hand, without the network; the row is expected as soon as the call returns.
    listener.beaconReceived.emit(beacon("ECU-B", 9, 0x0A000001, "10.0.0.9", 37372));
    ASSERT_EQ(dialog->broadcasts().count(), 1);
    EXPECT_EQ(dialog->broadcasts().at(0).name, String("ECU-B"));
}

// The Ethernet simulator announcing itself on loopback: its beacons reach the
// listener and fill one row, which each further beacon keeps up to date.
TEST_F(EthernetDiagnosticsDialogTest, TheSimulatorsBeaconsFillOneRow)
{
    vellora::ZEthernetBroadcastListenerThread::Options listen;
    listen.bindAddress = "127.0.0.1";
    listen.port = 0;
    listen.firewallQuery = [](std::uint16_t, vellora::ZEthernetFirewallStatus&) {};
    vellora::ZEthernetBroadcastListener listener(listen);
    // The port the system picked is read back, because the simulator has to be told where to send
    // its beacons.
    const std::uint16_t port = listener.service()->thread().localPort();
    ASSERT_NE(port, 0);
    dialog = new EthernetDiagnosticsDialog(nullptr, &listener);

    korr::testing::TempDir dir;
    EcuSimulation sim{EcuSimulation::Mode::Ethernet};
    EthernetEcuSimulator::Options options;
    options.beaconPort = port;
    options.coProImagePath = korr::testing::pathText(dir / "SimCoProISP.bin");
    std::optional<simhooks::TransportFactoryHook::Scope> transport;
    // The hook makes `sim` build its transport with these options. The function keeps a reference
    // to `sim` and a copy of the options; `transport` is declared after `sim`, so it goes first
    // even on an early return.
    transport.emplace([&sim, options]() -> std::unique_ptr<ISimDeviceTransport> {
        return std::make_unique<EthernetEcuSimulator>(sim, options);
    });
    const std::shared_ptr<vellora::Vdf> vdf = simtest::makeDefinition();
    sim.setup(String("COM"), vdf.get());
    sim.start();
    // The result is stored and asserted after the stop, so a failure does not leave the test with
    // the simulator still running.
    const bool filled = korr::testing::pumpUntil([&] { return dialog->broadcasts().count() > 0; },
                                                 std::chrono::seconds(20));
    auto* ethernet = dynamic_cast<EthernetEcuSimulator*>(sim.ethernetTransport());
    // Read while the simulator runs. If the cast yields null the port is 0, and the comparison
    // with the row's port fails.
    const std::uint16_t simPort = ethernet ? ethernet->localPort() : 0;
    // A second beacon comes 2 s after the first.
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    korr::testing::pumpUntil([&] { return std::chrono::steady_clock::now() > later; },
                             std::chrono::seconds(10));
    sim.stop();
    transport.reset();
    ASSERT_TRUE(filled);
    ASSERT_EQ(dialog->broadcasts().count(), 1);
    const EthernetBroadcast& row = dialog->broadcasts().at(0);
    EXPECT_EQ(row.fromIp, String("127.0.0.1"));
    EXPECT_EQ(row.fromPort, String(std::to_string(simPort)));
    EXPECT_FALSE(row.name.empty());
}

TEST_F(EthernetDiagnosticsDialogTest, RefreshShowsOnlyTheNewRunsOutput)
{
    dialog = new EthernetDiagnosticsDialog(nullptr, nullptr);
    dialog->commandLine = String("/bin/echo first run");
    dialog->runIpConfig();
    // The process writes in its own time, so the first text must have arrived before the refresh
    // can be shown to remove it.
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return dialog->ipConfigEdit()->GetValue().Contains("first run"); }));
    dialog->commandLine = String("/bin/echo second; rm -rf /nonexistent");
    testing::click(reinterpret_cast<wxWindow*>(dialog->refreshButton()));
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return dialog->ipConfigEdit()->GetValue().Contains("second"); }));
    const String shown(dialog->ipConfigEdit()->GetValue());
    EXPECT_FALSE(shown.Contains("first run"));
    // The arguments reach the program as they are: no shell reads them.
    EXPECT_TRUE(shown.Contains("second; rm -rf /nonexistent"));
}

TEST_F(EthernetDiagnosticsDialogTest, OutputIsCapped)
{
    dialog = new EthernetDiagnosticsDialog(nullptr, nullptr);
    // 200000 numbers with their newlines come to 1,288,895 characters, which the edit must cut
    // down to its limit.
    dialog->commandLine = String("/usr/bin/seq 1 200000");
    dialog->runIpConfig();
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        korr::Process* process = dialog->ipConfigProcess();
        // A process that does not exist yet counts as not finished, so the wait goes on.
        return process && !process->isRunning();
    }));
    // The end of the process can be noticed while its last output is still queued; handling the
    // queue first puts that text under the limit too.
    wxTheApp->ProcessPendingEvents();
    EXPECT_LE(dialog->ipConfigEdit()->GetLastPosition(),
              long(EthernetDiagnosticsDialog::kOutputLimit));
}

TEST_F(EthernetDiagnosticsDialogTest, Screenshots)
{
    for (const auto& [darkMode, percent] : {std::pair(false, 100), std::pair(true, 100),
                                            std::pair(false, 150), std::pair(true, 150)}) {
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(darkMode ? 1 : 0);
        const std::string suffix =
            std::string(darkMode ? "-dark" : "") + (percent == 150 ? "-150" : "");
        // Kept out of the fixture's `dialog`, because it is destroyed at the end of each pass.
        auto* shown = new EthernetDiagnosticsDialog(nullptr, nullptr);
        shown->Move(0, 0);
        shown->commandLine = String("/usr/sbin/ip address show lo");
        shown->runIpConfig();
        // The result is not checked: without output the pictures are still taken.
        korr::testing::pumpUntil([&] { return !shown->ipConfigEdit()->GetValue().empty(); });
        shown->onBroadcast(beacon("ECU-A", 1234, 0xC0A80001, "192.168.0.1", 37372));
        shown->onBroadcast(beacon("LOGGER  ", 42, 0xC0A80017, "192.168.0.23", 50000));
        shown->Show();
        // The text view paints on the display's frame clock.
        korr::testing::settleUntil([&] { return shown->ipConfigEdit()->IsShownOnScreen(); });
        korr::testing::settle(30);
        testing::screenshot(shown, "ethernet-diagnostics-ipconfig" + suffix + ".png");
        // Selects the second tab, which holds the list of devices.
        shown->tabs()->setSelection(1);
        korr::testing::settle(10);
        // The grid's picture as it draws it (the screen's copy may lag behind
        // the display's frame clock).
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(shown, bitmap, 24);
        bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath("ethernet-diagnostics-broadcasts" + suffix + ".png")
                .string(),
            wxBITMAP_TYPE_PNG);
        // Deleted while the scale and theme are still in force, before the next pass sets others.
        shown->Destroy();
        wxTheApp->ProcessIdle();
    }
}

} // namespace
} // namespace txcore
