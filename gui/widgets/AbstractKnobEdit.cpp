/*
 * Joins a text field and a knob so that a change in one is carried to the other. Committed text
 * arrives in onText() and knob movement in onKnob(); both update the other side and then emit
 * valueChanged. When mapper_ is set it holds the value, and the field and knob are redrawn from
 * it; otherwise the knob holds the value. Moving the knob from code normally triggers onKnob(), so
 * paths that must stay silent suppress the knob's signals around the move.
 */
#include "gui/widgets/AbstractKnobEdit.h"

#include "gui/widgets/Knob.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/Validator.h"

#include <cfloat>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

// The border bits go to the field, with the bit that lets it see every key.
constexpr long kFieldBits = 0x1f240000;
// Everything except the border bits 0x1f200000. The bit 0x00040000 is in both masks, so the panel
// and the field both receive it.
constexpr long kPanelBits = 0xe0dfffff;

} // namespace

AbstractKnobEdit::AbstractKnobEdit(wxWindow* parent, long style)
    : Panel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style & kPanelBits, "korrpanel")
{
    edit_ = new TextEdit(this, String(), style & kFieldBits);
    edit_->SetName("AbstractKnobEdit::edit_");
    knob_ = new Knob(this);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(edit_, 1, wxEXPAND);
    sizer->Add(knob_, 0, wxEXPAND | wxSHAPED);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    edit_->editingFinished.connect(this, &AbstractKnobEdit::onText);
    knob_->valueChanged.connect(this, &AbstractKnobEdit::onKnob);
    // Key events do not propagate from a child to its parent in wxWidgets, so handlers bound to
    // this window would not see them without the forwarding.
    for (wxWindow* window : {static_cast<wxWindow*>(edit_), static_cast<wxWindow*>(knob_)}) {
        window->Bind(wxEVT_KEY_DOWN, &AbstractKnobEdit::forwardKey, this);
        window->Bind(wxEVT_KEY_UP, &AbstractKnobEdit::forwardKey, this);
    }
    Bind(wxEVT_SIZE, &AbstractKnobEdit::onSize, this);
    Bind(wxEVT_NAVIGATION_KEY, &AbstractKnobEdit::onNavigation, this);
    SetInitialSize(edit_->GetBestSize());
}

AbstractKnobEdit::~AbstractKnobEdit() = default;

double AbstractKnobEdit::value() const
{
    return mapper_ ? mapper_->value() : knob_->value();
}

void AbstractKnobEdit::showText(const String& text)
{
    // Skipping equal text leaves the caret and selection where they are.
    if (edit_->text() != text)
        edit_->setText(text);
}

void AbstractKnobEdit::moveKnobFromMapper()
{
    // An unsuppressed move would come back through onKnob(), which would write the knob's position
    // into the mapper and emit valueChanged. mapper_ must be set when this is called.
    knob_->suppressSignals(true);
    knob_->setPosition(mapper_->position());
    knob_->suppressSignals(false);
}

void AbstractKnobEdit::setValue(double value)
{
    if (mapper_) {
        if (mapper_->value() != value)
            mapper_->setValue(value);
        // Done even when the value was already equal, so uncommitted text in the field gives way
        // to the mapper's text.
        showText(mapper_->text());
        moveKnobFromMapper();
        return;
    }
    if (knob_->value() != value) {
        // The knob reports the change through the knob handler: a receiver
        // may destroy the edit.
        GuardedPtr<AbstractKnobEdit> self(this);
        knob_->setValue(value);
        if (!self)
            return;
    }
    showText(toString(value));
}

void AbstractKnobEdit::setText(const String& text)
{
    showText(text);
    if (mapper_) {
        // The mapper gets the text as the field holds it, not the argument.
        const String shown = edit_->text();
        if (mapper_->text() != shown)
            mapper_->setText(shown);
        refreshFromMapper();
        return;
    }
    // Text that is no number stays in the field while the knob keeps its value. A number goes
    // through setValue(), so a changed value is reported by way of the knob.
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    if (ok)
        setValue(parsed);
}

// Setting a mapper brings its text and position into the controls without emitting valueChanged. A
// null mapper hands the value back to the knob, and the display stays as it is until the next
// change.
void AbstractKnobEdit::setMapper(RCPtr<EditValue> mapper)
{
    mapper_ = std::move(mapper);
    if (mapper_)
        setText(mapper_->text());
}

// Nothing here listens to the mapper, so code that changes it directly has to call this to update
// the display.
void AbstractKnobEdit::refreshFromMapper()
{
    if (!mapper_)
        return;
    showText(mapper_->text());
    moveKnobFromMapper();
}

void AbstractKnobEdit::setValidator(RCPtr<Validator> validator)
{
    edit_->setValidator(std::move(validator));
    // The current text is applied again, so that the mapper or knob follows what the field holds
    // under the new validator.
    setText(edit_->text());
}

void AbstractKnobEdit::setOffset(double offset)
{
    knob_->setOffset(offset);
}

void AbstractKnobEdit::setScale(double scale)
{
    knob_->setScale(scale);
}

