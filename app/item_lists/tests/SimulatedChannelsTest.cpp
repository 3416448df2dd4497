// The parameter list's simulated channels: the simulator's tick advances the
// rows' waveforms and runs their scripts into the installed target (the
// waveform first, so the script's value stays), nothing without a running
// target; the tick interval on a wrapping millisecond clock; and the
// simulation columns' editors, which change the row's entry, drop a
// cancelled edit and leave several selected rows and gone rows alone.
#include "app/item_lists/SimulatedChannels.h"
#include "app/grids/GridPanels.h"
#include "app/item_lists/ItemListViews.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/item_lists/SimulationColumnEditors.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/IScriptable.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/models/model/ModelEditorHost.h"
#include "core/models/model/ModelSelection.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/DoubleEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <limits>
#include <string>
#include <vector>

using namespace korr;

namespace simulated_channels_test {

using txcore::ParameterGridPanel;

struct Write
{
    std::string name;
    bool scaled = false;
    double value = 0;
};

class FakeTarget : public txcore::ISimulatedChannelTarget
{
public:
    bool isSimulating() override { return simulating; }
    void writeScaled(vellora::MetaObject& object, double value) override
    {
        writes.push_back({object.text(vellora::MetaObject::TextKind::Name).toUtf8(), true, value});
    }
    void writeRaw(vellora::MetaObject& object, double raw) override
    {
        writes.push_back({object.text(vellora::MetaObject::TextKind::Name).toUtf8(), false, raw});
    }
    bool simulating = true;
    std::vector<Write> writes;
};

// A script state whose calculateRaw answers a fixed number.
class FixedScript : public IChannelScript
{
public:
    explicit FixedScript(double value) : value_(value) {}
    bool load(const String& text, bool, vellora::Ecu*) override { return !text.empty(); }
    bool hasCalculateRaw() const override { return true; }
    bool calculateRaw(double& result) override
    {
        result = value_;
        return true;
    }
    void report(const String&) override {}

private:
    double value_;
};

class FixedEngine : public IChannelScriptEngine
{
public:
    std::unique_ptr<IChannelScript> create(ParamEntry&) override
    {
        return std::make_unique<FixedScript>(77.0);
    }
};

class SimulatedChannels : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        gain = vdf->createParameter();
        gain->setName(String("gain"));
        gain->setAddress(sessiontest::kCalStart + 0x12, 1);
        sessiontest::SessionTest::SetUp();
        session = makeSession();
        frame = new txcore::testing::ServicesFrame(txcore::testing::hostServices(viewHost), "sim",
                                                   wxPoint(0, 0), wxSize(640, 300));
        frame->Show();
        registerGridPanels();
        registerItemLists();
        trim = vdf->findParameter(String("trim"));
        ASSERT_NE(trim, nullptr);
        panel = new ParameterGridPanel(frame);
        panel->setSession(session.get());
        panel->SetSize(frame->GetClientSize());
        model = panel->parameterModel();
        model->setChannelScriptEngine(&engine);
        model->setColumnKinds({0, 1, 7, 8, 9, 10, 11, 12});
        panel->addObject(trim);
        panel->addObject(gain);
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    void select(int first, int last)
    {
        ModelSelection rows;
        rows.selectRange(ModelIndex(first, 0), ModelIndex(last, 0));
        panel->grid()->setSelection(rows);
    }
    int columnOf(int kind) const
    {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->columnKind(c) == kind)
                return c;
        return -1;
    }
    // The editor of a row's cell of the kind, with only that cell selected.
    wxWindow* edit(int row, int kind)
    {
        ModelSelection cell;
        cell.select(ModelIndex(row, columnOf(kind)));
        panel->grid()->setSelection(cell);
        return panel->grid()->editorFor(row, columnOf(kind), true);
    }

    gui::wx::ProgramGraphicsScope graphics;
    txcore::testing::FakeHost viewHost;
    FixedEngine engine;
    txcore::testing::ServicesFrame* frame = nullptr;
    vellora::MetaObject* trim = nullptr;
    vellora::Parameter* gain = nullptr;
    ParameterGridPanel* panel = nullptr;
    txcore::ParameterGridModel* model = nullptr;
};

