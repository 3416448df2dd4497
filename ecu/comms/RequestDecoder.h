#pragma once
// vellora::comms::DecodedRequest and decodeRequest: the ECU's side of the
// wire protocol. A simulated ECU takes request bytes as they arrive and asks
// the decoder what they are and how many more bytes the request needs:
//
//   short form (byte 0 bit 7 set): bit 6 read, bit 5 two bytes, 13-bit
//     address; a read is 2 bytes, a write 4
//   extended form (extended protocol only, byte 0 0x20-0x3F): bit 4 read,
//     size 1 << low nibble, 16-bit big-endian address; a read is 3 bytes, a
//     write size + 4 (data and an XOR check byte)
//   blob frames (extended protocol only, byte 0 0x02 write / 0x03 read):
//     byte 1 high nibble the blob number, low nibble the size code (15: a
//     query), 32-bit big-endian offset; a read is 6 bytes, a write size + 7,
//     a query 7
//   four 0xFF bytes: the error marker
//   anything else: a one-byte special request
//
// Plain functions over the bytes given; any thread. Sizes come from at most
// 4 bits of a request, so no count asks for more than 32 KiB + 7 bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vellora::comms {

// What a request is, by the request types of the comms layer.
enum class RequestKind : std::uint16_t
{
    Special = 0,
    ErrorMarker = 1,
    Read = 2,
    Write = 3,
    BlobRead = 21,
    BlobWrite = 22,
    BlobQuery = 23,
};

struct DecodedRequest
{
    static constexpr std::uint8_t kExtendedForm = 0x01;
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFF;

    std::uint32_t address = 0;
    std::uint32_t size = 1;
    std::uint16_t bank = 0;
    RequestKind kind = RequestKind::Special;
    // The count byte of a request that carries one (unused by the memory
    // and blob forms).
    std::uint8_t count = 0;
    // Bit 0: extended form (an XOR check byte ends a write).
    std::uint8_t flags = 0;
    std::uint8_t blobNumber = 0;
    // The request bytes as received.
    std::vector<std::uint8_t> raw;
    // The data bytes of a write (without header or check byte).
    std::vector<std::uint8_t> data;

    bool isExtended() const { return (flags & kExtendedForm) != 0; }
    // address 0, size 1, kind Special, no bytes.
    void reset();
};

// Decodes what has arrived into `request` (raw bytes copied, data cut from
// them) and answers how many more bytes the request needs (0: complete).
// Fields that need bytes not yet received read kNoAddress (address) or
// stay at their reset values. `extendedProtocol` selects the extended
// protocol's forms; the 13-bit protocol knows only the short frames.
std::size_t decodeRequest(bool extendedProtocol, std::span<const std::uint8_t> received,
                          DecodedRequest& request);

} // namespace vellora::comms
