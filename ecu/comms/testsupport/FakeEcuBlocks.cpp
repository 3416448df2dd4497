/*
 * Adds a block transfer driven by one-letter commands to the fake ECU. mode_ carries the transfer
 * from frame to frame and decides both how the next bytes are cut and what a letter does. A
 * download opens with the block count; after that G sends the next block, f repeats the last one
 * and S sends a run, with next_ as the shared position. An upload opens with a four-byte count
 * frame, waits for G, then takes raw blocks until announced_ is reached.
 */
#include "ecu/comms/testsupport/FakeEcuBlocks.h"

#include "ecu/comms/IProtocol.h"

namespace vellora::commstest {

std::size_t FakeEcuBlocks::frameLength(const FakeEcu&, std::span<const std::uint8_t> pending)
{
    const std::uint8_t b = pending[0];
    // During an upload every byte is data, so this test must precede the switch; a block starting
    // with 'H' would otherwise be cut as a command.
    if (mode_ == Mode::UploadData)
        return blockSize + checksumLength() <= pending.size() ? blockSize + checksumLength()
                                                              : kNeedMore;
    switch (b) {
    case 'H':
    case 'N':
    case 'J':
    case 'L':
    case 'G':
    case 'f':
    case 'Z':
    case 'Y':
        return 1;
    case 'X':
        // "X" and a count opens an upload; alone it finishes.
        if (mode_ == Mode::Idle)
            return pending.size() >= 4 ? 4 : kNeedMore;
        return 1;
    case '\\':
        return pending.size() >= 4 ? 4 : kNeedMore;
    case 'S':
        return pending.size() >= 5 ? 5 : kNeedMore;
    default:
        return kNotMine;
    }
}

void FakeEcuBlocks::sendBlock(std::uint32_t index, Bytes& out)
{
    const std::size_t start = out.size();
    for (std::uint32_t i = 0; i < blockSize; ++i) {
        const std::size_t at = std::size_t(index) * blockSize + i;
        out.push_back(at < image.size() ? image[at] : 0);
    }
    // Taken only after the appends, since push_back may move the buffer.
    const std::uint8_t* block = out.data() + start;
    std::uint8_t check = 0;
    if (checksumKind == 2)
        for (std::uint32_t i = 0; i < blockSize; ++i)
            check = std::uint8_t(check + block[i]);
    else if (checksumKind == 3)
        check = std::uint8_t(crc16CcittFalse(block, blockSize));
    auto bad = badBlocks.find(index);
    if (bad != badBlocks.end() && bad->second > 0) {
        // Each send uses up one count, so with a count of 1 the repeat by 'f' carries the right
        // check byte.
        --bad->second;
        check = std::uint8_t(check ^ 0x5A);
    }
    if (checksumKind != 0)
        out.push_back(check);
}

void FakeEcuBlocks::answer(FakeEcu&, std::span<const std::uint8_t> f, Bytes& out)
{
    letters.push_back(f[0]);
    if (mode_ == Mode::UploadData) {
        uploaded.emplace_back(f.begin(), f.begin() + blockSize);
        // With 3 announced the answers are G, G, Z. The new block is already counted, so 0 ends
        // after one block, like 1.
        const bool last = uploaded.size() >= announced_;
        out.push_back(last ? 'Z' : 'G');
        if (last)
            mode_ = Mode::Idle;
        return;
    }
    switch (f[0]) {
    case 'H':
    case 'N':
    case 'J':
    case 'L': {
        const std::uint32_t n = blockCount();
        out.insert(out.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8),
                               std::uint8_t(n)});
        mode_ = Mode::Download;
        next_ = 0;
        return;
    }
    case 'X':
    case '\\':
        // frameLength gives four bytes only to an opening, so the length tells it from a lone 'X'.
        if (f.size() == 4) {
            announced_ = (std::uint32_t(f[1]) << 16) | (std::uint32_t(f[2]) << 8) | f[3];
            uploaded.clear();
            out.insert(out.end(), f.begin(), f.end());
            mode_ = Mode::UploadStart;
            return;
        }
        out.push_back('X');
        mode_ = Mode::Idle;
        return;
    case 'G':
        if (mode_ == Mode::UploadStart) {
            out.push_back('G');
            mode_ = Mode::UploadData;
        } else if (mode_ == Mode::Download && next_ < blockCount()) {
            sendBlock(next_++, out);
        }
        return;
    case 'f':
        if (mode_ == Mode::Download && next_ > 0)
            sendBlock(next_ - 1, out);
        return;
    case 'S': {
        const std::uint32_t n = (std::uint32_t(f[1]) << 24) | (std::uint32_t(f[2]) << 16) |
                                (std::uint32_t(f[3]) << 8) | f[4];
        // Stops at the last block: with next_ at 3, five blocks and n = 10, blocks 3 and 4 go out.
        for (std::uint32_t i = 0; i < n && next_ < blockCount(); ++i)
            sendBlock(next_++, out);
        return;
    }
    case 'Y':
        out.push_back('Y');
        return;
    case 'Z':
        out.push_back('Z');
        mode_ = Mode::Idle;
        return;
    default:
        return;
    }
}

} // namespace vellora::commstest
