/*
 * Shows a font selection in one line and lets a modal dialog change it. setSelection and size
 * changes both lead to refit, which scales the selected font to the line's client height.
 * openDialog has to cope with the selector or the dialog being destroyed while the modal loop
 * runs, so it holds guarded pointers to both and shares the destruction work with the destructor.
 */
#include "gui/controls/FontSelector.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/controls/FontDialog.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/TextEdit.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

FontSelector::FontSelector(wxWindow* parent, const String& dialogTitle,
                           const FontSelection& initial, const wxFont& defaultFont)
    : Panel(parent, wxBORDER_NONE), title_(dialogTitle), defaultFont_(defaultFont)
{
    setBackgroundSmartColour(SmartColour(int(wxSYS_COLOUR_WINDOW)));
    // One size serves the line's minimum height and both sides of the button: a line height of 16
    // gives 20.
    const int c = guiFontLineHeight() + 4;
    edit_ = new TextEdit(this, String(), wxWANTS_CHARS | wxBORDER_NONE);
    edit_->SetMinSize(wxSize(-1, c));
    edit_->SetEditable(false);
    button_ = new Button(this, String("..."), wxBU_EXACTFIT | wxWANTS_CHARS);
    button_->SetMinSize(wxSize(c, c));
    button_->SetSize(wxSize(c, c));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(edit_, 1, wxTOP | wxRIGHT | wxEXPAND, 1);
    row->Add(button_, 0, wxEXPAND, 0);
    SetSizer(row);

    button_->clicked.connect(this, [this] { openDialog(); });
    edit_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // The new client size is known once the event is through.
        CallAfter([self = GuardedPtr<FontSelector>(this)] {
            if (self)
                self->refitRequested();
        });
        event.Skip();
    });
    refitRequested.connect(this, [this] {
        // A change of width alone needs no new font, and the check stops a size event caused by
        // refit itself from refitting again at the same height.
        if (edit_->GetClientSize().GetHeight() != fittedHeight_)
            refit();
    });
    setSelection(initial);
}

FontSelector::~FontSelector()
{
    if (FontDialog* dialog = shownDialog_.get()) {
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        // Detached from its parent, the dialog is not deleted with the selector's children.
        // openDialog, still on the stack, destroys it once ShowModal returns.
        RemoveChild(dialog);
    }
}

void FontSelector::setSelection(const FontSelection& selection)
{
    selection_ = selection;
    // ChangeValue sets the text without sending a text event.
    edit_->ChangeValue(selection_.describe(defaultFont_));
    refit();
}

void FontSelector::refit()
{
    const wxFont font = selection_.toFont(defaultFont_);
    // Recorded before the font is checked, so an invalid font is not tried again until the height
    // or the selection changes.
    fittedHeight_ = edit_->GetClientSize().GetHeight();
    if (!font.IsOk())
        return;
    wxClientDC dc(edit_);
    edit_->SetFont(fitFontToHeight(dc, font, fittedHeight_));
}

void FontSelector::openDialog()
{
    auto* dialog = new FontDialog(this, title_, selection_, defaultFont_);
    GuardedPtr<FontSelector> self(this);
    GuardedPtr<FontDialog> alive(dialog);
    shownDialog_ = dialog;
    const int code = showDialog ? showDialog(*dialog) : dialog->ShowModal();
    // The selector may have gone meanwhile; it then left the dialog alive for
    // this call to destroy.
    if (!alive)
        return;
    if (self)
        shownDialog_.reset();
    if (self && code == wxID_OK) {
        // Copied, because selection() refers into the dialog that is destroyed below.
        const FontSelection chosen = dialog->selection();
        setSelection(chosen);
        dialog->Destroy();
        // Emitted last: a handler may destroy the selector, and no member is touched after it.
        selectionChanged(chosen);
        return;
    }
    dialog->Destroy();
}

} // namespace korr::gui::wx
