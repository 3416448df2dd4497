// Comparing two calibrations of 20,000 objects (8,000 options, 8,000
// tables of 16 elements, 4,000 maps of 8 x 8 elements, 20 elements apart)
// with the calibration comparer, as a verification does, beside a plain
// walk of the same object pairs that compares each pair's bytes and then
// the region with memcmp. Counter "ratio" is comparer time / baseline
// time, "aim_ratio" its aim. The two sides take turns at running first.
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationProcessor.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOptions = 8000;
constexpr int kTables = 8000;
constexpr int kTableLength = 16;
constexpr int kMaps = 4000;
constexpr int kMapSide = 8;
constexpr std::uint32_t kBase = 0x100000;
constexpr int kDifferences = 20;

korr::String name(const char* prefix, int i)
{
    return korr::String((prefix + std::to_string(i)).c_str());
}

std::shared_ptr<vellora::Vdf> benchDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("BENCHCMP");
    vdf->setVersion("1.00");
    std::uint32_t at = kBase;
    for (int i = 0; i < kOptions; ++i, ++at) {
        vellora::Option* o = vdf->createOption();
        o->setName(name("O", i));
        o->setDataType(11);
        o->setAddress(at, 1);
    }
    std::vector<vellora::Var> breakpoints;
    for (int i = 0; i < kTableLength; ++i)
        breakpoints.push_back(vellora::Var::ofDouble(i * 100));
    for (int i = 0; i < kTables; ++i, at += kTableLength) {
        vellora::Table* t = vdf->createTable();
        t->setName(name("T", i));
        t->setDataType(11);
        t->setAddress(at, 1);
        t->xAxis().setExplicitValues(breakpoints);
    }
    for (int i = 0; i < kMaps; ++i, at += kMapSide * kMapSide) {
        vellora::Map* m = vdf->createMap();
        m->setName(name("M", i));
        m->setDataType(11);
        m->setAddress(at, 1);
        m->axisObject(0).setCount(kMapSide);
        m->axisObject(1).setCount(kMapSide);
    }
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(kBase, at - kBase);
    region->setKind(0);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

// Both calibrations hold the same pattern; the second differs in one element
// of each of kDifferences maps.
void fill(vellora::Calibration& cal, bool second)
{
    const vellora::Region* region = cal.vdf()->regionAt(0);
    std::vector<std::uint8_t> bytes(region->size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + 3);
    if (second) {
        const std::size_t maps = kOptions + std::size_t(kTables) * kTableLength;
        for (int d = 0; d < kDifferences; ++d)
            bytes[maps + std::size_t(d) * 97 * kMapSide * kMapSide + 5] ^= 0x40;
    }
    vellora::EcuDataRef all;
    all.address = region->start();
    all.size = region->size();
    cal.writeBytes(all, bytes.data(), 0, 0);
}

// The plain walk: each pair's whole bytes, then the region, with memcmp.
std::size_t baseline(vellora::Calibration& a, vellora::Calibration& b)
{
    const vellora::Vdf& va = *a.vdf();
    const vellora::Vdf& vb = *b.vdf();
    std::vector<std::uint8_t> x, y;
    std::size_t differences = 0;
    auto pair = [&](vellora::MetaObject* p, vellora::MetaObject* r) {
        const vellora::EcuDataRef rp = p->wholeDataRef(&a);
        const vellora::EcuDataRef rr = r->wholeDataRef(&b);
        x.resize(rp.size);
        y.resize(rr.size);
        a.readBytes(rp, x.data());
        b.readBytes(rr, y.data());
        if (rp.size != rr.size || std::memcmp(x.data(), y.data(), rp.size) != 0)
            ++differences;
    };
    for (int i = 0; i < va.optionCount(); ++i)
        pair(va.optionAt(i), vb.optionAt(i));
    for (int i = 0; i < va.tableCount(); ++i)
        pair(va.tableAt(i), vb.tableAt(i));
    for (int i = 0; i < va.mapCount(); ++i)
        pair(va.mapAt(i), vb.mapAt(i));
    const vellora::Region* region = va.regionAt(0);
    vellora::EcuDataRef all;
    all.address = region->start();
    all.size = region->size();
    x.resize(all.size);
    y.resize(all.size);
    a.readBytes(all, x.data());
    b.readBytes(all, y.data());
    if (std::memcmp(x.data(), y.data(), all.size) != 0)
        ++differences;
    return differences;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_CompareCalibrationsVsMemcmp(benchmark::State& state)
{
    vellora::Calibration primary(benchDefinition());
    vellora::Calibration reference(benchDefinition());
    fill(primary, false);
    fill(reference, true);

    double compareMs = 0, baselineMs = 0;
    std::size_t found = 0, plain = 0;
    bool comparerFirst = true;
    auto runBaseline = [&] {
        const auto start = Clock::now();
        plain = baseline(primary, reference);
        baselineMs += msSince(start);
    };
    for (auto _ : state) {
        if (!comparerFirst)
            runBaseline();
        const auto start = Clock::now();
        vellora::CalibrationComparer comparer;
        vellora::CalibrationComparer::Result result;
        comparer.compare(primary, reference, result);
        found = result.differences.size() + result.regionDifferences.size();
        compareMs += msSince(start);
        if (comparerFirst)
            runBaseline();
        comparerFirst = !comparerFirst;
    }
    if (found != kDifferences + 1 || plain != found)
        state.SkipWithError("the two sides found different differences");
    const double n = double(state.iterations());
    state.counters["compare_ms"] = compareMs / n;
    state.counters["baseline_ms"] = baselineMs / n;
    state.counters["differences"] = double(found);
    state.counters["ratio"] = baselineMs > 0 ? compareMs / baselineMs : 0;
    // Comparing is to take at most 3 times the plain walk.
    state.counters["aim_ratio"] = 3.0;
}
BENCHMARK(BM_CompareCalibrationsVsMemcmp)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
