// Stream writes and reads of a compound file beside plain file writes and reads
// of the same bytes, through the same chunk sizes. The files lie in $TMPDIR
// (else /tmp); reads find them in the page cache, as a log viewer usually does.
// Writes are timed up to the last byte handed over (the compound stream's
// length recorded); the flush to the disk at closing, which both do, is not
// timed. Times are wall times.
#include "core/foundation/compression/CompoundFile.h"
#include "core/foundation/streams/Stream.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

using korr::testing::pathText;

namespace {

constexpr std::size_t kTotal = 32u << 20;

std::filesystem::path scratchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
}

const std::vector<std::uint8_t>& payload()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(kTotal);
        std::mt19937 random(7);
        for (auto& x : b)
            x = static_cast<std::uint8_t>(random());
        return b;
    }();
    return bytes;
}

// The two files of the read benchmarks, written once and removed at exit.
struct ReadFiles
{
    std::filesystem::path plain = scratchFolder() / "bench_plain.bin";
    std::filesystem::path compound = scratchFolder() / "bench_compound.cmp";
    std::uint32_t blockSize = 0;

    void prepare(std::uint32_t block)
    {
        if (blockSize == block)
            return;
        blockSize = block;
        korr::TFileStream out(pathText(plain), korr::TFileStream::ModeCreate);
        out.write(payload().data(), kTotal);
        out.close();
        korr::CompoundFile file;
        file.create(pathText(compound));
        file.createStream("data", block)->write(payload().data(), kTotal);
        file.close();
    }
    ~ReadFiles()
    {
        std::error_code ec;
        std::filesystem::remove(plain, ec);
        std::filesystem::remove(compound, ec);
    }
};

ReadFiles& readFiles()
{
    static ReadFiles files;
    return files;
}

void BM_PlainFileWrite(benchmark::State& state)
{
    const auto chunk = static_cast<std::uint32_t>(state.range(0));
    const auto path = scratchFolder() / "bench_plain_write.bin";
    const auto& bytes = payload();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        korr::TFileStream out(pathText(path), korr::TFileStream::ModeCreate);
        for (std::size_t at = 0; at < kTotal; at += chunk)
            out.write(bytes.data() + at, chunk);
        state.PauseTiming();
        out.flush(); // to the disk, as the compound file's closing does
        out.close();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_CompoundStreamWrite(benchmark::State& state)
{
    const auto chunk = static_cast<std::uint32_t>(state.range(0));
    const auto block = static_cast<std::uint32_t>(state.range(1));
    const auto path = scratchFolder() / "bench_compound_write.cmp";
    const auto& bytes = payload();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        korr::CompoundFile file;
        file.create(pathText(path));
        korr::CompoundFileWriter* writer = file.createStream("data", block);
        for (std::size_t at = 0; at < kTotal; at += chunk)
            writer->write(bytes.data() + at, chunk);
        writer->finish();
        state.PauseTiming();
        file.close();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_PlainFileRead(benchmark::State& state)
{
    const auto chunk = static_cast<std::uint32_t>(state.range(0));
    readFiles().prepare(static_cast<std::uint32_t>(state.range(1)));
    std::vector<std::uint8_t> buffer(chunk);
    for (auto _ : state) {
        korr::TFileStream in(pathText(readFiles().plain), korr::TFileStream::ModeOpenRead);
        for (std::size_t at = 0; at < kTotal; at += chunk)
            in.read(buffer.data(), chunk);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_CompoundStreamRead(benchmark::State& state)
{
    const auto chunk = static_cast<std::uint32_t>(state.range(0));
    readFiles().prepare(static_cast<std::uint32_t>(state.range(1)));
    std::vector<std::uint8_t> buffer(chunk);
    for (auto _ : state) {
        korr::CompoundFile file;
        file.open(pathText(readFiles().compound));
        korr::CompoundFileReader* reader = file.openStream("data");
        for (std::size_t at = 0; at < kTotal; at += chunk)
            reader->read(buffer.data(), chunk);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

// {chunk, stream block size}: small records in small blocks, and larger ones.
void Cases(benchmark::internal::Benchmark* b)
{
    b->Args({4096, 4096})->Args({4096, 65536})->Args({65536, 65536});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PlainFileWrite)->Apply(Cases);
BENCHMARK(BM_CompoundStreamWrite)->Apply(Cases);
BENCHMARK(BM_PlainFileRead)->Apply(Cases);
BENCHMARK(BM_CompoundStreamRead)->Apply(Cases);

} // namespace

BENCHMARK_MAIN();
