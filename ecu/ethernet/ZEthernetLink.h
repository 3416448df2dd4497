#pragma once
// The datagram framing and the reception rules of the Ethernet ECU link,
// free of any socket so that they can be driven by tests and the fuzzer.
//
// Every datagram, both ways, starts with an 8-byte header: kind (0xFE hello,
// 0xFF comms data, 0xFB command; bit 7 set in every valid datagram, bit 0 set
// in those that carry data), a 16-bit little-endian tag, a 32-bit
// little-endian sequence number and the XOR of bytes 0 to 6. A datagram is at
// most 576 bytes.
//
// The link state belongs to one connection and is used by one thread at a
// time (the comms engine's thread).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vellora::zethernet {

constexpr std::size_t kHeaderSize = 8;
// The largest comms-data datagram (the port's frame size).
constexpr std::size_t kMaxDatagram = 576;
constexpr std::size_t kMaxPayload = kMaxDatagram - kHeaderSize;
// The largest block of the command channel, and so the largest datagram of
// the link: a block write (code, kind, index, block) or a block reply
// (index, block) after the header. Receives take up to this many bytes so
// that no block is cut short.
constexpr std::size_t kMaxBlock = 2048;
constexpr std::size_t kReceiveBufferSize = kHeaderSize + 6 + kMaxBlock;

constexpr std::uint8_t kKindHello = 0xFE;
constexpr std::uint8_t kKindData = 0xFF;
constexpr std::uint8_t kKindCommand = 0xFB;

// How far a data reply's sequence number may lie from ours before the frame
// counts as bad: ahead by more than the first, behind by more than the second.
constexpr std::uint32_t kSequenceAheadLimit = 0xFFFFFF;
constexpr std::uint32_t kSequenceBehindLimit = 0xFFFFFE;
// Every hello that resynchronises moves the sequence number on by this.
constexpr std::uint32_t kResyncStep = 1000;

using Header = std::uint8_t[kHeaderSize];

std::uint8_t headerXor(const std::uint8_t* header);
// Writes kind, tag, sequence and the XOR into `header`.
void writeHeader(std::uint8_t* header, std::uint8_t kind, std::uint16_t tag,
                 std::uint32_t sequence);
std::uint16_t headerTag(const std::uint8_t* header);
std::uint32_t headerSequence(const std::uint8_t* header);

// The state of one link and the rules that take in one received datagram.
class ZEthernetLink
{
public:
    // Sends a hello with the current sequence number and waits for its
    // acknowledgement (the connection does that); called by the rules when
    // the link must resynchronise, after the sequence number moved on.
    using Hello = std::function<void()>;

    std::uint16_t dataTag = 0;
    std::uint32_t sequence = 0;
    bool awaitingAck = false;
    std::uint32_t badFrames = 0;
    bool lastSendFailed = false;
    bool timedOut = false;
    std::uint8_t lastHeader[kHeaderSize] = {0xFF, 0, 0, 0, 0, 0, 0, 0};
    std::uint32_t consecutiveTimeouts = 0;
    std::uint32_t outOfSequence = 0;
    std::uint32_t lateReplies = 0;
    bool receivedAnything = false;
    std::uint32_t resyncCount = 0;

    // The next header of a data or command datagram: the sequence number
    // moves on by one first.
    void frame(std::uint8_t* header, std::uint8_t kind, std::uint16_t tag);
    // The hello header, with the current sequence number unchanged.
    void helloHeader(std::uint8_t* header) const;
    // Moves the sequence number on for a resynchronising hello.
    void beginResync()
    {
        sequence += kResyncStep;
        ++resyncCount;
    }

    // True for the datagrams that end the wait for a hello's acknowledgement:
    // at least 8 bytes, a valid XOR, bit 7 set, bit 0 clear.
    static bool isAcknowledgement(const std::uint8_t* bytes, std::size_t size);

    // The reception rules for one datagram: accepted payload bytes are
    // appended to `received`; `hello` runs for each resynchronisation.
    void receive(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& received,
                 const Hello& hello);
};

} // namespace vellora::zethernet
