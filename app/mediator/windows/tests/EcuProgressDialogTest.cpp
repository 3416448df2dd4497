#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/mediator/windows/EcuBaudRateControls.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/EcuTxnControl.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/RichTextEdit.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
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
        ++aborts;
        return EcuTransaction::abort();
    }
    int aborts = 0;
};

struct Line
{
    const char* text;
    int level;
};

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

class EcuProgressDialogTest : public ::testing::Test
{
protected:
    void TearDown() override { wxTheApp->ProcessIdle(); }

    korr::gui::wx::ProgramGraphicsScope graphics;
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
        const char* status;
    };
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
            vellora::TransactionSignals run;
            auto* dialog =
                EcuProgressDialog::create("Reading the calibration", transaction, run, nullptr);
            bool closedItself = false;
            bool finished = false;
            korr::String shownStatus;
            Actor actor([&] {
                if (!dialog->IsModal())
                    return false;
                emitRun(run, c.lines, c.result);
                closedItself = !dialog->IsModal();
                if (!closedItself) {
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
            EXPECT_EQ(!dialog->IsShown(), c.closes);
            if (!c.closes) {
                EXPECT_TRUE(dialog->isFinished());
                EXPECT_EQ(korr::String(dialog->abortButton()->GetLabel()), "&OK");
                EXPECT_EQ(status(*dialog), c.status);
            }
            dialog->Destroy();
        }
        wxTheApp->ProcessIdle();
        EXPECT_EQ(transaction->aborts, 0);
    }
}

