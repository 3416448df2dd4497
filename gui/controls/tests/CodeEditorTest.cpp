// The code editor: its palettes, the keys it keeps from the accelerators,
// the completion list and the call tip, its font, and a screenshot of the
// light and the dark palette.
#include "gui/controls/CodeEditor.h"

#include "core/foundation/ui/ColourSources.h"
#include "core/models/model/StandardItemModel.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/controls/CallTipPanel.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/TransientWindow.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

constexpr int kAny = -1; // a fixed colour, not a system entry

// Where the windows that get simulated keys are placed.
const wxPoint kTypingPlace(760, 600);

// The theme the editor is made in, as the program applies it.
using korr::testing::ThemeScope;

// System colours that tell the palettes apart.
RgbaColour testSystemColour(int entry)
{
    switch (entry) {
    case wxSYS_COLOUR_WINDOW:
        return {250, 250, 250, 255};
    case wxSYS_COLOUR_WINDOWTEXT:
        return {10, 10, 10, 255};
    case wxSYS_COLOUR_BTNFACE:
        return {200, 210, 220, 255};
    default:
        return {128, 0, 128, 255};
    }
}

RgbaColour darkSystemColour(int entry)
{
    switch (entry) {
    case wxSYS_COLOUR_WINDOW:
        return {30, 30, 30, 255};
    case wxSYS_COLOUR_WINDOWTEXT:
        return {220, 220, 220, 255};
    case wxSYS_COLOUR_BTNFACE:
        return {45, 45, 48, 255};
    default:
        return {128, 0, 128, 255};
    }
}

wxColour rgb(std::uint32_t value)
{
    return wxColour((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

// Selecting text in the control hands it to the display's primary
// selection, whose data the GUI library frees only once the display takes
// the selection back: done here before a test ends.
void releasePrimarySelection()
{
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
    korr::testing::settle(3);
}

// Without a window manager the display gives the keys to the window under
// the pointer: it is moved into the window that is to get them.
void pointInto(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    const wxPoint centre = rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
    wxUIActionSimulator simulator;
    simulator.MouseMove(centre);
    korr::testing::settleUntil([&] { return wxGetMousePosition() == centre; });
    korr::testing::settle(3);
}

// Counts the releases of Shift that reach the window: the mark that
// simulated keys sent before it have been handled.
struct KeyMark
{
    explicit KeyMark(wxWindow* window)
    {
        window->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_SHIFT)
                ++seen;
            event.Skip();
        });
    }
    int seen = 0;
};

// Sends the keys through the display, then a press and release of Shift,
// and runs the events until that release reached the window.
template <class F>
void typeKeys(KeyMark& mark, F&& keys)
{
    wxUIActionSimulator simulator;
    keys(simulator);
    const int before = mark.seen;
    simulator.KeyDown(WXK_SHIFT);
    simulator.KeyUp(WXK_SHIFT);
    korr::testing::settleUntil([&] { return mark.seen > before; }, std::chrono::seconds(5),
                               korr::testing::Round::YieldPendingIdle);
    korr::testing::settle(3);
}

RCPtr<StandardItemModel> completionModel(std::initializer_list<const char*> words)
{
    auto model = makeRC<StandardItemModel>();
    for (const char* word : words)
        model->append(makeRC<StandardModelItem>(String(word), 7));
    return model;
}

// The System entry the colour follows, -1 for any other source.
int systemEntryOf(const SmartColour& colour)
{
    const auto* entry = dynamic_cast<const ColourSourceSystem*>(colour.source());
    return entry ? entry->index() : -1;
}

} // namespace

// Palettes ------------------------------------------------------------------

