// The custom and task dialogs: the message split, button labels and groups,
// the verification box, layout off; a few real modal dialogs ended by a
// timer that clicks a button; screenshots of a task dialog and of the themed
// box with a few colours checked.
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/TaskDialog.h"

#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/TaskButton.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stockitem.h>
#include <wx/timer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Every few milliseconds: once `act` finds the modal dialog it waits for and
// acts on it, the timer stops.
class Clicker : public wxTimer
{
public:
    // The timer runs from construction, ticking every 10 ms. It has to be made before the modal
    // call, because that call does not return until the dialog ends and the ticks are served by
    // the dialog's own event loop.
    explicit Clicker(std::function<bool()> act) : act_(std::move(act)) { Start(10); }
    void Notify() override
    {
        // False means the dialog is not up yet, so the next tick tries again. Stopping after a
        // success keeps the click from being repeated.
        if (act_())
            Stop();
    }

private:
    // Returns true once it has acted, and false to be called again on the next tick.
    std::function<bool()> act_;
};

// The modal dialog of that kind that is shown now, or null.
template <class D>
D* shownModal()
{
    // wxTopLevelWindows is wxWidgets' global list of open top-level windows. The cast picks the
    // kind, and IsModal passes over dialogs that are created but not yet running their loop, which
    // a click could not end.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// With the defaults a description has an empty label, no flags and placement 0, so a test spells
// out just the parts it is about.
ButtonDescription desc(int id, const char* label = "", int flags = 0, int placement = 0)
{
    ButtonDescription d;
    d.id = id;
    d.label = label;
    d.buttonFlags = flags;
    d.placement = placement;
    return d;
}

// Delivers a button event straight to the button's handler, so neither pointer nor focus is
// needed. The button must exist. As a command event it travels on up to the dialog when the button
// does not handle it.
void click(wxWindow* button)
{
    // The id has to be the button's own, since the dialogs below end with the id of the button
    // that was clicked.
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

} // namespace

// Checks the split as a plain function first and then through the labels a dialog builds from it.
TEST(CustomDialog, HeadingOnlyAtADoubleLineBreak)
{
    struct Case
    {
        const char* message;
        const char* heading;
        const char* body;
    };
    // The first line break decides. "Title\nLine\n\nMore" has a double break too, but its first
    // one is single, so the text stays whole. A message that starts with the double break gets an
    // empty heading and loses the break: "\n\nOnly body" becomes "Only body".
    const Case cases[] = {
        {"Title\n\nBody text", "Title", "Body text"},
        {"Title\nLine\n\nMore", "", "Title\nLine\n\nMore"},
        {"No break", "", "No break"},
        {"\n\nOnly body", "", "Only body"},
        {"Ends\n", "", "Ends\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const MessageParts parts = splitHeading(c.message);
        EXPECT_EQ(parts.heading, String(c.heading));
        EXPECT_EQ(parts.body, String(c.body));
    }

    // The dialogs are made with new and given back with Destroy, because wxWidgets deletes
    // top-level windows itself, later, from its list of pending deletions.
    auto* withHeading = new CustomDialog(nullptr, "t", "Title\n\nBody text");
    ASSERT_NE(withHeading->headingLabel, nullptr);
    EXPECT_EQ(withHeading->headingLabel->GetForegroundColour(), wxColour(0, 51, 153));
    EXPECT_EQ(withHeading->headingLabel->GetFont().GetPointSize(), 12);
    // Here the first break is single, so no heading label is made at all and the body label takes
    // the message.
    auto* single = new CustomDialog(nullptr, "t", "Title\nBody\n\nlater");
    EXPECT_EQ(single->headingLabel, nullptr);
    ASSERT_NE(single->bodyLabel, nullptr);
    withHeading->Destroy();
    single->Destroy();
}

TEST(CustomDialog, ButtonLabelsAndGroups)
{
    // The expected text is asked of wxWidgets instead of written out, so the check holds in
    // whatever language the stock labels come.
    EXPECT_EQ(buttonLabel(desc(wxID_CANCEL), true),
              String(wxGetStockLabel(wxID_CANCEL, wxSTOCK_WITH_MNEMONIC)));
    EXPECT_EQ(buttonLabel(desc(wxID_CANCEL), false), String(wxGetStockLabel(wxID_CANCEL, 0)));
    // 7777 has no stock label, so without a text of its own the button falls back to "_".
    EXPECT_EQ(buttonLabel(desc(7777), false), String("_"));
    EXPECT_EQ(buttonLabel(desc(7777, "Mine"), false), String("Mine"));
    // 0x900 and 0x100 both give group 1, so the extra 0x800 does not change the group.
    EXPECT_EQ(buttonGroup(0x000), 0);
    EXPECT_EQ(buttonGroup(0x200), 2);
    EXPECT_EQ(buttonGroup(0x900), 1);
    EXPECT_EQ(buttonGroup(0x100), 1);

    auto* dialog = new CustomDialog(nullptr, "t", "m");
    // Help has placement 0 and goes left, OK and Later have 0x900 and share the middle, Cancel has
    // 0x200 and goes right: counts of 1, 2 and 1.
    dialog->addButtons({desc(wxID_HELP, "", 0, 0x000), desc(wxID_OK, "", 1, 0x900),
                        desc(wxID_CANCEL, "", 0, 0x200), desc(7000, "Later", 2, 0x900)});
    EXPECT_EQ(dialog->leftButtons->GetItemCount(), 1u);
    EXPECT_EQ(dialog->middleButtons->GetItemCount(), 2u);
    EXPECT_EQ(dialog->rightButtons->GetItemCount(), 1u);
    // Flag 1 on OK makes it the default button. Later, added after it with flag 2, does not take
    // that over.
    EXPECT_EQ(dialog->GetDefaultItem(), dialog->FindWindow(wxID_OK));
    dialog->Destroy();
}

TEST(CustomDialog, UnknownIconKindShowsTheWarningIcon)
{
    // The icon's name is copied out inside the runner, the one place where the test gets hold of
    // the dialog that showMessage builds.
    std::string shown;
    // While this scope lives, the runner stands in for the modal loop: it is handed the dialog,
    // and the id it returns becomes the result. The cast holds as long as showMessage builds a
    // CustomDialog.
    const ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        shown = static_cast<CustomDialog&>(dialog).shownIcon.name().toStdString();
        return wxID_OK;
    });
    // 0x1234 has the bit 0x200 set, and 0x200 alone gives the error icon below. Expecting the
    // warning here shows that one matching bit is not enough to choose an icon.
    EXPECT_EQ(CustomDialog::showMessage(nullptr, "m", 0x1234, {desc(wxID_OK)}), wxID_OK);
    EXPECT_EQ(shown, "wxART_WARNING");
    CustomDialog::showMessage(nullptr, "m", 0x200, {desc(wxID_OK)});
    EXPECT_EQ(shown, "wxART_ERROR");
    EXPECT_STREQ(artIdOfKind(0x400), "wxART_QUESTION");
    EXPECT_STREQ(artIdOfKind(0x800), "wxART_INFORMATION");
    EXPECT_GT(guiTextWidth60(), 60);
}

