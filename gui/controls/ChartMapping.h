#pragma once
// korr::gui::wx::ChartMapping: the linear map of a chart axis from data
// values to pixels, value * scale + offset; every path that places a sample
// maps through it, so they place it on the same double.
namespace korr::gui::wx {

struct ChartMapping
{
    double scale = 1.0;
    double offset = 0.0;
    double operator()(double value) const { return value * scale + offset; }
    double inverse(double pixel) const { return (pixel - offset) / scale; }
};

} // namespace korr::gui::wx
