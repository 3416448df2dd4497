// The sensor calibration view over a session with a byte table of eleven
// sites (breakpoints 0, 10 ... 100): its defaults, the methods applied as
// one undo step and remembered in the calibration, presets, the transfer
// function's errors, the rescale question, and the table editor panel's
// editing and clipboard text.
#include "app/dashboard/controls/SensorCalibrationView.h"
#include "app/dashboard/controls/SensorCalibrationPresetManager.h"
#include "app/dashboard/controls/SensorTableEditorPanel.h"

#include "app/analysis_views/windows/MathScriptPanel.h"
#include "app/graphs/TableEditorDialog.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/docking/model/DockedWindow.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "gui/controls/Chart2D.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TaskButton.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>

namespace sensorviewtest {

using korr::String;
using korr::Variant;
using txcore::SensorCalibrationType;
using txcore::SensorCalibrationView;
using txcore::SensorTableEditorPanel;

// Drives a SensorCalibrationView inside a real frame and session and checks what reaches the byte
// table, the settings kept in the calibration and the undo history. SetUp binds the view to the
// session and the table; a test then chooses a method, fills the edits, emits their signals as a
// user's commit would, and calls apply. Questions that would open a dialog are answered through
// callbacks on the view, or their messages are read back in silent mode. Further views in the same
// frame read the same calibration, which shows what was stored and what lived in the first view
// alone.
class SensorViewTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The eleven byte sites take offsets 0x40 to 0x4A. The tests put their own tables and
        // options from 0x60 upward, clear of them.
        table = addTable("Coolant Sensor", sessiontest::kCalStart + 0x40, 11);
        SessionTest::SetUp();
        // Attached before the session and the view are made, so that what the view applies is
        // counted in this history.
        ecu->setCommandHistory(&history);
        session = makeSession();
        frame = new txcore::testing::ServicesFrame(txcore::testing::hostServices(viewHost),
                                                   "sensor", wxPoint(20, 20), wxSize(600, 700));
        frame->Show();
        // A wxWidgets child window belongs to its parent, so the views made in these tests are
        // destroyed with the frame and are not deleted by hand.
        view = new SensorCalibrationView(frame);
        view->setViewObject(session.get(), table);
        frame->Layout();
    }
    void TearDown() override
    {
        // The views go first, while the session, the table and the history they use still exist.
        // Destroying a top-level window is deferred, so the events are pumped before anything else
        // is taken down.
        frame->DestroyChildren();
        frame->Destroy();
        korr::testing::pumpEvents();
        // The history is a member of this class and is destroyed before the base class, so the
        // pointer to it has to be withdrawn here.
        ecu->setCommandHistory(nullptr);
        SessionTest::TearDown();
    }
    std::vector<double> tableReals()
    {
        std::vector<double> reals;
        for (int i = 0; i < 11; ++i)
            reals.push_back(table->getReal(i, ecu).toDouble());
        return reals;
    }
    void chooseLinear(double minimum, double maximum, double multiplier, double offset)
    {
        view->chooseMethod(SensorCalibrationType::Linear);
        view->inputMinEdit()->setValue(minimum);
        view->inputMaxEdit()->setValue(maximum);
        view->multiplierEdit()->setValue(multiplier);
        view->offsetEdit()->setValue(offset);
        // The edits are filled silently and one signal follows the last of them, so the view reads
        // the four numbers together as one finished description.
        view->offsetEdit()->valueChanged.emit(offset);
    }
    String key(const char* name) const
    {
        // The settings are filed under the table's name, for example "sensor_cal/Coolant
        // Sensor/method", so two tables in one calibration keep separate descriptions.
        return String("sensor_cal/Coolant Sensor/") + String(name);
    }

    const korr::gui::wx::ProgramGraphicsScope images;
    txcore::testing::FakeHost viewHost;
    korr::CommandHistory history;
    vellora::Table* table = nullptr;
    txcore::testing::ServicesFrame* frame = nullptr;
    SensorCalibrationView* view = nullptr;
};

TEST_F(SensorViewTest, ANewViewShowsTheDefaultDescription)
{
    EXPECT_EQ(view->type(), int(SensorCalibrationType::Table));
    EXPECT_EQ(view->methodSelector()->GetString(view->methodSelector()->GetSelection()),
              wxString("Table"));
    const auto points = view->table();
    ASSERT_EQ(points->size(), 2u);
    EXPECT_EQ(points->entries()[1].raw.toDouble(), 100.0);
    EXPECT_EQ(points->entries()[1].real.toDouble(), 100.0);
    EXPECT_EQ(view->inputMinEdit()->value(), 0.0);
    EXPECT_EQ(view->inputMaxEdit()->value(), 10.0);
    EXPECT_EQ(view->multiplierEdit()->value(), 1.0);
    EXPECT_EQ(view->offsetEdit()->value(), 0.0);
    EXPECT_EQ(view->codeEditor()->script(), String("(1.0 * X) + 0.0"));
    EXPECT_FALSE(view->resistanceCheck()->IsShown());
    EXPECT_TRUE(view->tableEditor()->IsShown());
    EXPECT_FALSE(view->inputMinEdit()->IsShown());
    // The resistance check box stays hidden, whatever the method, until it is asked for.
    view->setShowResistance(true);
    EXPECT_TRUE(view->resistanceCheck()->IsShown());
    // The table's units head the chart.
    EXPECT_EQ(view->chart().positions().first, -1.0);
    EXPECT_EQ(view->chart().positions().last, 2.0);
    EXPECT_EQ(view->inputAxisTitle(), String("Input"));

    try {
        // The method is given by its name, the form in which it is also kept in the calibration.
        // An unknown name throws instead of falling back to a default.
        view->setMethod(Variant(String("Spline")));
        ADD_FAILURE() << "no exception";
    } catch (const korr::Exception& error) {
        EXPECT_EQ(error.message(), String("Unknown calibration type: Spline"));
    }
}

