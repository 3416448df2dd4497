/*
 * Drives the number edits as a user would and checks their text, their value and the valueChanged
 * signal separately. retype() changes the text, which the validator may refuse at once; enter()
 * then commits it, which takes the value or restores the last good one. A commit reports the value
 * even if it did not change. Of the changes made by code, setBuddyValue() reports too, while the
 * DoubleEdit setters for value, text, limits and settings stay silent.
 */
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/UIntEdit.h"
#include "gui/widgets/UIntEditWithHexOption.h"
#include "gui/widgets/UIntValidator.h"

#include "core/models/properties/SettingsProperty.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class NumberEditTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "number edits"); }
    void TearDown() override { frame->Destroy(); }

    // What the native control does for typing: the text changes and the
    // change event follows (the validator judges it).
    static void retype(TextEdit* edit, const String& text)
    {
        // ChangeValue() sends no text event, so the emptied field is not judged as typing. Only
        // WriteText() is, and a refused text goes back to the last accepted one, not to the empty
        // field.
        edit->ChangeValue(String());
        edit->WriteText(text);
    }
    static void enter(TextEdit* edit)
    {
        // ProcessWindowEvent() runs the handlers before it returns, so the outcome of the commit
        // can be checked on the next line without an event loop.
        wxCommandEvent event(wxEVT_TEXT_ENTER, edit->GetId());
        event.SetEventObject(edit);
        edit->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(NumberEditTest, IntEditRevertsWordCharactersAtTheCommit)
{
    auto* edit = new IntEdit(frame, 7, 10, 0);
    std::vector<std::int64_t> seen;
    edit->valueChanged.connect([&](std::int64_t v) { seen.push_back(v); });
    retype(edit, "-");
    EXPECT_EQ(edit->text(), "-");
    EXPECT_EQ(edit->validationState(), Validator::Intermediate);
    // A letter among digits is only Intermediate, so the text stays while typing and the commit
    // replaces it with the last value, 7.
    retype(edit, "12a");
    EXPECT_EQ(edit->text(), "12a");
    enter(edit);
    EXPECT_EQ(edit->text(), "7");
    EXPECT_EQ(edit->value(), 7);
    retype(edit, "-42");
    enter(edit);
    EXPECT_EQ(edit->value(), -42);
    // Enter always commits: the reverted text reports the old value again.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{7, -42}));
    // A space is Invalid, not Intermediate, so the old text is back at once, with no commit.
    retype(edit, "4 2");
    EXPECT_EQ(edit->text(), "-42");
}

TEST_F(NumberEditTest, IntEditInBaseSixteenShowsUpperCaseDigits)
{
    auto* edit = new IntEdit(frame, 255, 16, 0);
    EXPECT_EQ(edit->text(), "FF");
    // Lower-case digits in the source make no difference: the display is always upper case and has
    // no 0x prefix.
    edit->setValue(0x1a2b);
    EXPECT_EQ(edit->text(), "1A2B");
    EXPECT_EQ(edit->value(), 0x1a2b);
}

TEST_F(NumberEditTest, BuddiesReportTheirRangesAndEmitOnEverySet)
{
    auto* intEdit = new IntEdit(frame, 0, 10, 0);
    auto* uintEdit = new UIntEdit(frame, 0, 10, 0);
    auto* hexEdit = new UIntEditWithHexOption(frame, 0, 0);
    auto* realEdit = new DoubleEdit(frame, 0, 0);
    realEdit->setMinimum(-5);
    realEdit->setMaximum(5);
    struct Case
    {
        Buddyable* buddy;
        BuddyRange range;
    };
    // The integer edits report 32-bit ranges although their signals carry 64-bit values. The real
    // edit has a step of 0.1 as long as no number of decimals is set.
    const Case cases[] = {
        {intEdit, {-2147483648.0, 2147483647.0, 1}},
        {uintEdit, {0, 4294967295.0, 1}},
        {hexEdit, {0, 4294967295.0, 1}},
        {realEdit, {-5, 5, 0.1}},
    };
    for (const Case& c : cases) {
        const BuddyRange range = c.buddy->buddyRange();
        EXPECT_EQ(range.minimum, c.range.minimum);
        EXPECT_EQ(range.maximum, c.range.maximum);
        EXPECT_DOUBLE_EQ(range.step, c.range.step);
    }
    // The step is one unit of the last decimal: 3 decimals give 0.001. Four rounding decimals, set
    // while the 3 fixed ones remain, move it to 0.0001.
    realEdit->setFixedDecimals(3);
    EXPECT_DOUBLE_EQ(realEdit->buddyRange().step, 0.001);
    realEdit->setRoundingDecimals(4);
    EXPECT_DOUBLE_EQ(realEdit->buddyRange().step, 0.0001);

    std::vector<std::int64_t> ints;
    intEdit->valueChanged.connect([&](std::int64_t v) { ints.push_back(v); });
    // The fraction is cut towards zero, so -3.9 becomes -3 and not -4. The second call leaves the
    // value at -3 and is still reported, unlike with the real edit below.
    intEdit->setBuddyValue(-3.9);
    intEdit->setBuddyValue(-3.2);
    EXPECT_EQ(ints, (std::vector<std::int64_t>{-3, -3}));
    EXPECT_EQ(intEdit->buddyValue(), -3);

    std::vector<std::uint64_t> uints;
    uintEdit->valueChanged.connect([&](std::uint64_t v) { uints.push_back(v); });
    uintEdit->setBuddyValue(12.7);
    EXPECT_EQ(uints, (std::vector<std::uint64_t>{12}));

    // A real edit reports a change once and an equal value not at all.
    std::vector<double> reals;
    realEdit->valueChanged.connect([&](double v) { reals.push_back(v); });
    realEdit->setBuddyValue(2.5);
    realEdit->setBuddyValue(2.5);
    EXPECT_EQ(reals, (std::vector<double>{2.5}));
}

TEST_F(NumberEditTest, HexOptionSwitchesTheDisplayAndKeepsTheValue)
{
    auto* edit = new UIntEditWithHexOption(frame, 255, 0);
    EXPECT_EQ(edit->edit()->text(), "255");
    edit->setHex(true);
    EXPECT_TRUE(edit->hexCheckBox()->GetValue());
    EXPECT_EQ(edit->edit()->text(), "FF");
    EXPECT_EQ(edit->value(), 255u);
    edit->setHex(false);
    EXPECT_EQ(edit->edit()->text(), "255");

    // The width pads the hexadecimal display with zeros: 255 shows as "00FF".
    edit->setHexWidth(4);
    edit->setHex(true);
    EXPECT_EQ(edit->edit()->text(), "00FF");
    std::vector<std::uint64_t> seen;
    edit->valueChanged.connect([&](std::uint64_t v) { seen.push_back(v); });
    // "1F" is shorter than the width, yet the commit takes it, reports 1 * 16 + 15 = 31 and pads
    // the text.
    retype(edit->edit(), "1F");
    enter(edit->edit());
    EXPECT_EQ(edit->edit()->text(), "001F");
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{31}));
}

