// The ECU commands of a real main frame connected to the in-process
// simulator: File > Calibration Name... names the calibration, EC&U > Set
// Password... and Clear Password... set and clear the unit's password under
// their progress dialogs, and the tool bar's measurement-rate button changes
// the interval the comms run at, down to no limit.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/logging/windows/LogDownloadDialog.h"
#include "app/mediator/windows/CalNameDialog.h"
#include "app/mediator/windows/EcuPasswordDialog.h"
#include "app/mediator/windows/MeasurementRateButton.h"
#include "app/mediator/windows/MeasurementRateDialog.h"
#include "app/mediator/windows/OutputConfigDialog.h"
#include "app/session/Session.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/Var.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/SpinBoxDouble.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/menu.h>

namespace mainframeecucommandstest {

using korr::String;
namespace gw = korr::gui::wx;

constexpr std::uint32_t kNameAddress = simtest::kCalStart + 0xC0;
constexpr std::uint32_t kOutputsAddress = simtest::kCalStart + 0xE0;
const char* const kNewPassword = "WALK01";

class MainFrameEcuCommandsTest : public walkframe::SimulatedFrameTest
{
protected:
    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        unit->calibrationNameAddress = kNameAddress;
        unit->calibrationNameSize = 16;
        // Two outputs; the idle output's option holds 2, so uses pin 1.
        const struct
        {
            const char* name;
            std::uint8_t value;
            int type;
        } options[] = {{"Idle Output", 2, 11}, {"Out1 Alt", 1, 11}, {"Out2 Alt", 0, 11}};
        std::uint32_t address = kOutputsAddress;
        for (const auto& o : options) {
            vellora::Option* option = unit->createOption();
            option->setName(o.name);
            option->setDataType(o.type);
            option->setAddress(address, 1);
            pokes.emplace_back(address, simtest::Bytes{o.value});
            ++address;
        }
        unit->addSystemConstant(
            {String("pin_config"),
             String("<pin_config><outputs><alt_func/><pins><pin base=\"Out1\" name=\"Fan\" "
                    "pin=\"0\"/><pin base=\"Out2\" name=\"Pump\" pin=\"1\"/></pins><options>"
                    "<option name=\"Idle Output\"/></options></outputs><functions/>"
                    "</pin_config>")});
    }
    // The dialogs answer as the test says; every other one with OK.
    void answerDialogs()
    {
        runner.emplace([this](wxDialog& dialog) {
            titles.push_back(dialog.GetTitle().utf8_string());
            if (auto* password = dynamic_cast<txcore::EcuPasswordDialog*>(&dialog)) {
                const String typed(password->confirmEdit() ? kNewPassword : simtest::kPassword);
                password->passwordEdit()->SetValue(typed);
                if (password->confirmEdit())
                    password->confirmEdit()->SetValue(typed);
                press(password->okButton());
                return password->GetReturnCode();
            }
            if (auto* name = dynamic_cast<txcore::CalNameDialog*>(&dialog)) {
                name->nameEdit()->SetValue(String("Walk Name"));
                press(name->okButton());
                return name->GetReturnCode();
            }
            return int(wxID_OK);
        });
    }
    static void press(wxWindow* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    // Chooses the command's item in the menu as a click does.
    void choose(const char* menuLabel, const char* id)
    {
        wxMenu* menu = menuLabelled(menuLabel);
        ASSERT_NE(menu, nullptr) << menuLabel;
        gw::Action* action = frame->actions()->find(id);
        ASSERT_NE(action, nullptr) << id;
        wxMenuItem* item = menu->FindItem(action->id());
        ASSERT_NE(item, nullptr) << id << " is not in " << menuLabel;
        ASSERT_TRUE(enabledSoon(id)) << id << " is disabled";
        menu->SendEvent(action->id());
    }
    // The unit's password characters.
    std::string unitPassword()
    {
        const simtest::Bytes bytes = unitBytes(simtest::kPasswordAddress, 6);
        return std::string(bytes.begin(), bytes.end());
    }
    // The mediator's progress dialogs have all finished.
    bool requestsDone()
    {
        return korr::testing::pumpUntil(
            [&] {
                wxTheApp->ProcessIdle();
                return frame->mediator()->activeTransactionCount() == 0 &&
                       frame->ecu()->commsApi().isReady();
            },
            std::chrono::seconds(30));
    }

    std::vector<std::string> titles;
};

TEST_F(MainFrameEcuCommandsTest, NamesTheCalibrationSetsAndClearsThePasswordAndChangesTheRate)
{
    answerDialogs();
    ASSERT_TRUE(connectByToolBar());

    // File > Calibration Name... The definition file keeps the name's
    // length but not its address: the loaded definitions (the ECU's and its
    // calibration's copy) are given it here.
    frame->ecu()->vdf()->calibrationNameAddress = kNameAddress;
    auto* calibration = dynamic_cast<vellora::Calibration*>(frame->ecu()->calibration());
    ASSERT_NE(calibration, nullptr);
    ASSERT_NE(calibration->vdf(), nullptr);
    calibration->vdf()->calibrationNameAddress = kNameAddress;
    choose("&File", "actions/calibrationName");
    EXPECT_EQ(frame->mediator()->calibrationName(), "Walk Name");
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Calibration Name");

    // EC&U > Set Password...: the unit takes the new password.
    ASSERT_EQ(unitPassword(), simtest::kPassword);
    choose("EC&U", "actions/setPassword");
    EXPECT_NE(titles.back().find("Set Password - "), std::string::npos) << titles.back();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitPassword() == kNewPassword; },
                                         std::chrono::seconds(30)))
        << unitPassword();
    EXPECT_TRUE(requestsDone());

    // EC&U > Clear Password...: no password characters are left.
    choose("EC&U", "actions/clearPassword");
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const std::string now = unitPassword();
            return now != kNewPassword && now != simtest::kPassword;
        },
        std::chrono::seconds(30)))
        << unitPassword();

    // The tool bar's button opens the rate dialog; 0 reaches the comms as no
    // limit.
    // The settings' saves tell the windows, as the program's toolkit
    // application has them do.
    const korr::SettingsChangedBroadcastHook::Scope broadcast(
        &gw::SettingsChangedEvent::broadcastDeferred);
    txcore::MeasurementRateButton* button = frame->measurementRateButton();
    ASSERT_NE(button, nullptr);
    press(button);
    txcore::MeasurementRateDialog* rate = button->dialog();
    ASSERT_NE(rate, nullptr);
    rate->spin()->setValue(0);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return frame->mediator()->fastestMeasurementRate() == 0.0;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(frame->ecu()->commsApi().measurementRate(), 0.0);
    EXPECT_EQ(button->GetLabel(), "Max Rate");
    rate->spin()->setValue(4);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return frame->ecu()->commsApi().measurementRate() == 4.0;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(button->GetLabel(), "250 Hz");
    rate->Close();
    korr::testing::pumpEvents();
    frame->mediator()->setModified(false);
}

