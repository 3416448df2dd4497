// SHA-256 of a 1 GiB file three ways, all with the same digest code (the
// library's OpenSSL context): FileHash::sha256File, which reads the file
// through mapped views; FileHash::sha256 over a TFileStream of the file, read
// in its 8 KiB pieces; and the file read through a std::ifstream in 1 MiB
// pieces. The file lies in $TMPDIR (else /tmp); each benchmark reads it once
// untimed and checks its digest against the mapped one, so all three find it
// in the page cache and time the reading and hashing alone. A separate
// benchmark: making the file alone takes a few seconds.
#include "core/foundation/streams/Stream.h"
#include "core/runtime/crypto/Digest.h"
#include "core/runtime/files/FileHash.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <array>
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

using korr::FileHash::Sha256Digest;

// The digest of the file read through mapped views, made once.
const Sha256Digest& mappedDigest()
{
    static const Sha256Digest digest =
        korr::FileHash::sha256File(korr::testing::pathText(bigFile().path));
    return digest;
}

// Times `hash` over the file after one untimed run (which reads the file into
// the page cache) whose digest must be the mapped one.
template <class Hash>
void timeHash(benchmark::State& state, Hash hash)
{
    if (hash() != mappedDigest()) {
        state.SkipWithError("the digests differ");
        return;
    }
    for (auto _ : state) {
        Sha256Digest digest = hash();
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_MappedViews(benchmark::State& state)
{
    const korr::String path = korr::testing::pathText(bigFile().path);
    timeHash(state, [&] { return korr::FileHash::sha256File(path); });
}

void BM_FileStream(benchmark::State& state)
{
    const korr::String path = korr::testing::pathText(bigFile().path);
    timeHash(state, [&] {
        korr::TFileStream stream(path,
                                 korr::TFileStream::ModeShare | korr::TFileStream::ModeOpenRead);
        return korr::FileHash::sha256(stream);
    });
}

void BM_Ifstream(benchmark::State& state)
{
    std::vector<char> buffer(1 << 20);
    timeHash(state, [&] {
        std::ifstream in(bigFile().path, std::ios::binary);
        korr::sha256::Context ctx;
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0)
            korr::sha256::update(ctx, buffer.data(), static_cast<std::size_t>(in.gcount()));
        Sha256Digest digest;
        korr::sha256::final(ctx, digest.data());
        return digest;
    });
}

BENCHMARK(BM_MappedViews)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FileStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Ifstream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
