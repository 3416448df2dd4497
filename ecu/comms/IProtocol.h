#pragma once
// The ECU wire protocols: vellora::IProtocol turns a CommsCommand into
// request bytes, knows how long the reply is, checks it and decodes it.
// IProtocolKorr13bit speaks only the short 13-bit frames; IProtocolKorrExtended
// adds the extended memory frames (16-bit address, power-of-two sizes, XOR
// checksum) and the long-address block frames. IProtocolInvalid (and the XCP
// record's object, whose protocol is the XCP master's own) frame nothing.
//
// Every operation gets the ProtocolSpec in use; the objects hold no state,
// are shared by every engine and may be used from any thread.
//
// Replies come from outside: the decoders read only the bytes received (the
// consumed count they answer may be larger than what arrived, the length
// the reply claims), and the validators never read past either frame.
// Encoding a code that these protocols do not frame throws korr::Exception
// ("Protocol command error"; codes 35 to 37 "ECU File type not handled by
// this version of software").
//
// The form rule (usesExtendedForm) decides short or extended per command;
// encoder, lengths, size clamp and validators all follow it. A 1- or 2-byte
// read of the reserved address 0xFFFFFFFF is no exception: the extended
// protocol sends it extended (its address does not fit the short frame) and
// counts 3 request and size + 4 reply bytes; the 13-bit protocol, which has
// no other form, sends the low 13 bits of the address in a short frame.
#include "core/foundation/base/Crc16.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/definition/ProtocolSpec.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vellora {

struct Operation;

using ByteSpan = std::span<const std::uint8_t>;
// A reply check: (request bytes, reply bytes) -> accepted.
using ReplyValidator = bool (*)(ByteSpan request, ByteSpan reply);

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, no reflection, no
// final XOR.
using korr::crc16CcittFalse;
// The bytes a checksum of the kind adds: 1 for 2 and 3, 2 for 4, else 0.
std::size_t checksumLength(std::uint8_t option);

class IProtocol
{
public:
    virtual ~IProtocol() = default;

    // Replaces `out` with the request frame.
    virtual void encodeRequest(const ProtocolSpec& protocolRecord, std::vector<std::uint8_t>& out,
                               const CommsCommand& command) const = 0;
    // Decodes a received reply into the operation's decoded data; answers the
    // consumed length.
    virtual std::size_t decodeReplyInto(const ProtocolSpec& protocolRecord, Operation& operation,
                                        ByteSpan reply) const;
    // Classifies and decodes a reply; each output may be null.
    virtual std::size_t decodeReply(const ProtocolSpec& protocolRecord, ByteSpan reply,
                                    CommsCommand* command, comms::SmallBuffer* data) const = 0;
    // True while the reply is incomplete, with the bytes still missing.
    virtual bool replyBytesNeeded(const ProtocolSpec& protocolRecord, const CommsCommand& command,
                                  ByteSpan received, std::size_t& needed) const = 0;
    // The same for a received request.
    virtual bool requestBytesNeeded(const ProtocolSpec& protocolRecord, const CommsCommand& command,
                                    ByteSpan received, std::size_t& needed) const = 0;
    virtual std::uint32_t replyLength(const ProtocolSpec& protocolRecord,
                                      const CommsCommand& command) const = 0;
    virtual std::uint32_t requestLength(const ProtocolSpec& protocolRecord,
                                        const CommsCommand& command,
                                        std::size_t payloadLength) const = 0;
    // The check of the command's reply, or null for none.
    virtual ReplyValidator replyValidator(const ProtocolSpec& protocolRecord,
                                          const CommsCommand& command) const = 0;
    // Cuts the size to what one transfer may carry.
    virtual void clampSize(const ProtocolSpec& protocolRecord, CommsCommand& command) const = 0;
    // Codes 4 to 10.
    virtual bool isSingleByteCommand(const ProtocolSpec& protocolRecord,
                                     const CommsCommand& command) const;
    virtual bool usesExtendedForm(const ProtocolSpec& protocolRecord,
                                  const CommsCommand& command) const = 0;
    virtual std::uint32_t maxAddress() const = 0;
};

