// The CAN telemetry of the demo unit on the real program: a fresh home that
// the demo's set-up prepares, the application object as txv4 runs it, its
// main frame connected to the built-in simulator through the tool bar's
// Connect (the first connect's safety warning accepted). The connected
// calibration holds CAN telemetry channel 1 with its two messages and CAN
// receive channel 1; the channel's setup file and DBC file are the committed
// golden files, and the setup file imported into a fresh calibration of the
// unit gives every CAN option back. Then Telemetry's CAN Rx Setup... shows a
// word written into the unit's receive buffer within two ticks of its
// arrival.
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
#include "app/telemetry_windows/CanRxSetup.h"
#include "app/views/CommandIds.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Label.h"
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
    return korr::testing::sourceTree();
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

    // The receive setup over the connected unit: a word the unit received
    // shows at most two ticks of the animation timer after its data came in.
    frame->showCommandWindow(txcore::cmd::canRxSetup);
    auto* rx =
        dynamic_cast<txcore::CANRxSetupDialog*>(frame->commandWindow(txcore::cmd::canRxSetup));
    ASSERT_NE(rx, nullptr);
    ASSERT_EQ(rx->view()->pageCount(), 1);
    txcore::CANRxMessagePanel* row = rx->view()->page(0)->row(0);
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->listeners().empty()) << "the shown rows watch the unit";
    const auto shown = [&] { return String(row->valueLabel()->GetLabel()).StartsWith("1A2B "); };
    // The ticks counted after the row's own slot has run at each.
    int ticks = 0;
    int shownAt = -1;
    const korr::SignalConnectionTemporary counting =
        korr::gui::wx::AnimTimer::shared()->connect([&] {
            ++ticks;
            if (shownAt < 0 && shown())
                shownAt = ticks;
        });
    // A listener of its own on the word tells when the new bytes came in.
    struct Arrival
    {
        int* ticks;
        int at = -1;
        void received(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t)
        {
            if (at < 0 && record.data && record.size >= 2 && record.data[0] == 0x2B &&
                record.data[1] == 0x1A)
                at = *ticks;
        }
    } arrival{&ticks};
    vellora::DataListener watch;
    watch.callback = vellora::DataListenerCallback::of<Arrival, &Arrival::received>(&arrival);
    watch.address = 0x6020;
    watch.size = 2;
    watch.serial = 99;
    ASSERT_TRUE(frame->ecu()->addDataListener(watch));
    frame->ecu()->commsApi().dataListenersChanged();
    const std::uint8_t word[2] = {0x2B, 0x1A};
    EcuSimulation::instance(EcuSimulation::Mode::Serial)->writeMemory(0x6020, 0, word, 2);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return arrival.at >= 0 && shownAt >= 0; },
                                         std::chrono::seconds(60)))
        << "the receive row shows \"" << row->valueLabel()->GetLabel().ToStdString() << "\"";
    EXPECT_LE(shownAt - arrival.at, 2) << "ticks from the data to the row";
    frame->ecu()->removeDataListener(watch);
    rx->Destroy();
}

} // namespace cantelemetrywalk
