#include "gui/controls/CodeEditor.h"

#include "core/foundation/ui/ColourScheme.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/controls/CallTipPanel.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/App.h"
#include "gui/widgets/TransientWindow.h"

#include <algorithm>
#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

constexpr std::array<const char*, kCodeEditorPaletteSize> kLightNames = {
    "Window", "ButtonFace", "WindowText", "DodgerBlue", "Green", "DarkSlateGray",
    "Orchid", "Red",        "SlateGray",  "DarkGray",   "Teal",  "DarkGoldenRod",
    "Orange", "Red",        "DarkGray",   "Gray",
};
constexpr std::array<const char*, kCodeEditorPaletteSize> kDarkNames = {
    "Window",     "ButtonFace", "WindowText", "MediumAquamarine", "#D69D85", "#9CDCFE", "#B5CEA8",
    "#F14C4C",    "Gold",       "#6A9955",    "#DCDCAA",          "#BEB7FF", "#8CDCFE", "#F14C4C",
    "ButtonFace", "Gray",
};

// Entries 0 to 2 of both palettes and entry 14 of the dark one name system
// colours; the others are colour texts.
bool isSystemEntry(bool dark, int index)
{
    return index <= 2 || (dark && index == 14);
}

void fillPalette(CodeEditorPalette& palette, bool dark)
{
    const auto& names = dark ? kDarkNames : kLightNames;
    for (int i = 0; i < kCodeEditorPaletteSize; ++i) {
        if (isSystemEntry(dark, i))
            setDefaultSystemColour(palette[std::size_t(i)], String(names[std::size_t(i)]));
        else
            setDefaultNamedColour(palette[std::size_t(i)], String(names[std::size_t(i)]));
    }
}

wxColour colourOf(const CodeEditorPalette& palette, int index)
{
    return toColour(palette[std::size_t(index)]);
}

// The key code of a character event for the key-down event's character, as
// the platform makes it: Ctrl with a letter gives 1 to 26.
wxKeyEvent characterEvent(const wxKeyEvent& keyDown)
{
    wxKeyEvent event(keyDown);
    event.SetEventType(wxEVT_CHAR);
    const wxChar character = keyCharacter(keyDown);
    event.m_uniChar = character;
    // Characters beyond ASCII have no key code of their own.
    event.m_keyCode = character < 128 ? int(character) : int(WXK_NONE);
    if (keyDown.RawControlDown() && !keyDown.AltDown()) {
        if (character >= 'a' && character <= 'z')
            event.m_keyCode = character - 'a' + 1;
        else if (character >= 'A' && character <= 'Z')
            event.m_keyCode = character - 'A' + 1;
    }
    return event;
}

} // namespace

CodeEditorColours CodeEditorColours::standard(bool dark)
{
    CodeEditorColours colours;
    fillPalette(colours.light, false);
    fillPalette(colours.dark, true);
    colours.chooseActive(dark);
    return colours;
}

void CodeEditorColours::chooseActive(bool useDark)
{
    active = useDark ? dark : light;
}

wxFont codeEditorFontOrFallback(const wxFont& font)
{
    if (font.IsOk())
        return font;
    return wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
}

int codeEditorPointSize(int guiPointSize)
{
    return std::max(guiPointSize, 9);
}

const std::vector<KeyCombination>& codeEditorOwnKeys()
{
    constexpr int alt = KeyCombination::kAlt;
    constexpr int ctrl = KeyCombination::kCtrl;
    constexpr int shift = KeyCombination::kShift;
    static const std::vector<KeyCombination> keys = [] {
        std::vector<KeyCombination> list = {
            {'C', ctrl},
            {'X', ctrl},
            {'V', ctrl},
            {'D', ctrl},
            {WXK_UP, ctrl},
            {WXK_DOWN, ctrl},
            {WXK_LEFT, ctrl},
            {WXK_RIGHT, ctrl},
            {WXK_LEFT, ctrl | shift},
            {WXK_RIGHT, ctrl | shift},
            {WXK_NUMPAD_ADD, ctrl},
            {WXK_NUMPAD_SUBTRACT, ctrl},
            {WXK_NUMPAD_DIVIDE, ctrl},
            {WXK_F3, ctrl},
            {WXK_F3, ctrl | shift},
        };
        for (int key : {WXK_HOME, WXK_END}) {
            for (int modifiers : {alt, ctrl, shift, alt | shift, ctrl | alt | shift, ctrl | alt})
                list.push_back({key, modifiers});
        }
        return list;
    }();
    return keys;
}

