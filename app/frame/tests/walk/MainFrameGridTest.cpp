// The calibration grid on a real main frame connected through its tool bar
// to the in-process simulator (the "Simulator" port type): a map of the
// simulated unit, whose axis channels "RPM" and "LOAD" the unit serves live,
// is shown in a MetaGrid2 on the session's model (in a test window, until
// grid panels exist). The grid follows the unit's operating point with the
// position box and a trail, a value typed into the set-value pop-up reaches
// the unit's memory, and the frame's command history undoes it there (the
// cell and the unit get back what the frame's calibration held before).
// Then the same through the program's own way in: Maps > fuel > Grid opens
// the map grid panel on the current work page, and its tab is written and
// read back; an open grid panel rebinds its live data when the frame
// connects again.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/DockingViews.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/DockingKinds.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/StatusBar.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/graphs/MapCanvasAgg.h"
#include "app/graphs/MapGraphWin.h"
#include "app/grids/AxisHeader.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MapOrTableEditor.h"
#include "app/grids/MetaGrid.h"
#include "app/grids/MetaGrid2.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/object_views/MetaModelViewToolBar.h"
#include "app/object_views/QuickKeysCopyFill.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/ports/PortSettings.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/value_editors/ComTypeEditor.h"
#include "app/value_editors/EditMode.h"
#include "app/value_editors/EnumerationCombo.h"
#include "app/value_editors/ProgrammingKnobEditor.h"
#include "app/views/IViewHost.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/Views.h"
#include "app/workspace/WindowPlacement.h"
#include "app/workspace/WorkPage.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/CommandHistory.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/AbstractKnobEdit.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/PropertyForm.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/tooltip.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mainframegridtest {

using korr::String;
using simtest::Bytes;
using txcore::AppMainFrame;
using txcore::FrameServices;
namespace gw = korr::gui::wx;

using walkframe::itemLabelled;
using walkframe::kLoad;
using walkframe::kMap;
using walkframe::kRpm;
using walkframe::textEdit;

class MainFrameGridTest : public walkframe::SimulatedFrameTest
{};

// A key pressed and released in a text field.
void pressKey(gw::TextEdit& field, int code)
{
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = code;
    down.m_uniChar = code;
    down.SetEventObject(&field);
    field.GetEventHandler()->ProcessEvent(down);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = code;
    up.SetEventObject(&field);
    field.GetEventHandler()->ProcessEvent(up);
}

TEST_F(MainFrameGridTest, TheGridFollowsTheUnitAndItsTypedValueIsUndone)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(front->running.load(), nullptr);
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    korr::IMetaObjectModel* model = session->metaObjectModel(map);
    ASSERT_NE(model, nullptr);
    // The frame's calibration is the unit's after connecting.
    ASSERT_EQ(unitBytes(kMap + 5, 1), Bytes{6});
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), 6.0);
    view = new wxFrame(frame, wxID_ANY, "fuel", wxPoint(40, 40), wxSize(360, 160));
    auto* grid = new korr::MetaGrid2(view);
    grid->setObjectModel(model);
    view->Show();
    grid->SetSize(view->GetClientSize());
    grid->layoutNow();
    grid->trails().setTrailMode(korr::TrailMode::Enabled);
    grid->setFollowMode(korr::FollowMode::Hard);

    // The unit's operating point moves to RPM 20000, LOAD 100: site (1, 2).
    simtest::pokeMemory(*front->running.load(), kRpm, {0x20, 0x4E});
    simtest::pokeMemory(*front->running.load(), kLoad, {100, 0});
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const korr::SiteSelection& s = grid->selection();
            return s.count() == 1 && s.at(0) == korr::ModelIndex(1, 2) &&
                   grid->trails().trailValue(2, 1) > 0.0;
        },
        std::chrono::seconds(30)));

    // A typed value reaches the unit; the frame's history undoes it there.
    grid->setFollowMode(korr::FollowMode::Off);
    const double before = model->getScaled(model->makeIndex(1, 2), nullptr).toDouble();
    wxWindow* window = nullptr;
    ASSERT_TRUE(grid->startEdit("9", &window));
    auto* popup = dynamic_cast<korr::SetValuePopupWindow*>(window);
    ASSERT_NE(popup, nullptr);
    popup->edit()->ChangeValue("99");
    popup->apply();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kMap + 5, 1) == Bytes{99}; },
                                         std::chrono::seconds(30)));
    ASSERT_TRUE(history.canUndo());
    history.undo();
    // Undo puts the unit's value back into the frame's calibration and
    // into the unit.
    EXPECT_EQ(before, 6.0);
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), before);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return unitBytes(kMap + 5, 1) == Bytes{std::uint8_t(before)}; },
        std::chrono::seconds(30)));
}

// A unit with a map of modes: its cells are entries of an enumeration.
class MainFrameModeMapTest : public MainFrameGridTest
{
protected:
    static constexpr std::uint32_t kModes = simtest::kCalStart + 0xC0;

    void addObjects(vellora::Parameter& rpm, vellora::Parameter& load) override
    {
        vellora::Enumeration* modes = unit->createEnumeration();
        modes->setName("Modes");
        modes->addEntry("Off", vellora::Var::ofUInt32(0));
        modes->addEntry("Idle", vellora::Var::ofUInt32(1));
        modes->addEntry("Boost", vellora::Var::ofUInt32(2));
        vellora::Map* map = unit->createMap();
        map->setName(String("mode"));
        map->setDataType(11);
        map->setAddress(kModes, 1);
        map->setEnumeration(modes->vdfIndex());
        map->axisObject(0).setCount(3);
        map->axisObject(0).setStartAndStep(0, 10000);
        map->axisObject(0).setChannelIndex(rpm.vdfIndex());
        map->axisObject(1).setCount(2);
        map->axisObject(1).setStartAndStep(0, 100);
        map->axisObject(1).setChannelIndex(load.vdfIndex());
        pokes.emplace_back(kModes, simtest::Bytes{0, 0, 1, 0, 0, 0});
    }
};

