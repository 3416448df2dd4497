#pragma once
// korr::ComcodeFixedValueEditor: the "Enter Fixed Value" dialog of a
// telemetry slot's fixed byte: the byte in decimal and in hexadecimal (each
// 0 to 255, a change of either shown in the other), OK and Cancel. Main
// thread only.
#include "gui/widgets/Dialog.h"

#include <cstdint>

class wxButton;

namespace korr {

namespace gui::wx {
class UIntEdit;
}

class ComcodeFixedValueEditor : public gui::wx::Dialog
{
public:
    ComcodeFixedValueEditor(wxWindow* parent, std::uint8_t value);

    std::uint8_t value() const { return value_; }
    void setValue(std::uint8_t value);

    gui::wx::UIntEdit* decimalEdit() const { return decimal_; }
    gui::wx::UIntEdit* hexEdit() const { return hex_; }
    wxButton* okButton() const { return ok_; }
    wxButton* cancelButton() const { return cancel_; }

private:
    // The edit's text as the byte, shown in the other edit; a text that is
    // no byte changes nothing.
    void onEdited(gui::wx::UIntEdit* edit, gui::wx::UIntEdit* other);

    gui::wx::UIntEdit* decimal_ = nullptr;
    gui::wx::UIntEdit* hex_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;
    std::uint8_t value_ = 0;
};

} // namespace korr