TEST_F(SensorViewTest, WithoutASensorTableNothingIsReadOrWritten)
{
    auto* bare = new SensorCalibrationView(frame);
    // setSession alone gives the view a calibration but no sensor table; setViewObject would
    // supply both.
    bare->setSession(session.get());
    bare->chooseMethod(SensorCalibrationType::Linear);
    const int before = history.position();
    bare->apply();
    bare->reloadFromCalibration();
    bare->saveSettingsToCalibration();
    EXPECT_FALSE(bare->calibrationDiffers());
    // Without a table, apply returns quietly and does not even leave an empty step in the history.
    EXPECT_EQ(history.position(), before);
    EXPECT_EQ(tableReals(), std::vector<double>(11, 0.0));
    EXPECT_TRUE(bare->currentPresetData() == String("{}"));
    // The reload had nothing to read, so the method chosen above stays.
    EXPECT_EQ(bare->type(), int(SensorCalibrationType::Linear));
    EXPECT_EQ(bare->inputAxisTitle(), String("Input"));
    // Without a sensor table the line spreads over N = 2: positions -1 to 1.
    EXPECT_EQ(bare->chart().positions().last, 1.0);
}

TEST_F(SensorViewTest, ALinearDescriptionAppliesAsOneUndoStep)
{
    chooseLinear(0, 100, 2, 5);
    EXPECT_TRUE(view->inputMinEdit()->IsShown());
    EXPECT_FALSE(view->tableEditor()->IsShown());
    EXPECT_TRUE(view->applyShownDiffering());
    EXPECT_TRUE(view->calibrationDiffers());
    const int before = history.position();
    view->apply();
    // Each breakpoint x gives 2x + 5, from 5 at 0 to 205 at 100. All of them fit a byte, so the
    // values read back exactly.
    EXPECT_EQ(tableReals(), (std::vector<double>{5, 25, 45, 65, 85, 105, 125, 145, 165, 185, 205}));
    // Eleven values and the remembered settings are written, yet the history moves by one, so a
    // single undo takes the table back.
    EXPECT_EQ(history.position(), before + 1);
    EXPECT_FALSE(view->applyShownDiffering());
    EXPECT_FALSE(view->calibrationDiffers());
    // The description is kept in the calibration, without table and function.
    vellora::ICalibration* cal = session->calibration();
    EXPECT_EQ(cal->valueForKey(key("method")).toString(), String("Linear"));
    EXPECT_EQ(cal->valueForKey(key("multiplier")).toDouble(), 2.0);
    EXPECT_TRUE(cal->valueForKey(key("table")).toString().empty());
    EXPECT_TRUE(cal->valueForKey(key("function")).toString().empty());

    history.undo();
    EXPECT_EQ(tableReals(), std::vector<double>(11, 0.0));

    // A second view of the table shows the description last applied.
    history.redo();
    auto* again = new SensorCalibrationView(frame);
    again->setViewObject(session.get(), table);
    EXPECT_EQ(again->type(), int(SensorCalibrationType::Linear));
    EXPECT_EQ(again->multiplierEdit()->value(), 2.0);
    EXPECT_EQ(again->offsetEdit()->value(), 5.0);
}

// A committed edit redraws the chart: its canvas drops the last drawing.
TEST_F(SensorViewTest, CommittedEditsRedrawTheChart)
{
    view->chooseMethod(SensorCalibrationType::Linear);
    korr::testing::pumpEvents();
    // Paints at once, so that the canvas has a current drawing which the edit below can make
    // stale.
    view->chartView()->Update();
    korr::gui::wx::Canvas& canvas = view->chartView()->canvas();
    // Where the window is not actually painted, the background is dirty from the start and proves
    // nothing, so the last check is made only after a real drawing.
    const bool drawn = !canvas.isBackgroundDirty();
    korr::gui::wx::DoubleEdit* edit = view->inputMinEdit();
    // SetValue stands for the typing and editingFinished for the commit; it is the commit that
    // makes the edit take the number.
    edit->SetValue(wxString("-20"));
    edit->editingFinished(String("-20"));
    EXPECT_EQ(edit->value(), -20.0);
    // The inputs now run from -20 to the default maximum of 10. The axis adds a tenth of that
    // width of 30 at the lower end: -20 - 3 = -23.
    EXPECT_DOUBLE_EQ(view->chart().inputAxisRange().first, -23.0);
    if (drawn) {
        EXPECT_TRUE(canvas.isBackgroundDirty());
    }
}

