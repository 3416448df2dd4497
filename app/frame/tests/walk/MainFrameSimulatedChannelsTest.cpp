// The channel list's simulation columns on a real main frame connected to
// the in-process simulator: a waveform set up through the columns' editors
// moves the unit's channel within two ticks of the simulator, and the list
// follows it with its lowest and highest value; back to None the channel
// keeps its last value; the f(x) cell opens the row's channel script in
// the script editor. Pictures of the list with the simulation
// columns, light and dark, 100 % and 150 %.
#include "app/calmodel/SimWaveform.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/IScriptable.h"
#include "app/session/Session.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/ModelSelection.h"
#include "ecu/definition/Vdf.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace mainframesimulatedchannelstest {

using korr::String;
namespace gw = korr::gui::wx;

using walkframe::findWindow;

// Name, value, units, lowest, highest and the simulation columns.
const std::vector<std::int32_t> kColumns = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12};

class MainFrameSimulatedChannelsTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        korr::registerCalibrationViews();
        SimulatedFrameTest::SetUp();
    }
    txcore::ParameterGridPanel* openList()
    {
        txcore::MainDocumentPanel* documents = frame->documentPanel();
        if (!documents->addWorkPage(String("Simulated channels")))
            return nullptr;
        documents->selectPage(documents->findPage(korr::Variant(String("Simulated channels"))));
        frame->menus().channels->SendEvent(frame->actions()->find("actions/addChannelList")->id());
        korr::testing::pumpEvents();
        return findWindow<txcore::ParameterGridPanel>(frame);
    }
    static int columnOf(txcore::ParameterGridPanel& list, int kind)
    {
        txcore::ParameterGridModel* model = list.parameterModel();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->columnKind(c) == kind)
                return c;
        return -1;
    }
    static wxWindow* edit(txcore::ParameterGridPanel& list, int row, int kind)
    {
        korr::ModelSelection cell;
        cell.select(korr::ModelIndex(row, columnOf(list, kind)));
        list.grid()->setSelection(cell);
        return list.grid()->editorFor(row, columnOf(list, kind), true);
    }
    // Types the number into the field and presses Enter.
    static void type(txcore::ParameterGridPanel& list, int row, int kind, const char* text)
    {
        auto* field = dynamic_cast<gw::DoubleEdit*>(edit(list, row, kind));
        ASSERT_NE(field, nullptr) << "kind " << kind;
        field->SetValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
        korr::testing::pumpEvents();
    }
    static void chooseShape(txcore::ParameterGridPanel& list, int row, korr::SimWaveformShape shape)
    {
        auto* combo =
            dynamic_cast<gw::DataBoundComboBox<korr::SimWaveformShape>*>(edit(list, row, 7));
        ASSERT_NE(combo, nullptr);
        const int item = combo->find(shape);
        ASSERT_GE(item, 0);
        combo->setSelection(item);
        if (list.parameterModel()->entry(row)->waveShape != shape)
            combo->selectionChanged.emit(shape);
        list.grid()->closeEditor(korr::CloseEditorAction::Accept);
        korr::testing::pumpEvents();
    }
    std::uint16_t unitWord(std::uint32_t address)
    {
        const simtest::Bytes bytes = unitBytes(address, 2);
        return std::uint16_t(bytes.at(0) | bytes.at(1) << 8);
    }
    String cell(txcore::ParameterGridPanel& list, int row, int kind)
    {
        txcore::ParameterGridModel* model = list.parameterModel();
        return model->text(model->index(row, columnOf(list, kind)), korr::DisplayRole);
    }
};

