#pragma once
// vellora::ZEthernetPortFileIStream: reads one numbered file of an Ethernet
// ECU through the link's command channel. The first reads ask for bursts of
// blocks (up to 16 per request, lowered to 4 after repeated errors); a stream
// whose first bursts keep failing falls back to one block per command for
// good. Replies are untrusted: a burst reply lands only in the slot of its
// own block, and a reply of the wrong length counts as a read error.
//
// Answers are EcuError words: those of the command channel, plus 16 (seek
// after reading chose its way), 25 (block size above 2048, a block count
// that does not fit, or a reply index outside the burst) and 0x1000000
// (stopped by the run checker). Used by one comms thread at a time.
#include "ecu/commsapi/PortFileStreams.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

class ZEthernetFileChannel;

class ZEthernetPortFileIStream : public comms::PortCustomFileIStream
{
public:
    // How reads fetch blocks: not yet decided, one per command, bursts.
    enum Mode : int
    {
        Undecided = 0,
        BlockByBlock = 1,
        Bursts = 2,
    };

    ZEthernetPortFileIStream(std::shared_ptr<ZEthernetFileChannel> port, std::uint8_t kind);
    ~ZEthernetPortFileIStream() override;

    // Asks the ECU while no block size is known; otherwise reports the known size.
    EcuError open(std::uint64_t& size, korr::PortCanRunChecker& checker) override;
    EcuError seek(std::uint64_t offset, korr::PortCanRunChecker& checker) override;
    EcuError read(std::uint8_t* data, std::uint32_t length, std::uint32_t& got,
                  korr::PortCanRunChecker& checker) override;
    // Nothing to end on the ECU's side of a read.
    EcuError cancel(korr::PortCanRunChecker& checker) override;
    EcuError close(korr::PortCanRunChecker& checker) override;
    // Files are not erased through the stream: 16.
    EcuError erase(std::int32_t& result, korr::PortCanRunChecker& checker) override;
    EcuError status(std::uint8_t& value) override;
    bool isSetup() const override;

    // Two transfer settings of the comms stack that this stream accepts and ignores.
    EcuError setOption1(std::uint32_t value);
    EcuError setOption2(std::uint32_t value);

    std::uint8_t kind() const { return kind_; }
    std::uint64_t size() const { return size_; }
    std::uint32_t blockSize() const { return blockSize_; }
    std::uint32_t blockCount() const { return blockCount_; }
    Mode mode() const { return mode_; }
    std::uint32_t burstLimit() const { return burstLimit_; }

private:
    EcuError readBlocks(std::uint8_t* data, std::uint32_t length, std::uint32_t& got,
                        korr::PortCanRunChecker& checker, bool& stopped);
    EcuError readBursts(std::uint8_t* data, std::uint32_t length, std::uint32_t& got,
                        korr::PortCanRunChecker& checker, bool& stopped);
    EcuError takeReply(korr::PortCanRunChecker& checker);
    EcuError fetchMissing(korr::PortCanRunChecker& checker);
    EcuError startBurst(std::uint32_t first);
    void place(std::uint32_t slot, const std::uint8_t* block);
    std::uint32_t blockLength(std::uint32_t index) const;
    std::uint32_t copyReady(std::uint8_t* data, std::uint32_t wanted);
    void resetBuffers();

    std::shared_ptr<ZEthernetFileChannel> port_;
    std::uint8_t kind_;

    std::uint64_t size_ = 0;
    std::uint32_t blockSize_ = 0;
    std::uint32_t blockCount_ = 0;
    // File position of the next byte a read delivers.
    std::uint64_t position_ = 0;

    Mode mode_ = Undecided;
    int failures_ = 0;

    // One block at a time: the block held and its index.
    std::vector<std::uint8_t> block_;
    std::uint32_t blockIndex_ = 0;
    bool blockHeld_ = false;

    // Bursts: the one being assembled and the previous complete one.
    std::uint32_t burstLimit_ = 16;
    std::uint32_t errors_ = 0;
    // Read errors in a row without a block of the burst arriving.
    std::uint32_t stalls_ = 0;
    bool burstActive_ = false;
    std::uint32_t burstFirst_ = 0;
    // First block of the next burst.
    std::uint32_t nextFirst_ = 0;
    std::uint32_t burstBlocks_ = 0;
    std::uint32_t missing_ = 0;
    std::uint32_t burstBlockLength_ = 0;
    std::vector<bool> received_;
    std::vector<std::uint8_t> assembly_;
    std::vector<std::uint8_t> ready_;
    std::uint64_t readyStart_ = 0;
    std::vector<std::uint8_t> reply_;
};

} // namespace vellora
