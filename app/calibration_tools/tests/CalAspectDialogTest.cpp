// The calibration aspect dialogs over the real session: choosing items with
// the buttons (stale selections, undo showing the kind's tab), the current
// tab's items with the user-scalar question, saving with its error box, and
// opening an aspect: rows found by alternative names, missing rows, the tab
// box and applying only the checked items through the ECU holder.
#include "app/calibration_tools/CalAspectDialog.h"
#include "app/calibration_tools/CalAspectOpenDialog.h"

#include "app/session/testsupport/SessionFixture.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabBar.h"
#include "app/calibration_tools/EdxManagerDialog.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <filesystem>
#include <fstream>

namespace cal_aspect_test {

using korr::String;
using List = std::vector<int>;
using Creator = korr::CalAspectCreator;

// Answers the dialogs from public fields that a test fills beforehand, and records what they hand
// back for checking afterwards. The ECU and the settings are borrowed, so both have to outlive the
// host.
class FakeHost : public txcore::ICalAspectHost
{
public:
    FakeHost(vellora::Ecu* ecu, korr::UserSettings& settings) : ecu_(ecu), settings_(settings) {}
    vellora::Ecu* ecu() override { return ecu_; }
    String calibrationPath() override { return path; }
    void reportLoadWarnings(const std::vector<String>& warnings) override
    {
        loadWarnings.insert(loadWarnings.end(), warnings.begin(), warnings.end());
    }
    String layoutToString() override { return layout; }
    // Reports success for whatever text comes in; the tests look at tabsLoaded to learn whether a
    // layout was opened and which one.
    bool loadTabsFromString(const String& text) override
    {
        tabsLoaded.push_back(text);
        return true;
    }
    std::vector<vellora::MetaObject*> currentPageObjects() override { return pageObjects; }
    korr::UserSettings& userSettings() override { return settings_; }

