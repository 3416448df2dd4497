// A math channel added to a log recorded from the simulated ECU, in a real
// log view: chosen from the lanes' context menu, typed in the math channel
// dialog's script panel (the quote opens the channel completion, a bad call
// is marked, then fixed), checked ("Maths OK"), written into the context's
// math set and shown in a new lane whose trace is the logged word less one;
// screenshots of the dialog and the view.
#include "analysis/logdata/LogFileEvents.h"
#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/MathChannelEdit.h"
#include "app/analysis_views/windows/ChannelPicker.h"
#include "app/analysis_views/windows/ChannelPropertiesDialog.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogLaneConfigPanel.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/MathChannelDialog.h"
#include "app/analysis_views/windows/MathScriptPanel.h"
#include "app/logging/testsupport/SimulatorLogRecorder.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "core/foundation/signals/EventHandler.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace mathchannelsim {

constexpr std::uint32_t kWordAddress = simtest::kCalStart + 0x20;

class Loads : public korr::GuardedObject, public korr::EventHandler<lumo::events::LogLoaded>
{
public:
    void handleEvent(const lumo::events::LogLoaded&) override { ++loaded; }
    int loaded = 0;
};

using MathChannelSimulatorTest = mediatortest::MediatorSimulatorTest;

// Types the text into the panel's editor as the keyboard would: each
// character inserted at the caret, then the editor's character event.
void type(lumo::MathScriptPanel& panel, const std::string& text)
{
    for (char ch : text) {
        panel.editor().AddText(wxString(ch));
        wxStyledTextEvent event(wxEVT_STC_CHARADDED, panel.editor().GetId());
        event.SetKey(ch);
        event.SetEventObject(&panel.editor());
        panel.onCharAdded(event);
    }
}

void enter(wxTextCtrl& edit, const char* text)
{
    edit.ChangeValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, edit.GetId());
    event.SetEventObject(&edit);
    edit.ProcessWindowEvent(event);
}

void press(wxButton& button)
{
    wxCommandEvent event(wxEVT_BUTTON, button.GetId());
    event.SetEventObject(&button);
    button.ProcessWindowEvent(event);
}

bool settled(lumo::LogLane& lane)
{
    for (std::size_t t = 0; t < lane.traces(); ++t) {
        std::optional<std::pair<double, double>> extent;
        if (!lane.trace(t)->plottedExtent(extent) || !extent)
            return false;
    }
    return true;
}

void screenshot(wxWindow& window, const std::string& name)
{
    window.Raise();
    window.Refresh();
    window.Update();
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(400));
    wxTheApp->Yield(true);
    const wxImage shot = korr::gui::wx::captureScreen(window.GetScreenRect());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(shot.IsOk() && shot.SaveFile(wxString(korr::testing::screenshotPath(name).string()),
                                             wxBITMAP_TYPE_PNG));
}

