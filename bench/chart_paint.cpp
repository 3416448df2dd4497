// A line chart of 10,000,000 samples painted at 1280 pixels (axes, grid and
// the line, through the chart's anti-aliased renderer) against a plain loop
// over the same samples that finds each pixel column's minimum and maximum
// and draws them as one vertical line per column. Aims: the chart within 2x
// of the loop and within 50 ms per paint.
//
// The line layer keeps at most four points of each pixel column (first,
// minimum, maximum, last); that the picture stays the same within a stated
// tolerance is checked by the chart's tests. The chart's data set holds the
// samples as a sample source at regular times (the sample index), read in
// blocks.
//
// Three more rows show the parts of a paint: the line layer's sampling alone
// from the sample source (each column's samples found by index arithmetic,
// their extremes by a vectorised pass), the same sampling through the data
// set's maps instead (both maps per sample and the per-sample reduction, as
// a data set without a sample source is drawn; the points are the same),
// and the stroke of the reduced points alone (clip, pen, the anti-aliased
// polyline).
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "gui/controls/Chart2D.h"
#include "gui/controls/ChartRenderer.h"
#include "gui/controls/ChartSampleSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

namespace {

using namespace korr::gui::wx;

constexpr std::size_t kSamples = 10'000'000;
constexpr int kWidth = 1280;
constexpr int kHeight = 400;

// A slow sine with noise, made once.
const std::vector<double>& samples()
{
    static const std::vector<double> values = [] {
        std::vector<double> v(kSamples);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.15);
        for (std::size_t i = 0; i < kSamples; ++i)
            v[i] = std::sin(static_cast<double>(i) * 1e-5) + noise(random);
        return v;
    }();
    return values;
}

// The chart of the benchmark: a sample-index x axis, a value axis of -2..2
// and one line layer over the samples: read from a sample source, or
// through the maps alone.
struct BenchChart
{
    explicit BenchChart(bool source = true)
    {
        const std::vector<double>& y = samples();
        auto x = std::make_shared<ChartAxis>();
        x->maximum = static_cast<double>(kSamples - 1);
        x->title = "Sample";
        auto value = std::make_shared<ChartAxis>();
        value->horizontal = false;
        value->minimum = -2.0;
        value->maximum = 2.0;
        value->title = "Value";
        auto set = std::make_shared<ChartDataSet>();
        set->bindings.push_back({[](double u) { return u; }, {}, x});
        set->bindings.push_back(
            {[&y](double u) { return y[static_cast<std::size_t>(u)]; }, {}, value});
        set->xEnd = static_cast<double>(kSamples - 1);
        set->step = 1.0;
        if (source)
            set->samples = std::make_shared<ChartSampleArrays>(y, ChartRegularTimes{0.0, 1.0});
        layer = std::make_shared<ChartLayer2DLine>(set);
        chart.addLayer(layer);
    }

    // Lays the chart out once on the bitmap, as a paint does before drawing.
    void layOut(ChartRendererGC& renderer, wxBitmap& bitmap)
    {
        renderer.begin(bitmap);
        chart.layout(wxRect(0, 0, kWidth, kHeight), renderer);
        renderer.end();
    }

    Chart2D chart;
    std::shared_ptr<ChartLayer2DLine> layer;
};

void BM_ChartPaint(benchmark::State& state)
{
    BenchChart c;
    ChartRendererGC renderer;
    wxBitmap bitmap(kWidth, kHeight, 24);
    for (auto _ : state)
    {
        renderer.begin(bitmap);
        c.chart.layout(wxRect(0, 0, kWidth, kHeight), renderer);
        c.chart.draw(renderer);
        renderer.end();
    }
    state.counters["points"] = static_cast<double>(c.layer->points.size());
}

// The line layer's sampling over the plot area of the chart's layout, from
// the sample source or through the maps.
void chartSampling(benchmark::State& state, bool source)
{
    BenchChart c(source);
    ChartRendererGC renderer;
    wxBitmap bitmap(kWidth, kHeight, 24);
    c.layOut(renderer, bitmap);
    for (auto _ : state)
    {
        c.layer->sample(c.chart.plotRect());
        benchmark::DoNotOptimize(c.layer->points.data());
    }
    state.counters["points"] = static_cast<double>(c.layer->points.size());
}

void BM_ChartSampling(benchmark::State& state)
{
    chartSampling(state, true);
}

void BM_ChartSamplingMaps(benchmark::State& state)
{
    chartSampling(state, false);
}

// The stroke of the sampled points as the layer draws them (clip, pen,
// polyline), with a graphics context made for each run as a paint makes one.
void BM_ChartStroke(benchmark::State& state)
{
    BenchChart c;
    ChartRendererGC renderer;
    wxBitmap bitmap(kWidth, kHeight, 24);
    c.layOut(renderer, bitmap);
    c.layer->sample(c.chart.plotRect());
    const auto& points = c.layer->points;
    for (auto _ : state)
    {
        renderer.begin(bitmap);
        renderer.setClip(c.chart.plotRect());
        renderer.setPen(c.layer->dataSet->colour, c.layer->lineWidth);
        renderer.strokeLines(points.data(), points.size());
        renderer.end();
    }
    state.counters["points"] = static_cast<double>(points.size());
}

void BM_ColumnMinMaxLoop(benchmark::State& state)
{
    const std::vector<double>& y = samples();
    wxBitmap bitmap(kWidth, kHeight, 24);
    std::vector<double> low(kWidth), high(kWidth);
    for (auto _ : state)
    {
        std::fill(low.begin(), low.end(), 1e300);
        std::fill(high.begin(), high.end(), -1e300);
        for (std::size_t i = 0; i < kSamples; ++i)
        {
            const std::size_t column = i * kWidth / kSamples;
            low[column] = std::min(low[column], y[i]);
            high[column] = std::max(high[column], y[i]);
        }
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxRED_PEN);
        const double scale = -kHeight / 4.0;
        const double offset = kHeight / 2.0;
        for (int c = 0; c < kWidth; ++c)
            dc.DrawLine(c, static_cast<int>(low[std::size_t(c)] * scale + offset), c,
                        static_cast<int>(high[std::size_t(c)] * scale + offset));
        benchmark::DoNotOptimize(low.data());
    }
}

BENCHMARK(BM_ChartPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartSampling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartSamplingMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnMinMaxLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "chart_paint", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double chart = reporter.seconds["BM_ChartPaint"];
        const double loop = reporter.seconds["BM_ColumnMinMaxLoop"];
        const double sampling = reporter.seconds["BM_ChartSampling"];
        const double stroke = reporter.seconds["BM_ChartStroke"];
        const double maps = reporter.seconds["BM_ChartSamplingMaps"];
        if (chart > 0 && loop > 0)
            std::printf("chart_paint_ratio: %.2f (chart %.1f ms, min/max loop %.1f ms; aims <= 2.0 "
                        "and <= 50 ms)\n",
                        chart / loop, chart * 1e3, loop * 1e3);
        if (chart > 0 && sampling > 0 && stroke > 0)
            std::printf("chart_paint_parts: sampling %.1f ms, stroke %.1f ms (of the chart's "
                        "%.1f ms; each row timed on its own)\n",
                        sampling * 1e3, stroke * 1e3, chart * 1e3);
        if (sampling > 0 && maps > 0)
            std::printf("chart_sampling_ratio: %.2f (sample source %.1f ms, maps per sample %.1f "
                        "ms)\n",
                        sampling / maps, sampling * 1e3, maps * 1e3);
    });
}
