/*
 * Draws one log channel against another as markers or a density image, with an optional regression
 * line, on a worker thread. requestPlot stores a resolved request, run copies it to work_, and
 * compute renders it layer by layer and publishes the pixels together with a sample time per cell,
 * which image and timeAt then read. The request, the published data and the wish for a partial
 * image are shared under mutex_, while the canvas, the counts and the sums belong to the running
 * computation. A new request raises pending_, which the loops poll to abandon the image in
 * progress.
 */
#include "app/analysis_views/XYPlotThread.h"

#include "app/analysis_views/LogContextImpl.h"

#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFileAccessException.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/TaskProgress.h"
#include "app/analysis_views/SampleFollower.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/AggCanvas.h"

#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_path_storage.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace lumo {

namespace {

constexpr std::uint32_t kPlotReaderBlock = 8192;
constexpr double kPlotNaN = std::numeric_limits<double>::quiet_NaN();

// The steady clock does not jump when the system time is changed, so differences between two calls
// are real elapsed time.
std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reverses packColour: 0x80FF0010 gives red 0x10, green 0, blue 0xFF and alpha 0x80.
agg::rgba8 unpack(PackedColour c)
{
    return agg::rgba8(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, c >> 24);
}

// The colour table's index of a value within [lo, hi]; a value that is not
// finite takes index 0.
int colourIndex(double v, double lo, double hi)
{
    // For a range of 0 to 10 the value 5 gives 128, and the value 10 gives 256, which the clamp
    // brings down to the last index, 255. An empty range divides by zero: a value above it becomes
    // positive infinity and takes 255, a value equal to it becomes NaN and takes 0.
    const double f = (v - lo) / (hi - lo) * 256.0;
    if (!std::isfinite(f))
        return f == std::numeric_limits<double>::infinity() ? 255 : 0;
    return int(std::clamp(f, 0.0, 255.0));
}

// Adds both offsets of the layer's alignment: a plot time of 5 with a lap start of 100 and a time
// offset of 2 is sample time 107.
TimeValue toSampleTime(TimeValue t, const LayerAlignment& a)
{
    return t + a.lapStart + a.timeOffset;
}

// Where the points of the density image land: the scales, the image and
// the reach around it that is looked at, the time range.
struct DensityFrame
{
    double x0, y0, sx, sy, top, reach;
    int width, height;
    TimeValue from, to;
};

// The density points of a chunk of samples: the cell (row-major) and time
// of each one in [from, to) whose X and Y are numbers and whose cell lies
// in the image, in order, into `cells` and `cellTimes`; `found` their
// number. `end` is set at the first time at or past `to`. Answers the
// index after the last sample looked at (the number of samples in the time
// range, those before `from` left out, is `looked`).
std::size_t densityCells(const DensityFrame& f, const double* __restrict xs,
                         const double* __restrict ys, const TimeValue* __restrict ts, std::size_t n,
                         std::uint32_t* __restrict cells, TimeValue* __restrict cellTimes,
                         std::size_t& found, std::size_t& looked, bool& end)
{
    // The frame's fields are copied to locals so that the loop works on plain values.
    const double x0 = f.x0, y0 = f.y0, sx = f.sx, sy = f.sy, top = f.top;
    const int W = f.width;
    // px > -reach, px < width + reach and the cell's column below the
    // width; the same for py and the height.
    const double low = 0.5 - f.reach;
    // The smaller bound covers both conditions at once, the reach around the image and the cell
    // lying inside it.
    const double right = std::min(double(f.width), double(f.width) + f.reach + 0.5);
    const double bottom = std::min(double(f.height), double(f.height) + f.reach + 0.5);
    const TimeValue from = f.from, to = f.to;
    std::size_t out = 0, seen = 0, k = 0;
    for (; k < n; ++k) {
        const TimeValue t = ts[k];
        // Skipping here and stopping at `to` relies on times in ascending order, as later samples
        // are not looked at once `to` is reached.
        if (t < from)
            continue;
        if (t >= to) {
            end = true;
            break;
        }
        ++seen;
        // The point (px, py) within the reach around the image and its
        // rounded cell in the image, compared on u = px + 0.5 and
        // v = py + 0.5 alone: a NaN or an infinity fails the comparisons.
        const double u = (xs[k] - x0) * sx + 0.5;
        // Image rows grow downwards while Y grows upwards, so the scaled Y is taken from the
        // bottom row.
        const double v = top - (ys[k] - y0) * sy + 0.5;
        if (u >= 0.0 && u > low && u < right && v >= 0.0 && v > low && v < bottom) {
            // The bounds test has already shown u and v to be finite and not negative, so the
            // truncation is well defined. In an image 100 wide, u = 2.7 and v = 1.2 give row 1,
            // column 2 and thus cell 102.
            cells[out] = std::uint32_t(std::size_t(int(v)) * std::size_t(W) + std::size_t(int(u)));
            cellTimes[out] = t;
            ++out;
        }
    }
    found = out;
    looked = seen;
    // After a stop at `to`, k is the index of the sample that caused it, so the last sample in
    // range is at k - 1.
    return k;
}

} // namespace

// A position outside the image gives 0, which is fully transparent black. The pixels are rows of
// four bytes without padding, in the order red, green, blue, alpha.
std::uint32_t XYPlotImage::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return packColour(p[0], p[1], p[2], p[3]);
}