// An enumerated cell of a map grid on the connected frame edits through
// the value editor factory's drop-down: the choice reaches the unit, the
// drop-down closes, and Edit > Undo restores the unit's value.
TEST_F(MainFrameModeMapTest, AnEnumeratedCellEditsThroughTheFactorysDropDown)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(front->running.load(), nullptr);
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("mode"));
    ASSERT_NE(map, nullptr);
    korr::IMetaObjectModel* model = session->metaObjectModel(map);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(unitBytes(kModes + 2, 1), Bytes{1});
    view = new wxFrame(frame, wxID_ANY, "mode", wxPoint(40, 40), wxSize(360, 160));
    auto* grid = new korr::MetaGrid2(view);
    grid->setObjectModel(model);
    view->Show();
    grid->SetSize(view->GetClientSize());
    grid->layoutNow();

    // Row 0, column 1: X position 1, Y position 0, the map's third element
    // (the last axis varies fastest).
    ASSERT_TRUE(grid->createEditor(korr::MetaGrid2::Values, 0, 1));
    auto* combo = dynamic_cast<gw::EnumerationCombo*>(grid->editor());
    ASSERT_NE(combo, nullptr) << "the cell's editor is not the factory's drop-down";
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->text(), String("Idle"));
    const int steps = history.stepCount();
    combo->setSelection(2);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kModes + 2, 1) == Bytes{2}; },
                                         std::chrono::seconds(30)));
    EXPECT_EQ(history.stepCount(), steps + 1);
    korr::testing::pumpUntil([&] { return grid->editor() == nullptr; });
    EXPECT_EQ(grid->editor(), nullptr) << "a choice ends the edit";
    EXPECT_EQ(unitBytes(kModes, 6), (Bytes{0, 0, 2, 0, 0, 0})) << "only the edited cell is written";

    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return frame->actions()->find("actions/undo")->isEnabled();
    });
    gw::Action* undo = frame->actions()->find("actions/undo");
    ASSERT_TRUE(undo->isEnabled());
    frame->menus().edit->SendEvent(undo->id());
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kModes + 2, 1) == Bytes{1}; },
                                         std::chrono::seconds(30)));
}

// The factory's editor of the whole map, made on a work page of the
// connected frame: the "Edit" button of the frame's session opens the map's
// grid in its dialog (one, however often it is clicked), which carries the
// frame's grid commands: Select All, run through the dialog's key, selects
// the dialog's grid.
TEST_F(MainFrameModeMapTest, TheFactorysEditButtonOpensTheMapsGridWithTheFramesCommands)
{
    korr::registerCalibrationViews();
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    auto* map = dynamic_cast<vellora::Map*>(session->vdf()->findItem(String("mode")));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Edit"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Edit"))));
    auto* holder = new wxPanel(page->pageWindow());
    wxWindow* editor =
        korr::CreateComTypeEditor(map, holder, {}, nullptr, 0, String(), wxBORDER_THEME);
    auto* button = dynamic_cast<korr::MapOrTableEditorButton*>(editor);
    ASSERT_NE(button, nullptr) << "a whole map gets the Edit button";
    EXPECT_EQ(button->session(), session);

    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    button->GetEventHandler()->ProcessEvent(click);
    korr::MapOrTableEditorDialog* dialog = button->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(String(dialog->GetTitle()), String("mode"));
    EXPECT_EQ(dialog->proxies().size(), korr::mapOrTableEditorCommandIds().size())
        << "every grid command of the list is in the frame's table";
    auto* panel = dynamic_cast<korr::MapGridPanel*>(dialog->gridPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectModel(), session->metaObjectModel(map));

    panel->grid()->SetFocus();
    korr::testing::pumpUntil([&] { return txcore::AppView::activeView() == panel; });
    ASSERT_EQ(txcore::AppView::activeView(), panel) << "the dialog's grid takes the focus";
    panel->grid()->selection().clear();
    gw::Action* selectAll = frame->actions()->find("actions/selectAll");
    ASSERT_NE(selectAll, nullptr);
    wxCommandEvent key(wxEVT_MENU, selectAll->id());
    dialog->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(panel->grid()->selection().count(), 6) << "Select All reached the dialog's grid";

    const wxWeakRef<korr::MapOrTableEditorDialog> open(dialog);
    holder->Destroy();
    korr::testing::pumpEvents();
    EXPECT_FALSE(open) << "the button took its dialog with it";
}

// A unit with the numeric option "idle target" in its calibration.
class MainFrameOptionKnobTest : public MainFrameGridTest
{
protected:
    static constexpr std::uint32_t kIdleTarget = simtest::kCalStart + 0xD0;

    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        vellora::Option* idle = unit->createOption();
        idle->setName("idle target");
        idle->setDataType(11);
        idle->setAddress(kIdleTarget, 1);
        pokes.emplace_back(kIdleTarget, Bytes{40});
    }
};

// The factory's editor of a numeric option, made on a work page of the
// connected frame, is the knob editor: "]" steps the option in the unit's
// memory by one in the Fine mode and by 16 in the Coarse mode (Tools >
// Toggle Coarse/Fine Edit Mode), one undo step each, and Edit > Undo takes
// each step back in the unit.
TEST_F(MainFrameOptionKnobTest, TheKnobEditorStepsTheOptionInFineAndCoarseModeOneUndoStepEach)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* idle = session->vdf()->findItem(String("idle target"));
    ASSERT_NE(idle, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Idle"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Idle"))));
    auto* holder = new wxPanel(page->pageWindow());
    auto* editor = dynamic_cast<gw::AbstractKnobEdit*>(korr::CreateComTypeEditor(
        idle->asComType(), holder, {}, nullptr, 0, String(), wxBORDER_THEME));
    ASSERT_NE(editor, nullptr) << "a numeric option gets the knob editor";
    gw::TextEdit* field = editor->field();
    EXPECT_EQ(field->text(), String("40"));

    const auto idleAfter = [&](std::uint8_t expected) {
        return korr::testing::pumpUntil(
            [&] { return unitBytes(kIdleTarget, 1) == Bytes{expected}; }, std::chrono::seconds(30));
    };
    gw::Action* toggle = frame->actions()->find("actions/toggleCoarseEdit");
    ASSERT_NE(toggle, nullptr);
    const auto toggleCoarse = [&] {
        wxCommandEvent command(wxEVT_MENU, toggle->id());
        frame->GetEventHandler()->ProcessEvent(command);
    };
    gw::Action* undo = frame->actions()->find("actions/undo");
    ASSERT_NE(undo, nullptr);
    const auto undoByMenu = [&] {
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return undo->isEnabled();
        });
        ASSERT_TRUE(undo->isEnabled());
        frame->menus().edit->SendEvent(undo->id());
    };

    ASSERT_FALSE(korr::isCoarseEditMode());
    int before = history.stepCount();
    pressKey(*field, ']');
    ASSERT_TRUE(idleAfter(41)) << "a fine step is 1";
    EXPECT_EQ(history.stepCount(), before + 1);
    toggleCoarse();
    ASSERT_TRUE(korr::isCoarseEditMode());
    before = history.stepCount();
    pressKey(*field, ']');
    ASSERT_TRUE(idleAfter(57)) << "a coarse step is 16";
    EXPECT_EQ(history.stepCount(), before + 1);
    EXPECT_EQ(field->text(), String("57"));

    undoByMenu();
    ASSERT_TRUE(idleAfter(41)) << "Edit > Undo takes the coarse step back";
    undoByMenu();
    ASSERT_TRUE(idleAfter(40)) << "and then the fine one";
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return field->text() == String("40"); }))
        << "the editor follows the unit's value";
    toggleCoarse();
    ASSERT_FALSE(korr::isCoarseEditMode());
    holder->Destroy();
    korr::testing::pumpEvents();
}

