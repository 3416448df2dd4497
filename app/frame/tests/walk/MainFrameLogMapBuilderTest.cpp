// A log map filled from a log on the real main frame against the simulated
// unit: the unit writes its raw internal log (the linear format, three
// one-byte channels), the log processing turns it into a log store, the log
// map's grid view opens the builder through its tool, the builder takes the
// processed log, finds the log map's channels in it and Apply fills the log
// map's cells; the corrections dialog of the same view then previews on the
// base map. Pictures of the builder with its XY plot and of the corrections
// dialog, in both themes at 100 % and 150 %.
#include "app/frame/tests/walk/SimulatedFrameTest.h"

#include "analysis/logger/LogProcessor.h"
#include "app/analysis_views/windows/XYPlotPanel.h"
#include "app/calibration_tools/CalibrationTools.h"
#include "app/calibration_tools/LogMapBuilderDialog.h"
#include "app/calmodel/CorrectionSettings.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/object_views/EditorToolOpeners.h"
#include "app/simulator/RawLogWriter.h"
#include "app/tools/ApplyCorrectionsDialog.h"
#include "app/tools/EditingTools.h"
#include "app/workspace/Views.h"
#include "ecu/definition/Region.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <wx/image.h>

namespace walkframe::logmapbuilder {
namespace {

using korr::String;
namespace gw = korr::gui::wx;

// Addresses in the unit's memory. The channels lie in the region LOGGED, 0x0100 to 0x01FF, and the
// code and rate items in LOGSETUP, 0x7000 to 0x78FF, so the rate item at 0x7800 is still inside.
// An item moved out of its range needs the region in addObjects() changed with it.
constexpr std::uint32_t kLoggedChannels = 0x0100;
constexpr std::uint32_t kLogCodeItems = 0x7000;
constexpr std::uint32_t kLogRateItem = 0x7800;
constexpr std::uint32_t kVeMap = simtest::kCalStart + 0xC0;

class MainFrameLogMapBuilderTest : public SimulatedFrameTest
{
protected:
    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        for (auto [name, start, size] : {std::tuple{"LOGGED", kLoggedChannels, 0x100u},
                                         std::tuple{"LOGSETUP", kLogCodeItems, 0x900u}}) {
            vellora::Region* region = unit->createRegion();
            region->setName(korr::String(name));
            region->setRange(start, size);
            region->setPresent(true);
        }
        unit->addSystemConstant({korr::String("LOG_TYPE"), korr::String("linear")});
        // Defines an option and queues its starting bytes in pokes, so that the definition and the
        // memory agree. Sizes are 1 or 2 bytes; a two-byte value is stored low byte first, 0x0104
        // as 04 01.
        const auto option = [&](const char* name, std::uint32_t address, std::uint32_t size,
                                std::uint16_t value) {
            vellora::Option* o = unit->createOption();
            o->setName(korr::String(name));
            o->setDataType(size == 1 ? 11 : 7);
            o->setAddress(address, size);
            pokes.emplace_back(
                address, size == 1 ? simtest::Bytes{std::uint8_t(value)}
                                   : simtest::Bytes{std::uint8_t(value), std::uint8_t(value >> 8)});
        };
        option("log rate", kLogRateItem, 1, 3);
        // Speed, load and lambda, one byte each (no byte order to agree on),
        // counting up from 0, 0 and 100.
        const char* names[] = {"ENGINE SPD", "ENGINE LOAD", "LAMBDA"};
        const std::uint8_t starts[] = {0, 0, 100};
        // Kept after the loop because the map's axes and the log map refer to these parameters.
        vellora::Parameter* logged[3] = {};
        for (std::uint32_t i = 0; i < 3; ++i) {
            // The channels are four bytes apart: 0x0100, 0x0104 and 0x0108.
            const std::uint32_t address = kLoggedChannels + 4 * i;
            logged[i] = simtest::addParameter(*unit, names[i], address, 1);
            pokes.emplace_back(address, simtest::Bytes{starts[i]});
            // Each log code holds the address of the channel to log. Code 1 is at 0x7002, code 2
            // at 0x7004 and code 3 at 0x7006, so code 2 contains 0x0104. The codes are numbered
            // from 1, which is why the offset uses i + 1.
            option(("log code " + std::to_string(i + 1)).c_str(), kLogCodeItems + 2 * (i + 1), 2,
                   std::uint16_t(address));
        }
        vellora::Map* ve = unit->createMap();
        ve->setName(korr::String("ve"));
        ve->setDataType(11);
        ve->setAddress(kVeMap, 1);
        // Three speed sites at 0, 127 and 254 and two load sites at 0 and 255 span practically the
        // whole range of a one-byte channel, so samples find a cell wherever the counters stand.
        // That makes six one-byte cells, matching the six bytes queued below.
        ve->axisObject(0).setCount(3);
        ve->axisObject(0).setStartAndStep(0, 127);
        ve->axisObject(0).setChannelIndex(logged[0]->vdfIndex());
        ve->axisObject(1).setCount(2);
        ve->axisObject(1).setStartAndStep(0, 255);
        ve->axisObject(1).setChannelIndex(logged[1]->vdfIndex());
        pokes.emplace_back(kVeMap, simtest::Bytes{100, 100, 100, 100, 100, 100});
        vellora::LogMap* logMap = unit->createLogMap();
        logMap->setName(korr::String("ve lambda"));
        // The log map is tied to the map whose axes name speed and load, and to the lambda
        // channel. These are the three channels the test later expects the builder to have chosen
        // by itself.
        logMap->setBaseMap(ve);
        logMap->setLoggedParameter(logged[2]);
    }

