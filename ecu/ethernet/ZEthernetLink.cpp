#include "ecu/ethernet/ZEthernetLink.h"

namespace vellora::zethernet {

std::uint8_t headerXor(const std::uint8_t* header)
{
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < 7; ++i)
        x ^= header[i];
    return x;
}

void writeHeader(std::uint8_t* header, std::uint8_t kind, std::uint16_t tag,
                 std::uint32_t sequence)
{
    header[0] = kind;
    header[1] = std::uint8_t(tag);
    header[2] = std::uint8_t(tag >> 8);
    for (int i = 0; i < 4; ++i)
        header[3 + i] = std::uint8_t(sequence >> (8 * i));
    header[7] = headerXor(header);
}

std::uint16_t headerTag(const std::uint8_t* header)
{
    return std::uint16_t(header[1] | (header[2] << 8));
}

std::uint32_t headerSequence(const std::uint8_t* header)
{
    return std::uint32_t(header[3]) | (std::uint32_t(header[4]) << 8) |
           (std::uint32_t(header[5]) << 16) | (std::uint32_t(header[6]) << 24);
}

void ZEthernetLink::frame(std::uint8_t* header, std::uint8_t kind, std::uint16_t tag)
{
    ++sequence;
    writeHeader(header, kind, tag, sequence);
}

void ZEthernetLink::helloHeader(std::uint8_t* header) const
{
    writeHeader(header, kKindHello, 0, sequence);
}

bool ZEthernetLink::isAcknowledgement(const std::uint8_t* bytes, std::size_t size)
{
    return size >= kHeaderSize && headerXor(bytes) == bytes[7] && (bytes[0] & 0x80) != 0 &&
           (bytes[0] & 0x01) == 0;
}

void ZEthernetLink::receive(const std::uint8_t* bytes, std::size_t size,
                            std::vector<std::uint8_t>& received, const Hello& hello)
{
    receivedAnything = true;
    if (size < kHeaderSize)
        return;
    for (std::size_t i = 0; i < kHeaderSize; ++i)
        lastHeader[i] = bytes[i];

    const auto resync = [&] {
        beginResync();
        if (hello)
            hello();
    };

    if ((bytes[0] & 0x80) == 0) {
        ++badFrames;
    } else if (headerXor(bytes) != bytes[7]) {
        resync();
    } else if ((bytes[0] & 0x01) == 0) {
        awaitingAck = false;
    } else {
        const std::uint32_t s = headerSequence(bytes);
        // Unsigned differences give the distance either way round the wrap.
        if (s - sequence > kSequenceAheadLimit && sequence - s > kSequenceBehindLimit) {
            ++badFrames;
        } else if (s == sequence) {
            consecutiveTimeouts = 0;
            timedOut = false;
            received.insert(received.end(), bytes + kHeaderSize, bytes + size);
        } else {
            ++outOfSequence;
            if (timedOut)
                ++lateReplies;
        }
    }

    if (badFrames != 0) {
        badFrames = 0;
        resync();
    } else if (awaitingAck) {
        resync();
    }
}

} // namespace vellora::zethernet
