#include "gui/widgets/TextEdit.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/widgets/Insets.h"
#include "gui/widgets/LabelSelectable.h"
#include "gui/widgets/Menu.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace korr::gui::wx;
using korr::GuardedPtr;
using korr::RCPtr;
using korr::String;

namespace {

// Up to three digits; empty is on its way to a number; fixup drops
// everything that is not a digit.
class DigitsValidator : public Validator
{
public:
    State validate(const String& text, int&) override
    {
        const std::wstring s = text.ToStdWstring();
        if (s.empty())
            return Intermediate;
        if (s.size() > 3)
            return Invalid;
        for (wchar_t c : s)
            if (c < '0' || c > '9')
                return Invalid;
        return Acceptable;
    }
    void fixup(String& text) override
    {
        std::wstring digits;
        for (wchar_t c : text.ToStdWstring())
            if (c >= '0' && c <= '9')
                digits += c;
        text = String(digits);
    }
};

// Records every signal of an edit as "name:text".
struct Recorder
{
    explicit Recorder(TextEdit* edit)
    {
        edit->textChanged.connect([this](const String& t) { add("text", t); });
        edit->textEdited.connect([this](const String& t) { add("edited", t); });
        edit->valueChanged.connect([this](const String& t) { add("value", t); });
        edit->returnPressed.connect([this](const String& t) { add("return", t); });
        edit->editingFinished.connect([this](const String& t) { add("finished", t); });
        edit->escapePressed.connect([this] { add("escape", String()); });
        edit->focusLost.connect([this] { add("lost", String()); });
    }
    void add(const char* name, const String& text)
    {
        seen.push_back(std::string(name) + ":" + text.ToStdString());
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(seen);
        return out;
    }
    std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

class TextEditTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "text edit"); }
    void TearDown() override { frame->Destroy(); }

    TextEdit* makeEdit(const String& text, bool validated)
    {
        auto* edit = new TextEdit(frame, text);
        if (validated)
            edit->setValidator(RCPtr<Validator>(new DigitsValidator));
        return edit;
    }
    // What the native control does for a keystroke: the text changes at
    // the caret and the change event follows.
    static void type(TextEdit* edit, const String& text)
    {
        edit->SetInsertionPointEnd();
        edit->WriteText(text);
    }
    static void press(TextEdit* edit, int key, int modifiers = wxMOD_NONE)
    {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetEventObject(edit);
        edit->ProcessWindowEvent(event);
    }
    static void enter(TextEdit* edit)
    {
        wxCommandEvent event(wxEVT_TEXT_ENTER, edit->GetId());
        event.SetEventObject(edit);
        edit->ProcessWindowEvent(event);
    }
    static void leave(TextEdit* edit)
    {
        wxFocusEvent event(wxEVT_KILL_FOCUS, edit->GetId());
        event.SetEventObject(edit);
        edit->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
};

