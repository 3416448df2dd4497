// The native combo's keys, selection, type-ahead and clearing, and the
// mixed-values hint of text fields.
#include "gui/controls/ComboBoxNative.h"
#include "gui/controls/MixedValues.h"

#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

using namespace korr;
using namespace korr::gui::wx;

namespace combo_box_native_test {

wxKeyEvent keyDown(int code, wxChar typed = WXK_NONE)
{
    wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    // Codes below 256 serve as their own character unless one is given, and special keys keep
    // WXK_NONE. So keyDown('B', 'b') has code 'B' with character 'b', while keyDown(WXK_UP)
    // carries no character.
    event.m_uniChar = typed == WXK_NONE && code < 256 ? wxChar(code) : typed;
    return event;
}

// Whether some handler took the key (false: it was skipped on).
bool send(wxWindow* window, wxKeyEvent event)
{
    // The event goes straight to the window's handlers and is no real key press, so a skipped key
    // has no native effect here.
    event.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(event);
}

struct FrameFixture
{
    FrameFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "combo", wxPoint(40, 40), wxSize(320, 200));
        panel = new wxPanel(frame);
        frame->Show();
    }
    // Deleting the frame directly takes the panel and its remaining children along at once, with
    // no event loop needed. Tests therefore leave their controls to it.
    ~FrameFixture() { delete frame; }
    wxFrame* frame;
    wxPanel* panel;
};

TEST(ComboBoxNativeTest, UpIsHandledDownGoesOnToTheNativeControl)
{
    FrameFixture f;
    auto* combo = new ComboBoxNative(f.panel, "beta", {"alpha", "beta", "gamma"}, wxCB_READONLY);
    std::vector<int> selections;
    combo->selectionChanged.connect([&](int n) { selections.push_back(n); });
    ASSERT_EQ(combo->selection(), 1);

    EXPECT_TRUE(send(combo, keyDown(WXK_UP)));
    EXPECT_EQ(combo->selection(), 0);
    EXPECT_TRUE(send(combo, keyDown(WXK_UP))); // held at the first item
    EXPECT_EQ(combo->selection(), 0);
    EXPECT_FALSE(send(combo, keyDown(WXK_DOWN)));
    EXPECT_EQ(combo->selection(), 0);
    // Just the move from 1 to 0 is reported. The second Up changes nothing, and the skipped Down
    // is left to the native control, which never sees this made-up event.
    EXPECT_EQ(selections, (std::vector<int>{0}));
}

TEST(ComboBoxNativeTest, SelectionTypeAheadAndEnter)
{
    FrameFixture f;
    auto* combo = new ComboBoxNative(f.panel, "", {"alpha", "beta", "bravo"}, wxCB_READONLY);
    std::vector<std::string> log;
    combo->selectionChanged.connect(
        [&](int n) { log.push_back("selection " + std::to_string(n)); });
    combo->textChanged.connect([&](const String& t) { log.push_back("text " + t.utf8_string()); });
    combo->itemSelected.connect(
        [&](const String& t, void*) { log.push_back("item " + t.utf8_string()); });

    // Three items allow 0 to 2, so 3 is ignored without a signal.
    combo->setSelection(3); // past the end: nothing
    EXPECT_EQ(combo->selection(), -1);
    send(combo, keyDown('B', 'b'));
    send(combo, keyDown('B', 'b'));
    EXPECT_EQ(combo->selection(), 2);
    // Each move reports in a fixed order: selection, text, item. The first 'b' finds beta, and the
    // second goes on to bravo instead of staying there.
    EXPECT_EQ(log, (std::vector<std::string>{"selection 1", "text beta", "item beta", "selection 2",
                                             "text bravo", "item bravo"}));
    combo->setSelection(-1);
    EXPECT_EQ(combo->selection(), -1);
    // With nothing selected, the next item is the first one.
    combo->selectNextWrapping();
    EXPECT_EQ(combo->selection(), 0);

    int enters = 0;
    combo->enterPressed.connect([&] { ++enters; });
    EXPECT_TRUE(send(combo, keyDown(WXK_RETURN)));
    EXPECT_TRUE(send(combo, keyDown(WXK_NUMPAD_ENTER)));
    EXPECT_EQ(enters, 2);
}

TEST(ComboBoxNativeTest, EditableValueAndClear)
{
    FrameFixture f;
    auto* combo = new ComboBoxNative(f.panel, "", {"alpha", "beta"});
    std::vector<int> selections;
    combo->selectionChanged.connect([&](int n) { selections.push_back(n); });
    combo->setValue("free text");
    EXPECT_EQ(combo->text(), String("free text"));
    EXPECT_EQ(combo->selection(), -1);
    combo->setSelection(1);
    combo->clear();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->text(), String());
    // The free text adds no entry because nothing was selected before it, so the selection did not
    // change. Clearing drops item 1 and reports -1.
    EXPECT_EQ(selections, (std::vector<int>{1, -1}));
}

TEST(ComboBoxNativeTest, ASlotDestroyingTheComboEndsTheRound)
{
    FrameFixture f;
    auto* combo = new ComboBoxNative(f.panel, "", {"alpha", "beta"}, wxCB_READONLY);
    int texts = 0;
    // The combo deletes itself in the middle of setSelection(), which would go on to report the
    // text. It has to notice that and stop; the test does not touch the pointer afterwards either.
    combo->selectionChanged.connect([&](int) { delete combo; });
    combo->textChanged.connect([&](const String&) { ++texts; });
    combo->setSelection(1);
    EXPECT_EQ(texts, 0);
}

TEST(MixedValuesTest, ShowMultipleHintEmptiesTheFieldAndSetsTheHint)
{
    FrameFixture f;
    auto* field = new wxTextCtrl(f.panel, wxID_ANY, "12.5");
    int changes = 0;
    field->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });
    {
        // The translation applies only inside this block. The hint is translated when it is set,
        // so it stays German, while multipleValuesText() is back to the plain text afterwards.
        const TranslationDelegateHook::Scope german([](const String& text) {
            return text == String("{Multiple}") ? String("{Mehrere}") : text;
        });
        showMultipleHint(*field);
    }
    EXPECT_EQ(field->GetValue(), wxString());
    EXPECT_EQ(field->GetHint(), wxString("{Mehrere}"));
    // The field went from "12.5" to empty without a text event, so handlers do not take the hint
    // for an edit by the user.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(multipleValuesText(), String("{Multiple}"));
}

} // namespace combo_box_native_test
