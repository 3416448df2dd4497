/*
 * Converts between the control's double values and their text, and forwards changes to the signal
 * as integers.
 */
#include "gui/widgets/SpinWithAuto.h"

#include "core/foundation/base/String.h"

#include <cmath>

namespace korr::gui::wx {

namespace {
const wxString kAutoText = "Auto";
} // namespace

SpinWithAuto::SpinWithAuto(wxWindow* parent)
{
    Create(parent, kAutoText, kAuto, kMaximum, kAuto, 1, wxSP_ARROW_KEYS, "SpinWithAuto");
}

wxString SpinWithAuto::valueToText(double value) const
{
    // Truncates toward zero: 7.9 shows as 7. A NaN or infinity becomes 0, since casting it would
    // be undefined.
    const long long whole = std::isfinite(value) ? static_cast<long long>(std::trunc(value)) : 0;
    if (whole == kAuto)
        return kAutoText;
    return wxString::Format("%lld", whole);
}

bool SpinWithAuto::textToValue(const wxString& text, double* value) const
{
    if (text == kAutoText) {
        *value = kAuto;
        return true;
    }
    bool ok = false;
    // A typed "-1" also parses to kAuto and is then shown as the word.
    const std::int64_t parsed = String(text).trimmed().toInt64(&ok, -1);
    if (!ok)
        return false;
    *value = static_cast<double>(parsed);
    return true;
}

void SpinWithAuto::notifyValueChanged()
{
    valueChanged(intValue());
}

} // namespace korr::gui::wx