TEST(InsetsTest, DeflateNeverGivesANegativeSize)
{
    struct Case
    {
        Insets insets;
        wxRect expected;
    };
    const wxRect rect(3, 4, 10, 10);
    const Case cases[] = {
        {{0, 0, 0, 0}, wxRect(3, 4, 10, 10)}, {{1, 2, 3, 4}, wxRect(4, 6, 6, 4)},
        {{6, 6, 6, 6}, wxRect(9, 10, 0, 0)},  {{20, 0, 0, 0}, wxRect(13, 4, 0, 10)},
        {{0, 0, 20, 20}, wxRect(3, 4, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.insets.left << "," << c.insets.top << ","
                                          << c.insets.right << "," << c.insets.bottom);
        EXPECT_EQ(c.insets.deflate(rect), c.expected);
    }
}

TEST_F(TextEditTest, SetValuePassesTheValidator)
{
    struct Case
    {
        const char* name;
        bool validated;
        const char* value;
        const char* shown;
        Seen signals;
    };
    const Case cases[] = {
        {"plain value", false, "abc", "abc", {"text:abc"}},
        {"plain, already shown", false, "7", "7", {}},
        {"acceptable", true, "12", "12", {"text:12"}},
        {"repaired", true, "1a2", "12", {"text:12"}},
        {"unrepairable keeps the committed text", true, "abcd", "7", {}},
        {"too long even repaired", true, "12345", "7", {}},
        {"already shown", true, "7", "7", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextEdit* edit = makeEdit("7", c.validated);
        Recorder recorder(edit);
        edit->SetValue(c.value);
        EXPECT_EQ(edit->text(), String(c.shown));
        EXPECT_EQ(edit->committedText(), String(c.shown));
        EXPECT_EQ(recorder.take(), c.signals);
        EXPECT_FALSE(edit->isDirty());
        // The value set by code is not the user's: leaving commits nothing.
        leave(edit);
        EXPECT_EQ(recorder.take(), Seen{"lost:"});
        edit->Destroy();
    }
}

TEST_F(TextEditTest, ChangeValueBypassesTheValidatorAndTheCommittedText)
{
    TextEdit* edit = makeEdit("7", true);
    Recorder recorder(edit);
    edit->ChangeValue("abc");
    EXPECT_EQ(edit->text(), String("abc"));
    EXPECT_EQ(edit->committedText(), String("7"));
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(TextEditTest, TypingUndoesInvalidTextAndKeepsIntermediate)
{
    TextEdit* edit = makeEdit("12", true);
    Recorder recorder(edit);
    type(edit, "x");
    EXPECT_EQ(edit->text(), String("12"));
    EXPECT_TRUE(recorder.take().empty());

    edit->SelectAll();
    edit->Remove(0, edit->GetLastPosition()); // empty: Intermediate
    EXPECT_EQ(edit->text(), String());
    EXPECT_EQ(recorder.take(), (Seen{"text:", "edited:"}));
    type(edit, "5");
    EXPECT_EQ(edit->text(), String("5"));
    EXPECT_EQ(edit->committedText(), String("12"));
    EXPECT_TRUE(edit->isDirty());
}

TEST_F(TextEditTest, EnterCommitsAndReportsOnlyRealChanges)
{
    TextEdit* edit = makeEdit("1", true);
    Recorder recorder(edit);
    enter(edit);
    EXPECT_EQ(recorder.take(), (Seen{"return:1", "finished:1"}));

    type(edit, "2");
    recorder.take();
    enter(edit);
    EXPECT_EQ(recorder.take(), (Seen{"return:12", "finished:12", "value:12"}));
    EXPECT_EQ(edit->committedText(), String("12"));
    EXPECT_FALSE(edit->isDirty());
}

TEST_F(TextEditTest, LeavingCommitsOnlyAChangedField)
{
    TextEdit* edit = makeEdit("1", false);
    Recorder recorder(edit);
    leave(edit);
    EXPECT_EQ(recorder.take(), Seen{"lost:"});

    type(edit, "2");
    recorder.take();
    leave(edit);
    EXPECT_EQ(recorder.take(), (Seen{"finished:12", "value:12", "lost:"}));
    // Typed back to the committed text: edited, but no new value.
    type(edit, "3");
    edit->Remove(2, 3);
    recorder.take();
    leave(edit);
    EXPECT_EQ(recorder.take(), Seen{"lost:"});
}

TEST_F(TextEditTest, EscapeRestoresTheCommittedText)
{
    TextEdit* edit = makeEdit("1", false);
    type(edit, "99");
    Recorder recorder(edit);
    press(edit, WXK_ESCAPE);
    EXPECT_EQ(edit->text(), String("1"));
    EXPECT_FALSE(edit->isDirty());
    const Seen seen = recorder.take();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "escape:");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "value:1"), 0);
    leave(edit);
    EXPECT_EQ(recorder.take(), Seen{"lost:"});
}

TEST_F(TextEditTest, EmissionsStopWhenASlotDestroysTheEdit)
{
    // By Enter, by a commit of the code, and by focus loss: a focus event
    // the dead field skipped would go on through its handlers.
    for (const char* by : {"Enter", "commit", "focus loss"}) {
        SCOPED_TRACE(by);
        TextEdit* edit = makeEdit("1", false);
        type(edit, "2");
        Seen seen;
        edit->editingFinished.connect([&seen, edit](const String&) {
            seen.push_back("finished");
            edit->Destroy();
        });
        edit->valueChanged.connect([&seen](const String&) { seen.push_back("value"); });
        edit->focusLost.connect([&seen] { seen.push_back("lost"); });
        if (by == std::string("Enter"))
            enter(edit);
        else if (by == std::string("commit"))
            edit->commit();
        else
            leave(edit);
        EXPECT_EQ(seen, Seen{"finished"});
    }
}

TEST_F(TextEditTest, MultipleValuesShowTheHintOnAnEmptyField)
{
    TextEdit* edit = makeEdit("5", false);
    Recorder recorder(edit);
    edit->setMultipleValues();
    EXPECT_EQ(edit->text(), String());
    EXPECT_EQ(String(edit->GetHint()), String("{Multiple}"));
    EXPECT_EQ(recorder.take(), (Seen{"text:", "value:"}));
    // Once more: nothing changes, nothing is reported.
    edit->setMultipleValues();
    EXPECT_TRUE(recorder.take().empty());
    // Typing is the user's again.
    type(edit, "4");
    EXPECT_EQ(recorder.take(), (Seen{"text:4", "edited:4"}));

    edit->clearValue();
    EXPECT_EQ(String(edit->GetHint()), String());
}

