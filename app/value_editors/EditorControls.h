#pragma once
// The editor controls of properties on the toolkit's windows: a combo
// (`ComboBox`, read-only), a three-state check box, text and number fields
// (`TextEdit`; the property parses what is committed), a knob with spin
// arrows (`SpinKnobEdit`, turning from the lowest value over the span),
// whole-number edits (`UIntEdit` in base 10 or 16, `UIntEditWithHexOption`,
// `IntEdit`), a
// spin box and a file or folder field with a "..." button.
//
// Each control lives as long as its window. Its signal reports only what the
// user did: values set by code are not echoed back. Destroying an editor
// hides it and destroys it from a later main-thread message, so an editor
// may ask for its own closing from one of its own event handlers.
//
// `EditorControlsInstall` holds the factory and installs it for its own
// lifetime (start-up holds one while the program runs). Main thread only.
#include "core/foundation/ui/PropertyEditors.h"

#include <optional>

namespace korr {

class ToolkitEditorControls final : public ui::EditorControlFactory
{
public:
    ui::ComboBoxEditor* createComboBox(wxWindow* parent, int style) override;
    ui::CheckBoxEditor* createCheckBox(wxWindow* parent, int style) override;
    ui::TextEditor* createTextEdit(wxWindow* parent, int style) override;
    ui::NumberEditor* createNumberEdit(wxWindow* parent, int style,
                                       ui::NumberEditor::Kind kind) override;
    ui::IntegerEditor* createIntegerEdit(wxWindow* parent, int style,
                                         const ui::IntegerEditor::Options& options) override;
    ui::KnobEditor* createKnobEdit(wxWindow* parent, int style) override;
    ui::SpinBoxEditor* createSpinBox(wxWindow* parent, int style, int minimum,
                                     int maximum) override;
    ui::FileBrowseEditor*
    createFileBrowseEdit(wxWindow* parent, int style,
                         const ui::FileBrowseEditor::Options& options) override;
    void destroyEditor(wxWindow* editor) override;
};

class EditorControlsInstall
{
public:
    EditorControlsInstall() : scope_(&factory_) {}
    EditorControlsInstall(const EditorControlsInstall&) = delete;
    EditorControlsInstall& operator=(const EditorControlsInstall&) = delete;

    ToolkitEditorControls& factory() { return factory_; }

private:
    ToolkitEditorControls factory_;
    ui::EditorControlFactoryHook::Scope scope_;
};

} // namespace korr
