#pragma once
// txcore::CodeEditor: the panel in which scripts are edited ("CodeEditor"):
// the toolkit's code editor set up for JavaScript (the C-family lexer, its
// keyword sets, folding, the theme's syntax colours, indentation carried to
// a new line) with a completion list of the script's global names, opened by
// Ctrl+Space. The script editor frame holds one; dialogs that edit script or
// formula text embed it.
//
// Completion: the names are those of the scriptable's script context (every
// enumerable global, inherited ones too), else a fixed list of the host's
// globals; sorted by ordinal text. The name being typed runs back from the
// caret over letters and '_'; a digit, white space, NUL or any other
// character ends it, and a name that starts after a digit ('a1') is none, so
// nothing opens after 'x = 12' or 'x = a1'.
//
// Positions handed to the control are its own (bytes of UTF-8 text); a
// column of gotoPosition counts characters. Main thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

#include <memory>
#include <string_view>
#include <vector>

class wxKeyEvent;
class wxStyledTextEvent;

namespace korr::gui::wx {
class CodeEditor;
class SettingsChangedEvent;
} // namespace korr::gui::wx

namespace txcore {

class IScriptable;

// The keyword sets of the JavaScript lexer.
extern const char* const kScriptKeywords;
extern const char* const kScriptClassKeywords;

// The start of the name that ends at `caret` in `text` (the control's
// bytes), and whether there is one: see the header's comment.
struct ScriptWordStart
{
    int position = 0;
    bool found = false;
};
ScriptWordStart findScriptWordStart(std::string_view text, int caret);

// The globals offered without a script context.
const std::vector<korr::String>& fixedScriptCompletions();

struct ScriptCompletionTraits : korr::FieldTraits<korr::String>
{
    ScriptCompletionTraits();
};
using ScriptCompletionModel = korr::DequeModel<korr::String, ScriptCompletionTraits>;

class CodeEditor : public AppViewPanel
{
public:
    explicit CodeEditor(wxWindow* parent);
    ~CodeEditor() override;

    korr::String text() const;
    void setText(const korr::String& text);
    // Inserts at the caret, the caret after the inserted text.
    void insertText(const korr::String& text);
    // The caret at `column` characters into the 0-based `line` (clamped to
    // the text), no selection, scrolled into view.
    void gotoPosition(int line, int column);
    void setFocus();
    void setScriptable(IScriptable* scriptable);
    IScriptable* scriptable() const { return scriptable_.get(); }

    korr::gui::wx::CodeEditor* control() const { return control_; }
    ScriptCompletionModel& completions() const { return *completions_; }

    // The lexer's styles from the control's palette.
    void applyStyles();
    // Opens the completion list at the name before the caret, when there is
    // one and the list has rows.
    void showCompletions();
    void fillCompletions();

    // A code editor keeps no state of its own in a layout and shows no
    // objects; its owner stores the text.
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour& colour) override;

private:
    void onMarginClick(wxStyledTextEvent& event);
    void onCharAdded(wxStyledTextEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onStyleSettingsChanged(korr::gui::wx::SettingsChangedEvent& event);
    void onCompletionChosen(int row);
    std::string raw() const;

    korr::gui::wx::CodeEditor* control_ = nullptr;
    korr::GuardedPtr<IScriptable> scriptable_;
    std::unique_ptr<ScriptCompletionModel> completions_;
    int wordStart_ = -1;
};

} // namespace txcore
