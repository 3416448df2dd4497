#pragma once
// vellora::commstest::FakeEcuBlocks: the block-transfer letters for the fake
// ECU (an extension, FakeEcu::addExtension). Downloads ("H" log, "N" / "J"
// code, "L" calibration) answer the block count and then send the blocks of
// `image` on each "G" ("f" repeats the last one; "S" grants stream that many
// blocks at once, "Y" ends streaming); uploads ("X" / "\" and a 3-byte
// count, "G" to start) collect the blocks in `uploaded` and answer "G", or
// "Z" on the last one. "Z" and "X" finish. Blocks carry the checksum kind
// set here (2 sum, 3 CRC low byte, 0 none).
//
// Faults: `badBlocks` counts, per block index, the sends that carry a wrong
// checksum.
// Not thread-safe, like the FakeEcu it extends.
#include "ecu/comms/testsupport/FakeEcu.h"

#include <map>

namespace vellora::commstest {

class FakeEcuBlocks : public FakeEcuExtension
{
public:
    std::size_t frameLength(const FakeEcu& ecu, std::span<const std::uint8_t> pending) override;
    void answer(FakeEcu& ecu, std::span<const std::uint8_t> frame, Bytes& out) override;

    Bytes image;
    std::uint32_t blockSize = 256;
    std::uint8_t checksumKind = 2;
    std::map<std::uint32_t, int> badBlocks;
    std::vector<Bytes> uploaded;
    std::vector<std::uint8_t> letters; // the commands taken, by first byte

private:
    enum class Mode
    {
        Idle,
        UploadStart,
        UploadData,
        Download,
    };
    std::uint32_t blockCount() const
    {
        return std::uint32_t((image.size() + blockSize - 1) / blockSize);
    }
    std::size_t checksumLength() const { return checksumKind == 0 ? 0 : 1; }
    void sendBlock(std::uint32_t index, Bytes& out);

    Mode mode_ = Mode::Idle;
    std::uint32_t next_ = 0;
    std::uint32_t announced_ = 0;
};

} // namespace vellora::commstest
