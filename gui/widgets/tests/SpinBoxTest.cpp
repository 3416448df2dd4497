/*
 * Checks the spin boxes by handing made-up wx events straight to their child windows, so most
 * cases need neither a shown window nor a running event loop. Small helpers build an event, name
 * the child as its source and let the child's handlers run; the tests then compare the value, the
 * shown text and an ordered log of signals. One fixture holds the frame that parents the controls.
 * A second derives from it for the generic control, whose field and arrows are siblings on that
 * frame. The last tests send real key presses and check the size arithmetic of arrows and fields.
 */
#include "gui/widgets/SpinBox.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/SpinBoxDouble.h"
#include "gui/widgets/SpinButton.h"
#include "gui/widgets/SpinCtrlButtonGeneric.h"
#include "gui/widgets/SpinCtrlGenericBase.h"
#include "gui/widgets/SpinCtrlTextGeneric.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

using Seen = std::vector<std::string>;

// Handlers run inside ProcessWindowEvent, so the signals a click causes are already in the log
// when this returns.
void click(Button* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Sends the character event, not the key-down before it. Key events of this type do not travel up
// to parent windows, so the window given here must handle the key itself.
void key(wxWindow* window, int code)
{
    wxKeyEvent event = korr::testing::keyEvent(wxEVT_CHAR);
    event.m_keyCode = code;
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

// ChangeValue empties the field without a text event, then WriteText inserts as typing would.
// Nothing is committed yet: that takes enter(), leave() or a stepping key afterwards.
void retype(TextEdit* edit, const String& text)
{
    edit->ChangeValue(String());
    edit->WriteText(text);
}

// The result tells whether some handler consumed the event. Command events climb to the parents,
// so a handler on the frame can be the one that did.
bool enter(TextEdit* edit)
{
    wxCommandEvent event(wxEVT_TEXT_ENTER, edit->GetId());
    event.SetEventObject(edit);
    return edit->ProcessWindowEvent(event);
}

// Only the event is sent; the real focus does not move, and the edit need not have had it.
void leave(TextEdit* edit)
{
    wxFocusEvent event(wxEVT_KILL_FOCUS, edit->GetId());
    event.SetEventObject(edit);
    edit->ProcessWindowEvent(event);
}

class SpinBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "spin boxes"); }
    // Destroying the frame takes its children along, so boxes made on it need no delete of their
    // own.
    void TearDown() override { frame->Destroy(); }

    // Makes a box whose three signals write to one log, so a test can check their order as well as
    // their number. The receivers are connected after construction, which keeps the starting value
    // out of the log.
    SpinBox* makeBox(int minimum, int maximum, int value)
    {
        auto* box = new SpinBox(frame, minimum, maximum, value, 0);
        box->valueChanged.connect([this](int v) { seen.push_back("value:" + std::to_string(v)); });
        box->enterPressed.connect([this](int v) { seen.push_back("enter:" + std::to_string(v)); });
        box->spun.connect([this](int d) { seen.push_back("spun:" + std::to_string(d)); });
        return box;
    }

    wxFrame* frame = nullptr;
    Seen seen;
};

} // namespace

// A step reports the value first and the direction after it. At a limit the value signal is left
// out but the direction is still sent.
TEST_F(SpinBoxTest, ArrowsAndKeysStepWithinTheRange)
{
    SpinBox* box = makeBox(0, 100, 100);
    EXPECT_EQ(box->edit()->text(), "100");
    click(box->spinButton()->upButton());
    EXPECT_EQ(box->value(), 100);
    EXPECT_EQ(seen, (Seen{"spun:1"}));
    seen.clear();
    click(box->spinButton()->downButton());
    // The edit, the box itself and the arrow pair each take the arrow keys. With the click before
    // them the value runs 100, 99, 98, 99, 98.
    key(box->edit(), WXK_DOWN);
    key(box, WXK_UP);
    key(box->spinButton(), WXK_DOWN);
    EXPECT_EQ(box->value(), 98);
    EXPECT_EQ(box->edit()->text(), "98");
    EXPECT_EQ(seen, (Seen{"value:99", "spun:-1", "value:98", "spun:-1", "value:99", "spun:1",
                          "value:98", "spun:-1"}));
}

