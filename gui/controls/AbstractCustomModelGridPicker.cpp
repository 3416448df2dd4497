#include "gui/controls/AbstractCustomModelGridPicker.h"

#include "core/foundation/base/GuardedObject.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextEdit.h"

#include <wx/dcscreen.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

AbstractCustomModelGridPicker::AbstractCustomModelGridPicker(wxWindow* parent, long style)
    : GridPicker(parent, style)
{
    textField_ = new TextEdit(innerPanel(), String(), wxBORDER_SIMPLE);
    textField_->setMargins(2, 2, 0, 0);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(textField_, 1, wxEXPAND);
    innerPanel()->SetSizer(sizer);

    textField_->editingFinished.connect(this, [this] { selectByText(textField_->text()); });
    textField_->textEdited.connect(this, [this](const String& text) { onTextEdited(text); });
    completion().setFilterMode(1);

    // A line of text and a margin of four pixels above and below. The
    // field's least height stays its own: GTK's entry puts its padding and
    // frame around the line and shows no text when it is made lower.
    wxScreenDC dc;
    dc.SetFont(GetFont());
    const int height = dc.GetCharHeight() + 8;
    button()->SetMinSize(wxSize(height, height));
    textField_->SetMinSize(wxSize(2, wxDefaultCoord));

    // The field and the button take the field's key rule instead of the
    // control's.
    button()->Unbind(wxEVT_KEY_DOWN, &AbstractCustomModelGridPicker::onControlKeyEvent,
                     static_cast<GridPicker*>(this));
    button()->Bind(wxEVT_KEY_DOWN, &AbstractCustomModelGridPicker::onTextKey, this);
    textField_->Bind(wxEVT_KEY_DOWN, &AbstractCustomModelGridPicker::onTextKey, this);
    textField_->Bind(wxEVT_MOUSEWHEEL, &AbstractCustomModelGridPicker::onWheel,
                     static_cast<GridPicker*>(this));
    GetSizer()->SetSizeHints(this);
}

AbstractCustomModelGridPicker::~AbstractCustomModelGridPicker() = default;

void AbstractCustomModelGridPicker::SetFocus()
{
    textField_->SetFocus();
}

void AbstractCustomModelGridPicker::SetFocusFromKbd()
{
    textField_->SetFocus();
}

void AbstractCustomModelGridPicker::onTextEdited(const String& text)
{
    const long caret = textField_->GetInsertionPoint();
    GuardedPtr<AbstractCustomModelGridPicker> self(this);
    showCompletions(text);
    if (!self)
        return;
    textField_->SetFocus();
    textField_->SetInsertionPoint(caret);
}

void AbstractCustomModelGridPicker::onTextKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    GuardedPtr<AbstractCustomModelGridPicker> self(this);
    if (isCompletionShown()) {
        onControlKey(event);
    } else if (key == WXK_UP || key == WXK_DOWN) {
        step(key == WXK_UP ? -1 : 1);
    } else if ((key == WXK_LEFT || key == WXK_RIGHT) && FindFocus() == button()) {
        textField_->SetFocus();
        textField_->SetInsertionPoint(key == WXK_LEFT ? 0 : textField_->GetLastPosition());
    } else {
        onControlKey(event);
    }
    if (self && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER))
        textEntered(textField_->text());
}

void AbstractCustomModelGridPicker::emitCurrentChanged(const ModelIndex& index)
{
    const String text = rowText(index);
    // setText is the code's change: no edit signal, and the field's committed
    // text follows (Escape returns to the chosen item).
    textField_->setText(text);
    GuardedPtr<AbstractCustomModelGridPicker> self(this);
    currentTextChanged(text);
    if (self)
        GridPicker::emitCurrentChanged(index);
}

} // namespace korr::gui::wx
