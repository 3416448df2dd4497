// Loading a generated A2L description of about 100 MB (300,000 MEASUREMENTs,
// 100,000 CHARACTERISTICs, 20,000 COMPU_METHODs, IF_DATA everywhere, CR LF
// line breaks) from a file into its token list and object tree with
// A2L::File::load, beside a floor: reading the same file and splitting it
// into tokens at blanks and line feeds with memchr. The file lies in $TMPDIR
// (else /tmp) and is in the page cache for both. The load reports its peak
// memory (resident set growth during the first load of the process, source
// text included) as a multiple of the file size; later loads reuse memory
// the process already holds.
#include "ecu/a2l/File.h"
#include "ecu/a2l/testsupport/A2lGenerator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct BenchFile
{
    std::size_t size = 0;
    std::filesystem::path path;

    BenchFile()
    {
        const std::string text = A2L::generateA2l(A2L::A2lGeneratorOptions());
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

const BenchFile& benchFile()
{
    static const BenchFile file;
    return file;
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

// Resets the peak resident set size to the current one.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_A2lLoadTokensAndTree(benchmark::State& state)
{
    const BenchFile& file = benchFile();
    static double peakRatio = -1;
    std::uint32_t tokens = 0;
    for (auto _ : state) {
        const bool first = peakRatio < 0;
        if (first)
            resetPeak();
        const std::size_t before = first ? statusBytes("VmRSS:") : 0;
        A2L::File a2l;
        const int result = a2l.load(file.path.string());
        if (result != 0 || !a2l.PROJECT || a2l.PROJECT->MODULE.empty() ||
            a2l.PROJECT->MODULE[0].MEASUREMENT.size() != 300000)
            state.SkipWithError("load failed");
        tokens = a2l.document().tokens().count();
        benchmark::DoNotOptimize(a2l.PROJECT.object());
        if (first) {
            const std::size_t peak = statusBytes("VmHWM:");
            peakRatio = static_cast<double>(peak - before) / static_cast<double>(file.size);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
    state.counters["peak_x_file"] = peakRatio;
    state.counters["file_MB"] = static_cast<double>(file.size) / 1e6;
    state.counters["tokens"] = tokens;
}
BENCHMARK(BM_A2lLoadTokensAndTree)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void BM_ReadAndSplitWithMemchr(benchmark::State& state)
{
    const BenchFile& file = benchFile();
    std::size_t tokens = 0;
    for (auto _ : state) {
        std::vector<char> text(file.size);
        std::FILE* f = std::fopen(file.path.c_str(), "rb");
        if (!f || std::fread(text.data(), 1, text.size(), f) != text.size())
            state.SkipWithError("read failed");
        if (f)
            std::fclose(f);
        tokens = 0;
        for (char separator : {' ', '\n'}) {
            const char* p = text.data();
            const char* end = p + text.size();
            while (const void* hit = std::memchr(p, separator, static_cast<std::size_t>(end - p))) {
                ++tokens;
                p = static_cast<const char*>(hit) + 1;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
    state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_ReadAndSplitWithMemchr)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