    String path;
    String layout;
    std::vector<String> loadWarnings;
    std::vector<String> tabsLoaded;
    // May hold null and the same object twice; the current-tab test puts both in on purpose.
    std::vector<vellora::MetaObject*> pageObjects;

private:
    vellora::Ecu* ecu_;
    korr::UserSettings& settings_;
};

class CalAspectTest : public sessiontest::SessionTest
{
protected:
    // Builds the definition first, then lets the base fixture set up, and makes the frame last as
    // the parent of the dialogs. Tests refer to these objects by name and index, so another table
    // or a changed order alters expected lists such as {0} for the tables.
    void SetUp() override
    {
        // The objects go in before the image is made for the definition.
        scale = vdf->createOption();
        scale->setName(String("Load Scale"));
        scale->setAddress(sessiontest::kCalStart + 0x04, 1);
        scale->setDataType(11);
        vellora::Option* other = vdf->createOption();
        other->setName(String("Other"));
        other->setAddress(sessiontest::kCalStart + 0x05, 1);
        other->setDataType(11);
        addTable("Idle Target", sessiontest::kCalStart + 0x20, 3);
        // Two by two gives four elements counted row by row from 0, so element 3 is the last cell
        // of the second row. Writing 9 there reads back as "[ 0 0;\n  0 9 ]".
        fuel = addMap("Fuel Map", sessiontest::kCalStart + 0x40, 2, 2);
        addMap("Ignition", sessiontest::kCalStart + 0x60, 2, 2);
        vellora::UserScalar* pressure = vdf->findUserScalar(String("Pressure"));
        // The user scalar names its scale option among the value objects.
        for (int i = 0; i < vdf->valueObjectCount(); ++i)
            if (vdf->valueObjectAt(i) == scale)
                pressure->setScaleOption(i);
        // Completes the chain from Fuel Map over Pressure to Load Scale. The question about
        // scaling options arises from this link when the fuel map is added from the current tab.
        fuel->setUserScalar(pressure);
        vdf->finishLoading();
        SessionTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "aspects", wxPoint(40, 40), wxSize(300, 200));
        frame->Show();
    }
    void TearDown() override
    {
        // The weak reference is null when a test's dialog has already been deleted. Otherwise
        // Destroy() may only queue the deletion, and the events pumped next carry it out while the
        // parent frame and the session still exist.
        if (dialog)
            dialog->Destroy();
        korr::testing::pumpEvents();
        delete frame;
        SessionTest::TearDown();
    }
    // Opens the aspect dialog on the fixture's ECU and settings and returns its host for the test
    // to fill. The dialog is given ownership, so the pointer must not be deleted by the test or
    // used once the dialog is gone.
    FakeHost* makeDialog()
    {
        auto owned = std::make_unique<FakeHost>(ecu, settings);
        // Taken before the move, which leaves the unique pointer empty.
        FakeHost* raw = owned.get();
        dialog = txcore::CalAspectDialog::create(frame, std::move(owned));
        dialog->Show();
        korr::testing::pumpEvents();
        return raw;
    }
    // Selects whole rows through their index in column 0. The row numbers count in the given
    // model, which is passed along with the selection so that the grid can relate the indexes to
    // it.
    void selectRows(korr::gui::wx::AbstractModelGrid& grid, korr::Model& model, List rows)
    {
        korr::ModelSelection selection;
        for (int row : rows)
            selection.add(model.index(row, 0));
        grid.setSelectionFrom(&model, selection);
    }
    // Sends the button's event directly, without mouse or focus. ProcessWindowEvent runs the
    // handlers before it returns, so a test can check the result on the next line.
    void click(korr::gui::wx::Button* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    // The dialog is gone or on its way out.
    bool closed() const
    {
        // Covers three stages: already deleted (the weak reference is null), in its destructor,
        // and queued by Destroy() with no events handled since. The null test has to come first
        // because the others dereference the dialog.
        return !dialog || dialog->IsBeingDeleted() || wxPendingDelete.Member(dialog.get());
    }
    String aspectFile(const char* name) { return korr::testing::pathText(dir / name); }

    // The two scopes are members, so they are set up before SetUp() makes a window and end after
    // TearDown() has removed the last one.
    const korr::gui::wx::ProgramGraphicsScope graphics;
    const korr::gui::wx::CoreHooks hooks;
    vellora::Option* scale = nullptr;
    vellora::Map* fuel = nullptr;
    wxFrame* frame = nullptr;
    // Weak because the dialog can close and delete itself during a test; TearDown() and closed()
    // rely on it turning null then.
    wxWeakRef<txcore::CalAspectDialog> dialog;
};

TEST_F(CalAspectTest, ButtonsMoveTheSelectedRowsAndUndoShowsTheKind)
{
    makeDialog();
    Creator& creator = dialog->creator();
    EXPECT_EQ(dialog->currentKind(), Creator::kOptions);
    // ">" with rows selected in the list on the left.
    selectRows(*dialog->notIncludedGrid(), *dialog->notIncludedModel(), {1});
    click(dialog->button(txcore::CalAspectDialog::kMoveRight));
    EXPECT_EQ(creator.chosen(Creator::kOptions), (List{1}));
    EXPECT_EQ(dialog->includedModel()->rowCount(), 1);
    EXPECT_EQ(dialog->history().position(), 1);
    // A stale selection of rows no longer there records nothing.
    creator.exclude(Creator::kOptions, {1});
    // Calls made on the creator itself bypass the history, so its position stays at the 1 left by
    // the first click. Any growth checked below could only come from the click on the stale rows.
    creator.include(Creator::kOptions, {0, 1});
    selectRows(*dialog->notIncludedGrid(), *dialog->notIncludedModel(), {0, 1});
    click(dialog->button(txcore::CalAspectDialog::kMoveRight));
    EXPECT_EQ(dialog->history().position(), 1);

    // ">>" on the tables, then the maps shown: undo goes back to the tables.
    dialog->selectKind(Creator::kTables);
    click(dialog->button(txcore::CalAspectDialog::kMoveAllRight));
    EXPECT_EQ(creator.chosen(Creator::kTables), (List{0}));
    dialog->selectKind(Creator::kMaps);
    EXPECT_EQ(dialog->tabBar()->currentIndex(), 2);
    // Selecting the maps tab was no step of its own, so this undo reaches the move of the tables
    // and has to bring their tab back to show it.
    dialog->history().undo();
    EXPECT_EQ(dialog->currentKind(), Creator::kTables);
    EXPECT_EQ(dialog->tabBar()->currentIndex(), 1);
    EXPECT_TRUE(creator.chosen(Creator::kTables).empty());
    // "<<" moves the whole included list back, recorded even when empty.
    dialog->selectKind(Creator::kOptions);
    const int before = dialog->history().position();
    click(dialog->button(txcore::CalAspectDialog::kMoveAllLeft));
    // The first click empties the included options {0, 1} and the second finds nothing to move,
    // yet each adds a step, hence before + 2.
    click(dialog->button(txcore::CalAspectDialog::kMoveAllLeft));
    EXPECT_TRUE(creator.chosen(Creator::kOptions).empty());
    EXPECT_EQ(dialog->history().position(), before + 2);
    // Another kind leaves the tab.
    dialog->selectKind(8);
    EXPECT_EQ(dialog->currentKind(), Creator::kOptions);
}

// Rows dropped on the other grid move there; a drop anywhere else does
// nothing.
TEST_F(CalAspectTest, RowsDroppedOnTheOtherGridMove)
{
    makeDialog();
    dialog->selectKind(Creator::kMaps);
    // Lets the window lay itself out, since the drop points below are computed from the grids'
    // real screen rectangles.
    korr::testing::pumpEvents();
    selectRows(*dialog->notIncludedGrid(), *dialog->notIncludedModel(), {0});
    korr::gui::wx::DragInfo drag;
    // The source tells the dialog which way the rows go: dragSource(false) belongs to the grid of
    // items not included, dragSource(true) to the included one.
    drag.source = &dialog->dragSource(false);
    drag.started = true;
    // Onto its own grid: nothing.
    drag.position = dialog->notIncludedGrid()->GetScreenRect().GetPosition() + wxPoint(5, 5);
    EXPECT_FALSE(dialog->onDragEnd(false, &drag));
    EXPECT_TRUE(dialog->creator().chosen(Creator::kMaps).empty());
    // Onto the other grid, cancelled: nothing.
    drag.position = dialog->includedGrid()->GetScreenRect().GetPosition() + wxPoint(5, 5);
    EXPECT_FALSE(dialog->onDragEnd(true, &drag));
    EXPECT_TRUE(dialog->creator().chosen(Creator::kMaps).empty());
    // Same position as the cancelled drop; only the first argument, the cancel flag, differs.
    // Asserted because the way back needs a row in the included grid.
    ASSERT_TRUE(dialog->onDragEnd(false, &drag));
    EXPECT_EQ(dialog->creator().chosen(Creator::kMaps).size(), 1u);
    // And back.
    selectRows(*dialog->includedGrid(), *dialog->includedModel(), {0});
    drag.source = &dialog->dragSource(true);
    drag.position = dialog->notIncludedGrid()->GetScreenRect().GetPosition() + wxPoint(5, 5);
    ASSERT_TRUE(dialog->onDragEnd(false, &drag));
    EXPECT_TRUE(dialog->creator().chosen(Creator::kMaps).empty());
    // One step for each of the two completed moves; the drop on its own grid and the cancelled one
    // left no trace in the history.
    EXPECT_EQ(dialog->history().position(), 2);
}

TEST_F(CalAspectTest, TheCurrentTabAsksOnceForTheScalingOptions)
{
    struct Case
    {
        const char* what;
        int answer;
        List options;
    };
    const Case cases[] = {{"cancel adds the maps alone", wxID_CANCEL, {}},
                          {"OK adds the option too", wxID_OK, {scale->vdfIndex()}}};
    // Each case gets a dialog of its own, so the chosen items and the history start empty and the
    // position after adding is 1 both times.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost* host = makeDialog();
        // The null has to be skipped and the repeated map counted once: three entries give one
        // chosen map and one question.
        host->pageObjects = {fuel, nullptr, fuel};
        std::vector<String> asked;
        // While this scope lives, the hook answers modal dialogs in place of a user, and the
        // returned id is the dialog's result. It must be in place before addItemsInCurrentTab()
        // runs.
        korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
            auto* question = dynamic_cast<txcore::UserScalarDepsDialog*>(&shown);
            // Another kind of dialog is cancelled without filling the list, so the check of the
            // asked names then fails instead of the test waiting for input.
            if (!question)
                return int(wxID_CANCEL);
            for (unsigned i = 0; i < question->list()->GetCount(); ++i)
                asked.push_back(String(question->list()->GetString(i)));
            return c.answer;
        });
        dialog->addItemsInCurrentTab();
        // Comparing the whole list proves two things: the question came up once, and it named the
        // option once although the fuel map was on the page twice.
        EXPECT_EQ(asked, std::vector<String>{String("Load Scale")});
        EXPECT_EQ(dialog->creator().chosen(Creator::kMaps), (List{fuel->vdfIndex()}));
        EXPECT_EQ(dialog->creator().chosen(Creator::kOptions), c.options);
        // One undo step for all of it.
        EXPECT_EQ(dialog->history().position(), 1);
        dialog->history().undo();
        EXPECT_TRUE(dialog->creator().chosen(Creator::kMaps).empty());
        // The next makeDialog() overwrites the weak reference, after which TearDown() could no
        // longer reach this dialog, so it is removed here.
        dialog->Destroy();
        korr::testing::pumpEvents();
    }
}

