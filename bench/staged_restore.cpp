// A staged restore of 10,000 files beside writing the same files in place.
//
// The root holds 10,000 files of 1 KiB in 100 folders from an earlier
// restore; each round puts new contents of all of them in place. The staged
// side goes through StagedRestore (every file written into the staging
// folder, the staging folder flushed to the disk, the old one moved aside,
// the new one renamed in, the root flushed, the old ones removed at the
// end). The baseline opens each file where it is and writes
// the new bytes over it. Counter "ratio" is staged time / in-place time,
// "aim_ratio" its aim. The two sides take turns at running first. Files go
// to $TMPDIR.
#include "app/installation/StagedRestore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 100;
constexpr int kFiles = 10000;
constexpr std::size_t kFileBytes = 1024;

std::vector<std::string> names()
{
    std::vector<std::string> list;
    list.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i)
        list.push_back("folder" + std::to_string(i % kFolders) + "/file" + std::to_string(i) +
                       ".xml");
    return list;
}

bool writeInPlace(const fs::path& root, const std::vector<std::string>& files,
                  const std::string& bytes)
{
    for (const std::string& name : files) {
        const fs::path path = root / name;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !ok)
            return false;
    }
    return true;
}

bool restoreStaged(const fs::path& root, const std::vector<std::string>& files,
                   const std::string& bytes)
{
    txcore::StagedRestore restore;
    const korr::String rootText = korr::String::fromUtf8(root.string());
    for (const std::string& name : files)
        restore.addBytes(rootText, korr::String::fromUtf8(name), bytes);
    return restore.run();
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_StagedRestoreVsInPlace(benchmark::State& state)
{
    const fs::path base =
        fs::temp_directory_path() / ("bench_staged_restore_" + std::to_string(::getpid()));
    const fs::path staged = base / "staged" / "user";
    const fs::path inPlace = base / "in place" / "user";
    const std::vector<std::string> files = names();
    std::string bytes(kFileBytes, 'a');
    if (!writeInPlace(staged, files, bytes) || !writeInPlace(inPlace, files, bytes)) {
        state.SkipWithError("could not write the first files");
        return;
    }
    double stagedMs = 0;
    double inPlaceMs = 0;
    bool stagedFirst = true;
    char round = 'b';
    for (auto _ : state) {
        bytes.assign(kFileBytes, round);
        round = round == 'z' ? 'b' : char(round + 1);
        const auto runBaseline = [&] {
            const auto start = Clock::now();
            if (!writeInPlace(inPlace, files, bytes))
                state.SkipWithError("in-place write failed");
            inPlaceMs += msSince(start);
        };
        if (!stagedFirst)
            runBaseline();
        const auto start = Clock::now();
        if (!restoreStaged(staged, files, bytes))
            state.SkipWithError("staged restore failed");
        stagedMs += msSince(start);
        if (stagedFirst)
            runBaseline();
        stagedFirst = !stagedFirst;
    }
    const double n = double(state.iterations());
    state.counters["staged_ms"] = stagedMs / n;
    state.counters["in_place_ms"] = inPlaceMs / n;
    state.counters["ratio"] = inPlaceMs > 0 ? stagedMs / inPlaceMs : 0;
    // The safe restore is to take at most 1.5 times writing in place.
    state.counters["aim_ratio"] = 1.5;
    std::error_code ec;
    fs::remove_all(base, ec);
}
BENCHMARK(BM_StagedRestoreVsInPlace)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

BENCHMARK_MAIN();
