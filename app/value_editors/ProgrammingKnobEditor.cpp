/*
 * Puts a program button beside a knob editor and passes the text-entry interface on to that
 * editor. The constructor builds both children and connects the button to a closure that holds
 * just a guarded pointer to the parameter, so a click does not go through the text field. The text
 * methods test knob_ first, because createKnobEditor's result is not taken to be non-null: without
 * a knob editor, queries answer false, zero or an empty text and edits do nothing.
 */
#include "app/value_editors/ProgrammingKnobEditor.h"

#include "ecu/objects/Parameter.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AbstractKnobEdit.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/TextEdit.h"

#include <wx/sizer.h>

namespace korr {

namespace {

// A null object, an object that is no parameter, a parameter that is no modifier and a modifier
// without the dependency all end in the plain text. The constructor asks once, so a later change
// of the map's name does not reach the tooltip.
String programTip(vellora::MetaObject* object)
{
    vellora::Parameter* parameter = object ? object->asParameter() : nullptr;
    vellora::MetaObject* map =
        parameter && parameter->isModifier() ? parameter->getDependency(3) : nullptr;
    if (!map)
        return String(translate("Program"));
    return String(translate("Program %0 Map")).arg(map->name());
}

} // namespace

void ProgramParameterClosure::operator()() const
{
    // The guarded pointer gives null once the parameter is gone, and the click then does nothing.
    vellora::MetaObject* object = parameter.get();
    if (vellora::Parameter* modifier = object ? object->asParameter() : nullptr)
        modifier->programMap();
}

ProgrammingKnobEditor::ProgrammingKnobEditor(wxWindow* parent, KnobElement element,
                                             IEditorChangeNotify* notify, unsigned flags,
                                             const String& initialText, int style)
    : Panel(parent, "ProgrammingDialEditor", wxTAB_TRAVERSAL)
{
    SetFont(parent->GetFont());
    // The element is copied here, not moved, because its object is still needed for the tooltip
    // and the button's closure below.
    knob_ = createKnobEditor(this, element, notify, flags, initialText, style);
    button_ = new gui::wx::BitmapButton(this, gui::wx::loadIcon("store-flash.png"));
    button_->SetMinSize(FromDIP(wxSize(16, 16)));
    button_->SetToolTip(programTip(element.object.get()));
    button_->clicked.connect(button_, ProgramParameterClosure{element.object});

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The proportion of 1 gives spare width to the knob editor while the button keeps its own
    // size. Without a knob editor the row holds the button alone.
    if (knob_)
        sizer->Add(knob_, 1, wxEXPAND);
    sizer->Add(button_, 0);
    SetSizer(sizer);
    Layout();
}

ProgrammingKnobEditor::~ProgrammingKnobEditor() = default;

void ProgrammingKnobEditor::SetFocus()
{
    // Focus given to the panel goes on to the knob editor, so typing reaches the field without a
    // second click.
    if (knob_)
        knob_->SetFocus();
    else
        Panel::SetFocus();
}

void ProgrammingKnobEditor::WriteText(const wxString& text)
{
    if (knob_)
        knob_->WriteText(text);
}

void ProgrammingKnobEditor::Remove(long from, long to)
{
    if (knob_)
        knob_->Remove(from, to);
}

void ProgrammingKnobEditor::Copy()
{
    if (knob_)
        knob_->Copy();
}

void ProgrammingKnobEditor::Cut()
{
    if (knob_)
        knob_->Cut();
}

void ProgrammingKnobEditor::Paste()
{
    if (knob_)
        knob_->Paste();
}

void ProgrammingKnobEditor::Undo()
{
    if (knob_)
        knob_->Undo();
}

void ProgrammingKnobEditor::Redo()
{
    if (knob_)
        knob_->Redo();
}

bool ProgrammingKnobEditor::CanUndo() const
{
    return knob_ && knob_->CanUndo();
}

bool ProgrammingKnobEditor::CanRedo() const
{
    return knob_ && knob_->CanRedo();
}

void ProgrammingKnobEditor::SetInsertionPoint(long pos)
{
    if (knob_)
        knob_->SetInsertionPoint(pos);
}

long ProgrammingKnobEditor::GetInsertionPoint() const
{
    return knob_ ? knob_->GetInsertionPoint() : 0;
}

long ProgrammingKnobEditor::GetLastPosition() const
{
    return knob_ ? knob_->GetLastPosition() : 0;
}

void ProgrammingKnobEditor::SetSelection(long from, long to)
{
    if (knob_)
        knob_->SetSelection(from, to);
}

void ProgrammingKnobEditor::GetSelection(long* from, long* to) const
{
    if (knob_) {
        knob_->GetSelection(from, to);
        return;
    }
    // Either pointer may be null here. Both ends at 0 describe an empty selection at the start.
    if (from)
        *from = 0;
    if (to)
        *to = 0;
}

bool ProgrammingKnobEditor::IsEditable() const
{
    return knob_ && knob_->IsEditable();
}

void ProgrammingKnobEditor::SetEditable(bool editable)
{
    if (knob_)
        knob_->SetEditable(editable);
}

wxString ProgrammingKnobEditor::DoGetValue() const
{
    return knob_ ? knob_->GetValue() : wxString();
}

void ProgrammingKnobEditor::DoSetValue(const wxString& value, int flags)
{
    if (!knob_)
        return;
    // SetValue sends a text event and ChangeValue does not, so the caller's flag has to pick the
    // call; using SetValue for both would report silent updates as edits.
    if (flags & SetValue_SendEvent)
        knob_->SetValue(value);
    else
        knob_->ChangeValue(value);
}

// This is the inner text field, not the knob editor around it; the panel stands in when there is
// none.
wxWindow* ProgrammingKnobEditor::GetEditableWindow()
{
    return knob_ ? static_cast<wxWindow*>(knob_->field()) : this;
}

ProgrammingKnobEditor* createProgrammingKnobEditor(wxWindow* parent, KnobElement element,
                                                   IEditorChangeNotify* notify, unsigned flags,
                                                   const String& initialText, int style)
{
    // The constructor reads the parent's font without a test, so a null parent has to be turned
    // away here. Callers must be ready for a null result.
    if (!parent || !element.object)
        return nullptr;
    return new ProgrammingKnobEditor(parent, std::move(element), notify, flags, initialText, style);
}

} // namespace korr
