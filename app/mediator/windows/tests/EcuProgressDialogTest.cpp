/*
 * Feeds a progress dialog the signals a transaction would send and checks what the user then sees:
 * the status line, the log, the gauge, the buttons, and whether the window closes by itself. The
 * signals are emitted by hand, log lines first and the completion last, while a transaction that
 * counts its aborts shows what the dialog sends back. Tests that build several dialogs give each
 * its own signals, so that a run reaches just the dialog it is meant for. Checks that measure the
 * log's lines or its pixels first let its text settle.
 */
#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/mediator/windows/EcuBaudRateControls.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/EcuTxnControl.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/SettleText.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace {

using txcore::EcuProgressDialog;
using txcore::testing::Actor;
using txcore::testing::click;
namespace ecuerror = vellora::ecuerror;

// A transaction that is never started; it counts the aborts that reach it.
class CountingTransaction : public vellora::EcuTransaction
{
public:
    CountingTransaction() : EcuTransaction("Reading calibration") {}
    bool run() override { return true; }
    bool abort() override
    {
        // Counts first and then lets the base class carry out the abort, so isAborted() still
        // turns true.
        ++aborts;
        return EcuTransaction::abort();
    }
    int aborts = 0;
};

struct Line
{
    const char* text;
    // Cast to the message level when emitted. In the tables 2 is a warning and 3 an error, as the
    // expected status texts show.
    int level;
};

// Plays a whole run into the signals. The completion has to come last, because the dialog judges
// the result by the warnings and errors it has received by then.
void emitRun(const vellora::TransactionSignals& signals, const std::vector<Line>& lines,
             vellora::EcuError result)
{
    for (const Line& line : lines)
        signals.logMessage->emit(line.text, static_cast<vellora::CommsMsgLevel>(line.level));
    signals.completed->emit(result);
}

korr::String status(const EcuProgressDialog& dialog)
{
    return dialog.statusLabel()->GetLabel();
}

korr::String logText(const EcuProgressDialog& dialog)
{
    return dialog.log()->GetValue();
}

// The log shows at least eight lines, and only whole ones: its height is its
// frame and whole lines, and scrolled to its end GTK puts the first line in
// view at the top of the text area.
void expectWholeLines(korr::gui::wx::RichTextEdit* log)
{
    // The positions read below depend on a finished layout, so the text is settled before the
    // scroll to the end and again after it.
    korr::testing::settleRichText(log);
    log->showEnd();
    korr::testing::settleRichText(log);
    const int line = log->lineHeight();
    const int frame = log->frameHeight();
    const int height = log->GetSize().y;
    EXPECT_GE(height, frame + korr::gui::wx::kProgressLogLines * line);
    // With lines of 18 and a frame of 6, eight lines need 6 + 8 * 18 = 150. A height of 168
    // passes, as 162 is nine lines; 160 fails, as 154 leaves 10 over.
    EXPECT_EQ((height - frame) % line, 0) << height << " high, lines of " << line;
    // Looks for the uppermost line that starts inside the text area. Lines scrolled out above have
    // a negative y and are skipped. If the first visible line were cut, its start would be
    // negative and the next one would start below 0, at the cut line's remaining height. If no
    // line is in view, `top` keeps its huge start value and the check fails as well.
    int top = std::numeric_limits<int>::max();
    for (int i = 0; i < log->GetNumberOfLines(); ++i) {
        const int y = log->PositionToCoords(log->XYToPosition(0, i)).y;
        if (y >= 0)
            top = std::min(top, y);
    }
    EXPECT_EQ(top, 0);
}