TEST_F(TextEditTest, ControlBackspaceDeletesThePreviousWord)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"two words", "two "},
        {"two words  ", "two "},
        {"one", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextEdit* edit = makeEdit(c.text, false);
        edit->SetInsertionPointEnd();
        press(edit, WXK_BACK, wxMOD_CONTROL);
        EXPECT_EQ(edit->text(), String(c.expected));
        edit->Destroy();
    }
}

class WheelEdit : public TextEdit
{
public:
    WheelEdit(wxWindow* parent) : TextEdit(parent, "a\nb\nc\nd", wxTE_MULTILINE) {}
    bool ScrollLines(int lines) override
    {
        scrolled.push_back(lines);
        return true;
    }
    std::vector<int> scrolled;
};

TEST_F(TextEditTest, WheelScrollsWholeNotches)
{
    auto* edit = new WheelEdit(frame);
    auto turn = [edit](int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.SetEventObject(edit);
        edit->ProcessWindowEvent(event);
    };
    turn(240);
    EXPECT_EQ(edit->scrolled, std::vector<int>{-2});
    for (int i = 0; i < 3; ++i)
        turn(30);
    EXPECT_EQ(edit->scrolled, std::vector<int>{-2});
    turn(30);
    EXPECT_EQ(edit->scrolled, (std::vector<int>{-2, -1}));
    turn(-120);
    EXPECT_EQ(edit->scrolled, (std::vector<int>{-2, -1, 1}));
}

TEST_F(TextEditTest, CursorChangesAreReportedAfterTheNativeControlMoved)
{
    TextEdit* edit = makeEdit("abcd", false);
    int selections = 0;
    std::vector<std::pair<int, int>> positions;
    edit->selectionChanged.connect([&] { ++selections; });
    edit->lastPositionChanged.connect([&](int from, int to) { positions.emplace_back(from, to); });
    edit->SetSelection(1, 3);
    press(edit, WXK_RIGHT);
    press(edit, WXK_RIGHT); // one request while one is waiting
    korr::MainThreadQueue::instance().emitQueuedSignals();
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{-1, 4}}));
    press(edit, WXK_LEFT);
    korr::MainThreadQueue::instance().emitQueuedSignals();
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(positions.size(), 1u);
}

TEST_F(TextEditTest, LabelMenuCopiesTheSelectionOrAllText)
{
    auto* label = new LabelSelectable(frame, "label text");
    EXPECT_FALSE(label->IsEditable());
    auto menu = label->makeContextMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    wxMenuItem* copy = menu->FindItemByPosition(0);
    wxMenuItem* copyAll = menu->FindItemByPosition(1);
    EXPECT_EQ(copy->GetId(), 5032);
    EXPECT_EQ(String(copy->GetItemLabel()), String("Copy\tCtrl-C"));
    EXPECT_EQ(String(copy->GetHelp()), String("Copy selected text"));
    EXPECT_EQ(String(copyAll->GetItemLabelText()), String("Copy All"));
    EXPECT_EQ(String(copyAll->GetHelp()), String("Copy all text"));

    auto clipboardText = [] {
        wxTextDataObject data;
        if (!wxTheClipboard->Open())
            return String("<closed>");
        wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        return String(data.GetText());
    };
    label->SetSelection(0, 0);
    ASSERT_TRUE(runMenuItemHandler(*menu, copy->GetId()));
    EXPECT_EQ(clipboardText(), String("label text"));
    label->SetSelection(0, 5);
    runMenuItemHandler(*menu, copy->GetId());
    EXPECT_EQ(clipboardText(), String("label"));
    runMenuItemHandler(*menu, copyAll->GetId());
    EXPECT_EQ(clipboardText(), String("label text"));

    // The menu outliving its label copies nothing.
    copyTextToClipboard("before");
    label->Destroy();
    runMenuItemHandler(*menu, copyAll->GetId());
    EXPECT_EQ(clipboardText(), String("before"));
}

} // namespace

namespace {

// What the native entry shows: its text in the clear, and its password
// character.
struct EntryState
{
    bool visible = false;
    std::uint32_t character = 0;
};

EntryState entryState(TextEdit* edit)
{
    static int (*getVisibility)(void*) = nullptr;
    static std::uint32_t (*getCharacter)(void*) = nullptr;
    if (!getVisibility) {
        void* gtk = korr::platform::loadLibrary("libgtk-3.so.0");
        korr::platform::bindSymbol(gtk, "gtk_entry_get_visibility", getVisibility);
        korr::platform::bindSymbol(gtk, "gtk_entry_get_invisible_char", getCharacter);
    }
    return EntryState{getVisibility(edit->GetHandle()) != 0, getCharacter(edit->GetHandle())};
}

} // namespace

