// The XCP port panels and the port selection dialog on a real display (a
// virtual one in CI), against a settings store in a temporary folder.
#include "app/ports/testsupport/FolderSettings.h"
#include "app/ports/windows/PortSelectionDialog.h"
#include "app/ports/windows/XcpCanSettingsPanel.h"
#include "app/ports/windows/XcpTcpSettingsPanel.h"
#include "app/ports/windows/XcpUdpSettingsPanel.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/CanIdEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/UIntEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using portsettingstest::FolderSettings;

// The row order matters to the tests: row 3 is the one entry of type 12, the kind that shows the
// CAN-over-UDP section, and row 4 is saved as VectorCAN with vector_id 2. The list is the same on
// each call, so reading it again never moves a row.
class FixedPorts : public txcore::ICanPortSource
{
public:
    std::vector<txcore::CanPortEntry> canPorts() override
    {
        return {{L"PCAN-USB 1", 6, 1},
                {L"PellmarCAN 0", 8, 0},
                {L"Kvaser Leaf 0", 11, 0},
                {L"zCAN UDP", 12, 0},
                {L"Vector 2", 15, 2}};
    }
};

// The A2L files of the reader's tests.
std::filesystem::path a2lData(const std::string& name)
{
    // Test data is looked up in the build tree, so the result does not depend on the working
    // directory.
    return std::filesystem::path(korr::testing::inBuildTree(A2L_TEST_DATA)) / name;
}

// Panels are created with new as children of the frame and are not deleted by the tests: wx
// deletes child windows together with their parent. The settings start out empty for each test, so
// a value that a test did not store itself is a default.
class PortPanels : public ::testing::Test
{
protected:
    PortPanels() { frame = new wxFrame(nullptr, wxID_ANY, "ports"); }
    ~PortPanels() override { frame->Destroy(); }

    // Stands in for the file dialog: whatever the panel passes in, the answer is the given path.
    txcore::A2lFileChooser choose(const std::filesystem::path& path)
    {
        // The path is captured by value, because the panel keeps the chooser after the caller's
        // temporary path is gone.
        return [path](const korr::String&) -> std::optional<korr::String> {
            return korr::String::fromUtf8(path.string());
        };
    }

    // No test may wait on a message box.
    korr::gui::wx::SilentModeScope silent;
    // The CAN identifier edits and the dialog's Basic page draw the
    // toolkit's images.
    korr::gui::wx::ProgramGraphicsScope graphics;
    // Must stay declared before settings, whose file path is built from it. Members are destroyed
    // in reverse order, so the settings object also goes before its folder.
    korr::testing::TempDir dir;
    FolderSettings settings{korr::String::fromUtf8((dir / "user_settings.xml").string())};
    FixedPorts ports;
    wxFrame* frame;
};

