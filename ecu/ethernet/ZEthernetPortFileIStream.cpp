#include "ecu/ethernet/ZEthernetPortFileIStream.h"

#include "core/ports/PortCanRunChecker.h"
#include "ecu/ethernet/ZEthernetFileChannel.h"

#include <algorithm>
#include <cstring>

namespace vellora {

namespace zethernetistream {

// A reply of the wrong length, or a block shorter than announced.
constexpr EcuError kShortReply = ecuerror::kRx | ecuerror::kPartialRead;
constexpr std::uint32_t kFirstWaitMs = 500;
constexpr std::uint32_t kNextWaitMs = 250;
constexpr std::uint32_t kErrorsBeforeSmallBursts = 16;
constexpr std::uint32_t kSmallBurst = 4;
constexpr int kFailuresBeforeBlocks = 4;
// Read errors in a row, with no block of the burst arriving and the burst
// asked for again each time, before a read gives up and reports the error.
constexpr std::uint32_t kStallsBeforeGivingUp = 16;

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Kinds whose size is asked twice, around the sizes of kinds 0 and 1.
bool checkedTwice(std::uint8_t kind)
{
    return kind >= 2 && kind <= 9;
}

} // namespace zethernetistream

using namespace zethernetistream;

ZEthernetPortFileIStream::ZEthernetPortFileIStream(std::shared_ptr<ZEthernetFileChannel> port,
                                                   std::uint8_t kind)
    : port_(std::move(port)), kind_(kind)
{}

ZEthernetPortFileIStream::~ZEthernetPortFileIStream() = default;

EcuError ZEthernetPortFileIStream::open(std::uint64_t& size, korr::PortCanRunChecker&)
{
    if (blockSize_ != 0) {
        size = size_;
        return 0;
    }
    std::uint64_t fileSize = 0;
    std::uint32_t fileBlock = 0;
    if (checkedTwice(kind_)) {
        // The ECU answers the size of a file of these kinds reliably only when
        // two answers around other files agree.
        std::uint64_t otherSize = 0, firstSize = 0, secondSize = 0;
        std::uint32_t otherBlock = 0, firstBlock = 0, secondBlock = 0;
        if (const EcuError e = port_->fileInfo(0, otherSize, otherBlock))
            return e;
        if (const EcuError e = port_->fileInfo(kind_, firstSize, firstBlock))
            return e;
        if (const EcuError e = port_->fileInfo(1, otherSize, otherBlock))
            return e;
        if (const EcuError e = port_->fileInfo(kind_, secondSize, secondBlock))
            return e;
        const std::uint64_t limit = kind_ == 9 ? 0x80000 : 0x10000000;
        if (firstSize == secondSize && firstBlock == secondBlock && (firstSize >> 32) == 0 &&
            firstSize < limit) {
            fileSize = firstSize;
            fileBlock = firstBlock;
        }
    } else if (const EcuError e = port_->fileInfo(kind_, fileSize, fileBlock)) {
        return e;
    }
    if (fileBlock > ZEthernetFileChannel::kMaxBlockSize)
        return ecuerror::kInvalidResponse;
    std::uint64_t blocks = 0;
    if (fileSize != 0 && fileBlock != 0)
        blocks = (fileSize + fileBlock - 1) / fileBlock;
    // Block indexes are 32-bit on the wire.
    if (blocks > 0xFFFFFFFFu)
        return ecuerror::kInvalidResponse;
    size_ = fileSize;
    blockSize_ = fileBlock;
    blockCount_ = std::uint32_t(blocks);
    block_.reserve(blockSize_);
    blockHeld_ = false;
    size = size_;
    return 0;
}

EcuError ZEthernetPortFileIStream::seek(std::uint64_t offset, korr::PortCanRunChecker&)
{
    if (mode_ != Undecided)
        return ecuerror::kNotSupported;
    if (offset > size_ || (offset != 0 && blockSize_ == 0))
        return ecuerror::kInvalidResponse;
    position_ = offset;
    resetBuffers();
    return 0;
}

EcuError ZEthernetPortFileIStream::read(std::uint8_t* data, std::uint32_t length,
                                        std::uint32_t& got, korr::PortCanRunChecker& checker)
{
    got = 0;
    bool stopped = false;
    EcuError e = 0;
    if (mode_ == BlockByBlock) {
        e = readBlocks(data, length, got, checker, stopped);
    } else {
        e = readBursts(data, length, got, checker, stopped);
        if (mode_ == Undecided) {
            if (e != 0) {
                if (++failures_ > kFailuresBeforeBlocks) {
                    mode_ = BlockByBlock;
                    resetBuffers();
                }
            } else if (got > 0) {
                mode_ = Bursts;
            }
        }
    }
    if (e == 0 && stopped)
        return ecuerror::kAborted;
    return e;
}

EcuError ZEthernetPortFileIStream::readBlocks(std::uint8_t* data, std::uint32_t length,
                                              std::uint32_t& got, korr::PortCanRunChecker& checker,
                                              bool& stopped)
{
    while (got < length && position_ < size_ && blockSize_ != 0) {
        if (!checker.canRun()) {
            stopped = true;
            break;
        }
        const auto index = std::uint32_t(position_ / blockSize_);
        if (!blockHeld_ || blockIndex_ != index) {
            blockHeld_ = false;
            const std::uint32_t wanted = blockLength(index);
            block_.resize(wanted);
            std::uint32_t came = 0;
            if (const EcuError e = port_->readFileBlock(kind_, index, block_.data(), wanted, came))
                return e;
            // A short block would shift the rest of the file: read it again.
            if (came != wanted)
                return kShortReply;
            blockHeld_ = true;
            blockIndex_ = index;
        }
        const auto offset = std::size_t(position_ - std::uint64_t(index) * blockSize_);
        const auto take =
            std::uint32_t(std::min<std::size_t>(length - got, block_.size() - offset));
        std::memcpy(data + got, block_.data() + offset, take);
        got += take;
        position_ += take;
    }
    return 0;
}

EcuError ZEthernetPortFileIStream::readBursts(std::uint8_t* data, std::uint32_t length,
                                              std::uint32_t& got, korr::PortCanRunChecker& checker,
                                              bool& stopped)
{
    while (got < length && position_ < size_ && blockSize_ != 0) {
        if (!checker.canRun()) {
            stopped = true;
            break;
        }
        if (burstActive_ && missing_ > 0) {
            if (const EcuError e = takeReply(checker))
                return e;
        }
        got += copyReady(data + got, length - got);
        const bool readyUsed = position_ >= readyStart_ + ready_.size();
        if ((!burstActive_ || missing_ == 0) && readyUsed) {
            if (burstActive_) {
                ready_.swap(assembly_);
                readyStart_ = std::uint64_t(burstFirst_) * blockSize_;
                burstActive_ = false;
            }
            if (nextFirst_ < blockCount_) {
                if (const EcuError e = startBurst(nextFirst_))
                    return e;
            } else if (position_ >= readyStart_ + ready_.size()) {
                break; // the file ends here
            }
        }
    }
    return 0;
}

EcuError ZEthernetPortFileIStream::takeReply(korr::PortCanRunChecker& checker)
{
    const std::uint32_t expected = burstBlockLength_ + 4;
    const bool noneYet = missing_ == burstBlocks_;
    const std::uint32_t previous = port_->timeout();
    port_->setTimeout(noneYet ? kFirstWaitMs : kNextWaitMs);
    // Room for a whole reply, so that a longer one is taken whole and refused.
    reply_.resize(std::max(expected, ZEthernetFileChannel::kMaxReply));
    std::uint32_t came = 0;
    EcuError e = port_->readReply(reply_.data(), std::uint32_t(reply_.size()), came);
    if (previous > 100)
        port_->setTimeout(previous);
    if (e == 0 && came == expected) {
        const std::uint32_t index = le32(reply_.data());
        if (index < burstFirst_ || index - burstFirst_ >= burstBlocks_)
            return ecuerror::kInvalidResponse;
        stalls_ = 0;
        place(index - burstFirst_, reply_.data() + 4);
        return 0;
    }
    if (e == 0)
        e = kShortReply;
    if (++errors_ > kErrorsBeforeSmallBursts) {
        errors_ = 0;
        burstLimit_ = kSmallBurst;
    }
    if (!noneYet)
        return fetchMissing(checker);
    if (burstFirst_ == 0)
        return e;
    // Without a bound a silent ECU would keep this read asking for ever.
    if (++stalls_ > kStallsBeforeGivingUp) {
        stalls_ = 0;
        return e;
    }
    return port_->requestFileBlocks(kind_, burstFirst_, std::uint16_t(burstBlocks_),
                                    burstBlockLength_);
}

EcuError ZEthernetPortFileIStream::fetchMissing(korr::PortCanRunChecker& checker)
{
    reply_.resize(std::max<std::size_t>(reply_.size(), burstBlockLength_));
    for (std::uint32_t slot = 0; slot < burstBlocks_ && missing_ > 0; ++slot) {
        if (received_[slot])
            continue;
        if (!checker.canRun())
            return 0;
        std::uint32_t came = 0;
        if (const EcuError e = port_->readFileBlock(kind_, burstFirst_ + slot, reply_.data(),
                                                    burstBlockLength_, came))
            return e;
        if (came != burstBlockLength_)
            return kShortReply;
        place(slot, reply_.data());
    }
    return 0;
}

EcuError ZEthernetPortFileIStream::startBurst(std::uint32_t first)
{
    const std::uint32_t remaining = blockCount_ - first;
    std::uint32_t count = 0;
    std::uint32_t length = blockSize_;
    if (remaining > burstLimit_) {
        count = burstLimit_;
    } else if (remaining == 1) {
        count = 1;
        length = blockLength(first);
    } else if (remaining == 0) {
        return 0;
    } else {
        count = remaining - 1; // the last block comes alone, with its own length
    }
    burstFirst_ = first;
    burstBlocks_ = count;
    burstBlockLength_ = length;
    missing_ = count;
    received_.assign(count, false);
    assembly_.assign(std::size_t(count) * length, 0);
    nextFirst_ = first + count;
    burstActive_ = true;
    return port_->requestFileBlocks(kind_, first, std::uint16_t(count), length);
}

void ZEthernetPortFileIStream::place(std::uint32_t slot, const std::uint8_t* block)
{
    if (received_[slot])
        return;
    received_[slot] = true;
    std::memcpy(assembly_.data() + std::size_t(slot) * burstBlockLength_, block, burstBlockLength_);
    --missing_;
}

std::uint32_t ZEthernetPortFileIStream::blockLength(std::uint32_t index) const
{
    const std::uint64_t start = std::uint64_t(index) * blockSize_;
    return std::uint32_t(std::min<std::uint64_t>(blockSize_, size_ - start));
}

std::uint32_t ZEthernetPortFileIStream::copyReady(std::uint8_t* data, std::uint32_t wanted)
{
    if (position_ < readyStart_ || position_ >= readyStart_ + ready_.size())
        return 0;
    const auto offset = std::size_t(position_ - readyStart_);
    const auto take = std::uint32_t(std::min<std::size_t>(wanted, ready_.size() - offset));
    std::memcpy(data, ready_.data() + offset, take);
    position_ += take;
    return take;
}

void ZEthernetPortFileIStream::resetBuffers()
{
    blockHeld_ = false;
    block_.clear();
    burstActive_ = false;
    burstBlocks_ = missing_ = 0;
    received_.clear();
    assembly_.clear();
    ready_.clear();
    readyStart_ = 0;
    nextFirst_ = blockSize_ ? std::uint32_t(position_ / blockSize_) : 0;
}

EcuError ZEthernetPortFileIStream::cancel(korr::PortCanRunChecker&)
{
    return 0;
}

EcuError ZEthernetPortFileIStream::close(korr::PortCanRunChecker&)
{
    return 0;
}

EcuError ZEthernetPortFileIStream::erase(std::int32_t& result, korr::PortCanRunChecker&)
{
    result = 0;
    return ecuerror::kNotSupported;
}

EcuError ZEthernetPortFileIStream::status(std::uint8_t& value)
{
    return port_->fileStatus(kind_, value);
}

bool ZEthernetPortFileIStream::isSetup() const
{
    return kind_ == 1;
}

EcuError ZEthernetPortFileIStream::setOption1(std::uint32_t)
{
    return 0;
}

EcuError ZEthernetPortFileIStream::setOption2(std::uint32_t)
{
    return 0;
}

} // namespace vellora
