// A log lane drawn from 10 million samples: the reduction to 2,000 pixel
// columns, the trace's pixel points, the polylines and their AGG stroke
// into the lanes' shared buffer, each run beside its baseline.
//
// BM_LaneDraw: the whole path against a plain loop over the same value
// array that finds each column's minimum and maximum (base_ns; x_base is the
// ratio, the aim at most 1.5).
// BM_LaneScroll: a scroll by 20 columns after a full draw: the reduction
// reads only the new columns (read against full_read), the lane buffer
// moves its picture and draws only the new columns (drawn_points); x_full
// is its time against a full draw (aim below 0.1).
// BM_LaneDrawOnly: the drawing half alone, from a finished reduction.
#include "app/analysis_views/LanePainting.h"
#include "app/analysis_views/LogTrace.h"
#include "app/analysis_views/TraceReduction.h"
#include "app/analysis_views/windows/LaneDrawing.h"
#include "bench/MemoryChannel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

using benchsupport::channelOver;
using benchsupport::Samples;
using lumo::TimeValue;
using lumo::TRange;

constexpr int kColumns = 2000;
constexpr int kRows = 200;
constexpr TimeValue kPeriod = 1'000'000;

const Samples& rawSamples()
{
    return benchsupport::sineSamples();
}

std::vector<TimeValue> segments(std::int64_t samples, std::int64_t shift = 0)
{
    std::vector<TimeValue> b(kColumns + 1);
    for (int i = 0; i <= kColumns; ++i)
        b[std::size_t(i)] = TimeValue(double(samples) * kPeriod * (i + shift) / kColumns);
    return b;
}

double baselineNs(const Samples& s, const std::vector<TimeValue>& b)
{
    return benchsupport::minMaxBaselineNs(s, b);
}

// Pixel points, polylines and the stroke into the shared lane buffer.
void drawLane(const lumo::TracePoints& points, const lumo::RangeVariant& range)
{
    std::vector<lumo::PlotPoint> pixels;
    lumo::plotPoints(points, lumo::PlotPreview(), kRows - 1, kColumns, range, -110, 110, pixels);
    static lumo::TracePointBuffer buffer;
    buffer.clear();
    for (const lumo::PlotPoint& p : pixels)
        buffer.push(p.column, p.row, p.sample);
    lumo::LaneBuffer& lane = lumo::LaneBuffer::shared();
    lane.reset(kColumns, kRows, 255, 255, 255);
    lane.strokePolylines(lumo::tracePolylines(buffer.points(), -100, kRows + 100), 0xff0000ffu,
                         1.0);
}

// A scroll: the picture moves by `shift` columns to the left and only the
// columns that came free are drawn (the points from the column before
// them on, so the line joins the old picture).
int drawLaneScrolled(const lumo::TracePoints& points, const lumo::RangeVariant& range, int shift)
{
    const int first = kColumns - shift;
    lumo::TracePoints fresh;
    for (const lumo::TracePoint& p : points.points)
        if (int(p.column()) >= first - 1)
            fresh.points.push_back(p);
    std::vector<lumo::PlotPoint> pixels;
    lumo::plotPoints(fresh, lumo::PlotPreview(), kRows - 1, kColumns, range, -110, 110, pixels);
    static lumo::TracePointBuffer buffer;
    buffer.clear();
    for (const lumo::PlotPoint& p : pixels)
        buffer.push(p.column, p.row, p.sample);
    lumo::LaneBuffer& lane = lumo::LaneBuffer::shared();
    lane.scroll(-shift, 255, 255, 255);
    lane.strokePolylines(lumo::tracePolylines(buffer.points(), -100, kRows + 100), 0xff0000ffu,
                         1.0, first, kColumns - 1);
    return int(fresh.points.size());
}

void BM_LaneDraw(benchmark::State& state)
{
    const Samples& s = rawSamples();
    lumo::TraceRequest request;
    request.channel = channelOver(s, lumo::LogRate(lumo::LogRate::Variable, {1, 1}));
    request.segments = segments(std::int64_t(s.values.size()));
    request.columnCount = kColumns;
    const lumo::RangeVariant range(
        TRange<TimeValue>{request.segments.front(), request.segments.back()});
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto result = lumo::computeTrace(request);
        drawLane(*result, range);
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    const double ns = spent.count() / double(std::max<std::int64_t>(state.iterations(), 1));
    const double base = baselineNs(s, request.segments);
    state.counters["ns"] = ns;
    state.counters["base_ns"] = base;
    state.counters["x_base"] = ns / base;
}

void BM_LaneScroll(benchmark::State& state)
{
    const Samples& s = rawSamples();
    const std::int64_t n = std::int64_t(s.values.size()) / 2;
    lumo::TraceRequest request;
    request.channel = channelOver(s, lumo::LogRate(lumo::LogRate::Variable, {1, 1}));
    request.segments = segments(n);
    request.columnCount = kColumns;
    std::uint64_t fullRead = 0;
    lumo::TraceControl full;
    full.samplesRead = &fullRead;
    const auto fullStart = std::chrono::steady_clock::now();
    const auto before = lumo::computeTrace(request, full);
    drawLane(*before, lumo::RangeVariant(
                          TRange<TimeValue>{request.segments.front(), request.segments.back()}));
    const std::chrono::duration<double, std::nano> fullNs =
        std::chrono::steady_clock::now() - fullStart;
    lumo::TraceRequest panned = request;
    panned.segments = segments(n, 20);
    const lumo::RangeVariant range(
        TRange<TimeValue>{panned.segments.front(), panned.segments.back()});
    std::uint64_t read = 0;
    int drawn = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        read = 0;
        lumo::TraceControl control;
        control.samplesRead = &read;
        const auto result = lumo::computeTracePan(panned, request.segments, *before, control);
        drawn = drawLaneScrolled(*result, range, 20);
    }
    state.counters["drawn_points"] = double(drawn);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    const double ns = spent.count() / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["read"] = double(read);
    state.counters["full_read"] = double(fullRead);
    state.counters["ns"] = ns;
    state.counters["full_ns"] = fullNs.count();
    state.counters["x_full"] = ns / fullNs.count();
}

// The drawing half alone, from a finished reduction: pixel points,
// polylines and the AGG stroke of 2,000 columns.
void BM_LaneDrawOnly(benchmark::State& state)
{
    const Samples& s = rawSamples();
    lumo::TraceRequest request;
    request.channel = channelOver(s, lumo::LogRate(lumo::LogRate::Variable, {1, 1}));
    request.segments = segments(std::int64_t(s.values.size()));
    request.columnCount = kColumns;
    const lumo::RangeVariant range(
        TRange<TimeValue>{request.segments.front(), request.segments.back()});
    const auto result = lumo::computeTrace(request);
    for (auto _ : state)
        drawLane(*result, range);
    state.counters["points"] = double(result->points.size());
}

BENCHMARK(BM_LaneDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaneDrawOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaneScroll)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
