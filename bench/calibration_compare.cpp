// Comparing two calibrations of 20,000 objects (8,000 options, 8,000
// tables of 16 elements, 4,000 maps of 8 x 8 elements, 20 elements apart)
// with the calibration comparer, as a verification does, beside a plain
// walk of the same object pairs that compares each pair's bytes and then
// the region with memcmp. Counter "ratio" is comparer time / baseline
// time, "aim_ratio" its aim.
//
// Then, between a definition and its next version (1 % of the objects
// renamed or resized): the compare by name beside the same plain walk; the
// conversion into an empty calibration of the same build (raw copies)
// beside a memcpy walk of the objects; and the conversion across the two
// versions, its time in "convert_ms" with its aim "aim_ms". In every
// comparison with a baseline the two sides take turns at running first.
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationConverter.h"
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
// fill() changes maps 0, 97, 194 and so on up to 19 * 97 = 1843, which must stay below kMaps. A
// count above 42 would index past the byte buffer.
constexpr int kDifferences = 20;

korr::String name(const char* prefix, int i)
{
    return korr::String((prefix + std::to_string(i)).c_str());
}

// Every hundredth object of the next version is renamed (options, maps) or
// one site longer (tables).
bool changedInNextVersion(int i)
{
    // Picks 50, 150, 250 and so on: 80 options, 80 tables and 40 maps, so 200 of the 20,000
    // objects.
    return i % 100 == 50;
}

