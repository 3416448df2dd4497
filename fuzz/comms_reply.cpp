// ECU replies come from the wire. The first bytes of the input choose the
// protocol record and the command a reply answers; the rest is the reply.
// Both protocols classify and decode it, say how many bytes are missing and
// check it against the command's request, reading only what is there; a
// decode into a buffer never yields more bytes than the reply holds.
#include "ecu/comms/IProtocol.h"
#include "ecu/commsapi/Operation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::uint32_t fuzzWord(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHeader = 15;
    if (size < kHeader)
        return 0;
    vellora::ProtocolSpec protocolRecord =
        vellora::protocolSpecForKind(vellora::ProtocolKind(data[0] & 1));
    protocolRecord.readLength = 1u << (data[1] & 15);
    protocolRecord.writeLength = 1u << (data[2] & 15);
    protocolRecord.shortFrames = data[3] & 1;

    vellora::CommsCommand command;
    command.code = std::uint16_t(data[4] % 42);
    command.option = data[5];
    command.flags = data[6] & 7;
    command.address = fuzzWord(data + 7);
    // Sizes as the requests make them: at most 2^15 (block frames 2^14).
    command.size = 1u + (fuzzWord(data + 11) & 0x7FFF);
    const std::vector<std::uint8_t> payload(
        data + kHeader, data + kHeader + std::min<std::size_t>(size - kHeader, 8));
    command.data.assign(payload);
    const vellora::ByteSpan reply(data + kHeader, size - kHeader);

    for (vellora::ProtocolKind kind :
         {vellora::ProtocolKind::Korr13Bit, vellora::ProtocolKind::KorrExtended}) {
        vellora::ProtocolSpec s = protocolRecord;
        s.kind = kind;
        const vellora::IProtocol& protocol = vellora::protocolOf(s);

        vellora::CommsCommand decoded;
        vellora::comms::SmallBuffer decodedData;
        protocol.decodeReply(s, reply, &decoded, &decodedData);
        if (decodedData.size() > reply.size())
            __builtin_trap();
        vellora::Operation op;
        protocol.decodeReplyInto(s, op, reply);
        if (op.data.size() > reply.size())
            __builtin_trap();

        std::size_t needed = 0;
        const bool incomplete = protocol.replyBytesNeeded(s, command, reply, needed);
        if (incomplete != (needed != 0))
            __builtin_trap();
        protocol.requestBytesNeeded(s, command, reply, needed);
        protocol.replyLength(s, command);
        protocol.requestLength(s, command, payload.size());
        vellora::CommsCommand clamped = command;
        protocol.clampSize(s, clamped);

        std::vector<std::uint8_t> request;
        try {
            protocol.encodeRequest(s, request, command);
        } catch (const korr::Exception&) {
            request.clear();
        }
        if (const vellora::ReplyValidator check = protocol.replyValidator(s, command)) {
            check(request, reply);
            // Validators get whatever came, also against an empty request.
            check({}, reply);
        }
    }
    return 0;
}
