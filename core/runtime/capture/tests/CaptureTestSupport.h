#pragma once
// A capture in a temporary folder, fed through its logger as the ports do.
#include "core/runtime/capture/CommsCapture.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korr::testing {

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path)
{
    const std::string bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

class CaptureFixture
{
public:
    explicit CaptureFixture(std::uint64_t maxSize = 64 * qcap::kBlockSize)
        : path(dir / "capture.qcap"),
          file(std::make_shared<qcap::File>(
              qcap::OpenParams{qcap::ModeWriteCapture, String(path.wstring()), maxSize})),
          logger(std::make_unique<qcap::Logger>(file))
    {}

    void add(const qcap::RecordInfo& info, const std::string& payload)
    {
        const qcap::Chunk chunk{payload.data(), static_cast<std::uint32_t>(payload.size())};
        logger->write(info, &chunk, 1);
        ++written;
    }

    // A TX record whose payload starts with its sequence number; `size` is
    // the payload length (at least 4).
    void addNumbered(std::uint32_t size, std::uint64_t time = 0)
    {
        std::string payload(size, '\0');
        const std::uint32_t sequence = written;
        std::memcpy(payload.data(), &sequence, 4);
        for (std::uint32_t i = 4; i < size; ++i)
            payload[i] = static_cast<char>(sequence + i);
        add({time, qcap::TypeTx, 0x10, std::nullopt}, payload);
    }

    // Waits (bounded) until the logger has stored every record written.
    void settle()
    {
        waitUntil([this] { return file->count() == written; });
        ASSERT_EQ(file->count(), written);
    }

    TempDir dir;
    std::filesystem::path path;
    std::shared_ptr<qcap::File> file;
    std::unique_ptr<qcap::Logger> logger;
    std::uint32_t written = 0;
};

// The sequence number a numbered record carries.
inline std::uint32_t numberOf(const qcap::Record& record)
{
    std::uint32_t sequence = 0;
    if (record.payloadSize() >= 4)
        std::memcpy(&sequence, record.payload(), 4);
    return sequence;
}

// Checks that the span holds the numbered records [first, end) intact.
inline void expectNumbered(const qcap::Span& span, std::uint32_t first, std::uint32_t end)
{
    ASSERT_EQ(span.size(), end - first);
    for (std::uint32_t i = 0; i < span.size(); ++i) {
        const qcap::Record record = span.record(i);
        ASSERT_EQ(record.type(), qcap::TypeTx) << "record " << first + i;
        ASSERT_EQ(numberOf(record), first + i);
        const std::uint32_t size = record.payloadSize();
        for (std::uint32_t k = 4; k < size; ++k)
            ASSERT_EQ(record.payload()[k], static_cast<std::uint8_t>(first + i + k))
                << "record " << first + i << " byte " << k;
        std::uint32_t trailer;
        std::memcpy(&trailer, record.data() + record.length() - 4, 4);
        ASSERT_EQ(trailer, record.length());
    }
}

} // namespace korr::testing
