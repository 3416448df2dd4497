/*
 * Exercises the warning that must be passed before a connect: when it appears, what lets the user
 * through, what is stored, and where and in which colours it opens. `confirm` blocks in a modal
 * loop, so a test prepares its answer beforehand as an Actor callback, which finds the dialog with
 * `modalWarning`, returns false to be called again and true when it is done. The box and the
 * safetyWarning setting are opposites, and the tests check the setting both in memory and by
 * reading the file again.
 */
#include "app/mediator/windows/SafetyWarningDialog.h"
#include "app/installation/InstalledEcuModels.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/UiUpdates.h"
#include "gui/widgets/testsupport/RealInput.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

namespace {

using txcore::SafetyWarningDialog;
using txcore::testing::Actor;
using txcore::testing::click;

// The warning dialog in a modal loop, when there is one.
SafetyWarningDialog* modalWarning()
{
    // The list holds every top-level window of the program, frames included. Requiring IsModal
    // passes over a warning that exists but is not yet, or no longer, in its loop, where EndModal
    // would be wrong.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<SafetyWarningDialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

class SafetyWarningDialogTest : public ::testing::Test
{
protected:
    // wxWidgets deletes a destroyed top-level window only at idle time. Running idle here removes
    // the dialogs while the settings they were given still exist.
    void TearDown() override { wxTheApp->ProcessIdle(); }

    // What the file on disk says now.
    bool storedWarning()
    {
        // A new object on the same path sees only what was saved, so a change left in memory alone
        // would not pass.
        korr::UserSettings reread((dir / "user_settings.xml").wstring());
        return reread.options().safetyWarning;
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    // `dir` has to stay above `settings`, whose path is built from it.
    korr::testing::TempDir dir;
    korr::UserSettings settings{(dir / "user_settings.xml").wstring()};
};

TEST_F(SafetyWarningDialogTest, ConfirmShowsNothingWhenSwitchedOffOrGeneratingHelp)
{
    int shown = 0;
    // The runner stands in for the modal loop: it counts the dialog and answers Cancel at once, so
    // `confirm` returns without any input.
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog&) {
        ++shown;
        return wxID_CANCEL;
    });
    settings.options().safetyWarning = false;
    EXPECT_TRUE(SafetyWarningDialog::confirm(&settings));
    EXPECT_EQ(shown, 0);

    settings.options().safetyWarning = true;
    {
        // The setting stays on inside this block, so the help mode alone keeps the warning away.
        // After the block the same call shows it, and Cancel makes it fail.
        const txcore::HelpGenerationModeScope help(true);
        EXPECT_TRUE(SafetyWarningDialog::confirm(&settings));
        EXPECT_EQ(shown, 0);
    }

    EXPECT_FALSE(SafetyWarningDialog::confirm(&settings));
    EXPECT_EQ(shown, 1);
}

// OK follows the box through the update-UI events the program's mode sends:
// nothing but the display's clicks and the event loop's idle time touches
// the dialog.
TEST_F(SafetyWarningDialogTest, OkFollowsTheBoxTickedWithThePointer)
{
    const korr::gui::wx::UiUpdateModeScope programMode;
    auto* dialog = new SafetyWarningDialog(nullptr, &settings);
    EXPECT_EQ(dialog->htmlView()->GetName(), "htmlWindow");
    dialog->Show();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return dialog->okButton()->IsShownOnScreen(); }));
    // The state after the idle time has had its say.
    auto okSettlesTo = [&](bool enabled) {
        // OK changes at an idle update and not in the click itself, so its state has to be waited
        // for.
        return korr::testing::settleUntil(
            [&] { return dialog->okButton()->IsEnabled() == enabled; }, korr::testing::kEventWait,
            korr::testing::Round::YieldPendingIdle);
    };
    EXPECT_FALSE(dialog->readCheckBox()->GetValue());
    EXPECT_TRUE(okSettlesTo(false));
    EXPECT_TRUE(dialog->cancelButton()->IsEnabled());
    // The box starts unticked and every click toggles it, so OK is seen turning on, off and on
    // again.
    for (const bool ticked : {true, false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        ASSERT_TRUE(korr::testing::clickWithPointer(*dialog->readCheckBox()));
        ASSERT_EQ(dialog->readCheckBox()->GetValue(), ticked);
        EXPECT_TRUE(okSettlesTo(ticked));
    }
    dialog->Destroy();

    // Once switched off the box starts ticked.
    settings.options().safetyWarning = false;
    dialog = new SafetyWarningDialog(nullptr, &settings);
    EXPECT_TRUE(dialog->readCheckBox()->GetValue());
    dialog->Destroy();
}

