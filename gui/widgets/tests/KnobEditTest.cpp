/*
 * Checks the edit that joins a text field and a knob, alone, with a value mapper and with spin
 * arrows. A change may come from typed text, the knob, a spin step, a buddy or code, and each test
 * follows it to the other side and to the valueChanged reports collected in a vector. Without a
 * mapper the value is the knob's position times its scale; with one, the mapper converts between
 * text, value and position. Much of the checking is about how often a change is reported, since
 * field and knob update each other.
 */
#include "gui/widgets/KnobEdit.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/SpinButton.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "testing/KeyEvents.h"

#include <algorithm>
#include <cfloat>
#include <gtest/gtest.h>
#include <vector>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A value of 0 to 200 shown with one decimal; the knob covers the range.
class ScaledValue : public EditValue
{
public:
    // Text that does not parse leaves the value as it was, with no error to the caller.
    void setText(const String& text) override
    {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok)
            setValue(v);
    }
    void setPosition(double position) override { setValue(position * 200); }
    // Text, position and step all set the value through this clamp, so position() stays within 0
    // to 1: stepping down from 0 stays at 0, and 250 becomes 200.
    void setValue(double value) override { value_ = std::clamp(value, 0.0, 200.0); }
    String text() const override { return String::Format(wxT("%.1f"), value_); }
    double position() const override { return value_ / 200; }
    double value() const override { return value_; }
    void step(int n) override { setValue(value_ + 0.5 * n); }
    BuddyRange range() const override { return {0, 200, 0.5}; }

private:
    double value_ = 0;
};

// What the base class answers.
class BareValue : public EditValue
{
public:
    // The setters do nothing and range() is not overridden, so what the edit offers a buddy with
    // this mapper is the base class's own range.
    void setText(const String&) override {}
    void setPosition(double) override {}
    void setValue(double) override {}
    String text() const override { return {}; }
    double position() const override { return 0; }
    double value() const override { return 0; }
    void step(int) override {}
};

class KnobEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "knob edit", wxDefaultPosition, wxSize(300, 100));
        edit = new KnobEdit(frame);
        frame->Show();
        // Connected after the edit is built, so values holds only what is reported from here on.
        edit->valueChanged.connect([this](double v) { values.push_back(v); });
    }
    void TearDown() override { frame->Destroy(); }

    // Being a member, the graphics scope is built before SetUp creates any window and ends after
    // TearDown.
    ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    KnobEdit* edit = nullptr;
    std::vector<double> values;
};

} // namespace

TEST_F(KnobEditTest, ComposedOfAFieldAndASquareKnob)
{
    EXPECT_EQ(edit->GetName(), "korrpanel");
    EXPECT_EQ(edit->field()->GetName(), "AbstractKnobEdit::edit_");
    edit->SetSize(200, 30);
    // The size event is processed by hand so that the check does not depend on when the platform
    // delivers its own. The knob then takes the edit's height, 30, for both sides.
    wxSizeEvent size(wxSize(200, 30));
    size.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(size);
    EXPECT_EQ(edit->knob()->GetMinSize(), wxSize(30, 30));
    EXPECT_TRUE(edit->AcceptsFocusFromKeyboard());
}