// Builds the triangular weights of one blur direction. A radius of 3 gives 5 taps: 1/3, 2/3, 1,
// 2/3, 1/3. The weights are not normalised to a sum of 1, as finishDensity divides by the largest
// blurred value anyway.
std::vector<float> densityKernel(double radius)
{
    std::vector<float> kernel;
    radius = std::min(radius, kXYPlotMaxBlur);
    // The negated comparison also catches a NaN radius, which would otherwise reach the conversion
    // to int.
    if (!(radius > 0.0))
        return kernel;
    // A radius below 1 gives no taps and so an empty kernel.
    const int n = std::max(0, int(2.0 * radius - 1.0));
    const int h = n / 2;
    for (int k = 0; k < n; ++k)
        kernel.push_back(float(1.0 - double(std::abs(h - k)) / double(h + 1)));
    return kernel;
}

XYPlotThread::XYPlotThread() : canvas_(std::make_unique<korr::gui::wx::AggCanvas>()) {}

XYPlotThread::~XYPlotThread()
{
    // The worker uses the members of this object, so it has to end before they are destroyed.
    stop();
}

// Resolves names to channels on the calling thread, so that the worker starts from a
// self-contained copy. Without a loaded current layer nothing is stored and an earlier request
// stays as it is; this holds for per-layer plots too. A request not yet taken by the worker is
// replaced by the new one.
void XYPlotThread::requestPlot(const XYPlotSettings& settings, LogContextImpl& context)
{
    Layer* layer = context.currentLayer();
    if (!layer || !layer->isLoaded())
        return;
    LogDataSourcePtr source = layer->dataSource();
    if (!source)
        return;
    const auto find = [&](const ChannelName& name) {
        return name.empty() ? LogChannelPtr() : source->channelByName(name);
    };
    XYPlotSettings copy = settings;
    copy.xChannel = find(settings.xAxis.name);
    copy.yChannel = find(settings.yAxis.name);
    copy.valueChannel = find(settings.valueAxis.name);
    copy.dataSource = source;
    // The size and blur limits bound the work per point and per cell, whatever the panel passes
    // in.
    copy.markerSize = std::clamp(copy.markerSize, 0.0, kXYPlotMaxMarkerSize);
    copy.densityBlur = std::min(copy.densityBlur, kXYPlotMaxBlur);
    copy.layers.clear();
    if (settings.perLayer) {
        Layers& layers = context.layers();
        for (std::size_t i = 0; i < layers.count(); ++i) {
            Layer* l = layers.layer(i);
            if (!l)
                continue;
            XYPlotLayer entry;
            // A layer that is not loaded keeps its entry without a data source. plotLayer then
            // finds no channels for it and draws nothing, while the progress still counts its
            // passes.
            entry.dataSource = l->isLoaded() ? l->dataSource() : LogDataSourcePtr();
            // The worker reads the alignment from this copy, so later changes to the context's
            // layer do not reach a running plot.
            entry.layer = l->copy();
            const auto c = layers.layerColour(std::int32_t(i)).value();
            entry.colour = packColour(c.red, c.green, c.blue, c.alpha);
            copy.layers.push_back(std::move(entry));
        }
    }
    {
        std::lock_guard lock(mutex_);
        // The size asked for is kept apart from the request, so image and timeAt can reject a
        // published image of another size after the worker has taken the request.
        requestedWidth_ = settings.width;
        requestedHeight_ = settings.height;
        request_ = std::move(copy);
        // Set under the mutex together with the request, so the worker cannot see the flag without
        // the settings that belong to it. It also makes a running computation stop.
        pending_.store(true, std::memory_order_release);
    }
    // The request is already stored at this point, so a thread started here finds it on its first
    // turn without a wake-up.
    if (isRunning())
        wake_.notify_all();
    else
        start();
}

// Withdraws a request that has not been taken yet and wakes the worker, whose wait ends once
// isRunning() is false.
void XYPlotThread::requestStop()
{
    {
        std::lock_guard lock(mutex_);
        pending_.store(false, std::memory_order_release);
    }
    wake_.notify_all();
}

// Takes one request at a time: waits, copies it to work_ under the lock, then computes with the
// lock released so that the panel can post and read meanwhile. Requests that arrive during a
// computation collapse into the latest one.
void XYPlotThread::run()
{
    while (isRunning()) {
        std::unique_lock lock(mutex_);
        // The wait checks its condition again after each wake-up, so a spurious one does not lead
        // to a computation.
        if (!pending_.load(std::memory_order_acquire))
            wake_.wait(lock, [&] { return pending_.load() || !isRunning(); });
        if (!isRunning())
            return;
        bool taken = false;
        if (pending_.load(std::memory_order_acquire)) {
            work_ = request_;
            // The stored request lets go of the data source and layers, leaving work_ to hold them
            // for the time of the computation.
            request_.dataSource = nullptr;
            request_.layers.clear();
            // Raised before the lock is released, so image() sees the computation as under way and
            // registers a wish for a partial image.
            busy_.store(true, std::memory_order_release);
            taken = true;
        }
        // From here on a raised flag means a newer request, which is how the drawing loops read
        // it.
        pending_.store(false, std::memory_order_release);
        lock.unlock();
        if (!taken)
            continue;
        try {
            // An access error in the log ends this computation without a final publish, and the
            // loop goes on to wait for the next request.
            compute();
        } catch (const LogFileAccessException&) {
        }
        busy_.store(false, std::memory_order_release);
        // References to the logs are dropped between computations, so an idle worker does not keep
        // them alive through work_.
        work_.layers.clear();
        work_.dataSource = nullptr;
        work_.xChannel = work_.yChannel = work_.valueChannel = nullptr;
        // Counts abandoned and failed computations as well as completed ones.
        computations_.fetch_add(1, std::memory_order_acq_rel);
    }
}