TEST_F(CalAspectTest, SavingWritesTheAspectAndAFailureKeepsTheDialog)
{
    FakeHost* host = makeDialog();
    host->layout = String("<template/>");
    // Written to the ECU and not to the aspect, so the 9 found in the file later shows that saving
    // takes the ECU's current values.
    fuel->setText(String("9"), 3, ecu);
    dialog->creator().include(Creator::kMaps, {fuel->vdfIndex()});
    dialog->includeTabBox()->SetValue(true);

    // An extension the aspect cannot be written as: the error box, the
    // dialog stays.
    std::vector<String> boxes;
    // Notes the title of each modal box and dismisses it with OK, which lets the failed save be
    // checked by the number of boxes.
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        boxes.push_back(String(shown.GetTitle()));
        return int(wxID_OK);
    });
    EXPECT_FALSE(dialog->saveTo(aspectFile("wrong.txt"), String()));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(closed());

    const String path = aspectFile("chosen.aspectx");
    ASSERT_TRUE(dialog->saveTo(path, String("my notes")));
    EXPECT_TRUE(closed());
    // Loaded into a fresh aspect so that the checks see what reached the disk. Kind 10 is used for
    // maps and 9 for tables throughout these tests.
    vellora::CalibrationAspect saved;
    saved.load(path);
    ASSERT_NE(saved.item(10, String("Fuel Map")), nullptr);
    EXPECT_EQ(saved.item(10, String("Fuel Map"))->valuesText(), String("[ 0 0;\n  0 9 ]"));
    EXPECT_EQ(saved.layout(), String("<template/>"));
    EXPECT_EQ(saved.notes(), String("my notes"));
}