// Builds the definition from nothing on each call, so two calls give separate objects with equal
// contents. Both versions create the same number of objects, in the same order and at the same
// addresses; baseline() relies on this to pair them by index.
std::shared_ptr<vellora::Vdf> benchDefinition(bool nextVersion = false)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("BENCHCMP");
    vdf->setVersion(nextVersion ? "2.00" : "1.00");
    vdf->setIdentity(vellora::EcuIdentity::legacy("BENCHCMP", nextVersion ? "2.00" : "1.00"));
    // Running address: objects lie back to back with one byte per element, 8,000 + 128,000 +
    // 256,000 = 392,000 bytes in all.
    std::uint32_t at = kBase;
    for (int i = 0; i < kOptions; ++i, ++at) {
        vellora::Option* o = vdf->createOption();
        o->setName(name(nextVersion && changedInNextVersion(i) ? "Renamed O" : "O", i));
        o->setDataType(11);
        o->setAddress(at, 1);
    }
    std::vector<vellora::Var> breakpoints;
    for (int i = 0; i < kTableLength; ++i)
        breakpoints.push_back(vellora::Var::ofDouble(i * 100));
    // The address advances by the full 16 bytes even for a table with a changed axis, so all later
    // objects keep their addresses in both versions.
    for (int i = 0; i < kTables; ++i, at += kTableLength) {
        vellora::Table* t = vdf->createTable();
        t->setName(name("T", i));
        t->setDataType(11);
        t->setAddress(at, 1);
        if (nextVersion && changedInNextVersion(i)) {
            std::vector<vellora::Var> longer = breakpoints;
            longer.pop_back(); // the same bytes, one site shorter
            // This axis keeps the sites 0 to 1400 and drops 1500, so the table has 15 sites
            // instead of 16.
            t->xAxis().setExplicitValues(longer);
        } else {
            t->xAxis().setExplicitValues(breakpoints);
        }
    }
    for (int i = 0; i < kMaps; ++i, at += kMapSide * kMapSide) {
        vellora::Map* m = vdf->createMap();
        m->setName(name(nextVersion && changedInNextVersion(i) ? "Renamed M" : "M", i));
        m->setDataType(11);
        m->setAddress(at, 1);
        m->axisObject(0).setCount(kMapSide);
        m->axisObject(1).setCount(kMapSide);
    }
    // Created after the objects because its size is the distance the running address has covered.
    // It therefore spans the objects exactly, without a gap or a tail.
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
    // The definition's only region. The buffer index of a byte is its offset from kBase.
    const vellora::Region* region = cal.vdf()->regionAt(0);
    std::vector<std::uint8_t> bytes(region->size());
    // The pattern wraps at 256: byte 0 is 3, byte 1 is 10, byte 36 is 255 and byte 37 is 6.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + 3);
    if (second) {
        // Offset of the first map, past the options and tables: 8,000 + 8,000 * 16 = 136,000.
        const std::size_t maps = kOptions + std::size_t(kTables) * kTableLength;
        // Each round flips one bit in element 5 of map d * 97, so the byte is sure to differ. With
        // the step of 97 none of the 20 maps is one that the next version renames (d * 97 would
        // first end in 50 at d = 50), so all of them keep a partner of the same name.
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
    // The loops below take their counts from the first definition only, so the second must have at
    // least as many objects of each kind.
    const vellora::Vdf& va = *a.vdf();
    const vellora::Vdf& vb = *b.vdf();
    std::vector<std::uint8_t> x, y;
    std::size_t differences = 0;
    // Pairs objects by position and never looks at names, so a renamed object is still compared
    // with its counterpart. The two buffers are shared by all calls, which spares an allocation
    // per object once they have grown.
    auto pair = [&](vellora::MetaObject* p, vellora::MetaObject* r) {
        const vellora::EcuDataRef rp = p->wholeDataRef(&a);
        const vellora::EcuDataRef rr = r->wholeDataRef(&b);
        x.resize(rp.size);
        y.resize(rr.size);
        a.readBytes(rp, x.data());
        b.readBytes(rr, y.data());
        // The size test comes first so that memcmp never runs past the shorter buffer; a pair of
        // unequal size counts as one difference.
        if (rp.size != rr.size || std::memcmp(x.data(), y.data(), rp.size) != 0)
            ++differences;
    };
    for (int i = 0; i < va.optionCount(); ++i)
        pair(va.optionAt(i), vb.optionAt(i));
    for (int i = 0; i < va.tableCount(); ++i)
        pair(va.tableAt(i), vb.tableAt(i));
    for (int i = 0; i < va.mapCount(); ++i)
        pair(va.mapAt(i), vb.mapAt(i));
    // The whole region adds at most one more difference, however many bytes differ in it. For the
    // two fills of one definition the result is 20 maps + 1 region = 21.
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

// Keeps fractions of a millisecond, as the callers add up many short spans.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times both sides by hand within each iteration. The benchmark's own time covers the two
// together, so the counters are the figures to read.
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
        // The baseline runs either before or after the comparer, never both. The flag turns over
        // each round, so an even iteration count gives each side the first place equally often.
        if (!comparerFirst)
            runBaseline();
        const auto start = Clock::now();
        vellora::CalibrationComparer comparer;
        vellora::CalibrationComparer::Result result;
        comparer.compare(primary, reference, result);
        // Objects and regions are added together to match what baseline() counts.
        found = result.differences.size() + result.regionDifferences.size();
        compareMs += msSince(start);
        if (comparerFirst)
            runBaseline();
        comparerFirst = !comparerFirst;
    }
    // Checks the counts of the last round: both sides must report 21, or the ratio would compare
    // unequal work.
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

void BM_CompareByNameAcrossVersionsVsMemcmp(benchmark::State& state)
{
    // The next version is the first side here, and the unmodified definition is the second. The 80
    // options and 40 maps with new names have no partner of the same name on the other side.
    vellora::Calibration first(benchDefinition(true));
    vellora::Calibration second(benchDefinition());
    fill(first, false);
    fill(second, true);
    double compareMs = 0, baselineMs = 0;
    std::size_t differences = 0, onlyIn = 0;
    bool comparerFirst = true;
    auto runBaseline = [&] {
        const auto start = Clock::now();
        // The count is not compared with the comparer's, since this walk pairs by index and the
        // comparer by name; DoNotOptimize keeps the otherwise unused result alive.
        benchmark::DoNotOptimize(baseline(first, second));
        baselineMs += msSince(start);
    };
    for (auto _ : state) {
        if (!comparerFirst)
            runBaseline();
        const auto start = Clock::now();
        vellora::CalibrationComparer comparer;
        vellora::CalibrationComparer::Result result;
        comparer.compare(first, second, result, true);
        differences = result.differences.size();
        // Unmatched objects are listed in the comparer itself, not in the result, so they are read
        // after compare() while the comparer still exists.
        onlyIn = comparer.onlyInFirst.size() + comparer.onlyInSecond.size();
        compareMs += msSince(start);
        if (comparerFirst)
            runBaseline();
        comparerFirst = !comparerFirst;
    }
    const double n = double(state.iterations());
    state.counters["compare_ms"] = compareMs / n;
    state.counters["baseline_ms"] = baselineMs / n;
    state.counters["differences"] = double(differences);
    state.counters["only_in"] = double(onlyIn);
    state.counters["ratio"] = baselineMs > 0 ? compareMs / baselineMs : 0;
    state.counters["aim_ratio"] = 3.0;
}
BENCHMARK(BM_CompareByNameAcrossVersionsVsMemcmp)->Unit(benchmark::kMillisecond)->Iterations(6);

