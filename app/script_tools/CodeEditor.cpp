/*
 * Wraps the toolkit's text control in a panel, sets it up for scripts and offers a completion list
 * of global names. Ctrl+Space runs showCompletions, which looks for a name before the caret,
 * refills the shared model and opens the list. A pick comes back through the handler's accepted
 * signal and onCompletionChosen, which replaces the typed part. Character events also carry
 * indentation to a new line and settle an open list. Caret arithmetic is in bytes of UTF-8, so
 * inserted lengths are measured with toUtf8.
 */
#include "app/script_tools/CodeEditor.h"

#include "app/scripting/IScriptable.h"
#include "app/scripting/JScriptContext.h"
#include "app/settings/UserSettings.h"
#include "app/settings/windows/ColourSettings.h"
#include "app/settings/windows/UserSettingsWindows.h"
#include "core/foundation/base/Exception.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/controls/CodeEditor.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"

#include <algorithm>
#include <cctype>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

namespace txcore {

const char* const kScriptKeywords =
    "break case continue default delete do else export false for function if in new null "
    "return switch this true typeof var void while with const try catch finally throw "
    "instanceof abstract boolean byte char class double extends final float goto implements "
    "import int interface long native package private protected public short static super "
    "synchronized throws transient volatile enum debugger yield let ";
const char* const kScriptClassKeywords = "Math String Object Number Regexp";

namespace {

bool isNameLetter(unsigned char ch)
{
    // Bytes of multi-byte characters count as letters: a name may hold any.
    return ch == '_' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch >= 0x80;
}

// The lexer's styles and the palette entry of each.
struct StyleEntry
{
    // The style number goes to the control, while entry indexes the active palette in applyStyles:
    // {6, 4} gives style 6 the colour of palette entry 4.
    int style;
    int entry;
};
constexpr StyleEntry kStyleEntries[] = {
    {6, 4}, {12, 5}, {4, 6},   {5, 10}, {10, 8},  {1, 9},   {3, 9},
    {2, 9}, {15, 9}, {16, 11}, {9, 15}, {11, 12}, {19, 12},
};
constexpr int kDefaultStyle = 32;
constexpr int kFoldMargin = 2;
constexpr int kFoldHeaderFlag = 0x2000;

} // namespace

ScriptWordStart findScriptWordStart(std::string_view text, int caret)
{
    ScriptWordStart result;
    // A caret outside the text is clamped first, so the backward reads stay inside it. For 'x =
    // ap' with the caret at 6 the walk stops at the space and returns position 4.
    int position = std::clamp(caret, 0, int(text.size()));
    while (position > 0) {
        const unsigned char ch = static_cast<unsigned char>(text[std::size_t(position - 1)]);
        if (ch == 0 || !isNameLetter(ch))
            break;
        --position;
        result.position = position;
        result.found = true;
    }
    // A name never starts after a digit: 'a1' is no name being typed.
    if (result.found && result.position > 0) {
        // With 'a1b' and the caret at 3 the walk stops at 2, and the '1' before it rejects the
        // name. With 'a1' and the caret at 2 the walk ends at once on the digit.
        const unsigned char before =
            static_cast<unsigned char>(text[std::size_t(result.position - 1)]);
        if (before >= '0' && before <= '9')
            result.found = false;
    }
    // A rejected name leaves no stale offset behind: without a find the position is 0, which is
    // also a valid start, so callers must test found.
    if (!result.found)
        result.position = 0;
    return result;
}

const std::vector<korr::String>& fixedScriptCompletions()
{
    static const std::vector<korr::String> names = {
        korr::String("app"),          korr::String("ecu"),        korr::String("vdf"),
        korr::String("InvokeAction"), korr::String("print"),      korr::String("trace"),
        korr::String("traceDetail"),  korr::String("traceError"), korr::String("view"),
        korr::String("window")};
    return names;
}

ScriptCompletionTraits::ScriptCompletionTraits()
{
    // A row is just a string, so the single field shows the item itself.
    addField(korr::String("Name")).displayTextFunction = [](const korr::String& name) {
        return name;
    };
}

CodeEditor::CodeEditor(wxWindow* parent)
    : AppViewPanel(parent, wxString("CodeEditor")),
      completions_(std::make_unique<ScriptCompletionModel>())
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The control is a child window of this panel, which destroys it; control_ is a plain pointer
    // for that reason. The completion model belongs to the panel through completions_.
    control_ = new korr::gui::wx::CodeEditor(this);
    control_->enableThemedBorder();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(control_, 1, wxEXPAND);
    SetSizer(sizer);

