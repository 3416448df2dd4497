#pragma once
// KnobDialog: the small modal dialog that asks for one real number with a
// knob edit (a spin knob edit with a number validator): its title, the
// message above the knob, OK and Cancel. The knob turns from the range's
// minimum over its span; committing a value in the knob's field closes the
// dialog with OK, as OK does, and Cancel closes it with Cancel (the custom
// dialog's accept and reject: no validator runs). The knob's field has the
// keyboard from the start. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/windows/CustomDialog.h"

namespace korr {

namespace gui::wx {
class SpinKnobEdit;
}

class KnobDialog : public gui::wx::CustomDialog
{
public:
    KnobDialog(wxWindow* parent, const String& title, const String& prompt);

    // The knob's minimum and span (maximum - minimum). The knob ignores a
    // span of 0: equal bounds keep the span it had.
    void setRange(double minimum, double maximum);
    double minimum() const { return minimum_; }
    double span() const { return span_; }
    double maximum() const { return minimum_ + span_; }
    // Shows the value with its whole text selected, so that typing
    // replaces it.
    void setValue(double value);
    // The knob's current value.
    double value() const;
    const String& prompt() const { return prompt_; }
    gui::wx::SpinKnobEdit* edit() const { return edit_; }
    // Runs the dialog modally: wxID_OK (5100) or wxID_CANCEL (5101).
    int run();

private:
    String prompt_;
    gui::wx::SpinKnobEdit* edit_ = nullptr;
    double minimum_ = 0.0;
    double span_ = 1.0;
};

} // namespace korr
