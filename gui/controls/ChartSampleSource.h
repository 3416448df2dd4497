#pragma once
// korr::gui::wx::ChartSampleSource: the samples of a chart data set held in
// order and read in blocks, for a line layer to reduce without calling a map
// per sample. Sample i has a time (its value on the x axis) and a value (on
// the y axis); times may repeat, go backwards or be NaN, values may be NaN:
// the layer draws them as the per-sample reduction would. A source whose
// times are start + i * interval reports that (regularTimes), and its
// readTimes gives exactly ChartRegularTimes::at(i); the layer then finds the
// samples of a pixel column by index arithmetic instead of reading times.
//
// ChartSampleArrays reads from arrays the caller keeps alive while the
// source is in use: values with regular times, or times and values of the
// same length (korr::InternalException "ChartSampleArrays: times and values
// differ in length" otherwise).
//
// Reads ask only for ranges inside size(). Not thread-safe beyond what the
// arrays behind a source allow.
#include <cstddef>
#include <optional>
#include <span>

namespace korr::gui::wx {

struct ChartRegularTimes
{
    double start = 0.0;
    double interval = 1.0;
    double at(std::size_t i) const { return start + static_cast<double>(i) * interval; }
};

class ChartSampleSource
{
public:
    virtual ~ChartSampleSource() = default;
    virtual std::size_t size() const = 0;
    // The times of samples first .. first + count - 1 into out.
    virtual void readTimes(std::size_t first, std::size_t count, double* out) const = 0;
    // The values of samples first .. first + count - 1 into out.
    virtual void readValues(std::size_t first, std::size_t count, double* out) const = 0;
    // Set when every time is ChartRegularTimes::at(i) of the result.
    virtual std::optional<ChartRegularTimes> regularTimes() const { return std::nullopt; }
};

class ChartSampleArrays : public ChartSampleSource
{
public:
    ChartSampleArrays(std::span<const double> values, ChartRegularTimes times);
    ChartSampleArrays(std::span<const double> times, std::span<const double> values);

    std::size_t size() const override { return values_.size(); }
    void readTimes(std::size_t first, std::size_t count, double* out) const override;
    void readValues(std::size_t first, std::size_t count, double* out) const override;
    std::optional<ChartRegularTimes> regularTimes() const override { return regular_; }

private:
    std::span<const double> times_;
    std::span<const double> values_;
    std::optional<ChartRegularTimes> regular_;
};

} // namespace korr::gui::wx