    control_->SetUseHorizontalScrollBar(false);
    control_->StyleClearAll();
    // Keyword sets are handed to the current lexer, so the lexer is chosen before them.
    control_->SetLexer(wxSTC_LEX_CPP);
    control_->SetProperty("fold.compact", "1");
    control_->SetProperty("fold.preprocessor", "1");
    control_->SetProperty("fold", "1");
    control_->SetKeyWords(0, kScriptKeywords);
    control_->SetKeyWords(1, kScriptClassKeywords);
    applyStyles();

    control_->Bind(wxEVT_STC_MARGINCLICK, &CodeEditor::onMarginClick, this);
    control_->Bind(wxEVT_STC_CHARADDED, &CodeEditor::onCharAdded, this);
    control_->Bind(wxEVT_KEY_DOWN, &CodeEditor::onKeyDown, this);
    // The settings event is bound on the panel itself, the three editing events above on the
    // control.
    Bind(korr::gui::wx::KORR_EVT_SETTINGS_CHANGED, &CodeEditor::onStyleSettingsChanged, this);
    control_->completionHandler().accepted.connect(
        this, [this](const korr::ModelIndex& index) { onCompletionChosen(index.row()); });
}

CodeEditor::~CodeEditor() = default;

void CodeEditor::applyStyles()
{
    // The colours of the user's settings when the program has them (their
    // active palette follows the theme); else the control's own.
    try {
        // Reading the settings may throw korr::Exception, which leaves the control's present
        // colours in place. Other exception types pass through to the caller.
        control_->setColours(
            korr::colourSettings(korr::UserSettings::instance()).codeEditorColours);
    } catch (const korr::Exception&) {
    }
    // Taken after setColours, so the styles below use the palette just installed.
    const korr::gui::wx::CodeEditorPalette& palette = control_->colours().active;
    const auto colour = [&](int entry) {
        return korr::gui::wx::toColour(palette[std::size_t(entry)]);
    };
    const wxColour background = colour(0);
    control_->StyleSetBackground(kDefaultStyle, background);
    control_->StyleSetForeground(kDefaultStyle, colour(2));
    for (const StyleEntry& entry : kStyleEntries)
        control_->StyleSetForeground(entry.style, colour(entry.entry));
    // StyleClearAll ran in the constructor and is not repeated here, so a new background on the
    // default style does not spread to the others. Each style from 0 to 27 gets it directly,
    // including those without an entry in kStyleEntries.
    for (int style = 0; style <= 27; ++style)
        control_->StyleSetBackground(style, background);
    control_->Refresh();
}

korr::String CodeEditor::text() const
{
    return korr::String(control_->GetText());
}

void CodeEditor::setText(const korr::String& text)
{
    control_->SetText(text);
}

void CodeEditor::insertText(const korr::String& text)
{
    const int caret = control_->GetCurrentPos();
    control_->InsertText(caret, text);
    // Inserting at the caret does not carry the caret along, so it is moved by the byte length:
    // 'é' advances it by 2. Selected text is not replaced.
    control_->GotoPos(caret + int(text.toUtf8().size()));
}

void CodeEditor::gotoPosition(int line, int column)
{
    const int lines = control_->GetLineCount();
    line = std::clamp(line, 0, std::max(0, lines - 1));
    const int start = control_->PositionFromLine(line);
    const int end = control_->GetLineEndPosition(line);
    int position = start;
    // PositionAfter steps over whole characters. In a line 'é=1' column 2 lands 3 bytes after the
    // start. A negative column stays at the start, and one beyond the line stops before its line
    // end characters.
    for (int i = 0; i < column && position < end; ++i)
        position = control_->PositionAfter(position);
    position = std::min(position, end);
    control_->SetEmptySelection(position);
    control_->SetCurrentPos(position);
    control_->EnsureCaretVisible();
}

void CodeEditor::setFocus()
{
    control_->SetFocus();
}

void CodeEditor::setScriptable(IScriptable* scriptable)
{
    scriptable_ = scriptable;
}

std::string CodeEditor::raw() const
{
    // These are the bytes that the control's positions index. The explicit length keeps any NUL
    // inside the text.
    const wxCharBuffer buffer = control_->GetTextRaw();
    return std::string(buffer.data(), buffer.length());
}

void CodeEditor::fillCompletions()
{
    std::vector<korr::String> names;
    // The fixed names serve only when there is no context; a context without globals gives an
    // empty list. Either way names is a copy, so sorting leaves the static list as it is.
    JScriptContext* context = scriptable_ ? scriptable_->scriptContext() : nullptr;
    if (context)
        names = context->globalPropertyNames();
    else
        names = fixedScriptCompletions();
    // Byte order puts capitals before small letters, so 'InvokeAction' comes ahead of 'app'.
    std::sort(names.begin(), names.end(),
              [](const korr::String& a, const korr::String& b) { return a.toUtf8() < b.toUtf8(); });
    completions_->items().assign(names.begin(), names.end());
    // The items were replaced directly in the container, so the reset is announced by hand once
    // they are all in place.
    completions_->emitReset();
}