// Only the host identifier is stored beforehand, so 0x300, 0x100 and 500000 below are the panel's
// defaults.
TEST_F(PortPanels, CanPanelShowsTheSettingsAndMarksChanges)
{
    settings.setValue(L"port/xcp/can/host_id", 0x7E0);
    auto* panel = new txcore::XcpCanSettingsPanel(frame, settings, ports);
    int changes = 0;
    // Connected before the load, so that the count of 0 further down shows that filling the
    // controls from the settings is not reported as a change.
    panel->changed.connect([&] { ++changes; });
    panel->loadSettings();
    EXPECT_EQ(panel->channels().count(), 5);
    EXPECT_EQ(panel->hostIdEdit()->id(), 0x7E0u);
    EXPECT_EQ(panel->hostIdEdit()->field()->text(), korr::String(L"0x7E0"));
    EXPECT_EQ(panel->clientIdEdit()->id(), 0x300u);
    EXPECT_EQ(panel->broadcastIdEdit()->id(), 0x100u);
    EXPECT_EQ(panel->bitRateList()->currentValue(), 500000u);
    EXPECT_FALSE(panel->isModified());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(panel->blockModeBox()->GetToolTipText(),
              "Can increase speed of reading calibration data in some cases (depending upon "
              "ECU).");
    EXPECT_EQ(panel->incrementalIdsBox()->GetToolTipText(),
              "When writing data to ECU, each block can be assigned incremental CAN ID (if "
              "supported by ECU)");

    panel->hostIdEdit()->onText(L"0x600"); // as typed and committed
    EXPECT_TRUE(panel->isModified());
    EXPECT_EQ(changes, 1);
    panel->portList()->setCurrentIndex(panel->channels().index(3, 0));
    EXPECT_TRUE(panel->canOverUdpShown());
    // The loop must end on row 4: the description and the saved keys checked below belong to that
    // channel.
    for (int row : {0, 1, 2, 4}) {
        panel->portList()->setCurrentIndex(panel->channels().index(row, 0));
        EXPECT_FALSE(panel->canOverUdpShown()) << row;
    }
    // One change for the typed identifier, one for row 3 and four for the loop: 1 + 1 + 4 = 6.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(panel->description(), korr::String(L"XCP Over CAN: Vector 2"));
    panel->saveSettings();
    EXPECT_EQ(settings.value(L"port/xcp/can/host_id").toInt(), 0x600);
    EXPECT_EQ(settings.value(L"port/xcp/can/type").toString(), korr::String(L"VectorCAN"));
    EXPECT_EQ(settings.value(L"port/xcp/can/vector_id").toInt(), 2);
    EXPECT_EQ(settings.value(L"port/selected_name").toString(),
              korr::String(L"XCP Over CAN: Vector 2"));
    // Saving makes the current values the unmodified state again.
    EXPECT_FALSE(panel->isModified());
}

TEST_F(PortPanels, CanPanelFillsFromA2lAndResets)
{
    auto* panel = new txcore::XcpCanSettingsPanel(frame, settings, ports);
    panel->loadSettings();
    panel->setFileChooser(choose(a2lData("xcp_can.a2l")));
    panel->loadFromA2l();
    EXPECT_EQ(panel->hostIdEdit()->id(), 0x7E0u);
    EXPECT_EQ(panel->clientIdEdit()->id(), 0x7E8u);
    EXPECT_EQ(panel->broadcastIdEdit()->id(), 0x100u);
    EXPECT_EQ(panel->bitRateList()->currentValue(), 500000u);
    // Values taken from a file count as an edit, the same as typed ones, and stay in the controls
    // until saveSettings.
    EXPECT_TRUE(panel->isModified());
    // Nothing reached the settings yet.
    EXPECT_TRUE(settings.value(L"port/xcp/can/host_id").isEmpty());

    panel->resetToDefaults();
    // The file's 0x7E0 and 0x7E8 give way to the defaults 0x200 and 0x300.
    EXPECT_EQ(panel->hostIdEdit()->id(), 0x200u);
    EXPECT_EQ(panel->clientIdEdit()->id(), 0x300u);
}

namespace {

// CAN channels a test changes between loads.
class ChangingPorts : public txcore::ICanPortSource
{
public:
    std::vector<txcore::CanPortEntry> canPorts() override
    {
        // Counts the calls, so a test can tell whether the panel asked for the channels again or
        // used what it had.
        ++reads;
        // Returned as a copy: a test may edit list freely, and the panel learns of it only at its
        // next canPorts() call.
        return list;
    }
    std::vector<txcore::CanPortEntry> list;
    int reads = 0;
};

} // namespace