TEST_F(NumberEditTest, HexOptionFollowsAUserToggle)
{
    auto* edit = new UIntEditWithHexOption(frame, 26, 0);
    CheckBox* box = edit->hexCheckBox();
    // A click as the native box gives it: the state, then the event.
    box->wxCheckBox::SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(1);
    box->ProcessWindowEvent(click);
    EXPECT_TRUE(edit->isHex());
    EXPECT_EQ(edit->edit()->text(), "1A");
}

TEST_F(NumberEditTest, BoundedUIntEditStartsAtZeroAndHoldsItsMaximum)
{
    UIntEdit* edit = UIntEdit::bounded(frame, 255, 10);
    EXPECT_EQ(edit->text(), "0");
    // 256 is above the maximum and more digits cannot bring it down, so it is refused while typing
    // and the text returns to "0".
    retype(edit, "256");
    EXPECT_EQ(edit->text(), "0");
    retype(edit, "200");
    enter(edit);
    EXPECT_EQ(edit->value(), 200u);
}

TEST_F(NumberEditTest, DoubleEditRoundsClampsAndFormats)
{
    auto* edit = new DoubleEdit(frame, 0, 0);
    struct Case
    {
        int fixed;
        int rounding;
        int maximumDecimals;
        double maximum;
        double value;
        const char* text;
    };
    // A -1 leaves that setting off. 12.345 is held at the maximum 10; 1.23456 with at most 3
    // decimals becomes 1.235, while 2.5 is not padded. With nothing set, six significant digits
    // are shown. The last two rows treat a half differently: rounding takes 0.25 up to 0.3,
    // whereas fixed decimals format 2.5 as "2".
    const Case cases[] = {
        {-1, 2, -1, 10, 12.345, "10"},
        {2, -1, -1, DoubleEdit::kNoMaximum, 3.14159, "3.14"},
        {-1, -1, 3, DoubleEdit::kNoMaximum, 2.5, "2.5"},
        {-1, -1, 3, DoubleEdit::kNoMaximum, 2.0, "2"},
        {-1, -1, 3, DoubleEdit::kNoMaximum, 1.23456, "1.235"},
        {-1, -1, -1, DoubleEdit::kNoMaximum, 1234567.0, "1.23457e+06"},
        {-1, 1, -1, DoubleEdit::kNoMaximum, 0.25, "0.3"},
        {0, -1, -1, DoubleEdit::kNoMaximum, 2.5, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One edit serves all rows, so each row sets all four properties; otherwise the maximum 10
        // of the first would hold in the second. The value comes last, because the limits and
        // decimals apply to it.
        edit->setFixedDecimals(c.fixed);
        edit->setRoundingDecimals(c.rounding);
        edit->setMaximumDecimals(c.maximumDecimals);
        edit->setMaximum(c.maximum);
        edit->setValue(c.value);
        EXPECT_EQ(edit->text(), c.text);
    }
}

TEST_F(NumberEditTest, DoubleEditLimitsClampTheCurrentValue)
{
    auto* edit = new DoubleEdit(frame, 0, 50);
    std::vector<double> seen;
    edit->valueChanged.connect([&](double v) { seen.push_back(v); });
    // Lowering the maximum pulls the current 50 down to 20 at once. Neither this nor the clamped
    // setValue() calls below emit valueChanged.
    edit->setMaximum(20);
    EXPECT_EQ(edit->value(), 20);
    edit->setMinimum(-10);
    edit->setValue(-100);
    EXPECT_EQ(edit->value(), -10);
    edit->setValue(100);
    EXPECT_EQ(edit->value(), 20);
    EXPECT_EQ(edit->text(), "20");
    EXPECT_TRUE(seen.empty());
}

TEST_F(NumberEditTest, DoubleEditCommitReportsTheRoundedValueAndRestoresBadText)
{
    auto* edit = new DoubleEdit(frame, 0, 1);
    edit->setRoundingDecimals(1);
    edit->setMaximum(100);
    std::vector<double> seen;
    edit->valueChanged.connect([&](double v) { seen.push_back(v); });
    retype(edit, "2.50");
    enter(edit);
    EXPECT_EQ(edit->text(), "2.5");
    // Unlike the bounded unsigned edit, this one lets a too large text stand until the commit,
    // which then clamps 250 to 100. Had it been refused while typing, the text would have returned
    // to "2.5".
    retype(edit, "250");
    enter(edit);
    EXPECT_EQ(edit->text(), "100");
    retype(edit, "1e");
    enter(edit);
    EXPECT_EQ(edit->text(), "100");
    // Enter always commits: the restored text reports its value again.
    EXPECT_EQ(seen, (std::vector<double>{2.5, 100, 100}));
}

TEST_F(NumberEditTest, DoubleEditWithAllowEmptyShowsNaNAsNothing)
{
    auto* edit = new DoubleEdit(frame, 0, 1);
    edit->setAllowEmpty(true);
    // NaN stands for "no value" and shows as an empty text.
    edit->setValue(std::nan(""));
    EXPECT_EQ(edit->text(), "");
    std::vector<double> seen;
    edit->valueChanged.connect([&](double v) { seen.push_back(v); });
    edit->setValue(4);
    // Committing an empty text is accepted but reports nothing, and the 4 set before does not come
    // back.
    retype(edit, "");
    enter(edit);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(edit->text(), "");
}

TEST_F(NumberEditTest, DoubleEditTextAndSettingsCarryTheValueWithoutSignals)
{
    auto* edit = new DoubleEdit(frame, 0, 1);
    std::vector<double> seen;
    edit->valueChanged.connect([&](double v) { seen.push_back(v); });
    edit->setText("6.25");
    EXPECT_EQ(edit->value(), 6.25);
    // Text that is not a number leaves the value as it was.
    edit->setText("x");
    EXPECT_EQ(edit->value(), 6.25);
    auto setting = edit->valueSetting("Dialog/gain");
    EXPECT_EQ(setting->key(), "Dialog/gain");
    EXPECT_EQ(setting->current().toString(), "6.25");
    // The setting takes its value as text too and writes it straight to the edit, again without a
    // signal.
    setting->apply(Variant(String("-3.5")));
    EXPECT_EQ(edit->value(), -3.5);
    // With the first flag false the call changes nothing. With it true, the second flag decides
    // between showing the 9 and emptying the text, even though setAllowEmpty() was not called
    // here.
    edit->setOptionalValue(9, false, false);
    EXPECT_EQ(edit->value(), -3.5);
    edit->setOptionalValue(9, true, false);
    EXPECT_EQ(edit->value(), 9);
    edit->setOptionalValue(9, true, true);
    EXPECT_EQ(edit->text(), "");
    EXPECT_TRUE(seen.empty());
}
