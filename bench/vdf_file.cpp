// Loading and saving an ECU definition file of 20,000 objects (V3.34, with
// its keyed digest) beside plain file I/O of the same bytes in the same run:
// - load: the file read and parsed into a definition, beside the file read
//   into memory;
// - save: the definition written through a temporary file that is flushed and
//   renamed, beside the same bytes written the same way.
// The file lies in $TMPDIR (else /tmp) and stays in the page cache.
#include "core/foundation/streams/Stream.h"
#include "core/runtime/files/ReplacingFile.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

#include <benchmark/benchmark.h>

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

void BM_VdfLoad(benchmark::State& state)
{
    BenchFile& f = benchFile();
    for (auto _ : state) {
        std::unique_ptr<vellora::Vdf> vdf = vellora::loadVdfFile(f.text);
        benchmark::DoNotOptimize(vdf.get());
    }
    state.counters["objects"] = kObjects;
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

void BM_PlainRead(benchmark::State& state)
{
    BenchFile& f = benchFile();
    for (auto _ : state) {
        korr::TFileStream in(f.text,
                             korr::TFileStream::ModeShare | korr::TFileStream::ModeOpenRead);
        vellora::VdfBytes bytes(std::size_t(in.size()));
        in.read(bytes.data(), std::uint32_t(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

void BM_VdfSave(benchmark::State& state)
{
    BenchFile& f = benchFile();
    for (auto _ : state)
        vellora::saveVdfFile(*f.vdf, f.text, 35);
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

void BM_PlainWrite(benchmark::State& state)
{
    BenchFile& f = benchFile();
    const korr::String target(f.copy.wstring());
    for (auto _ : state) {
        korr::ReplacingFileStream out;
        out.openFor(target, korr::TFileStream::ModeCreate);
        out.write(f.bytes.data(), std::uint32_t(f.bytes.size()));
        out.commit();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.bytes.size()));
}

BENCHMARK(BM_VdfLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VdfSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
