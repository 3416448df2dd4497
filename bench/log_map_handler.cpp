// One live sample of the logged channel through the log map handler (the
// cell read, the dwell and distance weights, the running average, the
// target error, the proposal and the cell stored) beside a plain loop doing
// the same weighting on a float array, in the same run. Aim: 5x or less,
// and under 2 µs a sample. A third row times the accesses a sample cannot
// do without (the floor of any handler over these objects).
#include "app/calmodel/LogMapHandler.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/EcuRaw.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using vellora::Var;

// A 16 x 16 base map of 8-bit values with an 8-bit channel on each axis and
// an 8-bit logged channel; the operating point sits 10 % from site (5, 7).
struct Fixture
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;
    std::unique_ptr<korr::MetaObjectModel> baseModel;
    std::unique_ptr<korr::LogMapHandler> handler;
    std::int64_t now = 0;

    vellora::Parameter* channel(std::uint32_t address)
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setDataType(11);
        p->setAddress(address, 1);
        return p;
    }
    Fixture()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        vellora::Parameter* x = channel(0x10);
        vellora::Parameter* y = channel(0x11);
        vellora::Parameter* logged = channel(0x12);
        vellora::Map* base = vdf.createMap();
        base->setDataType(11);
        base->setAddress(0x200, 1);
        std::vector<Var> breakpoints;
        for (int i = 0; i < 16; ++i)
            breakpoints.push_back(Var::ofDouble(i * 10));
        for (int axis = 0; axis < 2; ++axis) {
            base->axisObject(axis).setCount(16);
            base->axisObject(axis).setExplicitValues(breakpoints);
        }
        base->axisObject(0).setChannelIndex(x->vdfIndex());
        base->axisObject(1).setChannelIndex(y->vdfIndex());
        cal.poke(0x200, std::vector<std::uint8_t>(256, 100));
        vellora::LogMap* logMap = vdf.createLogMap();
        logMap->setBaseMap(base);
        logMap->setLoggedParameter(logged);
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                cal.setLogMapCell(*logMap, i, j, 0.0f, 0.0f, 0);
        baseModel = std::make_unique<korr::MetaObjectModel>(base, &session);
        handler = std::make_unique<korr::LogMapHandler>(
            logMap, &ecu, [this](vellora::MetaObject*) { return baseModel.get(); });
        handler->setClock([this](std::uint64_t) { return now; });
        const std::uint8_t xRaw = 51, yRaw = 70;
        handler->feed(korr::LogMapHandler::Feed::x, &xRaw, 1, 0);
        handler->feed(korr::LogMapHandler::Feed::y, &yRaw, 1, 0);
    }
};

void BM_HandlerSample(benchmark::State& state)
{
    Fixture f;
    if (f.handler->siteX() != 5 || f.handler->siteY() != 7) {
        state.SkipWithError("the operating point is not at site (5, 7)");
        return;
    }
    std::uint8_t raw = 0;
    for (auto _ : state) {
        f.now += 500;
        raw = std::uint8_t((raw + 7) & 0x7F);
        f.handler->feed(korr::LogMapHandler::Feed::log, &raw, 1, 0);
    }
    benchmark::DoNotOptimize(f.handler->siteWeight());
}
BENCHMARK(BM_HandlerSample);

// What a sample cannot do without, whatever is cached: the logged channel's
// bytes decoded, the cell read, the target cell and the base map's value at
// the site read, the cell stored; all through the ECU and the definition's
// objects as the handler reaches them, without any conversion.
void BM_CellAccessFloor(benchmark::State& state)
{
    Fixture f;
    vellora::LogMap& logMap = *f.handler->logMap();
    vellora::Parameter& logged = *f.handler->logChannel();
    vellora::Map& base = *f.handler->baseMap();
    const int element = 5 * 16 + 7;
    std::uint8_t raw = 0;
    for (auto _ : state) {
        raw = std::uint8_t((raw + 7) & 0x7F);
        const Var x = logged.decodeRaw(vellora::EcuRaw(&raw, 1));
        float v = 0.0f, w = 0.0f;
        f.ecu.logMapCell(logMap, 5, 7, v, w);
        Var target;
        f.ecu.getLogMapTarget(logMap, 5, 7, target);
        const Var current = base.getRaw(element, nullptr, &f.ecu);
        benchmark::DoNotOptimize(target);
        benchmark::DoNotOptimize(current);
        f.ecu.setLogMapCell(logMap, 5, 7, float(x.toDouble()), w + 1.0f, 1);
    }
}
BENCHMARK(BM_CellAccessFloor);

// The same weighting by hand: the distance and dwell factors, the running
// average held at the weight limit, into a float array of values and
// weights.
void BM_PlainWeighting(benchmark::State& state)
{
    std::vector<float> values(256, 0.0f), weights(256, 0.0f);
    const double sa = 75.0, w100 = 25.0, limit = 100.0;
    const std::int64_t removeMs = 200, weightMs = 400;
    double xDistance = 10.0, yDistance = 0.0;
    std::int64_t now = 0, arrival = 0;
    std::uint8_t raw = 0;
    auto factor = [&](double d) {
        if (d < w100 / 2)
            return 1.0;
        return sa - w100 <= 0 ? 0.0 : (sa - 2 * d) / (sa - w100);
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(xDistance);
        benchmark::DoNotOptimize(yDistance);
        now += 500;
        raw = std::uint8_t((raw + 7) & 0x7F);
        const std::size_t site = 5 * 16 + 7;
        const float v = values[site], w = weights[site];
        const std::int64_t dt = now - arrival;
        if (xDistance >= sa / 2 || yDistance >= sa / 2 || dt <= removeMs)
            continue;
        const double t = dt >= weightMs ? 1.0 : double(dt - removeMs) / double(weightMs - removeMs);
        const double h = factor(xDistance) * t * factor(yDistance);
        const double m = w + h;
        const double x = raw;
        double value = 0, weight = 0;
        if (m > limit) {
            const double e = m - limit;
            value = (e > w ? x * h : double(v * w) + x * h - double(v) * e) / limit;
            weight = limit;
        } else {
            value = (double(v * w) + x * h) / m;
            weight = m;
        }
        values[site] = float(value);
        weights[site] = float(weight);
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(weights.data());
    }
}
BENCHMARK(BM_PlainWeighting);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.seconds["BM_HandlerSample"];
    const double plain = reporter.seconds["BM_PlainWeighting"];
    const double floor = reporter.seconds["BM_CellAccessFloor"];
    if (ours > 0 && plain > 0)
        std::printf("log_map_handler: %.2f x the plain loop (%.1f ns a sample, plain %.1f ns; "
                    "aim 5.0 or less, under 2000 ns)\n",
                    ours / plain, ours * 1e9, plain * 1e9);
    if (floor > 0 && plain > 0)
        std::printf("log_map_handler: the accesses alone %.2f x the plain loop (%.1f ns)\n",
                    floor / plain, floor * 1e9);
    benchmark::Shutdown();
    return 0;
}