TEST_F(SensorViewTest, AFailedApplyShowsItsMessageAndKeepsTheSettings)
{
    // Values beyond the byte's range.
    chooseLinear(0, 100, 10, 0);
    // Silent mode keeps the message box from waiting for a click; its text is read through
    // lastMessage instead.
    const korr::gui::wx::SilentModeScope silent;
    view->apply();
    // The view puts its own heading and a blank line before the engine's message. The check stops
    // before the percentage, so it does not depend on that figure.
    EXPECT_NE(korr::lastMessage().find(String("Error applying sensor calibration\n\nError "
                                              "applying sensor table - there are significant "
                                              "errors")),
              String::npos)
        << korr::lastMessage();
    EXPECT_TRUE(view->applyShownDiffering());
    // The description is remembered only when the apply succeeds. A failed one leaves the stored
    // settings as they were.
    EXPECT_TRUE(session->calibration()->valueForKey(key("method")).toString().empty());
}

TEST_F(SensorViewTest, PresetsFollowTheDescription)
{
    chooseLinear(0, 100, 2, 5);
    // Stands in for the dialog that asks for the preset's name.
    view->presetNameAnswer = [] { return String("Steep"); };
    view->addPresetToLayout();
    // Entry 0 is the blank one shown when no preset matches, so the first preset added is at index
    // 1.
    ASSERT_EQ(view->presets().size(), 2u);
    EXPECT_EQ(view->selectedPreset()->name, String("Steep"));
    // The preset's data uses the same keys as the calibration, with the table's name in them. That
    // ties a preset to the table it was made on.
    EXPECT_NE(view->presets()[1]->data.find(String("sensor_cal/Coolant Sensor/multiplier")),
              String::npos);

    // An edit that no preset matches shows the blank entry; choosing the
    // preset brings its description back.
    view->multiplierEdit()->setValue(3);
    view->multiplierEdit()->valueChanged.emit(3);
    EXPECT_TRUE(view->selectedPreset()->name.empty());
    view->selectPreset(view->presets()[1]);
    EXPECT_EQ(view->multiplierEdit()->value(), 2.0);
    view->syncPresetSelection();
    EXPECT_EQ(view->selectedPreset()->name, String("Steep"));

    // An equal description under another name selects the new one.
    view->presetNameAnswer = [] { return String("Also steep"); };
    // Both presets now hold the same data, so a search by content alone could stop at "Steep";
    // adding selects the entry just made.
    view->addPresetToLayout();
    EXPECT_EQ(view->selectedPreset()->name, String("Also steep"));
    // An empty name adds nothing.
    view->presetNameAnswer = [] { return String(); };
    view->addPresetToLayout();
    // The blank entry, "Steep" and "Also steep"; the attempt without a name left the list alone.
    EXPECT_EQ(view->presets().size(), 3u);

    // A preset made on another table neither loads nor matches here.
    vellora::Table* other = vdf->createTable();
    other->setName(String("Air Sensor"));
    other->setDataType(11);
    other->setAddress(sessiontest::kCalStart + 0x60, 1);
    setAxis(other->xAxis(), 11);
    auto* airView = new SensorCalibrationView(frame);
    airView->setViewObject(session.get(), other);
    airView->selectPreset(view->presets()[1]);
    // The keys in the preset name the other table, so nothing is taken from it and the view keeps
    // its initial method.
    EXPECT_EQ(airView->type(), int(SensorCalibrationType::Table));
    airView->syncPresetSelection();
    EXPECT_TRUE(airView->selectedPreset()->name.empty());

    // A preset whose data does not parse leaves the description.
    auto broken = std::make_shared<txcore::SensorCalibrationPreset>();
    broken->name = String("Broken");
    broken->data = String("{not json");
    // The text is parsed before any setting is changed, so after the exception the description is
    // still the earlier one.
    EXPECT_THROW(view->selectPreset(broken), korr::Exception);
    EXPECT_EQ(view->multiplierEdit()->value(), 2.0);
}

TEST_F(SensorViewTest, TheLayoutKeepsTheTableAndThePresets)
{
    chooseLinear(0, 100, 2, 5);
    view->presetNameAnswer = [] { return String("Steep"); };
    view->addPresetToLayout();
    view->setAcceptableTableError(7.5);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The element is closed by its destructor, so it gets its own block that ends before the
        // text is written out.
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_TRUE(xml.Contains("<presets>")) << xml;

    auto* copy = new SensorCalibrationView(frame);
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    // Makes the session known to the archive while it is read, so the view can find its sensor
    // table again.
    const txcore::ViewSessionArchiveScope reading(in, session.get());
    korr::ArchiveElement root(L"view", in);
    copy->serialize(in);
    // The pointers are compared: the loaded view refers to the table of this session, not to a
    // copy.
    EXPECT_EQ(copy->sensorTable(), table);
    ASSERT_EQ(copy->presets().size(), 2u);
    EXPECT_EQ(copy->presets()[1]->name, String("Steep"));
    EXPECT_EQ(copy->presets()[1]->data, view->presets()[1]->data);
    // Nothing applied yet: the reload rebuilds a table from the calibration.
    EXPECT_EQ(copy->type(), int(SensorCalibrationType::Table));
    // Once the preset is applied, a loaded view selects it.
    view->apply();
    auto* again = new SensorCalibrationView(frame);
    korr::ArchiveXml second(korr::ArchiveRead);
    // This is the text from before the apply, so the multiplier of 2 comes from the calibration.
    // The view then selects the preset whose data matches what it has loaded.
    second.readFromString(xml);
    const txcore::ViewSessionArchiveScope secondReading(second, session.get());
    korr::ArchiveElement secondRoot(L"view", second);
    again->serialize(second);
    EXPECT_EQ(again->selectedPreset()->name, String("Steep"));
    EXPECT_EQ(again->multiplierEdit()->value(), 2.0);
}