TEST_F(PortPanels, CanPanelChannelChangeKeepsTheNearestRate)
{
    ChangingPorts channels;
    channels.list = {{L"PCAN-USB 1", 6, 0x51}, {L"Leaf", 11, 0}, {L"CAN over UDP", 12, 0}};
    // The type and the id together pick the channel: PCAN with 0x51 matches the entry {6, 0x51} in
    // row 0. All three keys must be stored before loadSettings reads them.
    settings.setValue(L"port/xcp/can/type", korr::String(L"PCAN"));
    settings.setValue(L"port/xcp/can/pcan_id", 0x51);
    settings.setValue(L"port/xcp/can/bitrate", 800000);
    auto* panel = new txcore::XcpCanSettingsPanel(frame, settings, channels);
    panel->loadSettings();
    EXPECT_EQ(panel->portList()->currentIndex().row(), 0);
    EXPECT_EQ(panel->bitRateList()->count(), 14);
    EXPECT_EQ(panel->bitRateList()->currentValue(), 800000u);

    // Kvaser's table has no 800000: 1000000 is nearer than 500000.
    panel->portList()->setCurrentIndex(panel->channels().index(1, 0));
    EXPECT_EQ(panel->bitRateList()->count(), 9);
    // From 800000 it is 200000 up to 1000000 but 300000 down to 500000.
    EXPECT_EQ(panel->bitRateList()->currentValue(), 1000000u);
    EXPECT_FALSE(panel->canOverUdpShown());

    // CAN over UDP: both tables, the section with its keys.
    settings.setValue(L"port/zcanudp/remote_host", korr::String(L"10.1.1.1"));
    panel->portList()->setCurrentIndex(panel->channels().index(2, 0));
    // Fewer than 14 + 9 = 23, since a rate found in both tables is listed once.
    EXPECT_EQ(panel->bitRateList()->count(), 16);
    EXPECT_TRUE(panel->canOverUdpShown());
    EXPECT_EQ(panel->remotePortEdit()->value(), 26384u);
    panel->remoteHostEdit()->setText(L"ecu.lan");
    panel->localPortEdit()->setValue(4000);
    panel->saveSettings();
    EXPECT_EQ(settings.value(L"port/xcp/can/type").toString(), korr::String(L"zCAN_UDP"));
    // The rate that replaced 800000 is kept through the second channel change and is what gets
    // saved; the panel does not go back to the stored 800000.
    EXPECT_EQ(settings.value(L"port/xcp/can/bitrate").toInt(), 1000000);
    EXPECT_EQ(settings.value(L"port/zcanudp/remote_host").toString(), korr::String(L"ecu.lan"));
    EXPECT_EQ(settings.value(L"port/zcanudp/local_port").toInt(), 4000);

    // Reset on a CAN-over-UDP channel also resets the section.
    panel->blockModeBox()->SetValue(true);
    panel->resetToDefaults();
    // Reset goes to the built-in default, not to the "ecu.lan" saved a moment ago.
    EXPECT_EQ(panel->remoteHostEdit()->text(), korr::String(L"localhost"));
    EXPECT_EQ(panel->localPortEdit()->value(), 0u);
    EXPECT_EQ(panel->bitRateList()->currentValue(), 500000u);
    // Block mode is outside the reset: the box ticked just before it stays ticked.
    EXPECT_TRUE(panel->blockModeBox()->GetValue());
}