TEST_F(KnobEditTest, CommittedTextMovesTheKnobWithinItsSpan)
{
    struct Case
    {
        double scale;
        const char* typed;
        double position;
        double value;
        const char* shown;
        std::size_t reports;
    };
    const Case cases[] = {
        {100, "12.5", 0.125, 12.5, "12.5", 1},
        // Without a scale the knob spans 0 to 1: 12.5 stops it at the end.
        {1, "12.5", 1, 1, "1", 1},
        // A text that does not parse leaves the knob where it was.
        {100, "abc", 0, 0, "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Returning the knob to 0 may itself report a change, so values is cleared only after the
        // position and the scale are set.
        edit->knob()->setPosition(0);
        edit->setScale(c.scale);
        values.clear();
        // ChangeValue sets the text without sending a text event, so onText below is the one
        // commit being counted.
        edit->field()->ChangeValue(c.typed);
        edit->onText(c.typed);
        EXPECT_DOUBLE_EQ(edit->knob()->position(), c.position);
        EXPECT_DOUBLE_EQ(edit->value(), c.value);
        EXPECT_EQ(edit->field()->text(), String(c.shown));
        EXPECT_EQ(values.size(), c.reports);
    }
}

TEST_F(KnobEditTest, KnobMovesWriteTheField)
{
    edit->setScale(100);
    edit->knob()->setPosition(0.25);
    EXPECT_EQ(edit->field()->text(), "25");
    EXPECT_EQ(values, (std::vector<double>{25}));
    // setValue shows the value and the knob reports the move.
    edit->setValue(40);
    // 40 on a scale of 100 is position 0.4. With no mapper, setting the value by code does report,
    // unlike the mapper case in the next test.
    EXPECT_DOUBLE_EQ(edit->knob()->position(), 0.4);
    EXPECT_EQ(edit->field()->text(), "40");
    EXPECT_EQ(values, (std::vector<double>{25, 40}));
}

TEST_F(KnobEditTest, AMapperChangeReportsOnce)
{
    // The test keeps its own reference so that it can read and change the mapper while the edit is
    // using it.
    RCPtr<EditValue> mapper(new ScaledValue);
    edit->setMapper(mapper);
    EXPECT_EQ(edit->field()->text(), "0.0");

    // Typed: through the mapper, the knob follows silently.
    edit->onText("50");
    // The field shows the mapper's own formatting, so "50" becomes "50.0", and the knob goes to 50
    // / 200 = 0.25.
    EXPECT_EQ(edit->field()->text(), "50.0");
    EXPECT_DOUBLE_EQ(edit->knob()->position(), 0.25);
    EXPECT_EQ(values, (std::vector<double>{50}));

    // Dragged: the knob's position goes to the mapper.
    edit->knob()->setPosition(0.5);
    EXPECT_DOUBLE_EQ(mapper->value(), 100);
    EXPECT_EQ(edit->field()->text(), "100.0");
    EXPECT_EQ(values, (std::vector<double>{50, 100}));

    // Set by code: no report.
    edit->setValue(20);
    EXPECT_DOUBLE_EQ(edit->knob()->position(), 0.1);
    EXPECT_EQ(edit->field()->text(), "20.0");
    EXPECT_EQ(values.size(), 2u);

    // The mapper changed behind the edit's back.
    mapper->setValue(150);
    // The edit does not notice a change made directly on the mapper; this call brings field and
    // knob up to date, 150 / 200 = 0.75, and reports nothing.
    edit->refreshFromMapper();
    EXPECT_EQ(edit->field()->text(), "150.0");
    EXPECT_DOUBLE_EQ(edit->knob()->position(), 0.75);
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(KnobEditTest, AReceiverMayDestroyTheEditWhileABuddySetsIt)
{
    // A drag controller sets the value; the knob's report reaches a
    // receiver that closes the view.
    auto* doomed = new KnobEdit(frame);
    // The guard turns null when the edit is deleted. Destroying a child window deletes it at once,
    // so after its report setBuddyValue may no longer touch the edit's members.
    GuardedPtr<AbstractKnobEdit> alive(doomed);
    int reports = 0;
    doomed->valueChanged.connect([&reports, doomed](double) {
        ++reports;
        doomed->Destroy();
    });
    doomed->setBuddyValue(0.5);
    EXPECT_FALSE(alive);
    EXPECT_EQ(reports, 1);
}

TEST_F(KnobEditTest, BuddyRangeIsTheMappersOrUnbounded)
{
    // With no mapper there is no natural limit, so a buddy gets the whole double range with a step
    // of 0.1.
    BuddyRange range = edit->buddyRange();
    EXPECT_EQ(range.minimum, -DBL_MAX);
    EXPECT_EQ(range.maximum, DBL_MAX);
    EXPECT_DOUBLE_EQ(range.step, 0.1);
    edit->setMapper(RCPtr<EditValue>(new BareValue));
    range = edit->buddyRange();
    EXPECT_EQ(range.minimum, 0);
    EXPECT_EQ(range.maximum, 0);
    EXPECT_DOUBLE_EQ(range.step, 0.1);
    edit->setMapper(RCPtr<EditValue>(new ScaledValue));
    edit->setBuddyValue(30);
    EXPECT_DOUBLE_EQ(edit->buddyValue(), 30);
    // Unlike setValue with a mapper, a value set by a buddy is reported, and exactly once.
    EXPECT_EQ(values, (std::vector<double>{30}));
}

TEST_F(KnobEditTest, TextEntrySideIsTheField)
{
    edit->SetValue("7.5");
    EXPECT_EQ(edit->field()->GetValue(), "7.5");
    EXPECT_EQ(edit->GetValue(), "7.5");
    edit->SetSelection(0, 1);
    long from = -1;
    long to = -1;
    edit->field()->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 1);
    edit->SetEditable(false);
    EXPECT_FALSE(edit->field()->IsEditable());
}

TEST_F(KnobEditTest, SpinArrowsStepAndReportOnce)
{
    auto* spin = new SpinKnobEdit(frame);
    std::vector<double> spun;
    spin->valueChanged.connect([&](double v) { spun.push_back(v); });
    spin->setScale(256);
    // One spin step is 1/256 of the knob's span, so on a scale of 256 two steps make 2.
    spin->onSpin(+2);
    EXPECT_DOUBLE_EQ(spin->value(), 2);
    EXPECT_EQ(spin->field()->text(), "2");
    EXPECT_EQ(spun, (std::vector<double>{2}));

    spin->setMapper(RCPtr<EditValue>(new ScaledValue));
    // With a mapper the step size is the mapper's: three steps of 0.5 from 0 give 1.5. Attaching
    // the mapper adds no report of its own.
    spin->onSpin(+3);
    EXPECT_DOUBLE_EQ(spin->value(), 1.5);
    EXPECT_EQ(spin->field()->text(), "1.5");
    EXPECT_DOUBLE_EQ(spin->knob()->position(), 1.5 / 200);
    EXPECT_EQ(spun, (std::vector<double>{2, 1.5}));
    // The arrows' own signal drives it.
    spin->spinButton()->spun(-1);
    EXPECT_DOUBLE_EQ(spin->value(), 1.0);
}

TEST_F(KnobEditTest, KeysInTheFieldAndOnTheKnobReachTheEditFirst)
{
    std::vector<int> keys;
    // wx does not pass key-down events up to a parent by itself, so the edit has to hand on those
    // of its field and knob. Leaving F2 unskipped uses it up; a skipped key such as 'A' must come
    // back skipped so that the child can still handle it.
    edit->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
        keys.push_back(event.GetKeyCode());
        if (event.GetKeyCode() != WXK_F2)
            event.Skip();
    });
    struct Case
    {
        wxWindow* window;
        int key;
        bool skipped;
    };
    const Case cases[] = {
        {edit->field(), WXK_F2, false},
        {edit->field(), 'A', true},
        {edit->knob(), WXK_F2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        wxKeyEvent key = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.SetEventObject(c.window);
        c.window->GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(key.GetSkipped(), c.skipped);
    }
    // Each key arrives exactly once, in the order sent.
    EXPECT_EQ(keys, (std::vector<int>{WXK_F2, 'A', WXK_F2}));
}
