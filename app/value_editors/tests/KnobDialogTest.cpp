// The knob dialog: its range as the knob's minimum and span, and how it
// ends: Cancel with 5101, OK or Enter in the knob's field with 5100, the
// custom dialog's accept running no validator.
#include "app/value_editors/KnobDialog.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/validate.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace knob_dialog_test {

// A validator that always refuses.
class Refusing : public wxValidator
{
public:
    // SetValidator stores a clone rather than the object it is given, so the test can pass a
    // temporary and the dialog's edit holds a copy of its own.
    wxObject* Clone() const override { return new Refusing(*this); }
    bool Validate(wxWindow*) override
    {
        ++asked;
        return false;
    }
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }
    // Static, because the instance held by the window is a clone the test has no handle on. The
    // count outlives each instance, so a test sets it to 0 before relying on it.
    static inline int asked = 0;
};

// The graphics scope is declared before the frame, so it exists before any window is made, and it
// ends only after the destructor body has deleted the frame.
class KnobDialogTest : public ::testing::Test
{
protected:
    KnobDialogTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "knob dialog", wxPoint(40, 40), wxSize(320, 200));
        frame->Show();
    }
    ~KnobDialogTest() override
    {
        delete frame;
        // Run after the frame is deleted, so calls still queued at the end of a test are handled
        // here and not during the next one.
        korr::testing::runPendingCalls();
    }
    // Runs the dialog modally, doing `then` once it runs.
    static int runThen(KnobDialog& dialog, std::function<void()> then)
    {
        // The call is queued before run() blocks. The dialog's own modal loop then delivers it,
        // which lets a test act on a dialog that is already running. The return value is the modal
        // result.
        wxTheApp->CallAfter([then] { then(); });
        return dialog.run();
    }
    // Sends the button event by hand, without mouse input. Command events travel up the parent
    // chain, so a handler on the dialog receives it as it would a real click.
    static void click(KnobDialog& dialog, int id)
    {
        wxWindow* button = dialog.FindWindow(id);
        if (!button) {
            ADD_FAILURE() << "no button " << id;
            // Nothing else would end the modal loop here, and the test would hang. Ending with 0
            // also fails the caller's comparison with 5100 or 5101.
            dialog.EndModal(0);
            return;
        }
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

TEST_F(KnobDialogTest, TheRangeIsTheKnobsMinimumAndSpan)
{
    KnobDialog dialog(frame, "Absolute Change", "Enter a value:");
    // The span is the distance between the bounds, 5 - (-5) = 10. The knob holds the same two
    // numbers as its offset and scale.
    dialog.setRange(-5, 5);
    EXPECT_EQ(dialog.minimum(), -5.0);
    EXPECT_EQ(dialog.span(), 10.0);
    EXPECT_EQ(dialog.edit()->knob()->offset(), -5.0);
    EXPECT_EQ(dialog.edit()->knob()->scale(), 10.0);
    // A span of 0 would leave the knob no travel. The minimum moves to 3 while the span stays at
    // the 10 left by the call before.
    dialog.setRange(3, 3);
    EXPECT_EQ(dialog.minimum(), 3.0);
    EXPECT_EQ(dialog.span(), 10.0) << "equal bounds keep the span";
    EXPECT_EQ(dialog.edit()->knob()->scale(), 10.0);
    // Puts the range back, because the values below are judged against -5 to 5 and not against a
    // minimum of 3.
    dialog.setRange(-5, 5);
    dialog.setValue(2.5);
    EXPECT_DOUBLE_EQ(dialog.value(), 2.5);
    // setValue leaves the whole text selected, so the next typed character replaces it. The later
    // check that the end lies above 0 rules out an empty text, where 0 to 0 would pass as well.
    long from = -1, to = -1;
    dialog.edit()->field()->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, dialog.edit()->field()->GetLastPosition()) << "the whole text selected";
    EXPECT_GT(to, 0);
    // A value above the range is held at its top, minimum plus span: -5 + 10 = 5.
    dialog.setValue(50);
    EXPECT_DOUBLE_EQ(dialog.value(), 5.0);
    EXPECT_EQ(dialog.prompt(), String("Enter a value:"));
}

TEST_F(KnobDialogTest, CancelOkAndEnterEndTheDialog)
{
    {
        KnobDialog dialog(frame, "Change", "Value:");
        // Capturing by reference works because run() returns only after the queued action has
        // ended the dialog, so the dialog outlives the lambda's use of it.
        EXPECT_EQ(runThen(dialog, [&] { click(dialog, wxID_CANCEL); }), 5101);
    }
    {
        KnobDialog dialog(frame, "Change", "Value:");
        EXPECT_EQ(runThen(dialog, [&] { click(dialog, wxID_OK); }), 5100);
    }
    {
        KnobDialog dialog(frame, "Change", "Value:");
        dialog.setRange(0, 10);
        const int answer = runThen(dialog, [&] {
            gw::TextEdit* field = dialog.edit()->field();
            // WriteText replaces the selection. Without selecting all first, the 4 would be
            // inserted beside the digits already there.
            field->SelectAll();
            field->WriteText("4");
            // WriteText changes the text but sends no Enter, so that event is delivered
            // separately, through the field's own handlers.
            wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
            enter.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(enter);
        });
        EXPECT_EQ(answer, 5100);
        // Read after the modal loop has ended: the typed text has become the value, and 4 lies
        // inside 0 to 10, so no limit alters it.
        EXPECT_DOUBLE_EQ(dialog.value(), 4.0);
    }
}

TEST_F(KnobDialogTest, AcceptRunsNoValidator)
{
    KnobDialog dialog(frame, "Change", "Value:");
    // The validator sits on the knob edit inside the dialog, where a stock wxDialog's OK handling
    // would ask it and stay open when it refuses.
    dialog.edit()->SetValidator(Refusing());
    Refusing::asked = 0;
    EXPECT_EQ(runThen(dialog, [&] { dialog.accept(); }), 5100);
    // The result 5100 alone shows that the refusal had no effect. The zero count adds that the
    // validator was not even asked.
    EXPECT_EQ(Refusing::asked, 0);
}

TEST_F(KnobDialogTest, LooksInBothThemes)
{
    // Saving a PNG needs its handler. wxImage takes ownership of the one added, and the check
    // keeps a second from being added when another test has already done so.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int dark : {0, 1}) {
        // Declared ahead of the dialog, so the dialog is built under the chosen theme and
        // destroyed before the scope ends.
        korr::testing::ThemeScope theme;
        theme.apply(dark);
        KnobDialog dialog(frame, "Absolute Change",
                          "Enter a value to change the selected site(s) by:");
        dialog.setRange(-10, 10);
        dialog.setValue(2.5);
        // The dialog is shown without a modal loop here, so the fitting step is called explicitly
        // before Show.
        dialog.fitBeforeShow();
        dialog.Show();
        korr::testing::pumpEvents();
        wxBitmap shot;
        gw::renderWindowToBitmap(&dialog, shot, 24);
        shot.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(dark ? "knob-dialog-dark.png" : "knob-dialog-light.png")
                .string(),
            wxBITMAP_TYPE_PNG);
        // The lower bound is given in DIPs so it grows with the display scale: where wxWidgets
        // scales them, 160 becomes 240 pixels at 150 %.
        EXPECT_GE(dialog.edit()->GetSize().GetWidth(), dialog.FromDIP(160));
        dialog.Hide();
    }
}

} // namespace knob_dialog_test
