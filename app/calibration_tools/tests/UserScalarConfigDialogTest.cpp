// The units dialog over the real session: what it lists and how, the unit
// cell's editor applying a choice, and the file dialogs' start folder.
#include "app/calibration_tools/UserScalarConfigDialog.h"

#include "app/dashboard/UserScalarSelector.h"
#include "app/help/ContextHelp.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/foundation/ui/ColourContrast.h"
#include "core/runtime/files/Files.h"
#include "core/units/UnitPreferences.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/frame.h>

namespace units_dialog_test {

using korr::String;
using korr::units::UnitRef;
using txcore::UserScalarConfigDialog;

class UnitsDialogTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        vdf->findUserScalar(String("Pressure"))->setUnits(UnitRef::fromScriptId(L"pressure:kPa"));
        auto add = [&](const char* name) {
            vellora::UserScalar* scalar = vdf->createUserScalar();
            scalar->setName(String(name));
            return scalar;
        };
        add("Hidden")->setHidden(true);
        add("Dynamic")->setScaleOption(0);
        add("Forward")->setParent(0);
        add("Boost")->setUnits(UnitRef::fromScriptId(L"pressure:bar"));
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "units", wxPoint(40, 40), wxSize(300, 200));
        frame->Show();
        dialog = new UserScalarConfigDialog(frame, settings);
        dialog->Show();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        dialog->Destroy();
        delete frame;
        SessionTest::TearDown();
    }
    // The unit editors shown in the dialog.
    int shownSelectors() const
    {
        int count = 0;
        std::function<void(wxWindow&)> walk = [&](wxWindow& window) {
            for (wxWindow* child : window.GetChildren()) {
                if (dynamic_cast<txcore::UserScalarSelector*>(child) && child->IsShown())
                    ++count;
                walk(*child);
            }
        };
        walk(*dialog);
        return count;
    }
    std::vector<String> column(int c)
    {
        std::vector<String> texts;
        for (int row = 0; row < dialog->model().rowCount(); ++row)
            texts.push_back(dialog->model().text(dialog->model().index(row, c), korr::DisplayRole));
        return texts;
    }

    const korr::DocumentsOverrideScope documents{korr::testing::pathText(dir.path() / "docs")};
    // The program's pictures, as the dialog's buttons take them, and the
    // toolkit's deferred destruction, which takes a closed editor away.
    const korr::gui::wx::ProgramGraphicsScope graphics;
    const korr::gui::wx::CoreHooks hooks;
    wxFrame* frame = nullptr;
    UserScalarConfigDialog* dialog = nullptr;
};

TEST_F(UnitsDialogTest, WithoutASessionTheListIsEmptyAndLoadDoesNothing)
{
    int asked = 0;
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog&) {
        ++asked;
        return int(wxID_CANCEL);
    });
    dialog->setSession(nullptr);
    EXPECT_EQ(dialog->model().rowCount(), 0);
    dialog->importUnits();
    EXPECT_EQ(asked, 0);
}

// Dynamic, hidden and forwarding scalars are left out; a stored choice the
// units do not know shows as invalid on the marked background.
TEST_F(UnitsDialogTest, ListsTheUnitChoicesOfTheScalars)
{
    session->unitPreferences()->setSelection(String("Boost"),
                                             UnitRef::fromScriptId(L"pressure:gone"));
    session->unitPreferences()->setSelection(String("Pressure"),
                                             UnitRef::fromScriptId(L"pressure:psi"));
    dialog->setSession(session.get());
    EXPECT_EQ(column(0), (std::vector<String>{String("Pressure"), String("Boost")}));
    EXPECT_EQ(column(1), (std::vector<String>{String("Pounds per square inch [psi]"),
                                              String("Invalid [pressure:gone]")}));
    korr::RgbaColour colour;
    ASSERT_TRUE(
        dialog->model().colour(dialog->model().index(1, 1), korr::BackgroundColourRole, colour));
    EXPECT_EQ(colour, (korr::RgbaColour{0xc0, 0, 0, 0xff}));
    // Its text in a colour of its own that reads on the red, whatever the
    // theme's text colour is.
    korr::RgbaColour text;
    ASSERT_TRUE(dialog->model().colour(dialog->model().index(1, 1), korr::TextColourRole, text));
    EXPECT_GE(korr::ui::contrastRatio(text, colour), 4.5);
    EXPECT_EQ(text, txcore::invalidUnitColours().text);
    EXPECT_FALSE(
        dialog->model().colour(dialog->model().index(0, 1), korr::BackgroundColourRole, colour));
    EXPECT_FALSE(dialog->model().colour(dialog->model().index(0, 1), korr::TextColourRole, colour));
}

