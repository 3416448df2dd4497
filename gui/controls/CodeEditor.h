#pragma once
// korr::gui::wx::CodeEditor: the toolkit's source-text editor on the GUI
// library's styled text control. It fixes the look (a fixed-pitch font,
// margins, fold markers, tabs as four spaces, a light and a dark palette of
// 16 colours), keeps some keys away from the application's accelerators, and
// adds a completion list and a call tip. Lexers and syntax styles belong to
// its users, who map palette entries 3 to 12 and 15 to their styles.
//
// Palettes: entry 0 the window background of every style, 1 the margin and
// fold-margin colour, 2 the text and caret colour, 13 the error indicator,
// 14 the indentation guides; the others are for syntax styles. The active
// palette is a copy of the dark one when the theme is dark at construction,
// else of the light one; setColours copies another record.
//
// Keys: the editor's key hook runs before any accelerator table is asked.
// It handles at once (and so keeps from the accelerators) every key that
// produces a plain character and its own 27 combinations: Ctrl+C, X, V, D;
// Ctrl with the four arrows; Ctrl+Shift+Left and Right; Ctrl with the
// keypad's plus, minus and divide; Ctrl+F3, Ctrl+Shift+F3; Home and End each
// with Alt, Ctrl, Shift, Alt+Shift, Ctrl+Alt+Shift and Ctrl+Alt. Alt with a
// character is not its own and goes to the accelerators. Escape is its own
// too: it closes the completion list and the call tip and goes no further (a
// dialog around the editor does not see it). While the completion list is
// shown, its keys (Up, Down, Page Up, Page Down, Return, Enter, Tab) are the
// editor's too, and the Cancel key while the call tip is shown.
//
// GTK has no themed control border to repaint on a focus change and no
// scroll-bar overlay for the dark theme: the border state is kept (and the
// frame repainted when the focus flag changes) and the native scroll bars
// follow the GTK theme.
//
// "Consolas" is used when the system has that face, else the fixed-pitch
// face of the system (GTK's "monospace"), as large as the desktop's GUI font
// and never below 9 points (12 pixels at 96 dots per inch); GTK draws it at
// the display's font resolution, so it grows with the desktop's scale like
// the text around it. A font that cannot be made is replaced by a 10-point
// fixed-pitch font.
//
// Text positions are the control's (bytes of UTF-8 text).
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/Model.h"
#include "gui/widgets/KeyFilter.h"
#include "gui/widgets/OwnedPopupRef.h"

#include <array>
#include <memory>
#include <vector>
#include <wx/stc/stc.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

class AutoCompleteHandler;

inline constexpr int kCodeEditorPaletteSize = 16;
using CodeEditorPalette = std::array<SmartColour, kCodeEditorPaletteSize>;

// The light, dark and active palettes, a plain value: copying a record
// assigns light, dark and active in this order, each entry by entry (index 0
// first), and the copy follows what the other's entries follow (a system
// colour, a named colour), never the other's entries themselves, so it is
// independent of the other record afterwards. Construction leaves the 48
// colours unset.
struct CodeEditorColours
{
    // The standard light and dark palettes, the active one a copy of the dark
    // palette when `dark` is set, else of the light one.
    static CodeEditorColours standard(bool dark);

    // The active palette becomes a copy of the dark (or light) one.
    void chooseActive(bool dark);

    CodeEditorPalette light;
    CodeEditorPalette dark;
    CodeEditorPalette active;
};

// The editor's font: the given one when it is valid, else a 10-point
// fixed-pitch font of the default face.
wxFont codeEditorFontOrFallback(const wxFont& font);
// The editor's point size for the desktop's GUI font size: that size, at
// least 9 points (an unknown size, 0 or less, gives 9).
int codeEditorPointSize(int guiPointSize);

// The editor's own key combinations (27).
const std::vector<KeyCombination>& codeEditorOwnKeys();

class CodeEditor : public wxStyledTextCtrl, public GuardedObject
{
public:
    explicit CodeEditor(wxWindow* parent);
    ~CodeEditor() override;

    // Copies the record and applies its active palette.
    void setColours(const CodeEditorColours& colours);
    void applyColours();
    const CodeEditorColours& colours() const { return colours_; }

    // Completion from `start` (a text position) to the caret.
    void showCompletion(int start);
    void acceptCompletion();
    void hideCompletion();
    bool isCompletionShown() const;
    void setCompletionModel(const RCPtr<Model>& model);
    // Replaces the text from the completion start to the caret (or inserts
    // at the start when the caret is not after it); the caret goes after it.
    void replaceCompletionWord(const String& text);
    // While the list is shown: closes it when the caret went before the
    // start, else shows it again for the text from the start to the caret.
    void refreshCompletion();
    // The same once the current event is handled (the change and modified
    // handlers run it; several requests run it once).
    void refreshCompletionLater();
    AutoCompleteHandler& completionHandler() { return *completion_; }
    int completionStart() const { return completionStart_; }
    const wxRect& completionAnchor() const { return completionAnchor_; }

    // A call tip below the end of the line of `position` (the caret's line
    // when `positionGiven` is false); a tip already shown goes first.
    void showCallTip(const String& text, int position, bool positionGiven);
    void hideCallTip();
    void repositionCallTip();
    bool isCallTipShown() const;
    // The call tip's window, kept hidden after the tip is hidden until the
    // next tip replaces it; null once it was destroyed by anyone else.
    TransientWindow* callTipWindow() const { return callTip_.get(); }

    // Replaces the selection; the caret goes after the new text.
    void replaceSelectionAndMoveCaret(const String& text);
    // The caret at `position` with an empty selection.
    void setCaret(int position);

    const KeyFilter& ownKeys() const { return ownKeys_; }
    bool themedBorderEnabled() const { return borderEnabled_; }
    void enableThemedBorder() { borderEnabled_ = true; }
    // When the border state is enabled and the focus flag changed: stores it
    // and repaints the frame.
    void refreshBorder();

    // Handlers, public for the tests that drive them.
    void onKeyDown(wxKeyEvent& event);
    void onCallTipKey(wxKeyEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onMarginClick(wxStyledTextEvent& event);
    void onUpdateUi(wxStyledTextEvent& event);
    void onChange(wxStyledTextEvent& event);
    void onModified(wxStyledTextEvent& event);
    void onKillFocus(wxFocusEvent& event);
    // The application's focus change: the border follows the focus.
    void onFocusChanged(wxWindow* previous, wxWindow* current);

private:
    // Whether the key hook hands the key to the control at once.
    bool takesKey(const wxKeyEvent& event) const;
    void buildPalettes();
    void applySettings();
    // Hands a key the hook took to the control as the platform would: the
    // key-down, then the character when the key-down did not consume it.
    void dispatchKey(const wxKeyEvent& event);
    wxPoint belowLineEnd(int line);

    // Declared in the order their teardown needs, read from the bottom up:
    // the signals go first, then the completion handler, the palettes, a
    // call tip still open and the own keys.
    bool borderEnabled_ = false;
    bool hadFocus_ = false;
    KeyFilter ownKeys_;
    OwnedPopupRef callTip_;
    CodeEditorColours colours_;
    int modifiedCaret_ = -1;
    int watchedCaret_ = -1;
    std::unique_ptr<AutoCompleteHandler> completion_;
    bool inModified_ = false;
    bool refreshPending_ = false;
    int completionStart_ = 0;
    wxRect completionAnchor_;

public:
    Signal0 textChanged;
    Signal0 focusLost;
    Signal0 completionClosed;
};

} // namespace korr::gui::wx
