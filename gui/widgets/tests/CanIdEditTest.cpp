/*
 * Checks how CanIdEdit holds, shows and reads a CAN identifier, where bit 0x20000000 marks an
 * extended identifier and a standard one fits eleven bits, up to 0x7FF. The first test works on
 * in-memory settings alone; the others share a fixture that shows a frame, builds edits inside it
 * and records their reports in two vectors. Tests drive an edit through its methods or through
 * events, then compare identifier, text, type label and recorded reports. Comparing a report list
 * as a whole also catches a report too many or in the wrong order.
 */
#include "gui/widgets/CanIdEdit.h"

#include "core/foundation/values/Variant.h"
#include "core/ports/CanPort.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextEdit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/tooltip.h>

using namespace korr;
using namespace korr::gui::wx;

// With true under the new key and false under the old one the answer is true, so the old value
// counts only while the new key is absent.
TEST(CanIdPreference, NewKeyFirstThenTheOldOneThenHexadecimal)
{
    struct Case
    {
        const char* key;
        const char* alias;
        bool expected;
        // Tells a stored true from the default true: the first case expects hexadecimal although
        // neither key is held.
        bool held;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, false}, {"false", nullptr, false, true},
        {nullptr, "false", false, true}, {"true", "false", true, true},
        {"false", "true", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key ? c.key : "-") + "/" + (c.alias ? c.alias : "-"));
        korr::MemorySettings settings;
        if (c.key)
            settings.setValue("Preferences/Can/HexIDs", Variant(std::string(c.key) == "true"));
        if (c.alias)
            settings.setValue("app/hex_can_ids", Variant(std::string(c.alias) == "true"));
        EXPECT_EQ(hexCanIdsPreference(settings), c.expected);
        EXPECT_EQ(holdsHexCanIdsPreference(settings), c.held);
        // Hexadecimal is the absence of an option: a true preference gives 0, a false one the
        // Decimal bit.
        EXPECT_EQ(CanIdEdit::optionsFor(settings), c.expected ? 0 : CanIdFormat::Decimal);
    }
}

namespace {

// Edits are children of the frame, so destroying the frame takes along those a test leaves behind.
class CanIdEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "can id", wxDefaultPosition, wxSize(300, 100));
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    // The recorders are connected after construction, so the starting identifier does not show up
    // in the lists.
    CanIdEdit* make(std::uint32_t id, CanIdEdit::Options options = 0)
    {
        auto* edit = new CanIdEdit(frame, id, options);
        edit->changed.connect([this](std::uint32_t v) { changes.push_back(v); });
        edit->enterPressed.connect([this](std::uint32_t v) { enters.push_back(v); });
        return edit;
    }

    // Constructed with the fixture, before SetUp runs, so it is in place before the first window
    // exists.
    ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    std::vector<std::uint32_t> changes;
    std::vector<std::uint32_t> enters;
};

} // namespace

