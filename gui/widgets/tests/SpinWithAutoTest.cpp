// The "Auto" spin control: the word and numbers typed, the range kept while
// stepping, and what its signal carries.
#include "gui/widgets/SpinWithAuto.h"

#include "gui/widgets/SpinCtrlTextGeneric.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <vector>

using korr::gui::wx::SpinWithAuto;

namespace {

// Holds one control per test. The receiver is connected after construction, so the starting value
// is not among the emitted ones.
class SpinWithAutoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "auto spin");
        spin = new SpinWithAuto(frame);
        spin->valueChanged.connect([this](int v) { emitted.push_back(v); });
    }
    void TearDown() override { frame->Destroy(); }

    // Types the text into the field and presses Enter.
    void type(const wxString& text)
    {
        spin->textCtrl()->ChangeValue(text);
        // ChangeValue clears the modified flag, so it is set by hand to make the text count as
        // typed by the user.
        spin->textCtrl()->MarkDirty();
        wxCommandEvent event(wxEVT_TEXT_ENTER, spin->textCtrl()->GetId());
        event.SetEventObject(spin->textCtrl());
        spin->textCtrl()->ProcessWindowEvent(event);
    }
    void press(int code)
    {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_CHAR);
        event.m_keyCode = code;
        event.SetEventObject(spin->textCtrl());
        spin->textCtrl()->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
    SpinWithAuto* spin = nullptr;
    std::vector<int> emitted;
};

} // namespace

// The word stands for -1, the lowest value of the range. Base 16 is refused for display.
TEST_F(SpinWithAutoTest, StartsAutomatic)
{
    EXPECT_EQ(spin->GetName(), "SpinWithAuto");
    EXPECT_EQ(spin->intValue(), -1);
    EXPECT_EQ(spin->textCtrl()->GetValue(), "Auto");
    EXPECT_EQ(spin->minimum(), -1);
    EXPECT_EQ(spin->maximum(), 256);
    EXPECT_EQ(spin->GetBase(), 10);
    EXPECT_FALSE(spin->SetBase(16));
}

TEST_F(SpinWithAutoTest, TypedTexts)
{
    // The rows share one control, so their order matters: "auto" and "banana" are no numbers and
    // fall back to the value of the row before, -1 and 7. Hexadecimal input is read but shown in
    // decimal.
    const struct
    {
        const char* typed;
        int value;
        const char* shown;
    } cases[] = {
        {"3", 3, "3"},
        {"0x10", 16, "16"},
        {"Auto", -1, "Auto"},
        // Only the word itself: in lower case it is no number.
        {"auto", -1, "Auto"},
        {"7", 7, "7"},
        {"banana", 7, "7"},
        // Held to the range.
        {"300", 256, "256"},
        {"-20", -1, "Auto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.typed);
        EXPECT_EQ(spin->intValue(), c.value);
        EXPECT_EQ(spin->textCtrl()->GetValue(), c.shown);
        // Stops the test here if nothing was emitted, as back() on an empty vector is undefined.
        ASSERT_FALSE(emitted.empty());
        EXPECT_EQ(emitted.back(), c.value);
    }
}

TEST_F(SpinWithAutoTest, SteppingStaysInItsRange)
{
    press(WXK_UP);
    EXPECT_EQ(spin->intValue(), 0);
    EXPECT_EQ(spin->textCtrl()->GetValue(), "0");
    press(WXK_DOWN);
    EXPECT_EQ(spin->textCtrl()->GetValue(), "Auto");
    // Already at the lowest value, so this press changes nothing and emits nothing; the log keeps
    // two entries.
    press(WXK_DOWN);
    EXPECT_EQ(spin->intValue(), -1);
    EXPECT_EQ(emitted, (std::vector<int>{0, -1}));

    // A page step from 250 would pass the end and is held at 256. Values set by the program are
    // treated more strictly than typed ones: 257 and -2 are refused and the old value stays.
    EXPECT_TRUE(spin->setIntValue(250));
    press(WXK_PAGEUP);
    EXPECT_EQ(spin->intValue(), 256);
    EXPECT_FALSE(spin->setIntValue(257));
    EXPECT_FALSE(spin->setIntValue(-2));
    EXPECT_EQ(spin->intValue(), 256);
}
