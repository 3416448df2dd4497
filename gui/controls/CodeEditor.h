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
// 14 the indentation guides; the others are for syntax styles. The current
// palette follows the dark one when the theme is dark at construction, else
// the light one; setPalettes makes it follow another record's current
// palette.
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
// face of the system (GTK's "monospace"), at 12 pixels scaled by the DPI; a
// font that cannot be made is replaced by a 10-point fixed-pitch font.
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

#include <array>
#include <memory>
#include <vector>
#include <wx/stc/stc.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

class AutoCompleteHandler;
class TransientWindow;

inline constexpr int kCodeEditorPaletteSize = 16;
using CodeEditorPalette = std::array<SmartColour, kCodeEditorPaletteSize>;

// The light, dark and current palettes. Each current entry follows the entry
// of the same index in the dark palette or the light one, so a record is
// neither copied nor moved.
struct CodeEditorPalettes
{
    // The standard light and dark palettes; the current one follows the dark
    // palette when `darkCurrent` is set.
    explicit CodeEditorPalettes(bool darkCurrent);
    CodeEditorPalettes(const CodeEditorPalettes&) = delete;
    CodeEditorPalettes& operator=(const CodeEditorPalettes&) = delete;

    // The current entries follow the dark (or light) entries from now on.
    void followDark(bool dark);

    // The standard record, built on first use (the current palette as the
    // theme is then), kept for the life of the process.
    static const CodeEditorPalettes& defaults();

    CodeEditorPalette light;
    CodeEditorPalette dark;
    CodeEditorPalette current;
};

// The editor's font: the given one when it is valid, else a 10-point
// fixed-pitch font of the default face.
wxFont codeEditorFontOrFallback(const wxFont& font);

// The editor's own key combinations (27).
const std::vector<KeyCombination>& codeEditorOwnKeys();

class CodeEditor : public wxStyledTextCtrl, public GuardedObject
{
public:
    explicit CodeEditor(wxWindow* parent);
    ~CodeEditor() override;

    void setPalettes(const CodeEditorPalettes& palettes);
    void applyColours();
    const CodeEditorPalette& lightPalette() const { return light_; }
    const CodeEditorPalette& darkPalette() const { return dark_; }
    const CodeEditorPalette& currentPalette() const { return current_; }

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

    Signal0 textChanged;
    Signal0 focusLost;
    Signal0 completionClosed;

    // Handlers, public for the tests that drive them.
    void onKeyDown(wxKeyEvent& event);
    void onCallTipKey(wxKeyEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onMarginClick(wxStyledTextEvent& event);
    void onUpdateUi(wxStyledTextEvent& event);
    void onChange(wxStyledTextEvent& event);
    void onModified(wxStyledTextEvent& event);
    void onKillFocus(wxFocusEvent& event);

private:
    // Whether the key hook hands the key to the control at once.
    bool takesKey(const wxKeyEvent& event) const;
    void buildPalettes();
    void applySettings();
    // Hands a key the hook took to the control as the platform would: the
    // key-down, then the character when the key-down did not consume it.
    void dispatchKey(const wxKeyEvent& event);
    wxPoint belowLineEnd(int line);

    bool borderEnabled_ = false;
    bool hadFocus_ = false;
    KeyFilter ownKeys_;
    wxWeakRef<TransientWindow> callTip_;
    CodeEditorPalette light_;
    CodeEditorPalette dark_;
    CodeEditorPalette current_;
    int modifiedCaret_ = -1;
    int watchedCaret_ = -1;
    bool inModified_ = false;
    bool refreshPending_ = false;
    std::unique_ptr<AutoCompleteHandler> completion_;
    int completionStart_ = 0;
    wxRect completionAnchor_;
    SignalConnectionTemporary focusConnection_;
};

} // namespace korr::gui::wx
