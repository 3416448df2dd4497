/*
 * Turns the results of view thread requests into pixel points, limit columns and value extents,
 * with one plot state per layer. request() comes first and issues new work only where inputs
 * changed; the reading calls then poll the future through fetch() before they use points_. A
 * finished result moves to preview_ when inputs change and is mapped into the new range to fill
 * what the new result lacks. Plot states are built by updateLayers(), so a changed layer set needs
 * that call again. Ranges, colours and alarm limits come through the host, with fallbacks when it
 * or its model is null.
 */
#include "app/analysis_views/LogTrace.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/Palette.h"
#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/LogViewMath.h"
#include "core/foundation/archive/Archive.h"
#include "core/runtime/settings/Settings.h"

#include <algorithm>
#include <cmath>

namespace lumo {

namespace lvtrace {

// A length or a difference on the axis in one unit: nanoseconds for time,
// metres for distance.
double axisSpan(const AxisValue& a, const AxisValue& b)
{
    // Both values must be of the same kind, since the kind of the first decides what is read from
    // both. Times are subtracted before the conversion to double, which keeps small differences
    // between large timestamps exact.
    if (a.isTime())
        return static_cast<double>(std::get<TimeValue>(a) - std::get<TimeValue>(b));
    return std::get<double>(a) - std::get<double>(b);
}

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace lvtrace
using namespace lvtrace;

bool PlotInputs::operator==(const PlotInputs& other) const
{
    // The pointer alone would miss a channel that changed in place or a new one at a reused
    // address; identity and versions catch these.
    return columns == other.columns && range == other.range && timeOffset == other.timeOffset &&
           channel == other.channel && identity == other.identity &&
           std::equal(std::begin(versions), std::end(versions), std::begin(other.versions));
}

bool breaksLimits(double value, const std::optional<double>& low, const std::optional<double>& high)
{
    // A gap breaks no limit, and neither does a value equal to a bound: with 10 to 90, 90 passes
    // and 90.1 breaks.
    if (std::isnan(value))
        return false;
    return (low && value < *low) || (high && value > *high);
}

bool peakDataEnabled(const korr::ISettings* settings)
{
    if (!settings)
        return true;
    const korr::Variant value =
        settings->value(korr::String("Logs/enablePeakData"), korr::Variant(true));
    bool ok = false;
    const bool on = value.toBool(&ok);
    // A stored value that does not convert to a bool counts as on, like an absent one.
    return ok ? on : true;
}

// ---- Plot state ---------------------------------------------------------

LogTraceLayerPlot::LogTraceLayerPlot(LogViewAsync* viewThread, Layer* layer)
    : viewThread_(viewThread), layer_(layer)
{}

LogTraceLayerPlot::~LogTraceLayerPlot()
{
    cancelFuture();
}

void LogTraceLayerPlot::cancelFuture()
{
    // The handle is dropped together with the cancel, so a later fetch() cannot take points from
    // an abandoned request.
    if (future_)
        future_->cancel();
    future_ = LogTraceFuturePtr();
}

void LogTraceLayerPlot::refresh(const korr::String& name, std::int32_t columns,
                                const RangeVariant& range, bool usePeakData)
{
    // The early returns here leave inputs, points and a running request as they were; the null
    // layer that updateLayers() passes without a layer set ends here too.
    Layer* layer = layer_.get();
    if (!layer || !layer->isLoaded())
        return;
    LogFile* file = layer->logFile();
    if (!file)
        return;
    const LogChannelPtr channel = file->findChannel(name);

    // Without a channel the last three members keep their defaults, so a channel that appears or
    // vanishes counts as a change. The peak data flag is not an input: switching it takes effect
    // with the next request.
    PlotInputs inputs;
    inputs.columns = columns;
    inputs.range = range;
    inputs.timeOffset = layer->timeOffset();
    if (channel) {
        inputs.channel = channel.get();
        inputs.identity = channel->descriptionIdentity();
        inputs.versions[0] = static_cast<std::uint32_t>(channel->descriptionVersion());
        inputs.versions[1] = static_cast<std::uint32_t>(channel->peakDataVersion());
        inputs.versions[2] = static_cast<std::uint32_t>(channel->compiledVersion());
        inputs.versions[3] = static_cast<std::uint32_t>(channel->sampleCount());
    }
    // hasInputs_ lets the first call through even if its inputs happen to equal the default ones.
    if (hasInputs_ && inputs == inputs_)
        return;

    // A future still held means points_ may be partial, so the older preview stays. The saved
    // columns and range must be those the points were made for, hence this runs before inputs_ is
    // overwritten.
    if (!future_ && !points_.points.empty()) {
        preview_.columns = inputs_.columns;
        preview_.range = inputs_.range;
        std::swap(preview_.points, points_);
    }
    inputs_ = inputs;
    hasInputs_ = true;
    // After the swap points_ holds the old preview, which must not pass for a result of the new
    // inputs.
    points_ = TracePoints();

    // The inputs are already stored, so this case is not repeated on each call; the preview stays
    // available for drawing.
    if (!channel || !viewThread_) {
        cancelFuture();
        return;
    }
    TraceRequest request;
    request.columnCount = columns;
    request.viewRange = range;
    request.layerTimeOffset = inputs.timeOffset;
    request.channel = channel;
    request.log = LogFilePtr(file);
    request.usePeakData = usePeakData;
    lastPeak_ = usePeakData;
    // Cancelling first keeps at most one request held per plot state.
    cancelFuture();
    future_ = viewThread_->requestTrace(request);
    ++requests_;
}

void LogTraceLayerPlot::fetch()
{
    if (!future_ || !viewThread_)
        return;
    if (!future_->isDone()) {
        // The future is kept while it runs, so the next call polls it again.
        viewThread_->partialResult(future_, points_);
        return;
    }
    viewThread_->takeResult(future_, points_);
    // An empty future_ is what marks points_ as complete; refresh() relies on it when it picks a
    // preview.
    future_ = LogTraceFuturePtr();
}

bool LogTraceLayerPlot::isPending() const
{
    return future_ && !future_->isDone();
}

std::optional<std::pair<double, double>>
previewColumnMapping(const PlotPreview& preview, std::int32_t columns, const RangeVariant& range)
{
    // The column check guards the divisions below, and the kind check keeps axisSpan() from mixing
    // times with distances.
    if (preview.points.points.empty() || preview.columns <= 0 ||
        preview.range.kind() != range.kind())
        return std::nullopt;
    // With equal ranges only the width matters, so 400 columns shown in 800 give scale 2 and
    // offset 0. This also serves an empty range, which could not be divided by.
    if (preview.range == range)
        return std::pair{static_cast<double>(columns) / preview.columns, 0.0};
    const double length = axisSpan(range.end(), range.start());
    if (!(length != 0.0))
        return std::nullopt;
    const double previewLength = axisSpan(preview.range.end(), preview.range.start());
    // Example: a preview of 0 to 10 s in 100 columns shown as 5 to 10 s in 100 columns gets scale
    // 2 and offset -100, so its column 75 (7.5 s) lands at 50, the middle.
    const double scale = previewLength / length * columns / preview.columns;
    const double offset = axisSpan(preview.range.start(), range.start()) / length * columns;
    return std::pair{scale, offset};
}

void plotPoints(const TracePoints& result, const PlotPreview& preview, int lastRow,
                std::int32_t columns, const RangeVariant& range, double low, double high,
                std::vector<PlotPoint>& out)
{
    out.clear();
    const ValueWindow window{low, high};
    std::int32_t last = -1;
    for (const TracePoint& point : result.points) {
        const auto column = static_cast<std::int32_t>(point.column());
        // Rows 0 to lastRow make lastRow + 1 rows, which is the height valueRow() takes.
        out.push_back({column, valueRow(point.value, window, lastRow + 1), point.singleSample()});
        last = std::max(last, column);
    }
    // A result point at or past the right edge leaves no room for the preview.
    if (last >= columns)
        return;
    const auto mapping = previewColumnMapping(preview, columns, range);
    if (!mapping)
        return;
    for (const TracePoint& point : preview.points.points) {
        const double mapped = point.column() * mapping->first + mapping->second;
        // Stopping here relies on preview points being in ascending column order.
        if (mapped >= columns)
            break;
        // Preview points at or left of the result's last column are dropped, so old values do not
        // overdraw new ones.
        if (mapped > last)
            out.push_back({static_cast<std::int32_t>(mapped),
                           valueRow(point.value, window, lastRow + 1), point.singleSample()});
    }
}

bool limitColumnsOf(const TracePoints& result, const PlotPreview& preview, std::int32_t columns,
                    const RangeVariant& range, const std::optional<double>& low,
                    const std::optional<double>& high, std::vector<LimitColumn>& out)
{
    out.clear();
    // Unlike in plotPoints(), even a partial result replaces the preview entirely here.
    if (!result.points.empty()) {
        std::int64_t last = -1;
        for (const TracePoint& point : result.points) {
            const auto column = static_cast<std::int32_t>(point.column());
            // Several points may share a column; it is reported once, with the sample flag of its
            // first breaking point.
            if (column > last && breaksLimits(point.value, low, high)) {
                out.push_back({column, point.singleSample()});
                last = column;
            }
        }
        return true;
    }
    const auto mapping = previewColumnMapping(preview, columns, range);
    if (!mapping)
        return false;
    std::int64_t last = -1;
    // Starting at -2 makes lastIndex + 1 differ from index 0. With -1 the first point would look
    // like the continuation of a run and fill all columns left of it.
    std::size_t lastIndex = static_cast<std::size_t>(-2);
    const auto& points = preview.points.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double mapped = points[i].column() * mapping->first + mapping->second;
        if (mapped >= columns)
            break;
        if (mapped < 0)
            continue;
        const auto column = static_cast<std::int32_t>(mapped);
        if (column <= last || !breaksLimits(points[i].value, low, high))
            continue;
        // Stretching pulls neighbouring points apart: two consecutive breaking points at columns
        // 10 and 11 land at 30 and 33 with scale 3, and 31 and 32 are filled in so that the run
        // stays closed.
        if (lastIndex + 1 == i)
            for (std::int64_t c = last + 1; c < column; ++c)
                out.push_back({static_cast<std::int32_t>(c), false});
        out.push_back({column, points[i].singleSample()});
        last = column;
        lastIndex = i;
    }
    return false;
}

bool LogTraceLayerPlot::points(int lastRow, std::int32_t columns, const RangeVariant& range,
                               double low, double high, std::vector<PlotPoint>& out)
{
    fetch();
    // Also true when no request was made, for instance when the layer's log lacks the channel.
    const bool complete = !future_ || future_->isDone();
    // Only the preview is mapped through columns and range; points_ keeps the columns it was
    // requested with, so callers pass the same values as in the last refresh().
    plotPoints(points_, preview_, lastRow, columns, range, low, high, out);
    return complete;
}

bool LogTraceLayerPlot::limitColumns(std::int32_t columns, const RangeVariant& range,
                                     const std::optional<double>& low,
                                     const std::optional<double>& high,
                                     std::vector<LimitColumn>& out)
{
    fetch();
    return limitColumnsOf(points_, preview_, columns, range, low, high, out);
}

std::optional<std::pair<double, double>> LogTraceLayerPlot::plottedExtent()
{
    fetch();
    std::optional<std::pair<double, double>> extent;
    // The preview is left out, so the extent is that of the current result only and may still grow
    // while a request is pending.
    for (const TracePoint& point : points_.points) {
        if (std::isnan(point.value))
            continue;
        if (!extent)
            extent = std::pair{point.value, point.value};
        extent->first = std::min(extent->first, point.value);
        extent->second = std::max(extent->second, point.value);
    }
    return extent;
}

// ---- Trace --------------------------------------------------------------

LogTrace::~LogTrace() = default;

void LogTrace::attach(ILogTraceHost* host, const LogTraceInfoConfig& config)
{
    // The order matters: the range and colour lookups need both the host and the channel name from
    // the config, and the plot states take the host's view thread.
    host_ = host;
    setConfig(config);
    updateRange();
    lookupChannel();
    updateLayers();
}

void LogTrace::detach()
{
    // Destroying the plot states cancels their requests, which has to happen while the view thread
    // they point to is still there.
    plots_.clear();
    host_ = nullptr;
}

void LogTrace::setConfig(const LogTraceInfoConfig& config)
{
    // Links that are already set survive the copy; an empty one is taken from the new config.
    const auto lane = info_.lane;
    const auto laneRef = info_.laneRef;
    info_ = config;
    info_.isLane = 0;
    if (lane)
        info_.lane = lane;
    if (laneRef)
        info_.laneRef = laneRef;
}

void LogTrace::updateRange()
{
    ChannelsModel* model = host_ ? host_->channelsModel() : nullptr;
    if (model) {
        const ChannelLimits& view = model->settings(info_.channel).effectiveView;
        // Each bound falls back on its own: a view minimum of 5 without a maximum, over a stored 0
        // to 100, gives 5 to 100. Such a mix can be inverted, as with a minimum of 120 over a
        // stored maximum of 100, and is then swapped to 100 to 120.
        double lo = view.minimum.set ? view.minimum.value : info_.channelMinimum;
        double hi = view.maximum.set ? view.maximum.value : info_.channelMaximum;
        if (lo > hi)
            std::swap(lo, hi);
        info_.channelMinimum = lo;
        info_.channelMaximum = hi;
    }
    if (info_.autoRange) {
        info_.minimum = info_.channelMinimum;
        info_.maximum = info_.channelMaximum;
    } else {
        info_.minimum = info_.userMinimum;
        info_.maximum = info_.userMaximum;
    }
}

std::pair<double, double> LogTrace::range()
{
    // Recomputed on every call, so changes in the channels model show without a notification.
    updateRange();
    return {info_.minimum, info_.maximum};
}

void LogTrace::lookupChannel()
{
    ChannelsModel* model = host_ ? host_->channelsModel() : nullptr;
    if (!model) {
        // The stored channel colour stays but is switched off, so colour() goes on to the user or
        // palette colour.
        info_.useChannelColour = 0;
        return;
    }
    const auto [colour, use] = model->colour(info_.channel);
    info_.channelColour.setColour(colour.value());
    info_.useChannelColour = use ? 1 : 0;
}

void LogTrace::updateLayers()
{
    // Rebuilding drops points and previews and cancels running requests, so nothing is plotted
    // until the next request().
    plots_.clear();
    if (!host_)
        return;
    Layers* layers = host_->layers();
    if (!layers || layers->count() == 0) {
        // A plot state without a layer keeps index 0 valid; its refresh() returns at once, so it
        // yields no points.
        plots_.push_back(std::make_unique<LogTraceLayerPlot>(host_->viewThread(), nullptr));
        return;
    }
    for (std::size_t i = 0; i < layers->count(); ++i)
        plots_.push_back(
            std::make_unique<LogTraceLayerPlot>(host_->viewThread(), layers->layer(i)));
}

void LogTrace::request(std::int32_t columns, const RangeVariant& range)
{
    // Read once so that all layers of this call use the same setting.
    const bool peak = peakDataEnabled(host_ ? host_->settings() : nullptr);
    for (auto& plot : plots_)
        plot->refresh(info_.channel, columns, range, peak);
}

bool LogTrace::points(std::size_t layer, int lastRow, std::int32_t columns,
                      const RangeVariant& range, double low, double high,
                      std::vector<PlotPoint>& out)
{
    out.clear();
    if (layer >= plots_.size())
        return false;
    return plots_[layer]->points(lastRow, columns, range, low, high, out);
}

bool LogTrace::limitColumns(std::int32_t columns, const RangeVariant& range,
                            std::vector<LimitColumn>& out)
{
    out.clear();
    ChannelsModel* model = host_ ? host_->channelsModel() : nullptr;
    if (!model || plots_.empty())
        return false;
    const ChannelLimits& alarm = model->settings(info_.channel).alarm;
    if (!alarm.minimum.set && !alarm.maximum.set)
        return false;
    // A bound that is not set stays empty and breaks nothing, which allows one-sided alarms.
    std::optional<double> low;
    std::optional<double> high;
    if (alarm.minimum.set)
        low = alarm.minimum.value;
    if (alarm.maximum.set)
        high = alarm.maximum.value;
    return plots_.front()->limitColumns(columns, range, low, high, out);
}

bool LogTrace::plottedExtent(std::optional<std::pair<double, double>>& extent)
{
    bool complete = true;
    // The extent is widened, not reset, so a caller can pass the same one through several traces.
    // The loop does not stop at a pending layer, because each plot state has to fetch and add its
    // part.
    for (auto& plot : plots_) {
        if (const auto e = plot->plottedExtent()) {
            if (!extent)
                extent = e;
            extent->first = std::min(extent->first, e->first);
            extent->second = std::max(extent->second, e->second);
        }
        if (plot->isPending())
            complete = false;
    }
    return complete;
}

bool LogTrace::isPending() const
{
    return std::any_of(plots_.begin(), plots_.end(), [](const auto& p) { return p->isPending(); });
}

std::int32_t LogTrace::sampleCount(std::size_t layer) const
{
    return layer < plots_.size() ? plots_[layer]->sampleCount() : 0;
}

int LogTrace::paletteIndex() const
{
    return host_ ? host_->paletteIndexOf(this) : -1;
}

ColourWord LogTrace::colour(std::size_t layer) const
{
    // The channel colour wins over the user's override; without either, base stays empty and the
    // palette decides.
    std::optional<ColourWord> base;
    if (info_.useChannelColour)
        base = korr::gui::wx::colourWord(info_.channelColour.value());
    else if (info_.colourOverride)
        base = korr::gui::wx::colourWord(info_.userColour.value());
    // A trace that is not in the lane's list reports -1 and takes the first palette position
    // instead.
    const int p = std::max(0, paletteIndex());
    const auto n = static_cast<std::int32_t>(layer);
    Layers* layers = host_ ? host_->layers() : nullptr;
    // The palette is only reachable through the host, so this return has to come before it is
    // used.
    if (!host_)
        return base.value_or(korr::gui::wx::kOpaqueBlack);
    Palette& palette = host_->palette();
    // The first layer shows the chosen colour unchanged; further layers derive theirs from it
    // through their display settings.
    if (layer == 0 && base)
        return *base;
    if (layers) {
        LayerDisplaySettings& settings = layers->displaySettings(n);
        if (base)
            return settings.drawColour(*base, p, n, palette);
        return settings.displayColour(p, n, palette);
    }
    return palette.colourWord(p, n);
}

void serializeTraceConfig(korr::Archive& archive, LogTraceInfoConfig& c)
{
    const LogTraceInfoConfig defaults;
    // The flags are bytes in the config but bools in the archive; going through a local also turns
    // any nonzero byte into 1.
    const auto flag = [&](const wchar_t* name, std::uint8_t& value) {
        bool b = value != 0;
        korr::transferAttribute(archive, name, b);
        value = b ? 1 : 0;
    };
    const auto number = [&](const wchar_t* name, double& value, double fallback) {
        korr::transferAttribute(archive, name, value);
        // Only loading replaces a non-finite number, so saving does not alter the config.
        if (archive.loading())
            value = finiteOr(value, fallback);
    };
    korr::transferAttribute(archive, L"channel", c.channel);
    number(L"minimum", c.minimum, defaults.minimum);
    number(L"maximum", c.maximum, defaults.maximum);
    flag(L"draw_alarms", c.limits);
    flag(L"draw_alarm_bounds", c.limitBounds);
    flag(L"auto_minmax", c.autoRange);
    number(L"user_minimum", c.userMinimum, defaults.userMinimum);
    number(L"user_maximum", c.userMaximum, defaults.userMaximum);
    number(L"percent_mul", c.axisHeight, defaults.axisHeight);
    number(L"percent_offset", c.axisOffset, defaults.axisOffset);
    flag(L"colour_override", c.colourOverride);
    korr::String colourText;
    if (!archive.loading())
        colourText = c.userColour.qualifiedName();
    // The colour travels as text and is parsed only if the transfer succeeded, so userColour
    // otherwise keeps its value.
    if (korr::transferAttribute(archive, L"user_colour", colourText) && archive.loading())
        c.userColour.parse(colourText);
    flag(L"draw_axis", c.drawAxis);
    flag(L"draw_hlines", c.chartLines);
    // The local lets the range check run before the field is written: 99 is kept, 100 becomes -1.
    std::int32_t column = c.axisColumn;
    korr::transferAttribute(archive, L"axis_column", column);
    if (archive.loading())
        c.axisColumn = column >= -1 && column <= 99 ? column : -1;
}

void LogTrace::serialize(korr::Archive& archive)
{
    serializeTraceConfig(archive, info_);
    // Loading can bring another channel name, so the colour is looked up again. The plot states
    // are kept and find the channel by its new name at the next request().
    if (archive.loading()) {
        info_.isLane = 0;
        lookupChannel();
    }
}

} // namespace lumo
