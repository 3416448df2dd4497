// The progress dialog: what each option builds, the gauge's value rules, the
// log's lines, colours and following, and how abort, finish and closing end
// the dialog.
#include "gui/windows/ProgressDialog.h"

#include "core/foundation/ui/ColourHsl.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/testsupport/SettleText.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <wx/app.h>
#include <wx/dcclient.h>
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

// The rectangle of the log's text line `line` (its text `text`) in a capture
// of `root`, a pixel in from the line's top and bottom so that neighbouring
// lines stay out.
wxRect lineArea(wxWindow* root, RichTextEdit* log, int line, const String& text)
{
    const wxPoint start = log->PositionToCoords(log->XYToPosition(0, line));
    wxClientDC dc(log);
    dc.SetFont(log->GetFont());
    const int width = dc.GetTextExtent(text).x;
    // The text view sits inside the frame's top and left edge.
    const int edge = log->frameHeight() / 2;
    const wxPoint at =
        log->GetScreenPosition() - root->GetScreenPosition() + start + wxPoint(edge, edge + 1);
    return wxRect(at, wxSize(width, log->lineHeight() - 2));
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
        {0, false, false, true},  {1, true, false, true},  {2, false, true, true},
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

    const wxColour surface = dialog->logBackground();
    struct Case
    {
        long position;
        wxColour colour; // invalid: no colour of its own
    };
    const Case cases[] = {
        {1, wxColour()},                                         // plain
        {7, progressLogColour(wxColour(170, 0, 0), surface)},    // broken
        {14, progressLogColour(wxColour(170, 170, 0), surface)}, // odd
        {19, wxColour()},                                        // other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        wxTextAttr attr;
        ASSERT_TRUE(log->GetStyle(c.position, attr));
        if (c.colour.IsOk()) {
            EXPECT_EQ(attr.GetTextColour(), c.colour);
        } else {
            EXPECT_NE(attr.GetTextColour(), cases[1].colour);
        }
    }
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

// The level colours are chosen against the colour the log is drawn on, not
// the theme setting: the dark theme's mode over a log GTK draws white keeps
// the light forms (the bright yellow of the dark form would vanish there).
TEST(ProgressDialog, LevelColoursFollowTheSurfaceTheLogIsDrawnOn)
{
    const auto colours = [](ProgressDialog* dialog) {
        return std::pair(dialog->errorAttr().GetTextColour(),
                         dialog->warningAttr().GetTextColour());
    };
    const wxColour darkSurface(0x25, 0x25, 0x26);
    {
        korr::testing::ThemeScope dark(1);
        auto* dialog = new ProgressDialog(nullptr, "Work", ProgressDialog::ShowLog);
        EXPECT_EQ(dialog->logBackground(), darkSurface);
        EXPECT_EQ(colours(dialog), std::pair(wxColour(255, 85, 85), wxColour(255, 255, 85)));
        dialog->Destroy();
    }
    {
        // The mode alone, without the dark colours: the log stays white.
        AppGraphics graphics;
        graphics.themeMode = 1;
        auto* dialog = [&] {
            const AppGraphicsHook::Scope attached(&graphics);
            return new ProgressDialog(nullptr, "Work", ProgressDialog::ShowLog);
        }();
        const wxColour surface = dialog->logBackground();
        ASSERT_TRUE(isLightSurface(surface));
        EXPECT_EQ(colours(dialog), std::pair(progressLogColour(wxColour(170, 0, 0), surface),
                                             progressLogColour(wxColour(170, 170, 0), surface)));
        EXPECT_NE(colours(dialog).second, wxColour(255, 255, 85));
        dialog->Destroy();
    }
    wxTheApp->ProcessIdle();
}

TEST(ProgressDialogColours, LevelColourReadsOnTheSurface)
{
    const wxColour white(255, 255, 255);
    const wxColour darkSurface(0x25, 0x25, 0x26);
    const wxColour grey(128, 128, 128);
    struct Case
    {
        wxColour colour;
        wxColour surface;
        wxColour expected; // invalid: only its contrast and hue are checked
    };
    const Case cases[] = {
        // The light forms where they read, the lightness-inverted ones on a
        // dark log.
        {wxColour(170, 0, 0), white, wxColour(170, 0, 0)},
        {wxColour(170, 0, 0), darkSurface, wxColour(255, 85, 85)},
        {wxColour(170, 170, 0), darkSurface, wxColour(255, 255, 85)},
        // Dark yellow on white stands out by 2.5:1 only: it is darkened.
        {wxColour(170, 170, 0), white, wxColour()},
        // Grey 128 counts as light (its sum truncates to 127 and is not
        // above 127: dark); the inverted red is brightened until it reads.
        {wxColour(170, 0, 0), grey, wxColour()},
        {wxColour(170, 0, 0), wxColour(129, 129, 129), wxColour()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString() + " on " +
                     c.surface.GetAsString(wxC2S_CSS_SYNTAX).ToStdString());
        const wxColour chosen = progressLogColour(c.colour, c.surface);
        if (c.expected.IsOk())
            EXPECT_EQ(chosen, c.expected);
        EXPECT_GE(korr::testing::contrastRatio(chosen, c.surface), kProgressLogContrast);
        const Hsl from = rgbToHsl(std::uint8_t(c.colour.Red()), std::uint8_t(c.colour.Green()),
                                  std::uint8_t(c.colour.Blue()));
        const Hsl to = rgbToHsl(std::uint8_t(chosen.Red()), std::uint8_t(chosen.Green()),
                                std::uint8_t(chosen.Blue()));
        EXPECT_NEAR(to.hue, from.hue, 0.01);
    }
    // The olive is still a yellow, not black.
    const wxColour olive = progressLogColour(wxColour(170, 170, 0), white);
    EXPECT_EQ(olive.Red(), olive.Green());
    EXPECT_GT(olive.Red(), 100);

    struct Surface
    {
        wxColour colour;
        bool light;
    };
    const Surface surfaces[] = {
        {white, true},
        {darkSurface, false},
        {grey, false},
        {wxColour(129, 129, 129), true},
        {wxColour(0, 219, 0), true},
        {wxColour(0, 218, 0), false},
    };
    for (const Surface& c : surfaces) {
        SCOPED_TRACE(c.colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString());
        EXPECT_EQ(isLightSurface(c.colour), c.light);
    }
}

TEST(ProgressDialogLayout, LogHeightIsItsFrameAndWholeLines)
{
    struct Case
    {
        int available;
        int line;
        int frame;
        int height;
    };
    const Case cases[] = {
        {138, 17, 2, 138}, // eight lines exactly
        {139, 17, 2, 138}, {154, 17, 2, 138},
        {155, 17, 2, 155}, {220, 24, 2, 218}, // 150 %: nine lines of 24
        {19, 17, 2, 19},   {18, 17, 2, 18},   // less than a line: all of it
        {100, 0, 2, 100},  {100, -3, 2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(progressLogHeight(c.available, c.line, c.frame), c.height);
    }
}

// At 100 % and 150 %, at the least size and at heights that leave part of a
// line over: the log shows at least eight lines and never part of one. GTK
// itself is asked where the lines are: scrolled to its end, the first line
// in view starts at the top of the text area.
TEST(ProgressDialog, LogShowsWholeLinesAtEveryScale)
{
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        korr::testing::DisplayScale scale(percent);
        auto* dialog = new ProgressDialog(nullptr, "Programming", ProgressDialog::ShowLog);
        RichTextEdit* log = dialog->log();
        for (int i = 0; i < 40; ++i)
            dialog->addMessage(String::Format("Block %d written", i));
        dialog->Show();
        const int line = log->lineHeight();
        // The font is drawn at the scale.
        EXPECT_GE(line, percent == 150 ? 22 : 15);
        const wxSize least = dialog->GetMinSize();
        for (int extra : {0, 1, line / 2, line - 1, 3 * line + 5}) {
            SCOPED_TRACE(extra);
            dialog->SetSize(least.x, least.y + extra);
            dialog->Layout();
            korr::testing::settleRichText(log);
            log->showEnd();
            korr::testing::settleRichText(log);
            const int frame = log->frameHeight();
            const int height = log->GetSize().y;
            EXPECT_GE(height, frame + kProgressLogLines * line);
            EXPECT_EQ((height - frame) % line, 0);

            // The first line shown, once the view has taken its last scroll
            // (a loaded display delivers the end's scroll after a late size
            // event).
            const auto firstShownLineTop = [&] {
                int top = std::numeric_limits<int>::max();
                for (int i = 0; i <= 40; ++i) {
                    const int y = log->PositionToCoords(log->XYToPosition(0, i)).y;
                    if (y >= 0)
                        top = std::min(top, y);
                }
                return top;
            };
            korr::testing::settleUntil([&] { return firstShownLineTop() == 0; });
            for (int i = 1; i <= 40; ++i) {
                const int y = log->PositionToCoords(log->XYToPosition(0, i)).y;
                EXPECT_EQ(y - log->PositionToCoords(log->XYToPosition(0, i - 1)).y, line);
            }
            EXPECT_EQ(firstShownLineTop(), 0);
        }
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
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
    dialog->aborted.connect(
        [&] { events.push_back(dialog->ending() ? "aborted while ending" : "aborted"); });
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

// In the light and the dark theme, at 100 % and 150 %: each line's text
// reads on the log (4.5:1 at the cores of its glyphs), and the surface the
// colours were chosen against is the one on the screen.
TEST(Screenshots, ProgressDialogWithErrorsAndWarnings)
{
    wxInitAllImageHandlers();
    const String lines[] = {"Connecting to the unit", "Checksum of block 2 differs",
                            "Block 3 was not acknowledged"};
    for (const auto& [darkMode, percent] : {std::pair(false, 100), std::pair(true, 100),
                                            std::pair(false, 150), std::pair(true, 150)}) {
        SCOPED_TRACE(
            String::Format("%s %d %%", darkMode ? "dark" : "light", percent).ToStdString());
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(darkMode ? 1 : 0);
        auto* dialog = new ProgressDialog(nullptr, "Programming TXv4", ProgressDialog::ShowLog);
        dialog->addMessage(lines[0]);
        dialog->addMessage(lines[1], ProgressDialog::WarningLevel);
        dialog->addMessage(lines[2], ProgressDialog::ErrorLevel);
        dialog->setStatus("Writing block 4 of 9");
        dialog->setProgress(0.44);
        dialog->Move(20, 20);
        dialog->Show();
        korr::testing::settleRichText(dialog->log());
        const wxImage shot = korr::testing::settledCapture(dialog);
        ASSERT_TRUE(shot.IsOk());
        const std::string name = std::string("progress-dialog") + (darkMode ? "-dark" : "") +
                                 (percent == 150 ? "-150" : "") + ".png";
        shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);

        RichTextEdit* log = dialog->log();
        const wxColour surface = korr::testing::pixelAt(
            shot, dialog, log, wxPoint(log->GetSize().x / 2, log->GetSize().y - 4));
        EXPECT_TRUE(korr::testing::nearColour(surface, dialog->logBackground()))
            << surface.GetAsString(wxC2S_CSS_SYNTAX) << " drawn, "
            << dialog->logBackground().GetAsString(wxC2S_CSS_SYNTAX) << " read";
        EXPECT_EQ(isLightSurface(surface), !darkMode);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(lines[i].ToStdString());
            const wxColour text =
                korr::testing::strongestAgainst(shot, lineArea(dialog, log, i, lines[i]), surface);
            EXPECT_GE(korr::testing::contrastRatio(text, surface), kProgressLogContrast)
                << text.GetAsString(wxC2S_CSS_SYNTAX) << " on "
                << surface.GetAsString(wxC2S_CSS_SYNTAX);
        }
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
}

namespace {

class VisibleEndDialog : public ProgressDialog
{
public:
    using ProgressDialog::logEndVisible;
    using ProgressDialog::ProgressDialog;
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
