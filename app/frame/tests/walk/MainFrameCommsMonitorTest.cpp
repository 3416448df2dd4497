// The comms monitor and the Ethernet diagnostics on the real frame, connected
// to the simulated ECU: the monitor opened by its command shows the
// connection's frames decoded, saves them as a capture that opens again and
// exports them as text; an XCP master logging to the same capture shows its
// commands, answers and error answers beside them; the diagnostics command
// opens its one window.
#include "app/comms_monitor/CommsLogPanel.h"
#include "app/comms_monitor/CommsMonitorPanel.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/mediator/CommsCapture.h"
#include "app/mediator/windows/EthernetDiagnosticsDialog.h"
#include "app/ports/CommsFactories.h"
#include "app/ports/PortSettings.h"
#include "core/runtime/capture/CommsCapture.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "gui/widgets/Action.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <wx/app.h>

namespace mainframecommstest {

using korr::String;
namespace gw = korr::gui::wx;

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class MainFrameCommsMonitorTest : public walkframe::SimulatedFrameTest
{
protected:
    bool run(const char* id)
    {
        gw::Action* action = frame->actions()->find(id);
        if (!action)
            return false;
        gw::ActionEventArgs args;
        args.action = action;
        action->trigger(args);
        korr::testing::pumpEvents();
        return true;
    }
};

TEST_F(MainFrameCommsMonitorTest, ShowsSavesAndExportsTheConnectionsFrames)
{
    txcore::registerMediatorViews();
    ASSERT_TRUE(connectByToolBar());
    ASSERT_TRUE(run("actions/commsMonitor"));
    txcore::CommsMonitorPanel* panel = txcore::CommsMonitorPanel::instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShownOnScreen());
    // The command again finds the same panel.
    ASSERT_TRUE(run("actions/commsMonitor"));
    EXPECT_EQ(txcore::CommsMonitorPanel::instance(), panel);
    EXPECT_EQ(panel->currentFile(), txcore::CommsCapture::instance().file());
    ASSERT_GT(panel->currentFile()->count(), 0u);

    // Decoded rows of both directions, newest last.
    panel->refresh();
    panel->rows()->SetClientSize(900, panel->rows()->lineHeight() * 200);
    panel->rows()->setFirstRow(0);
    panel->rows()->paintNow();
    bool sent = false;
    bool received = false;
    for (const std::vector<String>& row : panel->rows()->drawnRows()) {
        if (row.size() != 7 || row[4] != String("ZCP"))
            continue;
        sent = sent || (row[1] == String("TX") && !row[5].empty());
        received = received || (row[1] == String("RX") && !row[5].empty());
    }
    EXPECT_TRUE(sent);
    EXPECT_TRUE(received);

    // Saved, opened again through the property, and saved byte for byte.
    const std::filesystem::path saved = dir / "walk.qcap";
    panel->saveCaptureTo(korr::testing::pathText(saved), false);
    panel->setOpenLogFilename(korr::testing::pathText(saved));
    EXPECT_EQ(panel->openLogFilename(), korr::testing::pathText(saved));
    const std::uint32_t records = panel->currentFile()->count();
    EXPECT_GT(records, 0u);
    const std::filesystem::path again = dir / "again.qcap";
    panel->saveCaptureTo(korr::testing::pathText(again), false);
    EXPECT_EQ(fileText(again), fileText(saved));

    // The text export: a line per record with a time and its direction.
    const std::filesystem::path text = dir / "walk.txt";
    panel->saveCaptureTo(korr::testing::pathText(text), true);
    std::istringstream lines(fileText(text));
    int count = 0;
    int frames = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (line.find(" TX ") == 12 || line.find(" RX ") == 12)
            ++frames;
    EXPECT_GT(frames, 0);
    EXPECT_LE(count, int(records));
    panel->closeFile();
    EXPECT_EQ(panel->currentFile(), txcore::CommsCapture::instance().file());

    // A new connection hands the open monitor the frame's session.
    ASSERT_TRUE(run("actions/disconnect"));
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return !frame->session() || !frame->session()->isConnected(); },
        std::chrono::seconds(30)));
    panel->setSession(nullptr);
    ASSERT_TRUE(connectByToolBar());
    EXPECT_EQ(panel->session(), frame->session());
}

// An XCP master whose comms monitor is the process's capture.
class CapturingXcpClient : public vellora::test::NullCommsClient
{
public:
    std::shared_ptr<korr::CaptureSink> commsMonitor() override
    {
        return txcore::CommsCapture::instance().logger();
    }
};