TEST(CodeEditorColours, StandardLightAndDarkEntries)
{
    korr::testing::SystemColourScope colours(&testSystemColour);
    struct Case
    {
        int index;
        int lightEntry;
        std::uint32_t light;
        int darkEntry;
        std::uint32_t dark;
    };
    const Case cases[] = {
        {0, wxSYS_COLOUR_WINDOW, 0xFAFAFA, wxSYS_COLOUR_WINDOW, 0xFAFAFA},
        {1, wxSYS_COLOUR_BTNFACE, 0xC8D2DC, wxSYS_COLOUR_BTNFACE, 0xC8D2DC},
        {2, wxSYS_COLOUR_WINDOWTEXT, 0x0A0A0A, wxSYS_COLOUR_WINDOWTEXT, 0x0A0A0A},
        {3, kAny, 0x1E90FF, kAny, 0x66CDAA},
        {4, kAny, 0x008000, kAny, 0xD69D85},
        {5, kAny, 0x2F4F4F, kAny, 0x9CDCFE},
        {6, kAny, 0xDA70D6, kAny, 0xB5CEA8},
        {7, kAny, 0xFF0000, kAny, 0xF14C4C},
        {8, kAny, 0x708090, kAny, 0xFFD700},
        {9, kAny, 0xA9A9A9, kAny, 0x6A9955},
        {10, kAny, 0x008080, kAny, 0xDCDCAA},
        {11, kAny, 0xB8860B, kAny, 0xBEB7FF},
        {12, kAny, 0xFFA500, kAny, 0x8CDCFE},
        {13, kAny, 0xFF0000, kAny, 0xF14C4C},
        {14, kAny, 0xA9A9A9, wxSYS_COLOUR_BTNFACE, 0xC8D2DC},
        {15, kAny, 0x808080, kAny, 0x808080},
    };
    const CodeEditorColours palettes = CodeEditorColours::standard(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const SmartColour& light = palettes.light[std::size_t(c.index)];
        const SmartColour& dark = palettes.dark[std::size_t(c.index)];
        EXPECT_EQ(systemEntryOf(light), c.lightEntry);
        EXPECT_EQ(systemEntryOf(dark), c.darkEntry);
        EXPECT_EQ(toColour(light), rgb(c.light));
        EXPECT_EQ(toColour(dark), rgb(c.dark));
        EXPECT_EQ(toColour(palettes.active[std::size_t(c.index)]), rgb(c.light));
    }
    // The system entries follow the theme's colours.
    colours.install(&darkSystemColour);
    notifySystemColourChange();
    EXPECT_EQ(toColour(palettes.dark[0]), wxColour(30, 30, 30));
    EXPECT_EQ(toColour(palettes.active[14]), rgb(0xA9A9A9));
}

TEST(CodeEditorColours, ActivePaletteFollowsTheThemeOrTheGivenRecord)
{
    korr::testing::SystemColourScope colours(&testSystemColour);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "palettes");
    // Each editor is made in its theme and takes the theme's window, text
    // and face colours as they are then (the dark theme's own, over the
    // test's platform colours).
    struct Made
    {
        CodeEditor* editor;
        wxColour window, text, face;
    };
    const auto make = [&](int mode) {
        ThemeScope theme(mode);
        return Made{new CodeEditor(frame), systemColour(wxSYS_COLOUR_WINDOW),
                    systemColour(wxSYS_COLOUR_WINDOWTEXT), systemColour(wxSYS_COLOUR_BTNFACE)};
    };
    const Made made[] = {make(0), make(1)};
    CodeEditor* light = made[0].editor;
    CodeEditor* dark = made[1].editor;
    EXPECT_EQ(made[0].window, rgb(0xFAFAFA));
    EXPECT_EQ(made[1].window, rgb(0x252526));
    struct Look
    {
        wxColour indicator;
        wxColour guides;
    };
    const auto look = [](CodeEditor* editor) {
        return Look{editor->IndicatorGetForeground(0),
                    editor->StyleGetForeground(wxSTC_STYLE_INDENTGUIDE)};
    };
    for (const Made& m : made) {
        CodeEditor* editor = m.editor;
        SCOPED_TRACE(editor == light ? "light" : "dark");
        const bool isDark = editor == dark;
        EXPECT_EQ(look(editor).indicator, isDark ? rgb(0xF14C4C) : rgb(0xFF0000));
        EXPECT_EQ(look(editor).guides, isDark ? m.face : rgb(0xA9A9A9));
        for (int style : {0, 17, 31, wxSTC_STYLE_DEFAULT, wxSTC_STYLE_LINENUMBER}) {
            EXPECT_EQ(editor->StyleGetBackground(style), m.window) << style;
            EXPECT_EQ(editor->StyleGetForeground(style), m.text) << style;
        }
        EXPECT_EQ(editor->GetCaretForeground(), m.text);
        EXPECT_EQ(editor->GetBackgroundColour(), m.window);
    }

    // A record whose active palette is the dark one makes the light editor
    // dark at once, whatever the theme.
    CodeEditorColours darkRecord = CodeEditorColours::standard(true);
    light->setColours(darkRecord);
    EXPECT_EQ(look(light).indicator, rgb(0xF14C4C));
    EXPECT_EQ(look(light).guides, rgb(0xC8D2DC));
    EXPECT_EQ(toColour(light->colours().active[3]), rgb(0x66CDAA));
    EXPECT_EQ(toColour(light->colours().light[3]), rgb(0x1E90FF));
    // The editor's copy is its own: changing the record afterwards changes
    // none of its 48 colours.
    for (CodeEditorPalette* palette : {&darkRecord.light, &darkRecord.dark, &darkRecord.active})
        for (SmartColour& colour : *palette)
            colour.setColour(ColourRgba{1, 2, 3, 255});
    const CodeEditorColours expected = CodeEditorColours::standard(true);
    const CodeEditorPalette CodeEditorColours::*palettes[] = {
        &CodeEditorColours::light, &CodeEditorColours::dark, &CodeEditorColours::active};
    for (auto palette : palettes)
        for (int i = 0; i < kCodeEditorPaletteSize; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(toColour((light->colours().*palette)[std::size_t(i)]),
                      toColour((expected.*palette)[std::size_t(i)]));
            EXPECT_EQ(toColour((darkRecord.*palette)[std::size_t(i)]), wxColour(1, 2, 3));
        }
    const CodeEditorColours lightRecord = CodeEditorColours::standard(false);
    dark->setColours(lightRecord);
    EXPECT_EQ(look(dark).indicator, rgb(0xFF0000));
    frame->Destroy();
    korr::testing::settle(2);
}