// A unit whose live "fuel trim" modifies the map "fuel": the engine adds it
// on top of the map at the operating point.
class MainFrameModifierTest : public MainFrameGridTest
{
protected:
    static constexpr std::uint32_t kFuelTrim = 0x6306;

    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        vellora::Parameter* trim = simtest::addParameter(*unit, "fuel trim", kFuelTrim, 1);
        vellora::MetaObject* fuel = unit->findItem(String("fuel"));
        ASSERT_NE(fuel, nullptr);
        trim->setModifierMap(std::uint16_t(fuel->vdfIndex() + 1));
        pokes.emplace_back(kFuelTrim, Bytes{0});
    }
};

// The factory's editor of the modifier, made on a work page of the
// connected frame, is the programming knob: "]" trims the unit up (by one
// in the Fine mode, by 16 in the Coarse mode), and its
// program button folds the trim into the map site the engine runs on (the
// site takes site + trim, the trim goes back to 0) as one undo step, which
// Edit > Undo takes back in the unit's memory.
TEST_F(MainFrameModifierTest, TheProgrammingKnobStepsTheTrimAndFoldsItIntoTheMapAsOneUndoStep)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* trim = session->vdf()->findItem(String("fuel trim"));
    ASSERT_NE(trim, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Trim"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Trim"))));
    auto* holder = new wxPanel(page->pageWindow());
    auto* editor = dynamic_cast<korr::ProgrammingKnobEditor*>(korr::CreateComTypeEditor(
        trim->asParameter(), holder, {}, nullptr, 0, String(), wxBORDER_THEME));
    ASSERT_NE(editor, nullptr) << "a modifier gets the programming knob";
    ASSERT_NE(editor->programButton()->GetToolTip(), nullptr);
    EXPECT_EQ(editor->programButton()->GetToolTip()->GetTip(), "Program fuel Map");

    // The engine runs at 20000 rpm and load 90: column 2, row 1 of the map,
    // its sixth element, which holds 6.
    EcuSimulation& sim = *front->running.load();
    simtest::pokeMemory(sim, kRpm, {0x20, 0x4E});
    simtest::pokeMemory(sim, kLoad, {90, 0});
    gw::TextEdit* field = editor->knobEditor()->field();
    // "]" steps the trim by one in the Fine mode and by 16 in the Coarse
    // mode (Tools > Toggle Coarse/Fine Edit Mode), one undo step each.
    const auto trimAfter = [&](std::uint8_t expected) {
        return korr::testing::pumpUntil([&] { return unitBytes(kFuelTrim, 1) == Bytes{expected}; },
                                        std::chrono::seconds(30));
    };
    const auto toggleCoarse = [&] {
        gw::Action* toggle = frame->actions()->find("actions/toggleCoarseEdit");
        ASSERT_NE(toggle, nullptr);
        wxCommandEvent command(wxEVT_MENU, toggle->id());
        frame->GetEventHandler()->ProcessEvent(command);
    };
    int before = history.stepCount();
    pressKey(*field, ']');
    ASSERT_TRUE(trimAfter(1)) << "the trim steps into the unit";
    EXPECT_EQ(history.stepCount(), before + 1);
    toggleCoarse();
    ASSERT_TRUE(korr::isCoarseEditMode());
    before = history.stepCount();
    pressKey(*field, ']');
    ASSERT_TRUE(trimAfter(17)) << "a coarse step is 16";
    EXPECT_EQ(history.stepCount(), before + 1);
    gw::Action* undo = frame->actions()->find("actions/undo");
    ASSERT_NE(undo, nullptr);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return undo->isEnabled();
    });
    frame->menus().edit->SendEvent(undo->id());
    ASSERT_TRUE(trimAfter(1)) << "Edit > Undo takes the coarse step back";
    toggleCoarse();
    ASSERT_FALSE(korr::isCoarseEditMode());
    pressKey(*field, ']');
    ASSERT_TRUE(trimAfter(2));

    const int steps = history.stepCount();
    wxCommandEvent click(wxEVT_BUTTON, editor->programButton()->GetId());
    click.SetEventObject(editor->programButton());
    editor->programButton()->ProcessWindowEvent(click);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return unitBytes(kMap, 6) == Bytes{1, 2, 3, 4, 5, 8}; }, std::chrono::seconds(30)))
        << "the site takes site + trim";
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kFuelTrim, 1) == Bytes{0}; },
                                         std::chrono::seconds(30)))
        << "the trim goes back to 0";
    EXPECT_EQ(history.stepCount(), steps + 1) << "programming is one undo step";

    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return undo->isEnabled();
    });
    ASSERT_TRUE(undo->isEnabled());
    frame->menus().edit->SendEvent(undo->id());
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return unitBytes(kMap, 6) == Bytes{1, 2, 3, 4, 5, 6}; }, std::chrono::seconds(30)))
        << "Edit > Undo restores the site";
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kFuelTrim, 1) == Bytes{2}; },
                                         std::chrono::seconds(30)))
        << "and the trim";
    holder->Destroy();
    korr::testing::pumpEvents();
}

} // namespace mainframegridtest

namespace mainframegridtest {

// The items of a menu as lines, sub-menus indented, "[x]" checked and
// "(off)" disabled (GTK's pop-ups are modal: the menu is read, not shown).
void menuLines(wxMenu& menu, const std::string& indent, std::vector<std::string>& out)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        std::string line = indent + item->GetItemLabelText().utf8_string();
        if (item->IsCheckable() && item->IsChecked())
            line += " [x]";
        if (!item->IsEnabled())
            line += " (off)";
        out.push_back(line);
        if (wxMenu* sub = item->GetSubMenu())
            menuLines(*sub, indent + "  ", out);
    }
}

