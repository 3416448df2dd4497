/*
 * Copies blocks of samples out of caller-owned arrays; the constructor used decides whether times
 * are computed or copied.
 */
#include "gui/controls/ChartSampleSource.h"

#include "core/foundation/base/Exception.h"

#include <algorithm>

namespace korr::gui::wx {

ChartSampleArrays::ChartSampleArrays(std::span<const double> values, ChartRegularTimes times)
    : values_(values), regular_(times)
{}

ChartSampleArrays::ChartSampleArrays(std::span<const double> times, std::span<const double> values)
    : times_(times), values_(values)
{
    // size() counts values only, so readTimes would run past the end of a shorter times array.
    if (times.size() != values.size())
        throw InternalException("ChartSampleArrays: times and values differ in length");
}

void ChartSampleArrays::readTimes(std::size_t first, std::size_t count, double* out) const
{
    // times_ is empty in this mode. With start 10 and interval 0.5, first 4 and k 1 give 12.5.
    if (regular_) {
        for (std::size_t k = 0; k < count; ++k)
            out[k] = regular_->at(first + k);
        return;
    }
    std::copy_n(times_.data() + first, count, out);
}

void ChartSampleArrays::readValues(std::size_t first, std::size_t count, double* out) const
{
    std::copy_n(values_.data() + first, count, out);
}

} // namespace korr::gui::wx