TEST_F(CalAspectTest, TheDialogGoesWithItsCalibration)
{
    makeDialog();
    // Without this the test could pass for the wrong reason, since closed() is also true for a
    // dialog that was never made.
    ASSERT_TRUE(dialog);
    // Replaces the calibration the dialog was opened on. No events are pumped afterwards, so
    // closed() may find the dialog merely queued for deletion.
    ecu->attachCalibration(std::make_shared<vellora::Calibration>(*vdf));
    EXPECT_TRUE(closed());
}

// ---- Opening ----

class CalAspectOpenTest : public CalAspectTest
{
protected:
    // An aspect of the fuel map (9 at element 3), the idle target, the
    // ignition map under another name with "Ignition" among its
    // alternatives (4 at element 0), and a map the ECU lacks.
    String writeAspect(bool withLayout)
    {
        // The 9 and the 4 go into a separate calibration, so the ECU keeps reading 0 until an
        // aspect is applied. The checks for "0" in the cancelled case depend on that.
        vellora::Calibration source(*vdf);
        vellora::Vdf& d = *source.vdf();
        d.findMap(String("Fuel Map"))->setText(String("9"), 3, &source);
        d.findMap(String("Ignition"))->setText(String("4"), 0, &source);
        vellora::CalibrationAspect aspect;
        aspect.addObject(*d.findMap(String("Fuel Map")), source);
        aspect.addObject(*d.findTable(String("Idle Target")), source);
        vellora::CalibrationAspect::ItemPtr renamed =
            aspect.addObject(*d.findMap(String("Ignition")), source);
        // Carries the ignition map's dimensions, values and texts under a name the definition
        // lacks, so the destination can be found only through the alternatives.
        vellora::CalibrationAspect::ItemPtr moved = aspect.createItem(10, String("Ign Old"));
        moved->dims = renamed->dims;
        moved->values = renamed->values;
        moved->texts = renamed->texts;
        // The first alternative matches no object, so the search has to go on to the second one to
        // reach the ignition map.
        moved->alternatives = {String("Nothing"), String("Ignition")};
        // With the item of the plain name gone, four remain once Boost Map is added: Fuel Map,
        // Idle Target, Ign Old and Boost Map.
        aspect.removeItem(10, renamed);
        aspect.createItem(10, String("Boost Map"));
        aspect.setIdentities({vdf->identity()});
        if (withLayout)
            aspect.setLayout(String("<template/>"));
        const String path = aspectFile("open.aspectx");
        aspect.save(path);
        return path;
    }
};