// Runs one whole computation: sets up the progress display, renders and publishes. The publish
// also follows an abandoned render, so a partly drawn image can come out before the newer request
// is taken.
void XYPlotThread::compute()
{
    TaskProgressScope progress(korr::String(korr::translate("XY Plot")));
    TaskProgressScope* const previous = progress_;
    progress_ = &progress;
    // progress lives on this stack frame, so progress_ must be put back before the function is
    // left. The destructor does it on an exception from render as well.
    struct Restore
    {
        TaskProgressScope*& current;
        TaskProgressScope* previous;
        ~Restore() { current = previous; }
    } restore{progress_, previous};
    progress.setProgress(0.0);
    if (progressObserver)
        progressObserver(0.0);
    // Counting starts here, so the first partial image comes more than two seconds into the
    // computation at the earliest.
    lastPartial_ = clock ? clock() : nowMs();
    // NaN stands for no slope until drawRegression sets one.
    slope_ = kPlotNaN;
    render();
    publish(true);
    // A newer request left this one unfinished, so the full mark is reported just when none is
    // waiting.
    if (!pending_.load(std::memory_order_acquire))
        reportProgress(1.0);
}

// Counts the steps by which a layer moves the progress: one for drawing, one more for the
// regression means and two for the directions of the density blur. A density plot with regression
// has 4. Later layers in per-layer mode are drawn solid and have no blur.
std::int32_t XYPlotThread::passesOf(std::size_t layer) const
{
    const bool solid = work_.solidColour || (work_.perLayer && layer > 0);
    return 1 + (work_.showRegression ? 1 : 0) + (densityOn_ && !solid ? 2 : 0);
}

void XYPlotThread::reportProgress(double position)
{
    // Written as a negation so that a NaN position also becomes 0.
    if (!(position >= 0.0))
        position = 0.0;
    // With 4 passes, half way through the second one (index 1) gives (1 + 0.5) / 4 = 0.375.
    const double fraction =
        std::min(1.0, (double(passIndex_) + std::min(position, 1.0)) / double(passCount_));
    if (progress_)
        progress_->setProgress(fraction);
    if (progressObserver)
        progressObserver(fraction);
}

// Copies the canvas and the cell times under the lock, so the reader gets an image and times that
// belong together. A render without a size leaves the times empty, and the published image is then
// reset. The slope goes out just with the final image, as it is not known before the drawing ends.
void XYPlotThread::publish(bool withSlope)
{
    std::lock_guard lock(mutex_);
    if (canvas_->width() > 0 && canvas_->height() > 0 && !times_.empty()) {
        published_.width = canvas_->width();
        published_.height = canvas_->height();
        const std::size_t bytes = std::size_t(canvas_->width()) * canvas_->height() * 4;
        published_.pixels.assign(canvas_->pixels(), canvas_->pixels() + bytes);
    } else {
        published_ = XYPlotImage();
    }
    publishedTimes_ = times_;
    if (withSlope) {
        publishedSlope_ = slope_;
        // A finished (or abandoned) image answers the panel's wait; a wish
        // left over would publish a partial image of the next computation
        // that nobody asked for.
        imageWanted_ = false;
    }
    publications_.fetch_add(1, std::memory_order_acq_rel);
    postDataReady();
}

// The guarded pointer is checked on delivery, since the object may be gone by then. The signal is
// posted and not emitted here because publish calls this with mutex_ held, and a listener that
// calls image() needs the same mutex.
void XYPlotThread::postDataReady()
{
    korr::GuardedPtr<XYPlotThread> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
        if (XYPlotThread* t = self.get())
            t->dataReady.emit();
    }));
}

// Publishes an unfinished image when more than 2000 ms have passed since the last one and image()
// has asked for it. Without a wish the time is left as it was, so a later wish is answered at the
// next check.
void XYPlotThread::maybePublishPartial()
{
    const std::int64_t now = clock ? clock() : nowMs();
    if (now - lastPartial_ <= 2000)
        return;
    {
        // The lock is confined to this block because publish takes the same mutex itself.
        std::lock_guard lock(mutex_);
        if (!imageWanted_)
            return;
        imageWanted_ = false;
    }
    publish(false);
    lastPartial_ = now;
}

// Draws work_ on a cleared canvas. The passes of all layers are counted before the first is drawn,
// so that the progress runs evenly over the whole image.
void XYPlotThread::render()
{
    const int w = work_.width;
    const int h = work_.height;
    if (w <= 0 || h <= 0) {
        // An empty canvas and empty times make publish send out an empty image in place of the
        // previous one.
        canvas_->resize(0, 0);
        times_.clear();
        return;
    }
    canvas_->resize(w, h);
    canvas_->resetClipBox();
    canvas_->clear(agg::rgba8(0, 0, 0, 0));
    // -1 marks a cell no point has landed on; flush and timeAt test for a negative time.
    times_.assign(std::size_t(w) * std::size_t(h), -1);
    prepareDensity();
    const std::size_t passes = work_.perLayer ? work_.layers.size() : 1;
    passIndex_ = 0;
    passCount_ = 0;
    for (std::size_t i = 0; i < passes; ++i)
        passCount_ += passesOf(i);
    // Per-layer mode without layers gives no passes, and reportProgress divides by this count.
    passCount_ = std::max(passCount_, 1);
    for (std::size_t i = 0; i < passes; ++i) {
        if (pending_.load(std::memory_order_acquire))
            break;
        const std::int32_t end = passIndex_ + passesOf(i);
        plotLayer(i);
        // A layer that drew nothing still moves the progress past its passes.
        passIndex_ = std::max(passIndex_, end);
    }
}

