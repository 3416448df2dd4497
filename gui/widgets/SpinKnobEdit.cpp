/*
 * Fits the arrows into the sizer that AbstractKnobEdit provides and turns each spin step into a
 * value that passes through setValue before listeners hear of it.
 */
#include "gui/widgets/SpinKnobEdit.h"

#include "gui/widgets/Knob.h"
#include "gui/widgets/SpinButton.h"
#include "gui/widgets/TextEdit.h"

#include <wx/sizer.h>

namespace korr::gui::wx {

SpinKnobEdit::SpinKnobEdit(wxWindow* parent, long style) : AbstractKnobEdit(parent, style)
{
    spin_ = new SpinButton(this, 0x80000);
    // The field's height is the least height of the arrows; -1 leaves their width open.
    spin_->SetMinSize(wxSize(-1, field()->GetSize().y));
    GetSizer()->Add(spin_, 0, wxEXPAND);
    Layout();
    GetSizer()->SetSizeHints(this);
    spin_->spun.connect(this, &SpinKnobEdit::onSpin);
}

void SpinKnobEdit::onSpin(int n)
{
    double x;
    if (mapper()) {
        mapper()->step(n);
        x = mapper()->value();
    } else {
        // One report, after the field shows the new value.
        knob()->suppressSignals(true);
        knob()->stepBy(n);
        knob()->suppressSignals(false);
        x = knob()->value();
    }
    setValue(x);
    // Reads value() back after setValue instead of passing x on.
    valueChanged(value());
}

} // namespace korr::gui::wx