// Settings -------------------------------------------------------------------

TEST(CodeEditor, FixedPitchFontAndItsFallback)
{
    const wxFont fallback = codeEditorFontOrFallback(wxFont());
    ASSERT_TRUE(fallback.IsOk());
    EXPECT_EQ(fallback.GetPointSize(), 10);
    EXPECT_TRUE(fallback.IsFixedWidth());

    const wxFont given(wxFontInfo(14).Family(wxFONTFAMILY_SWISS));
    EXPECT_EQ(codeEditorFontOrFallback(given), given);

    korr::testing::FixedDpi dpi(96);
    std::optional<DpiSourceHook::Scope> fixedDpi(std::in_place, &dpi);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "font");
    auto* editor = new CodeEditor(frame);
    for (int style : {0, 31, wxSTC_STYLE_DEFAULT, wxSTC_STYLE_CALLTIP}) {
        SCOPED_TRACE(style);
        const wxFont font = editor->StyleGetFont(style);
        EXPECT_TRUE(font.IsFixedWidth());
        // "Consolas" only where the system has it; else the system's
        // fixed-pitch face.
        if (!wxFontEnumerator::IsValidFacename("Consolas")) {
            EXPECT_NE(font.GetFaceName(), "Consolas");
        }
    }
    EXPECT_EQ(editor->GetName(), "stcwindow");
    fixedDpi.reset();
    frame->Destroy();
    korr::testing::settle(2);
}

TEST(CodeEditor, OwnKeyCombinations)
{
    constexpr int alt = KeyCombination::kAlt;
    constexpr int ctrl = KeyCombination::kCtrl;
    constexpr int shift = KeyCombination::kShift;
    const std::set<KeyCombination> own(codeEditorOwnKeys().begin(), codeEditorOwnKeys().end());
    EXPECT_EQ(own.size(), 27u);
    for (const KeyCombination& key : std::initializer_list<KeyCombination>{
             {'C', ctrl},
             {'D', ctrl},
             {WXK_RIGHT, ctrl | shift},
             {WXK_NUMPAD_DIVIDE, ctrl},
             {WXK_F3, ctrl | shift},
             {WXK_HOME, alt},
             {WXK_END, ctrl | alt | shift},
             {WXK_END, ctrl | alt},
         })
        EXPECT_TRUE(own.count(key)) << key.keyCode << " " << key.modifiers;
    for (const KeyCombination& key : std::initializer_list<KeyCombination>{
             {'A', ctrl}, {WXK_HOME, 0}, {WXK_HOME, ctrl | shift}, {WXK_UP, ctrl | shift}})
        EXPECT_FALSE(own.count(key)) << key.keyCode << " " << key.modifiers;
}

// Keys through the display ------------------------------------------------

namespace {

class EditorWindowTest : public ::testing::Test
{
protected:
    enum Command
    {
        kPlainA = wxID_HIGHEST + 1,
        kAltA,
        kCtrlLeft,
    };

