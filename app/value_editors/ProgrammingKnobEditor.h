#pragma once
// The editor of a modifier channel: the knob editor of the parameter
// (KnobEditor.h) with a button beside it that programs the modifier into its
// map in the ECU (Parameter::programMap; its failures are reported there and
// the editor stays). The button shows "store-flash.png"; its tooltip is
// "Program %0 Map" with the map's name, or "Program" for a parameter without
// a map. As a text entry the editor is the knob editor's text field.
//
// Main thread only.
#include "app/value_editors/KnobEditor.h"
#include "gui/widgets/Panel.h"

#include <wx/textentry.h>

namespace korr {

namespace gui::wx {
class BitmapButton;
} // namespace gui::wx

// The program button's slot: programs the parameter's modifier into its map
// while the parameter lives.
struct ProgramParameterClosure
{
    GuardedPtr<vellora::MetaObject> parameter;

    void operator()() const;
};

class ProgrammingKnobEditor final : public gui::wx::Panel, public wxTextEntryBase
{
public:
    // The arguments of createKnobEditor; the element's object is the
    // modifier parameter.
    ProgrammingKnobEditor(wxWindow* parent, KnobElement element, IEditorChangeNotify* notify,
                          unsigned flags, const String& initialText, int style);
    ~ProgrammingKnobEditor() override;

    gui::wx::AbstractKnobEdit* knobEditor() const { return knob_; }
    gui::wx::BitmapButton* programButton() const { return button_; }

    void SetFocus() override;

    // wxTextEntry: the knob editor's field.
    void WriteText(const wxString& text) override;
    void Remove(long from, long to) override;
    void Copy() override;
    void Cut() override;
    void Paste() override;
    void Undo() override;
    void Redo() override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    void SetInsertionPoint(long pos) override;
    long GetInsertionPoint() const override;
    long GetLastPosition() const override;
    void SetSelection(long from, long to) override;
    void GetSelection(long* from, long* to) const override;
    bool IsEditable() const override;
    void SetEditable(bool editable) override;

protected:
    wxString DoGetValue() const override;
    void DoSetValue(const wxString& value, int flags) override;

private:
    wxWindow* GetEditableWindow() override;

    gui::wx::AbstractKnobEdit* knob_ = nullptr;
    gui::wx::BitmapButton* button_ = nullptr;
};

// The factory's editor of a modifier channel.
ProgrammingKnobEditor* createProgrammingKnobEditor(wxWindow* parent, KnobElement element,
                                                   IEditorChangeNotify* notify, unsigned flags,
                                                   const String& initialText, int style);

} // namespace korr