TEST_F(SensorViewTest, ThePresetManagerRenamesAndRemoves)
{
    chooseLinear(0, 100, 2, 5);
    for (const char* name : {"Steep", "Flat"}) {
        view->presetNameAnswer = [name] { return String(name); };
        view->addPresetToLayout();
    }
    view->managePresets();
    txcore::SensorCalibrationPresetManager* manager = view->presetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetTitle(), wxString("Sensor Calibration Presets"));
    // Asking again while the manager is open returns the same window and does not make a second
    // one.
    view->managePresets();
    EXPECT_EQ(view->presetManager(), manager);
    wxListBox* list = manager->list();
    // The manager leaves out the view's blank entry and sorts by name, so "Flat" comes first
    // although "Steep" was added before it.
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), wxString("Flat"));

    list->SetSelection(0);
    const String unchanged("Flat"), empty;
    // Neither the same name nor an empty one counts as a renaming.
    manager->renameCurrent(&unchanged);
    manager->renameCurrent(&empty);
    EXPECT_EQ(list->GetString(0), wxString("Flat"));
    const String renamed("Gentle");
    manager->renameCurrent(&renamed);
    // The list is ordered by name again.
    EXPECT_EQ(list->GetString(0), wxString("Gentle"));
    // The view's own list follows the new order too: "Gentle" stands right after the blank entry,
    // where "Steep" was first added.
    EXPECT_EQ(view->presets()[1]->name, String("Gentle"));

    // Clears the earlier selection first, so that removeSelected takes out "Steep" alone.
    list->DeselectAll();
    list->SetSelection(1);
    manager->removeSelected();
    ASSERT_EQ(list->GetCount(), 1u);
    ASSERT_EQ(view->presets().size(), 2u);
    EXPECT_EQ(view->presets()[1]->name, String("Gentle"));
}

TEST_F(SensorViewTest, ATransferFunctionThatDoesNotCompileKeepsTheChart)
{
    view->chooseMethod(SensorCalibrationType::Function);
    view->setTransferFunctionText(String("X * 3"));
    EXPECT_TRUE(view->codeErrorLabel()->GetLabel().empty());
    const double before = view->chart().outputRange().last;
    // The default inputs run from 0 to 10, so X * 3 ends at 30. The number shows below whether the
    // chart still holds the last function that compiled.
    EXPECT_DOUBLE_EQ(before, 30.0);
    view->setTransferFunctionText(String("X *"));
    EXPECT_FALSE(view->codeErrorLabel()->GetLabel().empty());
    EXPECT_DOUBLE_EQ(view->chart().outputRange().last, before);
    // Applying it reports the script's error before anything is written.
    EXPECT_THROW(view->apply(), korr::Exception);
    EXPECT_EQ(tableReals(), std::vector<double>(11, 0.0));
}

TEST_F(SensorViewTest, ReloadRebuildsATableFromTheCalibration)
{
    // The values rise by 2 per site up to 8 at site 4, then by 3 per site up to 8 + 3 x 6 = 26 at
    // site 10.
    for (int i = 0; i < 11; ++i)
        table->setReal(vellora::Var::ofDouble(i < 5 ? 2 * i : 8 + 3 * (i - 4)), i, ecu);
    view->reloadFromCalibration();
    EXPECT_EQ(view->type(), int(SensorCalibrationType::Table));
    const auto points = view->table();
    // The straight runs collapse to their ends.
    ASSERT_EQ(points->size(), 3u);
    EXPECT_EQ(points->entries()[1].raw.toDouble(), 40.0);
    EXPECT_EQ(points->entries()[2].real.toDouble(), 26.0);
    EXPECT_EQ(view->inputMaxEdit()->value(), 100.0);
    // The three points reproduce the eleven values, so the rebuilt description has nothing to
    // apply.
    EXPECT_FALSE(view->calibrationDiffers());
}

