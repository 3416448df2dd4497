/*
 * Builds a small modal form that keeps one byte in step between a decimal and a hexadecimal edit.
 * Both edits report each text change to onEdited, which parses the changed one, stores the byte in
 * value_ and writes it into the other. The caller reads value() once the dialog has ended, so
 * value_ holds the last text that was a valid byte.
 */
#include "app/telemetry/ComcodeFixedValueEditor.h"

#include "app/help/HelpIdRegistry.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/UIntEdit.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {

namespace gw = gui::wx;

ComcodeFixedValueEditor::ComcodeFixedValueEditor(wxWindow* parent, std::uint8_t value)
    : Dialog(parent, translate("Enter Fixed Value")), value_(value)
{
    const int border = gw::defaultBorder();
    decimal_ = gw::UIntEdit::bounded(this, 255, 10);
    hex_ = gw::UIntEdit::bounded(this, 255, 16);
    auto* grid = new wxFlexGridSizer(2, border, border);
    grid->Add(new wxStaticText(this, wxID_ANY, translate("Decimal")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(decimal_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, translate("Hex")), 0, wxALIGN_CENTER_VERTICAL);
    auto* hexRow = new wxBoxSizer(wxHORIZONTAL);
    hexRow->Add(new wxStaticText(this, wxID_ANY, "0x"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                border / 2);
    hexRow->Add(hex_, 1, wxEXPAND);
    grid->Add(hexRow, 1, wxEXPAND);
    grid->AddGrowableCol(1);

    ok_ = new wxButton(this, wxID_OK, translate("OK"));
    cancel_ = new wxButton(this, wxID_CANCEL, translate("Cancel"));
    ok_->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, border);
    buttons->Add(cancel_, 0);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 2 * border);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2 * border);
    SetSizerAndFit(top);

    AssignHelpId(*helpIdRegistry.ComcodeFixedValueEditor.decimal, decimal_);
    AssignHelpId(*helpIdRegistry.ComcodeFixedValueEditor.hex, hex_);
    AssignHelpId(*helpIdRegistry.ComcodeFixedValueEditor.okButton, ok_);
    AssignHelpId(*helpIdRegistry.ComcodeFixedValueEditor.cancelButton, cancel_);

    // Fills both edits before the text handlers are bound, so the initial fill does not run
    // through onEdited.
    setValue(value);
    decimal_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        onEdited(decimal_, hex_);
        event.Skip();
    });
    hex_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        onEdited(hex_, decimal_);
        event.Skip();
    });
    decimal_->SetFocus();
}

void ComcodeFixedValueEditor::setValue(std::uint8_t value)
{
    value_ = value;
    decimal_->setValue(value);
    hex_->setValue(value);
}

// Runs on each keystroke, not on OK. Typing 200 in the decimal edit stores 2, 20 and then 200, and
// the hex edit ends at C8. An empty or out-of-range text returns early, leaving value_ and the
// other edit at the last good byte.
void ComcodeFixedValueEditor::onEdited(gw::UIntEdit* edit, gw::UIntEdit* other)
{
    const String text = String(edit->GetValue()).trimmed();
    if (text.empty())
        return;
    const std::uint64_t parsed = edit->value();
    if (parsed > 255)
        return;
    // value() answers 0 for a text that does not parse: only a text of zeros
    // is the byte 0.
    if (parsed == 0 && text.find_first_not_of(L'0') != wxString::npos)
        return;
    // The narrowing loses nothing, as larger numbers have returned above.
    value_ = std::uint8_t(parsed);
    other->setValue(value_);
}

} // namespace korr
