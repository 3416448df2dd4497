// Telemetry channels built from fuzzed option names: each input line is one
// option, its first byte picking a name head that the channel builders look
// for ("tele1 data", "ctele1 id", "ctele1 m01w", "can1 rxid", "candata1_m",
// ...), the next two bytes its 16-bit value, the rest the name's tail. The
// serial channels, the CAN telemetry channels (with their clipboard form and
// DBC messages), the CAN receive channels and the CANDATA buffers are
// built, and every query of the model is asked. A definition the builders
// refuse raises InvalidTelemetrySetup; anything else that escapes is a
// fault, and so are more slots or messages than two-digit numbers give, a
// CAN message past the 64 bytes of a CAN FD frame, and a byte count beyond
// its slots.
#include "app/telemetry/model/CanDbc.h"
#include "app/telemetry/model/CanRxChannel.h"
#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/RadioTelemetry.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kHeads[] = {
    "tele1 data",
    "tele2 data",
    "TELE1 DATA",
    "tele1 ",
    "ctele1 id",
    "ctele1 m",
    "can1 rxid",
    "CAN1 RXID",
    "can2 rxid",
    "CAN1 RXID Extended",
    "CAN1 RX",
    "can1 rxidm",
    "",
    "tele1 count",
    "ctele1 m01w",
    "ctele1 m02b",
    "CTELE1 M",
    "ctele1 m01.",
    "ctele1 id01x b",
    "ctele1 Extended",
    "ctele1 m01 ",
    "ctele2 m",
    "candata1_m",
    "CANDATA",
    "ctele1 ",
};
constexpr std::size_t kMaxOptions = 200;

void queryStream(korr::TelemetryStream& stream)
{
    if (stream.slotCount() > 99 || stream.flagCount() > 99)
        std::abort();
    for (unsigned i = 0; i <= stream.slotCount(); ++i) {
        std::uint8_t byte = 0;
        std::uint64_t value = 0;
        if (stream.fixedByte(i, byte) != stream.fixedValue(i, value) || value != byte)
            std::abort();
        stream.referencedObject(i);
        stream.slotComCode(i);
        stream.lsbFlag(i);
        stream.setLsbFlag(i, !stream.lsbFlag(i));
    }
    stream.hasLsbFlags();
}

void queryAccessor(korr::CanIdAccessor* accessor)
{
    if (!accessor)
        return;
    const std::uint32_t id = accessor->id();
    if (id & ~accessor->idMask())
        std::abort();
    accessor->idText(true, 16);
    accessor->setIdFromText(accessor->idText(false, 10), 10);
    accessor->setId(id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vellora::test::LogCodeDefinition d;
    std::size_t at = 0;
    std::size_t options = 0;
    while (at + 3 <= size && options < kMaxOptions) {
        const std::uint8_t head = data[at];
        const std::uint64_t value = data[at + 1] | (std::uint64_t(data[at + 2]) << 8);
        at += 3;
        std::string tail;
        while (at < size && data[at] != '\n')
            tail.push_back(char(data[at++]));
        ++at;
        const std::string name =
            std::string(kHeads[head % (sizeof kHeads / sizeof *kHeads)]) + tail;
        if (head & 0x80)
            d.parameter(name.c_str(), 0x8000 + std::uint32_t(value % 0x1000), 2);
        else
            d.option(name.c_str(), (head & 0x40) ? 3 : 7, (head & 0x40) ? 4 : 2, value);
        ++options;
    }

    try {
        korr::SerialTeleChannelList serial;
        serial.rebuild(&d.calibration);
        if (serial.count() > korr::SerialTeleChannelList::kMaxChannels)
            std::abort();
        for (unsigned c = 0; c < serial.count(); ++c) {
            korr::SerialTeleChannel* channel = serial.channelAt(c);
            queryStream(*channel);
            if (channel->byteCount() > channel->slotCount())
                std::abort();
            channel->syncByteCount();
        }
        korr::HasSerialTelemetry(&d.calibration);
    } catch (const korr::InvalidTelemetrySetup&) {
    }

    try {
        korr::CanTeleChannelList can;
        can.rebuild(&d.calibration);
        korr::DbcDatabase database;
        korr::DbcNetwork& network = database.addNetwork();
        for (unsigned c = 0; c < can.channelCount(); ++c) {
            korr::CanTeleChannel* channel = can.channelAt(c);
            if (channel->messageCount() == 0 || channel->messageCount() > 99)
                std::abort();
            for (unsigned m = 0; m <= channel->messageCount(); ++m) {
                korr::CANTeleMsg* message = channel->messageAt(m);
                if (!message)
                    continue;
                queryStream(*message);
                if (message->slotCount() > korr::CANTeleMsg::kMaxBytes ||
                    message->computedByteCount() > message->slotCount() + 1)
                    std::abort();
                for (unsigned i = 0; i <= message->slotCount(); ++i)
                    if (message->slotWidth(i) > 2)
                        std::abort();
                queryAccessor(message->idAccessor());
                message->applyMessageText(message->messageText());
                message->syncByteCount();
                try {
                    message->toDbcMessage(network, *channel);
                } catch (const std::domain_error&) {
                    // A slot width no comms code holds: no description.
                }
            }
        }
        std::ostringstream dbc;
        korr::DbcWriter::write(database, dbc);
    } catch (const korr::InvalidTelemetrySetup&) {
    }

    korr::CanDataChannelList candata;
    candata.build(d.vdf);
    for (unsigned c = 0; c < candata.channelCount(); ++c)
        if (korr::CANDATAChannel* channel = candata.channelAt(c))
            for (unsigned m = 0; m < channel->messageCount(); ++m)
                if (korr::CANDATAMessage* message = channel->messageAt(m);
                    message && message->slots().size() > 64)
                    std::abort();
    korr::hasCanDataChannels(d.vdf);

    try {
        korr::CANRxChannelList receive;
        receive.rebuild(&d.calibration);
        for (unsigned c = 0; c < receive.channelCount(); ++c) {
            korr::CANRxChannel* channel = receive.channelAt(c);
            if (channel->messageCount() == 0 || channel->messageCount() > 99)
                std::abort();
            for (unsigned m = 0; m < channel->messageCount(); ++m) {
                korr::CANRxMessage* message = channel->messageAt(m);
                queryAccessor(message->idAccessor());
                queryAccessor(message->idMask());
                queryAccessor(message->extendedIdMask());
                for (unsigned w = 0; w <= korr::CANRxMessage::kWordCount; ++w)
                    message->word(w);
            }
        }
    } catch (const korr::InvalidTelemetrySetup&) {
    }
    return 0;
}