TEST_F(SensorViewTest, RescalingAsksFirstAndCancelLeavesTheCalibration)
{
    // The table scales through two float options; another option shares it.
    vellora::Option* scale = vdf->createOption();
    scale->setName(String("Sensor Scale"));
    scale->setRawType(vellora::VarType::Float);
    scale->setFloatingPoint(true);
    scale->setAddress(sessiontest::kCalStart + 0x80, 4);
    vellora::UserScalar* scaling = vdf->createUserScalar();
    scaling->setName(String("Sensor Scaling"));
    scaling->setScaled(true);
    // The scalar takes the option's index, so the option is looked up among the definition's value
    // objects.
    for (int i = 0; i < vdf->valueObjectCount(); ++i)
        if (vdf->valueObjectAt(i) == scale)
            scaling->setScaleOption(i);
    scale->setReal(vellora::Var::ofDouble(1.0), 0, ecu);
    table->setUserScalar(scaling);
    vellora::Option* limit = vdf->createOption();
    limit->setName(String("Sensor Limit"));
    limit->setAddress(sessiontest::kCalStart + 0x90, 1);
    limit->setUserScalar(scaling);
    limit->setReal(vellora::Var::ofDouble(100), 0, ecu);
    // The scale was written directly, so a scaling the scalar may have worked out earlier is
    // dropped before the view is bound again.
    scaling->resetCache();
    view->setViewObject(session.get(), table);
    chooseLinear(0, 100, 5, 0); // 0 .. 500: the scale becomes 500 / 255

    struct Case
    {
        korr::DialogAnswer answer;
        double scale;
        double limitReal;
        double last;
    } cases[] = {
        {korr::DialogAnswer::Cancel, 1.0, 100.0, 0.0},
        {korr::DialogAnswer::No, 1.0, 100.0, 255.0},
    };
    // Cancel comes first because it has to find the table still at 0. No then writes with the
    // scale left at 1, so the last site stops at 255 instead of 500, while the shared option keeps
    // its 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        int asked = 0;
        // Takes the place of the dialog and counts the calls, so a question asked twice or not at
        // all is noticed.
        view->rescaleAnswer = [&] {
            ++asked;
            return int(c.answer);
        };
        // After the answer No the last value is off by 245 of 255 counts, so apply also ends in an
        // error message, which must not wait for a click.
        const korr::gui::wx::SilentModeScope silent;
        view->apply();
        EXPECT_EQ(asked, 1);
        EXPECT_DOUBLE_EQ(scale->getReal(0, ecu).toDouble(), c.scale);
        EXPECT_DOUBLE_EQ(limit->getReal(0, ecu).toDouble(), c.limitReal);
        EXPECT_DOUBLE_EQ(table->getReal(10, ecu).toDouble(), c.last);
    }
    // The question itself: its title, its two command links and Cancel, and
    // the item it names.
    view->rescaleAnswer = nullptr;
    std::vector<String> texts;
    String title;
    {
        // Runs instead of the modal loop: it is handed the finished dialog, gathers its texts and
        // returns Cancel, so no user is needed and nothing is written.
        const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            title = String(dialog.GetTitle());
            // A lambda cannot call itself by name, so it receives itself as the first argument in
            // order to walk down the window tree.
            const auto collect = [&](const auto& self, wxWindow* window) -> void {
                if (!window->GetLabel().empty())
                    texts.push_back(String(window->GetLabel()));
                // A command link keeps its title in its task, so the title is collected in
                // addition to the window label.
                if (auto* link = dynamic_cast<korr::gui::wx::TaskButton*>(window))
                    texts.push_back(link->task().title);
                for (wxWindow* child : window->GetChildren())
                    self(self, child);
            };
            collect(collect, &dialog);
            return int(korr::DialogAnswer::Cancel);
        });
        view->apply();
    }
    EXPECT_EQ(title, String("Sensor Calibration"));
    const auto shows = [&](const char* text) {
        for (const String& t : texts)
            if (t.Contains(String(text)))
                return true;
        return false;
    };
    for (const char* text : {"Rescale dependent items?", "Rescale All", "Do Not Optimize",
                             "The following items will be rescaled:", "Sensor Limit"})
        EXPECT_TRUE(shows(text)) << text;
    EXPECT_DOUBLE_EQ(scale->getReal(0, ecu).toDouble(), 1.0);

    view->rescaleAnswer = [] { return int(korr::DialogAnswer::Ok); };
    view->apply();
    // 500 over 255 counts gives a scale of about 1.9608.
    EXPECT_NEAR(scale->getReal(0, ecu).toDouble(), 500.0 / 255.0, 1e-5);
    // The dependent option moves from raw 100 to 100 x 255 / 500 = 51 to keep its real value; the
    // tolerance is one count.
    EXPECT_NEAR(limit->getReal(0, ecu).toDouble(), 100.0, 500.0 / 255.0);
    EXPECT_NEAR(table->getReal(10, ecu).toDouble(), 500.0, 1e-3);
}

TEST_F(SensorViewTest, TheTableButtonOpensOneTableEditorPerView)
{
    EXPECT_EQ(view->tableDialog(), nullptr);
    view->tableButton()->clicked.emit();
    korr::TableEditorDialog* dialog = view->tableDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->table(), table);
    EXPECT_TRUE(dialog->IsShown());
    // Hiding does not destroy the editor, so the next click has to show this same window again.
    dialog->Hide();
    view->tableButton()->clicked.emit();
    EXPECT_EQ(view->tableDialog(), dialog);
    EXPECT_TRUE(dialog->IsShown());
    // Another sensor table closes the editor of the first.
    vellora::Table* other = vdf->createTable();
    other->setName(String("Air Sensor"));
    other->setDataType(11);
    other->setAddress(sessiontest::kCalStart + 0x60, 1);
    setAxis(other->xAxis(), 11);
    view->setSensorTable(other);
    // The editor is destroyed through the event queue, so the view's pointer to it is checked only
    // after the events have run.
    korr::testing::pumpEvents();
    EXPECT_EQ(view->tableDialog(), nullptr);
}

