#pragma once
// vellora::ZEthernetPortFileChannel: the command calls of the file streams
// (ZEthernetFileChannel) over a ZEthernetPort. A burst reply is taken with
// the port's read; the read time-out the streams set is the port's own.
// Runs in the comms thread, like the port's command exchange.
#include "ecu/ethernet/ZEthernetFileChannel.h"

#include <memory>
#include <vector>

namespace vellora {

class ZEthernetPort;

class ZEthernetPortFileChannel : public ZEthernetFileChannel
{
public:
    explicit ZEthernetPortFileChannel(std::shared_ptr<ZEthernetPort> port);
    ~ZEthernetPortFileChannel() override;

    EcuError fileInfo(std::uint8_t kind, std::uint64_t& size, std::uint32_t& blockSize) override;
    EcuError readFileBlock(std::uint8_t kind, std::uint32_t index, std::uint8_t* data,
                           std::uint32_t length, std::uint32_t& got) override;
    EcuError fileStatus(std::uint8_t kind, std::uint8_t& status) override;
    EcuError beginFileWrite(std::uint8_t kind, std::uint64_t size,
                            std::uint32_t& blockSize) override;
    EcuError writeFileBlock(std::uint8_t kind, std::uint32_t index, const std::uint8_t* data,
                            std::uint32_t length) override;
    EcuError endFileWrite(std::uint8_t kind, std::uint8_t flag) override;
    EcuError requestFileBlocks(std::uint8_t kind, std::uint32_t first, std::uint16_t count,
                               std::uint32_t blockLength) override;
    EcuError readReply(std::uint8_t* data, std::uint32_t capacity, std::uint32_t& got) override;
    std::uint32_t timeout() const override;
    void setTimeout(std::uint32_t milliseconds) override;

    const std::shared_ptr<ZEthernetPort>& port() const { return port_; }

private:
    std::shared_ptr<ZEthernetPort> port_;
    std::vector<std::uint8_t> block_;
};

} // namespace vellora
