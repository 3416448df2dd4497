#pragma once
// vellora::comms::FileXferOutputStream: a file that receives a download.
// The bytes go to a temporary file beside the target that close() flushes
// and renames over it, so an earlier file of that name stays whole until the
// download has been written. Corrupted log blocks that the transfer accepted
// are recorded in a companion file, the path with ".corrupt" appended: the
// block size as 4 bytes little-endian, then one 4-byte little-endian block
// counter per block. A companion file left from an earlier download is
// deleted when the stream is made.
//
// Construction throws korr::Exception "Failed to open file: %1" when the
// file cannot be made.
#include "ecu/commsapi/XferStream.h"

#include "core/foundation/base/String.h"

#include <memory>

namespace korr {
class ReplacingFileStream;
class TFileStream;
} // namespace korr

namespace vellora::comms {

class FileXferOutputStream : public XferStream
{
public:
    explicit FileXferOutputStream(const korr::String& path);
    ~FileXferOutputStream() override;

    std::uint64_t size() override { return 0; }
    void read(SmallBuffer& out, std::int32_t) override { out.clear(); }
    std::int32_t readPadded(SmallBuffer&, std::int32_t, std::uint8_t) override { return 0; }
    void write(const std::uint8_t* data, std::int32_t length) override;
    bool hasMore() override { return true; }
    void close() override;
    void seek(std::uint64_t position) override;
    std::uint64_t position() override;
    void markCorrupt(std::uint32_t blockCounter, std::uint32_t blockSize) override;

    const korr::String& path() const { return path_; }
    const korr::String& corruptPath() const { return corruptPath_; }

private:
    korr::String path_;
    korr::String corruptPath_;
    std::unique_ptr<korr::ReplacingFileStream> output_;
    std::unique_ptr<korr::TFileStream> corrupt_;
};

} // namespace vellora::comms