CodeEditor::CodeEditor(wxWindow* parent)
    : wxStyledTextCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       darkSafeThemeBorder(wxBORDER_THEME) | wxWANTS_CHARS, "stcwindow")
{
    ownKeys_.fill(codeEditorOwnKeys());
    buildPalettes();
    if (App* app = App::instance())
        app->focusChanged.connect(this, &CodeEditor::onFocusChanged);
    // The dark theme's scroll-bar overlay has no GTK form (see the header):
    // the control keeps its native scroll bars and its own capture handling.
    Bind(wxEVT_CHAR_HOOK, &CodeEditor::onCharHook, this);
    Bind(wxEVT_KEY_DOWN, &CodeEditor::onKeyDown, this);
    Bind(wxEVT_STC_MARGINCLICK, &CodeEditor::onMarginClick, this);
    Bind(wxEVT_STC_UPDATEUI, &CodeEditor::onUpdateUi, this);
    Bind(wxEVT_STC_CHANGE, &CodeEditor::onChange, this);
    Bind(wxEVT_STC_MODIFIED, &CodeEditor::onModified, this);
    Bind(wxEVT_KILL_FOCUS, &CodeEditor::onKillFocus, this);
    completion_ = std::make_unique<AutoCompleteHandler>(this);
    // The editor completes the word being typed: the names that begin with
    // it (an empty word offers every name), and the row chosen stays chosen
    // while it still matches.
    completion_->setFilterMode(1);
    completion_->setMatchFilter([this](const String& text, const ModelIndex& index) {
        Model* model = completion_->sourceModel();
        if (!model)
            return false;
        const String name = model->text(index, DisplayRole).lower();
        const String prefix = text.lower();
        return name.StartsWith(prefix);
    });
    completion_->setSelectBestMatch(false);
    completion_->hidden.connect(this, [this] { completionClosed.emit(); });
    enableThemedBorder();
    applySettings();
}

// The members go in the order of their declaration, backwards: the signals,
// the completion handler (its popup with it), the palettes, a call tip still
// open, the own keys; the guarded base then marks the editor dead (which ends
// the focus connection) before the control goes.
CodeEditor::~CodeEditor() = default;

void CodeEditor::buildPalettes()
{
    colours_ = CodeEditorColours::standard(isDarkTheme());
}

void CodeEditor::setColours(const CodeEditorColours& colours)
{
    colours_ = colours;
    applyColours();
}

void CodeEditor::applySettings()
{
    SetUseHorizontalScrollBar(true);
    SetWrapMode(wxSTC_WRAP_NONE);
    StyleClearAll();

    // A size in points: a pixel size would be scaled twice at a desktop
    // scale (by the DPI here and by GTK's font resolution), and GTK takes a
    // pixel size's width for the points (7 x 12 pixels gave 7 points).
    wxFontInfo info(
        codeEditorPointSize(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize()));
    info.Family(wxFONTFAMILY_TELETYPE);
    if (wxFontEnumerator::IsValidFacename("Consolas"))
        info.FaceName("Consolas");
    const wxFont font = codeEditorFontOrFallback(wxFont(info));
    for (int style = 0; style <= 31; ++style)
        StyleSetFont(style, font);
    StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    StyleSetFont(wxSTC_STYLE_CALLTIP, font);

    applyColours();

    SetMarginType(2, wxSTC_MARGIN_SYMBOL);
    SetMarginMask(2, int(wxSTC_MASK_FOLDERS));
    StyleSetBackground(2, *wxWHITE);
    SetMarginWidth(2, 16);
    SetMarginSensitive(2, true);
    SetProperty("fold", "0");
    SetFoldFlags(20);
    SetTabWidth(4);
    SetUseTabs(false);
    SetTabIndents(true);
    SetBackSpaceUnIndents(true);
    SetIndent(4);
    SetMarginLeft(0);
    SetMarginRight(0);
    SetMarginWidth(0, 0);
    SetMarginWidth(1, 0);

    const wxColour black("BLACK");
    const wxColour white("WHITE");
    MarkerDefine(wxSTC_MARKNUM_FOLDER, wxSTC_MARK_DOTDOTDOT, black, black);
    MarkerDefine(wxSTC_MARKNUM_FOLDEROPEN, wxSTC_MARK_ARROWDOWN, black, black);
    MarkerDefine(wxSTC_MARKNUM_FOLDERSUB, wxSTC_MARK_EMPTY, black, black);
    MarkerDefine(wxSTC_MARKNUM_FOLDEREND, wxSTC_MARK_DOTDOTDOT, black, white);
    MarkerDefine(wxSTC_MARKNUM_FOLDEROPENMID, wxSTC_MARK_ARROWDOWN, black, white);
    MarkerDefine(wxSTC_MARKNUM_FOLDERMIDTAIL, wxSTC_MARK_EMPTY, black, black);
    MarkerDefine(wxSTC_MARKNUM_FOLDERTAIL, wxSTC_MARK_EMPTY, black, black);
    SetMouseDwellTime(500);
}

