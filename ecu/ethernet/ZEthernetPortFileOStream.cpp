#include "ecu/ethernet/ZEthernetPortFileOStream.h"

#include "core/ports/PortCanRunChecker.h"
#include "ecu/ethernet/ZEthernetFileChannel.h"

#include <algorithm>

namespace vellora {

ZEthernetPortFileOStream::ZEthernetPortFileOStream(std::shared_ptr<ZEthernetFileChannel> port,
                                                   std::uint8_t kind)
    : port_(std::move(port)), kind_(kind)
{}

ZEthernetPortFileOStream::~ZEthernetPortFileOStream() = default;

EcuError ZEthernetPortFileOStream::open(std::uint64_t size, std::uint32_t& blockSize,
                                        korr::PortCanRunChecker&)
{
    totalSize_ = 0;
    blockSize_ = 0;
    blockCount_ = 0;
    blockIndex_ = 0;
    pending_.clear();
    std::uint32_t announced = 0;
    const EcuError e = port_->beginFileWrite(kind_, size, announced);
    blockSize = announced;
    if (e != 0)
        return e;
    if (announced == 0 || announced > ZEthernetFileChannel::kMaxBlockSize)
        return ecuerror::kInvalidResponse;
    totalSize_ = size;
    blockSize_ = announced;
    blockCount_ = (size + announced - 1) / announced;
    pending_.reserve(blockSize_);
    return 0;
}

EcuError ZEthernetPortFileOStream::write(const std::uint8_t* data, std::uint32_t length,
                                         std::uint32_t& written, korr::PortCanRunChecker& checker)
{
    written = 0;
    if (totalSize_ == 0 || blockSize_ == 0)
        return ecuerror::kUnspecified;
    bool stopped = false;
    while (written < length) {
        if (!checker.canRun()) {
            stopped = true;
            break;
        }
        if (blockIndex_ >= blockCount_)
            return ecuerror::kInvalidResponse; // more bytes than announced
        const std::uint64_t position = blockIndex_ * blockSize_;
        // The last block is as long as what remains of the file.
        const auto blockLength =
            std::uint32_t(std::min<std::uint64_t>(blockSize_, totalSize_ - position));
        const std::uint32_t remaining = length - written;
        if (pending_.empty()) {
            if (remaining < blockLength) {
                pending_.assign(data + written, data + length);
                written = length;
                continue;
            }
            if (const EcuError e = send(data + written, blockLength))
                return e;
            written += blockLength;
            continue;
        }
        const auto room = std::uint32_t(blockLength - pending_.size());
        const std::uint32_t take = std::min(room, remaining);
        pending_.insert(pending_.end(), data + written, data + written + take);
        if (take < room) {
            written += take;
            continue;
        }
        if (const EcuError e = send(pending_.data(), blockLength)) {
            pending_.resize(pending_.size() - take);
            return e;
        }
        written += take;
    }
    return stopped ? ecuerror::kAborted : 0;
}

EcuError ZEthernetPortFileOStream::send(const std::uint8_t* bytes, std::uint32_t length)
{
    if (const EcuError e = port_->writeFileBlock(kind_, std::uint32_t(blockIndex_), bytes, length))
        return e;
    ++blockIndex_;
    pending_.clear();
    return 0;
}

EcuError ZEthernetPortFileOStream::endWrite(std::uint8_t flag)
{
    if (totalSize_ == 0)
        return 0;
    const EcuError e = port_->endFileWrite(kind_, flag);
    if (e == 0)
        totalSize_ = 0;
    return e;
}

EcuError ZEthernetPortFileOStream::cancel(korr::PortCanRunChecker&)
{
    return endWrite(0);
}

EcuError ZEthernetPortFileOStream::close(korr::PortCanRunChecker&)
{
    return endWrite(1);
}

EcuError ZEthernetPortFileOStream::status(std::uint8_t& value)
{
    return port_->fileStatus(kind_, value);
}

} // namespace vellora