// Losing the focus commits the text: 250 is cut to 100, and as the value was 50 this gives one
// value signal.
TEST_F(SpinBoxTest, CommittedTextIsClampedAndShown)
{
    SpinBox* box = makeBox(0, 100, 50);
    retype(box->edit(), "250");
    leave(box->edit());
    EXPECT_EQ(box->edit()->text(), "100");
    EXPECT_EQ(seen, (Seen{"value:100"}));
    seen.clear();
    // Already at the limit: the value stays, the typed text does not.
    retype(box->edit(), "300");
    leave(box->edit());
    EXPECT_EQ(box->edit()->text(), "100");
    EXPECT_TRUE(seen.empty());
    // The edit's own rule reverts what is no decimal number; a leading zero
    // reads as octal.
    retype(box->edit(), "0x1F");
    leave(box->edit());
    EXPECT_EQ(box->edit()->text(), "100");
    retype(box->edit(), "017");
    leave(box->edit());
    // Read as octal, 017 is 1 * 8 + 7 = 15, which lies in the range and is taken as it is.
    EXPECT_EQ(box->value(), 15);
}

// The value signal comes before the Enter signal, so a receiver of Enter can count on the box
// being up to date. A second Enter on unchanged text sends the Enter signal alone.
TEST_F(SpinBoxTest, EnterSetsTheValueThenReportsIt)
{
    SpinBox* box = makeBox(0, 100, 50);
    retype(box->edit(), "-5");
    enter(box->edit());
    EXPECT_EQ(box->edit()->text(), "0");
    EXPECT_EQ(seen, (Seen{"value:0", "enter:0"}));
    seen.clear();
    enter(box->edit());
    EXPECT_EQ(seen, (Seen{"enter:0"}));
}

TEST_F(SpinBoxTest, BuddyChangesAreReportedTwiceWhenTheyAlterTheBox)
{
    SpinBox* box = makeBox(0, 10, 5);
    // The fraction is cut off, not rounded: 7.9 gives 7. One report belongs to the change from 5
    // and one comes in any case, which is why 7.2, again 7, is reported once.
    box->setBuddyValue(7.9);
    EXPECT_EQ(seen, (Seen{"value:7", "value:7"}));
    seen.clear();
    box->setBuddyValue(7.2);
    EXPECT_EQ(seen, (Seen{"value:7"}));
    EXPECT_EQ(box->buddyRange().minimum, 0);
    EXPECT_EQ(box->buddyRange().maximum, 10);
    EXPECT_EQ(box->buddyRange().step, 1);
}

// Only limits that push the value out of the range cause a signal. The maximum of 20 pulls 50 down
// to 20, the minimum of -5 leaves it alone, and the range 30 to 40 lifts it to 30.
TEST_F(SpinBoxTest, ARangeChangeClampsTheValue)
{
    SpinBox* box = makeBox(0, 100, 50);
    box->setMaximum(20);
    box->setMinimum(-5);
    box->setRange(30, 40);
    EXPECT_EQ(seen, (Seen{"value:20", "value:30"}));
    // Text set by the program takes effect at once, with no Enter or focus loss.
    box->setText("35");
    EXPECT_EQ(box->value(), 35);
}

TEST_F(SpinBoxTest, ToolTipsGoToTheEdit)
{
    SpinBox* box = makeBox(0, 10, 0);
    box->SetToolTip("Count");
    ASSERT_NE(box->edit()->GetToolTip(), nullptr);
    EXPECT_EQ(box->edit()->GetToolTip()->GetTip(), "Count");
    EXPECT_EQ(box->GetToolTip(), nullptr);
    // The cast picks the overload that takes a tool tip object, as a bare nullptr could also mean
    // a string. The edit keeps a tool tip object even then, so its pointer is not null afterwards.
    box->SetToolTip(static_cast<wxToolTip*>(nullptr));
    ASSERT_NE(box->edit()->GetToolTip(), nullptr);
    EXPECT_EQ(box->edit()->GetToolTip()->GetTip(), "");
}

// Destroy() on a child window deletes it at once, here in the middle of a step. The step must
// therefore notice that its box is gone after the value signal and send nothing more; key() does
// not touch the window after dispatch either.
TEST_F(SpinBoxTest, AReceiverMayDestroyTheBoxWhileItSteps)
{
    auto* box = new SpinBox(frame, 0, 10, 5, 0);
    bool spunAfterwards = false;
    box->valueChanged.connect([box](int) { box->Destroy(); });
    box->spun.connect([&](int) { spunAfterwards = true; });
    key(box->edit(), WXK_UP);
    EXPECT_FALSE(spunAfterwards);
}

