#pragma once
// vellora::comms::FileXferInputStream: a file to upload, opened for reading
// (shared for reading, writing and deletion). Construction throws the file
// stream's korr::WinApiException "Failed to open file '%0'", or
// korr::Exception "Failed to open file: %1" when the stream is not open.
// Only the upload side is meaningful: write does nothing.
#include "ecu/commsapi/XferStream.h"

#include "core/foundation/base/String.h"

#include <memory>

namespace korr {
class TFileStream;
}

namespace vellora::comms {

class FileXferInputStream : public XferStream
{
public:
    explicit FileXferInputStream(const korr::String& path);
    ~FileXferInputStream() override;

    std::uint64_t size() override;
    void read(SmallBuffer& out, std::int32_t length) override;
    std::int32_t readPadded(SmallBuffer& out, std::int32_t length, std::uint8_t fill) override;
    void write(const std::uint8_t*, std::int32_t) override {}
    bool hasMore() override;
    void close() override;
    void seek(std::uint64_t position) override;
    std::uint64_t position() override;

private:
    std::unique_ptr<korr::TFileStream> file_;
};

} // namespace vellora::comms
