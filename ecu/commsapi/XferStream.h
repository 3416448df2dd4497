#pragma once
// vellora::comms::XferStream: the PC side of a block transfer. The block
// handlers read upload data from it and write download data into it without
// knowing whether the bytes live in a file, in memory or in a calibration.
// Positions and sizes are in bytes.
//
// Read errors: read() gives an empty buffer and readPadded() answers -1 (the
// handler then ends the transfer with 26, "File read") rather than passing
// fill bytes off as the file's contents.
//
// One thread at a time: the handler that owns the transfer serialises its
// calls.
#include "ecu/commsapi/SmallBuffer.h"

#include <cstdint>

namespace vellora::comms {

class XferStream
{
public:
    virtual ~XferStream() = default;

    // Bytes available for an upload.
    virtual std::uint64_t size() = 0;
    // Fills `out` with up to `length` bytes; its length becomes the count read.
    virtual void read(SmallBuffer& out, std::int32_t length) = 0;
    // Makes `out` exactly `length` bytes, reads up to `length` bytes into it
    // and fills the rest with `fill`; answers the count read, or -1 when the
    // source could not be read.
    virtual std::int32_t readPadded(SmallBuffer& out, std::int32_t length, std::uint8_t fill) = 0;
    virtual void write(const std::uint8_t* data, std::int32_t length) = 0;
    virtual bool hasMore() = 0;
    virtual void close() = 0;
    virtual void seek(std::uint64_t position) = 0;
    virtual std::uint64_t position() = 0;
    // Records a corrupted block that was accepted; nothing by default.
    virtual void markCorrupt(std::uint32_t blockCounter, std::uint32_t blockSize) {}
};

} // namespace vellora::comms