// The pull-up comes from the pin of the analogue input the A2D option
// selects: by the option's value where it is the input number, or by the
// name of its current item; a pin without a resistor, or no pin, leaves the
// edit alone. A later change of the option's value brings the new pin's.
TEST_F(SensorViewTest, ThePullupFollowsThePinOfTheA2dOption)
{
    for (int i = 0; i < 4; ++i) {
        vellora::Parameter* input = vdf->createParameter();
        // Gives the inputs A00 to A03, the names that an option's item text is matched against.
        input->setName(String(("A0" + std::to_string(i) + ": %1").c_str()));
        input->setAddress(sessiontest::kCalStart + 0x80 + i, 1);
    }
    const auto option = [this](const char* name, std::uint32_t offset) {
        vellora::Option* o = vdf->createOption();
        o->setName(String(name));
        o->setDataType(10);
        o->setAddress(sessiontest::kCalStart + offset, 1);
        return o;
    };
    vellora::Option* numbered = option("Coolant Input", 0x90);
    // Marks the option's value itself as the input number. The second option has no such mark and
    // goes by the name of its current item.
    numbered->setAttribute("a2d_in", "1");
    vellora::Option* named = option("Sensor Select", 0x91);
    vellora::Enumeration* items = vdf->createEnumeration();
    items->addEntry(String("A02: %1"), vellora::Var::ofInt32(0));
    items->addEntry(String("Spare"), vellora::Var::ofInt32(1));
    // The enumeration is assigned by index, and the one just created is the last.
    named->setEnumeration(vdf->enumerationCount() - 1);
    vdf->objectsChanged();
    // Input 0 has 2200 ohms, input 1 a formula worth 1000 x 4.7 = 4700, input 2 has 1000, and
    // input 3 is on a pin without a resistor.
    const std::string pins = R"({"connectors": {"id": "J1", "sections": {"id": "A", "pins": [
        {"id": "J1-1", "a2d": 0, "pullup": 2200},
        {"id": "J1-2", "a2d": 1, "pullup": "1000 * 4.7"},
        {"id": "J1-3", "a2d": 2, "pullup": 1000},
        {"id": "J1-4", "a2d": 3}
    ]}}})";
    vellora::Calibration* cal = vellora::asCalibration(*ecu->calibration());
    ASSERT_NE(cal, nullptr);
    cal->setExtensionSources({vellora::ExtensionFileSource::restore(
        vellora::ExtensionFileSource::idForPath(String("/cal/pins.korredx")), pins,
        String("/cal/pins.korredx"))});
    ASSERT_NE(ecu->ecuDefExtension(), nullptr);
    ASSERT_TRUE(ecu->ecuDefExtension()->messages().ok);

    // Differs from every resistance in the pin list, so finding it again shows that the edit was
    // not written.
    constexpr double kUntouched = 330.0;
    struct Case
    {
        vellora::Option* option;
        int value;
        double pullup;
    };
    const Case cases[] = {
        {numbered, 0, 2200.0},
        // A pull-up given by a formula.
        {numbered, 1, 4700.0},
        // A pin without a resistor, and an input no pin carries.
        {numbered, 3, kUntouched},
        {numbered, 9, kUntouched},
        // The item "A02: %1" names the input.
        {named, 0, 1000.0},
        {named, 1, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option->name().toUtf8() + " " + std::to_string(c.value));
        // Detaching the option first keeps the write to its value from already changing the edit.
        // Setting it again is then what makes the view look up the pin.
        view->setInputA2dOption(nullptr);
        view->pullupEdit()->setValue(kUntouched);
        ASSERT_TRUE(c.option->setReal(vellora::Var::ofInt32(c.value), 0, ecu));
        view->setInputA2dOption(c.option);
        EXPECT_EQ(view->pullupEdit()->value(), c.pullup);
    }

    view->setInputA2dOption(numbered);
    ASSERT_TRUE(numbered->setReal(vellora::Var::ofInt32(0), 0, ecu));
    korr::testing::pumpEvents();
    EXPECT_EQ(view->pullupEdit()->value(), 2200.0);
    // A change elsewhere in the calibration leaves the edit alone.
    view->pullupEdit()->setValue(kUntouched);
    // The view hears of changes in the calibration, but a change to another object must not
    // overwrite a resistance typed by hand.
    ASSERT_TRUE(vdf->findParameter("trim")->setReal(vellora::Var::ofInt32(7), 0, ecu));
    korr::testing::pumpEvents();
    EXPECT_EQ(view->pullupEdit()->value(), kUntouched);
    ASSERT_TRUE(numbered->setReal(vellora::Var::ofInt32(1), 0, ecu));
    korr::testing::pumpEvents();
    // The value alone changed here, and the view moved on to the pin of input 1 without the option
    // being set again.
    EXPECT_EQ(view->pullupEdit()->value(), 4700.0);
}

