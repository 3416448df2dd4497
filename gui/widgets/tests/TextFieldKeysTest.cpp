// Keys and clicks sent through the display to the text fields of a frame
// whose accelerator table binds a letter, Ctrl+A and F5.
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace korr::gui::wx;
using korr::String;

namespace {

// Keys through the display; the test is skipped when they went elsewhere.
#define KEYS_OR_SKIP(...)                                                                          \
    if (!keys(__VA_ARGS__))                                                                        \
    GTEST_SKIP() << "the display gave the keys to another window"

constexpr int kLetterCommand = 7101;
constexpr int kSelectAllCommand = 7102;
constexpr int kF5Command = 7103;

// Where the windows that get simulated keys are placed.
const wxPoint kTypingPlace(700, 560);

class TextFieldKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "keys", kTypingPlace, wxSize(420, 300));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        edit = new TextEdit(frame, "x");
        rich = new RichTextEdit(frame, String());
        other = new wxButton(frame, wxID_ANY, "other");
        after = new wxButton(frame, wxID_ANY, "after");
        sizer->Add(edit, 0, wxEXPAND);
        sizer->Add(other);
        sizer->Add(rich, 1, wxEXPAND);
        sizer->Add(after);
        frame->SetSizer(sizer);
        wxAcceleratorEntry entries[] = {
            wxAcceleratorEntry(wxACCEL_NORMAL, 'Q', kLetterCommand),
            wxAcceleratorEntry(wxACCEL_CTRL, 'A', kSelectAllCommand),
            wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, kF5Command),
        };
        frame->SetAcceleratorTable(wxAcceleratorTable(3, entries));
        frame->Bind(wxEVT_MENU,
                    [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
        // The program's frames trigger their shortcuts from their key hook.
        frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() != WXK_SHIFT && event.GetKeyCode() != WXK_CONTROL)
                hookedAtFrame.push_back(event.GetKeyCode());
            event.Skip();
        });
        markKeysOf(edit);
        markKeysOf(rich);
        frame->Show();
        frame->Layout();
        korr::testing::settle(3);
    }

    void TearDown() override
    {
        // Selected text is handed to the display's primary selection.
        wxTheClipboard->UsePrimarySelection(true);
        wxTheClipboard->Clear();
        wxTheClipboard->UsePrimarySelection(false);
        frame->Destroy();
        korr::testing::settle(3);
    }

    // Shift released in the window counts as a mark (see keys()).
    void markKeysOf(wxWindow* window)
    {
        window->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_SHIFT)
                ++marks;
            event.Skip();
        });
    }

    // Without a window manager the display gives the keys to the window
    // under the pointer.
    bool focus(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        wxUIActionSimulator simulator;
        simulator.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        frame->Raise();
        window->SetFocus();
        korr::testing::settleUntil([&] { return wxWindow::FindFocus() == window; },
                                   std::chrono::seconds(5));
        korr::testing::settle(3);
        return wxWindow::FindFocus() == window;
    }

    // Sends the keys, then Shift, and runs the events until that Shift's
    // release reached a marked window; false when it never came (the shared
    // display gave the keys to another window).
    bool keys(const std::function<void(wxUIActionSimulator&)>& send)
    {
        wxUIActionSimulator simulator;
        send(simulator);
        const int before = marks;
        simulator.KeyDown(WXK_SHIFT);
        simulator.KeyUp(WXK_SHIFT);
        const bool arrived =
            korr::testing::settleUntil([&] { return marks > before; }, std::chrono::seconds(5));
        korr::testing::settle(3);
        return arrived;
    }

    void clearSeen()
    {
        commands.clear();
        hookedAtFrame.clear();
    }

    wxFrame* frame = nullptr;
    TextEdit* edit = nullptr;
    RichTextEdit* rich = nullptr;
    wxButton* other = nullptr;
    wxButton* after = nullptr;
    std::vector<int> commands;
    std::vector<int> hookedAtFrame;
    int marks = 0;
};

} // namespace