    // The unit's raw log, processed into a log store in the test's folder.
    korr::String processedLog()
    {
        EcuSimulation* sim = front->running.load();
        // The result comes through a callback, so it is empty until the simulator has reported,
        // and the pump below waits for that.
        std::optional<txcore::CreateRawLogResult> result;
        sim->createLog({[&](const txcore::CreateRawLogResult& r) { result = r; }, 300});
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return result.has_value(); }));
        // The function returns a string, so an ASSERT cannot be used. A failure is recorded and an
        // empty path returned, which the caller has to check. The text separates a simulator that
        // never reported from one that reported an error.
        if (!result || !result->success) {
            ADD_FAILURE() << (result ? result->error.toStdString() : "no raw log");
            return {};
        }
        const korr::String output = korr::testing::pathText(dir / "processed.stf");
        // Needs the ECU of the connected frame, so processedLog() may only be called after
        // connectByToolBar().
        vellora::processLogFile(result->rawLogPath, output, *frame->ecu(), nullptr);
        return output;
    }

    // Puts the calibration tools around the editing tools around the openers already set. As a
    // member it is in place for the whole test, which opens the builder through openEditorTool()
    // more than once.
    const korr::EditorToolOpenersHook::Scope tools{
        korr::withCalibrationTools(korr::withEditingTools(korr::EditorToolOpenersHook::get()))};
};

