// The log map builder on a real grid view of a log map over the session's
// models, with logs in memory: opened through the view's tool, its options
// taken from the log map's channels, its plot and log view following them,
// Apply writing every site's cell, the failures it reports; pictures of the
// builder with its XY plot.
#include "app/calibration_tools/LogMapBuilderDialog.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/XYPlotPanel.h"
#include "app/calibration_tools/CalibrationTools.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/object_views/EditorToolOpeners.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/value_editors/EditorControls.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace korr::logmap_builder_dialog_test {

namespace gw = korr::gui::wx;
using lumo::test::kMs;

// Runs the log map builder against a real session, a 3 by 2 map and logs held in memory, and reads
// the results back from the ECU. SetUp builds the definition objects, then the session, then the
// grid view of the log map. openBuilder opens the builder through that view and routes its
// messages into errors. A test then loads a log through the dialog's log context, with the shared
// recorder listening, and calls build. A view keeps one builder at a time, so a test that opens
// several waits for the last one to go.
class LogMapBuilderDialogTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        sessiontest::SessionTest::SetUp();
        rpm = parameter("RPM", 0x40);
        load = parameter("LOAD", 0x42);
        lambda = parameter("LAMBDA", 0x44);
        temp = parameter("TEMP", 0x46);
        base = addMap("fuel", sessiontest::kCalStart + 0x20, 3, 2);
        // The axes name their log channels by parameter index, axis 0 for x and axis 1 for y. The
        // builder's X and Y options come out as RPM and LOAD because of these two lines.
        base->axisObject(0).setChannelIndex(rpm->vdfIndex());
        base->axisObject(1).setChannelIndex(load->vdfIndex());
        logMap = vdf->createLogMap();
        logMap->setName(String("lambda map"));
        logMap->setBaseMap(base);
        logMap->setLoggedParameter(lambda);
        session = makeSession();
        window = new wxFrame(nullptr, wxID_ANY, "builder", wxPoint(0, 0), wxSize(640, 400));
        window->Show();
        registerCalibrationViews();
        view = new MapGridPanel(window);
        view->setViewObject(session.get(), logMap);
        // A fatal failure in SetUp skips the test body, so the tests use view without checking it.
        // TearDown still runs.
        ASSERT_NE(view->objectModel(), nullptr);
    }
    void TearDown() override
    {
        // The grid view is a child of the frame and is deleted with it. It is bound to the
        // session, so this comes before the base class tears down.
        delete window;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    vellora::Parameter* parameter(const char* name, std::uint32_t offset)
    {
        vellora::Parameter* p = vdf->createParameter();
        p->setName(String(name));
        p->setDataType(7);
        p->setAddress(sessiontest::kCalStart + offset, 2);
        return p;
    }
    // RPM, LOAD and LAMBDA (and TEMP) every 10 ms: four samples at the
    // sites (x 0, y 0), (x 10, y 0), (x 20, y 10), (x 20, y 10).
    lumo::test::MemoryLog log(bool axisChannels = true)
    {
        lumo::test::MemoryLog memory;
        // Without these two the log still has the logged value and the filter channel, so only the
        // X and Y options find no match.
        if (axisChannels) {
            memory.addEvenly("RPM", "", 10 * kMs, {0, 10, 20, 20, 20});
            memory.addEvenly("LOAD", "", 10 * kMs, {0, 0, 10, 10, 10});
        }
        // Five samples 10 ms apart span 40 ms, which the range label shows as 0.04. The fifth
        // repeats the fourth and only closes its interval.
        memory.addEvenly("LAMBDA", "", 10 * kMs, {1, 2, 3, 5, 5});
        memory.addEvenly("TEMP", "", 10 * kMs, {80, 80, 80, 80, 80});
        memory.updateDuration();
        return memory;
    }
    LogMapBuilderDialog* openBuilder()
    {
        // The hook answers the file choice for the length of this call only, so the builder opens
        // without a log and the test decides when one is loaded.
        const LogFileChoiceHook::Scope none([](const LogMapBuilderDialog&) { return String(); });
        if (!openEditorTool(EditorTool::LogMapBuilder, *view))
            return nullptr;
        LogMapBuilderDialog* dialog = LogMapBuilderDialog::dialogOf(view);
        if (dialog) {
            // Messages are collected instead of shown, so a refused build can be checked by its
            // text. The lambda captures the fixture, which outlives the dialog.
            dialog->showError = [this](const String& text) {
                errors.push_back(text.toStdString());
            };
            dialog->logContext().addListener(&recorder);
        }
        return dialog;
    }
    // ASSERT needs a void function, hence the results by reference. A failure returns from this
    // helper only, and the caller goes on with the values it had.
    void cell(int x, int y, float& value, float& weight, std::uint8_t& state)
    {
        ASSERT_TRUE(ecu->logMapCell(*logMap, x, y, value, weight, &state));
    }

    // Extends the openers already installed instead of replacing them. As a member it is in place
    // before SetUp runs.
    EditorToolOpenersHook::Scope tools{withCalibrationTools(EditorToolOpenersHook::get())};
    EditorControlsInstall editorControls;
    gw::ProgramGraphicsScope graphics;
    // Listens to the log context of each builder a test opens. It must outlive them, which a
    // fixture member does.
    lumo::test::ViewEventRecorder recorder;
    std::vector<std::string> errors;
    // The definition objects are created through vdf; the fixture only keeps pointers to them and
    // deletes none.
    vellora::Parameter* rpm = nullptr;
    vellora::Parameter* load = nullptr;
    vellora::Parameter* lambda = nullptr;
    vellora::Parameter* temp = nullptr;
    vellora::Map* base = nullptr;
    vellora::LogMap* logMap = nullptr;
    wxFrame* window = nullptr;
    MapGridPanel* view = nullptr;
};