// The unit cell's editor is a selector of its scalar; a choice there shows
// at once in the definition.
TEST_F(UnitsDialogTest, TheEditorsChoiceIsAppliedToTheDefinition)
{
    dialog->setSession(session.get());
    dialog->editSelected();
    txcore::UserScalarSelector* editor = dialog->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->scalar(), vdf->findUserScalar(String("Boost"))) << "first by name";
    editor->chooseRow(editor->displayUnits().indexOfUnit(String("psi")));
    EXPECT_EQ(vdf->findUserScalar(String("Boost"))->displayUnits().unit, String("psi"));
    EXPECT_EQ(column(1)[1], String("Pounds per square inch [psi]"));
}

// Page Up and Page Down move the editor between the rows (sorted by name),
// kept inside the list.
TEST_F(UnitsDialogTest, PageKeysMoveTheEditorBetweenTheRows)
{
    dialog->setSession(session.get());
    auto press = [&](int key) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        dialog->onCharHook(event);
        korr::testing::pumpEvents();
    };
    // The list opens with an editor on its first row; another row's editor
    // takes its place.
    dialog->openEditor(1);
    korr::testing::pumpEvents();
    EXPECT_EQ(shownSelectors(), 1);
    dialog->openEditor(0);
    press(WXK_PAGEDOWN);
    EXPECT_EQ(shownSelectors(), 1);
    ASSERT_NE(dialog->editor(), nullptr);
    EXPECT_EQ(dialog->editor()->scalar(), vdf->findUserScalar(String("Pressure")));
    press(WXK_PAGEDOWN);
    EXPECT_EQ(dialog->editor()->scalar(), vdf->findUserScalar(String("Pressure")));
    press(WXK_PAGEUP);
    ASSERT_NE(dialog->editor(), nullptr);
    EXPECT_EQ(dialog->editor()->scalar(), vdf->findUserScalar(String("Boost")));
}

// Tab in the grid opens the unit editor, Shift+Tab in it commits the
// choice; a Tab from a button is the dialog's own.
TEST_F(UnitsDialogTest, TabOpensTheEditorAndShiftTabCommitsIt)
{
    dialog->setSession(session.get());
    auto press = [&](bool shift) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = WXK_TAB;
        event.SetShiftDown(shift);
        dialog->onCharHook(event);
        korr::testing::pumpEvents();
    };
    // The list opens with its first row's editor: closed here.
    dialog->grid().endEdit();
    ASSERT_EQ(dialog->grid().editor(), nullptr);
    dialog->helpButton().SetFocus();
    press(false);
    EXPECT_EQ(dialog->grid().editor(), nullptr) << "Tab from a button";

    dialog->grid().SetFocus();
    korr::testing::pumpEvents();
    ASSERT_TRUE(dialog->focusInGrid());
    press(false);
    txcore::UserScalarSelector* editor = dialog->editor();
    ASSERT_NE(editor, nullptr);
    editor->SetFocus();
    editor->chooseRow(editor->displayUnits().indexOfUnit(String("psi")));
    press(true);
    EXPECT_EQ(dialog->grid().editor(), nullptr);
    EXPECT_EQ(vdf->findUserScalar(String("Boost"))->displayUnits().unit, String("psi"));
}

// The rows sort by name at first; a header click re-sorts, and the next
// dialog takes the sort and the column widths of the last.
TEST_F(UnitsDialogTest, TheSortAndTheColumnsAreKept)
{
    dialog->setSession(session.get());
    auto names = [&] {
        std::vector<String> texts;
        for (int row = 0; row < dialog->sorted().rowCount(); ++row)
            texts.push_back(dialog->scalarAtRow(row)->name());
        return texts;
    };
    EXPECT_EQ(names(), (std::vector<String>{String("Boost"), String("Pressure")}));
    EXPECT_EQ(dialog->grid().headerView()->sortOrder(0), 1);
    dialog->grid().headerView()->setSortOrder(0, 2);
    EXPECT_EQ(names(), (std::vector<String>{String("Pressure"), String("Boost")}));
    EXPECT_EQ(dialog->sortDirection(), 2);
    dialog->grid().setColWidth(0, 123);
    delete dialog;
    EXPECT_FALSE(settings.value(String(txcore::kSortingKey)).toString().empty());
    EXPECT_FALSE(settings.value(String(txcore::kColumnsKey)).toString().empty());

    dialog = new UserScalarConfigDialog(frame, settings);
    dialog->setSession(session.get());
    EXPECT_EQ(dialog->sortColumn(), 0);
    EXPECT_EQ(dialog->sortDirection(), 2);
    EXPECT_EQ(dialog->grid().headerView()->sortOrder(0), 2);
    EXPECT_EQ(names(), (std::vector<String>{String("Pressure"), String("Boost")}));
    EXPECT_NEAR(dialog->grid().columnWidth(0), 123, 1) << "the widths are shared as weights";
}

