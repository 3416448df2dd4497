// Importing a generated A2L description into an ECU definition: 10,000
// MEASUREMENTs, 8,000 CHARACTERISTICs (values, curves on their own and on
// shared axis points, maps), 2,000 AXIS_PTS, 1,000 COMPU_METHODs (a quarter
// verbal tables with their COMPU_VTABs), FUNCTIONs and GROUPs, from text in
// memory, at 1x, 2x and 4x that size.
//
// BM_A2lParseAndImport times A2L::File::load and the import together;
// BM_A2lImportPasses times the import passes alone (the parse of each
// iteration is left out of the timing), BM_A2lParseAlone the parse alone. Each runs with the
// module's hash indexes (the import as built) and with them off, the import's look-ups by name then
// scanning their lists (the baseline: what the look-ups cost without the indexes). Aims: parse and
// import below 1 s and the passes below 0.5 s at 1x, and growth per doubling of at most 2.2x; the
// counter "objects" is the number of definition objects made. BM_A2lParseAndImport also prints its
// rate (MB_s) beside the aim (aim_MB_s, at least 100 MB/s), the rate of a floor measured on the
// same text in the same run (base_MB_s: copying the text and splitting it at blanks and line feeds
// with memchr) and its rate as a share of the floor (x_base); the rate leaves out the destruction
// of the definition and the loader after each iteration, which the time counts.
// BM_A2lDefinitionCopy copies the definition an import made, in memory: the
// part of the passes' time that making the objects alone takes.
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/a2l/import/LoaderA2L.h"
#include "ecu/a2l/testsupport/A2lGenerator.h"
#include "ecu/definition/Vdf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

class QuietReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report&) override { ++count; }
    int count = 0;
};

const std::string& importText(int scale)
{
    static std::map<int, std::string> texts;
    auto found = texts.find(scale);
    if (found != texts.end())
        return found->second;
    A2L::A2lGeneratorOptions options;
    options.seed = 33;
    options.measurements = 10000 * scale;
    options.characteristics = 8000 * scale;
    options.axisPts = 2000 * scale;
    options.compuMethods = 1000 * scale;
    options.functions = 200 * scale;
    options.groups = 100 * scale;
    options.ifData = true;
    options.crlf = false;
    return texts.emplace(scale, A2L::generateA2l(options)).first->second;
}

// The floor's rate on the text in MB/s (best of a few runs).
double floorRate(const std::string& text)
{
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<char> copy(text.begin(), text.end());
        std::size_t tokens = 0;
        for (char separator : {' ', '\n'}) {
            const char* p = copy.data();
            const char* end = p + copy.size();
            while (const void* hit = std::memchr(p, separator, static_cast<std::size_t>(end - p))) {
                ++tokens;
                p = static_cast<const char*>(hit) + 1;
            }
        }
        benchmark::DoNotOptimize(tokens);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, static_cast<double>(text.size()) / 1e6 / took.count());
    }
    return best;
}

int objectCount(const vellora::Vdf& vdf)
{
    return vdf.valueObjectCount() + vdf.ecuStringCount();
}

void runImport(benchmark::State& state, bool indexes, bool timeParse)
{
    const int scale = int(state.range(0));
    const std::string& text = importText(scale);
    int objects = 0;
    int messages = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!timeParse)
            state.PauseTiming();
        QuietReporter reporter;
        vellora::LoaderA2L::Options options;
        options.reporter = &reporter;
        options.moduleIndexes = indexes;
        auto loader = std::make_unique<vellora::LoaderA2L>(options);
        const int status = loader->file().load("generated.a2l", text.data(), text.size());
        if (!timeParse)
            state.ResumeTiming();
        auto vdf = loader->load(korr::String("generated.a2l"), status, std::string(40, '0'));
        objects = objectCount(*vdf);
        messages = reporter.count;
        if (!timeParse)
            state.PauseTiming();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        vdf.reset();
        loader.reset();
        if (!timeParse)
            state.ResumeTiming();
    }
    if (timeParse) {
        const double rate = static_cast<double>(text.size()) / 1e6 *
                            static_cast<double>(state.iterations()) / seconds;
        const double base = floorRate(text);
        state.counters["MB_s"] = rate;
        state.counters["aim_MB_s"] = 100;
        state.counters["base_MB_s"] = base;
        state.counters["x_base"] = rate / base;
    }
    state.counters["objects"] = objects;
    state.counters["messages"] = messages;
    state.counters["MB"] = double(text.size()) / 1e6;
}

void BM_A2lParseAndImport(benchmark::State& state)
{
    runImport(state, true, true);
}
void BM_A2lParseAndImport_NoIndexes(benchmark::State& state)
{
    runImport(state, false, true);
}
void BM_A2lImportPasses(benchmark::State& state)
{
    runImport(state, true, false);
}
void BM_A2lImportPasses_NoIndexes(benchmark::State& state)
{
    runImport(state, false, false);
}

// The parse alone, as BM_A2lParseAndImport does it (the loader made, the
// text loaded), without the passes: the part of its time the passes cannot
// take back. Its rate counts the same steps; the loader is released outside
// the timing.
void BM_A2lParseAlone(benchmark::State& state)
{
    const std::string& text = importText(int(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QuietReporter reporter;
        vellora::LoaderA2L::Options options;
        options.reporter = &reporter;
        auto loader = std::make_unique<vellora::LoaderA2L>(options);
        benchmark::DoNotOptimize(loader->file().load("generated.a2l", text.data(), text.size()));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        state.PauseTiming();
        loader.reset();
        state.ResumeTiming();
    }
    state.counters["MB_s"] =
        static_cast<double>(text.size()) / 1e6 * static_cast<double>(state.iterations()) / seconds;
    state.counters["MB"] = double(text.size()) / 1e6;
}

// What any import into this object model has to do besides the parse: the
// definition the import made, copied in memory (every object made again
// with its names, texts, scaling, attributes and categories, nothing read,
// formatted or looked up). Its time plus BM_A2lParseAlone's, beside the time
// the aim allows (aim_ms: the text at 100 MB/s), shows how much of that
// time the object model leaves. The copy is released outside the timing.
void BM_A2lDefinitionCopy(benchmark::State& state)
{
    const std::string& text = importText(int(state.range(0)));
    QuietReporter reporter;
    vellora::LoaderA2L::Options options;
    options.reporter = &reporter;
    auto loader = std::make_unique<vellora::LoaderA2L>(options);
    const int status = loader->file().load("generated.a2l", text.data(), text.size());
    const auto imported = loader->load(korr::String("generated.a2l"), status, std::string(40, '0'));
    loader.reset();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto copy = std::make_unique<vellora::Vdf>(*imported);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["copy_ms"] = n > 0 ? 1000 * seconds / n : 0;
    state.counters["aim_ms"] = static_cast<double>(text.size()) / 1e6 / 100 * 1000;
    state.counters["objects"] = objectCount(*imported);
    state.counters["MB"] = double(text.size()) / 1e6;
}

BENCHMARK(BM_A2lParseAndImport)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A2lParseAndImport_NoIndexes)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A2lParseAlone)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A2lImportPasses)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A2lImportPasses_NoIndexes)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A2lDefinitionCopy)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