// The main job's "open a map" step on the connected frame: Maps > fuel >
// Grid opens a map grid panel on the current work page, hard following
// tracks the unit's operating point, a typed value reaches the unit and
// Edit > Undo restores it, Copy Fill and Interpolate are one undo step
// each, the context menu offers the site commands, and the panel's
// properties and selection come back when its tab is written and read.
TEST_F(MainFrameGridTest, MapsMenuOpensTheMapGridPanelThatFollowsEditsAndKeepsItsTab)
{
    // As start-up: the grid panels registered, the views written into
    // layouts by the registry.
    korr::registerCalibrationViews();
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(front->running.load(), nullptr);
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Walk"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Walk"))));
    ASSERT_EQ(documents->currentWorkPage(), page);

    // Maps > fuel > Grid.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return itemLabelled(*frame->menus().maps, "fuel") != nullptr;
    });
    wxMenuItem* mapItem = itemLabelled(*frame->menus().maps, "fuel");
    ASSERT_NE(mapItem, nullptr);
    ASSERT_NE(mapItem->GetSubMenu(), nullptr);
    wxMenuItem* gridItem = itemLabelled(*mapItem->GetSubMenu(), "Grid");
    ASSERT_NE(gridItem, nullptr);
    ASSERT_TRUE(gridItem->IsEnabled());
    mapItem->GetSubMenu()->SendEvent(gridItem->GetId());
    korr::testing::pumpEvents();
    auto* panel = dynamic_cast<korr::MapGridPanel*>(
        txcore::Views::findView(String("MapGridPanel"), map, page));
    ASSERT_NE(panel, nullptr) << "Maps > fuel > Grid made no map grid panel on the page";
    korr::IMetaObjectModel* model = panel->objectModel();
    ASSERT_EQ(model, session->metaObjectModel(map));
    EXPECT_TRUE(panel->toolbarVisible());
    EXPECT_TRUE(panel->title().endsWith(String(" Graph"))) << panel->title().toStdString();
    korr::MetaGrid2* grid = panel->grid();
    panel->SetSize(wxSize(420, 200));
    grid->layoutNow();

    // Hard following: the unit's operating point RPM 20000, LOAD 100 is
    // the object's site (row 1, column 2), shown in the inverted view's
    // top row.
    panel->setTrailMode(korr::TrailMode::Enabled);
    panel->toggleFollowHard();
    ASSERT_EQ(panel->followMode(), korr::FollowMode::Hard);
    simtest::pokeMemory(*front->running.load(), kRpm, {0x20, 0x4E});
    simtest::pokeMemory(*front->running.load(), kLoad, {100, 0});
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const korr::SiteSelection& s = grid->selection();
            return s.count() == 1 && s.at(0) == korr::ModelIndex(0, 2);
        },
        std::chrono::seconds(30)));
    // The context menu as a list: follow mode, site commands and the fuel
    // units of this fuel map.
    {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        std::vector<std::string> lines;
        menuLines(menu, "", lines);
        for (const char* expected :
             {"  Hard Selection [x]", "  Calibrated", "  Lock selected sites", "  Set Value",
              "  View default [x]", "  Locked"})
            EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    panel->toggleFollowHard();
    ASSERT_EQ(panel->followMode(), korr::FollowMode::Off);

    // A typed value reaches the unit; Edit > Undo restores it.
    const double before = model->getScaled(model->makeIndex(1, 2), nullptr).toDouble();
    const int steps = history.stepCount();
    wxWindow* window = nullptr;
    ASSERT_TRUE(grid->startEdit("9", &window));
    auto* popup = dynamic_cast<korr::SetValuePopupWindow*>(window);
    ASSERT_NE(popup, nullptr);
    popup->edit()->ChangeValue("99");
    popup->apply();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kMap + 5, 1) == Bytes{99}; },
                                         std::chrono::seconds(30)));
    EXPECT_EQ(history.stepCount(), steps + 1);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return frame->actions()->find("actions/undo")->isEnabled();
    });
    gw::Action* undo = frame->actions()->find("actions/undo");
    ASSERT_TRUE(undo->isEnabled());
    frame->menus().edit->SendEvent(undo->id());
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), before);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return unitBytes(kMap + 5, 1) == Bytes{std::uint8_t(before)}; },
        std::chrono::seconds(30)));

    // Copy Fill (the dialog's "Copy Fill Right") over the top row, and
    // Interpolate from the context menu: one undo step each.
    grid->selection().select(korr::ModelIndex(0, 0));
    grid->selection().add(korr::ModelIndex(0, 1));
    grid->selection().add(korr::ModelIndex(0, 2));
    const int beforeFill = history.position();
    {
        const gw::ModalRunnerHook::Scope clicks([](wxDialog& dialog) {
            if (auto* fill = dynamic_cast<korr::QuickKeysCopyFill*>(&dialog))
                fill->choose(32);
            return int(wxID_OK);
        });
        gw::ActionEventArgs args;
        panel->onCopyFill(true, args);
    }
    EXPECT_EQ(history.position(), beforeFill + 1);
    const double left = model->getScaled(model->makeIndex(1, 0), nullptr).toDouble();
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), left);
    grid->selectAll();
    {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        const std::string label =
            frame->actions()->find("actions/context/interpolate")->plainLabel().utf8_string();
        wxMenuItem* interpolate = itemLabelled(menu, label);
        ASSERT_NE(interpolate, nullptr) << label;
        interpolate->GetMenu()->SendEvent(interpolate->GetId());
    }
    EXPECT_EQ(history.position(), beforeFill + 2);
    // The Quick Keys submenu reaches the frame's quick-key lists.
    {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        for (const char* id :
             {"actions/mathsQuickKeys", "actions/optionsQuickKeys", "actions/selectionQuickKeys"}) {
            const std::string label = frame->actions()->find(id)->plainLabel().utf8_string();
            wxMenuItem* item = itemLabelled(menu, label);
            ASSERT_NE(item, nullptr) << label;
            EXPECT_TRUE(item->IsEnabled()) << label;
        }
    }

    // The tab written and read back: the panel's properties and selection.
    panel->setSoftSelectionRange(2.5);
    panel->setToolbarVisible(false);
    panel->setOrientationBit(1, true);
    grid->selection().clear();
    grid->selection().select(korr::ModelIndex(1, 1));
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", out);
        documents->save(out);
    }
    String layout;
    out.writeToString(layout, false);
    ASSERT_NE(layout.find(L"MapGridPanel"), String::npos);
    documents->clearPages();
    korr::testing::pumpEvents();
    EXPECT_TRUE(korr::MapGridPanel::instances().empty());
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(layout);
        korr::ArchiveElement root(L"template", in);
        documents->load(in);
    }
    documents->selectPage(documents->findPage(korr::Variant(String("Walk"))));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !korr::MapGridPanel::instances().empty();
    });
    ASSERT_EQ(korr::MapGridPanel::instances().size(), 1u);
    korr::MapGridPanel* loaded = korr::MapGridPanel::instances().front();
    EXPECT_EQ(loaded->objectModel(), model);
    EXPECT_EQ(loaded->orientation(), 6);
    EXPECT_FALSE(loaded->toolbarVisible());
    EXPECT_EQ(loaded->trailMode(), korr::TrailMode::Enabled);
    EXPECT_DOUBLE_EQ(loaded->softSelectionRange(), 2.5);
    ASSERT_EQ(loaded->siteSelection().count(), 1);
    EXPECT_EQ(loaded->siteSelection().at(0), korr::ModelIndex(1, 1));
}

