#include "ecu/comms/IProtocol.h"

#include "core/foundation/base/Exception.h"
#include "ecu/commsapi/Operation.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vellora {
namespace {

namespace cc = commscode;

std::uint32_t saturate32(std::uint64_t value)
{
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : std::uint32_t(value);
}

unsigned floorLog2(std::uint64_t value)
{
    return value == 0 ? 0u : unsigned(std::bit_width(value) - 1);
}

std::uint8_t xorOf(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < count; ++i)
        x ^= bytes[i];
    return x;
}

std::uint8_t sumOf(const std::uint8_t* bytes, std::size_t count)
{
    unsigned s = 0;
    for (std::size_t i = 0; i < count; ++i)
        s += bytes[i];
    return std::uint8_t(s);
}

bool samePrefix(ByteSpan a, ByteSpan b, std::size_t n)
{
    if (a.size() < n || b.size() < n)
        return false;
    return n == 0 || std::memcmp(a.data(), b.data(), n) == 0;
}

bool isErrorMarker(ByteSpan reply)
{
    return reply.size() == 4 && reply[0] == 0xFF && reply[1] == 0xFF && reply[2] == 0xFF &&
           reply[3] == 0xFF;
}

bool startsWithErrorMarker(ByteSpan reply)
{
    return reply.size() >= 4 && isErrorMarker(reply.first(4));
}

// ---- Reply validators ----

bool checkShortRead(ByteSpan request, ByteSpan reply)
{
    return samePrefix(request, reply, 2);
}

bool checkEcho(ByteSpan request, ByteSpan reply)
{
    return request.size() == reply.size() && samePrefix(request, reply, request.size());
}

bool checkFirstByte(ByteSpan request, ByteSpan reply)
{
    return samePrefix(request, reply, 1);
}

bool checkNotErrorMarker(ByteSpan, ByteSpan reply)
{
    return !isErrorMarker(reply);
}

bool checkExtendedRead(ByteSpan request, ByteSpan reply)
{
    if (reply.size() < 5 || !samePrefix(request, reply, 3))
        return false;
    if (reply.size() != (std::size_t(1) << (request[0] & 0x0F)) + 4)
        return false;
    return xorOf(reply.data(), reply.size() - 1) == reply.back();
}

bool checkExtendedWrite(ByteSpan request, ByteSpan reply)
{
    return request.size() > 3 && reply.size() > 3 && samePrefix(request, reply, 3) &&
           reply.back() == request.back();
}

bool checkBlockRead(ByteSpan request, ByteSpan reply)
{
    if (reply.size() < 7 || !samePrefix(request, reply, 6))
        return false;
    if (reply.size() != (std::size_t(1) << (request[1] & 0x0F)) + 7)
        return false;
    return xorOf(reply.data(), reply.size() - 1) == reply.back();
}

bool checkBlockWrite(ByteSpan request, ByteSpan reply)
{
    return request.size() > 6 && reply.size() > 6 && samePrefix(request, reply, 6) &&
           reply.back() == request.back();
}

bool checkSum(ByteSpan, ByteSpan reply)
{
    return !reply.empty() && sumOf(reply.data(), reply.size() - 1) == reply.back();
}

bool checkCrcLow(ByteSpan, ByteSpan reply)
{
    return !reply.empty() &&
           std::uint8_t(crc16CcittFalse(reply.data(), reply.size() - 1)) == reply.back();
}

bool checkCrc(ByteSpan, ByteSpan reply)
{
    if (reply.size() < 2)
        return false;
    const std::size_t n = reply.size() - 2;
    return crc16CcittFalse(reply.data(), n) == ((std::uint16_t(reply[n]) << 8) | reply[n + 1]);
}

ReplyValidator checksumValidator(std::uint8_t option)
{
    switch (option) {
    case CommsCommand::kChecksumSum:
        return &checkSum;
    case CommsCommand::kChecksumCrcLow:
        return &checkCrcLow;
    case CommsCommand::kChecksumCrc:
        return &checkCrc;
    default:
        return nullptr;
    }
}

void appendChecksum(std::vector<std::uint8_t>& out, const std::uint8_t* bytes, std::size_t count,
                    std::uint8_t option)
{
    switch (option) {
    case CommsCommand::kChecksumSum:
        out.push_back(sumOf(bytes, count));
        break;
    case CommsCommand::kChecksumCrcLow:
        out.push_back(std::uint8_t(crc16CcittFalse(bytes, count)));
        break;
    case CommsCommand::kChecksumCrc: {
        const std::uint16_t crc = crc16CcittFalse(bytes, count);
        out.push_back(std::uint8_t(crc >> 8));
        out.push_back(std::uint8_t(crc));
        break;
    }
    default:
        break;
    }
}

void appendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value >> 24));
    out.push_back(std::uint8_t(value >> 16));
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

std::uint32_t readBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

// The size exponent that a block frame carries (15 is the block command's).
unsigned blockSizeCode(std::uint32_t size)
{
    return std::min(floorLog2(size), 14u);
}

// The size exponent of an extended memory frame.
unsigned extendedSizeCode(std::uint32_t size)
{
    return std::min(floorLog2(size), 15u);
}

const IProtocolInvalid& invalidProtocol()
{
    static const IProtocolInvalid instance;
    return instance;
}

const IProtocolXcp& xcpProtocol()
{
    static const IProtocolXcp instance;
    return instance;
}

} // namespace

std::size_t checksumLength(std::uint8_t option)
{
    switch (option) {
    case CommsCommand::kChecksumSum:
    case CommsCommand::kChecksumCrcLow:
        return 1;
    case CommsCommand::kChecksumCrc:
        return 2;
    default:
        return 0;
    }
}

std::size_t IProtocol::decodeReplyInto(const ProtocolSpec& protocolRecord, Operation& operation,
                                       ByteSpan reply) const
{
    operation.data.clear();
    return decodeReply(protocolRecord, reply, nullptr, &operation.data);
}

bool IProtocol::isSingleByteCommand(const ProtocolSpec&, const CommsCommand& command) const
{
    return command.code >= cc::kShortCommand && command.code <= cc::kCommandJ;
}

// ---- The protocols of this system ----

bool KorrProtocol::usesExtendedForm(const ProtocolSpec& protocolRecord,
                                    const CommsCommand& command) const
{
    if (!extended_)
        return false;
    if (command.flags & CommsCommand::kForceShort)
        return false;
    if (command.flags & CommsCommand::kForceExtended)
        return true;
    if (command.code == cc::kWrite)
        return true;
    if (command.code == cc::kRead) {
        const bool fitsShort = (command.size == 1 && command.address <= 0x1FFF) ||
                               (command.size == 2 && command.address <= 0x1FFE);
        return !(protocolRecord.shortFrames && fitsShort);
    }
    return false;
}

void KorrProtocol::encodeRequest(const ProtocolSpec& protocolRecord, std::vector<std::uint8_t>& out,
                                 const CommsCommand& command) const
{
    out.clear();
    const comms::SmallBuffer& payload = command.data;
    switch (command.code) {
    case cc::kRead:
    case cc::kWrite: {
        const bool read = command.code == cc::kRead;
        if (usesExtendedForm(protocolRecord, command)) {
            const unsigned n = extendedSizeCode(command.size);
            out.push_back(std::uint8_t(0x20 | n | (read ? 0x10 : 0)));
            out.push_back(std::uint8_t(command.address >> 8));
            out.push_back(std::uint8_t(command.address));
            if (!read) {
                out.insert(out.end(), payload.begin(), payload.end());
                out.push_back(xorOf(out.data(), out.size()));
            }
        } else {
            const std::uint8_t high = std::uint8_t((command.address >> 8) & 0x1F);
            const std::uint8_t wide = command.size == 2 ? 0x20 : 0;
            out.push_back(std::uint8_t((read ? 0xC0 : 0x80) | high | wide));
            out.push_back(std::uint8_t(command.address));
            if (!read) {
                const std::size_t n = payload.size();
                out.push_back(n >= 2 && command.size == 2 ? payload[n - 2] : 0);
                out.push_back(n >= 1 ? payload[n - 1] : 0);
            }
        }
        return;
    }
    case cc::kShortCommand:
        out.push_back(std::uint8_t(0x60 | (command.address & 0x1F)));
        return;
    case cc::kCommandL:
        out.push_back('L');
        return;
    case cc::kCountBackslash:
    case cc::kCountX:
        out.push_back(command.code == cc::kCountBackslash ? '\\' : 'X');
        out.push_back(std::uint8_t(command.size >> 16));
        out.push_back(std::uint8_t(command.size >> 8));
        out.push_back(std::uint8_t(command.size));
        return;
    case cc::kCommandH:
        out.push_back('H');
        return;
    case cc::kCommandN:
        out.push_back('N');
        return;
    case cc::kCommandJ:
        out.push_back('J');
        return;
    case cc::kCommandG:
    case cc::kChecksummedG:
        out.push_back('G');
        return;
    case cc::kChecksummedPayload:
        out.insert(out.end(), payload.begin(), payload.end());
        appendChecksum(out, payload.data(), payload.size(), command.option);
        return;
    case cc::kChecksummedF:
        out.push_back('f');
        return;
    case cc::kCommandZ:
        out.push_back('Z');
        return;
    case cc::kCommandX:
        out.push_back('X');
        return;
    case cc::kCommandS:
        out.push_back('S');
        out.insert(out.end(), payload.begin(), payload.end());
        return;
    case cc::kCommandY:
    case cc::kCommandY2:
        out.push_back('Y');
        return;
    case cc::kBlockRead:
    case cc::kBlockWrite:
    case cc::kBlockCommand: {
        const unsigned sizeCode =
            command.code == cc::kBlockCommand ? 15u : blockSizeCode(command.size);
        out.push_back(command.code == cc::kBlockRead ? 0x03 : 0x02);
        out.push_back(std::uint8_t(((command.extraValue() & 0x0F) << 4) | sizeCode));
        appendBigEndian32(out, command.address);
        if (command.code == cc::kBlockRead)
            return;
        if (command.code == cc::kBlockWrite)
            out.insert(out.end(), payload.begin(), payload.end());
        out.push_back(xorOf(out.data(), out.size()));
        return;
    }
    case cc::kRaw:
        out.insert(out.end(), payload.begin(), payload.end());
        return;
    case 35:
    case 36:
    case 37:
        throw korr::Exception(
            korr::translate("ECU File type not handled by this version of software"));
    default:
        throw korr::Exception(korr::translate("Protocol command error"));
    }
}