    void SetUp() override
    {
        // Away from the corner where most tests put their windows: the keys
        // go to the window under the pointer.
        frame = new wxFrame(nullptr, wxID_ANY, "editor", kTypingPlace, wxSize(420, 240));
        editor = new CodeEditor(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(editor, 1, wxEXPAND);
        frame->SetSizer(sizer);
        wxAcceleratorEntry entries[] = {
            {wxACCEL_NORMAL, 'A', kPlainA},
            {wxACCEL_ALT, 'A', kAltA},
            {wxACCEL_CTRL, WXK_LEFT, kCtrlLeft},
        };
        frame->SetAcceleratorTable(wxAcceleratorTable(3, entries));
        frame->Bind(wxEVT_MENU,
                    [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
        frame->Show();
        frame->Layout();
    }

    void TearDown() override
    {
        releasePrimarySelection();
        frame->Destroy();
        korr::testing::settle(3);
    }

    bool focusEditor()
    {
        pointInto(editor);
        frame->Raise();
        editor->SetFocus();
        return korr::testing::settleUntil([&] { return wxWindow::FindFocus() == editor; },
                                          korr::testing::kDisplayWait);
    }

    // Simulated keys, then the events they cause.
    template <class F>
    void simulate(F&& keys)
    {
        if (!mark)
            mark = std::make_unique<KeyMark>(editor);
        typeKeys(*mark, std::forward<F>(keys));
    }

    wxFrame* frame = nullptr;
    CodeEditor* editor = nullptr;
    std::vector<int> commands;
    std::unique_ptr<KeyMark> mark;
};

} // namespace

TEST_F(EditorWindowTest, TypedCharactersAndOwnKeysBeatTheAccelerators)
{
    if (!focusEditor())
        GTEST_SKIP() << "the display gives the test window no focus";
    editor->SetText("alpha beta");
    editor->setCaret(10);

    simulate([](wxUIActionSimulator& s) { s.Char('a'); });
    EXPECT_EQ(editor->GetText(), "alpha betaa");
    EXPECT_TRUE(commands.empty());

    // Alt with a character is no plain character: the accelerator has it.
    simulate([](wxUIActionSimulator& s) { s.Char('a', wxMOD_ALT); });
    EXPECT_EQ(editor->GetText(), "alpha betaa");
    EXPECT_EQ(commands, std::vector<int>{kAltA});

    // Ctrl+Left moves by word although the application binds it.
    commands.clear();
    simulate([](wxUIActionSimulator& s) { s.Char(WXK_LEFT, wxMOD_CONTROL); });
    EXPECT_EQ(editor->GetCurrentPos(), 6);
    simulate([](wxUIActionSimulator& s) { s.Char(WXK_LEFT, wxMOD_CONTROL); });
    EXPECT_EQ(editor->GetCurrentPos(), 0);
    EXPECT_TRUE(commands.empty());

    // Tab indents with four spaces.
    simulate([](wxUIActionSimulator& s) { s.Char(WXK_TAB); });
    EXPECT_EQ(editor->GetText(), "    alpha betaa");
}

// The caret moved by the program (a name inserted, a position restored)
// selects nothing on its way: what another window put into the display's
// primary selection stays there.
TEST_F(EditorWindowTest, MovingTheCaretLeavesThePrimarySelectionAlone)
{
    // Text of another window; it is freed once something else takes the
    // selection over.
    class Watched : public wxTextDataObject
    {
    public:
        explicit Watched(bool& gone) : wxTextDataObject("kept"), gone_(gone) {}
        ~Watched() override { gone_ = true; }

    private:
        bool& gone_;
    };
    bool replaced = false;
    wxTheClipboard->UsePrimarySelection(true);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new Watched(replaced));
    wxTheClipboard->Close();
    wxTheClipboard->UsePrimarySelection(false);

    editor->SetText("v * range");
    for (int caret : {4, 0, 9, 2}) {
        SCOPED_TRACE(caret);
        editor->setCaret(caret);
        EXPECT_EQ(editor->GetCurrentPos(), caret);
        EXPECT_EQ(editor->GetSelectionStart(), caret);
        EXPECT_EQ(editor->GetSelectionEnd(), caret);
    }
    editor->replaceSelectionAndMoveCaret(String("x"));
    EXPECT_EQ(editor->GetText(), "v x* range");
    EXPECT_EQ(editor->GetCurrentPos(), 3);
    EXPECT_FALSE(replaced) << "a move of the caret took the primary selection";
    // The watch itself: the selection given up frees the text.
    releasePrimarySelection();
    EXPECT_TRUE(replaced);
}

TEST_F(EditorWindowTest, TellsOfTextChangesAndTheLostFocus)
{
    auto* other = new wxButton(frame, wxID_ANY, "other");
    frame->GetSizer()->Add(other);
    frame->Layout();
    if (!focusEditor())
        GTEST_SKIP() << "the display gives the test window no focus";
    int changed = 0;
    int lost = 0;
    editor->textChanged.connect([&] { ++changed; });
    editor->focusLost.connect([&] { ++lost; });
    simulate([](wxUIActionSimulator& s) { s.Text("ab"); });
    EXPECT_EQ(editor->GetText(), "ab");
    // The control reports each change in steps of its own.
    EXPECT_GE(changed, 2);
    // The display may move the focus around a new window once; what counts
    // is the move away from the editor.
    if (!focusEditor())
        GTEST_SKIP() << "the display gives the test window no focus";
    const int before = lost;
    other->SetFocus();
    korr::testing::settleUntil([&] { return lost > before; });
    korr::testing::settle(3);
    EXPECT_EQ(lost, before + 1);
}

TEST_F(EditorWindowTest, CompletionFollowsTheTypedPrefixAndHandsOverTheChosenItem)
{
    if (!focusEditor())
        GTEST_SKIP() << "the display gives the test window no focus";
    editor->setCompletionModel(completionModel({"print", "printf", "println", "sum"}));
    std::vector<String> chosen;
    int closed = 0;
    editor->completionHandler().accepted.connect([&](const ModelIndex& index) {
        const String word = editor->completionHandler().model()->text(index, DisplayRole);
        chosen.push_back(word);
        editor->replaceCompletionWord(word);
    });
    editor->completionClosed.connect([&] { ++closed; });
    EXPECT_EQ(editor->completionHandler().filterMode(), 1);

    editor->SetText("x = pr");
    editor->setCaret(6);
    editor->showCompletion(4);
    ASSERT_TRUE(editor->isCompletionShown());
    EXPECT_EQ(editor->completionHandler().matchingRows(), (std::vector<int>{0, 1, 2}));
    // The list hangs below the caret's line.
    const wxRect anchor = editor->completionAnchor();
    EXPECT_EQ(anchor.GetTopLeft(), editor->ClientToScreen(editor->PointFromPosition(6)));
    TransientWindow* popup = editor->completionHandler().popup();
    ASSERT_NE(popup, nullptr);
    // Below the caret's line, or above it when there is more room there.
    const wxRect placed = popup->GetScreenRect();
    EXPECT_TRUE(placed.GetTop() >= anchor.GetBottom() || placed.GetBottom() <= anchor.GetTop());
    EXPECT_EQ(wxWindow::FindFocus(), editor);

    simulate([](wxUIActionSimulator& s) { s.Text("intl"); });
    EXPECT_EQ(editor->GetText(), "x = printl");
    EXPECT_EQ(editor->completionHandler().matchingRows(), std::vector<int>{2});
    // Shorter again: the current row is kept while it matches.
    simulate([](wxUIActionSimulator& s) { s.Char(WXK_BACK); });
    EXPECT_EQ(editor->completionHandler().matchingRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(editor->completionHandler().currentItem().row(), 2);
    simulate([](wxUIActionSimulator& s) { s.Char(WXK_UP); });
    EXPECT_EQ(editor->completionHandler().currentItem().row(), 1);
    EXPECT_EQ(closed, 0);

    simulate([](wxUIActionSimulator& s) { s.Char(WXK_RETURN); });
    EXPECT_EQ(chosen, std::vector<String>{"printf"});
    EXPECT_EQ(editor->GetText(), "x = printf");
    EXPECT_EQ(editor->GetCurrentPos(), 10);
    EXPECT_FALSE(editor->isCompletionShown());
    EXPECT_EQ(closed, 1);

    // Deleting back past the start ends the completion; a prefix without
    // a match too.
    editor->SetText("x pr");
    editor->setCaret(4);
    editor->showCompletion(2);
    simulate([](wxUIActionSimulator& s) {
        s.Char(WXK_BACK);
        s.Char(WXK_BACK);
    });
    EXPECT_TRUE(editor->isCompletionShown());
    EXPECT_EQ(editor->completionHandler().matchingRows().size(), 4u);
    simulate([](wxUIActionSimulator& s) { s.Char(WXK_BACK); });
    EXPECT_FALSE(editor->isCompletionShown());
    EXPECT_EQ(closed, 2);
    editor->SetText("x ");
    editor->setCaret(2);
    editor->showCompletion(2);
    EXPECT_TRUE(editor->isCompletionShown());
    simulate([](wxUIActionSimulator& s) { s.Char('q'); });
    EXPECT_FALSE(editor->isCompletionShown());
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST(CodeEditor, ReplacingTheCompletionWordCountsBytes)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "replace");
    auto* editor = new CodeEditor(frame);
    struct Case
    {
        const char* what;
        const char* text;
        int start;
        int caret;
        const char* word;
        const char* expected;
        int caretAfter;
    };
    const Case cases[] = {
        {"caret after the start", "a = pr;", 4, 6, "print", "a = print;", 9},
        {"caret at the start", "a = ;", 4, 4, "print", "a = print;", 9},
        {"caret before the start", "a = ;", 4, 2, "x", "a = x;", 5},
        {"a word beyond ASCII", "a = ;", 4, 4, "\xC3\xA4rger", "a = \xC3\xA4rger;", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->SetText(wxString::FromUTF8(c.text));
        editor->setCaret(c.caret);
        editor->SetCurrentPos(c.caret);
        editor->showCompletion(c.start);
        editor->replaceCompletionWord(String(wxString::FromUTF8(c.word)));
        EXPECT_EQ(editor->GetText(), wxString::FromUTF8(c.expected));
        EXPECT_EQ(editor->GetCurrentPos(), c.caretAfter);
    }
    editor->SetText(wxString::FromUTF8("f(old)"));
    editor->SetSelection(2, 5);
    editor->replaceSelectionAndMoveCaret(String(wxString::FromUTF8("\xC3\xA4")));
    EXPECT_EQ(editor->GetText(), wxString::FromUTF8("f(\xC3\xA4)"));
    EXPECT_EQ(editor->GetCurrentPos(), 4);
    EXPECT_EQ(editor->GetSelectionStart(), editor->GetSelectionEnd());
    releasePrimarySelection();
    frame->Destroy();
    korr::testing::settle(2);
}

TEST(CodeEditor, EscapeClosesCompletionAndCallTipAndDoesNotReachTheDialog)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "script", kTypingPlace, wxSize(400, 240));
    auto* editor = new CodeEditor(dialog);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor, 1, wxEXPAND);
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    ok->SetDefault();
    sizer->Add(ok);
    sizer->Add(new wxButton(dialog, wxID_CANCEL, "Cancel"));
    dialog->SetSizer(sizer);
    dialog->Show();
    dialog->Layout();
    int cancelled = 0;
    dialog->Bind(
        wxEVT_BUTTON, [&](wxCommandEvent&) { ++cancelled; }, wxID_CANCEL);
    int accepted = 0;
    dialog->Bind(
        wxEVT_BUTTON, [&](wxCommandEvent&) { ++accepted; }, wxID_OK);
    editor->setCompletionModel(completionModel({"alpha", "beta"}));
    int closed = 0;
    editor->completionClosed.connect([&] { ++closed; });
    pointInto(editor);
    editor->SetFocus();
    if (!korr::testing::settleUntil([&] { return wxWindow::FindFocus() == editor; },
                                    korr::testing::kDisplayWait)) {
        dialog->Destroy();
        GTEST_SKIP() << "the display gives the test window no focus";
    }

