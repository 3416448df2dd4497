#pragma once
// vellora::VarEdit: edits one typed ECU value (vellora::Var) in one row: a
// text field, a drag handle (ValueAdjuster) and a button that restores a
// default value. Every change of the value is emitted with the new value.
//
// Text of a value: the options' empty text for an undefined value; else the
// typed text ("@2i:-5") when asked for; else, in hexadecimal mode, the value's
// bits in upper-case hexadecimal digits, two per byte of its size ("00FF");
// else the value's plain text.
//
// Committed text: a text equal to the options' empty text is the undefined
// value; another non-empty text is read as a Var (Var::fromString) and, when
// it reads, converted to the target type; a text that does not read leaves
// the value as it is. An empty text restores the default when the reset
// button is enabled. After a commit the field shows the value's text again,
// also when the value did not change.
//
// Driven by the drag handle (Buddyable): integers move in steps of 1 within
// the signed 32-bit range, floating values in steps of 0.1.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/values/Var.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/Panel.h"

#include <cstdint>

namespace korr::gui::wx {
class Button;
class TextEdit;
} // namespace korr::gui::wx

namespace vellora {

class ValueAdjuster;

struct VarEditOptions
{
    std::uint32_t windowStyle = 0;
    Var value;
    Var defaultValue;
    std::uint8_t resetEnabled = 0;
    std::uint8_t adjusterEnabled = 0;
    std::uint8_t typedText = 0;
    std::uint8_t hexadecimal = 0;
    // The Var type code every new value is converted to; 0 keeps the type a
    // value comes with.
    std::uint8_t targetType = 0;
    korr::String emptyText;
};

class VarEdit : public korr::gui::wx::Panel, public korr::gui::wx::Buddyable
{
public:
    VarEdit(wxWindow* parent, const VarEditOptions& options);
    ~VarEdit() override;

    // Takes value and default from the options (emitting nothing), enables
    // the button and the drag handle from their flags and shows the value.
    void setOptions(const VarEditOptions& options);
    const VarEditOptions& options() const { return options_; }

    const Var& value() const { return value_; }
    // Converts a defined value to the target type; stores, shows and emits
    // it unless its type code and payload equal the current value's.
    void setValue(Var value);
    void reset();
    // The value the text gives (see above), then setValue.
    void setText(const korr::String& text);
    // Empties the field; the value stays.
    void clear();

    korr::String format(const Var& value) const;
    Var parse(const korr::String& text) const;

    korr::Signal<Var>& valueChanged() { return valueChanged_; }

    // Buddyable
    double buddyValue() const override;
    void setBuddyValue(double value) override;
    korr::gui::wx::BuddyRange buddyRange() const override;

    korr::gui::wx::TextEdit* textField() const { return text_; }
    ValueAdjuster* adjuster() const { return adjuster_; }
    korr::gui::wx::Button* resetButton() const { return resetButton_; }

private:
    void showValue();

    VarEditOptions options_;
    Var value_;
    korr::Signal<Var> valueChanged_;
    korr::gui::wx::TextEdit* text_ = nullptr;
    ValueAdjuster* adjuster_ = nullptr;
    korr::gui::wx::Button* resetButton_ = nullptr;
};

} // namespace vellora