// Sets up the count, scratch and blur arrays with one float per cell, or empties them when density
// is off or a solid colour is asked for. This happens once per image, before the first layer.
void XYPlotThread::prepareDensity()
{
    densityOn_ = work_.density && !work_.solidColour;
    if (!densityOn_) {
        counts_ = {};
        scratch_ = {};
        blurred_ = {};
        kernel_.clear();
        return;
    }
    const std::size_t cells = std::size_t(work_.width) * std::size_t(work_.height);
    counts_.assign(cells, 0.0f);
    scratch_.assign(cells, 0.0f);
    blurred_.assign(cells, 0.0f);
    kernel_ = densityKernel(work_.densityBlur);
}

// Places the outline held in marker_ around the given centre, so plotLayer must have built it
// first. Outlines are stroked one pixel wide.
void XYPlotThread::drawMarker(double cx, double cy, PackedColour colour, bool filled)
{
    agg::path_storage path;
    for (std::size_t i = 0; i < marker_.size(); ++i) {
        const double x = cx + marker_[i].first;
        const double y = cy + marker_[i].second;
        if (i == 0)
            path.move_to(x, y);
        else
            path.line_to(x, y);
    }
    path.close_polygon();
    if (filled) {
        canvas_->resetPath();
        canvas_->addPath(path);
        canvas_->setColour(unpack(colour));
        canvas_->fillSolid();
    } else {
        canvas_->strokePath(path, unpack(colour), 1.0);
    }
}