    editor->SetText("al");
    editor->setCaret(2);
    editor->showCompletion(0);
    editor->showCallTip("alpha(int count)", 0, true);
    ASSERT_TRUE(editor->isCompletionShown());
    ASSERT_TRUE(editor->isCallTipShown());

    KeyMark mark(editor);
    typeKeys(mark, [](wxUIActionSimulator& s) { s.Char(WXK_ESCAPE); });
    EXPECT_FALSE(editor->isCompletionShown());
    EXPECT_FALSE(editor->isCallTipShown());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(dialog->IsShown());
    // With nothing open the editor keeps Escape too.
    typeKeys(mark, [](wxUIActionSimulator& s) { s.Char(WXK_ESCAPE); });
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(closed, 1);

    // Return while the list is shown chooses its item, not the default
    // button.
    std::vector<int> chosen;
    editor->completionHandler().accepted.connect(
        [&](const ModelIndex& index) { chosen.push_back(index.row()); });
    editor->showCompletion(0);
    typeKeys(mark, [](wxUIActionSimulator& s) { s.Char(WXK_RETURN); });
    EXPECT_EQ(chosen, std::vector<int>{0});
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(closed, 2);
    releasePrimarySelection();
    dialog->Destroy();
    korr::testing::settle(3);
}

// Call tip -----------------------------------------------------------------