TEST_F(CalAspectOpenTest, RowsFindAlternativeNamesAndMissingItemsCannotBeChecked)
{
    vellora::CalibrationAspect aspect;
    aspect.load(writeAspect(false));
    txcore::CalAspectOpenDialog open(frame, aspect, String(), ecu->vdf());
    txcore::CalAspectOpenModel& model = open.model();
    // Points into the model's own rows, so it is valid only while they are not rebuilt. Looking up
    // an unknown name with [] would insert a null pointer, which is why each name is asserted
    // first.
    std::map<String, const txcore::CalAspectOpenModel::Row*> rows;
    for (const auto& row : model.rows())
        rows[row.name] = &row;
    ASSERT_EQ(rows.size(), 4u);
    // Found under an alternative: the destination's name, checked.
    ASSERT_TRUE(rows.count(String("Ignition")));
    EXPECT_TRUE(rows[String("Ignition")]->checked);
    ASSERT_TRUE(rows.count(String("Boost Map")));
    const auto* missing = rows[String("Boost Map")];
    EXPECT_FALSE(missing->checked);
    EXPECT_EQ(missing->destination, nullptr);
    int missingRow = 0;
    // Ends because Boost Map was asserted to be among the rows; the order of the rows is not
    // assumed.
    while (model.rows()[std::size_t(missingRow)].name != String("Boost Map"))
        ++missingRow;
    const korr::ModelIndex cell = model.index(missingRow, 0);
    // The refusal shows in three ways: setData() returns false, the state stays unchecked, and the
    // flags mark the box read-only.
    EXPECT_FALSE(model.setData(cell, korr::Variant(true), korr::CheckStateRole));
    EXPECT_FALSE(model.data(cell, korr::CheckStateRole).toBool());
    EXPECT_TRUE(model.flags(cell).test(korr::ModelFlag::CheckReadOnly));
    EXPECT_EQ(model.text(model.index(missingRow, 1), korr::SecondTextRole),
              String("Item is missing in the destination ECU"));
    // A map's values show on one line; editing gives the text as written.
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.rows()[std::size_t(row)].name == String("Fuel Map")) {
            EXPECT_EQ(model.text(model.index(row, 1), korr::DisplayRole),
                      String("[ 0 0; 0 9 ]"));
            EXPECT_EQ(model.text(model.index(row, 1), korr::SecondTextRole),
                      String("[ 0 0;\n  0 9 ]"));
        }
    korr::RgbaColour colour;
    model.setDefaultColour({255, 255, 255, 255});
    ASSERT_TRUE(model.colour(cell, korr::BackgroundColourRole, colour));
    EXPECT_EQ(colour, (korr::RgbaColour{255, 178, 178, 255}));
    // Fails only if row 0 has a destination and is still coloured. Should the missing item itself
    // come first, its colour is allowed.
    EXPECT_FALSE(model.colour(model.index(0, 0), korr::BackgroundColourRole, colour) &&
                 model.rows()[0].destination);
    // No layout: the tab box is clear and disabled.
    EXPECT_FALSE(open.tabBox()->IsEnabled());
    EXPECT_FALSE(open.loadTabFile());
}