// On CAN (over UDP) and on TCP and UDP alike the monitor's XCP records hold
// the packets themselves: the commands and answers are decoded, and on CAN
// the identifier has its own column.
TEST_F(MainFrameCommsMonitorTest, AnXcpMasterOnTheSameCaptureShowsBesideTheConnection)
{
    txcore::registerMediatorViews();
    ASSERT_TRUE(connectByToolBar());
    ASSERT_TRUE(run("actions/commsMonitor"));
    txcore::CommsMonitorPanel* panel = txcore::CommsMonitorPanel::instance();
    ASSERT_NE(panel, nullptr);

    struct Medium
    {
        const char* name;
        vellora::test::XcpSlaveMedium medium;
    };
    for (const Medium& m : {Medium{"CAN over UDP", vellora::test::XcpSlaveMedium::CanOverUdp},
                            Medium{"TCP", vellora::test::XcpSlaveMedium::Tcp},
                            Medium{"UDP", vellora::test::XcpSlaveMedium::Udp}}) {
        SCOPED_TRACE(m.name);
        const bool can = m.medium == vellora::test::XcpSlaveMedium::CanOverUdp;
        panel->clearCapture();
        vellora::test::XcpTestSlaveOptions options;
        options.medium = m.medium;
        vellora::test::XcpTestSlave slave(options);
        ASSERT_TRUE(slave.isRunning());
        slave.setIdentification(0, {'S', 'T', '9'}, true);
        // Every other identification is refused: error answers.
        slave.setUnknownIdentificationError(vellora::XcpError::OutOfRange);
        korr::MemorySettings store;
        const txcore::PortSettings settings(store);
        if (can) {
            settings.selectedType().setValue(korr::PortXcpCAN);
            settings.portType(L"port/xcp/can/type").setValue(korr::PortZCanUdp);
            settings.zcanudpRemoteHost().setValue(L"127.0.0.1");
            settings.integer(L"port/zcanudp/remote_port").setValue(slave.port());
        } else if (m.medium == vellora::test::XcpSlaveMedium::Tcp) {
            settings.selectedType().setValue(korr::PortXcpTCP);
            settings.xcpTcpHost().setValue(L"127.0.0.1");
            settings.integer(txcore::portkey::XcpTcpPort).setValue(slave.port());
        } else {
            settings.selectedType().setValue(korr::PortXcpUDP);
            settings.xcpUdpHost().setValue(L"127.0.0.1");
            settings.integer(txcore::portkey::XcpUdpPort).setValue(slave.port());
        }
        const std::shared_ptr<vellora::CommsFactory> factory = txcore::connectFactory(settings);
        ASSERT_NE(factory, nullptr);
        CapturingXcpClient client;
        vellora::DataListenerRegistry registry;
        std::unique_ptr<vellora::Comms> comms =
            factory->createComms(vellora::CommsOwner{&client, &registry});
        ASSERT_EQ(comms->connect(), 0u);
        const auto done = [&](vellora::RequestId id) {
            return korr::testing::pumpUntil([&] { return client.statusOf(id).has_value(); });
        };
        ASSERT_TRUE(done(client.lastId));
        ASSERT_TRUE(done(comms->identify()));
        comms->disconnect(vellora::DisconnectMode::StopAndWait);

        // The logger's writer thread appends; the monitor grows on its tick.
        std::vector<std::vector<String>> xcp;
        ASSERT_TRUE(korr::testing::pumpUntil(
            [&] {
                panel->refresh();
                const std::uint32_t count = panel->currentFile()->count();
                panel->rows()->SetClientSize(900, panel->rows()->lineHeight() * int(count + 2));
                panel->rows()->setFirstRow(0);
                panel->rows()->paintNow();
                xcp.clear();
                for (const std::vector<String>& row : panel->rows()->drawnRows())
                    if (row.size() == 7 && row[4] == String("XCP"))
                        xcp.push_back(row);
                auto has = [&](const char* direction, const char* command) {
                    for (const std::vector<String>& row : xcp)
                        if (row[1] == String(direction) && row[5] == String(command))
                            return true;
                    return false;
                };
                return has("TX", "CONNECT") && has("RX", "OK") && has("TX", "GET_ID") &&
                       has("RX", "ERR");
            },
            std::chrono::seconds(20)))
            << [&] {
                   std::set<std::string> kinds;
                   for (const std::vector<String>& row : xcp)
                       kinds.insert(row[1].toUtf8() + " " + row[5].toUtf8() + " [" +
                                    row[3].toUtf8() + "] " + row[2].toUtf8());
                   std::string shown;
                   for (const std::string& kind : kinds)
                       shown += kind + ", ";
                   return shown;
               }();
        // Each row has its time; on CAN the identifier in its own column,
        // on Ethernet none.
        for (const std::vector<String>& row : xcp) {
            EXPECT_FALSE(row[0].empty());
            if (can) {
                EXPECT_TRUE(row[2].StartsWith("0x")) << row[2].toUtf8();
            } else {
                EXPECT_TRUE(row[2].empty()) << row[2].toUtf8();
            }
        }
    }
}

TEST_F(MainFrameCommsMonitorTest, EthernetDiagnosticsCommandOpensOneWindow)
{
    ASSERT_TRUE(run("actions/ethernetDiagnostics"));
    txcore::EthernetDiagnosticsDialog* dialog = frame->ethernetDiagnostics();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(String(dialog->GetTitle()), String("Ethernet Diagnositcs"));
    ASSERT_TRUE(run("actions/ethernetDiagnostics"));
    EXPECT_EQ(frame->ethernetDiagnostics(), dialog);
    // The frame's listener fills its list.
    vellora::ZEthernetBroadcast beacon;
    beacon.name = String("SIM");
    beacon.serial = 5;
    beacon.senderAddress = String("127.0.0.1");
    frame->ethernetListener()->beaconReceived.emit(beacon);
    EXPECT_EQ(dialog->broadcasts().count(), 1);
    dialog->Close();
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return frame->ethernetDiagnostics() == nullptr;
    });
    EXPECT_EQ(frame->ethernetDiagnostics(), nullptr);
}

} // namespace mainframecommstest