// The open table editor hides with the view and comes back with it; one
// the user closed stays closed.
TEST_F(SensorViewTest, TheTableEditorFollowsTheViewsVisibility)
{
    view->openTableEditor();
    korr::TableEditorDialog* dialog = view->tableDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsShown());
    view->Show(false);
    EXPECT_FALSE(dialog->IsShown());
    view->Show(true);
    EXPECT_TRUE(dialog->IsShown());

    // Closing the editor only hides it: the view still holds the same window after the events have
    // run. What changes is that the view no longer brings it back.
    dialog->Close();
    korr::testing::pumpEvents();
    ASSERT_EQ(view->tableDialog(), dialog);
    EXPECT_FALSE(dialog->IsShown());
    view->Show(false);
    view->Show(true);
    EXPECT_FALSE(dialog->IsShown());
    // Hidden with the view, the button brings it back at once.
    view->openTableEditor();
    view->Show(false);
    // An explicit request shows the editor even while the view itself is hidden.
    view->openTableEditor();
    EXPECT_TRUE(dialog->IsShown());
    view->Show(true);
    EXPECT_TRUE(dialog->IsShown());
}

// On a locked work page the view's context menu is the base menu alone;
// unlocked, the view's three items follow it.
TEST_F(SensorViewTest, ALockedPageShowsOnlyTheBaseMenu)
{
    auto* page = new txcore::testing::FakePage(frame);
    auto* placed = new SensorCalibrationView(page);
    placed->setViewObject(session.get(), table);
    const korr::RefCountedGuardedPtr<txcore::testing::TestArea> area(
        new txcore::testing::TestArea(1, page));
    const korr::RefCountedGuardedPtr<txcore::DockedWindow> docked(
        new txcore::DockedWindow(placed, String("Sensor"), korr::gui::wx::Icon()));
    // The view sits in a docked window, in an area, on a page, so that it can find out whether its
    // page is locked.
    area->setContent(docked.get());
    // Builds a fresh menu on each call, so the labels reflect the lock state at that moment.
    const auto labels = [placed] {
        korr::gui::wx::MenuPopup menu;
        placed->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        std::vector<std::string> out;
        for (wxMenuItem* item : menu.GetMenuItems())
            out.push_back(item->GetItemLabelText().ToStdString());
        return out;
    };
    const std::vector<std::string> unlocked = labels();
    page->locked = true;
    const std::vector<std::string> locked = labels();
    ASSERT_FALSE(locked.empty());
    // Built from the locked menu plus three labels, so the comparison checks both the order and
    // that nothing else differs.
    std::vector<std::string> expected = locked;
    for (const char* own : {"Add Preset to Layout", "Manage Presets...", "Reload from Calibration..."})
        expected.push_back(own);
    EXPECT_EQ(unlocked, expected);
    page->locked = false;
    // The page is free again, but a locked document has the same effect; either lock is enough.
    viewHost.documentLocked = true;
    EXPECT_EQ(labels(), locked);
}

// ---- the table editor panel ------------------------------------------------------------------

TEST_F(SensorViewTest, TableEditorEditsAndClipboardText)
{
    SensorTableEditorPanel* panel = view->tableEditor();
    ASSERT_EQ(panel->rowCount(), 2);
    // Typing in the row after the last appends; the table comes back sorted.
    panel->setInput(2, String("50"));
    panel->setOutput(2, String("20"));
    const auto table3 = panel->table();
    // The panel's rows stay 0, 100, 50 as typed, while the table it hands out is sorted, so the
    // new point is entry 1.
    ASSERT_EQ(table3->size(), 3u);
    EXPECT_EQ(table3->entries()[1].raw.toDouble(), 50.0);
    EXPECT_EQ(table3->entries()[1].real.toDouble(), 20.0);
    EXPECT_EQ(lumo::functionTableText(*table3), "Raw\tReal\n0\t0\n50\t20\n100\t100\n");

    // The in-place editors: the cell's text, all of it selected; the append
    // row's empty; a commit sets the row through the panel.
    lumo::FunctionTableGridModel& model = panel->model();
    {
        korr::FieldTraitsEditorParams params;
        params.model = &model;
        params.parent = panel;
        // The rows stay as typed: the third is (50, 20).
        params.index = model.index(2, 1);
        auto* edit = dynamic_cast<korr::gui::wx::TextEdit*>(
            model.traits().createEditor(model.items()[2], params));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), String("20"));
        edit->SetValue(wxString("25"));
        edit->editingFinished(String("25"));
        // The edited cell is in row 2 of the panel but in entry 1 of the sorted table.
        EXPECT_EQ(panel->table()->entries()[1].real.toDouble(), 25.0);
        edit->Destroy();
        params.index = model.index(3, 0);
        params.forAppendRow = true;
        auto* append = dynamic_cast<korr::gui::wx::TextEdit*>(
            model.traits().createEditor(vellora::FunctionTable::Entry(), params));
        ASSERT_NE(append, nullptr);
        EXPECT_TRUE(append->text().empty());
        append->SetValue(wxString("200"));
        append->editingFinished(String("200"));
        // Committing an input alone is enough to make the append row a real one.
        EXPECT_EQ(panel->rowCount(), 4);
        EXPECT_EQ(panel->table()->entries()[3].raw.toDouble(), 200.0);
        append->Destroy();
        korr::testing::pumpEvents();
    }

    const korr::gui::wx::SilentModeScope silent;
    // Accepted text replaces the rows already there. Up to five lines before the first number are
    // skipped as headers, and a comma separates the two values as well as a tab. In the case of
    // "-5" the first line is skipped as a header, which leaves the single row (6, 2).
    struct Case
    {
        const char* text;
        int rows; // -1: refused
    } cases[] = {
        {"Raw\tReal\n1\t2\n3\t4\n", 2},
        {"a\nb\nc\nd\ne\n1,2\n", 1},     // five header lines
        {"a\nb\nc\nd\ne\nf\n1,2\n", -1}, // six
        {"-5\t1\n6\t2\n", 1},            // a line of a minus sign is a header
        {"Raw\tReal\n0.5\t1\n2\t3\n", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so that the message found below belongs to this paste and not to
        // an earlier refusal.
        korr::clearLastMessage();
        const int before = panel->rowCount();
        EXPECT_EQ(panel->pasteText(c.text), c.rows >= 0);
        if (c.rows >= 0) {
            EXPECT_EQ(panel->rowCount(), c.rows);
        } else {
            // A refused text leaves the rows exactly as they were.
            EXPECT_EQ(panel->rowCount(), before);
            EXPECT_EQ(korr::lastMessage(),
                      String("The clipboard does not appear to have compatible data"));
        }
    }

    // "Delete" is offered only over a row.
    int deleteEnabled = -1;
    // Runs in place of the popup menu and records the state of "Delete". The variable starts at
    // -1, so the check for 0 also fails if the menu is never shown.
    panel->contextMenuRunner = [&](wxMenu& menu) {
        deleteEnabled = menu.IsEnabled(6001) ? 1 : 0;
        return -1;
    };
    // The last accepted paste left one row, so a point just above the grid's lower edge has no row
    // under it.
    panel->showContextMenu(wxPoint(5, panel->grid()->GetClientSize().y - 3));
    EXPECT_EQ(deleteEnabled, 0);
}

