#pragma once
// vellora::ZEthernetFileChannel: the command calls of an Ethernet ECU link
// that its file streams use (ZEthernetPortFileIStream and friends). The port
// object implements them over its command channel; tests and the fuzz target
// put an in-memory ECU behind them, so the block and burst logic of the
// streams runs without a socket.
//
// Every call answers an EcuError word (0 success) and runs in the calling
// (comms) thread. Replies are untrusted bytes off the network: the streams
// check every length and index before they use one.
#include "ecu/commsapi/EcuError.h"

#include <cstdint>

namespace vellora {

class ZEthernetFileChannel
{
public:
    // The largest block size an ECU may announce; larger answers are refused.
    static constexpr std::uint32_t kMaxBlockSize = 2048;
    // More than one datagram's payload (a block, its index and the header
    // fit 2062 bytes): a read of this many bytes takes a reply whole.
    static constexpr std::uint32_t kMaxReply = 4096;

    virtual ~ZEthernetFileChannel() = default;

    // Size and block size of the file of `kind`.
    virtual EcuError fileInfo(std::uint8_t kind, std::uint64_t& size, std::uint32_t& blockSize) = 0;
    // Reads block `index` of `length` bytes into `data`; `got` tells how many
    // came (fewer than asked when the ECU sent less).
    virtual EcuError readFileBlock(std::uint8_t kind, std::uint32_t index, std::uint8_t* data,
                                   std::uint32_t length, std::uint32_t& got) = 0;
    // The ECU's status byte of the file (17 when it is not 0).
    virtual EcuError fileStatus(std::uint8_t kind, std::uint8_t& status) = 0;
    // Announces a write of `size` bytes; the ECU answers the block size.
    virtual EcuError beginFileWrite(std::uint8_t kind, std::uint64_t size,
                                    std::uint32_t& blockSize) = 0;
    virtual EcuError writeFileBlock(std::uint8_t kind, std::uint32_t index,
                                    const std::uint8_t* data, std::uint32_t length) = 0;
    virtual EcuError endFileWrite(std::uint8_t kind, std::uint8_t flag) = 0;
    // Asks for `count` blocks of `blockLength` bytes from `first` on. The ECU
    // answers each with one reply: the block index (32-bit little-endian),
    // then the block. Nothing is read here; see readReply.
    virtual EcuError requestFileBlocks(std::uint8_t kind, std::uint32_t first, std::uint16_t count,
                                       std::uint32_t blockLength) = 0;
    // Takes the next reply of the link (the port's read): up to `capacity`
    // bytes into `data`, `got` tells how many. A capacity of kMaxReply or
    // more takes a reply whole.
    virtual EcuError readReply(std::uint8_t* data, std::uint32_t capacity, std::uint32_t& got) = 0;
    // The read time-out of the link in milliseconds.
    virtual std::uint32_t timeout() const = 0;
    virtual void setTimeout(std::uint32_t milliseconds) = 0;
};

} // namespace vellora
