#pragma once
// vellora::comms::XferStream: the PC side of a transfer: requests read
// upload data from it and write download data into it, without knowing
// whether the data lives in a file, in memory or in a calibration image.
// Positions and sizes in bytes. One thread at a time.
#include "ecu/comms/SmallBuffer.h"

#include <cstdint>

namespace vellora::comms {

class XferStream
{
public:
    virtual ~XferStream() = default;

    // Bytes available for an upload.
    virtual std::uint64_t size() = 0;
    // Fills `out` with up to `length` bytes; its length becomes the count
    // read.
    virtual void read(SmallBuffer& out, std::int32_t length) = 0;
    // Makes `out` exactly `length` bytes: up to `length` read, the rest
    // `fill`; answers the count read.
    virtual std::int32_t readPadded(SmallBuffer& out, std::int32_t length, std::uint8_t fill) = 0;
    virtual void write(const std::uint8_t* data, std::int32_t length) = 0;
    virtual bool hasMore() = 0;
    virtual void close() = 0;
    virtual void seek(std::uint64_t position) = 0;
    virtual std::uint64_t position() = 0;
    // Records a corrupted block; nothing by default.
    virtual void markCorrupt(std::uint32_t blockCounter, std::uint32_t blockSize) {}
};

} // namespace vellora::comms
