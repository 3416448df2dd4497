#include "ecu/ethernet/ZEthernetPortFileChannel.h"

#include "ecu/ethernet/ZEthernetPort.h"

#include <algorithm>
#include <cstring>

namespace vellora {

ZEthernetPortFileChannel::ZEthernetPortFileChannel(std::shared_ptr<ZEthernetPort> port)
    : port_(std::move(port))
{}

ZEthernetPortFileChannel::~ZEthernetPortFileChannel() = default;

EcuError ZEthernetPortFileChannel::fileInfo(std::uint8_t kind, std::uint64_t& size,
                                            std::uint32_t& blockSize)
{
    return port_->fileInfo(kind, size, blockSize);
}

EcuError ZEthernetPortFileChannel::readFileBlock(std::uint8_t kind, std::uint32_t index,
                                                 std::uint8_t* data, std::uint32_t length,
                                                 std::uint32_t& got)
{
    got = 0;
    if (length > kMaxBlockSize)
        return ecuerror::kInvalidResponse;
    const EcuError e = port_->readFileBlock(kind, index, std::uint16_t(length), block_);
    got = std::uint32_t(std::min<std::size_t>(block_.size(), length));
    std::memcpy(data, block_.data(), got);
    return e;
}

EcuError ZEthernetPortFileChannel::fileStatus(std::uint8_t kind, std::uint8_t& status)
{
    return port_->fileStatus(kind, status);
}

EcuError ZEthernetPortFileChannel::beginFileWrite(std::uint8_t kind, std::uint64_t size,
                                                  std::uint32_t& blockSize)
{
    return port_->beginFileWrite(kind, size, blockSize);
}

EcuError ZEthernetPortFileChannel::writeFileBlock(std::uint8_t kind, std::uint32_t index,
                                                  const std::uint8_t* data, std::uint32_t length)
{
    return port_->writeFileBlock(kind, index, data, length);
}

EcuError ZEthernetPortFileChannel::endFileWrite(std::uint8_t kind, std::uint8_t flag)
{
    return port_->endFileWrite(kind, flag != 0);
}

EcuError ZEthernetPortFileChannel::requestFileBlocks(std::uint8_t kind, std::uint32_t first,
                                                     std::uint16_t count, std::uint32_t blockLength)
{
    if (blockLength > kMaxBlockSize)
        return ecuerror::kInvalidResponse;
    return port_->requestFileBlocks(kind, first, count, std::uint16_t(blockLength));
}

EcuError ZEthernetPortFileChannel::readReply(std::uint8_t* data, std::uint32_t capacity,
                                             std::uint32_t& got)
{
    std::size_t n = 0;
    const EcuError e = port_->read(data, capacity, n);
    got = std::uint32_t(std::min<std::size_t>(n, capacity));
    return e;
}

std::uint32_t ZEthernetPortFileChannel::timeout() const
{
    return port_->readTimeout();
}

void ZEthernetPortFileChannel::setTimeout(std::uint32_t milliseconds)
{
    port_->setReadTimeout(milliseconds);
}

} // namespace vellora
