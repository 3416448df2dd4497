// Loading a generated A2L description of about 100 MB (300,000 MEASUREMENTs,
// 100,000 CHARACTERISTICs, 20,000 COMPU_METHODs, IF_DATA everywhere, CR LF
// line breaks) from a file into its token list and object tree with
// A2L::File::load, beside a floor: reading the same file and splitting it
// into tokens at blanks and line feeds with memchr. The file lies in $TMPDIR
// (else /tmp) and is in the page cache for both. The load reports its peak
// memory (resident set growth during the first load of the process, source
// text included) as a multiple of the file size; later loads reuse memory
// the process already holds. Beside it, text_tokens_x_file is what the
// source text and the token records alone hold (the part of the peak no
// object tree can avoid), as a multiple of the file size, and
// floor_peak_x_file the least the text, the tokens and any layout of the
// tree's objects can hold (see TreeFloor), which lies above the aim.
//
// Each load runs on the generated file (first argument 0) and on one of
// about 2 MB, the size of a real ECU's description (1); with the MODULE read
// on two threads as the program reads it (second argument 0) and on one (1;
// two_threads says which ran; the peak of a variant that is not the first of
// the process counts memory the process already held). Beside its own
// rate it prints the floor's rate measured on the same file in the same run
// (base_MB_s; the load's rate counts the tree's destruction, as the
// time does), its rate as a share of the floor (x_base) and the aims:
// aim_MB_s (at least 150 MB/s for files of 1 MB and more) and
// aim_peak_x_file (peak resident growth at most 3 times the file).
#include "ecu/a2l/File.h"
#include "ecu/a2l/testsupport/A2lGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct BenchFile
{
    std::size_t size = 0;
    std::filesystem::path path;

    explicit BenchFile(const A2L::A2lGeneratorOptions& options)
    {
        const std::string text = A2L::generateA2l(options);
        size = text.size();
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path folder =
            tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
        path = folder / ("bench_a2l_load_" + std::to_string(std::random_device()()) + ".a2l");
        std::ofstream(path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    ~BenchFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

// The generated file (0) or one of real size (1).
const BenchFile& benchFile(int which)
{
    if (which == 0) {
        static const BenchFile large{A2L::A2lGeneratorOptions()};
        return large;
    }
    static const BenchFile real{[] {
        A2L::A2lGeneratorOptions options;
        options.seed = 7;
        options.measurements = 6000;
        options.characteristics = 2000;
        options.compuMethods = 400;
        return options;
    }()};
    return real;
}

// Reads the file and splits it at blanks and line feeds; returns the count.
std::size_t readAndSplit(const BenchFile& file)
{
    std::vector<char> text(file.size);
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    const bool ok = f && std::fread(text.data(), 1, text.size(), f) == text.size();
    if (f)
        std::fclose(f);
    if (!ok)
        return 0;
    std::size_t tokens = 0;
    for (char separator : {' ', '\n'}) {
        const char* p = text.data();
        const char* end = p + text.size();
        while (const void* hit = std::memchr(p, separator, static_cast<std::size_t>(end - p))) {
            ++tokens;
            p = static_cast<const char*>(hit) + 1;
        }
    }
    return tokens;
}

// The floor's rate on the file in MB/s (best of a few runs).
double floorRate(const BenchFile& file)
{
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readAndSplit(file));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, static_cast<double>(file.size) / 1e6 / took.count());
    }
    return best;
}