// The rectangle of the log's text line `line` (its text `text`) in a capture
// of `root`, a pixel in from the line's top and bottom.
wxRect lineArea(wxWindow* root, korr::gui::wx::RichTextEdit* log, int line,
                const korr::String& text)
{
    // The start is relative to the log's text area. The difference of the two screen positions
    // moves it into the coordinates of `root`, and half the frame height steps over the border on
    // one side. With the log at (120, 180), `root` at (100, 100), a start of (0, 36) and an edge
    // of 3, the area begins at (23, 120).
    const wxPoint start = log->PositionToCoords(log->XYToPosition(0, line));
    wxClientDC dc(log);
    dc.SetFont(log->GetFont());
    const int edge = log->frameHeight() / 2;
    const wxPoint at =
        log->GetScreenPosition() - root->GetScreenPosition() + start + wxPoint(edge, edge + 1);
    // As wide as the text measured in the log's font, so the empty ground to the right of a short
    // line is left out.
    return wxRect(at, wxSize(dc.GetTextExtent(text).x, log->lineHeight() - 2));
}

// The colour most pixels of the area have: the ground text is drawn on.
wxColour groundOf(const wxImage& shot, const wxRect& area)
{
    // Counts exact colours. GetBottom and GetRight are the last row and column inside the area,
    // hence the inclusive loops. The area must lie within the picture and hold at least one pixel,
    // because the result is read from a map entry.
    std::map<std::tuple<int, int, int>, int> counts;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            ++counts[{shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)}];
    auto best = counts.begin();
    // A strict comparison keeps the earlier entry on a tie, which is the lower colour in red,
    // green, blue order.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;
    const auto [red, green, blue] = best->first;
    return wxColour(red, green, blue);
}

class EcuProgressDialogTest : public ::testing::Test
{
protected:
    // The tests call Destroy themselves. This pass deletes those windows while the fixture's
    // signals and graphics still exist.
    void TearDown() override { wxTheApp->ProcessIdle(); }

    korr::gui::wx::ProgramGraphicsScope graphics;
    // The fixture's own reference, which one test drops to end the transaction before its dialog.
    korr::RefCountedGuardedPtr<CountingTransaction> transaction{new CountingTransaction};
    vellora::TransactionSignals signals;
};

