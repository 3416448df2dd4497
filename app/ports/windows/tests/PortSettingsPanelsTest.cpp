// The XCP port panels and the port selection dialog on a real display (a
// virtual one in CI), against a settings store in a temporary folder.
#include "app/ports/windows/PortSelectionDialog.h"
#include "gui/portsettings/XcpCanSettingsPanel.h"
#include "gui/portsettings/XcpTcpSettingsPanel.h"
#include "gui/portsettings/XcpUdpSettingsPanel.h"
#include "gui/portsettings/tests/FolderSettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/AppMessageBox.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>

namespace {

using portsettingstest::FolderSettings;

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
    return std::filesystem::path(A2L_TEST_DATA) / name;
}

class PortPanels : public ::testing::Test
{
protected:
    PortPanels() { frame = new wxFrame(nullptr, wxID_ANY, "ports"); }
    ~PortPanels() override { frame->Destroy(); }

    txcore::A2lFileChooser choose(const std::filesystem::path& path)
    {
        return [path](const korr::String&) -> std::optional<korr::String> {
            return korr::String::fromUtf8(path.string());
        };
    }

    // The Basic page of the dialog draws the toolkit's images.
    korr::gui::wx::ProgramGraphicsScope graphics;
    // No test may wait on a message box.
    korr::gui::wx::SilentModeScope silent;
    korr::testing::TempDir dir;
    FolderSettings settings{korr::String::fromUtf8((dir / "user_settings.xml").string())};
    FixedPorts ports;
    wxFrame* frame;
};

TEST_F(PortPanels, CanPanelShowsTheSettingsAndMarksChanges)
{
    settings.setValue(L"port/xcp/can/host_id", 0x7E0);
    auto* panel = new txcore::XcpCanSettingsPanel(frame, settings, ports);
    panel->loadSettings();
    EXPECT_EQ(panel->portChoice()->GetCount(), 5u);
    EXPECT_EQ(panel->hostIdEdit()->GetValue(), "0x7E0");
    EXPECT_EQ(panel->clientIdEdit()->GetValue(), "0x300");
    EXPECT_EQ(panel->broadcastIdEdit()->GetValue(), "0x100");
    EXPECT_EQ(panel->bitRateChoice()->GetStringSelection(), "500000");
    EXPECT_FALSE(panel->isModified());
    EXPECT_EQ(panel->incrementalIdsBox()->GetToolTipText(),
              "When writing data to ECU, each block can be assigned incremental CAN ID (if "
              "supported by ECU)");

    panel->hostIdEdit()->SetValue("0x600"); // as typed: an event
    EXPECT_TRUE(panel->isModified());
    panel->portChoice()->SetSelection(3);
    wxCommandEvent changed(wxEVT_CHOICE, panel->portChoice()->GetId());
    changed.SetInt(3);
    panel->portChoice()->GetEventHandler()->ProcessEvent(changed);
    EXPECT_TRUE(panel->canOverUdpShown());
    for (int kind : {0, 1, 2, 4}) {
        panel->portChoice()->SetSelection(kind);
        panel->portChoice()->GetEventHandler()->ProcessEvent(changed);
        EXPECT_FALSE(panel->canOverUdpShown()) << kind;
    }
    panel->saveSettings();
    EXPECT_EQ(settings.value(L"port/xcp/can/host_id").toInt(), 0x600);
    EXPECT_EQ(settings.value(L"port/xcp/can/type").toString(), korr::String(L"VectorCAN"));
    EXPECT_EQ(settings.value(L"port/xcp/can/vector_id").toInt(), 2);
    EXPECT_EQ(settings.value(L"port/selected_name").toString(),
              korr::String(L"XCP Over CAN: Vector 2"));
    EXPECT_FALSE(panel->isModified());
}

TEST_F(PortPanels, CanPanelFillsFromA2lAndResets)
{
    auto* panel = new txcore::XcpCanSettingsPanel(frame, settings, ports);
    panel->loadSettings();
    panel->setFileChooser(choose(a2lData("xcp_can.a2l")));
    panel->loadFromA2l();
    EXPECT_EQ(panel->hostIdEdit()->GetValue(), "0x7E0");
    EXPECT_EQ(panel->clientIdEdit()->GetValue(), "0x7E8");
    EXPECT_EQ(panel->broadcastIdEdit()->GetValue(), "0x100");
    EXPECT_EQ(panel->bitRateChoice()->GetStringSelection(), "500000");
    EXPECT_TRUE(panel->isModified());
    // Nothing reached the settings yet.
    EXPECT_TRUE(settings.value(L"port/xcp/can/host_id").isEmpty());

    panel->resetToDefaults();
    EXPECT_EQ(panel->hostIdEdit()->GetValue(), "0x200");
    EXPECT_EQ(panel->clientIdEdit()->GetValue(), "0x300");
}

TEST_F(PortPanels, A2lErrorsGoToTheErrorBox)
{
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
    EXPECT_EQ(tcp->hostEdit()->GetValue(), "");
    tcp->hostEdit()->SetValue("ecu.local");
    tcp->blockModeBox()->SetValue(true);
    tcp->saveSettings();
    EXPECT_EQ(settings.value(L"port/selected_type").toString(), korr::String(L"XcpTCP"));
    EXPECT_EQ(settings.value(L"port/selected_name").toString(),
              korr::String(L"XCP Over TCP: ecu.local:5555"));

    auto* udp = new txcore::XcpUdpSettingsPanel(frame, settings);
    udp->loadSettings();
    EXPECT_FALSE(udp->blockModeBox()->GetValue());
    udp->setFileChooser(choose(a2lData("xcp_udp.a2l")));
    udp->loadFromA2l();
    EXPECT_EQ(udp->hostEdit()->GetValue(), "ecu.local");
    udp->resetToDefaults();
    EXPECT_EQ(udp->hostEdit()->GetValue(), "");
    EXPECT_EQ(udp->portEdit()->GetValue(), 0);

    auto* reopened = new txcore::XcpTcpSettingsPanel(frame, settings);
    reopened->loadSettings();
    EXPECT_TRUE(reopened->blockModeBox()->GetValue());
}

TEST_F(PortPanels, SelectPortDialog)
{
    settings.setValue(L"port/selected_type", korr::String(L"XcpUDP"));
    settings.setValue(L"port/show_basic", false);
    txcore::PortPanelOptions options;
    options.discovery.bindAddress = "127.0.0.1";
    options.discovery.port = 0;
    {
        txcore::PortSelectionDialog dialog(frame, &settings, options);
        // The stored port's page is shown and loaded.
        txcore::PortSettingsPanel& panel = *dialog.settingsPanel();
        ASSERT_EQ(panel.currentSettingsPanel(), panel.xcpUdpPanel());
        panel.xcpUdpPanel()->hostEdit()->SetValue("10.0.0.9");
        dialog.SetSize(wxSize(640, 520));
        dialog.accept();
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
    EXPECT_EQ(settings.value(L"port/xcp/udp/host").toString(), korr::String(L"10.0.0.9"));
    EXPECT_EQ(settings.value(L"port/selected_type").toString(), korr::String(L"XcpUDP"));
    const std::string geometry =
        settings.value(L"PortSelectionDialog/geometry").toString().toUtf8();
    EXPECT_NE(geometry.find(",640,520"), std::string::npos) << geometry;
    // The settings file was written on OK.
    EXPECT_TRUE(std::filesystem::exists(dir / "user_settings.xml"));

    txcore::PortSelectionDialog again(frame, &settings, options);
    EXPECT_EQ(again.GetSize(), wxSize(640, 520));
}

} // namespace