void AbstractKnobEdit::onText(const String& text)
{
    // Taken first so that only a real change is reported: with the knob at 0.25, committing
    // "0.250" emits nothing and "0.5" emits once.
    const double old = value();
    if (mapper_) {
        mapper_->setText(text);
        // Shows what the mapper made of the text, which may differ from what was typed.
        showText(mapper_->text());
        moveKnobFromMapper();
    } else {
        bool ok = false;
        const double parsed = text.toDouble(&ok);
        if (ok) {
            // The knob's own report would be a second one of this change.
            knob_->suppressSignals(true);
            knob_->setValue(parsed);
            knob_->suppressSignals(false);
            showText(toString(knob_->value()));
        }
    }
    if (value() != old)
        valueChanged(value());
}

void AbstractKnobEdit::onKnob(double value)
{
    String text;
    if (mapper_) {
        // The mapper has to take the position before its text is read, or the field would show the
        // previous value.
        mapper_->setPosition(knob_->position());
        text = mapper_->text();
    } else {
        text = toString(value);
    }
    showText(text);
    // Reports value() and not the knob's argument, since with a mapper the value is the mapper's.
    valueChanged(this->value());
}

void AbstractKnobEdit::onSize(wxSizeEvent& event)
{
    event.Skip();
    const int h = event.GetSize().y;
    if (h > 0) {
        // The knob's side follows the panel's height, so a panel 120 wide and 24 high gets a 24 by
        // 24 knob. The minimum size makes the sizer reserve that width in the Layout() call below.
        knob_->SetMinSize(wxSize(h, h));
        knob_->SetSize(wxSize(h, h));
    }
    Layout();
}

void AbstractKnobEdit::onNavigation(wxNavigationKeyEvent& event)
{
    // Passes the event on, so that the panel's own Tab handling still runs.
    event.Skip();
}

void AbstractKnobEdit::forwardKey(wxKeyEvent& event)
{
    // A copy is sent because the original is still being dispatched to the child. If a handler
    // here consumes the copy, the original is not skipped and the child does not act on the key.
    wxKeyEvent copy(event);
    copy.SetEventObject(this);
    copy.SetId(GetId());
    if (!GetEventHandler()->ProcessEvent(copy))
        event.Skip();
}

void AbstractKnobEdit::setBuddyValue(double value)
{
    // A receiver of the knob's report may destroy this edit during setValue(). The emission below
    // also covers the cases in which setValue() stays silent, namely with a mapper or an unchanged
    // value.
    GuardedPtr<AbstractKnobEdit> self(this);
    setValue(value);
    if (!self)
        return;
    Refresh();
    valueChanged(this->value());
}

BuddyRange AbstractKnobEdit::buddyRange() const
{
    if (mapper_)
        return mapper_->range();
    // Without a mapper the buddy is not held to the knob's span of offset to offset + scale.
    return {-DBL_MAX, DBL_MAX, 0.1};
}

void AbstractKnobEdit::SetFocus()
{
    edit_->SetFocus();
}

bool AbstractKnobEdit::SetBackgroundColour(const wxColour& colour)
{
    // edit_ is null until the constructor body creates it; until then the call affects the panel
    // alone.
    if (edit_)
        edit_->SetBackgroundColour(colour);
    return Panel::SetBackgroundColour(colour);
}

bool AbstractKnobEdit::SetFont(const wxFont& font)
{
    if (edit_)
        edit_->SetFont(font);
    return Panel::SetFont(font);
}

// From here on the text entry calls go straight to the field and bypass the mapper and knob. Text
// changed this way reaches value() once the field commits it through onText().
void AbstractKnobEdit::WriteText(const wxString& text)
{
    edit_->WriteText(text);
}
void AbstractKnobEdit::Remove(long from, long to)
{
    edit_->Remove(from, to);
}
void AbstractKnobEdit::Copy()
{
    edit_->Copy();
}
void AbstractKnobEdit::Cut()
{
    edit_->Cut();
}
void AbstractKnobEdit::Paste()
{
    edit_->Paste();
}
void AbstractKnobEdit::Undo()
{
    edit_->Undo();
}
void AbstractKnobEdit::Redo()
{
    edit_->Redo();
}
bool AbstractKnobEdit::CanUndo() const
{
    return edit_->CanUndo();
}
bool AbstractKnobEdit::CanRedo() const
{
    return edit_->CanRedo();
}
void AbstractKnobEdit::SetInsertionPoint(long pos)
{
    edit_->SetInsertionPoint(pos);
}
long AbstractKnobEdit::GetInsertionPoint() const
{
    return edit_->GetInsertionPoint();
}
long AbstractKnobEdit::GetLastPosition() const
{
    return edit_->GetLastPosition();
}
void AbstractKnobEdit::SetSelection(long from, long to)
{
    edit_->SetSelection(from, to);
}
void AbstractKnobEdit::GetSelection(long* from, long* to) const
{
    edit_->GetSelection(from, to);
}
bool AbstractKnobEdit::IsEditable() const
{
    return edit_->IsEditable();
}
void AbstractKnobEdit::SetEditable(bool editable)
{
    edit_->SetEditable(editable);
}
// Includes text not yet committed, so it can disagree with value().
wxString AbstractKnobEdit::DoGetValue() const
{
    return edit_->GetValue();
}
void AbstractKnobEdit::DoSetValue(const wxString& value, int)
{
    edit_->SetValue(value);
}
wxWindow* AbstractKnobEdit::GetEditableWindow()
{
    return edit_;
}

} // namespace korr::gui::wx