// The main job's "see the map in 3D" step: "View Graph" in the map grid
// panel opens "Graph3D" on the page (and a second time brings the same one
// forward), its live marker follows the unit's operating point, a 40-pixel
// right-drag upwards on the selection writes +20 % to the unit as one undo
// step and Edit > Undo restores it, and camera and switches come back when
// the tab is written and read.
TEST_F(MainFrameGridTest, ViewGraphOpensTheMapGraphThatFollowsTakesAPercentDragAndKeepsItsTab)
{
    korr::registerCalibrationViews();
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Graph"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Graph"))));
    wxWindow* made = txcore::Views::openGridView(session, map, page);
    auto* panel = dynamic_cast<korr::MapGridPanel*>(made);
    ASSERT_NE(panel, nullptr);
    korr::testing::pumpEvents();

    // The grid's context menu: View > View Graph, twice.
    const auto viewGraph = [&] {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        wxMenuItem* item = itemLabelled(menu, "View Graph");
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->IsEnabled());
        item->GetMenu()->SendEvent(item->GetId());
        korr::testing::pumpEvents();
    };
    viewGraph();
    auto* graph =
        dynamic_cast<korr::MapGraphWin*>(txcore::Views::findView(String("Graph3D"), map, page));
    ASSERT_NE(graph, nullptr) << "View Graph made no Graph3D on the page";
    EXPECT_EQ(graph->objectModel(), panel->objectModel());
    viewGraph();
    EXPECT_EQ(korr::MapGraphWin::instances().size(), 1u);
    EXPECT_EQ(txcore::Views::findView(String("Graph3D"), map, page), graph);
    // Maps > fuel > Graph brings the same graph forward.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return itemLabelled(*frame->menus().maps, "fuel") != nullptr;
    });
    if (wxMenuItem* mapItem = itemLabelled(*frame->menus().maps, "fuel")) {
        ASSERT_NE(mapItem->GetSubMenu(), nullptr);
        wxMenuItem* graphItem = itemLabelled(*mapItem->GetSubMenu(), "Graph");
        ASSERT_NE(graphItem, nullptr);
        EXPECT_TRUE(graphItem->IsEnabled());
        mapItem->GetSubMenu()->SendEvent(graphItem->GetId());
        korr::testing::pumpEvents();
    } else {
        ADD_FAILURE() << "no Maps > fuel";
    }
    EXPECT_EQ(korr::MapGraphWin::instances().size(), 1u);
    EXPECT_EQ(txcore::Views::findView(String("Graph3D"), map, page), graph);
    graph->SetSize(wxSize(480, 360));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return graph->canvas() != nullptr;
    });
    korr::MapCanvasAgg* canvas = graph->canvas();
    ASSERT_NE(canvas, nullptr) << "the graph shown on the page has no canvas";
    canvas->SetSize(wxSize(480, 330));

    // The live marker at the operating point RPM 20000, LOAD 100: column 2,
    // row 1.
    simtest::pokeMemory(*front->running.load(), kRpm, {0x20, 0x4E});
    simtest::pokeMemory(*front->running.load(), kLoad, {100, 0});
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return graph->state().liveIndex[0] == 2 && graph->state().liveIndex[1] == 1; },
        std::chrono::seconds(30)));
    EXPECT_TRUE(graph->online());
    (void)canvas->renderBitmap();
    EXPECT_TRUE(canvas->renderer().liveValid());

    // A 40-pixel right-drag upwards on the selected site: +20 %.
    korr::IMetaObjectModel* model = graph->objectModel();
    graph->siteSelection().clear();
    graph->siteSelection().add(korr::ModelIndex(1, 2));
    // A value to scale (the frame's calibration starts at 0 here).
    model->setScaled(vellora::Var::ofDouble(50), model->makeIndex(1, 2), 2);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kMap + 5, 1) == Bytes{50}; },
                                         std::chrono::seconds(30)));
    const double before = model->getScaled(model->makeIndex(1, 2), nullptr).toDouble();
    const int steps = history.stepCount();
    const auto mouse = [&](wxEventType type, int y, bool right) {
        wxMouseEvent event(type);
        event.m_x = 240;
        event.m_y = y;
        event.m_rightDown = right;
        event.SetEventObject(canvas);
        canvas->onMouse(event);
    };
    mouse(wxEVT_RIGHT_DOWN, 200, true);
    for (int y = 195; y >= 160; y -= 5)
        mouse(wxEVT_MOTION, y, true);
    EXPECT_NEAR(graph->state().percentChange, 0.2, 1e-12);
    mouse(wxEVT_RIGHT_UP, 160, false);
    const double after = model->getScaled(model->makeIndex(1, 2), nullptr).toDouble();
    EXPECT_EQ(before, 50.0);
    EXPECT_EQ(after, 60.0);
    EXPECT_EQ(history.stepCount(), steps + 1);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return unitBytes(kMap + 5, 1) == Bytes{std::uint8_t(after)}; },
        std::chrono::seconds(30)));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return frame->actions()->find("actions/undo")->isEnabled();
    });
    gw::Action* undo = frame->actions()->find("actions/undo");
    ASSERT_TRUE(undo->isEnabled());
    frame->menus().edit->SendEvent(undo->id());
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), before);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return unitBytes(kMap + 5, 1) == Bytes{std::uint8_t(before)}; },
        std::chrono::seconds(30)));

    // The tab written and read back: camera and switches.
    canvas->rotate(25, -12);
    canvas->zoomBy(0.15);
    graph->setRenderOption(korr::RenderWireframe, false);
    graph->setColourMode(korr::ColourGraphSolid);
    const auto rotation = graph->state().rotation;
    const auto translation = graph->state().translation;
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", out);
        documents->save(out);
    }
    String layout;
    out.writeToString(layout, false);
    ASSERT_NE(layout.find(L"Graph3D"), String::npos);
    documents->clearPages();
    korr::testing::pumpEvents();
    EXPECT_TRUE(korr::MapGraphWin::instances().empty());
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(layout);
        korr::ArchiveElement root(L"template", in);
        documents->load(in);
    }
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !korr::MapGraphWin::instances().empty();
    });
    ASSERT_EQ(korr::MapGraphWin::instances().size(), 1u);
    korr::MapGraphWin* loaded = korr::MapGraphWin::instances().front();
    EXPECT_EQ(loaded->state().rotation, rotation);
    EXPECT_EQ(loaded->state().translation, translation);
    EXPECT_FALSE(loaded->state().option(korr::RenderWireframe));
    EXPECT_EQ(loaded->state().colourMode, korr::ColourGraphSolid);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return loaded->objectModel() != nullptr;
    });
    EXPECT_EQ(loaded->objectModel(), model);
}

} // namespace mainframegridtest