TEST_F(MainFrameLogMapBuilderTest, AProcessedRawLogFillsTheLogMap)
{
    // wxWidgets saves PNG only with this handler. It is looked up first so that a handler added
    // earlier in the same process is not added twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::registerCalibrationViews();
    ASSERT_TRUE(connectByToolBar());
    const korr::String log = processedLog();
    ASSERT_FALSE(log.empty());

    txcore::Session* session = frame->session();
    // The cast gives null both when the name is not found and when it belongs to another kind of
    // object, so the check below covers both.
    auto* logMap = dynamic_cast<vellora::LogMap*>(session->vdf()->findItem(String("ve lambda")));
    ASSERT_NE(logMap, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Log map"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Log map"))));
    auto* view =
        dynamic_cast<korr::MapGridPanel*>(txcore::Views::openGridView(session, logMap, page));
    ASSERT_NE(view, nullptr);
    korr::testing::pumpEvents();

    // The view's tool opens the builder, which asks for the log at once.
    const korr::LogFileChoiceHook::Scope choice(
        [&](const korr::LogMapBuilderDialog&) { return log; });
    // The choice hook above has to be set by now, because it supplies the path in place of a
    // user's answer. It stays until the end of the test and so also serves the builders opened
    // again for the pictures.
    ASSERT_TRUE(korr::openEditorTool(korr::EditorTool::LogMapBuilder, *view));
    korr::LogMapBuilderDialog* builder = korr::LogMapBuilderDialog::dialogOf(view);
    ASSERT_NE(builder, nullptr);
    std::vector<std::string> errors;
    // Errors are collected here, so that a failed build() can print the first one and the test can
    // require later that there were none.
    builder->showError = [&](const String& text) { errors.push_back(text.toStdString()); };
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            // The log is loaded after the dialog has opened. A selected layer together with a
            // value channel shows that it was read and its channels were matched, so the three
            // names can be compared.
            return builder->selectedLayer() != nullptr && !builder->options()->valueChannel.empty();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(builder->options()->xChannel, "ENGINE SPD");
    EXPECT_EQ(builder->options()->yChannel, "ENGINE LOAD");
    EXPECT_EQ(builder->options()->valueChannel, "LAMBDA");
    ASSERT_TRUE(builder->build()) << (errors.empty() ? "" : errors.front());

    // Every site written, the visited ones with weight; the values are the
    // lambda counter's.
    int visited = 0;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) {
            float value = 0.0f;
            float weight = 0.0f;
            std::uint8_t state = 0;
            ASSERT_TRUE(frame->ecu()->logMapCell(*logMap, x, y, value, weight, &state));
            // The state is expected of all six cells, also of those no sample reached; only the
            // weight tells these apart.
            EXPECT_EQ(state, 3);
            if (weight > 0) {
                ++visited;
                EXPECT_GT(value, 0.0f);
            }
        }
    // A lower bound only, since which cells are reached depends on how far the counters ran while
    // the log was written. Two cells show that the samples were spread by their axis values and
    // did not all land in one place.
    EXPECT_GE(visited, 2);
    EXPECT_TRUE(errors.empty());

    // The corrections of the same view preview on the base map.
    korr::IMetaObjectModel* model = view->objectModel();
    // All six cells get a target, so the corrections have a value to work towards in each of them,
    // including those without samples.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            frame->ecu()->setLogMapTarget(*logMap, x, y, vellora::Var::ofUInt32(150));
    // Nothing was selected in the grid, so the corrections are set to cover all cells and not the
    // selection alone.
    model->getLogMapCorrections().selectedOnly = false;
    ASSERT_TRUE(view->showCorrectionsDialog());
    korr::ApplyCorrectionsDialog* corrections = korr::ApplyCorrectionsDialog::dialogOf(view);
    ASSERT_NE(corrections, nullptr);
    EXPECT_TRUE(corrections->previewShown());

    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    // An ASSERT in this lambda leaves only the lambda: a bitmap that fails is reported and the
    // remaining pictures are still made.
    const auto save = [&](wxWindow* what, const std::string& name) {
        korr::testing::runPendingCalls(2);
        for (int i = 0; i < 3; ++i)
            wxTheApp->Yield(true);
        // Refresh() only marks the window for painting; Update() carries it out at once, so the
        // rendering below shows the current contents.
        what->Refresh();
        what->Update();
        wxBitmap bitmap;
        gw::renderWindowToBitmap(what, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        // Each picture with dialogs made in its theme and scale.
        if (korr::ApplyCorrectionsDialog* old = korr::ApplyCorrectionsDialog::dialogOf(view))
            old->Destroy();
        if (korr::LogMapBuilderDialog* old = korr::LogMapBuilderDialog::dialogOf(view))
            old->Destroy();
        // Destroy() on a dialog only queues it, and the deletion happens in idle time, which is
        // why ProcessIdle() is called here. Without the wait dialogOf() could still return the old
        // dialogs. The pointers builder and corrections are stale from here until they are set
        // again below.
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return !korr::LogMapBuilderDialog::dialogOf(view) &&
                   !korr::ApplyCorrectionsDialog::dialogOf(view);
        });
        ASSERT_TRUE(view->showCorrectionsDialog());
        corrections = korr::ApplyCorrectionsDialog::dialogOf(view);
        ASSERT_NE(corrections, nullptr);
        EXPECT_TRUE(corrections->previewShown());
        ASSERT_TRUE(korr::openEditorTool(korr::EditorTool::LogMapBuilder, *view));
        builder = korr::LogMapBuilderDialog::dialogOf(view);
        ASSERT_NE(builder, nullptr);
        lumo::XYPlotPanel* plot = builder->plot();
        // The plot is drawn on its own thread. The picture has to wait until no request is queued,
        // none is being worked on and a finished image can be fetched; otherwise the builder could
        // be saved with an empty plot.
        korr::testing::pumpUntil(
            [&] {
                lumo::XYPlotImage image;
                return builder->selectedLayer() && !plot->requestPending() && !plot->isBusy() &&
                       plot->thread().image(image);
            },
            std::chrono::seconds(30));
        save(builder, std::string("walk-log-map-builder-") + shot.name);
        save(corrections, std::string("walk-apply-corrections-") + shot.name);
    }
    corrections->Destroy();
}

} // namespace
} // namespace walkframe::logmapbuilder