// How each run ends, for a modal and a modeless dialog: which runs close it
// by themselves (and with which code), and what the others leave in the
// status line.
TEST_F(EcuProgressDialogTest, TheResultDecidesWhetherTheDialogCloses)
{
    struct Case
    {
        const char* name;
        std::vector<Line> lines;
        vellora::EcuError result;
        bool closes;
        int modalCode; // how a modal dialog that closes by itself ends
        // Compared just for runs that leave the dialog open, so the aborted case can leave it
        // null.
        const char* status;
    };
    // Warnings and errors appear in both orders to show that an error decides the status text
    // whichever comes first. Levels 0, 1 and 4 do not keep a successful dialog open. In a failure
    // the set flags are spelled out one after the other, such as "RX: Timeout: Read Failed".
    const std::vector<Case> cases = {
        {"clean success", {}, 0, true, wxID_OK, ""},
        {"ordinary lines only", {{"Connected", 0}, {"Identity read", 4}}, 0, true, wxID_OK, ""},
        {"status lines only", {{"Reading block 3", 1}}, 0, true, wxID_OK, ""},
        {"warnings then errors",
         {{"Checksum differs", 2}, {"Block 3 not acknowledged", 3}},
         0,
         false,
         0,
         "Succeeded (with errors - see log)"},
        {"errors then warnings",
         {{"Block 3 not acknowledged", 3}, {"Checksum differs", 2}},
         0,
         false,
         0,
         "Succeeded (with errors - see log)"},
        {"warnings only",
         {{"Checksum differs", 2}},
         0,
         false,
         0,
         "Succeeded (with warnings - see log)"},
        {"failure", {}, ecuerror::kOperationFailed, false, 0, "Error: Operation failed"},
        {"failure after a clean log",
         {{"Connected", 0}},
         ecuerror::kRx | ecuerror::kTimeout | ecuerror::kReadFailed,
         false,
         0,
         "Error: RX: Timeout: Read Failed"},
        {"aborted", {}, ecuerror::kAborted | ecuerror::kAbortedByUser, true, wxID_ABORT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("modal");
            // A dialog destroyed earlier in the same case is not deleted until the idle pass at
            // its end, so signals shared between the two would still reach it.
            vellora::TransactionSignals run;
            auto* dialog =
                EcuProgressDialog::create("Reading the calibration", transaction, run, nullptr);
            bool closedItself = false;
            bool finished = false;
            korr::String shownStatus;
            // ShowModal blocks, so the run has to be played from inside its loop. Returning false
            // while the dialog is not yet modal leaves the work for a later call; true reports it
            // done.
            Actor actor([&] {
                if (!dialog->IsModal())
                    return false;
                emitRun(run, c.lines, c.result);
                // Read straight after the completion and before any click, so a dialog that is no
                // longer modal here has closed by itself.
                closedItself = !dialog->IsModal();
                if (!closedItself) {
                    // Taken before the click, which ends the modal loop; the checks on these
                    // copies follow once ShowModal has returned.
                    finished = dialog->isFinished();
                    shownStatus = status(*dialog);
                    click(dialog->abortButton()); // "&OK" by now
                }
                return true;
            });
            const int code = dialog->ShowModal();
            EXPECT_EQ(closedItself, c.closes);
            if (c.closes) {
                EXPECT_EQ(code, c.modalCode);
            } else {
                EXPECT_TRUE(finished);
                EXPECT_EQ(shownStatus, c.status);
                // This wxID_OK comes from the click and matches the code of a clean run, which is
                // why `closedItself` is recorded separately.
                EXPECT_EQ(code, wxID_OK);
            }
            dialog->Destroy();
        }
        {
            SCOPED_TRACE("modeless");
            vellora::TransactionSignals run;
            auto* dialog =
                EcuProgressDialog::create("Reading the calibration", transaction, run, nullptr);
            dialog->Show();
            emitRun(run, c.lines, c.result);
            // Without a modal loop there is no end code to compare; closing shows as the window
            // being hidden.
            EXPECT_EQ(!dialog->IsShown(), c.closes);
            if (!c.closes) {
                EXPECT_TRUE(dialog->isFinished());
                EXPECT_EQ(korr::String(dialog->abortButton()->GetLabel()), "&OK");
                EXPECT_EQ(status(*dialog), c.status);
            }
            dialog->Destroy();
        }
        wxTheApp->ProcessIdle();
        // The transaction is shared by all cases, so the count is a running total. Neither closing
        // by itself nor clicking the button of a finished dialog may send an abort.
        EXPECT_EQ(transaction->aborts, 0);
    }
}

TEST_F(EcuProgressDialogTest, LevelsGoToTheStatusLineOrTheLog)
{
    auto* dialog = EcuProgressDialog::create("Connecting", transaction, signals, nullptr);
    // The title is the transaction's name, while the text given to create() becomes the first log
    // line.
    EXPECT_EQ(dialog->GetTitle(), "Reading calibration");
    EXPECT_EQ(logText(*dialog), "Connecting\n");

    signals.logMessage->emit("Reading block 3", vellora::CommsMsgDetail);
    // A detail line goes to the status line alone: the log is unchanged and neither flag is set.
    EXPECT_EQ(status(*dialog), "Reading block 3");
    EXPECT_EQ(logText(*dialog), "Connecting\n");
    EXPECT_FALSE(dialog->hadWarnings());
    EXPECT_FALSE(dialog->hadErrors());

    signals.logMessage->emit("Checksum differs", vellora::CommsMsgWarning);
    signals.logMessage->emit("Block 3 not acknowledged", vellora::CommsMsgError);
    signals.logMessage->emit("Done", vellora::CommsMsgInfo);
    EXPECT_EQ(logText(*dialog), "Connecting\nChecksum differs\nBlock 3 not acknowledged\nDone\n");
    // The three logged lines left the status line as it was.
    EXPECT_EQ(status(*dialog), "Reading block 3");

    // Each styled line carries its own background and readable text.
    wxTextAttr warning;
    // "Connecting" and its newline take positions 0 to 10, so 12 lies in the warning. That line is
    // 16 characters and a newline, so the error starts at 28 and 30 lies inside it.
    ASSERT_TRUE(dialog->log()->GetStyle(12, warning));
    EXPECT_EQ(warning.GetBackgroundColour(), dialog->warningStyle().GetBackgroundColour());
    wxTextAttr error;
    ASSERT_TRUE(dialog->log()->GetStyle(30, error));
    EXPECT_EQ(error.GetBackgroundColour(), dialog->errorStyle().GetBackgroundColour());
    // If both styles had the same background, the two comparisons above could not tell them apart.
    EXPECT_NE(warning.GetBackgroundColour(), error.GetBackgroundColour());
    dialog->Destroy();
}

