/*
 * Combines an edit and a check box that work through one shared validator, whose base decides how
 * the text is read and written. Toggling the box runs setHex, which rewrites the text in the new
 * base; a commit in the edit runs onEditingFinished, which parses it and emits valueChanged. The
 * number itself is not stored: it lives in the edit's text.
 */
#include "gui/widgets/UIntEditWithHexOption.h"

#include "gui/graphics/DcDpi.h"
#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/NumberText.h"
#include "gui/widgets/UIntEdit.h"

#include <algorithm>
#include <cmath>

namespace korr::gui::wx {

UIntEditWithHexOption::UIntEditWithHexOption(wxWindow* parent, std::uint64_t value, long style)
    : Panel(parent, style), validator_(new UIntValidator(10))
{
    // Both controls are children of this panel, which destroys them; the pointers own nothing.
    edit_ = new UIntEdit(this, value, 10, 0);
    check_ = new CheckBox(this, translate("hex"));
    // Replaces the validator the edit made for itself, so that edit_->base() follows every later
    // setBase here.
    edit_->setValidator(RCPtr<Validator>(validator_.get()));
    auto* row = new BoxSizer(wxHORIZONTAL, defaultBorder());
    row->Add(edit_, 1, wxEXPAND);
    row->Add(check_, 0, wxALIGN_CENTER_VERTICAL);
    SetSizer(row);
    check_->toggled.connect(this, &UIntEditWithHexOption::setHex);
    edit_->editingFinished.connect(this, &UIntEditWithHexOption::onEditingFinished);
}

UIntEditWithHexOption::~UIntEditWithHexOption() = default;

void UIntEditWithHexOption::setHex(bool hex)
{
    check_->SetValue(hex);
    // Read before the base changes: the decimal text "255" parsed in base 16 would become 597. A
    // text that does not parse comes back as 0.
    const std::uint64_t current = value();
    hex_ = hex;
    validator_->setBase(hex ? 16 : 10);
    // A width of 0 turns the length check and the padding off in decimal.
    validator_->setMinWidth(hex ? hexWidth_ : 0);
    setValue(current);
}

void UIntEditWithHexOption::setHexWidth(int width)
{
    hexWidth_ = std::max(width, 0);
    if (hex_) {
        const std::uint64_t current = value();
        validator_->setMinWidth(hexWidth_);
        setValue(current);
    }
}

std::uint64_t UIntEditWithHexOption::value() const
{
    std::uint64_t parsed = 0;
    return parseUnsigned(edit_->text(), validator_->base(), parsed) ? parsed : 0;
}

void UIntEditWithHexOption::setValue(std::uint64_t value)
{
    edit_->setText(unsignedText(value, validator_->base()));
}

void UIntEditWithHexOption::setMultipleValues()
{
    edit_->setMultipleValues();
}

void UIntEditWithHexOption::onEditingFinished(const String& text)
{
    std::uint64_t parsed = 0;
    if (parseUnsigned(text, validator_->base(), parsed))
        valueChanged(parsed);
}

double UIntEditWithHexOption::buddyValue() const
{
    return static_cast<double>(value());
}

void UIntEditWithHexOption::setBuddyValue(double value)
{
    if (std::isnan(value))
        return;
    // The limit below 2^64 keeps the conversion defined, and negative values become 0.
    setValue(static_cast<std::uint64_t>(std::trunc(std::clamp(value, 0.0, 1.8e19))));
    Refresh();
    valueChanged(this->value());
}

BuddyRange UIntEditWithHexOption::buddyRange() const
{
    return BuddyRange{0.0, 4294967295.0, 1.0};
}

} // namespace korr::gui::wx