// The first loadSettings fills the controls; a later one refreshes the channel list but keeps
// unsaved edits, here 0x7E1 and the ticked box.
TEST_F(PortPanels, CanPanelLaterLoadsOnlyReadTheChannelsAgain)
{
    ChangingPorts channels;
    channels.list = {{L"Leaf", 11, 0}, {L"CAN over UDP", 12, 0}};
    auto* panel = new txcore::XcpCanSettingsPanel(frame, settings, channels);
    int changes = 0;
    panel->changed.connect([&] { ++changes; });
    panel->loadSettings();
    panel->portList()->setCurrentIndex(panel->channels().index(0, 0));
    panel->hostIdEdit()->onText(L"0x7E1");

    // The incremental identifiers box keeps its key and reports its change.
    changes = 0;
    // SetValue on a wxCheckBox sends no event, so the click's event is built by hand below.
    // ProcessEvent runs the handlers before it returns, which lets the count be checked right
    // after.
    panel->incrementalIdsBox()->SetValue(true);
    wxCommandEvent toggled(wxEVT_CHECKBOX, panel->incrementalIdsBox()->GetId());
    toggled.SetEventObject(panel->incrementalIdsBox());
    toggled.SetInt(1);
    panel->incrementalIdsBox()->GetEventHandler()->ProcessEvent(toggled);
    EXPECT_EQ(changes, 1);

    channels.list = {{L"Leaf 2", 11, 1}, {L"Leaf", 11, 0}, {L"CAN over UDP", 12, 0}};
    panel->loadSettings();
    EXPECT_EQ(panel->channels().count(), 3);
    // The selection follows the channel's type and id, not its row: {11, 0} was row 0 and is now
    // row 1 behind "Leaf 2".
    EXPECT_EQ(panel->portList()->currentIndex().row(), 1);
    EXPECT_EQ(panel->hostIdEdit()->id(), 0x7E1u);
    EXPECT_TRUE(panel->incrementalIdsBox()->GetValue());
    // Moving the selection along with its channel is not reported, as the chosen channel is still
    // the same.
    EXPECT_EQ(changes, 1);

    // A channel plugged in after the last read is found by reading again.
    channels.list.insert(channels.list.begin(), {L"PCAN-USB 2", 6, 0x52});
    const int reads = channels.reads;
    // The name is left empty, so the match rests on type 6 and id 0x52. The panel's list lacks
    // that pair, which makes it read the channels once more.
    panel->selectCanPort({L"", 6, 0x52});
    EXPECT_EQ(channels.reads, reads + 1);
    EXPECT_EQ(panel->portList()->currentIndex().row(), 0);
    EXPECT_EQ(panel->bitRateList()->count(), 14);
    panel->saveSettings();
    EXPECT_EQ(settings.value(L"port/xcp/can/pcan_id").toInt(), 0x52);
    EXPECT_TRUE(settings.value(L"port/xcp/can/block_mode_incremental_can_id").toBool());
}

