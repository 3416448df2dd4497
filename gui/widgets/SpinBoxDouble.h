#pragma once
// korr::gui::wx::SpinBoxDouble: a real field (DoubleEdit) with arrow buttons
// in a panel, holding a value within [minimum, maximum].
//
// setValue clamps; when that changes the value it shows it (six significant
// digits) and emits valueChanged. Arrows and the Up/Down keys step by `step`,
// or with logarithmic stepping to the next decade: 10^(trunc(log10(v)) + d),
// from 0 to 1, and for a negative value by the decades of its magnitude with
// its sign kept (-5 goes up to -10, down to -0.1). After a step spun(direction) is emitted. A
// committed text is clamped and set, one that does not parse shows the value
// again; Enter then emits enterPressed(value). As a Buddyable (step 0.1) it
// behaves as SpinBox. Any receiver may destroy the box. It draws the spin
// field's frame as SpinBox does; its text takes at least 44 pixels at
// 100 %. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/Panel.h"

class wxKeyEvent;

namespace korr::gui::wx {

class DoubleEdit;
class SpinButton;

class SpinBoxDouble : public Panel, public Buddyable
{
public:
    SpinBoxDouble(wxWindow* parent, double minimum = 0, double maximum = 100, double value = 0,
                  double step = 1);

    double value() const { return value_; }
    void setValue(double value);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    void setRange(double minimum, double maximum);
    double step() const { return step_; }
    void setStep(double step) { step_ = step; }
    void setLogarithmic(bool on = true) { logarithmic_ = on; }
    bool isLogarithmic() const { return logarithmic_; }

    // The value a step in the direction leads to, before clamping.
    double steppedValue(int direction) const;

    DoubleEdit* edit() const { return edit_; }
    SpinButton* spinButton() const { return button_; }

    double buddyValue() const override { return value_; }
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

    Signal<double> valueChanged;
    Signal<double> enterPressed;
    Signal<int> spun;

protected:
    // Tool tips go to the edit (an empty text when the tip is removed).
    void DoSetToolTipText(const wxString& tip) override;
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void onSpun(int direction);
    void onTextCommitted();
    void onEnter();
    void onChar(wxKeyEvent& event);

    DoubleEdit* edit_ = nullptr;
    SpinButton* button_ = nullptr;
    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 100;
    double step_ = 1;
    bool logarithmic_ = false;
};

} // namespace korr::gui::wx
