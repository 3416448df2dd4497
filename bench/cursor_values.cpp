// The values at a cursor position over 500 channels of a loaded log file,
// beside the same 500 direct valueAt calls in the same run.
//
// BM_CursorValues: one cursor computation per position as the views ask
// for it: the log file is given the position (setCursor with force) and
// cursor targets for all 500 channels (and the reference target); its
// loader completes the position with its distance and reads every target's
// value through its own sample cursors; the time runs until the result is
// current and has been copied out (cursorValues). BM_DirectValueAt, the
// baseline, is the 500 valueAt calls alone on the same positions over the
// same channels, on the calling thread. Both report the 50th and 99th
// percentile of one position's wall time in microseconds; BM_CursorValues
// also x_base, its 99th percentile over the baseline's, measured in the
// same benchmark.
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>

namespace {

using lumo::TimeValue;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kChannels = 500;
// Per channel; the memory log is held twice (the factory's copy and the
// source's), so the samples are kept to a few tens of MB in all.
constexpr std::size_t kSamples = 5'000;
constexpr std::size_t kPositions = 2'000;
constexpr TimeValue kPeriod = 10'000'000;

void pump()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

struct Bench
{
    Bench()
    {
        lumo::test::MemoryLog memory;
        std::vector<TimeValue> times;
        std::vector<double> values;
        std::vector<double> distances;
        for (std::size_t i = 0; i < kSamples; ++i) {
            times.push_back(static_cast<TimeValue>(i) * kPeriod);
            values.push_back(static_cast<double>(i % 977));
            distances.push_back(static_cast<double>(i) * 0.5);
        }
        memory.add("Distance", "distance:m", times, distances).autoRange = false;
        for (std::size_t c = 0; c < kChannels; ++c)
            memory.add(("Channel " + std::to_string(c)).c_str(), "", times, values).autoRange =
                false;
        memory.updateDuration();
        file = lumo::LogFilePtr(new lumo::LogFile(nullptr, korr::String("cursor_values.qlo")));
        file->setSourceFactory(lumo::test::MemoryLogSource::factory(memory));
        file->load();
        do {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (file->isLoading());
        if (!file->isLoaded()) {
            std::fprintf(stderr, "cursor_values: the log did not load: %s\n",
                         file->errorMessage().toStdString().c_str());
            std::exit(1);
        }
        std::vector<lumo::CursorTarget> targets;
        lumo::CursorTarget reference;
        reference.log = file.get();
        reference.kind = lumo::CursorTarget::Reference;
        targets.push_back(reference);
        for (std::size_t c = 0; c < kChannels; ++c) {
            lumo::CursorTarget target;
            target.log = file.get();
            target.channel =
                file->channelByName(korr::String(("Channel " + std::to_string(c)).c_str()));
            target.kind = lumo::CursorTarget::Value;
            channels.push_back(target.channel);
            targets.push_back(target);
        }
        file->setCursorTargets(targets);
        std::mt19937_64 random(11);
        const auto end = static_cast<std::uint64_t>(times.back());
        for (std::size_t i = 0; i < kPositions; ++i)
            positions.push_back(static_cast<TimeValue>(random() % end));
        // The first computation opens the loader's cursors.
        cursorJob(positions.front());
    }

    // One computation through the log file, until its result is current.
    lumo::LayerCursorData cursorJob(TimeValue time)
    {
        file->setCursor(lumo::XPosition::fromTime(time), true);
        bool current = false;
        for (;;) {
            file->cursorData(&current);
            if (current)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        return file->cursorValues();
    }

    lumo::LogFilePtr file;
    std::vector<lumo::LogChannelPtr> channels;
    std::vector<TimeValue> positions;
};

std::unique_ptr<Bench>& held()
{
    static std::unique_ptr<Bench> bench;
    return bench;
}

Bench& bench()
{
    if (!held())
        held() = std::make_unique<Bench>();
    return *held();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

// The microseconds of each position, over every position once.
template <class Step>
std::vector<double> timed(Step&& step)
{
    std::vector<double> spent;
    spent.reserve(kPositions);
    for (TimeValue time : bench().positions) {
        const auto start = Clock::now();
        step(time);
        const std::chrono::duration<double, std::micro> took = Clock::now() - start;
        spent.push_back(took.count());
    }
    pump();
    return spent;
}

std::vector<double> directValueAt(std::vector<lumo::SampleCursor>& cursors)
{
    std::vector<korr::TypedNumber> values(kChannels);
    return timed([&](TimeValue time) {
        for (std::size_t c = 0; c < kChannels; ++c)
            values[c] = cursors[c].valueAt(time);
        benchmark::DoNotOptimize(values.data());
    });
}

std::vector<double> cursorValues()
{
    return timed([&](TimeValue time) {
        const lumo::LayerCursorData data = bench().cursorJob(time);
        benchmark::DoNotOptimize(data.values.data());
    });
}

std::vector<lumo::SampleCursor> cursorsOver(const std::vector<lumo::LogChannelPtr>& channels)
{
    std::vector<lumo::SampleCursor> cursors;
    cursors.reserve(channels.size());
    for (const lumo::LogChannelPtr& channel : channels)
        cursors.emplace_back(channel);
    return cursors;
}

void report(benchmark::State& state, const std::vector<double>& spent)
{
    state.counters["p50_us"] = percentile(spent, 0.50);
    state.counters["p99_us"] = percentile(spent, 0.99);
}

void BM_DirectValueAt(benchmark::State& state)
{
    std::vector<lumo::SampleCursor> cursors = cursorsOver(bench().channels);
    std::vector<double> spent;
    for (auto _ : state) {
        const std::vector<double> run = directValueAt(cursors);
        spent.insert(spent.end(), run.begin(), run.end());
    }
    report(state, spent);
}

void BM_CursorValues(benchmark::State& state)
{
    std::vector<lumo::SampleCursor> baseCursors = cursorsOver(bench().channels);
    std::vector<double> spent;
    std::vector<double> base;
    for (auto _ : state) {
        const std::vector<double> run = cursorValues();
        spent.insert(spent.end(), run.begin(), run.end());
        state.PauseTiming();
        const std::vector<double> baseRun = directValueAt(baseCursors);
        base.insert(base.end(), baseRun.begin(), baseRun.end());
        state.ResumeTiming();
    }
    report(state, spent);
    const double baseP99 = percentile(base, 0.99);
    state.counters["base_p99_us"] = baseP99;
    state.counters["x_base"] = baseP99 > 0.0 ? percentile(spent, 0.99) / baseP99 : 0.0;
}

BENCHMARK(BM_DirectValueAt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CursorValues)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The log file closes while the main thread's queue still runs.
    if (held()) {
        held()->file->close();
        pump();
        held().reset();
    }
    return 0;
}