TEST(CodeEditor, CallTipBelowTheLineEndInTheThemesColours)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tip", wxPoint(20, 20), wxSize(400, 200));
    auto* editor = new CodeEditor(frame);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(editor, 1, wxEXPAND);
    frame->Show();
    frame->Layout();
    editor->SetText("first line\nsecond, longer line\nthird");
    editor->setCaret(0);

    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ThemeScope theme(mode);
        const CallTipColours expected = callTipColours(mode);
        EXPECT_EQ(expected.background, mode ? wxColour(66, 66, 69) : wxColour(255, 255, 225));
        EXPECT_EQ(expected.border, mode ? wxColour(77, 77, 80) : wxColour(100, 100, 100));
        EXPECT_EQ(expected.text, mode ? wxColour(241, 241, 241) : *wxBLACK);

        // At the line of the position given; the caret stays on line 0.
        editor->showCallTip("compute(int a, int b)", 14, true);
        ASSERT_TRUE(editor->isCallTipShown());
        TransientWindow* window = editor->callTipWindow();
        wxPoint below = editor->PointFromPosition(editor->GetLineEndPosition(1));
        below.y += editor->TextHeight(1);
        EXPECT_EQ(window->GetScreenPosition(), editor->ClientToScreen(below));
        auto* panel = dynamic_cast<CallTipPanel*>(window->GetChildren().front());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetBackgroundColour(), expected.border);
        EXPECT_EQ(panel->inner()->GetBackgroundColour(), expected.background);
        EXPECT_EQ(panel->label()->GetForegroundColour(), expected.text);
        EXPECT_EQ(panel->label()->GetLabel(), "compute(int a, int b)");
        EXPECT_EQ(editor->GetCurrentPos(), 0);

        // A second tip replaces the first.
        wxWeakRef<TransientWindow> first(window);
        editor->showCallTip("other()", 0, false);
        EXPECT_FALSE(first);
        EXPECT_TRUE(editor->isCallTipShown());

        // The Cancel key closes it; another key goes on.
        wxKeyEvent other = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        other.m_keyCode = 'X';
        editor->onKeyDown(other);
        EXPECT_TRUE(other.GetSkipped());
        EXPECT_TRUE(editor->isCallTipShown());
        wxKeyEvent cancel = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        cancel.m_keyCode = WXK_CANCEL;
        editor->onKeyDown(cancel);
        EXPECT_FALSE(cancel.GetSkipped());
        EXPECT_FALSE(editor->isCallTipShown());
        // Hidden, it stays with the editor until the next tip.
        ASSERT_NE(editor->callTipWindow(), nullptr);
        EXPECT_FALSE(editor->callTipWindow()->IsShown());
    }

    // A completion shown closes the call tip.
    editor->showCallTip("x()", 0, false);
    editor->setCompletionModel(completionModel({"first"}));
    editor->showCompletion(0);
    EXPECT_TRUE(editor->isCompletionShown());
    EXPECT_FALSE(editor->isCallTipShown());
    frame->Destroy();
    korr::testing::settle(3);
}

