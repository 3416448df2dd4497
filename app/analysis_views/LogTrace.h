#pragma once
// lumo::LogTrace: one channel plotted in one lane of a log view. It keeps
// the channel's display settings (a LogTraceInfoConfig, kind 0) and one plot
// state per layer of the lane's layer set. A plot state asks the view
// thread for the channel's points over the view range and width only when
// one of its inputs changed, keeps the last complete result as a preview
// (stretched into the new range until the new result comes), turns points
// into pixel rows, finds the columns where the channel breaks its alarm
// limits and reports the extent of what it plotted. The trace also decides
// the channel's colour in each layer.
//
// The lane lives in the windows' library; the trace reaches it through
// ILogTraceHost, which the lane implements (tests use a fake).
//
// Threads: the main thread; the futures are the only shared objects.
#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogTraceInfoConfig.h"
#include "analysis/logs/AxisValue.h"
#include "app/analysis_views/LogViewAsync.h"
#include "app/analysis_views/TraceReduction.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/ColourHsv.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korr {
class Archive;
class ISettings;
} // namespace korr

namespace lumo {

class ChannelsModel;
class LogTrace;
class Palette;

// What a trace needs of the lane it is plotted in.
class ILogTraceHost
{
public:
    // The view's view thread; none stops all requests.
    virtual LogViewAsync* viewThread() const = 0;
    // The view context's layer set, or none.
    virtual Layers* layers() const = 0;
    // The view's channels model, or none.
    virtual ChannelsModel* channelsModel() const = 0;
    // The context's palette, or the process-wide default.
    virtual Palette& palette() const = 0;
    // The trace's position in the lane's list; -1 when not there.
    virtual int paletteIndexOf(const LogTrace* trace) const = 0;
    // The application's settings, or none (peak data then stays on).
    virtual const korr::ISettings* settings() const = 0;

protected:
    ~ILogTraceHost() = default;
};

// A pixel point of a layer: its column, its row (NaN for a gap) and whether
// it stands for one logged sample.
struct PlotPoint
{
    std::int32_t column = 0;
    double row = 0.0;
    bool sample = false;
};

// A column where the channel breaks its limits.
struct LimitColumn
{
    std::int32_t column = 0;
    bool sample = false;
    friend bool operator==(const LimitColumn&, const LimitColumn&) = default;
};

// A previous result kept to be drawn while a new request runs.
struct PlotPreview
{
    std::int32_t columns = 0;
    RangeVariant range;
    TracePoints points;
};

// Where preview columns land in `columns` over `range`: column x scale +
// offset. Nothing when the preview is empty, of another axis kind, or the
// new range is empty.
std::optional<std::pair<double, double>>
previewColumnMapping(const PlotPreview& preview, std::int32_t columns, const RangeVariant& range);

// The pixel points of a result for rows 0 to lastRow over [low, high],
// followed by the preview's points beyond the result's last column.
void plotPoints(const TracePoints& result, const PlotPreview& preview, int lastRow,
                std::int32_t columns, const RangeVariant& range, double low, double high,
                std::vector<PlotPoint>& out);

// The columns where a result breaks the limits; without a result, the
// preview's, a run of breaking preview points covering every column it
// spans. True when taken from a result.
bool limitColumnsOf(const TracePoints& result, const PlotPreview& preview, std::int32_t columns,
                    const RangeVariant& range, const std::optional<double>& alarmLow,
                    const std::optional<double>& alarmHigh, std::vector<LimitColumn>& out);

// The inputs that decide whether a plot state must ask again.
struct PlotInputs
{
    std::int32_t columns = 0;
    RangeVariant range;
    TimeValue timeOffset = 0;
    const LogChannel* channel = nullptr;
    korr::Uuid identity;
    std::uint32_t versions[4] = {0, 0, 0, 0};

    bool operator==(const PlotInputs& other) const;
};

// The plot state of one layer.
class LogTraceLayerPlot
{
public:
    LogTraceLayerPlot(LogViewAsync* viewThread, Layer* layer);
    ~LogTraceLayerPlot();
    LogTraceLayerPlot(const LogTraceLayerPlot&) = delete;
    LogTraceLayerPlot& operator=(const LogTraceLayerPlot&) = delete;