void CodeEditor::applyColours()
{
    const CodeEditorPalette& p = colours_.active;
    StyleSetBackground(wxSTC_STYLE_DEFAULT, colourOf(p, 0));
    StyleSetForeground(wxSTC_STYLE_DEFAULT, colourOf(p, 2));
    StyleSetBackground(wxSTC_STYLE_LINENUMBER, colourOf(p, 0));
    StyleSetForeground(wxSTC_STYLE_LINENUMBER, colourOf(p, 2));
    SetCaretForeground(colourOf(p, 2));
    SetMarginBackground(6, colourOf(p, 1));
    SetFoldMarginColour(true, colourOf(p, 1));
    SetFoldMarginHiColour(true, colourOf(p, 1));
    SetBackgroundColour(colourOf(p, 0));
    StyleSetBackground(wxSTC_STYLE_DEFAULT, colourOf(p, 0));
    StyleSetForeground(wxSTC_STYLE_DEFAULT, colourOf(p, 2));
    StyleSetForeground(wxSTC_STYLE_INDENTGUIDE, colourOf(p, 14));
    for (int style = 0; style <= 31; ++style) {
        StyleSetForeground(style, colourOf(p, 2));
        StyleSetBackground(style, colourOf(p, 0));
    }
    IndicatorSetForeground(0, colourOf(p, 13));
}

// Keys ------------------------------------------------------------------

void CodeEditor::onCharHook(wxKeyEvent& event)
{
    if (takesKey(event)) {
        dispatchKey(event);
        return;
    }
    event.Skip();
}

bool CodeEditor::takesKey(const wxKeyEvent& event) const
{
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        return true;
    // The completion list's keys, which a dialog would take otherwise.
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_TAB:
        if (isCompletionShown())
            return true;
        break;
    case WXK_CANCEL:
        if (isCallTipShown())
            return true;
        break;
    default:
        break;
    }
    return ownKeys_.accepts(event);
}

void CodeEditor::dispatchKey(const wxKeyEvent& hooked)
{
    wxKeyEvent keyDown(hooked);
    keyDown.SetEventType(wxEVT_KEY_DOWN);
    keyDown.SetEventObject(this);
    keyDown.Skip(false);
    const bool consumed = ProcessWindowEvent(keyDown) && !keyDown.GetSkipped();
    if (consumed || keyCharacter(hooked) == WXK_NONE)
        return;
    wxKeyEvent character = characterEvent(hooked);
    character.SetEventObject(this);
    character.Skip(false);
    ProcessWindowEvent(character);
}

void CodeEditor::onKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        hideCompletion();
        hideCallTip();
        return;
    }
    if (isCompletionShown())
        completion_->handleKey(event);
    else if (isCallTipShown())
        onCallTipKey(event);
    else
        event.Skip();
}

void CodeEditor::onCallTipKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE || event.GetKeyCode() == WXK_CANCEL) {
        hideCallTip();
        return;
    }
    event.Skip();
}

// Control events --------------------------------------------------------

void CodeEditor::onMarginClick(wxStyledTextEvent& event)
{
    if (event.GetMargin() != 2)
        return;
    const int line = LineFromPosition(event.GetPosition());
    if (GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG)
        ToggleFold(line);
}

void CodeEditor::onUpdateUi(wxStyledTextEvent& event)
{
    event.Skip();
    const int caret = GetCurrentPos();
    if (caret != watchedCaret_) {
        watchedCaret_ = caret;
        repositionCallTip();
    }
}

void CodeEditor::onChange(wxStyledTextEvent& event)
{
    event.Skip();
    textChanged.emit();
    refreshCompletionLater();
}