// View > Configure Outputs opens the window over the connected unit's
// outputs, with the pin its idle output uses marked; choosing it again makes
// a new window in place of the open one.
TEST_F(MainFrameEcuCommandsTest, ConfigureOutputsShowsTheUnitsOutputs)
{
    ASSERT_TRUE(connectByToolBar());
    choose("&View", "actions/configureOutputs");
    korr::GuardedPtr<txcore::OutputConfigDialog> dialog = frame->outputConfig();
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return dialog && dialog->outputs().count() == 2;
    }));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetParent(), frame.get());
    EXPECT_EQ(dialog->outputs().at(0).displayText, String("Fan"));
    EXPECT_EQ(dialog->outputs().at(1).displayText, String("Pump"));
    vellora::MetaObject* idle = frame->ecu()->vdf()->findOption(String("Idle Output"), true, false);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->readRaw({}, frame->ecu()).toDouble(), 2.0);
    EXPECT_EQ(dialog->outputs().at(1).usedByText, String("Used by 'Idle Output'"));
    dialog->outputSelect()->setCurrentIndex(dialog->outputs().index(0, 0));
    dialog->onOutputSelected();
    EXPECT_TRUE(dialog->conditionsEnable()->GetValue()) << "the unit's Out1 Alt is on";

    choose("&View", "actions/configureOutputs");
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !dialog;
    })) << "the open window went first";
    ASSERT_NE(frame->outputConfig(), nullptr);
    frame->outputConfig()->Close();
    korr::testing::pumpEvents();
    frame->mediator()->setModified(false);
}

// Logging > Read Internal Log... opens the one download window over the
// frame; choosing it again shows that window instead of a second one.
TEST_F(MainFrameEcuCommandsTest, ReadInternalLogOpensTheOneDownloadWindow)
{
    answerDialogs();
    choose("&Logging", "actions/receiveInternalLog");
    auto* window = dynamic_cast<txcore::LogDownloadDialog*>(
        wxWindow::FindWindowByName("LogDownloadDialog", frame));
    ASSERT_NE(window, nullptr);
    korr::GuardedPtr<txcore::LogDownloadDialog> dialog(window);
    EXPECT_EQ(window->GetParent(), frame);
    choose("&Logging", "actions/receiveInternalLog");
    int windows = 0;
    for (wxWindow* top : wxTopLevelWindows)
        windows += dynamic_cast<txcore::LogDownloadDialog*>(top) != nullptr ? 1 : 0;
    EXPECT_EQ(windows, 1);
    // The download runs to its end (this unit keeps no log), then the
    // window closes.
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !dialog || (dialog->messages().count() > 1 && !dialog->transactionAlive());
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(dialog);
    dialog->Close();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !dialog;
        },
        std::chrono::seconds(30)));
    frame->mediator()->setModified(false);
}

} // namespace mainframeecucommandstest
