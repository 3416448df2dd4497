/*
 * Keeps the number only as the edit's text: value parses it and setValue formats it, both in the
 * base the validator reports at that moment. A commit reaches onEditingFinished through
 * editingFinished and leaves as valueChanged. The buddy calls go through the same text.
 */
#include "gui/widgets/UIntEdit.h"

#include "gui/widgets/NumberText.h"
#include "gui/widgets/UIntValidator.h"

#include <algorithm>
#include <cmath>

namespace korr::gui::wx {

UIntEdit::UIntEdit(wxWindow* parent, std::uint64_t value, int base, long style)
    : TextEdit(parent, unsignedText(value, base), style), base_(base)
{
    setValidator(RCPtr<Validator>(new UIntValidator(base)));
    editingFinished.connect(this, &UIntEdit::onEditingFinished);
}

UIntEdit* UIntEdit::bounded(wxWindow* parent, std::uint64_t maximum, int base)
{
    auto* edit = new UIntEdit(parent, 0, base, 0);
    edit->setValidator(RCPtr<Validator>(new UIntValidator(maximum, base)));
    return edit;
}

int UIntEdit::base() const
{
    // An owner may switch the base through the validator (the hex option).
    if (auto* uint = dynamic_cast<UIntValidator*>(validator().get()))
        return uint->base();
    // Reached when the edit has no validator or one of another type.
    return base_;
}

std::uint64_t UIntEdit::value() const
{
    std::uint64_t parsed = 0;
    return parseUnsigned(text(), base(), parsed) ? parsed : 0;
}

void UIntEdit::setValue(std::uint64_t value)
{
    setText(unsignedText(value, base()));
}

void UIntEdit::onEditingFinished(const String& text)
{
    std::uint64_t parsed = 0;
    if (parseUnsigned(text, base(), parsed))
        valueChanged(parsed);
}

double UIntEdit::buddyValue() const
{
    return static_cast<double>(value());
}

void UIntEdit::setBuddyValue(double value)
{
    // A NaN would pass through the clamp, and its conversion to an integer is undefined.
    if (std::isnan(value))
        return;
    // The upper limit stays below 2^64 (about 1.845e19), so the conversion is defined; -3.0 gives
    // 0 and 7.9 gives 7.
    setValue(static_cast<std::uint64_t>(std::trunc(std::clamp(value, 0.0, 1.8e19))));
    Refresh();
    valueChanged(this->value());
}

BuddyRange UIntEdit::buddyRange() const
{
    return BuddyRange{0.0, 4294967295.0, 1.0};
}

} // namespace korr::gui::wx
