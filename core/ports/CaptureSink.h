#pragma once
// Where a port's capture monitor delivers its records: the comms capture's
// record sink. Each record has a time stamp, a type (1 data sent, 2 data
// received, 3 information, 7 failed send, 8 failed receive), a data kind, an
// optional 32-bit extra value and a payload given as a list of chunks.
#include <cstdint>
#include <optional>

namespace korr {

struct CaptureRecordInfo
{
    std::uint64_t time = 0; // microseconds
    std::uint8_t type = 0;
    std::uint16_t dataKind = 0;
    std::optional<std::uint32_t> extra;
};

struct CaptureChunk
{
    const void* data = nullptr;
    std::uint32_t size = 0;
};

class CaptureSink
{
public:
    CaptureSink() = default;
    CaptureSink(const CaptureSink&) = delete;
    CaptureSink& operator=(const CaptureSink&) = delete;
    virtual ~CaptureSink() = default;
    virtual bool isRunning() const = 0;
    virtual void write(const CaptureRecordInfo& info, const CaptureChunk* chunks,
                       std::uint32_t count) = 0;
};

} // namespace korr
