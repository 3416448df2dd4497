#pragma once
// vellora::comms::MemoryXferStream: a growable memory buffer that receives a
// download (the ECU's extended identity, blobs read into memory). Uploads
// read nothing from it.
#include "ecu/commsapi/XferStream.h"

#include "core/foundation/streams/Stream.h"

namespace vellora::comms {

class MemoryXferStream : public XferStream
{
public:
    MemoryXferStream() = default;

    std::uint64_t size() override { return 0; }
    void read(SmallBuffer& out, std::int32_t) override { out.clear(); }
    std::int32_t readPadded(SmallBuffer&, std::int32_t, std::uint8_t) override { return 0; }
    void write(const std::uint8_t* data, std::int32_t length) override
    {
        if (length > 0)
            memory_.write(data, std::uint32_t(length));
    }
    bool hasMore() override { return true; }
    void close() override {}
    void seek(std::uint64_t position) override
    {
        memory_.seek(std::int64_t(position), korr::TStream::FromStart);
    }
    std::uint64_t position() override { return memory_.position(); }

    // The bytes received.
    const korr::TDynamicMemStream& memory() const { return memory_; }
    korr::TDynamicMemStream& memory() { return memory_; }

private:
    korr::TDynamicMemStream memory_;
};

} // namespace vellora::comms