    // Asks for the channel's points when an input changed (see the class
    // comment); `usePeakData` goes with a new request.
    void refresh(const korr::String& channel, std::int32_t columns, const RangeVariant& range,
                 bool usePeakData);
    // Takes partial or final results of the request in flight.
    void fetch();
    bool isPending() const;
    // The pixel points for rows 0 to lastRow over [low, high]; whether the
    // layer's result is complete. Preview points fill the columns the
    // result does not reach yet.
    bool points(int lastRow, std::int32_t columns, const RangeVariant& range, double low,
                double high, std::vector<PlotPoint>& out);
    // The columns outside [alarmLow, alarmHigh] (unset bounds as NaN); true
    // when taken from a result, false from the preview or nothing.
    bool limitColumns(std::int32_t columns, const RangeVariant& range,
                      const std::optional<double>& alarmLow, const std::optional<double>& alarmHigh,
                      std::vector<LimitColumn>& out);
    // The extent of the current points; nothing without points.
    std::optional<std::pair<double, double>> plottedExtent();
    std::int32_t sampleCount() const { return points_.sampleCount; }
    Layer* layer() const { return layer_.get(); }

    // ---- As tests see it ----
    // Requests issued so far.
    int requestCount() const { return requests_; }
    const TracePoints& currentPoints() const { return points_; }
    const PlotPreview& preview() const { return preview_; }
    bool lastRequestUsedPeakData() const { return lastPeak_; }

private:
    void cancelFuture();

    LogViewAsync* viewThread_ = nullptr;
    korr::GuardedPtr<Layer> layer_;
    LogTraceFuturePtr future_;
    PlotInputs inputs_;
    bool hasInputs_ = false;
    TracePoints points_;
    PlotPreview preview_;
    int requests_ = 0;
    bool lastPeak_ = false;
};

class LogTrace : public korr::RefCountedGuardedObject
{
public:
    LogTrace() = default;
    ~LogTrace() override;

    // Stores the host, copies the config (kind 0), recomputes the range,
    // looks the channel's colour up and builds the plot states.
    void attach(ILogTraceHost* host, const LogTraceInfoConfig& config);
    // Copies the config, keeping the links, with kind 0.
    void setConfig(const LogTraceInfoConfig& config);
    const LogTraceInfoConfig& info() const { return info_; }
    LogTraceInfoConfig& info() { return info_; }
    const korr::String& channel() const { return info_.channel; }
    // A renamed channel.
    void setChannel(const korr::String& name) { info_.channel = name; }
    // The host is going away.
    void detach();

    // The name's effective view range from the channels model into the
    // channel range (swapped when inverted); the effective range becomes
    // the channel range with auto range, else the user range. Without a
    // channels model the stored values stay.
    void updateRange();
    std::pair<double, double> range();
    // The name's colour and its use flag from the channels model (false
    // without one).
    void lookupChannel();
    // One plot state per layer of the host's layer set (one without a set).
    void updateLayers();

    // Every plot state refreshes its request.
    void request(std::int32_t columns, const RangeVariant& range);
    bool points(std::size_t layer, int lastRow, std::int32_t columns, const RangeVariant& range,
                double low, double high, std::vector<PlotPoint>& out);
    // The first layer's limit columns when the name has a valid alarm pair.
    bool limitColumns(std::int32_t columns, const RangeVariant& range,
                      std::vector<LimitColumn>& out);
    // Whether every layer is complete; the union of their extents.
    bool plottedExtent(std::optional<std::pair<double, double>>& extent);
    bool isPending() const;
    std::int32_t sampleCount(std::size_t layer) const;
    int paletteIndex() const;
    std::size_t layerCount() const { return plots_.size(); }
    LogTraceLayerPlot* plot(std::size_t layer) const
    {
        return layer < plots_.size() ? plots_[layer].get() : nullptr;
    }

    // The colour of the trace in a layer: the channel colour when the name
    // uses it; else the user colour with colour override; else the layer's
    // palette colour for the trace's position (the palette's without a
    // layer set). Other layers take the layer's variant of that colour.
    ColourWord colour(std::size_t layer) const;

    // The trace's attributes, "channel" to "axis_column".
    void serialize(korr::Archive& archive);

private:
    ILogTraceHost* host_ = nullptr;
    LogTraceInfoConfig info_;
    std::vector<std::unique_ptr<LogTraceLayerPlot>> plots_;
};

using LogTracePtr = korr::RCPtr<LogTrace>;

// The attributes of a trace in the order it stores them; non-finite numbers
// read as their defaults and the axis column as -1 outside -1 to 99.
void serializeTraceConfig(korr::Archive& archive, LogTraceInfoConfig& config);

// Whether a value breaks an alarm pair (an unset bound breaks nothing).
bool breaksLimits(double value, const std::optional<double>& low,
                  const std::optional<double>& high);

// Whether peak data may be used: the setting "Logs/enablePeakData", on when
// it is absent or there are no settings.
bool peakDataEnabled(const korr::ISettings* settings);

} // namespace lumo
