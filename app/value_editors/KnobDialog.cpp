/*
 * Puts a knob edit into a modal dialog and keeps a copy of the range, a minimum and a span, beside
 * the offset and scale given to the knob. setValue limits a value to that copy, so the range has
 * to be set before the value. value reads the knob itself.
 */
#include "app/value_editors/KnobDialog.h"

#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <cmath>
#include <wx/sizer.h>

namespace korr {

KnobDialog::KnobDialog(wxWindow* parent, const String& title, const String& prompt)
    : CustomDialog(parent, title, prompt), prompt_(prompt)
{
    newContentRow(1, wxEXPAND);
    edit_ = new gui::wx::SpinKnobEdit(this);
    edit_->setValidator(RCPtr<gui::wx::Validator>(new gui::wx::DoubleValidator()));
    edit_->SetMinSize(wxSize(FromDIP(160), -1));
    addToRow(edit_, 1, wxALL | wxEXPAND, 5);
    // Enter in the knob's field commits the value and answers OK.
    edit_->field()->returnPressed.connect(this, [this](const String&) { accept(); });
    addButtons({{wxID_OK, String(), gui::wx::ButtonDescription::kDefault,
                 gui::wx::ButtonDescription::kRight},
                {wxID_CANCEL, String(), 0, gui::wx::ButtonDescription::kRight}});
    setRange(0.0, 1.0);
    edit_->field()->SetFocus();
}

void KnobDialog::setRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    minimum_ = minimum;
    edit_->setOffset(minimum);
    const double span = maximum - minimum;
    // Equal bounds still move the offset: after 0 to 1, setRange(5, 5) leaves 5 to 6.
    if (span != 0.0) {
        span_ = span;
        edit_->setScale(span);
    }
}

void KnobDialog::setValue(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // Reversed bounds give a negative span, and std::clamp needs low <= high: setRange(10, 0)
    // yields low 0 and high 10.
    const double low = std::min(minimum_, maximum());
    const double high = std::max(minimum_, maximum());
    edit_->setValue(std::clamp(value, low, high));
    // Typing replaces the value shown.
    edit_->field()->SelectAll();
}

double KnobDialog::value() const
{
    return edit_->value();
}

int KnobDialog::run()
{
    return ShowModal();
}

} // namespace korr
