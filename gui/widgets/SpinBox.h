#pragma once
// korr::gui::wx::SpinBox: an integer field (IntEdit) with arrow buttons in a
// panel, holding a value within [minimum, maximum].
//
// setValue clamps; when that changes the value it shows it and emits
// valueChanged. Arrows and the Up/Down keys step by one and then emit
// spun(direction), also when the value stays at a limit. A committed text
// (automatic base: "0x1F", "017", "-5") is clamped and set; a text that does
// not parse shows the value again. Enter then emits enterPressed(value).
// As a Buddyable (step 1) a value is truncated toward zero and set, and
// valueChanged is emitted once more on every call: a change that alters the
// box is reported twice, one that does not once. Any receiver may destroy the
// box.
//
// Unless its style asks for no border (wxBORDER_NONE) the box draws a frame
// round the field, GTK's text-field frame in the native look (focused while
// the focus is inside the box), and its arrows are sized after GTK's spin
// button (SpinButton.h); its text takes at least 64 pixels at 100 %. Main
// thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/Panel.h"

class wxKeyEvent;

namespace korr::gui::wx {

class IntEdit;
class SpinButton;

class SpinBox : public Panel, public Buddyable
{
public:
    SpinBox(wxWindow* parent, int minimum = 0, int maximum = 100, int value = 0, long style = 0);

    int value() const { return value_; }
    void setValue(int value);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void setRange(int minimum, int maximum);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    // Shows the text and takes its number (clamped) as the value.
    void setText(const String& text);
    void selectAll();

    IntEdit* edit() const { return edit_; }
    SpinButton* spinButton() const { return button_; }

    double buddyValue() const override { return value_; }
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

    Signal<int> valueChanged;
    Signal<int> enterPressed;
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

    IntEdit* edit_ = nullptr;
    SpinButton* button_ = nullptr;
    int value_ = 0;
    int minimum_ = 0;
    int maximum_ = 100;
    bool framed_ = true;
};

} // namespace korr::gui::wx
