// Loading a generated A2L file of about 64 MB (modules with many MEASUREMENT
// and CHARACTERISTIC blocks, IF_DATA, comments and strings) with
// A2L::File::load, beside a plain loop that counts the whitespace-separated
// words of the same bytes. The file lies in $TMPDIR (else /tmp) and is in the
// page cache for both. The load reports its peak memory (resident set growth
// during the first load of the process, source text included) as a multiple
// of the file size; later loads reuse memory the process already holds.
#include "ecu/a2l/File.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr std::size_t kTargetSize = 64u << 20;

std::string generateA2l()
{
    std::mt19937 random(29);
    std::uniform_int_distribution<int> small(0, 9999);
    std::string s;
    s.reserve(kTargetSize + (1 << 20));
    s += "/* Generated benchmark description */\nASAP2_VERSION 1 71\n"
         "/begin PROJECT bench \"Benchmark project\"\n"
         "  /begin HEADER \"generated file\" VERSION \"1.0\" /end HEADER\n";
    char line[512];
    for (int module = 0; s.size() < kTargetSize; ++module) {
        std::snprintf(line, sizeof line, "  /begin MODULE ecu_%d \"Module %d\"\n", module, module);
        s += line;
        s += "    /begin IF_DATA XCP\n"
             "      /begin PROTOCOL_LAYER 0x0101 25 25 25 25 25 25 25 8 8 BYTE_ORDER_MSB_LAST "
             "/end PROTOCOL_LAYER\n"
             "      /begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x7E8 "
             "BAUDRATE 500000 /end XCP_ON_CAN\n"
             "    /end IF_DATA\n";
        for (int i = 0; i < 40000 && s.size() < kTargetSize; ++i) {
            std::snprintf(line, sizeof line,
                          "    /begin MEASUREMENT Engine.Sensor_%d.value \"Measurement %d of "
                          "the engine\"\n"
                          "      UWORD CM.Speed_%d 0 0 %d.%d %d\n"
                          "      ECU_ADDRESS 0x%X\n"
                          "      FORMAT \"%%6.2\"\n"
                          "      // line comment %d\n"
                          "      /begin IF_DATA XCP /begin DAQ_EVENT VARIABLE /begin "
                          "DEFAULT_EVENT_LIST EVENT 0x0001 /end DEFAULT_EVENT_LIST /end DAQ_EVENT "
                          "/end IF_DATA\n"
                          "    /end MEASUREMENT\n",
                          i, i, i % 50, -small(random), small(random), small(random),
                          0x40000 + 4 * i, i);
            s += line;
            std::snprintf(line, sizeof line,
                          "    /begin CHARACTERISTIC Map_%d \"Map \\\"%d\\\" of the engine\"\n"
                          "      MAP 0x%X RL.Map CM.Map_%d -40 215.5\n"
                          "      /* axis */ /begin AXIS_DESCR STD_AXIS N CM.Speed 16 0 8000 "
                          "/end AXIS_DESCR\n"
                          "      /begin AXIS_DESCR STD_AXIS L CM.Load 12 0.0 1.5e2 /end "
                          "AXIS_DESCR\n"
                          "    /end CHARACTERISTIC\n",
                          i, i, 0x80004000 + 512 * i, i % 20);
            s += line;
        }
        s += "  /end MODULE\n";
    }
    s += "/end PROJECT\n";
    return s;
}

struct BenchFile
{
    std::string text = generateA2l();
    std::filesystem::path path;

    BenchFile()
    {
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

void BM_A2lFileLoad(benchmark::State& state)
{
    const BenchFile& file = benchFile();
    static double peakRatio = -1;
    for (auto _ : state) {
        const bool first = peakRatio < 0;
        if (first)
            resetPeak();
        const std::size_t before = first ? statusBytes("VmRSS:") : 0;
        A2L::File a2l;
        const int result = a2l.load(file.path.string());
        if (result != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(a2l.project.object());
        if (first) {
            const std::size_t peak = statusBytes("VmHWM:");
            peakRatio = static_cast<double>(peak - before) / static_cast<double>(file.text.size());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.text.size()));
    state.counters["peak_x_file"] = peakRatio;
    state.counters["file_MB"] = static_cast<double>(file.text.size()) / 1e6;
}
BENCHMARK(BM_A2lFileLoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_WordCountBaseline(benchmark::State& state)
{
    const std::string& text = benchFile().text;
    for (auto _ : state) {
        std::size_t words = 0;
        bool inWord = false;
        for (char c : text) {
            const bool space = c == ' ' || (c >= '\t' && c <= '\r');
            words += !space && !inWord;
            inWord = !space;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WordCountBaseline)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