// Copies each object's bytes from one calibration into the other.
void memcpyWalk(vellora::Calibration& to, vellora::Calibration& from)
{
    const vellora::Vdf& v = *from.vdf();
    std::vector<std::uint8_t> bytes;
    auto copy = [&](vellora::MetaObject* object) {
        // The reference comes from the source but also addresses the target, so both calibrations
        // must place their objects alike.
        const vellora::EcuDataRef ref = object->wholeDataRef(&from);
        bytes.resize(ref.size);
        from.readBytes(ref, bytes.data());
        to.writeBytes(ref, bytes.data(), 31, 0);
    };
    for (int i = 0; i < v.optionCount(); ++i)
        copy(v.optionAt(i));
    for (int i = 0; i < v.tableCount(); ++i)
        copy(v.tableAt(i));
    for (int i = 0; i < v.mapCount(); ++i)
        copy(v.mapAt(i));
}

void BM_ConvertWithinBuildVsMemcpy(benchmark::State& state)
{
    vellora::Calibration old(benchDefinition());
    fill(old, true);
    double convertMs = 0, baselineMs = 0;
    bool same = true;
    bool converterFirst = true;
    auto runBaseline = [&] {
        // A new target for each round, built before the clock starts so that creating the
        // definition is not counted. The converter's target below is treated the same way.
        vellora::Calibration copy(benchDefinition());
        const auto start = Clock::now();
        memcpyWalk(copy, old);
        baselineMs += msSince(start);
    };
    for (auto _ : state) {
        if (!converterFirst)
            runBaseline();
        vellora::Calibration fresh(benchDefinition());
        const auto start = Clock::now();
        vellora::CalibrationConverter converter;
        converter.convert(fresh, old);
        convertMs += msSince(start);
        // Checked after the time is taken. One failed round keeps the flag false to the end.
        same = same && fresh.sameData(old);
        if (converterFirst)
            runBaseline();
        converterFirst = !converterFirst;
    }
    if (!same)
        state.SkipWithError("the conversion within one build changed values");
    const double n = double(state.iterations());
    state.counters["convert_ms"] = convertMs / n;
    state.counters["baseline_ms"] = baselineMs / n;
    state.counters["ratio"] = baselineMs > 0 ? convertMs / baselineMs : 0;
    state.counters["aim_ratio"] = 3.0;
}
BENCHMARK(BM_ConvertWithinBuildVsMemcpy)->Unit(benchmark::kMillisecond)->Iterations(6);

// Has no plain counterpart, because a byte copy cannot match objects by name; the mean time is set
// against a fixed aim in milliseconds instead of a ratio.
void BM_ConvertAcrossVersions(benchmark::State& state)
{
    vellora::Calibration old(benchDefinition());
    fill(old, true);
    double convertMs = 0;
    std::size_t unassigned = 0;
    for (auto _ : state) {
        vellora::Calibration fresh(benchDefinition(true));
        const auto start = Clock::now();
        vellora::CalibrationConverter converter;
        converter.convert(fresh, old);
        convertMs += msSince(start);
        // The target is the first side, so this counts objects of the next version that got no
        // partner in the old calibration. The value of the last round is reported.
        unassigned = converter.onlyInFirst.size();
    }
    state.counters["convert_ms"] = convertMs / double(state.iterations());
    state.counters["unassigned"] = double(unassigned);
    state.counters["aim_ms"] = 1000.0;
}
BENCHMARK(BM_ConvertAcrossVersions)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