TEST_F(TextFieldKeysTest, TheTextEditKeepsTypedKeysAndSelectAllFromTheAccelerators)
{
    if (!focus(edit))
        GTEST_SKIP() << "the display gives the test window no focus";
    edit->SetInsertionPointEnd();
    clearSeen();
    KEYS_OR_SKIP([](wxUIActionSimulator& s) { s.Char('q'); });
    EXPECT_EQ(edit->text(), String("xq"));
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(hookedAtFrame.empty());

    KEYS_OR_SKIP([](wxUIActionSimulator& s) { s.Char('a', wxMOD_CONTROL); });
    long from = 0;
    long to = 0;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
    EXPECT_TRUE(commands.empty());

    // Delete and Home are the field's too; F5 is no key of a text field.
    KEYS_OR_SKIP([](wxUIActionSimulator& s) {
        s.Char(WXK_DELETE);
        s.Char('z');
        s.Char(WXK_HOME);
        s.Char('y');
    });
    EXPECT_EQ(edit->text(), String("yz"));
    EXPECT_TRUE(commands.empty());
    KEYS_OR_SKIP([](wxUIActionSimulator& s) { s.Char(WXK_F5); });
    EXPECT_EQ(commands, std::vector<int>{kF5Command});
}

TEST_F(TextFieldKeysTest, TheRichTextEditKeepsTypedKeysFromTheAccelerators)
{
    if (!focus(rich))
        GTEST_SKIP() << "the display gives the test window no focus";
    clearSeen();
    KEYS_OR_SKIP([](wxUIActionSimulator& s) { s.Text("qq"); });
    EXPECT_EQ(rich->text(), String("qq"));
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(hookedAtFrame.empty());
    // Ctrl+A is no text input key of the rich text edit: it goes on to the
    // frame's key hook (the rich text control's own shortcut table then
    // selects all).
    KEYS_OR_SKIP([](wxUIActionSimulator& s) { s.Char('a', wxMOD_CONTROL); });
    EXPECT_EQ(hookedAtFrame, std::vector<int>{'A'});
}

TEST_F(TextFieldKeysTest, ARichTextEditThatTakesNoFocusIsNeitherClickedNorTabbedInto)
{
    const auto clickInto = [](wxWindow* window) {
        const wxRect rect = window->GetScreenRect();
        wxUIActionSimulator simulator;
        simulator.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        korr::testing::settle(3);
        simulator.MouseClick();
        korr::testing::settle(10);
    };
    rich->setFocusable(false);
    if (!focus(other))
        GTEST_SKIP() << "the display gives the test window no focus";
    other->Navigate();
    korr::testing::settleUntil([&] { return wxWindow::FindFocus() == after; });
    EXPECT_EQ(wxWindow::FindFocus(), after);
    // Nor does the program hand it the focus.
    rich->SetFocus();
    korr::testing::settle(3);
    EXPECT_EQ(wxWindow::FindFocus(), after);

    // A click: first on the focusable field, which takes the focus where the
    // display lets a click do it.
    rich->setFocusable(true);
    ASSERT_TRUE(focus(other));
    clickInto(rich);
    if (!korr::testing::settleUntil([&] { return wxWindow::FindFocus() == rich; },
                                    std::chrono::seconds(5)))
        GTEST_SKIP() << "the display gives a click no focus";
    rich->setFocusable(false);
    ASSERT_TRUE(focus(other));
    clickInto(rich);
    EXPECT_EQ(wxWindow::FindFocus(), other);
}

TEST_F(TextFieldKeysTest, EnterOnAnUnchangedFieldHandsTheFocusToTheParent)
{
    auto* holder = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 40));
    auto* field = new TextEdit(holder, "5");
    frame->GetSizer()->Add(holder);
    frame->Layout();
    markKeysOf(field);
    markKeysOf(holder);
    std::vector<std::string> seen;
    field->returnPressed.connect(
        [&](const String& t) { seen.push_back("return:" + t.ToStdString()); });
    field->editingFinished.connect(
        [&](const String& t) { seen.push_back("finished:" + t.ToStdString()); });
    field->valueChanged.connect(
        [&](const String& t) { seen.push_back("value:" + t.ToStdString()); });
    if (!focus(field))
        GTEST_SKIP() << "the display gives the test window no focus";
    KEYS_OR_SKIP([](wxUIActionSimulator& s) { s.Char(WXK_RETURN); });
    korr::testing::settleUntil([&] { return wxWindow::FindFocus() == holder; },
                               std::chrono::seconds(5));
    EXPECT_EQ(wxWindow::FindFocus(), holder);
    EXPECT_EQ(seen, (std::vector<std::string>{"return:5", "finished:5"}));
}