// Draws one layer: picks its channels, colours and alignment, reads the points once for the
// regression means if needed and again for drawing, then finishes the density image and the line.
// Returns early when the channels are not enough to plot or a new request is waiting; render then
// moves the progress on.
void XYPlotThread::plotLayer(std::size_t index)
{
    meanX_ = meanY_ = sumXX_ = sumXY_ = 0.0;
    pointCount_ = 0;
    bool solid = work_.solidColour;
    PackedColour solidColour = work_.solidColourValue;
    PackedColour lineColour = work_.regressionColour;
    LogDataSourcePtr source = work_.dataSource;
    LogChannelPtr xc = work_.xChannel, yc = work_.yChannel, vc = work_.valueChannel;
    LayerAlignment alignment = work_.alignment;
    // Captures source by reference, so lookups made after the per-layer switch below go to that
    // layer's log.
    const auto find = [&](const ChannelName& name) {
        return (source && !name.empty()) ? source->channelByName(name) : LogChannelPtr();
    };
    if (work_.perLayer) {
        const XYPlotLayer& layer = work_.layers[index];
        // The first layer keeps the plot's own colouring; the following ones take their layer
        // colour for both the points and the regression line.
        if (index > 0) {
            solid = true;
            solidColour = lineColour = layer.colour;
        }
        source = layer.dataSource;
        xc = find(work_.xAxis.name);
        yc = find(work_.yAxis.name);
        vc = find(work_.valueAxis.name);
        if (layer.layer)
            alignment = layer.layer->alignment();
    }
    const bool logMap = work_.logMapOptions != nullptr && source;
    std::unique_ptr<LogMapAccumulator> acc;
    if (logMap) {
        acc = std::make_unique<LogMapAccumulator>();
        acc->bind(*work_.logMapOptions, *source);
    }
    // The later layers of the per-layer mode are solid: drawn, not counted.
    const bool densityPoints = densityOn_ && !solid;

    // The marker's outline around its centre.
    marker_.clear();
    const double size = work_.markerSize;
    switch (work_.markerKind) {
    case 1:
        marker_ = {{0, -size / 2}, {size / 2, 0}, {0, size / 2}, {-size / 2, 0}};
        break;
    case 2:
        marker_ = {{-size / 2, -size / 2},
                   {size / 2, -size / 2},
                   {size / 2, size / 2},
                   {-size / 2, size / 2}};
        break;
    default: {
        // A circle is a polygon with at least 6 corners: size 10 gives 10 corners at radius 5. An
        // unknown kind gives 6 corners at a diameter of one pixel.
        const double s = work_.markerKind == 0 ? size : 1.0;
        const int n = std::max(6, int(s));
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n;
            marker_.push_back({std::cos(a) * s / 2, std::sin(a) * s / 2});
        }
    }
    }

    // The log map supplies X, Y and value itself. Otherwise X and Y are needed, and a value
    // channel just when the markers are coloured by value.
    const bool canPlot = logMap || (xc && yc && (vc || solid || densityPoints));
    if (!canPlot)
        return;
    const XYPlotRange xr = work_.xAxis.range();
    const XYPlotRange yr = work_.yAxis.range();
    const XYPlotRange vr = work_.valueAxis.range();

    // X drives the pass, read in chunks; Y, the value and the point
    // filter's channels follow at its times.
    SampleCursor xReader(kPlotReaderBlock);
    SampleFollower yReader, vReader, aReader, bReader;
    if (!logMap) {
        xReader.setChannel(xc);
        yReader.setChannel(yc);
        if (!solid && !densityPoints)
            vReader.setChannel(vc);
    }
    const XYPlotPointFilter& pf = work_.pointFilter;
    if (pf.a.enabled)
        aReader.setChannel(find(pf.a.channel));
    if (pf.b.enabled)
        bReader.setChannel(find(pf.b.channel));

    // The time range, in the layer's sample time.
    const bool whole = !(work_.range.start < work_.range.end);
    const TimeValue rangeStart = whole ? 0 : toSampleTime(work_.range.start, alignment);
    const TimeValue rangeEnd = whole ? 0 : toSampleTime(work_.range.end, alignment);
    constexpr std::size_t kChunk = 4096;
    std::vector<double> xValues(logMap ? 0 : kChunk);
    std::vector<TimeValue> xTimes(logMap ? 0 : kChunk);
    std::int64_t nextIndex = 0;
    std::size_t chunkCount = 0, chunkPos = 0;
    // Puts the readers back to the start of the range. It runs before the regression pass and
    // again before the drawing pass, so both see the same points.
    const auto startPass = [&] {
        if (logMap) {
            acc->setTimeRange(whole ? 0 : rangeStart, whole ? LogMapAccumulator::kNoEnd : rangeEnd);
            acc->resetFilters();
            if (whole)
                acc->rewind();
            else
                acc->seek(rangeStart);
            return;
        }
        chunkCount = chunkPos = 0;
        nextIndex = 0;
        // A failed seek leaves the index at 0; the samples before the range are then read and
        // skipped one by one.
        if (!whole && rangeStart > 0 && xReader.seekTime(rangeStart))
            nextIndex = std::max<std::int64_t>(0, xReader.index());
    };

    struct Point
    {
        TimeValue time;
        double x, y, value;
        bool excluded;
    } p{};
    // Loads the next point into p and returns false at the end of the data or at the first time at
    // or past the range's end. It does not judge the point; acceptPoint does.
    const auto nextPoint = [&]() -> bool {
        if (logMap) {
            LogMapSample s;
            if (!acc->nextSample(s))
                return false;
            p = {s.time, s.x, s.y, s.value, s.excluded};
            return whole || p.time < rangeEnd;
        }
        for (;;) {
            if (chunkPos == chunkCount) {
                chunkCount = xReader.readDoubles(nextIndex, kChunk, xValues.data(), xTimes.data());
                nextIndex += std::int64_t(chunkCount);
                chunkPos = 0;
                if (chunkCount == 0)
                    return false;
            }
            p.time = xTimes[chunkPos];
            p.x = xValues[chunkPos];
            ++chunkPos;
            if (whole || p.time >= rangeStart)
                break; // samples before the range are skipped
        }
        p.y = yReader.at(p.time);
        // The value stays NaN here because plotPoint reads it from the value channel, and just for
        // a marker coloured by value.
        p.value = kPlotNaN;
        p.excluded = false;
        return whole || p.time < rangeEnd;
    };
    // Points without a number for X or Y are refused first. A log map has already applied its own
    // filters and reports the result as `excluded`, so the plot's point filter is not consulted
    // for it.
    const auto acceptPoint = [&]() -> bool {
        if (std::isnan(p.x) || std::isnan(p.y))
            return false;
        if (logMap)
            return !p.excluded;
        if (!pf.a.enabled && !pf.b.enabled)
            return true;
        // A disabled condition does not read its channel, as no channel was set on its reader;
        // combine ignores its result.
        const bool a = pf.a.enabled && pf.a.test(aReader.at(p.time));
        const bool b = pf.b.enabled && pf.b.test(bReader.at(p.time));
        return pf.combine(a, b);
    };

    // How far the pass has read: the share of the range's time, or of the
    // driving channel's samples over the whole log.
    const SampleCursor& driver = logMap ? acc->valueReader() : xReader;
    const double driverSamples = driver.channel() ? double(driver.channel()->sampleCount()) : 0.0;
    const auto position = [&]() -> double {
        if (!whole)
            return double(p.time - rangeStart) / double(rangeEnd - rangeStart);
        if (!(driverSamples > 0.0))
            return 0.0;
        // nextIndex is already past the whole chunk, so the unread rest is taken off: 8192 with
        // 1000 of 4096 samples used gives 8192 - 3096 = 5096.
        const double read =
            logMap ? double(driver.index()) : double(nextIndex) - double(chunkCount - chunkPos);
        return read / driverSamples;
    };

    std::uint32_t points = 0;
    // The means must be known before the drawing pass, which sums the deviations from them.
    if (work_.showRegression) {
        startPass();
        while (nextPoint()) {
            // The low 12 bits are zero at each 4096th point, which keeps the progress and request
            // checks rare.
            if ((++points & 0xfff) == 0) {
                if (pending_.load(std::memory_order_relaxed))
                    return;
                reportProgress(position());
            }
            if (!acceptPoint())
                continue;
            ++pointCount_;
            // Updates the mean in place without a large running sum: after 2 the mean is 2, and
            // after 4 it is 2 + (4 - 2) / 2 = 3.
            meanX_ += (p.x - meanX_) / double(pointCount_);
            meanY_ += (p.y - meanY_) / double(pointCount_);
        }
        ++passIndex_;
        reportProgress(0.0);
    }

    const int W = work_.width;
    const int H = work_.height;
    const double reach = work_.markerSize + 2.0;
    const bool regression = work_.showRegression;
    // The range spans W - 1 steps, so both of its ends land on pixel centres: 101 columns over 0
    // to 10 give 10 pixels per unit. An empty range makes the scale infinite, and the points then
    // fail the bounds test in plotPoint.
    const double sx = double(W - 1) / (xr.max - xr.min);
    const double sy = double(H - 1) / (yr.max - yr.min);
    // A null pointer here also tells plotPoint to draw markers at once, since density markers are
    // drawn later by finishDensity.
    float* const counts = densityPoints ? counts_.data() : nullptr;
    TimeValue* const times = times_.data();
    points = 0;
    // The cells a stretch of points lands on, with their times: counted and
    // stored in a tight loop of their own (the cells are far apart in
    // memory, and a short loop lets their reads overlap).
    std::vector<std::pair<std::uint32_t, TimeValue>> cells;
    cells.reserve(4096);
    const auto flush = [&] {
        for (const auto& [cell, time] : cells) {
            if (counts)
                counts[cell] += 1.0f;
            // The first point to land on a cell keeps its time there; later points and later
            // layers do not replace it.
            if (times[cell] < 0)
                times[cell] = time;
        }
        cells.clear();
    };
    // One accepted point: the regression sums, its marker, its cell.
    const auto plotPoint = [&]() __attribute__((always_inline))
    {
        // Points outside the image still count towards the regression, so this comes before the
        // bounds test.
        if (regression) {
            sumXX_ += (p.x - meanX_) * (p.x - meanX_);
            sumXY_ += (p.x - meanX_) * (p.y - meanY_);
        }
        const double px = (p.x - xr.min) * sx;
        const double py = double(H - 1) - (p.y - yr.min) * sy;
        // Far outside the image (or not finite): nothing to draw or store.
        if (px > -reach && px < W + reach && py > -reach && py < H + reach) {
            const int c = int(px + 0.5);
            const int r = int(py + 0.5);
            // The sign is tested before truncation, because int(-0.3) is 0 and would put a point
            // left of the image into column 0.
            const bool inside = px + 0.5 >= 0 && py + 0.5 >= 0 && c < W && r < H;
            const std::size_t cell = std::size_t(r) * std::size_t(W) + std::size_t(c);
            if (!counts) {
                PackedColour colour = solidColour;
                if (!solid) {
                    const double v = logMap ? p.value : vReader.at(p.time);
                    colour = work_.colourTable[colourIndex(v, vr.min, vr.max)];
                }
                // A marker may reach into the image although its centre lies outside, so it is
                // drawn whether or not its cell is inside.
                drawMarker(px + 0.5, py + 0.5, colour, work_.markerFilled);
            }
            if (inside)
                cells.emplace_back(std::uint32_t(cell), p.time);
        }
    };
    // After each point read: false when a new request ends the pass.
    const auto goOn = [&]() __attribute__((always_inline))
    {
        if ((++points & 0xfff) == 0) {
            // Flushing before a partial publish brings the cell times up to date with the markers
            // drawn, and it also keeps the list within its reserved 4096 entries.
            flush();
            if (pending_.load(std::memory_order_relaxed))
                return false;
            reportProgress(position());
            // On this path the request flag is read after each point, as drawing a large marker
            // can take long, while progress and partial images wait for each 4096th.
            maybePublishPartial();
        } else if (pending_.load(std::memory_order_relaxed)) {
            flush();
            return false;
        }
        return true;
    };
    startPass();
    if (!logMap && !pf.a.enabled && !pf.b.enabled) {
        // The same points as nextPoint and acceptPoint give, a chunk of X
        // at a time with Y read at its times in one go.
        std::vector<double> yValues(kChunk);
        std::vector<std::uint32_t> chunkCells;
        std::vector<TimeValue> chunkTimes;
        for (bool end = false; !end;) {
            chunkCount = xReader.readDoubles(nextIndex, kChunk, xValues.data(), xTimes.data());
            nextIndex += std::int64_t(chunkCount);
            chunkPos = 0;
            if (chunkCount == 0)
                break;
            // The follower gives Y at each X time of the chunk, so xValues and yValues line up by
            // index.
            yReader.atEach(xTimes.data(), chunkCount, yValues.data());
            // The regression sums need each point by itself, so a plot with a regression line
            // takes the slower loop below.
            if (counts && !regression) {
                // Density alone: the cells the chunk's points land on, found
                // in a loop of their own, then counted; a new request or the
                // progress looked at once a chunk.
                const DensityFrame frame{xr.min,
                                         yr.min,
                                         sx,
                                         sy,
                                         double(H - 1),
                                         reach,
                                         W,
                                         H,
                                         whole ? std::numeric_limits<TimeValue>::min() : rangeStart,
                                         whole ? std::numeric_limits<TimeValue>::max() : rangeEnd};
                chunkCells.resize(kChunk);
                chunkTimes.resize(kChunk);
                std::size_t found = 0, looked = 0;
                const std::size_t stop =
                    densityCells(frame, xValues.data(), yValues.data(), xTimes.data(), chunkCount,
                                 chunkCells.data(), chunkTimes.data(), found, looked, end);
                for (std::size_t i = 0; i < found; ++i) {
                    const std::uint32_t cell = chunkCells[i];
                    counts[cell] += 1.0f;
                    if (times[cell] < 0)
                        times[cell] = chunkTimes[i];
                }
                // With at least one sample in range, stop is at least 1 and stop - 1 is the last
                // one looked at. chunkPos and p.time are set because position() reads them.
                if (looked > 0) {
                    const std::uint32_t before = points;
                    points += std::uint32_t(looked);
                    chunkPos = stop;
                    p.time = xTimes[stop - 1];
                    if (pending_.load(std::memory_order_relaxed))
                        return;
                    // Chunks do not end on multiples of 4096 points, so a change in the count of
                    // full 4096s is looked for: going from 4000 to 8096 moves it from 0 to 1.
                    if ((before >> 12) != (points >> 12)) {
                        reportProgress(position());
                        maybePublishPartial();
                    }
                }
                continue;
            }
            for (std::size_t k = 0; k < chunkCount; ++k) {
                const TimeValue t = xTimes[k];
                // The seek may land before the range, so earlier samples are passed over here too.
                if (!whole && t < rangeStart)
                    continue;
                if (!whole && t >= rangeEnd) {
                    end = true;
                    break;
                }
                // Kept up to date for position(), which goOn may call.
                chunkPos = k + 1;
                p.time = t;
                p.x = xValues[k];
                p.y = yValues[k];
                if (!std::isnan(p.x) && !std::isnan(p.y))
                    plotPoint();
                if (!goOn())
                    return;
            }
        }
    } else {
        while (nextPoint()) {
            if (acceptPoint())
                plotPoint();
            if (!goOn())
                return;
        }
    }
    // The last stretch has fewer than 4096 points and has not been stored yet.
    flush();
    ++passIndex_;
    reportProgress(0.0);
    // The density image can overwrite whole pixels, so it has to come before the regression line.
    if (densityPoints)
        finishDensity();
    if (work_.showRegression)
        drawRegression(xr.min, xr.max, yr.min, yr.max, lineColour);
}