TEST(CustomDialog, WithoutAParentItCentresOnTheMainWindow)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(300, 200), wxSize(600, 400));
    main->Show();
    // The top window belongs to the whole application, so it is remembered here and put back
    // before the frame goes. Otherwise later tests would find a destroyed window there.
    wxWindow* previousTop = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(main);
    wxRect shown;
    // The rectangle is taken while ShowModal is under way, when the dialog has been given its
    // place.
    const ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        shown = dialog.GetScreenRect();
        return wxID_OK;
    });
    auto* box = new CustomDialog(nullptr, "Export", "Export the log?");
    box->addButtons({desc(wxID_OK, "OK")});
    box->ShowModal();
    // The centre comes from the frame's real rectangle, not from the numbers asked for, since a
    // window manager may place it elsewhere. At 300,200 with 600 by 400 it would be 600,400.
    // Halving whole pixels can be off by one, hence the tolerance of 1.
    const wxPoint centre =
        main->GetScreenRect().GetPosition() + wxPoint(main->GetSize().x / 2, main->GetSize().y / 2);
    EXPECT_NEAR(shown.x + shown.width / 2, centre.x, 1);
    EXPECT_NEAR(shown.y + shown.height / 2, centre.y, 1);
    box->Destroy();
    wxTheApp->SetTopWindow(previousTop);
    main->Destroy();
    // Destroy leaves top-level windows for idle time. Running the events and the idle step here
    // removes them before the next test looks at open windows.
    korr::testing::pumpEvents();
    wxTheApp->ProcessIdle();
}