void CodeEditor::onModified(wxStyledTextEvent& event)
{
    event.Skip();
    if (inModified_)
        return;
    inModified_ = true;
    const int caret = GetCurrentPos();
    if (caret != modifiedCaret_) {
        modifiedCaret_ = caret;
        refreshCompletionLater();
    }
    inModified_ = false;
}

void CodeEditor::onKillFocus(wxFocusEvent& event)
{
    focusLost.emit();
    event.Skip();
}

void CodeEditor::onFocusChanged(wxWindow*, wxWindow*)
{
    refreshBorder();
}

void CodeEditor::refreshBorder()
{
    if (!borderEnabled_)
        return;
    const bool focus = HasFocus();
    if (focus != hadFocus_) {
        hadFocus_ = focus;
        Refresh();
    }
}

// Completion ------------------------------------------------------------

void CodeEditor::showCompletion(int start)
{
    completionStart_ = start;
    const int caret = GetCurrentPos();
    const wxPoint point = ClientToScreen(PointFromPosition(caret));
    completionAnchor_ = wxRect(point, wxSize(1, TextHeight(LineFromPosition(caret))));
    completion_->reset();
    completion_->show(GetTextRange(start, caret), completionAnchor_, this);
    hideCallTip();
}

void CodeEditor::acceptCompletion()
{
    if (isCompletionShown())
        completion_->accept();
    hideCompletion();
}

void CodeEditor::hideCompletion()
{
    // The handler's hidden signal emits completionClosed.
    if (isCompletionShown())
        completion_->hide();
}

bool CodeEditor::isCompletionShown() const
{
    return completion_ && completion_->isPopupShown();
}

void CodeEditor::setCompletionModel(const RCPtr<Model>& model)
{
    completion_->setModel(model);
}

void CodeEditor::replaceCompletionWord(const String& text)
{
    const int caret = GetCurrentPos();
    const int length = int(text.utf8_str().length());
    if (caret > completionStart_) {
        SetSelection(completionStart_, caret);
        ReplaceSelection(text);
    } else {
        InsertText(completionStart_, text);
    }
    GotoPos(completionStart_ + length);
}

void CodeEditor::refreshCompletionLater()
{
    // The control tells of a change before it moves the caret past typed
    // text: the prefix is read once the key is done. Pending calls go with
    // the editor.
    if (refreshPending_ || !isCompletionShown())
        return;
    refreshPending_ = true;
    CallAfter([this] {
        refreshPending_ = false;
        refreshCompletion();
    });
}

void CodeEditor::refreshCompletion()
{
    if (!isCompletionShown())
        return;
    const int caret = GetCurrentPos();
    if (caret < completionStart_) {
        hideCompletion();
        return;
    }
    completion_->show(GetTextRange(completionStart_, caret), completionAnchor_, this);
}

// Call tip and caret ----------------------------------------------------

wxPoint CodeEditor::belowLineEnd(int line)
{
    wxPoint point = PointFromPosition(GetLineEndPosition(line));
    point.y += TextHeight(line);
    return ClientToScreen(point);
}

void CodeEditor::showCallTip(const String& text, int position, bool positionGiven)
{
    hideCallTip();
    auto* window = new TransientWindow(this);
    // The tip stays while the focus is in the editor.
    window->setFocusRoot(this);
    // The tip shown before goes now.
    callTip_.reset(window);
    auto* panel = new CallTipPanel(window, text);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    window->SetSizerAndFit(sizer);
    window->Move(belowLineEnd(LineFromPosition(positionGiven ? position : GetCurrentPos())));
    window->popup();
}

void CodeEditor::repositionCallTip()
{
    if (isCallTipShown())
        callTip_->Move(belowLineEnd(LineFromPosition(GetCurrentPos())));
}

void CodeEditor::hideCallTip()
{
    // Hidden only: the tip may be hidden from its own handlers. The next tip
    // or the editor's end destroys it.
    if (TransientWindow* window = callTip_.get())
        window->dismiss();
}

bool CodeEditor::isCallTipShown() const
{
    TransientWindow* window = callTip_.get();
    return window && window->IsShown();
}

void CodeEditor::replaceSelectionAndMoveCaret(const String& text)
{
    const int start = GetSelectionStart();
    ReplaceSelection(text);
    setCaret(start + int(text.utf8_str().length()));
}

void CodeEditor::setCaret(int position)
{
    // Caret and anchor in one step: moving the caret first would select the
    // text up to the old anchor for a moment, and the control hands every
    // selection to the display's primary selection.
    GotoPos(position);
}

} // namespace korr::gui::wx