TEST(EcuProgressDialogColours, LineTextFollowsTheBackgroundsLuminance)
{
    struct Case
    {
        wxColour background;
        wxColour text;
    };
    const wxColour black(0, 0, 0);
    const wxColour white(255, 255, 255);
    const std::vector<Case> cases = {
        // Grey 128 sums to just below 128 in double precision: white by the
        // luminance sum, but white reads on it by 3.9:1 only, black by 5.3:1.
        {wxColour(128, 128, 128), black},
        {wxColour(129, 129, 129), black},
        {wxColour(119, 119, 119), black}, // white 4.48:1, just short
        {wxColour(118, 118, 118), white}, // white 4.55:1
        {wxColour(255, 191, 127), black}, // orange over a white window
        {wxColour(255, 127, 127), black}, // red over a white window
        {wxColour(142, 15, 15), white},   // red over a dark window
        {wxColour(146, 82, 18), white},   // orange over the dark theme's window
        // The sum weighs green less than readers do: white by the sum, 1.9:1.
        {wxColour(0, 218, 0), black},
        {wxColour(0, 219, 0), black},
        {wxColour(0, 0, 255), white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background.GetAsString(wxC2S_CSS_SYNTAX).ToStdString());
        // The exact colour pins the choice at the borderline greys; the ratio below checks
        // separately that the expected colour is itself readable.
        EXPECT_EQ(txcore::ecuLogTextColour(c.background), c.text);
        EXPECT_GE(korr::testing::contrastRatio(c.text, c.background), 4.5);
    }
    // The ground is the style colour mixed half and half with the window, fractions dropped: (127
    // + 255) / 2 gives 191 and (0 + 255) / 2 gives 127. On the dark window (255 + 30) / 2 gives
    // 142.
    EXPECT_EQ(txcore::ecuLogBackground(wxColour(255, 127, 0), white), wxColour(255, 191, 127));
    EXPECT_EQ(txcore::ecuLogBackground(wxColour(255, 0, 0), wxColour(30, 30, 30)),
              wxColour(142, 15, 15));
}

TEST_F(EcuProgressDialogTest, ProgressPulsesOrShowsPercent)
{
    struct Case
    {
        double progress;
        int shown;
    };
    auto* dialog = EcuProgressDialog::create("Reading", transaction, signals, nullptr);
    // The percentage is cut, not rounded: 0.999 is 99.9 and shows as 99, so 100 appears just at
    // the end. The -1.0 sits between two ordinary values to show that percentages return after a
    // pulse.
    for (const Case& c : std::vector<Case>{{0.5, 50}, {-1.0, -1}, {0.999, 99}, {1.0, 100}}) {
        SCOPED_TRACE(c.progress);
        signals.progress->emit(c.progress);
        EXPECT_EQ(dialog->lastValue(), c.shown);
        // During a pulse the gauge has no percentage to compare.
        if (c.shown >= 0)
            EXPECT_EQ(dialog->gauge()->GetValue(), c.shown);
    }
    dialog->Destroy();
}

