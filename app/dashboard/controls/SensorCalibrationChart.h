#pragma once
// The geometry of the sensor calibration chart: the transfer function is
// drawn over a position coordinate. For a "Table" description position k is
// the table's k-th point, so every point gets the same width whatever the
// spacing of its inputs; beyond the ends a position is one tenth of the
// input range. For "Linear" and "Function" positions run over the sensor
// table's N sites (N = 2 without a sensor table): p / N of the input range.
//
// inputToPosition inverts positionToInput everywhere, also beyond the ends.
// The chart window itself is the view's; this is plain arithmetic. Main
// thread only (the transfer function runs on the view's math data).
#include "app/dashboard/controls/SensorCalibrationSettings.h"
#include "ecu/values/FunctionTable.h"

#include <functional>
#include <memory>

namespace txcore {

class SensorCalibrationChart
{
public:
    struct Range
    {
        double first = 0.0;
        double last = 0.0;
    };

    // The description the chart draws. siteCount is 0 without a sensor table.
    void setType(SensorCalibrationType type) { type_ = type; }
    void setTable(std::shared_ptr<const vellora::FunctionTable> table)
    {
        table_ = std::move(table);
    }
    void setInputRange(double minimum, double maximum)
    {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    void setLine(double multiplier, double offset)
    {
        multiplier_ = multiplier;
        offset_ = offset;
    }
    void setFunction(std::function<double(double)> function) { function_ = std::move(function); }
    void setSiteCount(int count) { siteCount_ = count; }

    double positionToInput(double p) const;
    double inputToPosition(double x) const;
    double valueAtPosition(double p) const;

    // The inputs the horizontal axis covers: the input range, one step (a
    // tenth of it) wider on each side.
    Range inputAxisRange() const;
    Range outputRange() const;
    // The positions drawn: -1 to n.
    Range positions() const;
    // n: the table's points (at least 1), else the sites (1 without a table).
    int count() const;

private:
    // The input range, ordered, and its step.
    void inputRange(double& first, double& last, double& step) const;
    int siteDivisor() const { return siteCount_ > 0 ? siteCount_ : 2; }
    double inputAt(int index) const;

    SensorCalibrationType type_ = SensorCalibrationType::Table;
    std::shared_ptr<const vellora::FunctionTable> table_;
    double minimum_ = 0.0, maximum_ = 10.0, multiplier_ = 1.0, offset_ = 0.0;
    std::function<double(double)> function_;
    int siteCount_ = 0;
};

} // namespace txcore