TEST_F(EcuProgressDialogTest, LevelsGoToTheStatusLineOrTheLog)
{
    auto* dialog = EcuProgressDialog::create("Connecting", transaction, signals, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Reading calibration");
    EXPECT_EQ(logText(*dialog), "Connecting\n");

    signals.logMessage->emit("Reading block 3", vellora::CommsMsgDetail);
    EXPECT_EQ(status(*dialog), "Reading block 3");
    EXPECT_EQ(logText(*dialog), "Connecting\n");
    EXPECT_FALSE(dialog->hadWarnings());
    EXPECT_FALSE(dialog->hadErrors());

    signals.logMessage->emit("Checksum differs", vellora::CommsMsgWarning);
    signals.logMessage->emit("Block 3 not acknowledged", vellora::CommsMsgError);
    signals.logMessage->emit("Done", vellora::CommsMsgInfo);
    EXPECT_EQ(logText(*dialog), "Connecting\nChecksum differs\nBlock 3 not acknowledged\nDone\n");
    EXPECT_EQ(status(*dialog), "Reading block 3");

    // Each styled line carries its own background and readable text.
    wxTextAttr warning;
    ASSERT_TRUE(dialog->log()->GetStyle(12, warning));
    EXPECT_EQ(warning.GetBackgroundColour(), dialog->warningStyle().GetBackgroundColour());
    wxTextAttr error;
    ASSERT_TRUE(dialog->log()->GetStyle(30, error));
    EXPECT_EQ(error.GetBackgroundColour(), dialog->errorStyle().GetBackgroundColour());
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
        // Grey 128 sums to just below 128 in double precision.
        {wxColour(128, 128, 128), white}, {wxColour(129, 129, 129), black},
        {wxColour(255, 191, 127), black}, // orange over a white window
        {wxColour(255, 127, 127), black}, // red over a white window
        {wxColour(142, 15, 15), white},   // red over a dark window
        {wxColour(0, 218, 0), white},     // green weighs most
        {wxColour(0, 219, 0), black},     {wxColour(0, 0, 255), white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background.GetAsString(wxC2S_CSS_SYNTAX).ToStdString());
        EXPECT_EQ(txcore::ecuLogTextColour(c.background), c.text);
    }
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
    for (const Case& c : std::vector<Case>{{0.5, 50}, {-1.0, -1}, {0.999, 99}, {1.0, 100}}) {
        SCOPED_TRACE(c.progress);
        signals.progress->emit(c.progress);
        EXPECT_EQ(dialog->lastValue(), c.shown);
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
    const int width = dialog->GetSize().x;
    signals.guiMessage->emit("");
    txcore::EcuBaudRateControls* controls = dialog->baudRateControls();
    ASSERT_NE(controls, nullptr);
    signals.guiMessage->emit("again");
    EXPECT_EQ(dialog->baudRateControls(), controls);
    int found = 0;
    for (wxWindow* child : dialog->GetChildren())
        found += dynamic_cast<txcore::EcuBaudRateControls*>(child) != nullptr;
    EXPECT_EQ(found, 1);
    EXPECT_GE(dialog->GetSize().x, width);

    click(controls->detectRateButton());
    click(controls->setRateButton());
    click(controls->helpButton());
    EXPECT_EQ(host.detects, 1);
    EXPECT_EQ(host.rateChoices, 1);
    EXPECT_EQ(host.rateParent, dialog);
    EXPECT_EQ(host.helps, 1);

    korr::gui::wx::Button* change = dialog->addChangeConnectionButton();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(korr::String(change->GetLabel()), "Change Connection...");
    EXPECT_EQ(dialog->addChangeConnectionButton(), change);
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
    EXPECT_EQ(transaction->control(), dialog->txnControl());
    dialog->Show();
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    dialog->ProcessWindowEvent(escape);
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
    EXPECT_GE(transaction->aborts, 1);
    EXPECT_TRUE(transaction->isAborted());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    dialog->Destroy();
}

TEST_F(EcuProgressDialogTest, TheDialogOutlivesItsTransaction)
{
    auto* dialog = EcuProgressDialog::create("Reading", transaction, signals, nullptr);
    dialog->Show();
    transaction.reset(); // the last reference: the transaction is gone
    click(dialog->abortButton());
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
}

TEST_F(EcuProgressDialogTest, WithoutATransactionThereIsNoControl)
{
    auto* dialog = new EcuProgressDialog(nullptr, "TXv4", {}, nullptr);
    EXPECT_EQ(dialog->txnControl(), nullptr);
    dialog->connectSignals(signals);
    int aborts = 0;
    dialog->aborted.connect([&] { ++aborts; });
    dialog->Show();
    emitRun(signals, {{"Erasing", 2}}, 0);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(status(*dialog), "Succeeded (with warnings - see log)");
    EXPECT_EQ(aborts, 0);

    // A control stored twice is kept once; the dialog outlives the run.
    korr::RefCountedGuardedPtr<vellora::EcuTxnControl> control(new vellora::EcuTxnControl);
    dialog->setTxnControl(control);
    dialog->setTxnControl(control);
    EXPECT_EQ(control->refCount(), 2);
    EXPECT_TRUE(dialog->stayOpen());
    dialog->clearStayOpen();
    EXPECT_FALSE(dialog->stayOpen());
    dialog->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(control->refCount(), 1);
    signals.completed->emit(0); // nobody listens any more
}

TEST_F(EcuProgressDialogTest, Screenshots)
{
    struct Shot
    {
        const char* file;
        std::vector<Line> lines;
        vellora::EcuError result; // kPending: still running
    };
    const std::vector<Shot> shots = {
        {"ecu-progress-running.png",
         {{"Connecting to ECU on COM3", 0}, {"Reading block 4 of 9", 1}},
         vellora::EcuTransaction::kPending},
        {"ecu-progress-warnings.png",
         {{"Connecting to ECU on COM3", 0},
          {"Calibration name differs from the file", 2},
          {"Checksum of block 2 was recalculated", 2}},
         0},
        {"ecu-progress-failed.png",
         {{"Connecting to ECU on COM3", 0}, {"No reply to the identify request", 3}},
         ecuerror::kRx | ecuerror::kTimeout | ecuerror::kReadFailed},
    };
    for (const Shot& shot : shots) {
        vellora::TransactionSignals run;
        auto* dialog = EcuProgressDialog::create("Reading calibration from the ECU", transaction,
                                                 run, nullptr);
        dialog->Move(20, 20);
        dialog->Show();
        for (const Line& line : shot.lines)
            run.logMessage->emit(line.text, static_cast<vellora::CommsMsgLevel>(line.level));
        run.progress->emit(0.44);
        if (shot.result != vellora::EcuTransaction::kPending)
            run.completed->emit(shot.result);
        txcore::testing::screenshot(dialog, shot.file);
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
}

} // namespace