TEST(TaskDialog, VerificationBoxOnlyWithText)
{
    // The same description serves both dialogs. Just the two verification fields change in
    // between, so the difference in the result comes from them.
    TaskDialogInfo info;
    info.heading = "Heading";
    info.text = "Text";
    TaskDialogInfo::addButton(info.commandLinks, 7777, "");
    TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, "");
    auto* plain = new TaskDialog(nullptr, info);
    EXPECT_EQ(plain->verificationBox, nullptr);
    // The question has to be answered without a box as well, and then the answer is false.
    EXPECT_FALSE(plain->isVerificationChecked());
    ASSERT_EQ(plain->madeButtons.size(), 2u);
    // Command links come before plain buttons in madeButtons, so index 0 is the link and the cast
    // to TaskButton holds. Its empty label with a non-stock id gives "_", as in the custom dialog.
    EXPECT_EQ(static_cast<TaskButton*>(plain->madeButtons[0])->task().title, String("_"));
    EXPECT_EQ(plain->madeButtons[1]->GetLabel(), wxGetStockLabel(wxID_CANCEL, 0));
    ASSERT_NE(plain->separatorLine, nullptr);
    // A maximum height of 1 keeps the sizer from stretching the line.
    EXPECT_EQ(plain->separatorLine->GetMaxSize().y, 1);
    plain->Destroy();

    info.verificationText = "Do not ask again";
    info.verificationChecked = true;
    auto* verified = new TaskDialog(nullptr, info);
    ASSERT_NE(verified->verificationBox, nullptr);
    EXPECT_TRUE(verified->isVerificationChecked());
    verified->Destroy();
}

// With layout off the dialog is left without a sizer, even though the description holds a text.
TEST(TaskDialog, WithoutLayoutNothingIsPutIntoTheDialog)
{
    TaskDialogInfo info;
    info.layout = false;
    info.text = "Text";
    auto* dialog = new TaskDialog(nullptr, info);
    EXPECT_EQ(dialog->GetSizer(), nullptr);
    dialog->Destroy();
    // 255 times 0.8 is 204. For pure red just the red part drops and the zeros stay, so the hue is
    // kept. The last check shows that alpha is carried over unscaled.
    EXPECT_EQ(scaleLightness(wxColour(255, 255, 255), 0.8), wxColour(204, 204, 204));
    EXPECT_EQ(scaleLightness(wxColour(255, 0, 0), 0.8), wxColour(204, 0, 0));
    EXPECT_EQ(scaleLightness(wxColour(240, 240, 240, 128), 0.8).Alpha(), 128);
}

TEST(RealDialogs, AThemedBoxEndsWithTheClickedButton)
{
    // Made before the message box, which blocks until a button ends it.
    Clicker clicker([] {
        auto* box = shownModal<CustomDialog>();
        if (!box)
            return false;
        click(box->FindWindow(wxID_NO));
        return true;
    });
    EXPECT_EQ(
        AppCustomMessageBox("Keep the changes?", wxICON_QUESTION, themedBoxButtons(wxYES | wxNO)),
        wxID_NO);
}

// The click goes to the second link, so a dialog that answered with its first entry would fail. It
// also shows that an id of the program's own, 7002, comes back from ShowModal unchanged.
TEST(RealDialogs, TaskDialogEndsWithTheCommandLink)
{
    TaskDialogInfo info;
    info.heading = "Choose";
    TaskDialogInfo::addButton(info.commandLinks, 7001, "First", 1);
    TaskDialogInfo::addButton(info.commandLinks, 7002, "Second", 0, 0, Icon(), "more");
    TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, "");
    Clicker clicker([] {
        auto* dialog = shownModal<TaskDialog>();
        if (!dialog)
            return false;
        click(dialog->FindWindow(7002));
        return true;
    });
    auto* dialog = new TaskDialog(nullptr, info);
    EXPECT_EQ(dialog->ShowModal(), 7002);
    dialog->Destroy();
}

TEST(RealDialogs, EnterInTheTextPromptConfirms)
{
    Clicker clicker([] {
        auto* dialog = shownModal<CustomDialog>();
        if (!dialog)
            return false;
        // Direct children are searched, so the prompt's edit has to sit in the dialog itself and
        // not in a panel inside it.
        for (wxWindow* child : dialog->GetChildren())
            if (auto* edit = dynamic_cast<TextEdit*>(child)) {
                // ChangeValue replaces the text without a text event. The commit that follows is
                // what hands the new name over and ends the prompt.
                edit->ChangeValue("new name");
                edit->commitOnEnter();
                return true;
            }
        // The dialog is up but has no edit yet, so the next tick looks again.
        return false;
    });
    EXPECT_EQ(msgbox::AppGetTextFromUser("Name:", "Rename", wxICON_QUESTION), String("new name"));
    korr::testing::pumpEvents();
}