TEST_F(SimulatedChannels, TickWritesWaveformsThenScriptsIntoTheTarget)
{
    ParamEntry& first = *model->entry(0);
    first.waveShape = SimWaveformShape::SawUp;
    first.waveStep = 10;
    first.setScript(String("function calculateRaw() { return 77; }"));
    ParamEntry& second = *model->entry(1);
    second.waveShape = SimWaveformShape::Square;
    FakeTarget target;
    ASSERT_TRUE(txcore::hasSimulatedChannels(*model));

    EXPECT_EQ(txcore::driveSimulatedChannels(*model, target, 100), 3);
    ASSERT_EQ(target.writes.size(), 3u);
    // Two periods of 50 ms: the saw moved by twice its step.
    EXPECT_EQ(target.writes[0].name, "trim");
    EXPECT_TRUE(target.writes[0].scaled);
    EXPECT_DOUBLE_EQ(target.writes[0].value, 20.0);
    EXPECT_EQ(target.writes[1].name, "gain");
    EXPECT_DOUBLE_EQ(target.writes[1].value, 255.0);
    // The script's raw value last, so it is the one the channel keeps.
    EXPECT_EQ(target.writes[2].name, "trim");
    EXPECT_FALSE(target.writes[2].scaled);
    EXPECT_DOUBLE_EQ(target.writes[2].value, 77.0);

    // Less than a period: the waveforms write their last output again.
    target.writes.clear();
    txcore::driveSimulatedChannels(*model, target, 20);
    ASSERT_EQ(target.writes.size(), 3u);
    EXPECT_DOUBLE_EQ(target.writes[0].value, 20.0);
    EXPECT_DOUBLE_EQ(target.writes[1].value, 255.0);

    // A simulator that does not run takes nothing, and nothing advances.
    target.writes.clear();
    target.simulating = false;
    EXPECT_EQ(txcore::driveSimulatedChannels(*model, target, 1000), 0);
    EXPECT_TRUE(target.writes.empty());
    EXPECT_DOUBLE_EQ(first.wavePhase, 20.0);
}

TEST_F(SimulatedChannels, RowsWithoutAWaveformOrARunningScriptAreLeftAlone)
{
    FakeTarget target;
    EXPECT_FALSE(txcore::hasSimulatedChannels(*model));
    EXPECT_EQ(txcore::driveSimulatedChannels(*model, target, 100), 0);
    // A script kept without an engine never runs.
    model->setChannelScriptEngine(nullptr);
    panel->addObject(trim);
    model->entry(2)->setScript(String("function calculateRaw() { return 1; }"));
    EXPECT_FALSE(txcore::hasSimulatedChannels(*model));
    EXPECT_EQ(txcore::driveSimulatedChannels(*model, target, 100), 0);
    // A waveform whose period is no number advances nothing; it writes its
    // output as it was.
    model->entry(0)->waveShape = SimWaveformShape::SawUp;
    model->entry(0)->waveRateMs = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(txcore::driveSimulatedChannels(*model, target, 100), 1);
    EXPECT_DOUBLE_EQ(target.writes.at(0).value, 0.0);
}

TEST_F(SimulatedChannels, ThePanelTicksOnlyWithARunningTargetInstalled)
{
    model->entry(0)->waveShape = SimWaveformShape::SawUp;
    EXPECT_EQ(panel->simulatorTick(), 0) << "no target installed";
    FakeTarget target;
    txcore::SimulatedChannelTargetHook::Scope installed(&target);
    target.simulating = false;
    EXPECT_EQ(panel->simulatorTick(), 0);
    target.simulating = true;
    EXPECT_EQ(panel->simulatorTick(), 1);
    ASSERT_NE(panel->waveformAt(0), nullptr);
    EXPECT_EQ(panel->waveformAt(-1), nullptr);
    EXPECT_EQ(panel->waveformAt(5), nullptr);
}

TEST(SimTickInterval, FirstReadingStartsTheCountAndAWrapKeepsTheInterval)
{
    txcore::SimTickInterval interval;
    EXPECT_EQ(interval.next(1000), 0.0);
    EXPECT_EQ(interval.next(1041), 41.0);
    EXPECT_EQ(interval.next(0xFFFFFFF0u), double(0xFFFFFFF0u - 1041u));
    EXPECT_EQ(interval.next(0x10u), 32.0) << "across the clock's wrap";
    interval.restart();
    EXPECT_EQ(interval.next(5000), 0.0);
}

TEST_F(SimulatedChannels, WaveColumnOffersTheShapesAndSetsTheEntry)
{
    wxWindow* editor = edit(1, 7);
    auto* combo = dynamic_cast<gui::wx::DataBoundComboBox<SimWaveformShape>*>(editor);
    ASSERT_NE(combo, nullptr);
    const std::vector<std::string> names = {"None",     "Sine",   "Saw Up", "Saw Down",
                                            "Triangle", "Square", "Random"};
    ASSERT_EQ(combo->count(), int(names.size()));
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_EQ(combo->itemText(i).toUtf8(), names[i]);
    EXPECT_EQ(combo->currentValue(), SimWaveformShape::None);
    model->entry(1)->wavePhase = 12;
    combo->setSelection(4);
    combo->selectionChanged.emit(SimWaveformShape::Triangle);
    EXPECT_EQ(model->entry(1)->waveShape, SimWaveformShape::Triangle);
    EXPECT_EQ(model->entry(0)->waveShape, SimWaveformShape::None);
    EXPECT_DOUBLE_EQ(model->entry(1)->wavePhase, 12.0) << "the state carries on";
    EXPECT_EQ(model->text(model->index(1, columnOf(7)), DisplayRole), String("Triangle"));
}

