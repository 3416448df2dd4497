#pragma once
// lumo::LogMapBuilder: fills the sites of a log map from a log, for the log
// map builder's dialog and anything else that bins a log onto breakpoints
// without windows.
//
// Binning: the samples are those the log map accumulator takes (and the XY
// plot of the dialog shows): each value sample, read with X, Y and the
// filters at its time less the latency, is spread over the four sites
// around its operating point by its bilinear shares, each share weighted by
// the time the sample stands for (up to the next value sample); a site
// keeps the weighted average of its values, optionally over a window of
// the latest weight. That is the live automapping's weighting in spirit
// (a site weighs what dwelt near it, by closeness and by time) without its
// site-accuracy cut-off, which a log replayed at its own rate does not need.
//
// Weights: a log map cell's weight counts readings, so the accumulated time
// (ms) is given in sample intervals of the value channel (its period, else
// the mean spacing of its samples): a regularly logged sample that lands on
// one site adds 1 there, one between sites adds its shares. A value channel
// of fewer than two samples keeps the weight in ms.
//
// Use: setUp with the options and a data source, setBreakpoints, run over
// a time range (ns; raises korr::Exception with the accumulator's message
// when the axes or channels do not do), then values() and weights(), one
// per site at y × x count + x. Values are in the value channel's units.
//
// A single thread uses one builder.
#include "app/analysis_views/LogMapAccumulator.h"

#include <memory>
#include <vector>

namespace lumo {

// The options held to what the accumulation can use: a latency, window or
// hold that is not a finite number counts as 0, a negative window or hold
// as 0 (a negative window would turn the weights negative), a latency
// beyond ±1e9 ms is held there; value and filter ranges stay as given. The
// builder applies it to the options it is set up with; the dialog to the
// options it shows and to those a layout hands it.
LogMapBuilderOptions clampedBuilderOptions(const LogMapBuilderOptions& options);

class LogMapBuilder
{
public:
    LogMapBuilder();
    ~LogMapBuilder();
    LogMapBuilder(const LogMapBuilder&) = delete;
    LogMapBuilder& operator=(const LogMapBuilder&) = delete;

    void setUp(const LogMapBuilderOptions& options, const LogDataSource& source);
    // The same with the channels found by `find` (null for none).
    void setUp(const LogMapBuilderOptions& options,
               const std::function<LogChannelPtr(const ChannelName&)>& find);
    void setBreakpoints(std::vector<double> x, std::vector<double> y);
    // Bins the samples of [start, end) (ns).
    void run(TimeValue start = 0, TimeValue end = LogMapAccumulator::kNoEnd);

    std::size_t xCount() const { return xCount_; }
    std::size_t yCount() const { return yCount_; }
    const std::vector<double>& values() const { return values_; }
    const std::vector<double>& weights() const { return weights_; }
    // The value channel's sample interval in ms (0 when it has none): the
    // unit of the weights.
    double readingMs() const { return readingMs_; }

private:
    LogMapAccumulator accumulator_;
    LogChannelPtr value_;
    std::vector<double> x_;
    std::vector<double> y_;
    std::size_t xCount_ = 0;
    std::size_t yCount_ = 0;
    std::vector<double> values_;
    std::vector<double> weights_;
    double readingMs_ = 0.0;
};

} // namespace lumo