std::uint32_t KorrProtocol::requestLengthInForm(const CommsCommand& command,
                                                std::size_t payloadLength, bool extendedForm) const
{
    switch (command.code) {
    case cc::kRead:
        return extendedForm ? 3 : 2;
    case cc::kWrite:
        return extendedForm ? saturate32(std::uint64_t(payloadLength) + 4) : 4;
    case cc::kCountBackslash:
    case cc::kCountX:
        return 4;
    case cc::kShortCommand:
    case cc::kCommandL:
    case cc::kCommandH:
    case cc::kCommandN:
    case cc::kCommandJ:
    case cc::kCommandG:
    case cc::kChecksummedG:
    case cc::kChecksummedF:
    case cc::kCommandZ:
    case cc::kCommandX:
    case cc::kCommandY:
    case cc::kCommandY2:
        return 1;
    case cc::kChecksummedPayload:
        return saturate32(std::uint64_t(payloadLength) + checksumLength(command.option));
    case cc::kCommandS:
        return saturate32(std::uint64_t(payloadLength) + 1);
    case cc::kBlockRead:
        return 6;
    case cc::kBlockWrite:
        return saturate32(std::uint64_t(command.size) + 7);
    case cc::kBlockCommand:
        return 7;
    case cc::kRaw:
        return saturate32(payloadLength);
    default:
        return 0;
    }
}

std::uint32_t KorrProtocol::requestLength(const ProtocolSpec& protocolRecord,
                                          const CommsCommand& command,
                                          std::size_t payloadLength) const
{
    return requestLengthInForm(command, payloadLength, usesExtendedForm(protocolRecord, command));
}

std::uint32_t KorrProtocol::replyLength(const ProtocolSpec& protocolRecord,
                                        const CommsCommand& command) const
{
    const std::uint64_t size = command.size;
    switch (command.code) {
    case cc::kRead:
        return usesExtendedForm(protocolRecord, command) ? saturate32(size + 4) : 4;
    case cc::kWrite:
        return command.option == CommsCommand::kNoReply ? 0 : 4;
    case cc::kShortCommand:
        return saturate32(size + 1);
    case cc::kCommandL:
    case cc::kCountBackslash:
    case cc::kCountX:
    case cc::kCommandH:
    case cc::kCommandN:
    case cc::kCommandJ:
        return 4;
    case cc::kCommandG:
    case cc::kChecksummedPayload:
    case cc::kCommandZ:
    case cc::kCommandX:
    case cc::kCommandY:
    case cc::kCommandY2:
        return 1;
    case cc::kChecksummedG:
    case cc::kChecksummedF:
    case cc::kListen:
        return saturate32(size + checksumLength(command.option));
    case cc::kBlockRead:
        return saturate32(size + 7);
    case cc::kBlockWrite:
    case cc::kBlockCommand:
        return 7;
    default:
        return 0;
    }
}

