/*
 * Converts between chart positions, sensor inputs and output values for the description type last
 * set. positionToInput and inputToPosition are the two directions of one mapping and must be
 * changed together; valueAtPosition goes through the first of them to find the input it evaluates.
 * For a table the spacing comes from inputAt and count, and the extension past its ends from the
 * step of inputRange. Nothing is cached: each call reads the members the setters filled, so the
 * setters can run in any order.
 */
#include "app/dashboard/controls/SensorCalibrationChart.h"

#include <algorithm>
#include <cmath>

namespace txcore {

using vellora::Var;

// Returns at least 1 even without points or sites, so count() - 1 is always a valid upper bound
// for the clamping and end tests below.
int SensorCalibrationChart::count() const
{
    if (type_ == SensorCalibrationType::Table)
        return table_ && !table_->empty() ? int(table_->size()) : 1;
    return siteCount_ > 0 ? siteCount_ : 1;
}

double SensorCalibrationChart::inputAt(int index) const
{
    if (!table_ || table_->empty())
        return 0.0;
    // Out-of-range indexes take the nearest end point, so callers need no bounds check of their
    // own.
    index = std::clamp(index, 0, int(table_->size()) - 1);
    return table_->entries()[std::size_t(index)].raw.toDouble();
}

void SensorCalibrationChart::inputRange(double& first, double& last, double& step) const
{
    if (type_ == SensorCalibrationType::Table) {
        // Seeded from the first point and then widened over all entries, so the range does not
        // depend on the order of the points. A missing or empty table gives 0 to 0 with a step of
        // 0.
        first = last = inputAt(0);
        if (table_)
            for (const auto& entry : table_->entries()) {
                first = std::min(first, entry.raw.toDouble());
                last = std::max(last, entry.raw.toDouble());
            }
    } else {
        // The limits may be entered in either order; only this range is sorted, while the position
        // mapping keeps the direction from minimum_ to maximum_.
        first = std::min(minimum_, maximum_);
        last = std::max(minimum_, maximum_);
    }
    step = (last - first) / 10.0;
}

SensorCalibrationChart::Range SensorCalibrationChart::inputAxisRange() const
{
    double first = 0, last = 0, step = 0;
    inputRange(first, last, step);
    return {first - step, last + step};
}

SensorCalibrationChart::Range SensorCalibrationChart::positions() const
{
    const int n = count();
    // count() is at least 1, so first is always -1 and the end is n: five points give -1 to 5.
    const int first = std::min(n - 1, 0) - 1;
    return {double(first), double(std::max(n - 1, first) + 1)};
}

double SensorCalibrationChart::positionToInput(double p) const
{
    // Position N, not N - 1, reaches maximum_: with 5 sites over 0 to 10, position 4 is input 8.
    if (type_ != SensorCalibrationType::Table)
        return p / siteDivisor() * (maximum_ - minimum_) + minimum_;
    double first = 0, last = 0, step = 0;
    inputRange(first, last, step);
    // A table of equal inputs has no range to take a step from.
    const double s = step != 0.0 ? step : 1.0;
    const int n = count();
    const double k = std::floor(p);
    // Before the first point the input moves one step per position. Inputs 0, 2, 10 have a step of
    // 1, so position -1 is input -1 and position 3 is input 11, while position 1.5 lies halfway
    // between 2 and 10, at 6.
    if (k < 0)
        return inputAt(0) + p * s;
    if (k >= n - 1)
        return inputAt(n - 1) + (p - (n - 1)) * s;
    const int i = int(k);
    return inputAt(i) + (inputAt(i + 1) - inputAt(i)) * (p - k);
}

double SensorCalibrationChart::inputToPosition(double x) const
{
    if (type_ != SensorCalibrationType::Table) {
        // Equal limits map every position to one input, so there is no inverse to compute;
        // position 0 stands for it and the division by zero is avoided.
        const double span = maximum_ - minimum_;
        return span == 0.0 ? 0.0 : siteDivisor() * (x - minimum_) / span;
    }
    double first = 0, last = 0, step = 0;
    inputRange(first, last, step);
    const double s = step != 0.0 ? step : 1.0;
    const int n = count();
    if (x < inputAt(0))
        return (x - inputAt(0)) / s;
    // Taking the last point here means the loop only has to look between points. The step must
    // match the one in positionToInput for the two to stay inverse.
    if (x >= inputAt(n - 1))
        return (n - 1) + (x - inputAt(n - 1)) / s;
    for (int k = 0; k + 1 < n; ++k) {
        const double width = inputAt(k + 1) - inputAt(k);
        // Two points with the same input span no range, and dividing by their width would fail.
        if (width == 0.0)
            continue;
        const double fraction = (x - inputAt(k)) / width;
        // The half-open test gives an input shared by two segments to the later one. With inputs
        // 0, 2, 10, input 6 has the fraction 4 / 8 in segment 1, which is position 1.5.
        if (fraction >= 0.0 && fraction < 1.0)
            return k + fraction;
    }
    return n - 1;
}

double SensorCalibrationChart::valueAtPosition(double p) const
{
    switch (type_) {
    case SensorCalibrationType::Table: {
        // Beyond the ends a table holds its end values, so the position is clamped before the
        // lookup; the line and the function below are evaluated past the range instead.
        const double x = positionToInput(std::clamp(p, 0.0, double(count() - 1)));
        return table_ ? table_->realFromRaw(Var::ofDouble(x)).toDouble() : 0.0;
    }
    case SensorCalibrationType::Linear:
        return positionToInput(p) * multiplier_ + offset_;
    case SensorCalibrationType::Function: {
        const double x = positionToInput(p);
        return function_ ? function_(x) : x;
    }
    default:
        return 0.0;
    }
}

SensorCalibrationChart::Range SensorCalibrationChart::outputRange() const
{
    Range range;
    switch (type_) {
    case SensorCalibrationType::Table:
        if (table_ && !table_->empty()) {
            range.first = range.last = table_->entries().front().real.toDouble();
            for (const auto& entry : table_->entries()) {
                range.first = std::min(range.first, entry.real.toDouble());
                range.last = std::max(range.last, entry.real.toDouble());
            }
        }
        break;
    case SensorCalibrationType::Linear: {
        const double a = minimum_ * multiplier_ + offset_, b = maximum_ * multiplier_ + offset_;
        // A straight line has its extremes at the ends of the range; a negative multiplier swaps
        // them, hence the sorting.
        range = {std::min(a, b), std::max(a, b)};
        break;
    }
    case SensorCalibrationType::Function: {
        const auto value = [&](double x) { return function_ ? function_(x) : x; };
        // The minimum is sampled here and the loop adds the rest up to the maximum: 5 sites over 0
        // to 10 give 0, 2.5, 5, 7.5 and 10. With one site the loop does not run, so n - 1 is never
        // a zero divisor.
        range.first = range.last = value(minimum_);
        const int n = siteDivisor();
        for (int i = 1; i < n; ++i) {
            const double y = value(minimum_ + double(i) / (n - 1) * (maximum_ - minimum_));
            if (std::isnan(y))
                continue;
            // If the first sample was NaN, std::min would keep it for good, so the first real
            // sample replaces it. Only when every sample is NaN does the range stay NaN.
            range.first = std::isnan(range.first) ? y : std::min(range.first, y);
            range.last = std::isnan(range.last) ? y : std::max(range.last, y);
        }
        break;
    }
    default:
        break;
    }
    return range;
}

} // namespace txcore
