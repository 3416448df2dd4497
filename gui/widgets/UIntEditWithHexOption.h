#pragma once
// korr::gui::wx::UIntEditWithHexOption: an unsigned field with a "hex" check
// box beside it that switches the display between decimal and hexadecimal
// (keeping the value). In hexadecimal the field shows at least hexWidth
// digits (padded with zeros at the commit). A commit emits valueChanged; as a
// Buddyable: 0 .. 4294967295, step 1. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/UIntValidator.h"

#include <cstdint>

namespace korr::gui::wx {

class CheckBox;
class UIntEdit;

class UIntEditWithHexOption : public Panel, public Buddyable
{
public:
    UIntEditWithHexOption(wxWindow* parent, std::uint64_t value = 0, long style = 0);
    ~UIntEditWithHexOption() override;

    void setHex(bool hex);
    bool isHex() const { return hex_; }
    // Digits shown in hexadecimal (0: as many as the value needs); applies at
    // the next switch to hexadecimal, or at once while it is on.
    void setHexWidth(int width);
    int hexWidth() const { return hexWidth_; }

    std::uint64_t value() const;
    void setValue(std::uint64_t value);
    // The highest value the field takes (while typing, in either base).
    void setMaximum(std::uint64_t maximum) { validator_->setMaximum(maximum); }
    void setMultipleValues();

    UIntEdit* edit() const { return edit_; }
    CheckBox* hexCheckBox() const { return check_; }

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

    Signal<std::uint64_t> valueChanged;

private:
    void onEditingFinished(const String& text);

    RCPtr<UIntValidator> validator_;
    UIntEdit* edit_ = nullptr;
    CheckBox* check_ = nullptr;
    bool hex_ = false;
    int hexWidth_ = 0;
};

} // namespace korr::gui::wx