bool KorrProtocol::replyBytesNeeded(const ProtocolSpec& protocolRecord, const CommsCommand& command,
                                    ByteSpan received, std::size_t& needed) const
{
    needed = 0;
    if (extended_ && startsWithErrorMarker(received))
        return false;
    const std::size_t length = replyLength(protocolRecord, command);
    if (received.size() >= length)
        return false;
    needed = length - received.size();
    return true;
}

bool KorrProtocol::requestBytesNeeded(const ProtocolSpec& protocolRecord,
                                      const CommsCommand& command, ByteSpan received,
                                      std::size_t& needed) const
{
    needed = 0;
    bool extendedForm = false;
    if (extended_)
        extendedForm = received.empty() ? usesExtendedForm(protocolRecord, command)
                                        : (received[0] & 0xE0) == 0x20;
    // A received request carries a payload of the command's size.
    const std::size_t length = requestLengthInForm(command, command.size, extendedForm);
    if (received.size() >= length)
        return false;
    needed = length - received.size();
    return true;
}

ReplyValidator KorrProtocol::replyValidator(const ProtocolSpec& protocolRecord,
                                            const CommsCommand& command) const
{
    switch (command.code) {
    case cc::kRead:
        return usesExtendedForm(protocolRecord, command) ? &checkExtendedRead : &checkShortRead;
    case cc::kWrite:
        return usesExtendedForm(protocolRecord, command) ? &checkExtendedWrite : &checkEcho;
    case cc::kBlockRead:
        return extended_ ? &checkBlockRead : nullptr;
    case cc::kBlockWrite:
    case cc::kBlockCommand:
        return extended_ ? &checkBlockWrite : nullptr;
    case cc::kShortCommand:
        return &checkFirstByte;
    case cc::kCommandL:
    case cc::kCommandH:
    case cc::kCommandN:
    case cc::kCommandJ:
        return &checkNotErrorMarker;
    case cc::kCountBackslash:
    case cc::kCountX:
    case cc::kCommandG:
    case cc::kCommandZ:
    case cc::kCommandX:
        return &checkEcho;
    case cc::kChecksummedG:
    case cc::kChecksummedF:
    case cc::kListen:
        return checksumValidator(command.option);
    default:
        return nullptr;
    }
}

void KorrProtocol::clampSize(const ProtocolSpec& protocolRecord, CommsCommand& command) const
{
    if (command.code != cc::kRead && command.code != cc::kWrite)
        return;
    if (usesExtendedForm(protocolRecord, command)) {
        const std::uint32_t limit =
            command.code == cc::kRead ? protocolRecord.readLength : protocolRecord.writeLength;
        const std::uint32_t wanted = std::min(command.size, limit);
        command.size = std::uint32_t(1) << extendedSizeCode(wanted);
    } else if (command.size > 1) {
        command.size = command.code == cc::kRead || protocolRecord.writeLength >= 2 ? 2 : 1;
    }
}