class IProtocolInvalid : public IProtocol
{
public:
    void encodeRequest(const ProtocolSpec&, std::vector<std::uint8_t>& out,
                       const CommsCommand&) const override
    {
        out.clear();
    }
    std::size_t decodeReply(const ProtocolSpec&, ByteSpan, CommsCommand*,
                            comms::SmallBuffer*) const override
    {
        return 0;
    }
    bool replyBytesNeeded(const ProtocolSpec&, const CommsCommand&, ByteSpan,
                          std::size_t& needed) const override
    {
        needed = 0;
        return false;
    }
    bool requestBytesNeeded(const ProtocolSpec&, const CommsCommand&, ByteSpan,
                            std::size_t& needed) const override
    {
        needed = 0;
        return false;
    }
    std::uint32_t replyLength(const ProtocolSpec&, const CommsCommand&) const override { return 0; }
    std::uint32_t requestLength(const ProtocolSpec&, const CommsCommand&,
                                std::size_t) const override
    {
        return 0;
    }
    ReplyValidator replyValidator(const ProtocolSpec&, const CommsCommand&) const override
    {
        return nullptr;
    }
    void clampSize(const ProtocolSpec&, CommsCommand&) const override {}
    bool isSingleByteCommand(const ProtocolSpec&, const CommsCommand&) const override
    {
        return false;
    }
    bool usesExtendedForm(const ProtocolSpec&, const CommsCommand&) const override { return false; }
    std::uint32_t maxAddress() const override { return 0; }
};

// The object of the XCP record (kind 2): the XCP master frames its own
// packets, so towards this layer it behaves as the invalid protocol with the
// whole 32-bit address space.
class IProtocolXcp : public IProtocolInvalid
{
public:
    std::uint32_t maxAddress() const override { return 0xFFFFFFFF; }
};

// The code the two protocols of this system share; `extended` says which.
class KorrProtocol : public IProtocol
{
public:
    void encodeRequest(const ProtocolSpec& protocolRecord, std::vector<std::uint8_t>& out,
                       const CommsCommand& command) const override;
    std::size_t decodeReply(const ProtocolSpec& protocolRecord, ByteSpan reply,
                            CommsCommand* command, comms::SmallBuffer* data) const override;
    bool replyBytesNeeded(const ProtocolSpec& protocolRecord, const CommsCommand& command,
                          ByteSpan received, std::size_t& needed) const override;
    bool requestBytesNeeded(const ProtocolSpec& protocolRecord, const CommsCommand& command,
                            ByteSpan received, std::size_t& needed) const override;
    std::uint32_t replyLength(const ProtocolSpec& protocolRecord,
                              const CommsCommand& command) const override;
    std::uint32_t requestLength(const ProtocolSpec& protocolRecord, const CommsCommand& command,
                                std::size_t payloadLength) const override;
    ReplyValidator replyValidator(const ProtocolSpec& protocolRecord,
                                  const CommsCommand& command) const override;
    void clampSize(const ProtocolSpec& protocolRecord, CommsCommand& command) const override;
    bool usesExtendedForm(const ProtocolSpec& protocolRecord,
                          const CommsCommand& command) const override;
    std::uint32_t maxAddress() const override { return extended_ ? 0xFFFF : 0x1FFF; }

    bool isExtendedProtocol() const { return extended_; }

protected:
    explicit KorrProtocol(bool extended) : extended_(extended) {}

private:
    std::uint32_t requestLengthInForm(const CommsCommand& command, std::size_t payloadLength,
                                      bool extendedForm) const;

    bool extended_;
};

// The 13-bit protocol: reads and writes of one or two bytes at addresses up
// to 0x1FFF in short frames (byte 0: bit 7 set, bit 6 read, bit 5 two bytes,
// bits 0-4 address bits 8-12; byte 1 the low address byte), no checksum.
class IProtocolKorr13bit final : public KorrProtocol
{
public:
    IProtocolKorr13bit() : KorrProtocol(false) {}
    // The process-wide object, made on first use.
    static const IProtocolKorr13bit& instance();
};

class IProtocolKorrExtended final : public KorrProtocol
{
public:
    IProtocolKorrExtended() : KorrProtocol(true) {}
    static const IProtocolKorrExtended& instance();
};

// The shared protocol object of a record's kind (a code that is no kind
// counts as Invalid).
const IProtocol& protocolOf(const ProtocolSpec& protocolRecord);
const IProtocol& protocolOfKind(ProtocolKind kind);
// The protocol a definition's protocol code names; a code that is no kind
// throws InvalidProtocolException.
const IProtocol& protocolForCode(ProtocolKind code);
// The reverse: Korr13Bit, KorrExtended or Xcp for those three objects,
// Invalid for any other.
ProtocolKind protocolCode(const IProtocol& protocol);

} // namespace vellora