TEST_F(EcuProgressDialogTest, BaudRateControlsAndChangeConnectionAreAddedOnce)
{
    txcore::testing::FakeWindowHost host;
    auto* dialog = EcuProgressDialog::create("Connecting", transaction, signals, &host);
    dialog->Show();
    // Taken before the controls are added, to show that making room for them does not narrow the
    // dialog.
    const int width = dialog->GetSize().x;
    signals.guiMessage->emit("");
    txcore::EcuBaudRateControls* controls = dialog->baudRateControls();
    ASSERT_NE(controls, nullptr);
    // The second message has another text, yet it finds the controls in place and adds none.
    signals.guiMessage->emit("again");
    EXPECT_EQ(dialog->baudRateControls(), controls);
    // The unchanged pointer alone would not reveal a second set of controls beside the first, so
    // the children are counted too.
    int found = 0;
    for (wxWindow* child : dialog->GetChildren())
        found += dynamic_cast<txcore::EcuBaudRateControls*>(child) != nullptr;
    EXPECT_EQ(found, 1);
    EXPECT_GE(dialog->GetSize().x, width);

    click(controls->detectRateButton());
    click(controls->setRateButton());
    click(controls->helpButton());
    EXPECT_EQ(host.detects, 1);
    // The choice is asked for just after the click.
    EXPECT_EQ(host.rateChoices, 0);
    korr::testing::pumpEvents();
    EXPECT_EQ(host.rateChoices, 1);
    EXPECT_EQ(host.rateParent, dialog);
    EXPECT_EQ(host.helps, 1);

    korr::gui::wx::Button* change = dialog->addChangeConnectionButton();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(korr::String(change->GetLabel()), "Change Connection...");
    EXPECT_EQ(dialog->addChangeConnectionButton(), change);
    // The new button goes to the front of the row. The cast selects the overload that takes an
    // index, as a bare 0 could also convert to a window or sizer pointer.
    EXPECT_EQ(dialog->buttonSizer()->GetItem(std::size_t(0))->GetWindow(), change);
    int buttons = 0;
    for (wxWindow* child : dialog->GetChildren())
        buttons += child->GetLabel() == "Change Connection...";
    EXPECT_EQ(buttons, 1);
    dialog->Destroy();
}

TEST_F(EcuProgressDialogTest, AbortReachesTheRunButEscapeDoesNot)
{
    auto* dialog = EcuProgressDialog::create("Reading", transaction, signals, nullptr);
    ASSERT_NE(dialog->txnControl(), nullptr);
    // create() has joined the two: the transaction and the dialog hold the same control.
    EXPECT_EQ(transaction->control(), dialog->txnControl());
    dialog->Show();
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    dialog->ProcessWindowEvent(escape);
    // Escape hides the window and leaves the run alone, so the abort count stays at 0.
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(transaction->aborts, 0);
    EXPECT_TRUE(dialog->Close()); // the close box: no abort either
    EXPECT_EQ(transaction->aborts, 0);
    dialog->Destroy();
    wxTheApp->ProcessIdle();

    vellora::TransactionSignals run;
    dialog = EcuProgressDialog::create("Reading", transaction, run, nullptr);
    dialog->Show();
    click(dialog->abortButton());
    // A click may reach the transaction more than once, so the count has just a lower bound.
    EXPECT_GE(transaction->aborts, 1);
    EXPECT_TRUE(transaction->isAborted());
    // The same code as after Escape: the return code does not tell an abort from leaving the
    // window, the transaction does.
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    dialog->Destroy();
}

TEST_F(EcuProgressDialogTest, TheDialogOutlivesItsTransaction)
{
    auto* dialog = EcuProgressDialog::create("Reading", transaction, signals, nullptr);
    dialog->Show();
    transaction.reset(); // the last reference: the transaction is gone
    // The click has no transaction left to abort, yet it still has to close the window.
    click(dialog->abortButton());
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
}