TEST(CodeEditor, TheCallTipGoesWithTheEditorOrWhenSomeoneElseDestroysIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tip", wxPoint(20, 20), wxSize(400, 200));
    frame->Show();
    for (const bool destroyedElsewhere : {true, false}) {
        SCOPED_TRACE(destroyedElsewhere);
        auto* editor = new CodeEditor(frame);
        editor->SetSize(0, 0, 300, 100);
        editor->SetText("f(");
        editor->showCallTip("f(int a)", 0, false);
        wxWeakRef<TransientWindow> tip(editor->callTipWindow());
        ASSERT_TRUE(tip);
        if (destroyedElsewhere) {
            // Closed by its parent or the user: the editor holds nothing
            // more and destroys nothing twice at its end.
            tip->Destroy();
            EXPECT_EQ(editor->callTipWindow(), nullptr);
            EXPECT_FALSE(editor->isCallTipShown());
        }
        delete editor;
        EXPECT_FALSE(tip);
    }
    frame->Destroy();
    korr::testing::settle(3);
}

// Screenshot ----------------------------------------------------------------

TEST(CodeEditorScreenshot, LightAndDarkPalettes)
{
    wxInitAllImageHandlers();
    struct Shot
    {
        const char* name;
        wxFrame* frame;
        CodeEditor* editor;
        wxColour background, margin, text, error;
    };

    // Every look asked of a shot: a blank area right of the text, the fold
    // margin, the first word read in the text colour against the background
    // and some pixel of the error mark.
    const auto near = [](const wxColour& a, const wxColour& b) {
        return korr::testing::nearColour(a, b, 8);
    };
    const auto anyPixel = [&](const wxImage& image, const Shot& shot, const wxColour& colour) {
        const wxPoint origin = shot.editor->GetScreenPosition() - shot.frame->GetScreenPosition();
        const int height = shot.editor->TextHeight(0);
        for (int y = 0; y < height; ++y) {
            for (int x = 16; x < 300; ++x) {
                const wxPoint at = origin + wxPoint(x, y);
                if (near(wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y),
                                  image.GetBlue(at.x, at.y)),
                         colour))
                    return true;
            }
        }
        return false;
    };
    // What a reader sees of "total" (before the error mark): its strongest
    // pixels against the background, whatever face the machine draws. Text
    // reads when they stand out at body-text contrast and lean to the text
    // colour, not to another one.
    const auto textReads = [&](const wxImage& image, const Shot& shot) {
        const wxPoint origin = shot.editor->GetScreenPosition() - shot.frame->GetScreenPosition();
        const wxPoint from = shot.editor->PointFromPosition(0);
        const wxPoint to = shot.editor->PointFromPosition(5);
        const wxRect word(origin + wxPoint(from.x, 0),
                          wxSize(to.x - from.x, shot.editor->TextHeight(0)));
        const wxColour seen = korr::testing::strongestAgainst(image, word, shot.background);
        const auto distance = [](const wxColour& a, const wxColour& b) {
            return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
                   std::abs(a.Blue() - b.Blue());
        };
        return korr::testing::contrastRatio(seen, shot.background) >= 4.5 &&
               2 * distance(seen, shot.text) < distance(shot.background, shot.text);
    };
    const auto looksRight = [&](const wxImage& image, const Shot& shot) {
        using korr::testing::pixelAt;
        return near(pixelAt(image, shot.frame, shot.editor, wxPoint(390, 60)), shot.background) &&
               near(pixelAt(image, shot.frame, shot.editor, wxPoint(8, 4)), shot.margin) &&
               textReads(image, shot) && anyPixel(image, shot, shot.error);
    };

    // Each palette in its theme as the program applies it, read from the
    // screen while the theme is on.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "dark" : "light");
        ThemeScope theme(mode);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "palette", wxPoint(10, 10), wxSize(420, 160));
        auto* editor = new CodeEditor(frame);
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        frame->GetSizer()->Add(editor, 1, wxEXPAND);
        editor->SetText("total = compute(count, 4)\nreturn total");
        editor->IndicatorSetStyle(0, wxSTC_INDIC_COMPOSITIONTHICK);
        editor->SetIndicatorCurrent(0);
        editor->IndicatorFillRange(8, 7);
        editor->SetCaretWidth(0);
        const CodeEditorPalette& p = editor->colours().active;
        const Shot shot{mode ? "code-editor-dark.png" : "code-editor-light.png",
                        frame,
                        editor,
                        toColour(p[0]),
                        toColour(p[1]),
                        toColour(p[2]),
                        toColour(p[13])};
        EXPECT_EQ(shot.error, mode ? rgb(0xF14C4C) : rgb(0xFF0000));
        // The dark theme's window colour, the light theme's from the platform.
        EXPECT_EQ(shot.background,
                  mode ? rgb(0x252526) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        frame->Show();
        frame->Layout();

        wxImage image;
        korr::testing::settleUntil(
            [&] {
                image = captureScreen(frame->GetScreenRect());
                return looksRight(image, shot);
            },
            std::chrono::seconds(5), korr::testing::Round::YieldPendingIdle);
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(korr::testing::screenshotPath(shot.name).string(), wxBITMAP_TYPE_PNG);
        using korr::testing::pixelAt;
        EXPECT_TRUE(near(pixelAt(image, frame, editor, wxPoint(390, 60)), shot.background));
        EXPECT_TRUE(near(pixelAt(image, frame, editor, wxPoint(8, 4)), shot.margin));
        EXPECT_TRUE(textReads(image, shot));
        EXPECT_TRUE(anyPixel(image, shot, shot.error));
        frame->Destroy();
        korr::testing::settle(3);
    }
}