// A channel chosen by code after the channels were read again lands on the
// row chosen before: the bit rates and the CAN-over-UDP section still follow
// the channel, not the row.
TEST_F(PortPanels, CanPanelChoiceOfAChannelAtTheSameRowFollowsItsKind)
{
    using Entries = std::vector<txcore::CanPortEntry>;
    // In each case the chosen channel is missing from before and stands at row picked in after.
    // The row number therefore stays the same while the channel behind it changes, and a check of
    // the row alone would miss the change.
    struct Case
    {
        const char* what;
        Entries before;
        int picked;
        Entries after;
        txcore::CanPortEntry chosen;
        // Length of the rate table of the chosen channel, not of the one picked first: in the
        // second case 9 for the Kvaser channel, where CAN over UDP had 16.
        int rates;
        bool udpShown;
    };
    const Case cases[] = {
        {"a PCAN adapter plugged in before the Kvaser one",
         {{L"Leaf", 11, 0}, {L"CAN over UDP", 12, 0}},
         0,
         {{L"PCAN-USB", 6, 0x52}, {L"Leaf", 11, 0}, {L"CAN over UDP", 12, 0}},
         {L"", 6, 0x52},
         14,
         false},
        {"a Kvaser channel in place of CAN over UDP",
         {{L"CAN over UDP", 12, 0}, {L"Leaf", 11, 0}},
         0,
         {{L"Leaf 2", 11, 1}, {L"CAN over UDP", 12, 0}, {L"Leaf", 11, 0}},
         {L"", 11, 1},
         9,
         false},
        {"as many channels as before, one of them another",
         {{L"PCAN-USB", 6, 1}, {L"Leaf", 11, 0}},
         0,
         {{L"Vector 2", 15, 2}, {L"Leaf", 11, 0}},
         {L"", 15, 2},
         16,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChangingPorts channels;
        channels.list = c.before;
        // The cases share the settings, but none of them saves, so each starts from the same
        // stored values.
        auto* panel = new txcore::XcpCanSettingsPanel(frame, settings, channels);
        panel->loadSettings();
        panel->portList()->setCurrentIndex(panel->channels().index(c.picked, 0));
        int changes = 0;
        // Connected after the first choice, so only what selectCanPort causes is counted.
        panel->changed.connect([&] { ++changes; });
        channels.list = c.after;
        panel->selectCanPort(c.chosen);
        // The checks below compare with after[picked], so they mean something only if the
        // selection is on that row.
        ASSERT_EQ(panel->portList()->currentIndex().row(), c.picked);
        // The name comes from the list read again, as the chosen entry itself carries an empty
        // one.
        EXPECT_EQ(panel->portList()->text(), c.after[c.picked].name);
        EXPECT_EQ(panel->description(), korr::String(L"XCP Over CAN: ") + c.after[c.picked].name);
        EXPECT_EQ(panel->bitRateList()->count(), c.rates);
        EXPECT_EQ(panel->canOverUdpShown(), c.udpShown);
        EXPECT_EQ(changes, 1);
        // The same channel again is no change.
        panel->selectCanPort(c.chosen);
        EXPECT_EQ(changes, 1);
        // A child window is deleted at once by Destroy, so the panel is gone before the channels
        // it was built on leave scope at the end of this pass.
        panel->Destroy();
    }
}

// "Load from A2L" takes the file's bit rate only when the channel's table
// offers it; else the rate chosen so far stays (and is what is saved).
TEST_F(PortPanels, CanPanelTakesTheA2lRateOnlyFromTheTable)
{
    std::ifstream in(a2lData("xcp_can.a2l"));
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named text.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string slave = "CAN_ID_SLAVE 0x7E8";
    // Checked first because the insert position is computed from find(), and npos plus the length
    // would not be a valid place.
    ASSERT_NE(text.find(slave), std::string::npos);
    text.insert(text.find(slave) + slave.size(), "\n        BAUDRATE 83333");
    const auto file = dir / "rate.a2l";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the panel reads it.
    std::ofstream(file) << text;

    ChangingPorts channels;
    channels.list = {{L"PCAN-USB 1", 6, 0x51}, {L"Leaf", 11, 0}};
    settings.setValue(L"port/xcp/can/type", korr::String(L"KvaserCAN"));
    settings.setValue(L"port/xcp/can/kvaser_id", 0);
    settings.setValue(L"port/xcp/can/bitrate", 250000);
    auto* panel = new txcore::XcpCanSettingsPanel(frame, settings, channels);
    panel->loadSettings();
    panel->setFileChooser(choose(file));
    ASSERT_EQ(panel->portList()->currentIndex().row(), 1);

    // Kvaser's table has no 83333 (its 83000 is not the file's rate).
    panel->loadFromA2l();
    // A refused rate does not stop the rest: the identifiers are still taken from the file.
    EXPECT_EQ(panel->clientIdEdit()->id(), 0x7E8u);
    EXPECT_EQ(panel->bitRateList()->currentValue(), 250000u);
    panel->saveSettings();
    EXPECT_EQ(settings.value(L"port/xcp/can/bitrate").toInt(), 250000);

    panel->portList()->setCurrentIndex(panel->channels().index(0, 0));
    panel->loadFromA2l();
    // The same file on the PCAN channel: its table has 83333, so the rate is now taken.
    EXPECT_EQ(panel->bitRateList()->currentValue(), 83333u);
    panel->saveSettings();
    EXPECT_EQ(settings.value(L"port/xcp/can/bitrate").toInt(), 83333);
}

TEST_F(PortPanels, A2lErrorsGoToTheErrorBox)
{
    // The last message is not tied to a panel, so text left by an earlier test has to be cleared
    // first.
    korr::gui::wx::clearLastMessage();
    auto* panel = new txcore::XcpTcpSettingsPanel(frame, settings);
    panel->loadSettings();
    panel->setFileChooser(choose(a2lData("xcp_can.a2l")));
    panel->loadFromA2l();
    EXPECT_EQ(korr::gui::wx::lastMessage(), korr::String(L"XCP_ON_TCP_IP information not found"));
    panel->setFileChooser(choose(a2lData("mismatch.a2l")));
    panel->loadFromA2l();
    EXPECT_NE(korr::gui::wx::lastMessage().toUtf8().find("End of block mismatch"),
              std::string::npos);
    // Neither failed load touched the controls: the port is still 0 and there is nothing to save.
    EXPECT_FALSE(panel->isModified());
    EXPECT_EQ(panel->portEdit()->GetValue(), 0);
}

TEST_F(PortPanels, TcpAndUdpPanels)
{
    auto* tcp = new txcore::XcpTcpSettingsPanel(frame, settings);
    tcp->loadSettings();
    EXPECT_EQ(tcp->blockModeBox()->GetToolTipText(),
              "Can increase speed of reading calibration data in some cases (depending upon "
              "ECU).");
    tcp->setFileChooser(choose(a2lData("xcp_tcp.a2l")));
    tcp->loadFromA2l();
    EXPECT_EQ(tcp->portEdit()->GetValue(), 5555);
    // This file supplies the port but no host, so the host is typed in before saving.
    EXPECT_EQ(tcp->hostEdit()->GetValue(), "");
    tcp->hostEdit()->SetValue("ecu.local");
    tcp->blockModeBox()->SetValue(true);
    tcp->saveSettings();
    EXPECT_EQ(settings.value(L"port/selected_type").toString(), korr::String(L"XcpTCP"));
    EXPECT_EQ(settings.value(L"port/selected_name").toString(),
              korr::String(L"XCP Over TCP: ecu.local:5555"));

    auto* udp = new txcore::XcpUdpSettingsPanel(frame, settings);
    udp->loadSettings();
    // Block mode is kept per protocol: the TCP panel has just saved it as on, and the UDP panel
    // still loads it as off.
    EXPECT_FALSE(udp->blockModeBox()->GetValue());
    udp->setFileChooser(choose(a2lData("xcp_udp.a2l")));
    udp->loadFromA2l();
    EXPECT_EQ(udp->hostEdit()->GetValue(), "ecu.local");
    udp->resetToDefaults();
    EXPECT_EQ(udp->hostEdit()->GetValue(), "");
    EXPECT_EQ(udp->portEdit()->GetValue(), 0);

    // A new panel on the same settings shows that the box was really saved, not just left ticked
    // in the first panel.
    auto* reopened = new txcore::XcpTcpSettingsPanel(frame, settings);
    reopened->loadSettings();
    EXPECT_TRUE(reopened->blockModeBox()->GetValue());
}

TEST_F(PortPanels, SelectPortDialog)
{
    // Stored before the dialog is built, since the type decides which page it opens on.
    settings.setValue(L"port/selected_type", korr::String(L"XcpUDP"));
    settings.setValue(L"port/show_basic", false);
    txcore::PortPanelOptions options;
    // The loopback address keeps discovery off the outside network.
    options.discovery.bindAddress = "127.0.0.1";
    options.discovery.port = 0;
    {
        // The inner block ends the first dialog before its settings are checked and before a
        // second one opens on them.
        txcore::PortSelectionDialog dialog(frame, &settings, options);
        // The stored port's page is shown and loaded.
        txcore::PortSettingsPanel& panel = *dialog.settingsPanel();
        ASSERT_EQ(panel.currentSettingsPanel(), panel.xcpUdpPanel());
        panel.xcpUdpPanel()->hostEdit()->SetValue("10.0.0.9");
        dialog.SetSize(wxSize(640, 520));
        // Called directly, without showing the dialog modally, so nothing waits for a click.
        dialog.accept();
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
    EXPECT_EQ(settings.value(L"port/xcp/udp/host").toString(), korr::String(L"10.0.0.9"));
    EXPECT_EQ(settings.value(L"port/selected_type").toString(), korr::String(L"XcpUDP"));
    const std::string geometry =
        settings.value(L"PortSelectionDialog/geometry").toString().toUtf8();
    // Only the size at the end is compared; the values before it are left open.
    EXPECT_NE(geometry.find(",640,520"), std::string::npos) << geometry;
    // The settings file was written on OK.
    EXPECT_TRUE(std::filesystem::exists(dir / "user_settings.xml"));

    txcore::PortSelectionDialog again(frame, &settings, options);
    // No size is set on this dialog, so 640 by 520 can come only from the stored geometry.
    EXPECT_EQ(again.GetSize(), wxSize(640, 520));
}

} // namespace
