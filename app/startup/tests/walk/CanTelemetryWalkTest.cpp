// The CAN telemetry of the demo unit on the real program: a fresh home that
// the demo's set-up prepares, the application object as txv4 runs it, its
// main frame connected to the built-in simulator through the tool bar's
// Connect (the first connect's safety warning accepted). The connected
// calibration holds CAN telemetry channel 1 with its two messages and CAN
// receive channel 1; the channel's setup file and DBC file are the committed
// golden files, and the setup file imported into a fresh calibration of the
// unit gives every CAN option back. The telemetry has no window yet, so the
// walk takes no pictures.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/StatusBar.h"
#include "app/mediator/EcuMediator.h"
#include "app/scripting/JSPlatform.h"
#include "app/session/Session.h"
#include "app/simulator/EcuSimulation.h"
#include "app/startup/App.h"
#include "app/startup/tests/walk/DemoHome.h"
#include "app/startup/tests/walk/InProcessDemo.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/telemetry/model/CanRxChannel.h"
#include "app/telemetry/model/CanTeleChannel.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/SplashFrame.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace cantelemetrywalk {

namespace fs = std::filesystem;
using korr::String;
using txcore::App;

fs::path sourceRoot()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path().parent_path();
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CanTelemetryWalkTest : public demowalk::InProcessDemoTest
{
protected:
    void SetUp() override
    {
        const std::string prepared = home.prepare();
        ASSERT_TRUE(prepared.empty()) << prepared;
        // The first connect's safety warning is read and accepted.
        startDemo([this](wxDialog& dialog) {
            prompts.push_back(dialog.GetTitle().ToStdString());
            return int(wxID_OK);
        });
        folder = fs::temp_directory_path() / ("can-walk-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        stopDemo();
        fs::remove_all(folder);
    }

    fs::path folder;
};

TEST_F(CanTelemetryWalkTest, TheConnectedDemoUnitsCanSetupMatchesItsGoldenFiles)
{
    clickTool("actions/connect");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            return frame->session() && frame->session()->isConnected() && frame->session()->vdf() &&
                   frame->statusBar()->commsPane()->paneState() == 2;
        },
        std::chrono::seconds(60)))
        << "prompts: " << prompts.size() << (errors.empty() ? "" : " " + errors.front());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return frame->ecu()->synchronised(); },
                                         std::chrono::seconds(30)));
    vellora::ICalibration* connected = frame->ecu()->calibration();
    ASSERT_NE(connected, nullptr);
    vellora::Vdf* vdf = connected->vdf();
    ASSERT_NE(vdf, nullptr);
    EXPECT_EQ(vdf->name(), String("DEMO16"));

    // The CAN and CAN receive lists of the connected unit.
    korr::CanTeleChannelList can;
    can.rebuild(connected);
    ASSERT_EQ(can.channelCount(), 1u);
    const korr::CanTeleChannel& channel = *can.channelAt(0);
    ASSERT_EQ(channel.messageCount(), 2u);
    EXPECT_EQ(channel.messageAt(0)->idAccessor()->id(), 0x100u);
    EXPECT_EQ(channel.messageAt(1)->byteCount(), 3u);
    EXPECT_EQ(channel.speedOption()->valueText({}), String("500 kHz"));
    korr::CANRxChannelList receive;
    receive.rebuild(connected);
    ASSERT_EQ(receive.channelCount(), 1u);
    ASSERT_EQ(receive.channelAt(0)->messageCount(), 2u);
    for (unsigned m = 0; m < 2; ++m)
        for (unsigned w = 0; w < korr::CANRxMessage::kWordCount; ++w)
            EXPECT_NE(receive.channelAt(0)->messageAt(m)->word(w), nullptr) << m << " " << w;
    EXPECT_EQ(receive.channelAt(0)->messageAt(0)->idAccessor()->id(), 0x200u);

    // The DBC file and the setup file are the committed golden files.
    const fs::path golden = sourceRoot() / "app/telemetry/model/tests/golden";
    const fs::path dbc = folder / "demo.dbc";
    ASSERT_TRUE(korr::exportCanTelemetryDbc(channel, String::fromUtf8(dbc.string())));
    EXPECT_EQ(fileText(dbc), fileText(golden / "demo-ctele1.dbc"));
    const fs::path setup = folder / "demo.cts";
    channel.exportSetup(String::fromUtf8(setup.string()));
    EXPECT_EQ(fileText(setup), fileText(golden / "demo-ctele1.cts"));

    // Imported into a fresh calibration of the unit (every byte zero), the
    // setup gives every CAN telemetry option back.
    vellora::Calibration fresh(*vdf);
    korr::CanTeleChannelList freshList;
    freshList.rebuild(&fresh);
    ASSERT_EQ(freshList.channelCount(), 1u);
    std::vector<String> missing;
    freshList.channelAt(0)->importSetup(String::fromUtf8(setup.string()), missing);
    EXPECT_TRUE(missing.empty());
    int compared = 0;
    for (int i = 0; i < vdf->optionCount(); ++i) {
        vellora::Option* option = vdf->optionAt(i);
        if (option->name().toStdString().rfind("ctele1", 0) != 0)
            continue;
        vellora::Option* copy = fresh.vdf()->findOption(option->name());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->readRaw({}, &fresh).payload(), option->readRaw({}, connected).payload())
            << option->name().toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 21);
}

} // namespace cantelemetrywalk