void CodeEditor::showCompletions()
{
    // The name is looked for first, so the script context is not asked for its globals when
    // nothing could be completed.
    const ScriptWordStart word = findScriptWordStart(raw(), control_->GetCurrentPos());
    if (!word.found)
        return;
    fillCompletions();
    if (completions_->count() == 0)
        return;
    wordStart_ = word.position;
    control_->completionHandler().setSourceModel(completions_.get());
    control_->showCompletion(word.position);
}

void CodeEditor::onCompletionChosen(int row)
{
    // The handler can be given another source model; a row then refers to that model and must not
    // index this one.
    if (control_->completionHandler().sourceModel() != completions_.get())
        return;
    if (row < 0 || row >= completions_->count())
        return;
    // In place of the text from the word's start to the caret, through the
    // control's target: the selection (and with it the desktop's primary
    // selection) stays out of it.
    const korr::String& name = completions_->at(row);
    const int start = control_->completionStart();
    const int caret = control_->GetCurrentPos();
    // With a start of 4, a caret at 6 and the name 'app', bytes 4 to 6 are replaced and the caret
    // ends at 7. If the caret lies before the start, the minimum makes the target empty and the
    // name is inserted at the caret.
    control_->SetTargetStart(std::min(start, caret));
    control_->SetTargetEnd(caret);
    control_->ReplaceTarget(name);
    control_->GotoPos(std::min(start, caret) + int(name.toUtf8().size()));
}

void CodeEditor::onKeyDown(wxKeyEvent& event)
{
    if (event.ControlDown() && event.GetKeyCode() == WXK_SPACE) {
        // Returning without Skip keeps the key from the control, so Ctrl+Space is not handled
        // there as input. Other keys, Escape included, go on to it.
        showCompletions();
        return;
    }
    if (event.GetKeyCode() == WXK_ESCAPE && control_->isCompletionShown())
        control_->hideCompletion();
    event.Skip();
}

void CodeEditor::onCharAdded(wxStyledTextEvent& event)
{
    event.Skip();
    const int ch = event.GetKey();
    // Digits count here, unlike in findScriptWordStart, so typing one leaves an open list open.
    // The test below 0x80 keeps larger codes away from isalnum.
    const bool nameCharacter = ch == '_' || (ch < 0x80 && std::isalnum(ch)) || ch >= 0x80;
    if (control_->isCompletionShown() && !nameCharacter) {
        // The event arrives with the character already in the text, and onCompletionChosen
        // replaces up to the caret, so the character goes too. For 'ap.' the pick yields 'app',
        // and the '.' is then put back to give 'app.'.
        control_->acceptCompletion();
        control_->hideCompletion();
        const korr::String typed(wxString(wxUniChar(static_cast<wxUint32>(ch))));
        const int caret = control_->GetCurrentPos();
        control_->InsertText(caret, typed);
        control_->GotoPos(caret + int(typed.toUtf8().size()));
        return;
    }
    if (ch == '\n') {
        // The caret is already on the new line, so the line above supplies the indentation. The
        // caret is then set behind it, ready for typing.
        const int line = control_->LineFromPosition(control_->GetCurrentPos());
        if (line <= 0)
            return;
        const int indentation = control_->GetLineIndentation(line - 1);
        if (indentation == 0)
            return;
        control_->SetLineIndentation(line, indentation);
        control_->GotoPos(control_->GetLineIndentPosition(line));
    }
}

void CodeEditor::onMarginClick(wxStyledTextEvent& event)
{
    if (event.GetMargin() != kFoldMargin)
        return;
    const int line = control_->LineFromPosition(event.GetPosition());
    // The flag is one bit within the fold level, hence the mask. Clicks beside lines that start no
    // fold do nothing.
    if ((control_->GetFoldLevel(line) & kFoldHeaderFlag) != 0)
        control_->ToggleFold(line);
}

void CodeEditor::serialize(korr::Archive&) {}

void CodeEditor::collectObjects(ViewObjectList&) {}

// The page's colour is ignored; the text background is palette entry 0, set in applyStyles.
void CodeEditor::setPageBackground(const wxColour&) {}

void CodeEditor::onStyleSettingsChanged(korr::gui::wx::SettingsChangedEvent& event)
{
    // Skipped so that other handlers see the event too. Its content is not needed, since
    // applyStyles reads the settings afresh.
    event.Skip();
    applyStyles();
}

} // namespace txcore