namespace mainframegridtest {

// The unit of the walk with a larger map ("ign", 12 x 8 sites) beside the
// small one, so that a grid's cells need more room than a page gives a view
// by default.
class MainFrameLargeMapTest : public MainFrameGridTest
{
protected:
    static constexpr std::uint32_t kIgn = simtest::kCalStart + 0x20;
    void SetUp() override
    {
        vellora::Map* ign = unit->createMap();
        ign->setName(String("ign"));
        ign->setDataType(11);
        ign->setAddress(kIgn, 1);
        ign->axisObject(0).setCount(12);
        ign->axisObject(0).setStartAndStep(0, 50000);
        ign->axisObject(1).setCount(8);
        ign->axisObject(1).setStartAndStep(0, 1000);
        // The docked windows' chrome, as start-up installs it: their
        // panels size the views they hold.
        txcore::installDockedWindowChrome(services.dockHooks);
        MainFrameGridTest::SetUp();
    }
};

// Maps > ign > Grid docks the map grid panel at a size that shows every
// cell of the map: the page asks the panel's best size before the grid has
// been laid out on screen.
TEST_F(MainFrameLargeMapTest, AGridOpenedFromTheMapsMenuDocksLargeEnoughForTheMapsCells)
{
    korr::registerCalibrationViews();
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("ign"));
    ASSERT_NE(map, nullptr);
    frame->SetSize(wxSize(1200, 900));
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Large"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Large"))));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return itemLabelled(*frame->menus().maps, "ign") != nullptr;
    });
    wxMenuItem* mapItem = itemLabelled(*frame->menus().maps, "ign");
    ASSERT_NE(mapItem, nullptr);
    ASSERT_NE(mapItem->GetSubMenu(), nullptr);
    wxMenuItem* gridItem = itemLabelled(*mapItem->GetSubMenu(), "Grid");
    ASSERT_NE(gridItem, nullptr);
    mapItem->GetSubMenu()->SendEvent(gridItem->GetId());
    korr::testing::pumpEvents();
    auto* panel = dynamic_cast<korr::MapGridPanel*>(
        txcore::Views::findView(String("MapGridPanel"), map, page));
    ASSERT_NE(panel, nullptr);
    korr::MetaGrid2* grid = panel->grid();
    korr::testing::pumpEvents();
    // The rectangle the page gave the docked view, and what the grid needs
    // for all its cells at their least size (with the tool bar above).
    auto* placed = dynamic_cast<txcore::PlacedDockArea*>(page->pageArea());
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->allComponents().size(), 1u);
    const txcore::ComponentGeometry& docked = placed->allComponents().front()->geometry();
    const korr::GridSize needed = grid->layout().virtualSize;
    ASSERT_GT(needed.width, 200) << "the map's cells fit the default size: the test shows nothing";
    EXPECT_GE(docked.horz.size, needed.width);
    EXPECT_GE(docked.vert.size, needed.height + panel->toolBar()->GetBestSize().y);
}

} // namespace mainframegridtest

namespace mainframegridtest {

// The map's grid and its 3D graph side by side on a page of the real
// frame: the graph carries its tool bar, its "View" submenu brings the
// grid forward, and an overlay picked in the grid's properties is taken by
// the graph (and written with both views' tabs).
TEST_F(MainFrameLargeMapTest, TheGridsOverlayReachesItsGraphWhoseViewMenuLeadsBack)
{
    korr::registerCalibrationViews();
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* ign = session->vdf()->findItem(String("ign"));
    ASSERT_NE(ign, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Pair"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Pair"))));
    auto* grid = dynamic_cast<korr::MapGridPanel*>(txcore::Views::openGridView(session, ign, page));
    ASSERT_NE(grid, nullptr);
    korr::testing::pumpEvents();
    auto* graph = dynamic_cast<korr::MapGraphWin*>(grid->showGraph());
    ASSERT_NE(graph, nullptr);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return graph->canvas() != nullptr;
    });
    ASSERT_NE(graph->canvas(), nullptr);
    ASSERT_NE(graph->toolBar(), nullptr);
    EXPECT_TRUE(graph->toolBar()->IsShown());

    // The grid's "overlay" property: the graph on the page follows.
    auto properties = grid->propertyModel();
    korr::Property* overlay = nullptr;
    std::function<void(const korr::PropertyNode*)> walk = [&](const korr::PropertyNode* node) {
        if (!node)
            return;
        for (const auto& child : node->children) {
            korr::Property* p = child->property.get();
            if (p && !p->isCategory() && p->id() == String("overlay"))
                overlay = p;
            walk(child.get());
        }
    };
    walk(properties->root());
    ASSERT_NE(overlay, nullptr);
    overlay->setValueText(String("fuel"));
    vellora::MetaObject* fuel = session->vdf()->findItem(String("fuel"));
    EXPECT_EQ(grid->overlayObject(), fuel);
    EXPECT_EQ(graph->overlayObject(), fuel);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", out);
        documents->save(out);
    }
    String layout;
    out.writeToString(layout, false);
    std::size_t overlays = 0;
    for (std::size_t at = layout.find(L"overlay_model"); at != String::npos;
         at = layout.find(L"overlay_model", at + 1))
        ++overlays;
    // One in each view's tab.
    EXPECT_EQ(overlays, 2u);

    // The graph's View > View Grid brings the same grid forward.
    gw::MenuPopup menu;
    graph->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    wxMenuItem* viewGrid = itemLabelled(menu, "View Grid");
    ASSERT_NE(viewGrid, nullptr);
    ASSERT_TRUE(viewGrid->IsEnabled());
    viewGrid->GetMenu()->SendEvent(viewGrid->GetId());
    korr::testing::pumpEvents();
    EXPECT_EQ(korr::MapGridPanel::instances().size(), 1u);
    EXPECT_EQ(txcore::Views::findView(String("MapGridPanel"), ign, page), grid);

    // "None" on the grid clears the graph's overlay too.
    overlay->setValueText(String("None"));
    EXPECT_EQ(graph->overlayObject(), nullptr);
}

// The grid's corner opens the map graph as a floating window; an overlay
// picked in that graph is taken by the grid.
TEST_F(MainFrameLargeMapTest, TheGridsCornerFloatsAGraphWhoseOverlayTheGridTakes)
{
    korr::registerCalibrationViews();
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* ign = session->vdf()->findItem(String("ign"));
    vellora::MetaObject* fuel = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(ign, nullptr);
    ASSERT_NE(fuel, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Corner"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Corner"))));
    auto* grid = dynamic_cast<korr::MapGridPanel*>(txcore::Views::openGridView(session, ign, page));
    ASSERT_NE(grid, nullptr);
    korr::testing::pumpEvents();
    grid->grid()->viewRequested3D.emit();
    korr::testing::pumpEvents();
    auto* graph =
        dynamic_cast<korr::MapGraphWin*>(txcore::Views::findView(String("Graph3D"), ign, page));
    ASSERT_NE(graph, nullptr) << "the corner opened no graph";
    EXPECT_NE(wxGetTopLevelParent(graph), frame) << "the graph floats";
    EXPECT_EQ(graph->objectModel(), grid->objectModel());

    auto properties = graph->propertyModel();
    korr::Property* overlay = nullptr;
    std::function<void(const korr::PropertyNode*)> walk = [&](const korr::PropertyNode* node) {
        if (!node)
            return;
        for (const auto& child : node->children) {
            korr::Property* p = child->property.get();
            if (p && !p->isCategory() && p->id() == String("overlay"))
                overlay = p;
            walk(child.get());
        }
    };
    walk(properties->root());
    ASSERT_NE(overlay, nullptr);
    overlay->setValueText(String("fuel"));
    EXPECT_EQ(graph->overlayObject(), fuel);
    EXPECT_EQ(grid->overlayObject(), fuel) << "the grid follows its floating graph";
    // A second corner activation brings the same graph forward.
    grid->grid()->viewRequested3D.emit();
    korr::testing::pumpEvents();
    EXPECT_EQ(korr::MapGraphWin::instances().size(), 1u);
}

} // namespace mainframegridtest