TEST_F(CalAspectOpenTest, ATickedTabBoxCountsOnlyWhileEnabled)
{
    vellora::CalibrationAspect aspect;
    aspect.load(writeAspect(true));
    txcore::CalAspectOpenDialog open(frame, aspect, String(), ecu->vdf());
    EXPECT_TRUE(open.tabBox()->GetValue());
    EXPECT_TRUE(open.loadTabFile());
    // Disabling leaves the tick in place, so loadTabFile() must look at both states: ticked and
    // enabled gives true, ticked but disabled gives false.
    open.tabBox()->Enable(false);
    EXPECT_TRUE(open.tabBox()->GetValue());
    EXPECT_FALSE(open.loadTabFile());
}

// "&Apply" takes the unchecked items out of the aspect before the modal
// loop ends, so the caller sees the choice at once.
TEST_F(CalAspectOpenTest, ApplyCommitsBeforeTheDialogEnds)
{
    vellora::CalibrationAspect aspect;
    aspect.load(writeAspect(false));
    txcore::CalAspectOpenDialog open(frame, aspect, String(), ecu->vdf());
    // Queued before ShowModal() and run by the modal loop once it handles events. The captured
    // references stay valid because ShowModal() does not return until the click in here ends the
    // dialog.
    wxTheApp->CallAfter([&] {
        txcore::CalAspectOpenModel& model = open.model();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.rows()[std::size_t(row)].name == String("Idle Target"))
                model.setData(model.index(row, 0), korr::Variant(false), korr::CheckStateRole);
        wxCommandEvent click(wxEVT_BUTTON, open.applyButton()->GetId());
        click.SetEventObject(open.applyButton());
        open.applyButton()->ProcessWindowEvent(click);
    });
    EXPECT_EQ(open.ShowModal(), wxID_OK);
    // The dialog works on the caller's aspect, so the item unchecked in the callback is already
    // missing from it when ShowModal() returns.
    EXPECT_EQ(aspect.item(9, String("Idle Target")), nullptr);
    EXPECT_NE(aspect.item(10, String("Fuel Map")), nullptr);
    // The missing item was never checked: gone too.
    EXPECT_EQ(aspect.item(10, String("Boost Map")), nullptr);
}

TEST_F(CalAspectOpenTest, ApplyWritesTheCheckedItemsThroughTheHolder)
{
    const String path = writeAspect(true);
    FakeHost host(ecu, settings);
    // The holder records its element writes.
    korr::CommandHistory edits;
    // The ECU keeps a plain pointer to this local history, so it is reset at the end of the test
    // before the history goes out of scope.
    ecu->setCommandHistory(&edits);

    struct Case
    {
        const char* what;
        // Serves as the dialog's answer, as the expected return value and as whether the edit
        // history grows.
        bool apply;
        bool untickTab;
        const char* fuel;     // element 3 of the fuel map after
        const char* ignition; // element 0 of the ignition map after
        std::size_t tabs;
    };
    const Case cases[] = {
        {"cancelled", false, false, "0", "0", 0},
        {"fuel unchecked, tab box cleared", true, true, "0", "4", 0},
    };
    // The ECU is not reset between cases, so their order matters: the cancelled one has to come
    // first to find the ignition map still at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.tabsLoaded.clear();
        const int editsBefore = edits.position();
        korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
            auto* open = dynamic_cast<txcore::CalAspectOpenDialog*>(&shown);
            if (!open)
                return int(wxID_OK);
            if (!c.apply)
                return int(wxID_CANCEL);
            txcore::CalAspectOpenModel& model = open->model();
            for (int row = 0; row < model.rowCount(); ++row)
                if (model.rows()[std::size_t(row)].name == String("Fuel Map"))
                    model.setData(model.index(row, 0), korr::Variant(false), korr::CheckStateRole);
            if (c.untickTab)
                open->tabBox()->SetValue(false);
            // The hook never presses the apply button, so the unchecked items are taken out of the
            // aspect here, as that button would do.
            open->model().commitSelection();
            return int(wxID_OK);
        });
        EXPECT_EQ(txcore::openCalibrationAspectFile(frame, host, path), c.apply);
        EXPECT_EQ(fuel->getText(3, ecu), String(c.fuel));
        // The 4 was saved under "Ign Old" and arrives in "Ignition" through the alternative name.
        EXPECT_EQ(vdf->findMap(String("Ignition"))->getText(0, ecu), String(c.ignition));
        EXPECT_EQ(host.tabsLoaded.size(), c.tabs);
        EXPECT_EQ(edits.position() > editsBefore, c.apply);
    }
    // With the tab box ticked the layout opens as a tab.
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        if (auto* open = dynamic_cast<txcore::CalAspectOpenDialog*>(&shown))
            open->model().commitSelection();
        return int(wxID_OK);
    });
    EXPECT_TRUE(txcore::openCalibrationAspectFile(frame, host, path));
    // Nothing is unchecked this time, so the fuel map receives its 9 as well.
    EXPECT_EQ(fuel->getText(3, ecu), String("9"));
    // The last case cleared the list and opened no tab, so the single entry comes from this run.
    EXPECT_EQ(host.tabsLoaded, std::vector<String>{String("<template/>")});
    ecu->setCommandHistory(nullptr);
}

