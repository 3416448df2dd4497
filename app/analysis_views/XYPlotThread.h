#pragma once
// lumo::XYPlotThread: renders an XY plot off the main thread.
//
// The panel posts a request (requestPlot): the settings, with the channels
// resolved in the context's primary layer and, in per-layer mode, every
// layer of the context. The worker draws one point per sample (X against Y,
// coloured through the colour table by the value channel, in one solid
// colour, or counted into a density image, optionally with the regression
// line) into an image of exactly the requested size, and remembers for
// every pixel the time of the first sample drawn there (-1 for none). In
// log map mode the samples are those the log map builder takes (latency,
// value range and filters applied).
//
// A new request while one is computed stops that computation after its
// current point; its partial image is still published once. While the
// panel waits for an image (it asked while none was ready), partial images
// are published at most every two seconds. Each publication posts
// dataReady to the main thread.
//
// Points whose coordinates are not finite (an axis of empty range among
// them) are not drawn and not stored; a value that is not finite takes the
// colour table's entry 0.
//
// Image pixels are red, green, blue and alpha bytes, not premultiplied.
//
// Threads: requestPlot, image, timeAt, slope and isBusy on the main thread;
// the computation on the worker.
#include "app/analysis_views/LogMapAccumulator.h"
#include "app/analysis_views/XYPlotSettings.h"

#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace korr::gui::wx {
class AggCanvas;
}

namespace lumo {

class LogContextImpl;
class TaskProgressScope;

struct XYPlotImage
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels; // width × height × 4, row by row

    bool isValid() const { return width > 0 && height > 0; }
    std::uint32_t pixel(int x, int y) const;
};

// The blur kernel of a density radius (cells): trunc(2 r - 1) taps falling
// off linearly from 1 in the middle; none for r <= 0.
std::vector<float> densityKernel(double radius);

class XYPlotThread : public korr::Thread
{
public:
    XYPlotThread();
    ~XYPlotThread() override;

    // Posts a request over the context's primary layer; nothing without
    // one or while its log is not loaded.
    void requestPlot(const XYPlotSettings& settings, LogContextImpl& context);

    // The published image when it has the requested size (copied out);
    // otherwise false, and the worker is asked for a partial image. False
    // when the thread is not running or nothing was requested.
    bool image(XYPlotImage& out);
    // The time of the sample drawn at (or nearest to) a point of the plot
    // area (clamped into it); -1 without one.
    TimeValue timeAt(int x, int y);
    double slope();
    // Renders a request on the calling thread, its channels taken as they
    // are resolved in it, and answers the image (for measurements; the
    // thread must not be running).
    XYPlotImage renderNow(const XYPlotSettings& settings);
    bool isBusy() const { return busy_.load(std::memory_order_acquire); }
    // How many computations ran to their end or were abandoned.
    int computations() const { return computations_.load(std::memory_order_acquire); }
    // How many images were published (finished, abandoned or partial).
    int publications() const { return publications_.load(std::memory_order_acquire); }

    // Told every progress fraction the worker reports, on the worker; set
    // before the first request (for tests and measurements).
    std::function<void(double)> progressObserver;
    // Milliseconds of a steady clock, for the timer of partial images; the
    // process's steady clock when empty. Set before the first request.
    std::function<std::int64_t()> clock;

    // Emitted on the main thread after each publication.
    korr::Signal<> dataReady;

protected:
    void run() override;
    void requestStop() override;

private:
    struct Pass;

    void compute();
    void render();
    void prepareDensity();
    void plotLayer(std::size_t index);
    void finishDensity();
    void drawRegression(double xmin, double xmax, double ymin, double ymax, PackedColour colour);
    void drawMarker(double cx, double cy, PackedColour colour, bool filled);
    // The passes of a computation's layers: the plotting pass, the mean
    // pass of the regression line and the two blur directions.
    std::int32_t passesOf(std::size_t layer) const;
    // (pass index + position within the pass) / pass count to the progress.
    void reportProgress(double position);
    void publish(bool withSlope);
    void maybePublishPartial();
    void postDataReady();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> pending_{true};
    std::atomic<bool> busy_{false};
    std::atomic<int> computations_{0};
    std::atomic<int> publications_{0};
    bool imageWanted_ = false;
    XYPlotSettings request_;
    XYPlotSettings work_;
    std::int32_t requestedWidth_ = 0;
    std::int32_t requestedHeight_ = 0;

    std::unique_ptr<korr::gui::wx::AggCanvas> canvas_;
    std::vector<TimeValue> times_;
    XYPlotImage published_;
    std::vector<TimeValue> publishedTimes_;
    double publishedSlope_ = 0.0;
    double slope_ = 0.0;

    std::vector<float> counts_;
    std::vector<float> scratch_;
    std::vector<float> blurred_;
    std::vector<float> kernel_;
    bool densityOn_ = false;

    double meanX_ = 0.0;
    double meanY_ = 0.0;
    double sumXX_ = 0.0;
    double sumXY_ = 0.0;
    std::int64_t pointCount_ = 0;

    std::vector<std::pair<double, double>> marker_;
    std::int64_t lastPartial_ = 0;
    TaskProgressScope* progress_ = nullptr;
    std::int32_t passIndex_ = 0;
    std::int32_t passCount_ = 1;
};

} // namespace lumo