namespace mainframegridtest {

// The work page of the main job's "open a map" step: on the connected
// frame every tab is a work page; Maps > fuel > Grid puts the map's grid at
// the new tab's first free rectangle, and a second grid at the next; the
// tab layout is written, the tabs closed and read back lazily (the tab not
// shown stays unread), and showing the tab rebuilds both grids at their
// rectangles on the map. Then the two are grouped, and the page with its
// group is pictured.
TEST_F(MainFrameGridTest, MapGridsTakeTheFirstFreeRectangleAndComeBackLazilyInAGroup)
{
    korr::registerCalibrationViews();
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    // The docked windows' chrome, as start-up installs it: the frame is made
    // again with it.
    frame->Close(true);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame;
    });
    txcore::installDockedWindowChrome(services.dockHooks);
    frame = new AppMainFrame(services);
    frame->Show();
    korr::testing::pumpEvents();
    frame->SetSize(wxSize(1100, 700));
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* added = documents->addWorkPage(String("Work"));
    ASSERT_NE(added, nullptr);
    auto* page = dynamic_cast<txcore::WorkPage*>(added);
    ASSERT_NE(page, nullptr) << "the frame's tabs are work pages";
    for (int i = 0; i < documents->pageCount(); ++i)
        EXPECT_NE(dynamic_cast<txcore::WorkPage*>(
                      txcore::IWorkPage::fromWindow(documents->pageAt(i).window())),
                  nullptr)
            << i;
    documents->selectPage(documents->findPage(korr::Variant(String("Work"))));
    ASSERT_EQ(documents->currentWorkPage(), page);
    // The shown page settles at its size in the frame.
    const auto settle = [&](txcore::WorkPage* shown) {
        wxSize last;
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            const wxSize now = shown->placedArea()->clientSize();
            const bool same = now == last && now.x > 400 && now.y > 300;
            last = now;
            return same;
        });
    };
    settle(page);
    ASSERT_GT(page->placedArea()->clientSize().x, 400)
        << "frame " << frame->GetSize().x << "x" << frame->GetSize().y << ", page "
        << page->placedArea()->clientSize().x << "x" << page->placedArea()->clientSize().y;

    // Maps > fuel > Grid, twice.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return itemLabelled(*frame->menus().maps, "fuel") != nullptr;
    });
    const auto openGrid = [&] {
        wxMenuItem* mapItem = itemLabelled(*frame->menus().maps, "fuel");
        ASSERT_NE(mapItem, nullptr);
        wxMenuItem* gridItem = itemLabelled(*mapItem->GetSubMenu(), "Grid");
        ASSERT_NE(gridItem, nullptr);
        ASSERT_TRUE(gridItem->IsEnabled());
        mapItem->GetSubMenu()->SendEvent(gridItem->GetId());
        korr::testing::pumpEvents();
    };
    openGrid();
    ASSERT_EQ(page->windows().size(), 1u);
    const txcore::DockRect first = page->windows()[0]->rect();
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    openGrid();
    ASSERT_EQ(page->windows().size(), 2u);
    const txcore::DockRect second = page->windows()[1]->rect();
    const wxSize client = page->placedArea()->clientSize();
    const txcore::PlacementPoint expected =
        txcore::placeWindowRect(client.x, client.y, {first}, second.width, second.height);
    EXPECT_EQ(second.x, expected.x);
    EXPECT_EQ(second.y, expected.y);
    EXPECT_TRUE(second.x >= first.width - 1 || second.y >= first.height - 1)
        << "the second grid does not cover the first";
    EXPECT_EQ(korr::MapGridPanel::instances().size(), 2u);

    // Written while another tab is shown, closed and read back: the work
    // tab stays unread until it is shown.
    documents->addWorkPage(String("Other"));
    documents->selectPage(documents->findPage(korr::Variant(String("Other"))));
    korr::testing::pumpEvents();
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", out);
        documents->save(out);
    }
    String layout;
    out.writeToString(layout, false);
    ASSERT_NE(layout.find(L"show_borders="), String::npos);
    documents->clearPages();
    korr::testing::pumpEvents();
    EXPECT_TRUE(korr::MapGridPanel::instances().empty());
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(layout);
        korr::ArchiveElement root(L"template", in);
        documents->load(in);
    }
    korr::testing::pumpEvents();
    auto* work = dynamic_cast<txcore::WorkPage*>(
        txcore::IWorkPage::fromWindow(documents->findPage(korr::Variant(String("Work"))).window()));
    ASSERT_NE(work, nullptr);
    EXPECT_FALSE(work->isLoaded()) << "a tab not shown is read lazily";
    EXPECT_TRUE(korr::MapGridPanel::instances().empty());
    EXPECT_EQ(work->listWindowTitles().size(), 2u);
    documents->selectPage(documents->findPage(korr::Variant(String("Work"))));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return korr::MapGridPanel::instances().size() == 2u;
    });
    EXPECT_TRUE(work->isLoaded());
    settle(work);
    ASSERT_EQ(work->windows().size(), 2u);
    std::vector<txcore::DockRect> rects{work->windows()[0]->rect(), work->windows()[1]->rect()};
    std::vector<txcore::DockRect> wanted{first, second};
    const auto byPlace = [](const txcore::DockRect& a, const txcore::DockRect& b) {
        return std::tie(a.x, a.y) < std::tie(b.x, b.y);
    };
    std::sort(rects.begin(), rects.end(), byPlace);
    std::sort(wanted.begin(), wanted.end(), byPlace);
    EXPECT_EQ(rects, wanted) << "each grid comes back at its rectangle";
    ASSERT_EQ(korr::MapGridPanel::instances().size(), 2u);
    for (korr::MapGridPanel* grid : korr::MapGridPanel::instances())
        EXPECT_EQ(grid->objectModel(), session->metaObjectModel(map));

    // The two grids grouped: one group window at their place.
    txcore::DockComponentRawList both{work->windows()[0], work->windows()[1]};
    work->placedArea()->selectComponents(both);
    txcore::DockedWindow* group = work->groupSelection();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(work->windows().size(), 1u);
    EXPECT_EQ(group->rect().x, 0);
    EXPECT_EQ(group->rect().y, 0);
    EXPECT_EQ(korr::MapGridPanel::instances().size(), 2u);
    wxWindow* top = frame;
    wxImage shot;
    korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        wxBitmap bitmap;
        gw::renderWindowToBitmap(top, bitmap, 24);
        const wxImage now = bitmap.ConvertToImage();
        const bool same =
            shot.IsOk() && now.GetSize() == shot.GetSize() &&
            std::equal(now.GetData(), now.GetData() + 3 * now.GetWidth() * now.GetHeight(),
                       shot.GetData());
        shot = now;
        return same;
    });
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile(korr::testing::screenshotPath("walk-work-page-group.png").string(),
                  wxBITMAP_TYPE_PNG);

    // The properties of the first grid, in the panel docked at the right.
    korr::MapGridPanel* shownGrid = korr::MapGridPanel::instances().front();
    frame->viewServices().host->showProperties(shownGrid, false);
    txcore::PropertiesPanel* properties = txcore::PropertiesPanel::instance();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->provider(), static_cast<korr::IPropertyProvider*>(shownGrid));
    ASSERT_NE(properties->form()->model(), nullptr);
    EXPECT_TRUE(properties->IsShownOnScreen());
    shot = wxImage();
    korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        wxBitmap bitmap;
        gw::renderWindowToBitmap(top, bitmap, 24);
        const wxImage now = bitmap.ConvertToImage();
        const bool same =
            shot.IsOk() && now.GetSize() == shot.GetSize() &&
            std::equal(now.GetData(), now.GetData() + 3 * now.GetWidth() * now.GetHeight(),
                       shot.GetData());
        shot = now;
        return same;
    });
    shot.SaveFile(korr::testing::screenshotPath("walk-properties-panel.png").string(),
                  wxBITMAP_TYPE_PNG);
    // The shown grid closed: the panel is empty.
    const wxWeakRef<wxWindow> gridWindow(shownGrid);
    frame->viewServices().host->forgetProperties(shownGrid);
    EXPECT_EQ(properties->provider(), nullptr);
}

} // namespace mainframegridtest