TEST_F(TextEditTest, PasswordModeSwitchesTheLiveEntry)
{
    auto* secret = new TextEdit(frame, "12", wxTE_PASSWORD);
    secret->setValidator(RCPtr<Validator>(new DigitsValidator));
    const RCPtr<Validator> validator = secret->validator();
    ASSERT_FALSE(entryState(secret).visible);
    const std::uint32_t native = entryState(secret).character;
    ASSERT_NE(native, 0u);
    Recorder recorder(secret);

    secret->setPasswordMode(false);
    EXPECT_TRUE(entryState(secret).visible);
    EXPECT_FALSE(secret->isPasswordMode());
    EXPECT_EQ(std::uint32_t(secret->passwordCharacter().GetValue()), native);
    secret->setPasswordMode(true);
    EXPECT_FALSE(entryState(secret).visible);
    EXPECT_TRUE(secret->isPasswordMode());
    EXPECT_EQ(entryState(secret).character, native);
    // The same control: value, validator and connections stay.
    EXPECT_EQ(secret->text(), String("12"));
    EXPECT_EQ(secret->validator().get(), validator.get());
    type(secret, "x");
    EXPECT_EQ(secret->text(), String("12"));
    type(secret, "3");
    EXPECT_EQ(recorder.take(), (Seen{"text:123", "edited:123"}));

    // An edit made in the clear takes the cached character.
    TextEdit* plain = makeEdit("7", false);
    ASSERT_TRUE(entryState(plain).visible);
    plain->setPasswordMode(true);
    EXPECT_FALSE(entryState(plain).visible);
    EXPECT_EQ(entryState(plain).character, native);
    EXPECT_EQ(plain->text(), String("7"));
}

TEST_F(TextEditTest, InsetsReachTheNativeControlAsFarAsItTakesThem)
{
    TextEdit* single = makeEdit("a", false);
    single->setMargins(7, 3, 5, 2);
    EXPECT_EQ(single->GetMargins(), wxPoint(7, 3));
    EXPECT_EQ(single->insets().right, 5);

    // Without a border: lined up with labels, the negative left as 0.
    auto* borderless = new TextEdit(frame, "b", wxBORDER_NONE);
    borderless->updateMargins();
    EXPECT_EQ(borderless->insets().left, -3);
    EXPECT_EQ(borderless->GetMargins(), wxPoint(0, 2));

    static void* (*child)(void*) = nullptr;
    static int (*margin[4])(void*) = {};
    void* gtk = korr::platform::loadLibrary("libgtk-3.so.0");
    ASSERT_TRUE(korr::platform::bindSymbol(gtk, "gtk_bin_get_child", child));
    const char* getters[4] = {"gtk_text_view_get_left_margin", "gtk_text_view_get_top_margin",
                              "gtk_text_view_get_right_margin", "gtk_text_view_get_bottom_margin"};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(korr::platform::bindSymbol(gtk, getters[i], margin[i]));
    auto* multi = new TextEdit(frame, "c", wxTE_MULTILINE);
    multi->setMargins(7, 3, 5, 2);
    void* view = child(multi->GetHandle());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(margin[0](view), 7);
    EXPECT_EQ(margin[1](view), 3);
    EXPECT_EQ(margin[2](view), 5);
    EXPECT_EQ(margin[3](view), 2);
}

TEST_F(TextEditTest, MultiLineTextAlignsItsFirstLineWithinTheInsets)
{
    static void* (*child)(void*) = nullptr;
    static int (*topMargin)(void*) = nullptr;
    void* gtk = korr::platform::loadLibrary("libgtk-3.so.0");
    ASSERT_TRUE(korr::platform::bindSymbol(gtk, "gtk_bin_get_child", child));
    ASSERT_TRUE(korr::platform::bindSymbol(gtk, "gtk_text_view_get_top_margin", topMargin));
    auto* edit = new TextEdit(frame, "line", wxTE_MULTILINE);
    edit->SetSize(200, 120);
    edit->setMargins(0, 4, 0, 0);
    void* view = child(edit->GetHandle());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(topMargin(view), 4);

    edit->setVerticalAlignment(TextEdit::kAlignCentre);
    const int centred = topMargin(view);
    EXPECT_GT(centred, 4);
    edit->setVerticalAlignment(TextEdit::kAlignBottom);
    const int bottom = topMargin(view);
    EXPECT_GT(bottom, centred);
    // The line follows the height.
    edit->SetSize(200, 240);
    EXPECT_GT(topMargin(view), bottom);
    edit->setVerticalAlignment(TextEdit::kAlignNone);
    EXPECT_EQ(topMargin(view), 4);
}