// Folding and the completion list on its own ---------------------------------

TEST(CodeEditor, AClickInTheFoldMarginTogglesAFoldHeader)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "fold");
    auto* editor = new CodeEditor(frame);
    editor->SetText("if x\n    y\nz");
    editor->SetFoldLevel(0, wxSTC_FOLDLEVELBASE | wxSTC_FOLDLEVELHEADERFLAG);
    editor->SetFoldLevel(1, wxSTC_FOLDLEVELBASE + 1);
    editor->SetFoldLevel(2, wxSTC_FOLDLEVELBASE);
    const auto click = [&](int margin, int line) {
        wxStyledTextEvent event(wxEVT_STC_MARGINCLICK, editor->GetId());
        event.SetMargin(margin);
        event.SetPosition(editor->PositionFromLine(line));
        editor->onMarginClick(event);
    };
    click(1, 0); // another margin
    EXPECT_TRUE(editor->GetFoldExpanded(0));
    click(2, 1); // no header
    EXPECT_TRUE(editor->GetLineVisible(1));
    click(2, 0);
    EXPECT_FALSE(editor->GetFoldExpanded(0));
    EXPECT_FALSE(editor->GetLineVisible(1));
    click(2, 0);
    EXPECT_TRUE(editor->GetFoldExpanded(0));
    EXPECT_TRUE(editor->GetLineVisible(1));
    frame->Destroy();
    korr::testing::settle(2);
}

TEST(AutoCompleteHandler, ItsPopupGoesWithIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(20, 20), wxSize(200, 100));
    frame->Show();
    auto model = makeRC<StandardItemModel>();
    model->append(makeRC<StandardModelItem>(String("item"), 7));
    const wxRect anchor(frame->ClientToScreen(wxPoint(10, 10)), wxSize(1, 14));
    // Shown, or hidden and kept for the next showing.
    for (const bool hideFirst : {false, true}) {
        SCOPED_TRACE(hideFirst);
        auto handler = std::make_unique<AutoCompleteHandler>(frame);
        int hidden = 0;
        handler->hidden.connect([&hidden] { ++hidden; });
        handler->setModel(model);
        handler->show("it", anchor, frame);
        wxWeakRef<TransientWindow> popup(handler->popup());
        ASSERT_TRUE(popup);
        if (hideFirst) {
            handler->hide();
            EXPECT_EQ(hidden, 1);
            EXPECT_EQ(handler->popup(), nullptr);
            ASSERT_TRUE(popup);
            handler->show("it", anchor, frame);
            EXPECT_EQ(handler->popup(), popup.get());
            handler->hide();
        }
        handler.reset();
        EXPECT_FALSE(popup);
        EXPECT_EQ(hidden, hideFirst ? 2 : 0);
    }
    frame->Destroy();
    korr::testing::settle(3);
}