TEST_F(SimulatedChannels, NumberColumnsSetTheirSettingAndEscapeDropsTheEdit)
{
    struct Case
    {
        int kind;
        double ParamEntry::*field;
        double start;
    };
    const Case cases[] = {{8, &SimWaveform::waveMin, 0.0},
                          {9, &SimWaveform::waveMax, 255.0},
                          {10, &SimWaveform::waveStep, 1.0},
                          {11, &SimWaveform::waveRateMs, 50.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* field = dynamic_cast<gui::wx::DoubleEdit*>(edit(0, c.kind));
        ASSERT_NE(field, nullptr);
        EXPECT_DOUBLE_EQ(field->value(), c.start);
        field->setText(String("42.5"));
        field->valueChanged.emit(42.5);
        EXPECT_DOUBLE_EQ(model->entry(0)->*c.field, 42.5);
        EXPECT_DOUBLE_EQ(model->entry(1)->*c.field, c.start);
        panel->grid()->closeEditor(CloseEditorAction::Accept);
        korr::testing::pumpEvents();

        // Cancelled: what the field reports while it goes changes nothing.
        field = dynamic_cast<gui::wx::DoubleEdit*>(edit(1, c.kind));
        ASSERT_NE(field, nullptr);
        panel->grid()->closeEditor(CloseEditorAction::Cancel);
        field->valueChanged.emit(7.0);
        EXPECT_DOUBLE_EQ(model->entry(1)->*c.field, c.start);
        korr::testing::pumpEvents();
    }
}

TEST_F(SimulatedChannels, NoSimulationEditorForSeveralRowsOrAGoneRow)
{
    select(0, 1);
    EXPECT_EQ(panel->grid()->editorFor(0, columnOf(8), true), nullptr);
    // A setter for a row that is gone (or never was) changes nothing.
    txcore::SimulationColumnEditors::setWaveSetting(panel->grid(), 9, 8, 3.0);
    txcore::SimulationColumnEditors::setWaveSetting(panel->grid(), -1, 8, 3.0);
    txcore::SimulationColumnEditors::setWaveform(panel->grid(), 9, 2);
    txcore::SimulationColumnEditors::setWaveSetting(nullptr, 0, 8, 3.0);
    // Nor a value that is no number, nor a shape outside the table.
    txcore::SimulationColumnEditors::setWaveSetting(panel->grid(), 0, 11,
                                                    std::numeric_limits<double>::infinity());
    txcore::SimulationColumnEditors::setWaveform(panel->grid(), 0, 99);
    EXPECT_DOUBLE_EQ(model->entry(0)->waveMin, 0.0);
    EXPECT_DOUBLE_EQ(model->entry(0)->waveRateMs, 50.0);
    EXPECT_EQ(model->entry(0)->waveShape, SimWaveformShape::None);
}

} // namespace simulated_channels_test

namespace simulated_channels_test {

TEST_F(SimulatedChannels, ScriptColumnEditsTheRowsScriptAndLetsGoWithTheRow)
{
    auto* field = dynamic_cast<txcore::ScriptEditorButtonEdit*>(edit(0, 12));
    ASSERT_NE(field, nullptr);
    txcore::IScriptable* owner = field->owner();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->scriptTitle(), String("Channel script"));
    EXPECT_TRUE(owner->script().empty());
    int changes = 0;
    owner->changed.connect([&changes] { ++changes; });
    owner->setScript(String("function calculateRaw() { return 5; }"));
    EXPECT_EQ(model->entry(0)->script(), String("function calculateRaw() { return 5; }"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(model->entry(1)->script().empty());
    panel->grid()->closeEditor(CloseEditorAction::Accept);
    korr::testing::pumpEvents();

    // The same entry keeps its owner; an empty text drops the script.
    field = dynamic_cast<txcore::ScriptEditorButtonEdit*>(edit(0, 12));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->owner(), owner);
    owner->setScript(String());
    EXPECT_EQ(model->entry(0)->scriptData, nullptr);
    panel->grid()->closeEditor(CloseEditorAction::Accept);
    korr::testing::pumpEvents();

    // The row goes: its owner goes with it (the script editor closes).
    bool gone = false;
    owner->destroyed.connect([&gone] { gone = true; });
    panel->clearEntries();
    korr::testing::pumpEvents();
    EXPECT_TRUE(gone);
}

} // namespace simulated_channels_test