// Turns the counts into colours. The blur runs along rows into scratch_ and then along columns
// into blurred_, which costs two short loops per cell instead of a square one. With weights 0.5,
// 1, 0.5 a lone count of 4 becomes 2, 4, 2 in its row, and after the second pass the centre is 4
// and the diagonal neighbours are 1.
void XYPlotThread::finishDensity()
{
    const int W = work_.width;
    const int H = work_.height;
    const double blur = work_.densityBlur;
    // At a radius of 1 or less the kernel is empty or a single tap of 1, so the counts are used as
    // they are. The progress still moves past both blur passes.
    if (blur <= 1.0 || kernel_.empty()) {
        blurred_ = counts_;
        passIndex_ += 2;
    } else {
        // Two passes, centred on the kernel's middle tap.
        const int n = int(kernel_.size());
        const int R = n / 2;
        std::fill(scratch_.begin(), scratch_.end(), 0.0f);
        std::fill(blurred_.begin(), blurred_.end(), 0.0f);
        for (int i = 0; i < H; ++i) {
            for (int j = 0; j < W; ++j) {
                const float v = counts_[std::size_t(i) * W + j];
                // Empty cells add nothing, and plots often have many of them.
                if (v == 0.0f)
                    continue;
                for (int l = 0; l < n; ++l) {
                    const int col = j - R + l;
                    // Weight that would fall outside the image is dropped, not folded back.
                    if (col >= 0 && col < W)
                        scratch_[std::size_t(i) * W + col] += kernel_[l] * v;
                }
            }
            if ((i & 15) == 15)
                reportProgress(double(i + 1) / double(H));
        }
        ++passIndex_;
        for (int i = 0; i < H; ++i) {
            for (int j = 0; j < W; ++j) {
                const float v = scratch_[std::size_t(i) * W + j];
                if (v == 0.0f)
                    continue;
                for (int l = 0; l < n; ++l) {
                    const int row = i - R + l;
                    if (row >= 0 && row < H)
                        blurred_[std::size_t(row) * W + j] += kernel_[l] * v;
                }
            }
            if ((i & 15) == 15)
                reportProgress(double(i + 1) / double(H));
        }
        ++passIndex_;
    }
    // Starting from 1 keeps the division below valid for an image without points.
    float m = 1.0f;
    for (float v : blurred_)
        m = std::max(m, v);
    std::uint8_t* pixels = const_cast<std::uint8_t*>(canvas_->pixels());
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) {
            const std::size_t cell = std::size_t(i) * W + j;
            // Scales to the largest value: with a maximum of 8, a cell of 2 gives index 64, and 8
            // gives 256, clamped to 255.
            const int index = std::clamp(int(blurred_[cell] / m * 256.0f), 0, 255);
            const PackedColour colour = work_.colourTable[index];
            if (work_.densityAsPoints) {
                // The raw count decides whether a marker is drawn and the blurred value decides
                // its colour, so the blur does not add markers. They are filled regardless of the
                // marker setting.
                if (counts_[cell] > 0.0f)
                    drawMarker(j + 0.5, i + 0.5, colour, true);
            } else {
                // Writes straight into the canvas memory, whose rows are stride() bytes apart.
                // Cells without points are painted too, with the lowest colour.
                std::uint8_t* px = pixels + std::size_t(i) * canvas_->stride() + std::size_t(j) * 4;
                px[0] = colour & 0xff;
                px[1] = (colour >> 8) & 0xff;
                px[2] = (colour >> 16) & 0xff;
                px[3] = colour >> 24;
            }
        }
}

