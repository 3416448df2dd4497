#pragma once
// korr::gui::wx::UIntEdit: a TextEdit for unsigned 64-bit integers in base 10
// or 16, guarded by a UIntValidator. A commit parses the text and emits
// valueChanged; a text that does not parse emits nothing. setValue shows a
// value without a signal. As a Buddyable: 0 .. 4294967295, step 1, each value
// set reported through valueChanged. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/TextEdit.h"

#include <cstdint>

namespace korr::gui::wx {

class UIntEdit : public TextEdit, public Buddyable
{
public:
    UIntEdit(wxWindow* parent, std::uint64_t value = 0, int base = 10, long style = 0);
    // A bounded field: shows 0, validator UIntValidator(maximum, base), style 0.
    static UIntEdit* bounded(wxWindow* parent, std::uint64_t maximum, int base);

    // The text as a number in the edit's base (the validator's, when it has a
    // UIntValidator); 0 when it does not parse.
    std::uint64_t value() const;
    void setValue(std::uint64_t value);
    int base() const;

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

    Signal<std::uint64_t> valueChanged;

private:
    void onEditingFinished(const String& text);

    int base_;
};

} // namespace korr::gui::wx
