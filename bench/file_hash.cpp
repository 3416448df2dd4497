// SHA-256 of a 1 GiB file read through mapped views beside the system's
// sha256sum of the same file (run as a child process, so its start-up is in
// its time). The file lies in $TMPDIR (else /tmp) and is in the page cache for
// both (the mapped hash runs first and reads it in). A separate benchmark:
// making the file alone takes a few seconds.
#include "core/runtime/files/FileHash.h"
#include "core/runtime/files/MemoryMappedFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

constexpr std::uint64_t kFileSize = 1ull << 30;

struct BigFile
{
    std::filesystem::path path;

    BigFile()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path folder =
            tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
        path = folder / ("bench_file_hash_" + std::to_string(std::random_device()()) + ".bin");
        std::vector<char> chunk(1 << 20);
        std::mt19937_64 random(11);
        std::ofstream out(path, std::ios::binary);
        for (std::uint64_t done = 0; done < kFileSize; done += chunk.size()) {
            for (std::size_t i = 0; i < chunk.size(); i += 8) {
                const std::uint64_t v = random();
                std::memcpy(chunk.data() + i, &v, 8);
            }
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    }
    ~BigFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

const BigFile& bigFile()
{
    static const BigFile file;
    return file;
}

void BM_MappedFileSha256(benchmark::State& state)
{
    const korr::String path(bigFile().path.wstring());
    korr::FileHash::sha256File(path); // into the page cache
    for (auto _ : state) {
        auto digest = korr::FileHash::sha256File(path);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_Sha256sum(benchmark::State& state)
{
    const std::string command = "sha256sum '" + bigFile().path.string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sha256sum failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(BM_MappedFileSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