TEST_F(LogMapBuilderDialogTest, ALoadedLogTakesTheLogMapsChannelsAndApplyFillsEverySite)
{
    // The secondary parameter and its limits should arrive as the builder's first filter, TEMP
    // from 50 to 100.
    logMap->setSecondaryParameter(temp);
    logMap->setSecondaryMinimum(50);
    logMap->setSecondaryMaximum(100);
    LogMapBuilderDialog* dialog = openBuilder();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Log Map Builder");
    // Opening again raises the same one.
    EXPECT_TRUE(openEditorTool(EditorTool::LogMapBuilder, *view));
    EXPECT_EQ(LogMapBuilderDialog::dialogOf(view), dialog);

    // Loading the log is what fills in the channels, so the options are read after it.
    ASSERT_TRUE(lumo::test::openLog(dialog->logContext(), recorder, log(), "one.qlo"));
    const lumo::LogMapBuilderOptions& options = *dialog->options();
    EXPECT_EQ(options.xChannel, "RPM");
    EXPECT_EQ(options.yChannel, "LOAD");
    EXPECT_EQ(options.valueChannel, "LAMBDA");
    EXPECT_EQ(options.filters[0].filterChannel, "TEMP");
    EXPECT_EQ(options.filters[0].filterMin, 50.0);
    EXPECT_EQ(options.filters[0].filterMax, 100.0);
    EXPECT_EQ(dialog->channels(),
              (std::vector<lumo::ChannelName>{"RPM", "LOAD", "LAMBDA", "TEMP"}));
    EXPECT_EQ(dialog->logView()->view().laneCount(), 4);
    EXPECT_EQ(dialog->plot()->xAxis().name, "RPM");
    EXPECT_EQ(dialog->rangeLabel()->GetLabel().utf8_string(), "\u0394T 0.04");
    dialog->viewLog();
    ASSERT_NE(dialog->logViewDialog(), nullptr);
    EXPECT_EQ(dialog->logViewDialog()->channels(), dialog->channels());
    EXPECT_EQ(dialog->logViewDialog()->GetTitle().utf8_string(), "Log View");

    ASSERT_TRUE(dialog->build());
    EXPECT_TRUE(errors.empty());
    // Every site written, state 3; the weights in readings.
    float value = 0.0f;
    float weight = 0.0f;
    std::uint8_t state = 0;
    cell(0, 0, value, weight, state);
    EXPECT_EQ(value, 1.0f);
    EXPECT_NEAR(weight, 1.0f, 1e-4f);
    EXPECT_EQ(state, 3);
    // 3 and 5 (the last sample stands for no time: the log gives no
    // period).
    cell(2, 1, value, weight, state);
    // The third and fourth samples share this site with equal weight: (3 + 5) / 2 = 4, weight 1 +
    // 1 = 2. Counting the fifth sample as well would give 13 / 3 and weight 3.
    EXPECT_EQ(value, 4.0f);
    EXPECT_NEAR(weight, 2.0f, 1e-4f);
    // No sample falls on this site, yet its state is 3 as well: Apply writes sites without data
    // too, with weight 0.
    cell(0, 1, value, weight, state);
    EXPECT_EQ(weight, 0);
    EXPECT_EQ(state, 3);
    dialog->Destroy();
}

