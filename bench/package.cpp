// Packing firmware and definition files (200 MB by default; the
// KORR_BENCH_PACKAGE_MB variable sets another size) into a package, against
// deflating the same files into a zip with minizip directly at the same
// level. Aim: the package's throughput at least 0.9 of minizip's.
#include "bench/RatioReporter.h"

#include "app/installation/Package.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The input of both benchmarks: five firmware files and three definition files of equal size in
// one temporary folder, which also takes the archives they write.
struct Files
{
    fs::path folder;
    std::vector<fs::path> firmware;
    std::vector<fs::path> definitions;
    std::uint64_t bytes = 0;

    Files()
    {
        const char* mb = std::getenv("KORR_BENCH_PACKAGE_MB");
        const std::uint64_t total = (mb ? std::strtoull(mb, nullptr, 10) : 200) * 1024 * 1024;
        // The process id keeps two runs at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("korr-bench-package-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Firmware-like bytes: runs of a small alphabet, partly compressible.
        std::mt19937 random(7);
        // At the default size this is 209,715,200 / 8 = 26,214,400 bytes a file. A whole number of
        // MB always divides by eight, so the files add up to the full total.
        const std::uint64_t each = total / 8;
        for (int i = 0; i < 8; ++i) {
            const bool definition = i >= 5;
            const fs::path path = folder / (definition ? "def" + std::to_string(i) + ".vdf"
                                                       : "fw" + std::to_string(i) + ".fin");
            std::ofstream out(path, std::ios::binary);
            std::vector<char> block(1 << 20);
            for (std::uint64_t left = each; left > 0;) {
                // Definitions draw from 24 byte values and firmware from 96, about 4.6 and 6.6
                // bits of content a byte, so definitions deflate further. The generator's fixed
                // seed gives the same bytes in every run.
                for (char& c : block)
                    c = static_cast<char>(random() % (definition ? 24 : 96));
                const auto n =
                    static_cast<std::streamsize>(std::min<std::uint64_t>(left, block.size()));
                out.write(block.data(), n);
                left -= static_cast<std::uint64_t>(n);
            }
            (definition ? definitions : firmware).push_back(path);
            bytes += each;
        }
    }
    // Runs at exit, as the object is static. The error code overload keeps a failed removal from
    // throwing out of the destructor.
    ~Files()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Files& files()
{
    static Files f;
    return f;
}

void BM_Package(benchmark::State& state)
{
    Files& f = files();
    const korr::String target = korr::String::fromUtf8((f.folder / "out.txpkg").string());
    for (auto _ : state) {
        txcore::Package package;
        for (const fs::path& p : f.firmware)
            package.addFirmware(korr::String::fromUtf8(p.string()));
        for (const fs::path& p : f.definitions)
            package.addVdfInstall(korr::String::fromUtf8(p.string()));
        package.create(target);
    }
    // Counts the bytes read, not the size of the archive, so the rate does not depend on how well
    // the data compresses.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

void BM_MinizipDirect(benchmark::State& state)
{
    Files& f = files();
    const std::string target = (f.folder / "direct.zip").string();
    std::vector<char> block(256 * 1024);
    for (auto _ : state) {
        zipFile zip = zipOpen64(target.c_str(), APPEND_STATUS_CREATE);
        for (const auto* list : {&f.definitions, &f.firmware})
            for (const fs::path& p : *list) {
                zip_fileinfo info = {};
                const std::string name =
                    (list == &f.firmware ? "fin\\" : "vdf_install\\") + p.filename().string();
                // The last argument turns zip64 off for the entry, so a single input file has to
                // stay below 4 GiB.
                zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
                std::ifstream in(p, std::ios::binary);
                while (in) {
                    in.read(block.data(), static_cast<std::streamsize>(block.size()));
                    // The last read of a file can come up short and end the loop while still
                    // delivering bytes, so gcount decides what is written. A 25 MB file fills the
                    // block 100 times, and read 101 returns nothing.
                    if (in.gcount() > 0)
                        zipWriteInFileInZip(zip, block.data(), static_cast<unsigned>(in.gcount()));
                }
                // The entry must be closed before the next one is opened; zipClose then writes the
                // central directory.
                zipCloseFileInZip(zip);
            }
        zipClose(zip, nullptr);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

// The count of 2 is part of the names main looks up.
BENCHMARK(BM_Package)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinizipDirect)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.seconds["BM_Package/iterations:2"];
    const double direct = reporter.seconds["BM_MinizipDirect/iterations:2"];
    // Both sides handle the same bytes, so the throughput ratio is the inverse of the times: 5.0 s
    // for the package against 4.5 s for minizip gives 0.90.
    if (ours > 0 && direct > 0)
        std::printf("package_throughput_ratio: %.2f (package %.0f ms, minizip %.0f ms for %.0f MB; "
                    "aim >= 0.9)\n",
                    direct / ours, ours * 1e3, direct * 1e3,
                    double(files().bytes) / (1024.0 * 1024.0));
    return 0;
}