TEST_F(MathChannelSimulatorTest, AMathChannelIsTypedCheckedAndShownInItsLane)
{
    // The lane configuration's buttons load the program's pictures.
    korr::gui::wx::ProgramGraphicsScope graphics;
    ASSERT_EQ(connect(), 0u);
    vellora::Ecu* ecu = mediator->ecu();
    ASSERT_TRUE(ecu);
    EcuSimulation* simulation = EcuSimulation::instance(EcuSimulation::Mode::Serial);
    ASSERT_TRUE(simulation);
    const korr::String path = korr::String((dir / "maths.qlo").string());
    {
        lumo::test::SimulatorLogRecorder recorder(ecu);
        recorder.addChannel("word", kWordAddress, 2);
        std::uint16_t counter = 100;
        ASSERT_TRUE(recorder.record(path, std::chrono::seconds(2), [&] {
            counter = std::uint16_t(counter + 37);
            simtest::pokeMemory(*simulation, kWordAddress,
                                {std::uint8_t(counter >> 8), std::uint8_t(counter & 0xFF)});
        })) << recorder.error();
    }

    lumo::LogContextImpl context(lumo::test::analysisServices());
    Loads loads;
    context.addListener(&loads);
    ASSERT_TRUE(context.logFileModel().openFile(path));
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return loads.loaded == 1; }));

    wxFrame frame(nullptr, wxID_ANY, "Log view", wxDefaultPosition, wxSize(900, 520));
    auto* host = new wxPanel(&frame);
    lumo::LogViewImpl view(host);
    view.setLogContext(&context);
    ASSERT_TRUE(view.logLane(0)->addChannel("word"));
    frame.Show();
    frame.Layout();
    host->Layout();
    korr::testing::pumpUntil([&] { return view.usableWidth() > 100; });

    lumo::MathChannelCommand command(view, context);
    bool ran = false;
    command.setRunner([&](lumo::MathChannelDialog& dialog) {
        ran = true;
        dialog.Show();
        lumo::MathScriptPanel& panel = dialog.scriptPanel();
        dialog.nameField().SetValue("lambda_minus_one");

        // The quote opens the channel names; the logged word is among them
        // and choosing it closes the quote.
        type(panel, "'w");
        EXPECT_TRUE(panel.isCompletionShown());
        EXPECT_EQ(panel.completionList(), &panel.model().channelNames());
        const auto& names = panel.model().channelNames().items();
        const auto word = std::find(names.begin(), names.end(), korr::String("word"));
        EXPECT_NE(word, names.end());
        panel.model().completionChosen(&panel.model().channelNames(), korr::String("word"));
        EXPECT_EQ(panel.script(), "'word'");

        // An unknown function is marked where it stands, and OK keeps the
        // dialog open.
        type(panel, " - nofunc(1)");
        EXPECT_FALSE(dialog.apply());
        EXPECT_NE(dialog.statusLine().GetLabel(), "Maths OK");
        EXPECT_FALSE(panel.model().errors().empty());
        if (!panel.model().errors().empty()) {
            const int at = lumo::bytePositionOfUtf16(panel.script().toUtf8(),
                                                     panel.model().errors().front().start);
            EXPECT_EQ(at, 9) << "the call's name";
            panel.editor().SetIndicatorCurrent(0);
            EXPECT_NE(panel.editor().IndicatorValueAt(0, at), 0);
            EXPECT_EQ(panel.editor().IndicatorValueAt(0, 1), 0);
        }
        EXPECT_FALSE(
            lumo::findMathDefinition(context.logFileModel(), korr::String("lambda_minus_one")));
        dialog.SetSize(dialog.FromDIP(wxSize(560, 320)));
        screenshot(dialog, "math_channel_dialog_error.png");

        // Fixed: "Maths OK", and OK writes the channel.
        panel.setScript(korr::String("'word' - 1"));
        EXPECT_TRUE(dialog.check());
        EXPECT_EQ(dialog.statusLine().GetLabel(), "Maths OK");
        EXPECT_TRUE(panel.model().errors().empty());
        panel.editor().SetIndicatorCurrent(0);
        EXPECT_EQ(panel.editor().IndicatorValueAt(0, 9), 0) << "the mark is cleared";
        screenshot(dialog, "math_channel_dialog_light.png");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog.FindWindow(wxID_OK));
        dialog.ProcessWindowEvent(ok);
        EXPECT_FALSE(dialog.writtenName().empty());
        return dialog.writtenName().empty() ? int(wxID_CANCEL) : int(wxID_OK);
    });
    // The lanes' context menu offers the command.
    const std::unique_ptr<wxMenu> menu = command.contextMenu();
    ASSERT_TRUE(menu->FindItem(lumo::MathChannelCommand::kAddMathChannelId));
    EXPECT_EQ(menu->GetLabelText(lumo::MathChannelCommand::kAddMathChannelId),
              "Add Math Channel...");
    command.menuChosen(lumo::MathChannelCommand::kAddMathChannelId, &frame);
    ASSERT_TRUE(ran);
    const lumo::LogChannelInfoPtr definition =
        lumo::findMathDefinition(context.logFileModel(), korr::String("lambda_minus_one"));
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->script, "'word' - 1");

    // The view shows it in a new lane once the logs list it.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return command.pending().empty(); }));
    ASSERT_EQ(view.laneCount(), 2);
    lumo::LogLane& lane = *view.logLane(1);
    ASSERT_EQ(lane.traces(), 1u);
    EXPECT_EQ(lane.trace(0)->channel(), "lambda_minus_one");
    view.tracePanel().refresh();
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return settled(*view.logLane(0)) && settled(lane); }));
    std::optional<std::pair<double, double>> word;
    std::optional<std::pair<double, double>> less;
    view.logLane(0)->trace(0)->plottedExtent(word);
    lane.trace(0)->plottedExtent(less);
    ASSERT_TRUE(word && less);
    EXPECT_DOUBLE_EQ(less->first, word->first - 1);
    EXPECT_DOUBLE_EQ(less->second, word->second - 1);

    // Its lane configured in the lane configuration of the same menu: the
    // typed range reaches the view's lane.
    command.menuChosen(lumo::MathChannelCommand::kConfigureLanesId, &frame);
    wxDialog* config = command.laneConfigDialog();
    ASSERT_TRUE(config);
    auto* lanes = dynamic_cast<lumo::LogLaneConfigPanel*>(config->FindWindow("LogLaneConfigPanel"));
    ASSERT_TRUE(lanes);
    lanes->select({{1, 0}});
    EXPECT_EQ(lanes->laneHeading().GetLabel(), "Lane 2");
    EXPECT_EQ(lanes->channelHeading().GetLabel(), "lambda_minus_one");
    EXPECT_EQ(lanes->channelPicker().name(), "lambda_minus_one");
    const int applies = view.laneLayoutApplies();
    enter(lanes->laneUserMinimum(), "0");
    enter(lanes->laneUserMaximum(), "1000");
    EXPECT_EQ(view.laneLayoutApplies(), applies + 2);
    ASSERT_EQ(view.laneCount(), 2);
    EXPECT_FALSE(view.logLane(1)->autoRangeOn);
    EXPECT_EQ(view.logLane(1)->userMinimum, 0.0);
    EXPECT_EQ(view.logLane(1)->userMaximum, 1000.0);
    EXPECT_TRUE(view.logLane(0)->autoRangeOn) << "the word's lane as it was";
    ASSERT_EQ(view.logLane(1)->traces(), 1u);
    EXPECT_EQ(view.logLane(1)->trace(0)->channel(), "lambda_minus_one");

    // Its channel properties from there: a math channel whose maths check.
    ASSERT_TRUE(lumo::ChannelPropertiesDialog::openDialogs().empty());
    press(lanes->propertiesButton());
    ASSERT_EQ(lumo::ChannelPropertiesDialog::openDialogs().size(), 1u);
    lumo::ChannelPropertiesDialog* properties =
        lumo::ChannelPropertiesDialog::openDialogs().front();
    EXPECT_EQ(properties->titleLabel().GetLabel(), "lambda_minus_one");
    EXPECT_EQ(properties->typeLabel().GetLabel(), "Math");
    ASSERT_TRUE(properties->mathsLabel());
    EXPECT_EQ(properties->mathsLabel()->GetLabel(), "Maths OK");
    EXPECT_EQ(properties->mathsLabel()->GetToolTipText(), "'word' - 1");
    screenshot(*properties, "math_channel_properties.png");
    delete properties;
    // Its close button ends the lane configuration.
    auto* close = dynamic_cast<wxButton*>(config->FindWindow(wxID_CLOSE));
    ASSERT_TRUE(close);
    press(*close);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(command.laneConfigDialog());

    // Edited again: the same definition takes the new script and the lane
    // is not doubled.
    // A typed name becomes an identifier name.
    command.setRunner([&](lumo::MathChannelDialog& dialog) {
        dialog.nameField().SetValue(wxString::FromUTF8("Temp\xC2\xB0"
                                                       "C [x]"));
        dialog.scriptPanel().setScript(korr::String("'word' * 2"));
        EXPECT_TRUE(dialog.apply());
        EXPECT_EQ(dialog.nameField().GetValue(), "TempdegC _x_");
        return int(wxID_CANCEL);
    });
    command.run(&frame);
    EXPECT_TRUE(lumo::findMathDefinition(context.logFileModel(), korr::String("TempdegC _x_")));

    command.setRunner([&](lumo::MathChannelDialog& dialog) {
        EXPECT_EQ(dialog.scriptPanel().script(), "'word' - 1");
        dialog.scriptPanel().setScript(korr::String("'word' - 2"));
        return dialog.apply() ? int(wxID_OK) : int(wxID_CANCEL);
    });
    command.run(&frame, korr::String("lambda_minus_one"));
    EXPECT_EQ(
        lumo::findMathDefinition(context.logFileModel(), korr::String("lambda_minus_one"))->script,
        "'word' - 2");
    EXPECT_EQ(view.laneCount(), 2);
    screenshot(frame, "math_channel_log_view.png");

    // The same menu's view options: one dialog, raised when chosen again.
    ASSERT_TRUE(menu->FindItem(lumo::MathChannelCommand::kViewOptionsId));
    command.menuChosen(lumo::MathChannelCommand::kViewOptionsId, &frame);
    wxDialog* options = command.viewOptionsDialog();
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->IsShown());
    command.menuChosen(lumo::MathChannelCommand::kViewOptionsId, &frame);
    EXPECT_EQ(command.viewOptionsDialog(), options);
    context.removeListener(&loads);
}

} // namespace mathchannelsim
