// Loading and saving an ECU definition file of 20,000 objects (V3.34, with
// its keyed digest) beside plain file I/O of the same bytes in the same run:
// - load: the file read and parsed into a definition, beside the file read
//   into memory;
// - save: the definition written through a temporary file that is flushed and
//   renamed, beside the same bytes written the same way.
// - build: the same 20,000 objects made in memory through their setters and
//   the definition's finishing step, no file at all: the floor of any load
//   into this object model, beside the same plain read.
// The file lies in $TMPDIR (else /tmp) and stays in the page cache. The load
// and save benchmarks also time the plain I/O of each iteration (outside
// their own timing) and report "ms" (their mean) and "x_plain" (their time
// over the plain I/O's), so that one run gives the ratio. Releasing the loaded
// definition is not part of loading: it happens outside the timing.
#include "core/foundation/streams/Stream.h"
#include "core/runtime/files/ReplacingFile.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

constexpr int kObjects = 20000;

std::unique_ptr<vellora::Vdf> makeDefinition()
{
    auto vdf = std::make_unique<vellora::Vdf>();
    vdf->setName("BENCH");
    vdf->setIdentity(vellora::EcuIdentity::legacy("BENCH", "1.00"));
    for (int i = 0; i < kObjects; ++i) {
        vellora::ComType* object = nullptr;
        switch (i % 10) {
        case 0:
            object = vdf->createTable();
            break;
        case 1:
            object = vdf->createMap();
            break;
        case 2:
            object = vdf->createOption();
            break;
        default:
            object = vdf->createParameter();
            break;
        }
        object->setName(korr::String("Object_") + korr::String(std::to_string(i)));
        object->setAddress(0x10000 + std::uint32_t(i) * 4, 2);
        object->setDataType(7);
        object->setScale(vellora::Var::ofDouble(0.1 * (i % 7 + 1)));
        object->setUnits(vellora::UnitsRecord("kPa"));
        object->setFormatText("%.2f");
        object->setAttribute("group", korr::String(std::to_string(i % 13)));
    }
    vdf->finishLoading();
    return vdf;
}

struct BenchFile
{
    std::filesystem::path path;
    std::filesystem::path copy;
    korr::String text;
    std::unique_ptr<vellora::Vdf> vdf = makeDefinition();
    vellora::VdfBytes bytes;

    BenchFile()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path folder =
            tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
        const std::string stem = "bench_vdf_" + std::to_string(std::random_device()());
        path = folder / (stem + ".vdf");
        copy = folder / (stem + "_plain.vdf");
        text = korr::String(path.wstring());
        vellora::saveVdfFile(*vdf, text, 35);
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~BenchFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::filesystem::remove(copy, ec);
    }
};

BenchFile& benchFile()
{
    static BenchFile file;
    return file;
}

void plainRead(const BenchFile& f)
{
    korr::TFileStream in(f.text, korr::TFileStream::ModeShare | korr::TFileStream::ModeOpenRead);
    vellora::VdfBytes bytes(std::size_t(in.size()));
    in.read(bytes.data(), std::uint32_t(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
}

void plainWrite(const BenchFile& f)
{
    korr::ReplacingFileStream out;
    out.openFor(korr::String(f.copy.wstring()), korr::TFileStream::ModeCreate);
    out.write(f.bytes.data(), std::uint32_t(f.bytes.size()));
    out.commit();
}

using BenchClock = std::chrono::steady_clock;

double secondsOf(BenchClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Runs `work` as the timed body and `plain` untimed beside it; what `work`
// returns is released untimed. Reports the mean milliseconds of `work` and
// its ratio to `plain`.
template <class Work, class Plain>
void timedBeside(benchmark::State& state, Work work, Plain plain)
{
    double workSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto start = BenchClock::now();
        auto result = work();
        workSeconds += secondsOf(BenchClock::now() - start);
        state.PauseTiming();
        benchmark::DoNotOptimize(result);
        result = {};
        const auto plainStart = BenchClock::now();
        plain();
        plainSeconds += secondsOf(BenchClock::now() - plainStart);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["ms"] = n > 0 ? 1000 * workSeconds / n : 0;
    state.counters["x_plain"] = plainSeconds > 0 ? workSeconds / plainSeconds : 0;
}

void BM_VdfLoad(benchmark::State& state)
{
    BenchFile& f = benchFile();
    timedBeside(
        state,
        [&f] {
            std::unique_ptr<vellora::Vdf> vdf = vellora::loadVdfFile(f.text);
            benchmark::DoNotOptimize(vdf.get());
            return vdf;
        },
        [&f] { plainRead(f); });
    state.counters["objects"] = kObjects;
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

void BM_BuildDefinition(benchmark::State& state)
{
    BenchFile& f = benchFile();
    timedBeside(
        state,
        [] {
            std::unique_ptr<vellora::Vdf> vdf = makeDefinition();
            benchmark::DoNotOptimize(vdf.get());
            return vdf;
        },
        [&f] { plainRead(f); });
    state.counters["objects"] = kObjects;
}

// The part of every load that is not parsing: the file read into the
// archive and its keyed digest checked.
void BM_ReadAndVerify(benchmark::State& state)
{
    BenchFile& f = benchFile();
    timedBeside(
        state,
        [&f] {
            auto ar = std::make_unique<vellora::VdfArchive>(f.text, vellora::VdfArchive::kReading);
            ar->readHeader();
            benchmark::DoNotOptimize(ar->data());
            return ar;
        },
        [&f] { plainRead(f); });
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

void BM_PlainRead(benchmark::State& state)
{
    BenchFile& f = benchFile();
    for (auto _ : state)
        plainRead(f);
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

void BM_VdfSave(benchmark::State& state)
{
    BenchFile& f = benchFile();
    timedBeside(
        state,
        [&f] {
            vellora::saveVdfFile(*f.vdf, f.text, 35);
            return 0;
        },
        [&f] { plainWrite(f); });
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

void BM_PlainWrite(benchmark::State& state)
{
    BenchFile& f = benchFile();
    for (auto _ : state)
        plainWrite(f);
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

BENCHMARK(BM_VdfLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDefinition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndVerify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VdfSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