TEST_F(EcuProgressDialogTest, WithoutATransactionThereIsNoControl)
{
    // Built directly with an empty transaction pointer, so the test connects the signals itself.
    auto* dialog = new EcuProgressDialog(nullptr, "TXv4", {}, nullptr);
    EXPECT_EQ(dialog->txnControl(), nullptr);
    dialog->connectSignals(signals);
    int aborts = 0;
    dialog->aborted.connect([&] { ++aborts; });
    dialog->Show();
    // The warning keeps the dialog open after a success, so its status can be read.
    emitRun(signals, {{"Erasing", 2}}, 0);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(status(*dialog), "Succeeded (with warnings - see log)");
    EXPECT_EQ(aborts, 0);

    // A control stored twice is kept once; the dialog outlives the run.
    korr::RefCountedGuardedPtr<vellora::EcuTxnControl> control(new vellora::EcuTxnControl);
    dialog->setTxnControl(control);
    dialog->setTxnControl(control);
    // One reference is the local one and one is the dialog's; storing the same control again adds
    // none.
    EXPECT_EQ(control->refCount(), 2);
    EXPECT_TRUE(dialog->stayOpen());
    dialog->clearStayOpen();
    EXPECT_FALSE(dialog->stayOpen());
    dialog->Destroy();
    wxTheApp->ProcessIdle();
    // Destroy alone does not release the dialog's reference. That happens when the idle pass
    // deletes the window, leaving the local one.
    EXPECT_EQ(control->refCount(), 1);
    signals.completed->emit(0); // nobody listens any more
}

// At 100 % and 150 %, in the dialog's own size and once the baud-rate
// controls have fitted it to its least height: eight lines or more, none of
// them cut.
TEST_F(EcuProgressDialogTest, LogShowsWholeLinesAtEveryScale)
{
    txcore::testing::FakeWindowHost host;
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        korr::testing::DisplayScale scale(percent);
        vellora::TransactionSignals run;
        auto* dialog = EcuProgressDialog::create("Programming the ECU", transaction, run, &host);
        dialog->Move(0, 0);
        dialog->Show();
        // Many more lines than the required eight, to give the log something to scroll.
        for (int i = 0; i < 40; ++i)
            run.logMessage->emit(korr::String::Format("Block %d written", i),
                                 vellora::CommsMsgInfo);
        {
            SCOPED_TRACE("own size");
            expectWholeLines(dialog->log());
        }
        // Adding the controls lays the dialog out again, so the same check runs on a second
        // height.
        run.guiMessage->emit("");
        ASSERT_NE(dialog->baudRateControls(), nullptr);
        {
            SCOPED_TRACE("fitted to the baud-rate controls");
            expectWholeLines(dialog->log());
        }
        // Deleted while the scale and the signals it was built with are still in scope.
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
}