// The new windows as a reviewer looks at them: light and dark, at 100 %
// and 150 %.
TEST_F(CalAspectOpenTest, ScreenshotsLightAndDarkAtTwoScales)
{
    // Image handlers are registered for the whole process, so one is added only if no earlier code
    // did; wxImage then owns it. Saving the PNG files needs it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const String path = writeAspect(false);
    // Waits for the window to settle before drawing it into a bitmap, and names the picture in the
    // message if it cannot be written.
    const auto save = [](wxWindow* window, const std::string& name) {
        korr::testing::settle();
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(window, bitmap);
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG))
            << name;
    };
    vellora::asCalibration(*ecu->calibration())->setExtensionSources({vellora::ExtensionFileSource::restore(
                                     "1", "{}", String("/edx/base.lite.korredx")),
                                 vellora::ExtensionFileSource::restore(
                                     "2", "{}", String("/edx/Turbo Kit.korredx"))});
    for (const int theme : {0, 1})
        for (const int percent : {100, 150}) {
            // Theme and scale are set before a window is made and restored at the end of each
            // round, which is why every window is gone by then.
            korr::testing::ThemeScope look(theme);
            korr::testing::DisplayScale displayScale(percent);
            // Dark at 150 % gives "_dark_150.png", so the first picture of that round is
            // "cal_aspect_dialog_dark_150.png".
            const std::string suffix = std::string(theme ? "_dark_" : "_light_") +
                                       std::to_string(percent) + ".png";
            makeDialog();
            dialog->selectKind(Creator::kMaps);
            dialog->creator().include(Creator::kMaps, {fuel->vdfIndex()});
            save(dialog, "cal_aspect_dialog" + suffix);
            {
                std::vector<vellora::MetaObject*> scaling{scale, vdf->optionAt(1)};
                // A child of the dialog on the stack; the inner block ends its life before the
                // parent is destroyed.
                txcore::UserScalarDepsDialog question(dialog, scaling);
                question.Show();
                save(&question, "cal_aspect_question" + suffix);
            }
            dialog->Destroy();
            korr::testing::pumpEvents();
            {
                vellora::CalibrationAspect aspect;
                aspect.load(path);
                txcore::CalAspectOpenDialog open(frame, aspect, path, ecu->vdf());
                open.Show();
                save(&open, "cal_aspect_open" + suffix);
            }
            // Made with new because Destroy() deletes it; the aspect dialog above lives on the
            // stack and must not be destroyed that way.
            auto* manager = new txcore::EdxManagerDialog(frame);
            // Made in the first round and reused in the other three.
            if (!session)
                session = makeSession();
            manager->setSession(session.get());
            manager->Show();
            save(manager, "edx_manager" + suffix);
            manager->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace cal_aspect_test