// Draws the least squares line from the sums of plotLayer. For (0, 1) and (2, 5) the means are 1
// and 3, the sums 2 and 4, so the slope is 2 and the intercept 3 - 2 * 1 = 1. In per-layer mode
// each layer that gets here replaces slope_, so the last one's value is published.
void XYPlotThread::drawRegression(double xmin, double xmax, double ymin, double ymax,
                                  PackedColour colour)
{
    const int W = work_.width;
    const int H = work_.height;
    const auto toPy = [&](double y) { return (H - 1) * (1.0 - (y - ymin) / (ymax - ymin)) + 0.5; };
    double x1, y1, x2, y2;
    if (std::fabs(sumXX_) > 2.220446049250313e-16) {
        slope_ = sumXY_ / sumXX_;
        const double intercept = meanY_ - slope_ * meanX_;
        x1 = 0.5;
        y1 = toPy(slope_ * xmin + intercept);
        x2 = W - 0.5;
        y2 = toPy(slope_ * xmax + intercept);
    } else {
        // Without spread in X the line is vertical through the mean X, and the slope is reported
        // as infinity.
        slope_ = std::numeric_limits<double>::infinity();
        x1 = x2 = (meanX_ - xmin) / (xmax - xmin) * (W - 1) + 0.5;
        y1 = toPy(ymin);
        y2 = toPy(ymax);
    }
    // Liang-Barsky clipping to the image.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    // t0 and t1 bound the visible part of the line. With H = 100 and Y running from -50 to 150,
    // the top edge gives t0 = 50 / 200 = 0.25 and the bottom edge t1 = 150 / 200 = 0.75.
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1, W - x1, y1, H - y1};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this edge, so it is either wholly outside it or not limited by
        // it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return;
    }
    agg::path_storage line;
    line.move_to(x1 + t0 * dx, y1 + t0 * dy);
    line.line_to(x1 + t1 * dx, y1 + t1 * dy);
    // The wider translucent black stroke goes first and leaves a dark border on both sides of the
    // coloured line.
    canvas_->strokePath(line, agg::rgba8(0, 0, 0, 0x99), 3.0);
    canvas_->strokePath(line, unpack(colour), 1.0);
}

