/*
 * Drives a value editor the way a user and its drag handle would, and checks the value kept, the
 * text shown and the signals sent. The fixture puts the editors into a frame and collects what
 * valueChanged() sends in one list per test. Text, button and mouse input is made as wx events
 * that are processed at once, so results can be compared right after. setOptions() replaces the
 * value without a signal, while committed texts, setValue() and setBuddyValue() signal when the
 * value or its type changes.
 */
#include "app/value_editors/VarEdit.h"

#include "app/value_editors/ValueAdjuster.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DragValueController.h"
#include "gui/widgets/TextEdit.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cfloat>
#include <vector>

using korr::String;
using vellora::Var;
using vellora::VarEdit;
using vellora::VarEditOptions;
namespace T = vellora::VarType;

namespace {

// graphics is a member, so it exists before SetUp() builds the frame and lasts until after
// TearDown().
class VarEditTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "var edit"); }
    void TearDown() override { frame->Destroy(); }

    // The frame is the parent and owns the editor; tests that make one editor per case destroy it
    // themselves. The slot is connected after construction, so a signal from the constructor would
    // not be recorded.
    VarEdit* make(const VarEditOptions& options)
    {
        auto* edit = new VarEdit(frame, options);
        edit->valueChanged().connect([this](Var v) { emitted.push_back(v); });
        return edit;
    }
    // Types the text into the field and presses Enter.
    static void commit(VarEdit* edit, const char* text)
    {
        // SetValue() sends a text event but no Enter event, so the commit needs the second one. As
        // a command event it also travels up to the field's parents.
        edit->textField()->SetValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, edit->textField()->GetId());
        enter.SetEventObject(edit->textField());
        edit->textField()->ProcessWindowEvent(enter);
    }
    static String shown(VarEdit* edit) { return String(edit->textField()->GetValue()); }

    // The reset button and the adjuster look up their icons.
    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    std::vector<Var> emitted;
};

TEST_F(VarEditTest, BuildsOneRowFromTheOptions)
{
    VarEditOptions options;
    options.windowStyle = wxBORDER_SUNKEN;
    options.value = Var::ofInt32(-7);
    options.adjusterEnabled = 1;
    VarEdit* edit = make(options);
    // The sunken border asked for in the options arrives as the themed one.
    EXPECT_TRUE(edit->HasFlag(wxBORDER_THEME));
    EXPECT_EQ(shown(edit), String("-7"));
    EXPECT_FALSE(edit->resetButton()->IsEnabled());
    EXPECT_TRUE(edit->adjuster()->IsEnabled());
    EXPECT_TRUE(edit->resetButton()->GetBitmap().IsOk());
    EXPECT_TRUE(edit->adjuster()->image().IsOk());
    // The handle's controller acts on the editor, not on the text field.
    EXPECT_EQ(edit->adjuster()->controller().target(), edit);
    EXPECT_TRUE(edit->textField()->HasFlag(wxTE_PROCESS_ENTER));

    // Field, handle, button from left to right; the field takes the room.
    edit->SetSize(300, 30);
    edit->Layout();
    EXPECT_LT(edit->textField()->GetPosition().x, edit->adjuster()->GetPosition().x);
    EXPECT_LT(edit->adjuster()->GetPosition().x, edit->resetButton()->GetPosition().x);
    EXPECT_GT(edit->textField()->GetSize().x, 150);

    // Options again: value and flags, no signal.
    options.value = Var::ofUInt32(3);
    options.resetEnabled = 1;
    options.adjusterEnabled = 0;
    edit->setOptions(options);
    EXPECT_EQ(shown(edit), String("3"));
    EXPECT_TRUE(edit->resetButton()->IsEnabled());
    EXPECT_FALSE(edit->adjuster()->IsEnabled());
    EXPECT_TRUE(emitted.empty());
}

TEST_F(VarEditTest, TextsOfValues)
{
    struct Case
    {
        Var value;
        bool typed;
        bool hex;
        const char* expected;
    };
    // Hexadecimal digits are padded to the width of the type: 255 is 00FF in two bytes, 0x12345 is
    // 012345 in three. A typed text puts @, the byte count and a letter before the value, which
    // stays decimal even with hexadecimal set. The payload is cut to the type, so 64 one bits in
    // an Int16 read FFFF or -1. An undefined value shows the empty text.
    const Case cases[] = {
        {Var(255, T::UInt16), false, true, "00FF"},
        {Var(255, T::UInt16), false, false, "255"},
        {Var(255, T::UInt16), true, true, "@2u:255"},
        {Var(0xAB, T::UInt8), false, true, "AB"},
        {Var(0x12345, T::UInt24), false, true, "012345"},
        {Var(~std::uint64_t(0), T::Int16), false, true, "FFFF"},
        {Var(~std::uint64_t(0), T::Int16), false, false, "-1"},
        {Var::ofUInt64(0x1234), false, true, "0000000000001234"},
        {Var::ofDouble(1.5), false, false, "1.5"},
        {Var::ofDouble(1.5), true, false, "@8f:1.5"},
        {Var(), false, false, "n/a"},
        {Var(), true, true, "n/a"},
    };
    VarEditOptions options;
    options.emptyText = "n/a";
    // One editor serves all rows, so each setOptions() must replace the text of the row before.
    VarEdit* edit = make(options);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        options.typedText = c.typed;
        options.hexadecimal = c.hex;
        options.value = c.value;
        edit->setOptions(options);
        EXPECT_EQ(shown(edit), String(c.expected));
    }
}