TEST_F(MainFrameSimulatedChannelsTest, WaveformMovesTheUnitsChannelAndTheListFollows)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::Vdf* vdf = frame->session()->vdf();
    vellora::MetaObject* rpm = vdf->findItem(String("RPM"));
    vellora::MetaObject* load = vdf->findItem(String("LOAD"));
    ASSERT_NE(rpm, nullptr);
    ASSERT_NE(load, nullptr);
    txcore::ParameterGridPanel* list = openList();
    ASSERT_NE(list, nullptr) << "the channel list opened no view";
    list->addObject(rpm);
    list->addObject(load);
    list->grid()->setColumns(kColumns);
    korr::testing::pumpEvents();
    ASSERT_EQ(unitWord(walkframe::kRpm), 0);

    // The waveform through the columns' editors: a saw from 1000 to 5000 in
    // steps of 250 every 5 ms, so that every tick moves it.
    type(*list, 0, 8, "1000");
    type(*list, 0, 9, "5000");
    type(*list, 0, 10, "250");
    type(*list, 0, 11, "5");
    korr::ParamEntry* entry = list->parameterModel()->entry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_DOUBLE_EQ(entry->waveMin, 1000);
    EXPECT_DOUBLE_EQ(entry->waveMax, 5000);
    EXPECT_DOUBLE_EQ(entry->waveStep, 250);
    EXPECT_DOUBLE_EQ(entry->waveRateMs, 5);
    EXPECT_EQ(unitWord(walkframe::kRpm), 0) << "no shape yet: nothing moves";

    int ticks = 0;
    korr::RCPtr<gw::AnimTimer> timer = gw::AnimTimer::shared();
    ASSERT_TRUE(timer);
    // The count ends with the test (the timer is the process's).
    struct Counting
    {
        korr::SignalConnectionTemporary connection;
        ~Counting() { connection.disconnect(); }
    } counting{timer->tick.connect([&ticks] { ++ticks; })};
    chooseShape(*list, 0, korr::SimWaveformShape::SawUp);
    EXPECT_EQ(cell(*list, 0, 7), String("Saw Up"));
    ticks = 0;
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return unitWord(walkframe::kRpm) != 0 || ticks > 2; }, std::chrono::seconds(30)));
    EXPECT_LE(ticks, 2) << "the simulator's channel moved within two ticks";
    const std::uint16_t moved = unitWord(walkframe::kRpm);
    EXPECT_GE(moved, 1000);
    EXPECT_LE(moved, 5000);

    // The list follows the unit: its lowest and highest value part.
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            list->refreshIfDirty();
            return entry->minimum && entry->maximum && *entry->maximum - *entry->minimum >= 500;
        },
        std::chrono::seconds(30)));
    EXPECT_GE(*entry->minimum, 1000);
    EXPECT_LE(*entry->maximum, 5000);
    EXPECT_FALSE(cell(*list, 0, 1).empty());

    // The f(x) cell's "..." opens the row's channel script in the editor.
    auto* script = dynamic_cast<txcore::ScriptEditorButtonEdit*>(edit(*list, 1, 12));
    ASSERT_NE(script, nullptr);
    ASSERT_NE(script->owner(), nullptr);
    script->openEditor();
    korr::testing::pumpEvents();
    txcore::ScriptEditorFrame* editor = txcore::ScriptEditorFrame::find(script->owner());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->owner()->scriptTitle(), String("Channel script"));
    editor->Destroy();
    list->grid()->closeEditor(korr::CloseEditorAction::Accept);
    korr::testing::pumpEvents();

    // Back to None: the channel keeps its last value.
    chooseShape(*list, 0, korr::SimWaveformShape::None);
    korr::testing::pumpEvents();
    const std::uint16_t kept = unitWord(walkframe::kRpm);
    ticks = 0;
    korr::testing::pumpUntil([&] { return ticks >= 3; }, std::chrono::seconds(10));
    EXPECT_EQ(unitWord(walkframe::kRpm), kept);
}

TEST_F(MainFrameSimulatedChannelsTest, Pictures)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::Vdf* vdf = frame->session()->vdf();
    vellora::MetaObject* rpm = vdf->findItem(String("RPM"));
    vellora::MetaObject* load = vdf->findItem(String("LOAD"));
    ASSERT_NE(rpm, nullptr);
    ASSERT_NE(load, nullptr);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            auto* window = new wxFrame(frame, wxID_ANY, "Channels", wxPoint(0, 0),
                                       wxSize(820 * scale / 100, 150 * scale / 100));
            auto* list = new txcore::ParameterGridPanel(window);
            list->setSession(frame->session());
            list->addObject(rpm);
            list->addObject(load);
            list->grid()->setColumns(kColumns);
            korr::ParamEntry* saw = list->parameterModel()->entry(0);
            saw->waveShape = korr::SimWaveformShape::SawUp;
            saw->waveMin = 1000;
            saw->waveMax = 5000;
            // 1,250 a second, so that the list's readings of the unit see
            // it rise between two wraps whatever their rate (a step of 250
            // wrapped every 320 ms, and readings in step with the wraps
            // took seconds to see the span).
            saw->waveStep = 25;
            saw->waveRateMs = 20;
            korr::ParamEntry* sine = list->parameterModel()->entry(1);
            sine->waveShape = korr::SimWaveformShape::Sine;
            sine->waveMax = 100;
            sine->waveStep = 5;
            window->Show();
            list->SetSize(window->GetClientSize());
            ASSERT_TRUE(korr::testing::pumpUntil(
                [&] {
                    list->refreshIfDirty();
                    return saw->minimum && saw->maximum && *saw->maximum - *saw->minimum >= 1000;
                },
                std::chrono::seconds(30)));
            // Still pictures: the waveforms stop where they are.
            saw->waveShape = korr::SimWaveformShape::None;
            sine->waveShape = korr::SimWaveformShape::None;
            korr::testing::pumpUntil(
                [&] {
                    list->refreshIfDirty();
                    return false;
                },
                std::chrono::milliseconds(500));
            // The shapes shown in the pictures.
            saw->waveShape = korr::SimWaveformShape::SawUp;
            sine->waveShape = korr::SimWaveformShape::Sine;
            list->parameterModel()->emitReset();
            txcore::SimulatedChannelTargetHook::Scope still(nullptr);
            list->selectNone();
            list->Layout();
            korr::testing::settleUntil([&] { return !gw::layoutPending(window); });
            korr::testing::settle();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(list, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            const wxImage shot = bitmap.ConvertToImage();
            shot.SaveFile(
                korr::testing::screenshotPath("channel-list-simulation-" + look + ".png").string(),
                wxBITMAP_TYPE_PNG);
            window->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace mainframesimulatedchannelstest