namespace mainframegridtest {

// View > Maps > Add Map Grid...: the object selection dialog lists the
// unit's maps; the map picked there gets its grid on the current page, at
// the page's first free rectangle.
TEST_F(MainFrameGridTest, AddMapGridPicksTheMapInTheSelectionDialog)
{
    korr::registerCalibrationViews();
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Picked"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Picked"))));
    ASSERT_EQ(documents->currentWorkPage(), page);

    std::vector<String> offered;
    {
        const gw::ModalRunnerHook::Scope pick([&](wxDialog& dialog) {
            auto* select = dynamic_cast<korr::VdfObjectSelectDialog*>(&dialog);
            if (!select)
                return int(wxID_CANCEL);
            offered = select->shownNames();
            select->selectObject(map);
            return int(wxID_OK);
        });
        gw::Action* add = frame->actions()->find("actions/addMapGrid");
        ASSERT_NE(add, nullptr);
        ASSERT_TRUE(add->isEnabled());
        gw::ActionEventArgs args;
        add->trigger(args);
        korr::testing::pumpEvents();
    }
    EXPECT_NE(std::find(offered.begin(), offered.end(), String("fuel")), offered.end());
    auto* grid = dynamic_cast<korr::MapGridPanel*>(
        txcore::Views::findView(String("MapGridPanel"), map, page));
    ASSERT_NE(grid, nullptr) << "the picked map has no grid on the page";
    EXPECT_EQ(grid->objectModel(), session->metaObjectModel(map));
    auto* work = dynamic_cast<txcore::WorkPage*>(page);
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(work->windows().size(), 1u);
    EXPECT_EQ(work->windows()[0]->rect().x, 0);
    EXPECT_EQ(work->windows()[0]->rect().y, 0);
}

} // namespace mainframegridtest

namespace mainframegridtest {

// The map grid panel as the Maps menu makes it, counting the live-data
// rebinds it is asked for.
class RebindCountingGrid : public korr::MapGridPanel
{
public:
    using MapGridPanel::MapGridPanel;
    void rebindLiveData() override
    {
        ++rebinds;
        MapGridPanel::rebindLiveData();
    }
    int rebinds = 0;
};

bool clickTool(AppMainFrame& frame, const char* id)
{
    gw::Action* action = frame.actions()->find(id);
    wxAuiToolBar* bar = frame.toolBar();
    if (!action || !bar)
        return false;
    wxCommandEvent click(wxEVT_TOOL, action->id());
    click.SetEventObject(bar);
    bar->ProcessWindowEvent(click);
    return true;
}

// An open grid hears of the connection: disconnecting and connecting again
// rebinds its live data, and its header gauge watches the unit's channel.
TEST_F(MainFrameGridTest, ConnectingAgainRebindsTheOpenGridsLiveData)
{
    korr::registerCalibrationViews();
    korr::ViewRegistry::instance().registerView<RebindCountingGrid>(String("MapGridPanel"));
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Reconnect"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Reconnect"))));
    ASSERT_EQ(documents->currentWorkPage(), page);
    wxMenuItem* mapItem = nullptr;
    wxMenuItem* gridItem = nullptr;
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        mapItem = itemLabelled(*frame->menus().maps, "fuel");
        gridItem = mapItem && mapItem->GetSubMenu() ? itemLabelled(*mapItem->GetSubMenu(), "Grid")
                                                    : nullptr;
        return gridItem && gridItem->IsEnabled();
    }));
    mapItem->GetSubMenu()->SendEvent(gridItem->GetId());
    korr::testing::pumpEvents();
    auto* panel = dynamic_cast<RebindCountingGrid*>(
        txcore::Views::findView(String("MapGridPanel"), map, page));
    ASSERT_NE(panel, nullptr);
    panel->setModelGridShown(true);
    korr::testing::pumpEvents();
    const int before = panel->rebinds;

    ASSERT_TRUE(clickTool(*frame, "actions/disconnect"));
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !frame->session()->isConnected() && !frame->mediator()->isDisconnecting();
        },
        std::chrono::seconds(30)));
    frame->mediator()->setModified(false);
    ASSERT_TRUE(connectByToolBar());
    korr::testing::pumpEvents();
    panel = dynamic_cast<RebindCountingGrid*>(txcore::Views::findView(
        String("MapGridPanel"), frame->session()->vdf()->findItem(String("fuel")), page));
    ASSERT_NE(panel, nullptr) << "the grid stays open";
    EXPECT_GT(panel->rebinds, before);
    korr::AxisHeader* header = panel->modelGrid() ? panel->modelGrid()->xHeader() : nullptr;
    ASSERT_TRUE(header && header->headerWindow() && header->headerWindow()->gauge());
    vellora::MetaObject* rpm = frame->session()->vdf()->findItem(String("RPM"));
    EXPECT_EQ(header->headerWindow()->gauge()->watch().object(),
              dynamic_cast<vellora::EcuObject*>(rpm));
    // The real grid panel again for the tests after this one.
    korr::registerCalibrationViews();
}

} // namespace mainframegridtest
