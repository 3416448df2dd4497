// The progress dialog: what each option builds, the gauge's value rules, the
// log's lines, colours and following, and how abort, finish and closing end
// the dialog.
#include "gui/windows/ProgressDialog.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A dialog whose log reports the end as visible when the test says, and
// counts how often it followed the log.
class FollowingDialog : public ProgressDialog
{
public:
    using ProgressDialog::ProgressDialog;
    bool endVisible = true;
    int follows = 0;

protected:
    bool logEndVisible() const override { return endVisible; }
    void showLogEnd() override { ++follows; }
};

class Clicker : public wxTimer
{
public:
    explicit Clicker(std::function<bool()> act) : act_(std::move(act)) { Start(10); }
    void Notify() override
    {
        if (act_())
            Stop();
    }

private:
    std::function<bool()> act_;
};

void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

bool containsWindow(wxSizer* sizer, wxWindow* window)
{
    return sizer->GetItem(window, true) != nullptr;
}

} // namespace

TEST(ProgressDialog, OptionsChooseTheParts)
{
    struct Case
    {
        int options;
        bool log;
        bool extra;
        bool heading;
    };
    const Case cases[] = {
        {0, false, false, true}, {1, true, false, true},  {2, false, true, true},
        {4, false, false, false}, {-1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        auto* dialog = new ProgressDialog(nullptr, "Work", c.options);
        EXPECT_EQ(dialog->log() != nullptr, c.log);
        EXPECT_EQ(dialog->messageLabel() != nullptr, !c.log);
        EXPECT_EQ(dialog->extraSizer() != nullptr, c.extra);
        ASSERT_NE(dialog->contentSizer(), nullptr);
        ASSERT_NE(dialog->statusLabel(), nullptr);
        EXPECT_EQ(dialog->gauge()->GetRange(), 100);
        EXPECT_EQ(String(dialog->abortButton()->GetLabel()), "&Abort");
        EXPECT_TRUE(containsWindow(dialog->GetSizer(), dialog->gauge()));
        bool heading = false;
        for (wxWindow* child : dialog->GetChildren())
            if (auto* divider = dynamic_cast<LabelDivider*>(child))
                heading = heading || divider->text() == "Progress";
        EXPECT_EQ(heading, c.heading);
        const wxSize least = scaleByDpi(dialog, 400, 180);
        EXPECT_GE(dialog->GetMinSize().x, least.x);
        EXPECT_GE(dialog->GetMinSize().y, least.y);
        EXPECT_EQ(dialog->GetSize(), dialog->GetMinSize());
        dialog->Destroy();
    }
    wxTheApp->ProcessIdle();
}

TEST(ProgressDialog, GaugeTakesNewValuesOnlyAndFractionsOfItsRange)
{
    auto* dialog = new ProgressDialog(nullptr, "Work");
    ProgressBar* gauge = dialog->gauge();
    dialog->setValue(40);
    EXPECT_EQ(gauge->GetValue(), 40);
    // The same value again leaves the gauge alone (here: its value moved behind
    // the dialog's back stays).
    gauge->SetValue(10);
    dialog->setValue(40);
    EXPECT_EQ(gauge->GetValue(), 10);
    // After a pulse every value is passed on, 0 included.
    dialog->setProgress(-1);
    EXPECT_EQ(dialog->lastValue(), -1);
    dialog->setValue(0);
    EXPECT_EQ(dialog->lastValue(), 0);
    EXPECT_EQ(gauge->GetValue(), 0);

    struct Case
    {
        int range;
        double fraction;
        int value; // -1: pulses
    };
    const Case cases[] = {
        {100, 0.5, 50},
        {7, 0.5, 3},
        {7, 0.999, 6},
        {100, 1.0, 100},
        {100, 2.5, 100},
        {100, 1e300, 100},
        {100, std::numeric_limits<double>::infinity(), 100},
        {100, std::nan(""), -1},
        {100, -0.1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        dialog->setRange(c.range);
        dialog->setValue(1);
        dialog->setProgress(c.fraction);
        EXPECT_EQ(dialog->lastValue(), c.value);
        if (c.value >= 0) {
            EXPECT_EQ(gauge->GetValue(), c.value);
        }
    }
    dialog->setErrorState();
    EXPECT_EQ(gauge->state(), ProgressBar::Error);
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(ProgressDialog, MessageLabelShowsTheTextUncoloured)
{
    auto* dialog = new ProgressDialog(nullptr, "Work", 0);
    dialog->addMessage("Reading the map", ProgressDialog::ErrorLevel, true);
    EXPECT_EQ(String(dialog->messageLabel()->GetLabel()), "Reading the map");
    EXPECT_EQ(dialog->messageLabel()->GetForegroundColour(),
              ProgressDialog(nullptr, "other", 0).messageLabel()->GetForegroundColour());
    dialog->appendStyledLine("styled", dialog->errorAttr());
    EXPECT_EQ(String(dialog->messageLabel()->GetLabel()), "styled");
    dialog->setStatus("Block 3 of 9");
    EXPECT_EQ(String(dialog->statusLabel()->GetLabel()), "Block 3 of 9");
    EXPECT_FALSE(dialog->defaultTextAttr().HasTextColour());
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(ProgressDialog, LogLinesHaveOneBreakAndTheLevelsColour)
{
    auto* dialog = new ProgressDialog(nullptr, "Work", ProgressDialog::ShowLog);
    dialog->addMessage("plain", ProgressDialog::PlainLevel);
    dialog->addMessage("broken", ProgressDialog::ErrorLevel);
    dialog->addMessage("odd", ProgressDialog::WarningLevel, true);
    dialog->addMessage("other", 7);
    RichTextEdit* log = dialog->log();
    EXPECT_EQ(log->text(), "plain\nbroken\nodd\nother\n");
    EXPECT_EQ(log->GetNumberOfLines(), 5);

    struct Case
    {
        long position;
        wxColour colour; // invalid: no colour of its own
    };
    const Case cases[] = {
        {1, wxColour()},                // plain
        {7, wxColour(170, 0, 0)},       // broken
        {14, wxColour(170, 170, 0)},    // odd
        {19, wxColour()},               // other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        wxTextAttr attr;
        ASSERT_TRUE(log->GetStyle(c.position, attr));
        if (c.colour.IsOk()) {
            EXPECT_EQ(attr.GetTextColour(), c.colour);
        } else {
            EXPECT_NE(attr.GetTextColour(), wxColour(170, 0, 0));
        }
    }
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(ProgressDialog, DarkThemeInvertsTheLogColoursLightness)
{
    AppGraphics graphics;
    AppGraphics* previous = setAppGraphics(&graphics);
    graphics.themeMode = 1;
    auto* dialog = new ProgressDialog(nullptr, "Work", ProgressDialog::ShowLog);
    graphics.themeMode = 0;
    auto* light = new ProgressDialog(nullptr, "Work", ProgressDialog::ShowLog);
    setAppGraphics(previous);
    EXPECT_EQ(dialog->errorAttr().GetTextColour(), wxColour(255, 85, 85));
    EXPECT_EQ(dialog->warningAttr().GetTextColour(), wxColour(255, 255, 85));
    EXPECT_EQ(light->errorAttr().GetTextColour(), wxColour(170, 0, 0));
    EXPECT_EQ(light->warningAttr().GetTextColour(), wxColour(170, 170, 0));
    dialog->Destroy();
    light->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(ProgressDialog, LogFollowsOnlyWhileItsEndIsVisible)
{
    auto* dialog = new FollowingDialog(nullptr, "Work", ProgressDialog::ShowLog);
    dialog->addMessage("one");
    dialog->addMessage("two", ProgressDialog::ErrorLevel);
    EXPECT_EQ(dialog->follows, 2);
    dialog->endVisible = false;
    dialog->addMessage("three");
    dialog->appendStyledLine("four", dialog->warningAttr());
    EXPECT_EQ(dialog->follows, 2);
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(ProgressDialog, AbortEmitsBeforeItRejectsAndNeverAfterFinish)
{
    auto* dialog = new ProgressDialog(nullptr, "Work", ProgressDialog::ShowLog);
    std::vector<std::string> events;
    dialog->aborted.connect([&] {
        events.push_back(dialog->ending() ? "aborted while ending" : "aborted");
    });
    dialog->rejected.connect([&] { events.push_back("rejected"); });
    dialog->Show();
    click(dialog->abortButton());
    EXPECT_EQ(events, (std::vector<std::string>{"aborted", "rejected"}));

    // Escape and the close box reject without `aborted`.
    struct Road
    {
        const char* name;
        std::function<void(ProgressDialog*)> end;
    };
    const Road roads[] = {
        {"escape", [](ProgressDialog* d) { d->handleEscape(); }},
        {"close box", [](ProgressDialog* d) { d->Close(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        auto* other = new ProgressDialog(nullptr, "Work");
        int aborts = 0;
        other->aborted.connect([&] { ++aborts; });
        other->Show();
        road.end(other);
        EXPECT_EQ(aborts, 0);
        other->Destroy();
    }

    // Finished: neither abortIfRunning nor the button aborts; the button of
    // a modeless dialog destroys it.
    dialog->Show();
    events.clear();
    dialog->abortIfRunning();
    EXPECT_EQ(events, (std::vector<std::string>{"aborted", "rejected"}));
    events.clear();
    dialog->Show();
    dialog->finish();
    EXPECT_TRUE(dialog->isFinished());
    EXPECT_EQ(String(dialog->abortButton()->GetLabel()), "&OK");
    EXPECT_EQ(dialog->gauge()->GetValue(), 100);
    dialog->abortIfRunning();
    wxWeakRef<ProgressDialog> alive(dialog);
    click(dialog->abortButton());
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(alive);
}

TEST(ProgressDialog, AbortSlotMayDestroyTheDialog)
{
    auto* dialog = new ProgressDialog(nullptr, "Work");
    wxWeakRef<ProgressDialog> alive(dialog);
    dialog->aborted.connect([&] { delete dialog; });
    dialog->abort();
    EXPECT_FALSE(alive);
}

TEST(ProgressDialog, FinishedModalDialogIsAcceptedByItsButton)
{
    auto* dialog = new ProgressDialog(nullptr, "Work");
    int aborts = 0;
    dialog->aborted.connect([&] { ++aborts; });
    dialog->finish();
    Clicker clicker([dialog] {
        if (!dialog->IsModal())
            return false;
        click(dialog->abortButton());
        return true;
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_EQ(aborts, 0);
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(Screenshots, ProgressDialogWithErrorsAndWarnings)
{
    wxInitAllImageHandlers();
    AppGraphics graphics;
    AppGraphics* previous = setAppGraphics(&graphics);
    for (int mode : {0, 1}) {
        graphics.themeMode = mode;
        auto* dialog = new ProgressDialog(nullptr, "Programming TXv4", ProgressDialog::ShowLog);
        dialog->addMessage("Connecting to the unit");
        dialog->addMessage("Checksum of block 2 differs", ProgressDialog::WarningLevel);
        dialog->addMessage("Block 3 was not acknowledged", ProgressDialog::ErrorLevel);
        dialog->setStatus("Writing block 4 of 9");
        dialog->setProgress(0.44);
        dialog->Move(20, 20);
        dialog->Show();
        wxImage shot;
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                shot = korr::testing::captureWindow(dialog);
                return shot.IsOk();
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(shot.IsOk());
        shot.SaveFile(korr::testing::screenshotPath(mode ? "progress-dialog-dark.png"
                                                         : "progress-dialog.png")
                          .string(),
                      wxBITMAP_TYPE_PNG);
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    graphics.themeMode = 0;
    setAppGraphics(previous);
}

namespace {

class VisibleEndDialog : public ProgressDialog
{
public:
    using ProgressDialog::ProgressDialog;
    using ProgressDialog::logEndVisible;
};

} // namespace

TEST(ProgressDialog, ShownLogKnowsWhetherItsEndIsInView)
{
    auto* dialog = new VisibleEndDialog(nullptr, "Work", ProgressDialog::ShowLog);
    dialog->Show();
    for (int i = 0; i < 200; ++i)
        dialog->addMessage(String::Format("line %d", i));
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return dialog->logEndVisible();
    }));
    dialog->log()->ShowPosition(0);
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return !dialog->logEndVisible();
    }));
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}