// The three methods, the last with a preset chosen, in the light and the
// dark theme at 100 and 150 %.
TEST_F(SensorViewTest, Pictures)
{
    namespace gw = korr::gui::wx;
    // Saving a PNG needs this handler, and it may already have been registered, so it is added
    // only when it is missing.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The values climb from 20 to 80 at site 6 and stay there, so the rebuilt table has a visible
    // bend.
    for (int i = 0; i < 11; ++i)
        table->setReal(vellora::Var::ofDouble(std::min(10 * i, 60) + 20), i, ecu);
    table->setUnitRef(korr::units::UnitRef(String("C"), String("temperature")));
    table->xAxis().setUnits(korr::units::UnitRef(String("mV"), String("voltage")));
    // Hides the fixture's own view, so that it does not lie over the one being pictured.
    view->Hide();
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            // Theme and scale are set before the panel and the view are made, so that these are
            // built under them.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            frame->SetClientSize(gw::scaleByDpi(frame, 520, 640));
            auto* panel =
                new wxPanel(frame, wxID_ANY, wxPoint(0, 0), gw::scaleByDpi(frame, 500, 620));
            auto* shown = new SensorCalibrationView(panel);
            shown->setViewObject(session.get(), table);
            shown->SetSize(gw::scaleByDpi(frame, 500, 620));
            const struct
            {
                SensorCalibrationType type;
                const char* name;
            } methods[] = {{SensorCalibrationType::Table, "table"},
                           {SensorCalibrationType::Linear, "linear"},
                           {SensorCalibrationType::Function, "function"}};
            for (const auto& method : methods) {
                SCOPED_TRACE(method.name);
                // The table method shows the points rebuilt from the values written above.
                if (method.type == SensorCalibrationType::Table)
                    shown->reloadFromCalibration();
                shown->chooseMethod(method.type);
                if (method.type == SensorCalibrationType::Linear) {
                    shown->inputMinEdit()->setValue(0);
                    shown->inputMaxEdit()->setValue(100);
                    shown->multiplierEdit()->setValue(0.5);
                    shown->offsetEdit()->setValue(20);
                    shown->offsetEdit()->valueChanged.emit(20);
                    shown->presetNameAnswer = [] { return String("Half slope"); };
                    // The preset is added right after its numbers are committed, so the picture
                    // shows it as the selected one.
                    shown->addPresetToLayout();
                }
                if (method.type == SensorCalibrationType::Function) {
                    shown->inputMaxEdit()->setValue(100);
                    // Starts at 20 and approaches 80; at X = 100 it reaches about 77.9.
                    shown->setTransferFunctionText(String("20 + 60 * (1 - exp(-X / 30))"));
                }
                shown->Layout();
                // Lets pending layout and painting finish, so that the picture does not catch a
                // half-drawn view.
                korr::testing::settle();
                wxBitmap shot;
                gw::renderWindowToBitmap(shown, shot, 24);
                // Three methods, two themes and two scales give twelve files, such as
                // sensor_calibration_linear_dark_150.png. The test checks that they are saved and
                // compares no pixels.
                const std::string name = std::string("sensor_calibration_") + method.name + "_" +
                                         (mode ? "dark_" : "light_") + std::to_string(scale) +
                                         ".png";
                EXPECT_TRUE(shot.ConvertToImage().SaveFile(
                    korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG));
            }
            // Destroyed while the theme and scale of this turn are still in force, so the view
            // does not live on into the next combination.
            panel->Destroy();
            korr::testing::settle();
        }
}

} // namespace sensorviewtest