TEST_F(LogMapBuilderDialogTest, ALogWithoutTheAxisChannelsKeepsXAndYAndSetFiltersStay)
{
    logMap->setSecondaryParameter(temp);
    LogMapBuilderDialog* dialog = openBuilder();
    ASSERT_NE(dialog, nullptr);
    // Set before the log is loaded, to show what loading leaves alone. The log does contain TEMP,
    // the log map's own secondary channel, but a filter already set is not replaced by it.
    dialog->options()->xChannel = "mine";
    dialog->options()->filters[0].filterChannel = "LAMBDA";
    dialog->options()->filters[0].filterMin = 0.5;
    ASSERT_TRUE(lumo::test::openLog(dialog->logContext(), recorder, log(false), "two.qlo"));
    EXPECT_EQ(dialog->options()->xChannel, "mine");
    EXPECT_EQ(dialog->options()->yChannel, "");
    EXPECT_EQ(dialog->options()->valueChannel, "LAMBDA");
    EXPECT_EQ(dialog->options()->filters[0].filterChannel, "LAMBDA");
    EXPECT_EQ(dialog->options()->filters[0].filterMin, 0.5);
    // X and Y missing from the log: the builder's own message.
    EXPECT_FALSE(dialog->build());
    // Neither axis has a usable channel here, yet there is one message: the build stops at the
    // first check that fails.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Invalid X channel");
    dialog->Destroy();
}

TEST_F(LogMapBuilderDialogTest, ApplyRefusesWithoutLogOrLogChannel)
{
    LogMapBuilderDialog* dialog = openBuilder();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->build());
    // Cleared before the log is opened, so the second build gets past the missing file and fails
    // on the log map itself.
    logMap->setLoggedParameter(nullptr);
    ASSERT_TRUE(lumo::test::openLog(dialog->logContext(), recorder, log(), "three.qlo"));
    EXPECT_FALSE(dialog->build());
    EXPECT_EQ(errors,
              (std::vector<std::string>{"No log file selected", "LogMap has no log channel"}));
    // A log that does not load.
    dialog->loadLog(String("/nonexistent/log.qlo"));
    // The load failure arrives through the event loop, not from the call, so events are pumped
    // until the third message is there.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return errors.size() == 3; }));
    // The expectation on the wait does not end the test, so the index is guarded. Finding the
    // prefix at position 0 leaves the rest of the message free.
    if (errors.size() == 3)
        EXPECT_EQ(errors[2].rfind("Failed to load log file: ", 0), 0u) << errors[2];
    dialog->Destroy();
}

// The builder with its XY plot over a log, in both themes at 100 % and 150 %.
TEST_F(LogMapBuilderDialogTest, PicturesOfTheBuilderWithItsPlot)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    lumo::test::MemoryLog memory;
    std::vector<double> r, l, v;
    // Three different frequencies spread the trace over the plot: RPM runs from 1 to 19, LOAD from
    // 0.5 to 9.5 and LAMBDA from 0.7 to 1.1.
    for (int i = 0; i < 400; ++i) {
        r.push_back(10.0 + 9.0 * std::sin(i * 0.05));
        l.push_back(5.0 + 4.5 * std::cos(i * 0.031));
        v.push_back(0.9 + 0.2 * std::sin(i * 0.013));
    }
    memory.addEvenly("RPM", "", 10 * kMs, r);
    memory.addEvenly("LOAD", "", 10 * kMs, l);
    memory.addEvenly("LAMBDA", "", 10 * kMs, v);
    memory.updateDuration();
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before the builder is created, and the graphics scope is made
        // under them. All three end with the loop pass, in reverse order.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        gw::ProgramGraphicsScope shotGraphics;
        LogMapBuilderDialog* dialog = openBuilder();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(lumo::test::openLog(dialog->logContext(), recorder, memory, "shot.qlo"));
        lumo::XYPlotPanel* plot = dialog->plot();
        // The plot is drawn on its own thread. A picture taken earlier could show it empty, so
        // this waits for no request pending, no work running and an image present.
        korr::testing::pumpUntil([&] {
            lumo::XYPlotImage image;
            return !plot->requestPending() && !plot->isBusy() && plot->thread().image(image);
        });
        korr::testing::runPendingCalls(2);
        for (int i = 0; i < 3; ++i)
            wxTheApp->Yield(true);
        dialog->Refresh();
        dialog->Update();
        wxBitmap bitmap;
        gw::renderWindowToBitmap(dialog, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath("log-map-builder-" + std::string(shot.name) + ".png")
                .string(),
            wxBITMAP_TYPE_PNG));
        dialog->Destroy();
        // Destroy only queues the dialog, and idle processing deletes it. Until then the view
        // still finds it, and the next pass would get this builder with the old theme and scale.
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return LogMapBuilderDialog::dialogOf(view) == nullptr;
        });
    }
}

} // namespace korr::logmap_builder_dialog_test
