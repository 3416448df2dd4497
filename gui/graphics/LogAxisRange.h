#pragma once
// korr::gui::wx::LogAxisRange: the range of a logarithmic axis as its bounds
// and their log10 values. A default range spans one decade, from 1 to 10.
// Plain value; any thread.
namespace korr::gui::wx {

struct LogAxisRange
{
    double logMinimum = 0.0;
    double logSpan = 1.0; // log10(maximum) - log10(minimum)
    double minimum = 1.0;
    double maximum = 10.0;
};

} // namespace korr::gui::wx