// The warning a connect shows, answered as a user answers it: the box and
// then OK clicked with the pointer while the warning runs its modal loop.
TEST_F(SafetyWarningDialogTest, ConfirmIsPassedByTickingTheBoxAndClickingOk)
{
    const korr::gui::wx::UiUpdateModeScope programMode;
    // The file starts with the warning on, so the false found at the end can only come from this
    // `confirm`.
    settings.options().safetyWarning = true;
    settings.save();
    bool okWasDisabled = false;
    bool gaveUp = false;
    // A pointer click takes several turns of the callback, so it lives outside it. Returning
    // between the steps lets the modal loop handle the input.
    std::unique_ptr<korr::testing::PointerClick> click;
    int step = 0;
    const auto deadline = std::chrono::steady_clock::now() + korr::testing::kEventWait;
    Actor actor([&] {
        SafetyWarningDialog* dialog = modalWarning();
        if (!dialog || !dialog->okButton()->IsShownOnScreen())
            return false;
        // Ending the dialog makes `confirm` return, so a click that never lands fails the test
        // instead of hanging it.
        if (std::chrono::steady_clock::now() > deadline) {
            gaveUp = true;
            dialog->EndModal(wxID_CANCEL);
            return true;
        }
        switch (step) {
        case 0:
            okWasDisabled = !dialog->okButton()->IsEnabled();
            click = std::make_unique<korr::testing::PointerClick>(*dialog->readCheckBox());
            ++step;
            return false;
        case 1:
            if (click->step())
                ++step;
            return false;
        case 2:
            // A click on a disabled button does nothing, so this waits for the idle update that
            // follows the tick.
            if (!dialog->okButton()->IsEnabled())
                return false;
            click = std::make_unique<korr::testing::PointerClick>(*dialog->okButton());
            ++step;
            return false;
        // Success needs no `return true`: the click on OK ends the modal loop itself, and the
        // deadline above still covers this step.
        default:
            (void)click->step();
            return false;
        }
    });
    EXPECT_TRUE(SafetyWarningDialog::confirm(&settings));
    EXPECT_FALSE(gaveUp) << "stopped at step " << step;
    EXPECT_TRUE(okWasDisabled);
    EXPECT_FALSE(storedWarning());
    click.reset();
}

