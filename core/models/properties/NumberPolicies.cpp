/*
 * Converts numbers to and from text and Variants for the real and the bounded integer policies.
 * Reals pass through round both when read and when shown with a set number of decimals, so the two
 * directions agree on halves; limit is a separate step that reading leaves out. Bounded integers
 * are clamped as part of reading. A failed read returns false and leaves the output untouched.
 */
#include "core/models/properties/NumberPolicies.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace korr {

// ---------------------------------------------------------------------------
// RealPropertyPolicy
// ---------------------------------------------------------------------------

namespace {

// An absolute margin, compared again after each scaling by ten: 2.00000005 counts as whole.
constexpr double kPlaceTolerance = 1e-7;
constexpr int kMaxPlaces = 15;

String fixedText(double value, int decimals)
{
    String text;
    StringStream out(text);
    out << std::fixed << std::setprecision(decimals) << value;
    out.flush();
    return text;
}

} // namespace

int RealPropertyPolicy::decimalPlaces(double value)
{
    if (value == 0 || std::fabs(value - std::round(value)) <= kPlaceTolerance)
        return 0;
    double fraction = std::fabs(value - std::trunc(value));
    int places = 0;
    // Against the nearest whole number, so that a fraction stored a little
    // below its decimal value (2.3 - 2 = 0.29999...) counts its real places.
    while (places < kMaxPlaces) {
        fraction *= 10;
        ++places;
        // For 2.3 the fraction becomes about 2.9999999999999998, which is within the margin of 3,
        // so the answer is 1.
        if (std::fabs(fraction - std::round(fraction)) <= kPlaceTolerance)
            break;
    }
    return places;
}

String RealPropertyPolicy::toText(double value) const
{
    if (emptyIsNaN && std::isnan(value))
        return String();
    // Pads short values only: with 2 fixed digits 1.5 gives 1.50, while 1.234 has more places and
    // falls through to the formats below.
    if (fixedDigits >= 0 && decimalPlaces(value) < fixedDigits)
        return fixedText(value, fixedDigits);
    if (decimals < 0) {
        String text;
        StringStream out(text);
        out << value;
        out.flush();
        return text;
    }
    // Halves away from zero, as values read are rounded, rather than the
    // stream's rounding of the binary value.
    String text = fixedText(round(value), decimals);
    // Only zeros after a point may go, or 100 with 0 decimals would shrink to 1. With 3 decimals
    // 2.500 becomes 2.5, and 2.000 loses its point too.
    if (text.Find(L'.') != wxNOT_FOUND) {
        std::size_t end = text.length();
        while (end > 0 && text[end - 1] == L'0')
            --end;
        if (end > 0 && text[end - 1] == L'.')
            --end;
        text.Truncate(end);
    }
    return text;
}

double RealPropertyPolicy::round(double value) const
{
    if (decimals < 0 || !std::isfinite(value))
        return value;
    // With 2 decimals 0.125 scales to 12.5, rounds to 13 and returns 0.13; -0.125 gives -0.13.
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Values too large for the scale have no fraction to round.
    if (!std::isfinite(scaled))
        return value;
    return std::round(scaled) / scale;
}

double RealPropertyPolicy::limit(double value) const
{
    if (!hasLimits() || std::isnan(value))
        return value;
    // A negative span runs downwards from the minimum: 10 with a span of -4 holds values to 6 ..
    // 10. std::clamp needs its bounds in ascending order.
    const double low = span > 0 ? minimum : minimum + span;
    const double high = span > 0 ? minimum + span : minimum;
    return std::clamp(value, low, high);
}

bool RealPropertyPolicy::fromText(const String& text, double& out) const
{
    // Only a truly empty text means NaN; one of blanks alone is refused below.
    if (emptyIsNaN && text.empty()) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // No number: nothing to take (the text conversions would read 0, and
    // an edit of several differing objects commits the empty text).
    if (text.trimmed().empty())
        return false;
    bool ok = true;
    const double value = text.toDouble(&ok);
    if (!ok)
        return false;
    out = round(value);
    return true;
}

bool RealPropertyPolicy::fromVariant(const Variant& v, double& out) const
{
    bool ok = false;
    const double value = v.toDouble(&ok);
    if (!ok)
        return false;
    out = round(value);
    return true;
}

// ---------------------------------------------------------------------------
// BoundedIntPolicy
// ---------------------------------------------------------------------------

std::uint16_t BoundedIntPolicy::limit(std::int64_t value) const
{
    // The 64-bit input is clamped before it is narrowed, so -1 becomes the minimum instead of
    // wrapping to 65535. If the maximum lies below the minimum, every value becomes the minimum.
    return static_cast<std::uint16_t>(
        std::clamp<std::int64_t>(value, minimum, std::max(minimum, maximum)));
}

bool BoundedIntPolicy::fromText(const String& text, std::uint16_t& out) const
{
    bool ok = true;
    const std::int64_t value = text.trimmed().toInt64(&ok);
    if (!ok)
        return false;
    out = limit(value);
    return true;
}

bool BoundedIntPolicy::fromVariant(const Variant& v, std::uint16_t& out) const
{
    bool ok = false;
    const std::int32_t value = v.toInt(&ok);
    if (!ok)
        return false;
    out = limit(value);
    return true;
}

} // namespace korr