// In the light and the dark theme, at 100 % and 150 %: each log line's text
// reads on the ground it is drawn on (4.5:1 at the cores of its glyphs);
// the tints of warnings and errors are mixed with the log's real surface.
TEST_F(EcuProgressDialogTest, Screenshots)
{
    struct Shot
    {
        const char* name;
        std::vector<Line> lines;
        vellora::EcuError result; // kPending: still running
    };
    const std::vector<Shot> shots = {
        {"ecu-progress-running",
         {{"Connecting to ECU on COM3", 0}, {"Reading block 4 of 9", 1}},
         vellora::EcuTransaction::kPending},
        {"ecu-progress-warnings",
         {{"Connecting to ECU on COM3", 0},
          {"Calibration name differs from the file", 2},
          {"Checksum of block 2 was recalculated", 2}},
         0},
        {"ecu-progress-failed",
         {{"Connecting to ECU on COM3", 0}, {"No reply to the identify request", 3}},
         ecuerror::kRx | ecuerror::kTimeout | ecuerror::kReadFailed},
    };
    // Saving as PNG needs this handler; looking first avoids adding a second one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const auto& [darkMode, percent] : {std::pair(false, 100), std::pair(true, 100),
                                            std::pair(false, 150), std::pair(true, 150)}) {
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(darkMode ? 1 : 0);
        for (const Shot& shot : shots) {
            const std::string name = std::string(shot.name) + (darkMode ? "-dark" : "") +
                                     (percent == 150 ? "-150" : "") + ".png";
            SCOPED_TRACE(name);
            vellora::TransactionSignals run;
            // Kept in a variable because it is also the first line expected in the log.
            const korr::String first = "Reading calibration from the ECU";
            auto* dialog = EcuProgressDialog::create(first, transaction, run, nullptr);
            dialog->Move(20, 20);
            dialog->Show();
            // The log's lines and the colour each is drawn on.
            std::vector<std::pair<korr::String, wxColour>> logged = {
                {first, dialog->logBackground()}};
            // `logged` must match the log line for line, since its index serves as the line number
            // below. Detail lines are left out because they go to the status line; counting one
            // would shift the entries after it.
            for (const Line& line : shot.lines) {
                run.logMessage->emit(line.text, static_cast<vellora::CommsMsgLevel>(line.level));
                if (line.level == vellora::CommsMsgWarning)
                    logged.emplace_back(line.text, dialog->warningStyle().GetBackgroundColour());
                else if (line.level == vellora::CommsMsgError)
                    logged.emplace_back(line.text, dialog->errorStyle().GetBackgroundColour());
                else if (line.level != vellora::CommsMsgDetail)
                    logged.emplace_back(line.text, dialog->logBackground());
            }
            run.progress->emit(0.44);
            // Without a completion the dialog stays in its running state, with the gauge at the
            // value just sent.
            if (shot.result != vellora::EcuTransaction::kPending)
                run.completed->emit(shot.result);
            korr::testing::settleRichText(dialog->log());
            const wxImage picture = korr::testing::settledCapture(dialog);
            picture.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
            korr::gui::wx::RichTextEdit* log = dialog->log();
            // Samples the middle of the log 4 pixels above its bottom edge. At most four lines are
            // logged and the log has room for at least eight, so no text lies there.
            const wxColour surface = korr::testing::pixelAt(
                picture, dialog, log, wxPoint(log->GetSize().x / 2, log->GetSize().y - 4));
            EXPECT_TRUE(korr::testing::nearColour(surface, dialog->logBackground()))
                << surface.GetAsString(wxC2S_CSS_SYNTAX) << " drawn, "
                << dialog->logBackground().GetAsString(wxC2S_CSS_SYNTAX) << " read";
            // Catches a theme that was not applied, which would otherwise give a readable picture
            // under the wrong name.
            EXPECT_EQ(korr::gui::wx::isLightSurface(surface), !darkMode);
            for (std::size_t i = 0; i < logged.size(); ++i) {
                SCOPED_TRACE(logged[i].first.ToStdString());
                const wxRect area = lineArea(dialog, log, int(i), logged[i].first);
                // The ground is measured from the pixels and compared with the chosen colour, so a
                // style that is set but not drawn is caught.
                const wxColour ground = groundOf(picture, area);
                EXPECT_TRUE(korr::testing::nearColour(ground, logged[i].second))
                    << ground.GetAsString(wxC2S_CSS_SYNTAX) << " drawn, "
                    << logged[i].second.GetAsString(wxC2S_CSS_SYNTAX) << " chosen";
                // Edge pixels of letters blend into the ground, so the pixel that stands out most
                // gives the text's real colour.
                const wxColour text = korr::testing::strongestAgainst(picture, area, ground);
                EXPECT_GE(korr::testing::contrastRatio(text, ground), 4.5)
                    << text.GetAsString(wxC2S_CSS_SYNTAX) << " on "
                    << ground.GetAsString(wxC2S_CSS_SYNTAX);
            }
            // Deleted before the next shot, while its signals, the scale and the theme are still
            // in place.
            dialog->Destroy();
            wxTheApp->ProcessIdle();
        }
    }
}

} // namespace