std::size_t KorrProtocol::decodeReply(const ProtocolSpec&, ByteSpan reply, CommsCommand* command,
                                      comms::SmallBuffer* data) const
{
    if (data)
        data->clear();
    if (reply.empty())
        return 0;
    const std::size_t n = reply.size();
    const std::uint8_t b = reply[0];
    CommsCommand decoded;
    std::size_t consumed = 0;

    if (extended_ && (b & 0xE0) == 0x20) {
        // Extended read or write reply.
        const std::uint32_t size = std::uint32_t(1) << (b & 0x0F);
        const bool read = (b & 0x10) != 0;
        decoded.address =
            n >= 3 ? (std::uint32_t(reply[1]) << 8) | reply[2] : EcuDataRef::kNoAddress;
        decoded.size = size;
        decoded.code = read ? cc::kRead : cc::kWrite;
        decoded.flags = CommsCommand::kBatchable | CommsCommand::kForceExtended;
        if (read && data && n > 3)
            data->assign(reply.data() + 3, std::min<std::size_t>(n - 3, size));
        consumed = read ? std::size_t(size) + 4 : 4;
    } else if (!(b & 0x80) && (b & 0xFE) == 0x08) {
        // ECU file reply: its length and address, then (code 33) its data.
        if (n < 9) {
            decoded.code = cc::kNone;
            consumed = 0;
        } else {
            const std::uint32_t length = readBigEndian32(reply.data() + 1);
            decoded.code = (b & 1) ? cc::kFileReplyData : cc::kFileReply;
            decoded.size = length;
            decoded.address = readBigEndian32(reply.data() + 5);
            if ((b & 1) && data)
                data->assign(reply.data() + 9, n - 9);
            consumed = std::size_t(length) + 9;
        }
    } else if (extended_ && !(b & 0x80) && (b & 0xFE) == 0x02) {
        // Long-address block reply.
        decoded.code = (b & 1) ? cc::kBlockRead : cc::kBlockWrite;
        if (n >= 2) {
            const unsigned sizeCode = reply[1] & 0x0F;
            if (sizeCode == 15) {
                decoded.code = cc::kBlockCommand;
                decoded.size = 15;
            } else {
                decoded.size = std::uint32_t(1) << sizeCode;
            }
            decoded.extra = reply[1] >> 4;
        }
        decoded.address = n >= 6 ? readBigEndian32(reply.data() + 2) : EcuDataRef::kNoAddress;
        decoded.flags = CommsCommand::kBatchable | CommsCommand::kForceExtended;
        if (data && n > 6)
            data->assign(reply.data() + 6, std::min<std::size_t>(n - 6, decoded.size));
        consumed = std::size_t(decoded.size) + 6;
    } else if (!(b & 0x80)) {
        const unsigned top = b >> 5;
        if (top == 3) {
            decoded.code = cc::kShortCommand;
            if (data)
                data->assign(reply.data(), n);
            consumed = n;
        } else if (top == 2) {
            const bool bit1 = b & 0x02, bit2 = b & 0x04, bit4 = b & 0x10;
            if (bit1)
                decoded.code = bit4 ? cc::kNone : (bit2 ? cc::kCommandN : cc::kCommandJ);
            else if (bit2)
                decoded.code = bit4 ? cc::kCountBackslash : cc::kCommandL;
            else
                decoded.code = bit4 ? cc::kCountX : cc::kCommandH;
            if (data)
                data->assign(reply.data(), n);
            consumed = 4;
        } else {
            decoded.code = cc::kNone;
            consumed = 0;
        }
    } else {
        // Short-form reply.
        const std::uint16_t code = (b & 0x40) ? cc::kRead : cc::kWrite;
        if (n == 1) {
            decoded.address = EcuDataRef::kNoAddress;
            decoded.size = 1;
            decoded.code = code;
            consumed = 1;
        } else if (startsWithErrorMarker(reply)) {
            decoded.code = cc::kErrorMarker;
            consumed = 4;
        } else {
            decoded.size = (b & 0x20) ? 2 : 1;
            decoded.address = ((std::uint32_t(b) << 8) | reply[1]) & 0x1FFF;
            decoded.code = code;
            if (data && n >= 4) {
                if (decoded.size == 1)
                    data->assign(reply.data() + 3, 1);
                else
                    data->assign(reply.data() + 2, 2);
            }
            consumed = 4;
        }
    }
    if (command)
        *command = std::move(decoded);
    return consumed;
}

const IProtocolKorr13bit& IProtocolKorr13bit::instance()
{
    static const IProtocolKorr13bit protocol;
    return protocol;
}

const IProtocolKorrExtended& IProtocolKorrExtended::instance()
{
    static const IProtocolKorrExtended protocol;
    return protocol;
}

const IProtocol& protocolOfKind(ProtocolKind kind)
{
    switch (kind) {
    case ProtocolKind::Korr13Bit:
        return IProtocolKorr13bit::instance();
    case ProtocolKind::KorrExtended:
        return IProtocolKorrExtended::instance();
    case ProtocolKind::Xcp:
        return xcpProtocol();
    default:
        return invalidProtocol();
    }
}

const IProtocol& protocolForCode(ProtocolKind code)
{
    if (code < ProtocolKind::Invalid || code > ProtocolKind::Xcp)
        throw InvalidProtocolException();
    return protocolOfKind(code);
}

ProtocolKind protocolCode(const IProtocol& protocol)
{
    if (&protocol == &IProtocolKorr13bit::instance())
        return ProtocolKind::Korr13Bit;
    if (&protocol == &IProtocolKorrExtended::instance())
        return ProtocolKind::KorrExtended;
    if (&protocol == &xcpProtocol())
        return ProtocolKind::Xcp;
    return ProtocolKind::Invalid;
}

const IProtocol& protocolOf(const ProtocolSpec& protocolRecord)
{
    return protocolOfKind(protocolKind(protocolRecord));
}

} // namespace vellora