// Standard identifiers show three hexadecimal digits, extended ones eight, without the marker bit.
// Register form moves a standard identifier up five bits: 0x123 << 5 is 0x2460.
TEST_F(CanIdEditTest, TextsInEachForm)
{
    struct Case
    {
        std::uint32_t id;
        CanIdEdit::Options options;
        const char* text;
        const char* type;
    };
    const Case cases[] = {
        {0x123, 0, "0x123", " S "},
        {0x20000123, 0, "0x00000123", " E "},
        {0x123, CanIdFormat::Register, "0x2460", " S "},
        {0x123, CanIdFormat::Decimal, "291", " S "},
        {CanIdEdit::kNone, 0, "", " - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CanIdEdit* edit = make(c.id, c.options);
        EXPECT_EQ(edit->field()->text(), String(c.text));
        EXPECT_EQ(edit->typeButton()->GetLabel(), wxString(c.type));
        edit->Destroy();
    }
}

// Bare digits are read in the displayed base, and a 0x prefix forces hexadecimal even in the
// decimal form, so "0x10" shows as 16. In register form "0x10000" would be 0x800 as a standard
// identifier, one more than 0x7FF allows. It is therefore taken as extended, which stands three
// bits up: 0x10000 >> 3 is 0x2000, plus the marker bit.
TEST_F(CanIdEditTest, TypingANumberTooLargeForElevenBitsSwitchesToExtended)
{
    struct Case
    {
        std::uint32_t start;
        CanIdEdit::Options options;
        const char* typed;
        std::uint32_t expected;
        const char* shown;
    };
    const Case cases[] = {
        {0x100, 0, "800", 0x20000800, "0x00000800"},
        {0x100, 0, "7FF", 0x7FF, "0x7FF"},
        {0x100, 0, "0x20000010", 0x20000010, "0x00000010"},
        {0x100, CanIdFormat::Decimal, "2048", 0x20000800, "2048"},
        {0x100, CanIdFormat::Decimal, "0x10", 0x10, "16"},
        // Register form: the standard identifier stands five bits up, so its
        // own register text stays standard.
        {0x100, CanIdFormat::Register, "0x2000", 0x100, "0x2000"},
        {0x100, CanIdFormat::Register, "0x10000", 0x20002000, "0x00010000"},
        // A decimal text is the identifier itself, register form or not.
        {0x100, CanIdFormat::Decimal | CanIdFormat::Register, "800", 800, "800"},
        // An extended identifier stays extended, however small the number.
        {0x20000100, 0, "5", 0x20000005, "0x00000005"},
        // A text that does not read brings the identifier's text back.
        {0x100, 0, "xyz", 0x100, "0x100"},
        {0x100, 0, "", 0x100, "0x100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The vector is shared by the edits of all cases, so it is emptied to count this edit's
        // reports alone.
        changes.clear();
        CanIdEdit* edit = make(c.start, c.options);
        edit->onText(c.typed);
        EXPECT_EQ(edit->id(), c.expected);
        EXPECT_EQ(edit->field()->text(), String(c.shown));
        // Only a real change is reported: "0x2000" in register form reads as 0x100 again, and
        // unreadable text leaves 0x100, so both stay silent.
        EXPECT_EQ(changes.size(), c.expected == c.start ? 0u : 1u);
        edit->Destroy();
    }
}

// 0x20012345 cut to its low eleven bits is 0x345. The upper bits are lost from the identifier
// itself, so the way back relies on the remembered extended one.
TEST_F(CanIdEditTest, ToggleKeepsTheLowBitsAndBackRestoresTheExtendedId)
{
    CanIdEdit* edit = make(0x20012345);
    edit->toggleType();
    EXPECT_EQ(edit->id(), 0x345u);
    EXPECT_EQ(edit->typeButton()->GetLabel(), " S ");
    edit->toggleType();
    EXPECT_EQ(edit->id(), 0x20012345u);
    // Another standard identifier is remembered as its own extended form.
    edit->setExtended(false);
    // setId does not report: 0x12 is missing from the list checked at the end, although it
    // replaces the remembered extended identifier.
    edit->setId(0x12);
    EXPECT_EQ(edit->lastExtendedId(), 0x20000012u);
    edit->setExtended(true);
    EXPECT_EQ(edit->id(), 0x20000012u);
    edit->setExtended(true); // already: nothing
    EXPECT_EQ(changes, (std::vector<std::uint32_t>{0x345, 0x20012345, 0x345, 0x20000012}));
}

TEST_F(CanIdEditTest, NoneOnlyWhenAllowed)
{
    CanIdEdit* edit = make(0x10);
    // While none is not allowed, clearing falls back to 0 and is reported as a change from 0x10.
    edit->clear();
    EXPECT_EQ(edit->id(), 0u);
    EXPECT_FALSE(edit->clearButton()->IsShown());

    edit->setAllowNone(true);
    EXPECT_TRUE(edit->clearButton()->IsShown());
    // Empty text means none only now; without the permission it would bring the old text back.
    edit->onText("");
    EXPECT_EQ(edit->id(), CanIdEdit::kNone);
    EXPECT_EQ(edit->typeButton()->GetLabel(), " - ");
    // From none, toggling counts it as 0.
    edit->toggleType();
    EXPECT_EQ(edit->id(), 0x20000000u);
    EXPECT_EQ(changes, (std::vector<std::uint32_t>{0, CanIdEdit::kNone, 0x20000000}));
}

// Upper bits are cut off, not refused: 0x801 becomes 0x001, and a typed 800 becomes 0. This holds
// for the present identifier, typed text and setId alike.
TEST_F(CanIdEditTest, WithoutExtendedIdentifiersEverythingIsStandard)
{
    CanIdEdit* edit = make(0x20000801);
    edit->setAllowExtended(false);
    EXPECT_EQ(edit->id(), 0x001u);
    EXPECT_FALSE(edit->typeButton()->IsEnabled());
    edit->onText("800");
    EXPECT_EQ(edit->id(), 0x000u);
    edit->setId(0x20000123);
    EXPECT_EQ(edit->id(), 0x123u);
}

TEST_F(CanIdEditTest, EnterTakesTheTextThenReportsTheIdentifier)
{
    CanIdEdit* edit = make(0x10);
    edit->field()->SetFocus();
    // ChangeValue sets the text without a text event, and MarkDirty then flags it as edited, as
    // typing would leave it. The identifier is still 0x10 until Enter arrives.
    edit->field()->ChangeValue("1A");
    edit->field()->MarkDirty();
    wxCommandEvent enter(wxEVT_TEXT_ENTER, edit->field()->GetId());
    enter.SetEventObject(edit->field());
    edit->field()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(edit->id(), 0x1Au);
    ASSERT_FALSE(enters.empty());
    EXPECT_EQ(enters.back(), 0x1Au);
    EXPECT_EQ(changes, (std::vector<std::uint32_t>{0x1A}));
}

// Destroying a child window deletes it at once, so the edit is gone while onText is still running.
// After reporting, onText must not touch its members again.
TEST_F(CanIdEditTest, AReceiverOfTheChangeMayDestroyTheEdit)
{
    CanIdEdit* edit = make(0x10);
    GuardedPtr<CanIdEdit> alive(edit);
    edit->changed.connect([edit](std::uint32_t) { edit->Destroy(); });
    edit->onText("800");
    EXPECT_FALSE(alive);
    EXPECT_EQ(changes, (std::vector<std::uint32_t>{0x20000800}));
}

TEST_F(CanIdEditTest, APreferenceChangeSwitchesTheDisplayAtOnce)
{
    korr::MemorySettings settings;
    CanIdEdit* edit = make(0x123);
    edit->setSettings(&settings);
    // Sent to the edit by hand after each settings step, since the edit rereads the preference
    // when this event arrives.
    SettingsChangedEvent event;
    // Nothing stored: the display stays.
    edit->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(edit->field()->text(), "0x123");
    settings.setValue("Preferences/Can/HexIDs", Variant(false));
    edit->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(edit->field()->text(), "291");
    // With the new key removed the old one decides again, which turns 291 back into 0x123.
    settings.remove("Preferences/Can/HexIDs");
    settings.setValue("app/hex_can_ids", Variant(true));
    edit->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(edit->field()->text(), "0x123");
}

// The tooltip set on the whole edit lands on the field, while the two buttons keep their own
// texts.
TEST_F(CanIdEditTest, ToolTipsGoToTheField)
{
    CanIdEdit* edit = make(0x10);
    edit->SetToolTip("identifier");
    ASSERT_NE(edit->field()->GetToolTip(), nullptr);
    EXPECT_EQ(edit->field()->GetToolTip()->GetTip(), "identifier");
    EXPECT_EQ(edit->typeButton()->GetToolTipText(), "ID: Standard (S) / Extended (E)");
    EXPECT_EQ(edit->clearButton()->GetToolTipText(), "Clear");
}
