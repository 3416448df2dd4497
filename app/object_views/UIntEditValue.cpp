/*
 * Keeps an unsigned value and its slider position in step. Text, value and step changes store the
 * value and derive the position through updatePosition(); setPosition() goes the other way and
 * derives the value.
 */
#include "app/object_views/UIntEditValue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace korr {

// The maximum is raised to at least the minimum so that the unsigned span cannot wrap; span_ is
// declared after both limits and so can be computed from them.
UIntEditValue::UIntEditValue(std::uint32_t minimum, std::uint32_t maximum)
    : minimum_(minimum), maximum_(std::max(minimum, maximum)), span_(maximum_ - minimum_)
{
    updatePosition();
}

UIntEditValue::~UIntEditValue() = default;

bool UIntEditValue::toUInt32(double d, std::uint32_t& out)
{
    if (std::isnan(d))
        return false;
    if (d <= 0.0)
        out = 0;
    else if (d >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        out = std::numeric_limits<std::uint32_t>::max();
    else
        out = static_cast<std::uint32_t>(d);
    return true;
}

void UIntEditValue::updatePosition()
{
    // Subtracted as doubles because a typed value may lie below the minimum, where unsigned
    // arithmetic would wrap. In the range 1 to 5, a value of 3 gives 2 / 4 = 0.5.
    const double offset = static_cast<double>(value_) - static_cast<double>(minimum_);
    position_ = span_ == 0 ? offset : offset / static_cast<double>(span_);
}

void UIntEditValue::setText(const String& text)
{
    // Decimal digits only: the stream reader would wrap a leading minus.
    const std::string digits = text.trimmed().toStdString();
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    bool ok = false;
    const std::uint32_t parsed = String(digits).toUInt(&ok, 10);
    if (!ok)
        return;
    value_ = parsed;
    updatePosition();
}

void UIntEditValue::setPosition(double position)
{
    if (position == position_ || std::isnan(position))
        return;
    std::uint32_t value = 0;
    if (!toUInt32(static_cast<double>(span_) * position + static_cast<double>(minimum_), value))
        return;
    // The position is not recomputed from the truncated value, so a slider does not jump while
    // dragged. In the range 1 to 5, position 0.6 gives 3.4, hence value 3, and stays 0.6 rather
    // than 0.5.
    position_ = position;
    value_ = value;
}

void UIntEditValue::setValue(double value)
{
    if (!toUInt32(value, value_))
        return;
    updatePosition();
}

String UIntEditValue::text() const
{
    return String(std::to_string(value_));
}

void UIntEditValue::step(int n)
{
    // Added in 64 bits so that a step below 0 is clamped instead of wrapping: 2 stepped by -5 is
    // -3 and ends at the minimum.
    const std::int64_t next = static_cast<std::int64_t>(value_) + n;
    value_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(next, minimum_, maximum_));
    updatePosition();
}

} // namespace korr