// Mode 1 takes both arrows out of the focus order, and a negative mode is stored as 0. Clicks are
// reported in either case, as 1 for up and -1 for down.
TEST_F(SpinBoxTest, SpinButtonKeepsTheFocusOnlyInModeZero)
{
    auto* button = new SpinButton(frame);
    EXPECT_TRUE(button->upButton()->AcceptsFocus());
    button->setFocusMode(1);
    EXPECT_FALSE(button->upButton()->AcceptsFocus());
    EXPECT_FALSE(button->downButton()->AcceptsFocus());
    button->setFocusMode(-1);
    EXPECT_EQ(button->focusMode(), 0);
    EXPECT_TRUE(button->downButton()->AcceptsFocus());
    std::vector<int> steps;
    button->spun.connect([&](int d) { steps.push_back(d); });
    click(button->upButton());
    click(button->downButton());
    EXPECT_EQ(steps, (std::vector<int>{1, -1}));
}

TEST_F(SpinBoxTest, DoubleBoxStepsLinearlyOrByDecades)
{
    // Both results start from the same value: up after one click, down after one key press on a
    // value set anew.
    struct Case
    {
        bool logarithmic;
        double value;
        double up;
        double down;
    };
    // The decade rows fit the base-ten logarithm of the magnitude, cut toward zero and then moved
    // by one. For 350 it is 2, giving 1000 or 10; for 0.05 it is -1, giving 1 or 0.01. Zero has no
    // logarithm and goes to 1 both ways. With a negative value, up means a larger magnitude, so -5
    // goes to -10.
    const Case cases[] = {
        {false, 2.5, 3.0, 2.0},
        {true, 350, 1000, 10},
        {true, 0, 1, 1},
        {true, 1, 10, 0.1},
        {true, 0.05, 1, 0.01},
        // A negative value steps by its magnitude's decades, keeping its sign.
        {true, -5, -10, -0.1},
        {true, -350, -1000, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto* box = new SpinBoxDouble(frame, -1e6, 1e6, c.value, 0.5);
        box->setLogarithmic(c.logarithmic);
        click(box->spinButton()->upButton());
        EXPECT_DOUBLE_EQ(box->value(), c.up);
        // Undoes the step up, so that the step down is measured from the same start.
        box->setValue(c.value);
        key(box->edit(), WXK_DOWN);
        EXPECT_DOUBLE_EQ(box->value(), c.down);
        box->Destroy();
    }
}

// Enter cuts 12.5 to 10 and sends the value before the Enter signal. The field shows the number
// without trailing zeros; the six decimals in the log come from std::to_string.
TEST_F(SpinBoxTest, DoubleBoxCommitsClampedTextAndReportsEnter)
{
    auto* box = new SpinBoxDouble(frame, 0, 10, 5, 1);
    std::vector<std::string> events;
    box->valueChanged.connect([&](double v) { events.push_back("value:" + std::to_string(v)); });
    box->enterPressed.connect([&](double v) { events.push_back("enter:" + std::to_string(v)); });
    retype(box->edit(), "12.5");
    enter(box->edit());
    EXPECT_EQ(box->value(), 10);
    EXPECT_EQ(box->edit()->text(), "10");
    EXPECT_EQ(events, (std::vector<std::string>{"value:10.000000", "enter:10.000000"}));
    // Unlike the integer box, this one keeps the fraction of a buddy's value. The step it offers
    // the buddy is 0.1, although its own increment is 1.
    box->setBuddyValue(2.5);
    EXPECT_EQ(box->edit()->text(), "2.5");
    EXPECT_DOUBLE_EQ(box->buddyRange().step, 0.1);
}

namespace {

// Counts the notifications and can run a callback on each, which lets a test act as the owner.
class TestSpin : public SpinCtrlGenericBase
{
public:
    // The count goes up before the callback runs, because the callback may delete this object and
    // no member may be touched after that.
    void notifyValueChanged() override
    {
        ++notified;
        if (then)
            then();
    }
    int notified = 0;
    std::function<void()> then;
};

class SpinCtrlTest : public SpinBoxTest
{
protected:
    // The control is built in two steps, constructor and then Create. Tests delete it themselves,
    // which also removes its field and arrows from the frame.
    TestSpin* makeSpin(double minimum, double maximum, double value, double increment,
                       long style = wxSP_ARROW_KEYS, const wxString& text = wxString())
    {
        auto* spin = new TestSpin;
        spin->Create(frame, text, minimum, maximum, value, increment, style);
        return spin;
    }
    // Reports a position as if the native arrows had moved there. The control works from the
    // difference to the last position it saw, so a run of calls must be read in order.
    static void arrow(TestSpin* spin, wxEventType type, int position)
    {
        wxSpinEvent event(type, spin->spinButton()->GetId());
        event.SetPosition(position);
        event.SetEventObject(spin->spinButton());
        spin->spinButton()->ProcessWindowEvent(event);
    }
};

} // namespace

TEST_F(SpinCtrlTest, SiblingsSitOnTheParentAndTheControlStaysHidden)
{
    TestSpin* spin = makeSpin(0, 10, 2, 1);
    EXPECT_EQ(spin->textCtrl()->GetParent(), frame);
    EXPECT_EQ(spin->spinButton()->GetParent(), frame);
    EXPECT_EQ(spin->spinButton()->GetName(), "wxSpinButton");
    EXPECT_EQ(spin->spinButton()->GetMin(), -32000);
    EXPECT_EQ(spin->textCtrl()->GetValue(), "2");
    EXPECT_TRUE(spin->IsShown());
    spin->Show(false);
    EXPECT_FALSE(spin->IsShown());
    EXPECT_FALSE(spin->textCtrl()->IsShown());
    EXPECT_FALSE(spin->spinButton()->IsShown());
    spin->Enable(false);
    EXPECT_FALSE(spin->textCtrl()->IsEnabled());
    spin->SetSize(10, 20, 100, 30);
    // The width of the arrows depends on the theme and so is measured. With 16 pixels, the field
    // would be 84 wide and the arrows would start at 10 + 100 - 16 + 2 = 96.
    const int arrowWidth = spin->spinButton()->GetBestSize().x;
    EXPECT_EQ(spin->textCtrl()->GetRect(), wxRect(10, 20, 100 - arrowWidth, 30));
    EXPECT_EQ(spin->spinButton()->GetPosition(), wxPoint(10 + 100 - arrowWidth + 2, 20));
    delete spin;
}

// Text that reads as a number wins over the value passed in, so 4.5 replaces 2. Other text stays
// on show while the passed value is kept.
TEST_F(SpinCtrlTest, InitialTextThatParsesIsTheValue)
{
    TestSpin* spin = makeSpin(0, 10, 2, 1, wxSP_ARROW_KEYS, "4.5");
    EXPECT_EQ(spin->value(), 4.5);
    delete spin;
    spin = makeSpin(0, 10, 2, 1, wxSP_ARROW_KEYS, "Auto");
    EXPECT_EQ(spin->value(), 2);
    EXPECT_EQ(spin->GetTextValue(), "Auto");
    delete spin;
}

TEST_F(SpinCtrlTest, SnapToTicksTakesTheNearerMultiple)
{
    TestSpin* spin = makeSpin(0, 10, 0, 0.5);
    spin->setSnapToTicks(true);
    struct Case
    {
        double value;
        double snapped;
        const char* text;
    };
    // In increments of 0.5, 1.25 is 2.5 steps and the tie goes up to 3, giving 1.5. 1.2 is 2.4
    // steps and goes to 2, giving 1; 9.9 is 19.8 steps and goes to 20, giving 10.
    for (const Case& c : {Case{1.25, 1.5, "1.5"}, Case{1.2, 1.0, "1"}, Case{9.9, 10, "10"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(spin->DoSetValue(c.value));
        EXPECT_EQ(spin->value(), c.snapped);
        EXPECT_EQ(spin->GetTextValue(), c.text);
    }
    // The last row left the value at 10, so setting 10 again is no change and returns false. The
    // other two lie outside the range and are refused, not clamped.
    EXPECT_FALSE(spin->DoSetValue(10));
    EXPECT_FALSE(spin->DoSetValue(10.5));
    EXPECT_FALSE(spin->DoSetValue(-1));
    delete spin;
}

TEST_F(SpinCtrlTest, EnterAndFocusLossAlwaysSyncThenNotify)
{
    TestSpin* spin = makeSpin(0, 10, 2, 1);
    SpinCtrlTextGeneric* text = spin->textCtrl();
    struct Step
    {
        const char* typed;
        bool byEnter;
        const char* shown;
        double value;
    };
    // The rows run on one control and build on each other: "abc" falls back to the 7 of the row
    // before. 3.5 stays although the increment is 1, as snapping is off.
    const Step steps[] = {
        {"7", true, "7", 7},     {"7", true, "7", 7},   {"abc", true, "7", 7},
        {"25", false, "10", 10}, {"-3", false, "0", 0}, {"3.5", false, "3.5", 3.5},
    };
    int notified = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        retype(text, step.typed);
        if (step.byEnter)
            enter(text);
        else
            leave(text);
        EXPECT_EQ(text->GetValue(), step.shown);
        EXPECT_EQ(spin->value(), step.value);
        // Each row must add exactly one notification, even where the value stays the same.
        EXPECT_EQ(spin->notified, ++notified);
    }
    delete spin;
}

TEST_F(SpinCtrlTest, TheNotifiedOwnerMayDeleteTheControl)
{
    // On Enter or focus loss in the field, or on an arrow event: the event's
    // window goes with the control.
    for (const char* by : {"Enter", "focus loss", "arrow"}) {
        SCOPED_TRACE(by);
        TestSpin* spin = makeSpin(0, 10, 2, 1);
        SpinCtrlTextGeneric* text = spin->textCtrl();
        // A weak reference turns null when its window dies, so it can be tested after the deletion
        // where a plain pointer could not.
        wxWeakRef<wxWindow> watchText(text);
        wxWeakRef<wxWindow> watchArrow(spin->spinButton());
        // The callback deletes the control while the event is still being handled, so the loop has
        // no delete of its own.
        spin->then = [spin] { delete spin; };
        retype(text, "5");
        if (by == std::string("Enter"))
            enter(text);
        else if (by == std::string("focus loss"))
            leave(text);
        else
            arrow(spin, wxEVT_SPIN_UP, 1);
        EXPECT_FALSE(watchText);
        EXPECT_FALSE(watchArrow);
    }
}

TEST_F(SpinCtrlTest, ArrowKeysStepAndFitTheRange)
{
    struct Case
    {
        long style;
        double start;
        int code;
        double expected;
    };
    // A page key covers ten increments of 0.5 here, from 5 to either end. At an end the value
    // stays unless the wrap style sends it to the other one. Without the arrow-key style the key
    // does nothing.
    const Case cases[] = {
        {wxSP_ARROW_KEYS, 5, WXK_UP, 5.5},
        {wxSP_ARROW_KEYS, 5, WXK_PAGEUP, 10},
        {wxSP_ARROW_KEYS, 5, WXK_PAGEDOWN, 0},
        {wxSP_ARROW_KEYS, 0, WXK_DOWN, 0},
        {wxSP_ARROW_KEYS | wxSP_WRAP, 0, WXK_DOWN, 10},
        {wxSP_ARROW_KEYS | wxSP_WRAP, 10, WXK_UP, 0},
        {0, 5, WXK_UP, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TestSpin* spin = makeSpin(0, 10, c.start, 0.5, c.style);
        key(spin->textCtrl(), c.code);
        EXPECT_EQ(spin->value(), c.expected);
        // Unlike Enter, a key step that leaves the value alone does not notify.
        EXPECT_EQ(spin->notified, c.expected != c.start ? 1 : 0);
        delete spin;
    }
}

// The step starts from the typed 6, giving 7; from the old value 2 it would give 3.
TEST_F(SpinCtrlTest, TypedTextIsTakenBeforeAKeyStep)
{
    TestSpin* spin = makeSpin(0, 10, 2, 1);
    retype(spin->textCtrl(), "6");
    key(spin->textCtrl(), WXK_UP);
    EXPECT_EQ(spin->value(), 7);
    delete spin;
}

TEST_F(SpinCtrlTest, ArrowEventsMoveByTheirDistanceAndIgnoreAWrap)
{
    TestSpin* spin = makeSpin(-100, 100, 0, 1);
    // Positions 1, 4 and 2 lie 1, 3 and 2 apart, so the value moves by +1, +3 and -2.
    arrow(spin, wxEVT_SPIN_UP, 1);
    EXPECT_EQ(spin->value(), 1);
    arrow(spin, wxEVT_SPIN_UP, 4);
    EXPECT_EQ(spin->value(), 4);
    arrow(spin, wxEVT_SPIN_DOWN, 2);
    EXPECT_EQ(spin->value(), 2);
    // Across zero: one step.
    arrow(spin, wxEVT_SPIN_DOWN, -1);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(spin->notified, 4);
    // The arrow wrapped from one end of its range to the other.
    arrow(spin, wxEVT_SPIN_UP, 32000);
    // The jump changes neither value nor count, but its position is remembered. That makes the
    // next event, at 31999, a single step down and not another jump.
    EXPECT_EQ(spin->lastSpinPosition(), 32000);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(spin->notified, 4);
    arrow(spin, wxEVT_SPIN_DOWN, 31999);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(spin->notified, 5);
    delete spin;
}

TEST_F(SpinCtrlTest, PartsWithoutTheirSpinControlConsumeInput)
{
    TestSpin* spin = makeSpin(0, 10, 2, 1);
    int entersAtFrame = 0;
    frame->Bind(wxEVT_TEXT_ENTER, [&](wxCommandEvent&) { ++entersAtFrame; });
    SpinCtrlTextGeneric* text = spin->textCtrl();
    // With its control attached, the field handles Enter and still lets it travel on to the frame.
    enter(text);
    EXPECT_EQ(entersAtFrame, 1);
    // Cuts the field's link to its control. From here Enter, keys and focus loss must end in the
    // field: the frame sees no second Enter, and value and count stay as they were.
    text->spin = nullptr;
    retype(text, "9");
    EXPECT_TRUE(enter(text));
    key(text, WXK_UP);
    leave(text);
    EXPECT_EQ(entersAtFrame, 1);
    EXPECT_EQ(spin->value(), 2);
    EXPECT_EQ(spin->notified, 1);
    // The link is put back so that the control is torn down with its field attached, as usual.
    text->spin = spin;
    delete spin;
}

TEST_F(SpinCtrlTest, SiblingsAreDeletedOnceWhateverGoesFirst)
{
    TestSpin* spin = makeSpin(0, 10, 2, 1);
    // Deleting a sibling clears the control's pointer to it. Without that, deleting the control
    // would free the same window twice.
    delete spin->spinButton();
    EXPECT_EQ(spin->spinButton(), nullptr);
    delete spin->textCtrl();
    EXPECT_EQ(spin->textCtrl(), nullptr);
    delete spin;
    // One left to its parent: the frame's teardown deletes it and, through
    // it, both siblings once.
    makeSpin(0, 10, 2, 1);
}

namespace {

} // namespace

// The native entry must pass the arrow keys on as characters: real key
// presses from the display, not events made by the test.
TEST_F(SpinBoxTest, ArrowKeysFromTheDisplayStepTheBox)
{
    auto* box = new SpinBox(frame, 0, 100, 50, 0);
    frame->SetClientSize(200, 60);
    frame->Move(600, 500);
    frame->Show();
    const wxRect rect = box->edit()->GetScreenRect();
    wxUIActionSimulator simulator;
    simulator.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    frame->Raise();
    box->edit()->SetFocus();
    // Whether a window gets the focus is up to the display, so a miss skips the test and does not
    // fail it.
    if (!korr::testing::settleUntil([&] { return wxWindow::FindFocus() == box->edit(); },
                                    std::chrono::seconds(5)))
        GTEST_SKIP() << "the display gives the test window no focus";
    simulator.Char(WXK_UP);
    if (!korr::testing::settleUntil([&] { return box->value() != 50; }, std::chrono::seconds(5)))
        GTEST_SKIP() << "the key did not reach the test window (a shared display)";
    // Exactly 51 shows that one press makes one step and is not handled twice.
    EXPECT_EQ(box->value(), 51);
    // Keys are now known to arrive, so a miss from here on is a failure: 51 less two steps is 49.
    simulator.Char(WXK_DOWN);
    simulator.Char(WXK_DOWN);
    EXPECT_TRUE(
        korr::testing::settleUntil([&] { return box->value() == 49; }, std::chrono::seconds(5)));
    EXPECT_EQ(box->edit()->text(), "49");
}

namespace {

// The arrows follow GTK's spin button: one of its two buttons wide, its
// height tall, never below the floors (16 by 24 at 100 %, scaled); the
// glyph grows with the DPI.
TEST(SpinArrowMetrics, FollowTheNativeSpinButtonAboveTheFloors)
{
    struct Case
    {
        wxSize native;
        int percent;
        int columnWidth, fieldHeight, arrowHeight, glyphPercent;
    };
    // Width and height are held to the floors separately: at 150 %, half of 71 is 35 and beats 24,
    // while 34 loses to 24 * 1.5 = 36. The glyph is five thirds of the percentage, cut to a whole
    // number. Two arrows just fit the lowest fields: 2 * 10 + 2 * 2 = 24 at 100 % and 2 * 15 + 2 *
    // 3 = 36 at 150 %.
    const Case cases[] = {
        {wxSize(71, 34), 100, 35, 34, 10, 166}, // GTK's Adwaita
        {wxSize(71, 34), 150, 35, 36, 15, 250}, // a 100 % report at 150 %
        {wxSize(20, 10), 100, 16, 24, 10, 166}, // a tiny report: the floors
        {wxSize(0, 0), 150, 24, 36, 15, 250},   // nothing measured
        {wxSize(-1, -1), 200, 32, 48, 20, 333}, // the default size marker
        {wxSize(71, 34), 0, 35, 34, 10, 166},   // no resolution: 100 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.native.x << "x" << c.native.y << " " << c.percent);
        const SpinArrowMetrics m = spinArrowMetrics(c.native, c.percent);
        EXPECT_EQ(m.columnWidth, c.columnWidth);
        EXPECT_EQ(m.fieldHeight, c.fieldHeight);
        EXPECT_EQ(m.arrowHeight, c.arrowHeight);
        EXPECT_EQ(m.glyphPercent, c.glyphPercent);
        // Two arrows fit the field inside its frame.
        EXPECT_LE(2 * m.arrowHeight + 2 * spinFieldInset(c.percent ? c.percent : 100),
                  m.fieldHeight);
    }
}

TEST(SpinArrowMetrics, TheFieldKeepsItsTextWidthBesideTheArrows)
{
    const SpinArrowMetrics m = spinArrowMetrics(wxSize(71, 34), 100);
    // Text, arrows and the frame's inset on either side and between them.
    EXPECT_EQ(spinFieldMinSize(m, 64, 100, true), wxSize(64 + 35 + 3 * 2, 34));
    EXPECT_EQ(spinFieldMinSize(m, 64, 100, false), wxSize(64 + 35, 34));
    const SpinArrowMetrics large = spinArrowMetrics(wxSize(71, 34), 150);
    // The text width is given for 100 % and scaled inside, 44 * 1.5 = 66, while the arrow column
    // of 35 already comes from the scaled metrics.
    EXPECT_EQ(spinFieldMinSize(large, 44, 150, true), wxSize(66 + 35 + 3 * 3, 36));
}

// A box draws its frame unless asked for no border; either way its parts
// sit inside it, the text keeping its least width beside the arrows.
TEST(SpinBoxFrame, ShownUnlessNoBorderIsAsked)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "spin frame");
    for (const long style : {0L, long(wxBORDER_THEME), long(wxBORDER_NONE)}) {
        SCOPED_TRACE(style);
        auto* box = new SpinBox(frame, 0, 10, 5, style);
        box->SetSize(box->GetMinSize());
        box->Layout();
        const bool framed = style != long(wxBORDER_NONE);
        const int inset = framed ? spinFieldInset(100) : 0;
        // The arrow metrics are read from the box's own button, since they depend on the theme's
        // native spin button.
        EXPECT_EQ(box->GetMinSize(),
                  spinFieldMinSize(box->spinButton()->metrics(), 64, 100, framed));
        EXPECT_EQ(box->spinButton()->GetPosition().y, inset);
        // GetRight() is the last column inside the rectangle, hence the 1 taken off the client
        // width.
        EXPECT_EQ(box->spinButton()->GetRect().GetRight(), box->GetClientSize().x - 1 - inset);
        EXPECT_GE(box->edit()->GetSize().x, 64);
        // The window style carries no wx border whichever was asked for, because the box paints
        // the frame itself and a second one would take up client space.
        EXPECT_EQ(box->GetWindowStyleFlag() & wxBORDER_MASK, long(wxBORDER_NONE));
        box->Destroy();
    }
    frame->Destroy();
}

} // namespace