TEST_F(UnitsDialogTest, HelpAsksForTheUnitsPage)
{
    std::vector<String> pages;
    const korr::ContextHelpHook::Scope viewer([&](int topic) {
        pages.push_back(korr::helpTopicPage(topic));
        return true;
    });
    wxCommandEvent click(wxEVT_BUTTON, dialog->helpButton().GetId());
    click.SetEventObject(&dialog->helpButton());
    dialog->helpButton().ProcessWindowEvent(click);
    EXPECT_EQ(dialog->helpButton().GetId(), wxID_HELP);
    EXPECT_EQ(pages, std::vector<String>{String("/workspace/units.html")});
}

// A write that changes what scalings depend on shows the rows again and
// refreshes the open editor.
TEST_F(UnitsDialogTest, AScalingChangeRefreshesTheRowsAndTheEditor)
{
    dialog->setSession(session.get());
    dialog->openEditor(0);
    txcore::UserScalarSelector* editor = dialog->editor();
    ASSERT_NE(editor, nullptr);
    int resets = 0;
    dialog->model().changed.connect([&](const korr::ModelSelection& cells, const korr::Model*) {
        resets += cells.isEmpty() ? 1 : 0;
    });
    // Behind the editor's back: the selection changes in the preferences.
    session->unitPreferences()->setSelection(editor->scalar()->name(),
                                             UnitRef::fromScriptId(L"pressure:psi"));
    EXPECT_NE(editor->selected().unit, String("psi"));
    ecu->emitScalingChanged();
    EXPECT_GT(resets, 0);
    EXPECT_EQ(editor->selected().unit, String("psi"));
}

TEST_F(UnitsDialogTest, TheNextDialogTakesTheGeometryOfTheLast)
{
    dialog->SetSize(wxSize(420, 333));
    delete dialog;
    EXPECT_FALSE(settings.value(String(txcore::kGeometryKey)).toString().empty());
    dialog = new UserScalarConfigDialog(frame, settings);
    EXPECT_EQ(dialog->GetSize(), wxSize(420, 333));
}

// Export starts in "export" below the documents folder (made when missing)
// while the last folder is gone, remembers the chosen folder and writes the
// file, which the import reads back.
TEST_F(UnitsDialogTest, ExportAndImportThroughTheFileDialogs)
{
    dialog->setSession(session.get());
    settings.setValue(String(txcore::kLastUnitsFolderKey),
                      korr::Variant(korr::testing::pathText(dir.path() / "gone")));
    const String exportFolder =
        korr::testing::pathText(dir.path() / "docs" / "KORR" / "TXv4" / "export");
    EXPECT_EQ(dialog->startFolder(), exportFolder);
    EXPECT_TRUE(korr::pathExists(exportFolder));

    session->unitPreferences()->setSelection(String("Pressure"),
                                             UnitRef::fromScriptId(L"pressure:bar"));
    const String file = korr::testing::pathText(dir.path() / "mine.qxu");
    String startedIn;
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        auto* files = dynamic_cast<wxFileDialog*>(&shown);
        if (!files)
            return int(wxID_CANCEL);
        startedIn = files->GetDirectory();
        files->SetPath(file);
        return int(wxID_OK);
    });
    {
        korr::gui::wx::SilentModeScope silent;
        korr::clearLastMessage();
        dialog->exportUnits();
        EXPECT_EQ(korr::lastMessage(), String());
    }
    EXPECT_EQ(startedIn, exportFolder);
    ASSERT_TRUE(korr::pathExists(file));
    EXPECT_EQ(settings.value(String(txcore::kLastUnitsFolderKey)).toString(),
              korr::testing::pathText(dir.path()));

    session->unitPreferences()->setSelection(String("Pressure"),
                                             UnitRef::fromScriptId(L"pressure:psi"));
    dialog->importUnits();
    EXPECT_EQ(session->unitPreferences()->findSelection(String("Pressure"))->unit.unit,
              String("bar"));
    EXPECT_EQ(vdf->findUserScalar(String("Pressure"))->displayUnits().unit, String("bar"));
}

// A file that cannot be written ends in the warning box, and the
// preferences stay as they are.
TEST_F(UnitsDialogTest, AFailedExportIsShownAsAWarning)
{
    dialog->setSession(session.get());
    const String file = korr::testing::pathText(dir.path() / "missing" / "mine.qxu");
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        auto* files = dynamic_cast<wxFileDialog*>(&shown);
        if (!files)
            return int(wxID_CANCEL);
        files->SetPath(file);
        return int(wxID_OK);
    });
    korr::gui::wx::SilentModeScope silent;
    korr::clearLastMessage();
    dialog->exportUnits();
    EXPECT_TRUE(korr::lastMessage().StartsWith("Failed to export units: ")) << korr::lastMessage();
    EXPECT_GT(korr::lastMessage().length(), String("Failed to export units: ").length());
    EXPECT_FALSE(korr::pathExists(file));
}

} // namespace units_dialog_test
