// The comms monitor: a repaint of the rows over a capture of 10,000,000
// records beside one over 1,000 (the rows read only what fits, so the two
// should cost alike; aim <= 1.2x), and the text export of 1,000,000 records
// beside a plain loop that writes the same lines through a buffered file
// (aim <= 2x).
#include "app/comms_monitor/CommsLogPanel.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "core/runtime/capture/CaptureExporter.h"
#include "core/runtime/capture/CommsCapture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <wx/frame.h>

namespace {

// The folder is created on the first call and holds the captures as well as the exported texts;
// main deletes it after the run.
std::filesystem::path scratch()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() / "bench_comms_monitor";
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

// A capture of `count` sent ZCP writes, appended in large batches.
std::shared_ptr<korr::qcap::File> makeCapture(const std::string& name, std::uint32_t count,
                                              std::uint64_t maxSize)
{
    korr::qcap::OpenParams params;
    params.path = korr::String((scratch() / name).wstring());
    params.maxSize = maxSize;
    auto file = std::make_shared<korr::qcap::File>(params);
    // All records carry four payload bytes and so share one length, which puts record i of a batch
    // at i * length.
    const std::uint32_t length = korr::qcap::recordLength(4, false);
    std::vector<std::uint8_t> batch;
    const std::uint32_t perBatch = 8192;
    for (std::uint32_t done = 0; done < count;) {
        // The last batch takes what is left: 1,000,000 records make 122 batches of 8192 and one of
        // 576.
        const std::uint32_t n = std::min(perBatch, count - done);
        // Zeroes the whole batch again, so the record bytes not set below are 0 and nothing stays
        // from the batch before.
        batch.assign(std::size_t(n) * length, 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint8_t* r = batch.data() + std::size_t(i) * length;
            // Computed in 64 bits because the times of 10,000,000 records reach about 10^10,
            // beyond 32 bits.
            const std::uint64_t time = 1000ull * (done + i);
            const std::uint32_t payload = 4;
            // The length stands at the front of the record and again in its last four bytes; both
            // copies must agree. memcpy avoids unaligned stores into the byte buffer.
            std::memcpy(r, &length, 4);
            r[4] = 1;
            const std::uint16_t kind = 10;
            std::memcpy(r + 6, &kind, 2);
            std::memcpy(r + 8, &time, 8);
            std::memcpy(r + 16, &payload, 4);
            r[20] = 0x80;
            r[21] = 0x10;
            // The low byte of the record's index, so the payloads repeat every 256 records: record
            // 300 ends in 44.
            r[23] = std::uint8_t(done + i);
            std::memcpy(r + length - 4, &length, 4);
        }
        file->write(batch.data(), batch.size());
        done += n;
    }
    return file;
}

void repaint(benchmark::State& state, std::uint32_t count)
{
    // The count is part of the file name, which keeps the two repaint rows on separate captures.
    // Building the capture and the window happens before the timed loop.
    auto file = makeCapture("repaint" + std::to_string(count) + ".qcap", count, 64ull << 20);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 500));
    // The frame is the parent and deletes the panel with itself, so nothing here deletes it.
    auto* rows = new txcore::CommsLogPanel(frame);
    // Thirty lines high whatever the capture's size, so both rows paint the same view.
    rows->SetClientSize(880, rows->lineHeight() * 30);
    rows->setFile(file);
    rows->setFirstRow(-1);
    for (auto _ : state)
        rows->paintNow();
    // Shows how many records the last paint read; similar values in both rows mean the work
    // follows the view and not the capture.
    state.counters["records_read"] = double(rows->lastReadCount());
    frame->Destroy();
}

void BM_Repaint10M(benchmark::State& state)
{
    repaint(state, 10000000);
}
void BM_Repaint1K(benchmark::State& state)
{
    repaint(state, 1000);
}

// Returned by reference so that main can release the capture. The static is initialised only once,
// so after that reset a further call gives a null pointer.
std::shared_ptr<korr::qcap::File>& exportSource()
{
    static std::shared_ptr<korr::qcap::File> file = makeCapture("export.qcap", 1000000, 0);
    return file;
}

void BM_ExportText1M(benchmark::State& state)
{
    // Whichever export row runs first builds the capture here, outside its timed loop.
    auto& file = exportSource();
    const korr::String out((scratch() / "export.txt").wstring());
    for (auto _ : state) {
        // Made anew for each iteration, as the plain loop opens and closes its file each time.
        korr::qcap::TxtExporter exporter(file.get(), out);
        benchmark::DoNotOptimize(exporter.exportFile());
    }
}

// The same lines through a buffered file, from records read the same way.
void BM_PlainLoop1M(benchmark::State& state)
{
    auto& file = exportSource();
    const std::string out = (scratch() / "plain.txt").string();
    // Declared outside the loops so that the strings' storage can be reused from record to record.
    std::string time;
    std::string hex;
    for (auto _ : state) {
        std::FILE* f = std::fopen(out.c_str(), "wb");
        korr::qcap::Span span;
        for (std::uint32_t next = 0; next < file->count();) {
            // Asks for at most 256 records, with the end clamped to the count: full reads of
            // 1,000,000 records end with one of 64.
            file->read({next, std::min(next + 256, file->count())}, span);
            // An empty read would leave nothing to advance by, so it ends the pass instead of
            // looping forever.
            if (span.size() == 0)
                break;
            for (std::size_t i = 0; i < span.size(); ++i) {
                const korr::qcap::Record record = span.record(i);
                korr::qcap::Exporter::formatTime(record.time(), time);
                korr::qcap::Exporter::formatHex(record, hex);
                std::fputs(time.c_str(), f);
                std::fputs(" TX ", f);
                std::fputs(hex.c_str(), f);
                std::fputc('\n', f);
            }
            // Continues from the end of the range actually read, so a read shorter than asked
            // skips no records.
            next = span.range.end;
        }
        std::fclose(f);
    }
}

BENCHMARK(BM_Repaint10M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint1K)->Unit(benchmark::kMillisecond);
// The fixed iteration count becomes part of the reported name, and main looks the row up with that
// suffix; change both together.
BENCHMARK(BM_ExportText1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainLoop1M)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    const int result = runBenchmarksWithWxGui(argc, argv, "comms_monitor", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // A row that was filtered out reads as 0 here, and the checks below then skip its ratio
        // instead of dividing by zero.
        const double big = reporter.seconds["BM_Repaint10M"];
        const double small = reporter.seconds["BM_Repaint1K"];
        const double exported = reporter.seconds["BM_ExportText1M/iterations:3"];
        const double plain = reporter.seconds["BM_PlainLoop1M/iterations:3"];
        if (big > 0 && small > 0)
            std::printf("comms_monitor_repaint_ratio: %.2f (10M records %.2f ms, 1,000 records "
                        "%.2f ms; aim <= 1.2)\n",
                        big / small, big * 1e3, small * 1e3);
        if (exported > 0 && plain > 0)
            std::printf("comms_monitor_export_ratio: %.2f (export %.0f ms, plain loop %.0f ms; aim "
                        "<= 2.0)\n",
                        exported / plain, exported * 1e3, plain * 1e3);
        // Drops this reference to the export capture before the folder that holds its file is
        // removed.
        exportSource().reset();
    });
    // With an error code the removal doesn't throw, so a file that can't be deleted leaves the
    // run's result unchanged.
    std::error_code error;
    std::filesystem::remove_all(scratch(), error);
    return result;
}