// Renders on the calling thread and returns the image without a final publish. It uses work_ and
// the canvas without the mutex, so the worker must not be computing at the same time. Unlike
// requestPlot it takes the channels and data sources as given in the settings.
XYPlotImage XYPlotThread::renderNow(const XYPlotSettings& settings)
{
    work_ = settings;
    // A flag left raised would make the drawing loops stop at once.
    pending_.store(false, std::memory_order_release);
    slope_ = kPlotNaN;
    render();
    XYPlotImage out;
    if (canvas_->width() > 0 && canvas_->height() > 0) {
        out.width = canvas_->width();
        out.height = canvas_->height();
        out.pixels.assign(canvas_->pixels(),
                          canvas_->pixels() + std::size_t(out.width) * out.height * 4);
    }
    work_ = XYPlotSettings();
    return out;
}

// Gives the last published image if its size is the one last requested. The caller is expected to
// ask again on dataReady when it gets false.
bool XYPlotThread::image(XYPlotImage& out)
{
    if (!isRunning())
        return false;
    std::lock_guard lock(mutex_);
    if (requestedWidth_ <= 0 && requestedHeight_ <= 0)
        return false;
    // Asked during a computation, this leaves a wish that maybePublishPartial answers, even when
    // an older image of the right size is returned now.
    if (!published_.isValid() || busy_.load(std::memory_order_acquire))
        imageWanted_ = true;
    if (published_.isValid() && published_.width == requestedWidth_ &&
        published_.height == requestedHeight_) {
        out = published_;
        return true;
    }
    return false;
}

// Gives the sample time behind a pixel, or that of the nearest cell holding a point; -1 means
// there is no matching image or no point in it. Positions outside the image are moved to its edge
// first.
TimeValue XYPlotThread::timeAt(int x, int y)
{
    if (!isRunning())
        return -1;
    std::lock_guard lock(mutex_);
    if (requestedWidth_ <= 0 && requestedHeight_ <= 0)
        return -1;
    if (!published_.isValid() || published_.width != requestedWidth_ ||
        published_.height != requestedHeight_)
        return -1;
    const int W = published_.width;
    const int H = published_.height;
    if (publishedTimes_.size() != std::size_t(W) * std::size_t(H))
        return -1;
    x = std::clamp(x, 0, W - 1);
    y = std::clamp(y, 0, H - 1);
    const TimeValue here = publishedTimes_[std::size_t(y) * W + x];
    if (here >= 0)
        return here;
    // Searches the whole image with mutex_ held. Squared distances are enough for comparing (3
    // across and 4 down is 25), and among equally near cells the first in row order wins.
    TimeValue best = -1;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const TimeValue t = publishedTimes_[std::size_t(r) * W + c];
            if (t < 0)
                continue;
            const std::int64_t d = std::int64_t(c - x) * (c - x) + std::int64_t(r - y) * (r - y);
            if (d < bestDistance) {
                bestDistance = d;
                best = t;
            }
        }
    return best;
}

// This is the slope of the last finished or abandoned image; partial images leave it unchanged.
double XYPlotThread::slope()
{
    std::lock_guard lock(mutex_);
    return publishedSlope_;
}

// ---- Settings parts ----

bool XYPlotCondition::test(double v) const
{
    switch (op) {
    case kEqual:
        return v == value;
    case kNotEqual:
        return v != value;
    case kLessOrEqual:
        return v <= value;
    case kGreaterOrEqual:
        return v >= value;
    case kLess:
        return v < value;
    case kGreater:
        return v > value;
    // An unknown operator lets no value through.
    default:
        return false;
    }
}

bool XYPlotPointFilter::combine(bool ra, bool rb) const
{
    if (!a.enabled && !b.enabled)
        return true;
    // With one condition enabled its result decides alone, and the combiner is not looked at.
    if (a.enabled != b.enabled)
        return a.enabled ? ra : rb;
    switch (combiner) {
    case kOr:
        return ra || rb;
    case kXor:
        return ra != rb;
    case kAnd:
        return ra && rb;
    case kAndNot:
        return ra && !rb;
    default:
        return false;
    }
}

XYPlotRange channelValueRange(LogContextImpl& context, const ChannelName& name)
{
    if (name.empty() || !context.findChannel(name))
        return {};
    const ChannelLimits& view = context.channelsModel().settings(name).effectiveView;
    const double a = view.minimum.value;
    const double b = view.maximum.value;
    // The model's limits may be stored in reverse, so 10 and 2 come back as 2 to 10.
    return {std::min(a, b), std::max(a, b)};
}

bool XYPlotAxisChannel::updateRange(LogContextImpl& context)
{
    const XYPlotRange range = channelValueRange(context, name);
    // The ends are compared exactly, and a NaN end is not equal to itself, so such a range is
    // reported as changed on each call.
    if (range == autoRange)
        return false;
    autoRange = range;
    return true;
}

} // namespace lumo