TEST_F(VarEditTest, CommittedTexts)
{
    // Each case starts from int16 5 with default int16 9.
    struct Case
    {
        const char* text;
        bool reset;
        // 0 stands for no target type: the text itself then decides the type.
        std::uint8_t target;
        Var expected;
        const char* shownAfter;
        bool emits;
        // Rows that leave this out use a dash, which makes a typed dash mean undefined.
        const char* emptyText = "-";
    };
    // 40000 does not fit in an Int16 and wraps to 40000 - 65536 = -25536; 2.9 loses its fraction.
    // A text that is no number, or that gives the present value, sends nothing and the field shows
    // the value again, so 0x5 becomes 5. Without a target type, @4f:2.5 brings its own type and a
    // plain 7 becomes a double. A typed dash gives undefined even with reset enabled.
    const Case cases[] = {
        {"40000", false, T::Int16, Var(std::uint64_t(-25536), T::Int16), "-25536", true},
        {"abc", false, T::Int16, Var(5, T::Int16), "5", false},
        {"5", false, T::Int16, Var(5, T::Int16), "5", false},
        {"0x5", false, T::Int16, Var(5, T::Int16), "5", false},
        {"", true, T::Int16, Var(9, T::Int16), "9", true},
        {"", false, T::Int16, Var(5, T::Int16), "5", false},
        {"-", true, T::Int16, Var(), "-", true},
        {"@4f:2.5", false, 0, Var::ofFloat(2.5f), "2.5", true},
        {"7", false, 0, Var::ofDouble(7), "7", true},
        {"2.9", false, T::Int16, Var(2, T::Int16), "2", true},
        // An empty field when the empty text is empty too: the default when
        // reset is enabled, else the undefined value.
        {"", true, T::Int16, Var(9, T::Int16), "9", true, ""},
        {"", false, T::Int16, Var(), "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VarEditOptions options;
        options.value = Var(5, T::Int16);
        options.defaultValue = Var(9, T::Int16);
        options.resetEnabled = c.reset;
        options.targetType = c.target;
        options.emptyText = c.emptyText;
        VarEdit* edit = make(options);
        emitted.clear();
        commit(edit, c.text);
        EXPECT_TRUE(edit->value().isIdentical(c.expected))
            << edit->value().toTypedString().toStdString();
        EXPECT_EQ(shown(edit), String(c.shownAfter));
        // Fatal on a mismatch, since emitted[0] is read next.
        ASSERT_EQ(emitted.size(), c.emits ? 1u : 0u);
        if (c.emits) {
            EXPECT_TRUE(emitted[0].isIdentical(c.expected));
        }
        edit->Destroy();
    }
}

TEST_F(VarEditTest, SameValueTwiceEmitsOnce)
{
    VarEditOptions options;
    options.targetType = T::Int16;
    VarEdit* edit = make(options);
    // The first text stores -25536 and signals; the next two both convert to that same value.
    commit(edit, "40000");
    commit(edit, "40000");
    commit(edit, "-25536");
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(shown(edit), String("-25536"));

    // Converted to the target type first: the same value.
    edit->setValue(Var(std::uint64_t(-25536), T::Int64));
    EXPECT_EQ(emitted.size(), 1u);
    EXPECT_EQ(edit->value().code(), T::Int16);

    // Without a target type the same payload in another type is a change.
    options.targetType = 0;
    // options.value is still undefined, so the editor drops -25536 without a signal. 7 as UInt8
    // and then as UInt16 are two changes, the repeat is none: 1 + 2 = 3.
    edit->setOptions(options);
    edit->setValue(Var(7, T::UInt8));
    edit->setValue(Var(7, T::UInt16));
    edit->setValue(Var(7, T::UInt16));
    EXPECT_EQ(emitted.size(), 3u);
}

TEST_F(VarEditTest, ResetButtonRestoresTheDefault)
{
    VarEditOptions options;
    options.value = Var::ofInt32(1);
    options.defaultValue = Var::ofInt32(42);
    options.resetEnabled = 1;
    VarEdit* edit = make(options);
    wxCommandEvent click(wxEVT_BUTTON, edit->resetButton()->GetId());
    click.SetEventObject(edit->resetButton());
    edit->resetButton()->ProcessWindowEvent(click);
    EXPECT_TRUE(edit->value().isIdentical(Var::ofInt32(42)));
    EXPECT_EQ(shown(edit), String("42"));
    ASSERT_EQ(emitted.size(), 1u);

    // clear() empties the field only.
    edit->clear();
    EXPECT_EQ(shown(edit), String(""));
    EXPECT_TRUE(edit->value().isIdentical(Var::ofInt32(42)));
    EXPECT_EQ(emitted.size(), 1u);
}

TEST_F(VarEditTest, DragRangeAndSteps)
{
    struct Case
    {
        Var value;
        std::uint8_t target;
        bool floating;
    };
    // The target type decides before the value's own type: an Int32 with target Double drags as
    // floating. The Int32, the UInt8 and the undefined value share the 32-bit signed range; the
    // UInt8 is not narrowed to 0 to 255.
    const Case cases[] = {
        {Var::ofInt32(0), 0, false}, {Var(0, T::UInt8), 0, false},       {Var::ofFloat(0), 0, true},
        {Var::ofDouble(0), 0, true}, {Var::ofInt32(0), T::Double, true}, {Var(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toTypedString().toStdString());
        VarEditOptions options;
        options.value = c.value;
        options.targetType = c.target;
        VarEdit* edit = make(options);
        const korr::gui::wx::BuddyRange range = edit->buddyRange();
        if (c.floating) {
            // DBL_MIN is the smallest positive normal number, hence the negated maximum.
            EXPECT_EQ(range.minimum, -DBL_MAX);
            EXPECT_EQ(range.maximum, DBL_MAX);
            EXPECT_EQ(range.step, 0.1);
        } else {
            EXPECT_EQ(range.minimum, -2147483648.0);
            EXPECT_EQ(range.maximum, 2147483647.0);
            EXPECT_EQ(range.step, 1.0);
        }
        edit->Destroy();
    }
}

TEST_F(VarEditTest, BuddyValueAndSetting)
{
    struct Case
    {
        Var value;
        double expected;
    };
    // The bits of -3 stored in an Int8 come back with their sign, while 200 in a UInt8 stays
    // positive. The largest 64-bit number has no exact double: value and literal both round to 2
    // to the power of 64.
    const Case cases[] = {
        {Var(std::uint64_t(-3), T::Int8), -3},
        {Var(200, T::UInt8), 200},
        {Var::ofUInt64(~std::uint64_t(0)), 18446744073709551615.0},
        {Var::ofFloat(0.25f), 0.25},
        {Var::ofDouble(-1e300), -1e300},
        {Var(), 0},
    };
    VarEditOptions options;
    VarEdit* edit = make(options);
    for (const Case& c : cases) {
        options.value = c.value;
        edit->setOptions(options);
        EXPECT_EQ(edit->buddyValue(), c.expected) << c.value.toTypedString().toStdString();
    }

    // With a target type the double becomes that type.
    options.value = Var(5, T::Int16);
    options.targetType = T::Int16;
    edit->setOptions(options);
    edit->setBuddyValue(40000);
    EXPECT_TRUE(edit->value().isIdentical(Var(std::uint64_t(-25536), T::Int16)));
    // Without one an integer stays an integer, a float a float.
    options.targetType = 0;
    options.value = Var::ofInt32(5);
    edit->setOptions(options);
    edit->setBuddyValue(6);
    EXPECT_TRUE(edit->value().isIdentical(Var::ofInt32(6)));
    EXPECT_EQ(edit->buddyRange().step, 1.0);
    options.value = Var::ofFloat(1);
    edit->setOptions(options);
    edit->setBuddyValue(1.5);
    EXPECT_TRUE(edit->value().isIdentical(Var::ofFloat(1.5f)));
    // An undefined value takes the double.
    options.value = Var();
    edit->setOptions(options);
    edit->setBuddyValue(2);
    EXPECT_TRUE(edit->value().isIdentical(Var::ofDouble(2)));
    EXPECT_EQ(shown(edit), String("2"));
    // One signal for each of the four setBuddyValue() calls, none for the setOptions() calls
    // between them.
    EXPECT_EQ(emitted.size(), 4u);
}

TEST_F(VarEditTest, DraggingTheHandleChangesTheValue)
{
    VarEditOptions options;
    options.value = Var::ofInt32(10);
    options.adjusterEnabled = 1;
    VarEdit* edit = make(options);
    frame->Show();
    vellora::ValueAdjuster* handle = edit->adjuster();
    // Positions are relative to the handle. Going through GetEventHandler() also reaches handlers
    // pushed onto the window. The button counts as held until the release, since
    // wxMouseEvent::Dragging() needs a held button.
    auto send = [&](wxEventType type, int y) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(4, y));
        event.SetLeftDown(type != wxEVT_LEFT_UP);
        event.SetEventObject(handle);
        handle->GetEventHandler()->ProcessEvent(event);
    };
    // Up by 3 pixels, from 8 to 5, at a step of 1 adds 3: 10 becomes 13.
    send(wxEVT_LEFT_DOWN, 8);
    send(wxEVT_MOTION, 5);
    send(wxEVT_LEFT_UP, 5);
    EXPECT_TRUE(edit->value().isIdentical(Var::ofInt32(13)));
    EXPECT_EQ(shown(edit), String("13"));
    EXPECT_EQ(emitted.size(), 1u);
}

} // namespace
