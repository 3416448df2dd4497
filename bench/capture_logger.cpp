// The capture logger (records formatted on the caller's thread, appended to a
// mapped ring by the logger thread) beside plain sequential writes of the same
// record bytes to a file: once with one write call per record, as a port
// writing its own log would, and once in 256 KiB pieces, the cheapest way to
// put those bytes into a file. Every file lies in $TMPDIR (else /tmp) and
// stays within 64 MiB: the capture wraps its ring, the plain files start over
// at their beginning. A logger iteration ends when the file holds every record.
// The argument is the payload length (16: a CAN frame with its head, 256: a
// block of a calibration read).
#include "core/runtime/capture/CommsCapture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kRecordsPerIteration = 100000;
constexpr std::uint64_t kFileLimit = 64ull << 20;

std::filesystem::path scratchPath(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder =
        tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
    return folder / ("bench_capture_" + std::to_string(std::random_device()()) + name);
}

struct Scratch
{
    std::filesystem::path path;
    explicit Scratch(const char* name) : path(scratchPath(name)) {}
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

std::vector<std::uint8_t> payloadOf(std::uint32_t size)
{
    std::vector<std::uint8_t> payload(size);
    for (std::uint32_t i = 0; i < size; ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7);
    return payload;
}

// The record the logger would store, formatted as the file holds it.
std::vector<std::uint8_t> formatted(const korr::qcap::RecordInfo& info,
                                    const std::vector<std::uint8_t>& payload)
{
    const auto n = static_cast<std::uint32_t>(payload.size());
    const std::uint32_t length = korr::qcap::recordLength(n, false);
    std::vector<std::uint8_t> record(length, 0);
    std::memcpy(record.data(), &length, 4);
    record[4] = info.type;
    std::memcpy(record.data() + 6, &info.dataKind, 2);
    std::memcpy(record.data() + 8, &info.time, 8);
    std::memcpy(record.data() + 16, &n, 4);
    std::memcpy(record.data() + 20, payload.data(), n);
    std::memcpy(record.data() + length - 4, &length, 4);
    return record;
}

void setCounters(benchmark::State& state, std::uint32_t recordLength)
{
    const auto records = static_cast<std::int64_t>(state.iterations()) * kRecordsPerIteration;
    state.SetItemsProcessed(records);
    state.SetBytesProcessed(records * recordLength);
}

void BM_CaptureLogger(benchmark::State& state)
{
    const auto payload = payloadOf(static_cast<std::uint32_t>(state.range(0)));
    Scratch scratch(".qcap");
    auto file = std::make_shared<korr::qcap::File>(korr::qcap::OpenParams{
        korr::qcap::ModeWriteCapture, korr::String(scratch.path.wstring()), kFileLimit});
    korr::qcap::Logger logger(file);
    const korr::qcap::Chunk chunk{payload.data(), static_cast<std::uint32_t>(payload.size())};
    korr::qcap::RecordInfo info{0, korr::qcap::TypeRx, 0x10, std::nullopt};
    std::uint32_t written = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kRecordsPerIteration; ++i) {
            info.time = i;
            logger.write(info, &chunk, 1);
        }
        written += kRecordsPerIteration;
        // Polled, not spun on: the poll takes the capture's lock.
        while (file->count() != written)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    setCounters(state, korr::qcap::recordLength(static_cast<std::uint32_t>(payload.size()), false));
}

void BM_PlainWritePerRecord(benchmark::State& state)
{
    const auto payload = payloadOf(static_cast<std::uint32_t>(state.range(0)));
    Scratch scratch(".bin");
    korr::TFileStream out(korr::String(scratch.path.wstring()), korr::TFileStream::ModeCreate);
    korr::qcap::RecordInfo info{0, korr::qcap::TypeRx, 0x10, std::nullopt};
    std::vector<std::uint8_t> record = formatted(info, payload);
    const auto length = static_cast<std::uint32_t>(record.size());
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kRecordsPerIteration; ++i) {
            info.time = i;
            std::memcpy(record.data() + 8, &info.time, 8);
            if (out.position() + length > kFileLimit)
                out.seek(0, korr::TStream::FromStart);
            out.write(record.data(), length);
        }
    }
    setCounters(state, length);
}

void BM_PlainWriteBuffered(benchmark::State& state)
{
    const auto payload = payloadOf(static_cast<std::uint32_t>(state.range(0)));
    Scratch scratch(".bin");
    korr::TFileStream out(korr::String(scratch.path.wstring()), korr::TFileStream::ModeCreate);
    korr::qcap::RecordInfo info{0, korr::qcap::TypeRx, 0x10, std::nullopt};
    std::vector<std::uint8_t> record = formatted(info, payload);
    const auto length = static_cast<std::uint32_t>(record.size());
    std::vector<std::uint8_t> buffer;
    buffer.reserve(korr::qcap::kBlockSize + length);
    auto spill = [&] {
        if (out.position() + buffer.size() > kFileLimit)
            out.seek(0, korr::TStream::FromStart);
        out.write(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        buffer.clear();
    };
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kRecordsPerIteration; ++i) {
            info.time = i;
            std::memcpy(record.data() + 8, &info.time, 8);
            buffer.insert(buffer.end(), record.begin(), record.end());
            if (buffer.size() >= korr::qcap::kBlockSize)
                spill();
        }
        spill();
    }
    setCounters(state, length);
}

// The logger thread's half alone: the same records appended to the capture
// in batches, on the calling thread.
void BM_CaptureFileAppend(benchmark::State& state)
{
    const auto payload = payloadOf(static_cast<std::uint32_t>(state.range(0)));
    Scratch scratch(".qcap");
    korr::qcap::File file(korr::qcap::OpenParams{korr::qcap::ModeWriteCapture,
                                                 korr::String(scratch.path.wstring()), kFileLimit});
    korr::qcap::RecordInfo info{0, korr::qcap::TypeRx, 0x10, std::nullopt};
    const std::vector<std::uint8_t> record = formatted(info, payload);
    std::vector<std::uint8_t> batch;
    for (std::uint32_t i = 0; i < kRecordsPerIteration; ++i)
        batch.insert(batch.end(), record.begin(), record.end());
    for (auto _ : state)
        file.write(batch.data(), batch.size());
    setCounters(state, static_cast<std::uint32_t>(record.size()));
}

BENCHMARK(BM_CaptureLogger)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWritePerRecord)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteBuffered)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureFileAppend)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