// Resident set size and its peak, in bytes, from /proc/self/status.
std::size_t statusBytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string name;
    while (in >> name) {
        if (name == key) {
            std::size_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// What the tree holds at the least, whatever its layout: every object the
// model makes (keyword objects and the file, parameters and other values,
// IF_DATA content, and each container a keyword object holds as a member,
// empty or not) is a polymorphic object with its owner or its child beside
// its vtable pointer, 16 bytes; a list's element storage is not counted.
struct TreeFloor
{
    std::size_t objects = 0;
    std::size_t containers = 0;
};

void countObjects(const A2L::Object& object, TreeFloor& floor)
{
    ++floor.objects;
    if ((object.kind() & 0xF000) == 0x6000)
        ++floor.containers;
    for (int i = 0;; ++i) {
        const A2L::Object* child = object.child(i);
        if (!child)
            break;
        countObjects(*child, floor);
    }
    for (int k = 0;; ++k) {
        const A2L::Object* slot = object.child(A2L::Object::kSlot + k);
        if (!slot)
            break;
        countObjects(*slot, floor);
    }
}

// Resets the peak resident set size to the current one.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_A2lLoadTokensAndTree(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const bool oneThread = state.range(1) != 0;
    const BenchFile& file = benchFile(which);
    static double peakRatios[2][2] = {{-1, -1}, {-1, -1}};
    double& peakRatio = peakRatios[which][oneThread ? 1 : 0];
    bool tookAhead = false;
    std::uint32_t tokens = 0;
    std::size_t tokenBytes = 0;
    double seconds = 0;
    static TreeFloor treeFloor;
    std::chrono::duration<double> walked{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool first = peakRatio < 0;
        if (first)
            resetPeak();
        const std::size_t before = first ? statusBytes("VmRSS:") : 0;
        {
            A2L::File a2l;
            if (oneThread)
                a2l.setParallelReadTokens(A2L::File::kNoParallelRead);
            const int result = a2l.load(file.path.string());
            tookAhead = a2l.tookChildrenReadAhead();
            if (result != 0 || !a2l.PROJECT || a2l.PROJECT->MODULE.empty() ||
                a2l.PROJECT->MODULE[0].MEASUREMENT.size() != (which == 0 ? 300000u : 6000u))
                state.SkipWithError("load failed");
            tokens = a2l.document().tokens().count();
            tokenBytes = a2l.document().tokens().memoryUsage();
            benchmark::DoNotOptimize(a2l.PROJECT.object());
            if (first) {
                const std::size_t peak = statusBytes("VmHWM:");
                peakRatio = static_cast<double>(peak - before) / static_cast<double>(file.size);
                // The walk is no part of the load: its time is left out.
                const auto walkStart = std::chrono::steady_clock::now();
                treeFloor = {};
                countObjects(a2l, treeFloor);
                walked = std::chrono::steady_clock::now() - walkStart;
            }
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count() - walked.count();
        walked = {};
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
    const double rate =
        static_cast<double>(file.size) / 1e6 * static_cast<double>(state.iterations()) / seconds;
    const double base = floorRate(file);
    state.counters["two_threads"] = tookAhead ? 1 : 0;
    state.counters["peak_x_file"] = peakRatio;
    state.counters["aim_peak_x_file"] = 3;
    state.counters["text_tokens_x_file"] =
        static_cast<double>(file.size + tokenBytes) / static_cast<double>(file.size);
    // The source text (values refer to it and writing passes it), four
    // bytes a token (its place in the text) and the tree's floor above.
    state.counters["floor_peak_x_file"] =
        static_cast<double>(file.size + 4 * std::size_t(tokens) + 16 * treeFloor.objects) /
        static_cast<double>(file.size);
    state.counters["objects"] = static_cast<double>(treeFloor.objects);
    state.counters["containers"] = static_cast<double>(treeFloor.containers);
    state.counters["file_MB"] = static_cast<double>(file.size) / 1e6;
    state.counters["tokens"] = tokens;
    state.counters["MB_s"] = rate;
    state.counters["aim_MB_s"] = 150;
    state.counters["base_MB_s"] = base;
    state.counters["x_base"] = rate / base;
}
BENCHMARK(BM_A2lLoadTokensAndTree)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);

void BM_ReadAndSplitWithMemchr(benchmark::State& state)
{
    const BenchFile& file = benchFile(static_cast<int>(state.range(0)));
    std::size_t tokens = 0;
    for (auto _ : state) {
        tokens = readAndSplit(file);
        if (tokens == 0)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
    state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_ReadAndSplitWithMemchr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Where the second thread pays: files of about 1 to 31 MB (thousands of
// MEASUREMENTs: first argument) loaded with the MODULE read on two threads
// where the program would (second argument 0) and on one (1), wall time and
// the process's processor time side by side. The main prints, for each
// size, one thread's wall time over two threads' and two threads'
// processor time over one's.
const BenchFile& sizedFile(int thousands)
{
    static std::map<int, std::unique_ptr<BenchFile>> files;
    std::unique_ptr<BenchFile>& file = files[thousands];
    if (!file) {
        A2L::A2lGeneratorOptions options;
        options.seed = 11;
        options.measurements = thousands * 1000;
        options.characteristics = thousands * 1000 / 3;
        options.compuMethods = std::max(1, thousands * 1000 / 15);
        file = std::make_unique<BenchFile>(options);
    }
    return *file;
}

constexpr int kSizes[] = {3, 6, 12, 24, 36, 48, 60, 70, 81, 100};

void BM_A2lThreadsBySize(benchmark::State& state)
{
    const BenchFile& file = sizedFile(static_cast<int>(state.range(0)));
    const bool oneThread = state.range(1) != 0;
    bool tookAhead = false;
    std::uint32_t tokens = 0;
    for (auto _ : state) {
        A2L::File a2l;
        if (oneThread)
            a2l.setParallelReadTokens(A2L::File::kNoParallelRead);
        if (a2l.load(file.path.string()) != 0 || !a2l.PROJECT)
            state.SkipWithError("load failed");
        tookAhead = a2l.tookChildrenReadAhead() || a2l.tookTokensReadAhead();
        tokens = a2l.document().tokens().count();
    }
    state.counters["two_threads"] = tookAhead ? 1 : 0;
    state.counters["file_MB"] = static_cast<double>(file.size) / 1e6;
    state.counters["tokens"] = tokens;
}
void sizeCases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"thousands", "one_thread"});
    for (int thousands : kSizes)
        for (int one : {0, 1})
            b->Args({thousands, one});
    b->Unit(benchmark::kMillisecond)->MinTime(1.5)->UseRealTime()->MeasureProcessCPUTime();
}
BENCHMARK(BM_A2lThreadsBySize)->Apply(sizeCases);

// Keeps the wall and processor time of each run by name.
class ThreadsReporter : public benchmark::ConsoleReporter
{
public:
    struct Times
    {
        double wall = 0;
        double cpu = 0;
        double tokens = 0;
        double megabytes = 0;
    };
    std::map<std::string, Times> times;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            Times& t = times[run.benchmark_name()];
            t.wall = run.real_accumulated_time / static_cast<double>(run.iterations);
            t.cpu = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            if (auto c = run.counters.find("tokens"); c != run.counters.end())
                t.tokens = c->second;
            if (auto c = run.counters.find("file_MB"); c != run.counters.end())
                t.megabytes = c->second;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ThreadsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int thousands : kSizes) {
        const std::string name = "BM_A2lThreadsBySize/thousands:" + std::to_string(thousands);
        const auto two = reporter.times.find(name + "/one_thread:0/min_time:1.500/process_time/real_time");
        const auto one = reporter.times.find(name + "/one_thread:1/min_time:1.500/process_time/real_time");
        if (two == reporter.times.end() || one == reporter.times.end() || two->second.wall <= 0)
            continue;
        std::printf("%6.1f MB, %9.0f tokens: one thread's wall time / two threads' %.3f "
                    "(%.1f / %.1f ms), two threads' processor time / one's %.3f\n",
                    two->second.megabytes, two->second.tokens, one->second.wall / two->second.wall,
                    one->second.wall * 1e3, two->second.wall * 1e3,
                    two->second.cpu / one->second.cpu);
    }
    benchmark::Shutdown();
    return 0;
}
