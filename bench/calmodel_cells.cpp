// The calibration object models over a definition of 20,000 objects (8,000
// options, 8,000 tables of 16 elements, 4,000 maps of 8 x 8 elements), with
// the Ecu as the calibration holder:
// - BM_FillCachesVsScaledWalk: filling the value caches of a model of every
//   object, beside a plain walk that reads each element's scaled value.
// - BM_CellWriteVsRangeWalk: one cell written through one model while all
//   20,000 models follow the holder, until that model's cell change is out,
//   beside a plain walk that tests the write's range against each object's
//   memory ranges.
// Counter "ratio" is model time / baseline time, "aim_ratio" its aim. The
// two sides take turns at running first.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "bench/BenchOnce.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Run once, a twentieth of the objects: the set-up of all of them takes most
// of a minute.
const int kScale = korr::bench::runsOnce() ? 20 : 1;
const int kOptions = 8000 / kScale;
const int kTables = 8000 / kScale;
constexpr int kTableLength = 16;
const int kMaps = 4000 / kScale;
constexpr int kMapSide = 8;
constexpr std::uint32_t kBase = 0x10000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

korr::String name(const char* prefix, int i)
{
    return korr::String((prefix + std::to_string(i)).c_str());
}

// A calibration in memory that announces its writes, as a file image does.
class AnnouncingCalibration : public vellora::test::MemoryCalibration
{
public:
    using MemoryCalibration::MemoryCalibration;
    bool writeBytes(const vellora::EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override
    {
        if (!MemoryCalibration::writeBytes(ref, data, state, option))
            return false;
        calChanged(std::vector<vellora::ChangeDetail>{{ref.address, ref.size, 0}});
        return true;
    }
};

struct Bench
{
    vellora::Vdf vdf;
    std::unique_ptr<AnnouncingCalibration> cal;
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session{&ecu};
    std::vector<vellora::MetaObject*> objects;
    std::vector<korr::RCPtr<korr::MetaObjectModel>> models;

    Bench()
    {
        std::uint32_t at = kBase;
        for (int i = 0; i < kOptions; ++i, ++at) {
            vellora::Option* o = vdf.createOption();
            o->setName(name("O", i));
            o->setDataType(11);
            o->setAddress(at, 1);
            objects.push_back(o);
        }
        for (int i = 0; i < kTables; ++i, at += kTableLength) {
            vellora::Table* t = vdf.createTable();
            t->setName(name("T", i));
            t->setDataType(11);
            t->setAddress(at, 1);
            t->xAxis().setCount(kTableLength);
            objects.push_back(t);
        }
        for (int i = 0; i < kMaps; ++i, at += kMapSide * kMapSide) {
            vellora::Map* m = vdf.createMap();
            m->setName(name("M", i));
            m->setDataType(11);
            m->setAddress(at, 1);
            m->axisObject(0).setCount(kMapSide);
            m->axisObject(1).setCount(kMapSide);
            objects.push_back(m);
        }
        cal = std::make_unique<AnnouncingCalibration>(kBase, at - kBase, &vdf);
        std::vector<std::uint8_t> bytes(at - kBase);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7 + 3);
        cal->poke(kBase, bytes);
        vdf.attachCalibration(cal.get());
        ecu.setDefinition(&vdf);
        ecu.setCalibration(cal.get());
        for (vellora::MetaObject* object : objects)
            models.emplace_back(new korr::MetaObjectModel(session, *object));
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

// Each element's scaled value, read through the holder.
double scaledWalk(Bench& b)
{
    double sum = 0.0;
    vellora::ICalibration* holder = &b.ecu;
    for (vellora::MetaObject* object : b.objects) {
        const int count = object->siteCount(holder);
        for (int e = 0; e < count; ++e) {
            const vellora::Var raw = object->getRaw(e, nullptr, holder);
            sum += object->realFromRaw(raw, holder).toDouble();
        }
    }
    return sum;
}

void BM_FillCachesVsScaledWalk(benchmark::State& state)
{
    Bench& b = bench();
    double modelMs = 0.0;
    double baselineMs = 0.0;
    double plain = 0.0;
    double cached = 0.0;
    bool modelFirst = true;
    auto runBaseline = [&] {
        const auto start = Clock::now();
        plain = scaledWalk(b);
        baselineMs += msSince(start);
    };
    for (auto _ : state) {
        if (!modelFirst)
            runBaseline();
        const auto start = Clock::now();
        for (auto& model : b.models)
            model->refreshValues();
        modelMs += msSince(start);
        if (modelFirst)
            runBaseline();
        modelFirst = !modelFirst;
    }
    for (auto& model : b.models)
        model->forEachCell([&](double& value, const vellora::SiteIndex&, const korr::ModelIndex&) {
            cached += value;
        });
    if (cached != plain)
        state.SkipWithError("the caches hold other values than the walk read");
    const double n = double(state.iterations());
    state.counters["model_ms"] = modelMs / n;
    state.counters["baseline_ms"] = baselineMs / n;
    state.counters["ratio"] = baselineMs > 0 ? modelMs / baselineMs : 0;
    state.counters["aim_ratio"] = 1.5;
}
BENCHMARK(BM_FillCachesVsScaledWalk)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CellWriteVsRangeWalk(benchmark::State& state)
{
    Bench& b = bench();
    for (auto& model : b.models)
        model->refreshValues();
    // Every object's memory ranges, as the models keep them.
    std::vector<vellora::DataRangeList> ranges(b.objects.size());
    for (std::size_t i = 0; i < b.objects.size(); ++i)
        ranges[i].addObject(*b.objects[i]);

    korr::MetaObjectModel& target = *b.models[kOptions + kTables + kMaps / 2];
    const korr::ModelIndex cell = target.makeIndex(3, 5);
    int delivered = 0;
    target.changed.connect([&](const korr::ModelSelection& selection, const korr::Model*) {
        if (selection.contains(cell))
            ++delivered;
    });
    const vellora::EcuDataRef ref =
        target.getObject()->address(target.getObject()->siteElement({2, {5, 3, 0}}));
    const vellora::ChangeDetail detail{ref.address, ref.size, 0};

    double modelMs = 0.0;
    double baselineMs = 0.0;
    std::size_t hits = 0;
    bool modelFirst = true;
    std::uint8_t value = 0;
    auto runBaseline = [&] {
        const auto start = Clock::now();
        const std::vector<vellora::ChangeDetail> details{detail};
        hits = 0;
        for (const vellora::DataRangeList& list : ranges)
            hits += list.touches(details) ? 1 : 0;
        baselineMs += msSince(start);
    };
    for (auto _ : state) {
        if (!modelFirst)
            runBaseline();
        const auto start = Clock::now();
        target.setRaw(vellora::Var(++value, vellora::VarType::UInt8), cell, 2);
        modelMs += msSince(start);
        if (modelFirst)
            runBaseline();
        modelFirst = !modelFirst;
    }
    if (delivered != int(state.iterations()) || hits != 1)
        state.SkipWithError("the write's cell change did not come out once per write");
    const double n = double(state.iterations());
    state.counters["model_us"] = 1000.0 * modelMs / n;
    state.counters["baseline_us"] = 1000.0 * baselineMs / n;
    state.counters["ratio"] = baselineMs > 0 ? modelMs / baselineMs : 0;
    state.counters["aim_ratio"] = 2.0;
}
BENCHMARK(BM_CellWriteVsRangeWalk)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