// However the warning ends, the setting becomes the opposite of the box and
// reaches the file; only OK confirms.
TEST_F(SafetyWarningDialogTest, EndingStoresTheBoxAndOnlyOkConfirms)
{
    enum class End
    {
        Ok,
        Cancel,
        CloseBox,
    };
    struct Case
    {
        const char* name;
        bool tick;
        End end;
        bool confirmed;
        bool warningAfter;
    };
    // `warningAfter` is the opposite of `tick` in every row, and `confirmed` is true only for OK.
    // A ticked box with Cancel therefore refuses this connect but still switches off later
    // warnings. Unticked with OK has no row, since OK is disabled then.
    const Case cases[] = {
        {"ticked, OK", true, End::Ok, true, false},
        {"unticked, Cancel", false, End::Cancel, false, true},
        {"ticked, Cancel", true, End::Cancel, false, false},
        {"ticked, close box", true, End::CloseBox, false, false},
        {"unticked, close box", false, End::CloseBox, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A ticked round leaves the setting off, and `confirm` would then show nothing in the next
        // one, so both memory and file are reset first.
        settings.options().safetyWarning = true;
        settings.save();
        Actor actor([&] {
            SafetyWarningDialog* dialog = modalWarning();
            if (!dialog)
                return false;
            // SetValue sends no checkbox event in wxWidgets; it only puts the box in the state
            // that the ending must store.
            dialog->readCheckBox()->SetValue(c.tick);
            if (c.end == End::Ok)
                click(dialog->okButton());
            else if (c.end == End::Cancel)
                click(dialog->cancelButton());
            else
                dialog->Close();
            return true;
        });
        EXPECT_EQ(SafetyWarningDialog::confirm(&settings), c.confirmed);
        EXPECT_EQ(settings.options().safetyWarning, c.warningAfter);
        EXPECT_EQ(storedWarning(), c.warningAfter);
        // Lets the finished dialog be deleted before the next round looks for a new one.
        wxTheApp->ProcessIdle();
    }
}

// The warning opens centred on the application's top window, the second
// time as the first.
TEST_F(SafetyWarningDialogTest, TheWarningOpensCentredOnTheTopWindowEachTime)
{
    auto* top = new wxFrame(nullptr, wxID_ANY, "top", wxPoint(250, 150), wxSize(900, 700));
    top->Show();
    // `confirm` is given no parent window, so the application's top window is how the dialog can
    // find this frame.
    wxTheApp->SetTopWindow(top);
    ASSERT_TRUE(korr::testing::settleUntil([&] { return top->IsShownOnScreen(); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        settings.options().safetyWarning = true;
        std::optional<wxRect> shown;
        std::optional<wxRect> expected;
        const auto deadline = std::chrono::steady_clock::now() + korr::testing::kEventWait;
        Actor actor([&] {
            SafetyWarningDialog* dialog = modalWarning();
            if (!dialog || !dialog->IsShownOnScreen())
                return false;
            expected = dialog->GetRect().CentreIn(top->GetScreenRect());
            // The window system may place the dialog late, so a wrong position is retried until
            // the deadline. After that it is recorded as it is, and the comparison below fails
            // with both rectangles.
            if (dialog->GetScreenRect() != *expected && std::chrono::steady_clock::now() < deadline)
                return false;
            shown = dialog->GetScreenRect();
            click(dialog->cancelButton());
            return true;
        });
        EXPECT_FALSE(SafetyWarningDialog::confirm(&settings));
        // Both stay empty if the callback never saw the dialog, and dereferencing an empty
        // optional is undefined.
        ASSERT_TRUE(shown && expected);
        EXPECT_EQ(*shown, *expected);
        wxTheApp->ProcessIdle();
    }
    // The application must not keep a pointer to the frame that is destroyed next.
    wxTheApp->SetTopWindow(nullptr);
    top->Destroy();
}

TEST_F(SafetyWarningDialogTest, DarkPageTakesTheThemeColours)
{
    const korr::String light = SafetyWarningDialog::warningPage();
    // The light page has a bare body tag and leaves the colours to the HTML view; only the dark
    // page names them.
    EXPECT_TRUE(light.StartsWith("<html><body><h2><font color=\"#CC3333\">WARNING</font></h2><p>"));
    EXPECT_TRUE(light.EndsWith("</p></body></html>"));
    EXPECT_NE(light.Find("All accompanying documentation must be read thoroughly before "
                         "installation is attempted."),
              wxNOT_FOUND);

    graphics.graphics().themeMode = 1;
    // The theme must be switched before this is called, because it looks up the colours in force
    // at that moment.
    auto hex = [](int entry) {
        return korr::colourHexText(
            korr::RgbaColour::fromWxColour(korr::gui::wx::systemColour(entry)));
    };
    const korr::String expected = "<html><body bgcolor=\"" + hex(wxSYS_COLOUR_WINDOW) +
                                  "\" text=\"" + hex(wxSYS_COLOUR_WINDOWTEXT) + "\" link=\"" +
                                  hex(wxSYS_COLOUR_HIGHLIGHT) + "\"><h2>";
    EXPECT_TRUE(SafetyWarningDialog::warningPage().StartsWith(expected));
    graphics.graphics().themeMode = 0;
}

TEST_F(SafetyWarningDialogTest, Screenshot)
{
    auto* dialog = new SafetyWarningDialog(nullptr, &settings);
    dialog->Move(20, 20);
    txcore::testing::screenshot(dialog, "safety-warning.png");
    dialog->Destroy();
}

} // namespace
