#pragma once
// The script editor of a scriptable object: one top-level window per
// IScriptable (ScriptEditorFrame::open brings up the live one, else makes
// it), holding a CodeEditor and the buttons "Clear", "Edit in VS Code" (only
// when the outside editor is found), "&Apply" and "&Close". Apply and Close
// hand the text to the owner; Clear empties the script and closes; the close
// box applies nothing. A change of the owner's script made elsewhere (the
// outside editor) replaces the text; the owner's end closes the window.
// Position and size are kept under "ScriptEditorFrame".
//
// ScriptEditorButtonEdit: the one-line field with a "..." button of property
// grids, showing scriptSummary of the owner's script; the button opens the
// frame.
//
// scriptSummary: empty for an empty text, the text itself when it is one
// line, else "{Script}". Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/windows/Frame.h"

namespace korr::gui::wx {
class Button;
} // namespace korr::gui::wx

namespace txcore {

class CodeEditor;
class IScriptable;

korr::String scriptSummary(const korr::String& text);

class ScriptEditorFrame : public korr::gui::wx::Frame
{
public:
    ScriptEditorFrame(wxWindow* parent, IScriptable* owner);
    ~ScriptEditorFrame() override;

    // The live frame of `owner`, else a new one over the application's top
    // window; shown either way.
    static ScriptEditorFrame* open(IScriptable* owner);
    // The live frame of `owner`, or null.
    static ScriptEditorFrame* find(IScriptable* owner);

    CodeEditor* editor() const { return editor_; }
    IScriptable* owner() const { return owner_.get(); }
    korr::gui::wx::Button* clearButton() const { return clear_; }
    // Null when the outside editor is not installed.
    korr::gui::wx::Button* editInCodeButton() const { return editInCode_; }
    korr::gui::wx::Button* applyButton() const { return apply_; }
    korr::gui::wx::Button* closeButton() const { return close_; }

    void onApply();
    void onClose();
    void onClear();
    void onEditInCode();

private:
    void onScriptChanged();
    void onScriptDestroyed();
    void unregister();

    korr::GuardedPtr<IScriptable> owner_;
    IScriptable* registeredOwner_ = nullptr;
    CodeEditor* editor_ = nullptr;
    korr::gui::wx::Button* clear_ = nullptr;
    korr::gui::wx::Button* editInCode_ = nullptr;
    korr::gui::wx::Button* apply_ = nullptr;
    korr::gui::wx::Button* close_ = nullptr;
    korr::SettingsPropertyList settings_;
};

class ScriptEditorButtonEdit : public korr::gui::wx::ButtonEdit
{
public:
    ScriptEditorButtonEdit(wxWindow* parent, wxWindowID id, IScriptable* owner, long style);

    IScriptable* owner() const { return owner_.get(); }
    // The button: the owner's editor frame, shown.
    void openEditor();

private:
    korr::GuardedPtr<IScriptable> owner_;
};

} // namespace txcore
