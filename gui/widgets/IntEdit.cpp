/*
 * Keeps the number only as text: setters format it in the base, and readers parse it back. A
 * finished edit and a buddy's change both end in valueChanged, while setValue alone does not emit
 * it here.
 */
#include "gui/widgets/IntEdit.h"

#include "gui/widgets/IntValidator.h"
#include "gui/widgets/NumberText.h"

#include <algorithm>
#include <cmath>

namespace korr::gui::wx {

IntEdit::IntEdit(wxWindow* parent, std::int64_t value, int base, long style)
    : TextEdit(parent, integerText(value, base), style), base_(base)
{
    setValidator(RCPtr<Validator>(new IntValidator(base)));
    editingFinished.connect(this, &IntEdit::onEditingFinished);
}

std::int64_t IntEdit::value() const
{
    std::int64_t parsed = 0;
    return parseSigned(text(), base_, parsed) ? parsed : 0;
}

void IntEdit::setValue(std::int64_t value)
{
    setText(integerText(value, base_));
}

void IntEdit::onEditingFinished(const String& text)
{
    std::int64_t parsed = 0;
    if (parseSigned(text, base_, parsed))
        valueChanged(parsed);
}

double IntEdit::buddyValue() const
{
    return static_cast<double>(value());
}

void IntEdit::setBuddyValue(double value)
{
    if (std::isnan(value))
        return;
    // The clamp comes before the cast, because converting a double beyond the 64-bit range is
    // undefined; infinities are caught too. 2.7 becomes 2, and -2.7 becomes -2.
    setValue(static_cast<std::int64_t>(std::trunc(std::clamp(value, -9.2e18, 9.2e18))));
    Refresh();
    valueChanged(this->value());
}

BuddyRange IntEdit::buddyRange() const
{
    return BuddyRange{-2147483648.0, 2147483647.0, 1.0};
}

} // namespace korr::gui::wx