namespace {

using korr::testing::captureWindow;
using korr::testing::pixelAt;

// The default of 3 allows for small differences between the colour asked for and the pixel
// captured.
bool near(const wxColour& a, const wxColour& b, int tolerance = 3)
{
    return korr::testing::nearColour(a, b, tolerance);
}

} // namespace

TEST(Screenshots, TaskDialogAndThemedBoxInBothThemes)
{
    wxInitAllImageHandlers();
    // Declared before the hook, so on leaving the test the hook is detached first and does not
    // point to graphics that are gone.
    AppGraphics graphics;
    graphics.images.fill();
    const AppGraphicsHook::Scope attached(&graphics);

    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // The theme as the program applies it.
        korr::testing::ThemeScope theme(mode);

        // A file-exists question as a task dialog.
        TaskDialogInfo info;
        info.title = "TXv4";
        info.heading = "The destination file already exists";
        info.text = "calibration.cal";
        info.icon = FindPng("warning.48x48.png");
        TaskDialogInfo::addButton(info.commandLinks, 5039, "Replace the file in the destination", 1,
                                  0, Icon(), "The existing file will be overwritten.");
        TaskDialogInfo::addButton(info.commandLinks, 5032, "Keep both files", 0, 0, Icon(),
                                  "The copied file will be called \"calibration (1).cal\".");
        TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, "Cancel");
        auto* task = new TaskDialog(nullptr, info);
        // The two dialogs stand at y 20 and y 400, which keeps them clear of each other while the
        // upper one is less than 380 pixels high.
        task->Move(20, 20);

        // The themed box (task look) with its question icon.
        auto* box =
            new CustomDialog(nullptr, "Export - TXv4", "Export the log?\n\nAll channels go.");
        box->useTaskLook();
        box->addIcon(loadIcon("question.48x48.png"));
        box->addButtons(themedBoxButtons(wxYES | wxNO));
        // Fit comes after the icon and the buttons, because it measures what the box holds at that
        // moment.
        box->Fit();
        box->Move(20, 400);

        bool taskPainted = false;
        bool boxPainted = false;
        // The handlers just note that a paint came. Without Skip the panel's own painting would
        // not run and the capture would miss its colour.
        task->contentPanel->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            taskPainted = true;
            e.Skip();
        });
        box->buttonPanel->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            boxPainted = true;
            e.Skip();
        });
        task->Show();
        box->Show();
        // The content: white in the light theme, the dark theme's workspace.
        const wxColour content = task->contentPanel->backgroundColour();
        EXPECT_EQ(content, mode ? systemColour(wxSYS_COLOUR_APPWORKSPACE) : *wxWHITE);
        wxImage taskShot;
        wxImage boxShot;
        // A paint event does not mean that the pixels have arrived, so both windows are captured
        // again and again until a point just inside each panel has its colour, for at most ten
        // seconds.
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                if (!taskPainted || !boxPainted)
                    return false;
                // The images live outside the lambda, so after a timeout the checks below still
                // work on the last capture.
                taskShot = captureWindow(task);
                boxShot = captureWindow(box);
                return near(pixelAt(taskShot, task, task->contentPanel, wxPoint(2, 2)), content) &&
                       near(pixelAt(boxShot, box, box->buttonPanel, wxPoint(2, 2)),
                            box->buttonPanel->backgroundColour());
            },
            std::chrono::seconds(10));
        // Without a paint of both panels no capture is made and the images stay empty.
        ASSERT_TRUE(taskShot.IsOk());
        ASSERT_TRUE(boxShot.IsOk());
        // Saved ahead of the detailed colour checks, so a run that fails them still leaves its
        // pictures.
        taskShot.SaveFile(korr::testing::screenshotPath("task-dialog-" + look + ".png").string(),
                          wxBITMAP_TYPE_PNG);
        boxShot.SaveFile(korr::testing::screenshotPath("themed-box-" + look + ".png").string(),
                         wxBITMAP_TYPE_PNG);

        // Task dialog: the content's colour, the separator in the line
        // colour made darker, the button area in the panel's face.
        EXPECT_TRUE(near(pixelAt(taskShot, task, task->contentPanel, wxPoint(2, 2)), content));
        // Checked in the light theme alone. The line is one pixel high, so y has to be 0.
        if (!mode)
            EXPECT_TRUE(near(pixelAt(taskShot, task, task->separatorLine, wxPoint(10, 0)),
                             scaleLightness(systemColour(wxSYS_COLOUR_BTNFACE), 0.8)));
        EXPECT_TRUE(near(pixelAt(taskShot, task, task->buttonPanel, wxPoint(2, 2)),
                         task->buttonPanel->backgroundColour()));
        // The heading shows whole in its larger font (GTK's own measure, taken
        // once the font reached the widget, may round a pixel up).
        ASSERT_NE(box->headingLabel, nullptr);
        EXPECT_GE(box->headingLabel->GetSize().x + 2, box->headingLabel->GetBestSize().x);
        // Every text of both dialogs reads on the ground it is drawn on.
        const auto reads = [](const wxImage& shot, wxWindow* root, wxWindow* label,
                              const wxColour& ground) {
            // A fatal check inside a lambda leaves just the lambda, so the other texts are still
            // checked.
            ASSERT_NE(label, nullptr);
            // The capture starts at the window's top left corner, so the label's screen position
            // is made relative to it.
            const wxPoint origin = label->GetScreenPosition() - root->GetScreenPosition();
            // Smoothed letter edges blend into the ground. The strongest colour in the label's
            // rectangle is therefore taken as the ink. 4.5 to 1 is the WCAG minimum for text of
            // normal size.
            const wxColour ink =
                korr::testing::strongestAgainst(shot, wxRect(origin, label->GetSize()), ground);
            EXPECT_GE(korr::testing::contrastRatio(ink, ground), 4.5)
                << label->GetLabel() << ": ink " << ink.GetAsString(wxC2S_HTML_SYNTAX) << " on "
                << ground.GetAsString(wxC2S_HTML_SYNTAX);
        };
        reads(taskShot, task, task->headingLabel, content);
        reads(taskShot, task, task->textLabel, content);
        reads(boxShot, box, box->headingLabel, box->GetBackgroundColour());
        reads(boxShot, box, box->bodyLabel, box->GetBackgroundColour());
        // Themed box: the window colour behind the content, the button face
        // behind the buttons, and the icon drawn as the image lookup gave it.
        EXPECT_TRUE(near(pixelAt(boxShot, box, box, wxPoint(4, 4)), box->GetBackgroundColour()));
        EXPECT_TRUE(near(pixelAt(boxShot, box, box->buttonPanel, wxPoint(2, 2)),
                         box->buttonPanel->backgroundColour()));
        wxWindow* image = nullptr;
        // Plain wxPanel children are left out by their class name. The loop has no break, so the
        // last image widget found is the one used.
        for (wxWindow* child : box->GetChildren())
            if (child->GetClassInfo()->GetClassName() != wxString("wxPanel") &&
                dynamic_cast<ImageWidget*>(child))
                image = child;
        ASSERT_NE(image, nullptr);
        const wxImage icon = box->shownIcon.bitmap(image).ConvertToImage();
        ASSERT_TRUE(icon.IsOk());
        // For a 48 by 48 icon cx is 24 and cy is 36 + 2 = 38, so the pixel compared is 12,38.
        const int cx = icon.GetWidth() / 2;
        const int cy = icon.GetHeight() * 3 / 4 + 2; // inside the disc, off the mark
        const wxColour expected(icon.GetRed(cx - 12, cy), icon.GetGreen(cx - 12, cy),
                                icon.GetBlue(cx - 12, cy));
        // The picture is expected centred in its widget: a widget 60 wide around an icon 48 wide
        // gives an offset of 6. The same pixel is then compared in the capture, with a wider
        // tolerance of 6.
        const wxPoint offset((image->GetSize().x - icon.GetWidth()) / 2,
                             (image->GetSize().y - icon.GetHeight()) / 2);
        EXPECT_TRUE(near(pixelAt(boxShot, box, image, offset + wxPoint(cx - 12, cy)), expected, 6));

        task->Destroy();
        box->Destroy();
        // Deletes both dialogs now, while this round's theme still applies, so the next round
        // starts without them.
        wxTheApp->ProcessIdle();
    }
}
