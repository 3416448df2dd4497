#pragma once
// korr::gui::wx::SpinWithAuto: a small integer spin control in which -1
// means "automatic", shown and typed as the word "Auto" (exactly, in that
// case). Other texts are integers with their base read from the text
// ("0x10" is 16); the range is -1 to 256, stepping by 1, so stepping down
// from 0 reaches "Auto". A text that does not read leaves the value as it
// was. Every change the user makes is emitted as an int on valueChanged. The
// number base is 10 and cannot be changed. Window name "SpinWithAuto". Main
// thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/SpinCtrlGenericBase.h"

namespace korr::gui::wx {

class SpinWithAuto : public SpinCtrlGenericBase
{
public:
    static constexpr int kAuto = -1;
    static constexpr int kMaximum = 256;

    explicit SpinWithAuto(wxWindow* parent);

    // The value as an integer (-1: automatic).
    int intValue() const { return static_cast<int>(value()); }
    // Shows the value when it is within the range; false otherwise.
    bool setIntValue(int value) { return DoSetValue(value); }

    // SpinCtrlGenericBase
    wxString valueToText(double value) const override;
    bool textToValue(const wxString& text, double* value) const override;
    void notifyValueChanged() override;

    Signal<int> valueChanged;
};

} // namespace korr::gui::wx
