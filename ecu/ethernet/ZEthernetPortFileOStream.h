#pragma once
// vellora::ZEthernetPortFileOStream: writes one numbered file to an Ethernet
// ECU through the link's command channel. `open` announces the size and
// learns the ECU's block size; `write` sends full blocks and keeps a partial
// block pending until it fills or the announced size is reached, so the
// blocks on the wire are the same whatever the sizes of the calls. The count
// a write reports is the bytes it took (sent or pending); bytes of a failed
// send are not counted, so the caller offers them again.
//
// Answers: those of the command channel, plus 25 (block size 0 or above
// 2048, or bytes beyond the announced size), 0x10000000 (write while not
// open) and 0x1000000 (stopped by the run checker). `close` ends the write
// on the ECU with flag 1, `cancel` with flag 0. One comms thread at a time.
#include "ecu/commsapi/PortFileStreams.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

class ZEthernetFileChannel;

class ZEthernetPortFileOStream : public comms::PortCustomFileOStream
{
public:
    ZEthernetPortFileOStream(std::shared_ptr<ZEthernetFileChannel> port, std::uint8_t kind);
    ~ZEthernetPortFileOStream() override;

    // Reports the ECU's block size in every case.
    EcuError open(std::uint64_t size, std::uint32_t& blockSize,
                  korr::PortCanRunChecker& checker) override;
    EcuError write(const std::uint8_t* data, std::uint32_t length, std::uint32_t& written,
                   korr::PortCanRunChecker& checker) override;
    // endWrite(0).
    EcuError cancel(korr::PortCanRunChecker& checker) override;
    // endWrite(1).
    EcuError close(korr::PortCanRunChecker& checker) override;
    EcuError status(std::uint8_t& value) override;
    bool isSetup() const override { return kind_ == 1; }

    // Tells the ECU that the write ends, with `flag`; 0 when nothing is open.
    EcuError endWrite(std::uint8_t flag);

    std::uint8_t kind() const { return kind_; }
    std::uint64_t totalSize() const { return totalSize_; }
    std::uint32_t blockSize() const { return blockSize_; }
    std::uint64_t blockCount() const { return blockCount_; }

private:
    EcuError send(const std::uint8_t* bytes, std::uint32_t length);

    std::shared_ptr<ZEthernetFileChannel> port_;
    std::uint8_t kind_;
    std::uint64_t totalSize_ = 0;
    std::uint32_t blockSize_ = 0;
    std::uint64_t blockCount_ = 0;
    std::uint64_t blockIndex_ = 0;
    std::vector<std::uint8_t> pending_;
};

} // namespace vellora
