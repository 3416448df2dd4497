/*
 * Turns one capture record into the strings a comms monitor displays, choosing the decoder by the
 * record's data kind and the direction by its type. The payload is wrapped in ZcpMessage or
 * XcpPacket, which hold a view and not a copy, so the record has to outlive them. Their accessors
 * give 0 or an empty span for missing bytes, apart from XcpPacket::cmd(), which throws and
 * therefore needs an empty() test first. The tool tip is the widest path: it joins the time,
 * direction, protocol and details texts and walks the messages of a ZCP payload one after another.
 */
#include "app/mediator/CommsRecordText.h"

#include "app/mediator/CommsMonitorFrameClass.h"
#include "core/foundation/base/Exception.h"
#include "core/ports/CanPort.h"
#include "core/runtime/capture/CommsCapture.h"
#include "ecu/transactions/EcuErrorText.h"
#include "ecu/xcp/XcpCommands.h"

#include <cstdio>

namespace txcore {

using korr::String;
using korr::qcap::Record;

namespace commskind {

bool isXcp(std::uint16_t kind)
{
    // Kind 12 is plain Ethernet, which is why the range is split into 11 and 13 to 18.
    return kind == 11 || (kind >= 13 && kind <= 18);
}

bool isMotorolaXcp(std::uint16_t kind)
{
    // addressWord() depends on this split; the remaining XCP kinds are read low byte first.
    return kind >= 16 && kind <= 18;
}

} // namespace commskind

namespace {

std::span<const std::uint8_t> payloadOf(const Record& record)
{
    return {record.payload(), record.payloadSize()};
}

String hexDigits(std::uint64_t value, int digits)
{
    // The width is a minimum: 0x510 at 8 digits gives "00000510", while a value needing more
    // digits is printed whole. The buffer has room for the 16 digits of a full 64-bit value.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
    return String(buffer);
}

// Each byte as two digits and a space, a line break after every 16th.
String hexDump(std::span<const std::uint8_t> bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte plus one line break per full row of 16.
    out.reserve(bytes.size() * 3 + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
        out += ' ';
        if (i % 16 == 15)
            out += '\n';
    }
    return String(out.c_str());
}

String withArgument(const char* text, const String& argument)
{
    // The text is translated while it still contains %0. Filling it in first would hand
    // translate() a different text for each argument.
    String format = korr::translate(String(text));
    format.Replace(wxT("%0"), argument);
    return format;
}

std::uint32_t littleWord(std::span<const std::uint8_t> bytes)
{
    // Needs at least four bytes, which the callers check. Bytes 10 20 00 00 give 0x2010.
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

} // namespace

// ---- ZcpMessage ----

bool ZcpMessage::isShortForm() const
{
    // Rules out 0x20 to 0x3F, the extended forms, and 0x00 to 0x0F. The second test also covers an
    // empty message, for which first() gives 0.
    const std::uint8_t b = first();
    return (b & 0xE0) != 0x20 && (b & 0xF0) != 0;
}

bool ZcpMessage::isShortRead() const
{
    // Both top bits set, so first bytes 0xC0 to 0xFF.
    return isShortForm() && (first() & 0xC0) == 0xC0;
}

bool ZcpMessage::isShortWrite() const
{
    // Top bits 10, so first bytes 0x80 to 0xBF.
    return isShortForm() && (first() & 0xC0) == 0x80;
}

std::uint32_t ZcpMessage::address() const
{
    // An extended form has its address high byte first behind the first byte: 30 12 34 gives
    // 0x1234. A short form keeps the upper five address bits in the first byte itself: C5 10 gives
    // 0x0510.
    const std::uint8_t b = first();
    if ((b & 0xE0) == 0x20)
        return bytes_.size() >= 3 ? std::uint32_t(bytes_[1]) << 8 | bytes_[2] : 0;
    if (isShortForm() && (b & 0x80))
        return bytes_.size() >= 2 ? std::uint32_t(b & 0x1F) << 8 | bytes_[1] : 0;
    return 0;
}

std::span<const std::uint8_t> ZcpMessage::data() const
{
    const std::uint8_t b = first();
    const std::size_t n = bytes_.size();
    if ((b & 0xE0) == 0x20) {
        // The low four bits are a power of two. A first byte of 0x22 means 1 << 2 = 4 data bytes,
        // so the message needs 7 bytes with its first byte and two address bytes. A cut message
        // gives no data rather than a part of it.
        const std::size_t count = std::size_t(1) << (b & 0x0F);
        if (n >= count + 3)
            return bytes_.subspan(3, count);
        return {};
    }
    // Bit 0x20 selects two data bytes instead of one: A5 10 12 34 gives 12 34, while 85 10 12 34
    // gives 34. Both layouts need four bytes.
    if (isShortForm() && (b & 0x80) && n > 3) {
        if (b & 0x20)
            return bytes_.subspan(2, 2);
        return bytes_.subspan(3, 1);
    }
    return {};
}

std::uint32_t ZcpMessage::errorWord() const
{
    if (bytes_.size() < 4)
        return 0;
    return std::uint32_t(bytes_[0]) << 24 | std::uint32_t(bytes_[1]) << 16 |
           std::uint32_t(bytes_[2]) << 8 | bytes_[3];
}

std::size_t ZcpMessage::messageLength(bool sent) const
{
    // Emptiness is passed separately because first() gives 0 both for an empty message and for a
    // real zero byte.
    return sent ? CommsMonitorFrameClass::frameClass(first(), bytes_.empty())
                : CommsMonitorFrameClass::headerLength(first(), bytes_.empty());
}

// ---- XcpPacket ----

std::uint16_t XcpPacket::cmd() const
{
    if (bytes_.empty())
        throw korr::Exception(String("XcpPacket::cmd: empty packet"));
    // C0 05 gives 0xC005, which is still at least 0xC0, so xcpPacketClass() calls it a command. A
    // lone C0 stays 0xC0.
    if (bytes_[0] == 0xC0 && bytes_.size() > 1)
        return std::uint16_t(0xC000 + bytes_[1]);
    return bytes_[0];
}

std::uint16_t XcpPacket::addressWord() const
{
    if (bytes_.size() < 6)
        return 0;
    // With 12 34 in positions 4 and 5 the result is 0x1234 for kinds 16 to 18 and 0x3412 for the
    // others.
    if (commskind::isMotorolaXcp(kind_))
        return std::uint16_t(bytes_[4] << 8 | bytes_[5]);
    return std::uint16_t(bytes_[5] << 8 | bytes_[4]);
}

// ---- record texts ----

String commsDirectionText(const Record& record)
{
    switch (record.type()) {
    case 1:
        return korr::translate(String("TX : Transmit (PC -> ECU)"));
    case 2:
        return korr::translate(String("RX : Receive (ECU -> PC)"));
    case 3:
        return korr::translate(String("Information"));
    case 4:
        return korr::translate(String("Warning"));
    case 5:
        return korr::translate(String("Error"));
    case 7:
        return korr::translate(String("TX : Transmit Error (PC -> ECU)"));
    case 8:
        return korr::translate(String("RX : Receive Error (PC -> ECU)"));
    default:
        return String();
    }
}

String commsIoLabel(const Record& record)
{
    // Types 3 and 4, which commsDirectionText() does name, get no label here.
    switch (record.type()) {
    case 1:
        return String("TX");
    case 2:
        return String("RX");
    case 5:
        return String("ERR");
    case 7:
        return String("ETX");
    case 8:
        return String("ERX");
    default:
        return String();
    }
}

String commsProtocolLabel(const Record& record)
{
    const std::uint16_t kind = record.dataKind();
    // Tested ahead of the switch because XCP spans several kinds that have no constants of their
    // own.
    if (commskind::isXcp(kind))
        return String("XCP");
    switch (kind) {
    case commskind::kEcuError:
    case commskind::kPortStatus:
        return String("ERR");
    case commskind::kZEthernet:
        return String("ZETH");
    case commskind::kCan:
        return String("CAN");
    case commskind::kZcp:
        return String("ZCP");
    case commskind::kEthernet:
        return String("ETH");
    case commskind::kZcpBlock:
        return String("ZCPB");
    default:
        return String();
    }
}

String commsTimeText(std::uint64_t micros)
{
    // 3661002003 microseconds split into 3661002 ms and 3 us, which prints as "01:01:01:002003".
    const std::uint64_t ms = micros / 1000;
    const unsigned us = unsigned(micros % 1000);
    const unsigned hours = unsigned((ms / 3600000) % 24);
    const unsigned minutes = unsigned((ms / 60000) % 60);
    const unsigned seconds = unsigned((ms / 1000) % 60);
    const unsigned millis = unsigned(ms % 1000);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u:%03u%03u", hours, minutes, seconds, millis,
                  us);
    return String(buffer);
}

String commsIdText(const Record& record)
{
    const std::optional<std::uint32_t> stored = record.extra();
    if (!stored)
        return String();
    const std::uint32_t s = *stored;
    // The low 29 bits are kept as they are. The flags above them are rearranged for formatCanId():
    // bit 31 moves to bit 29, bit 29 moves to bit 31 and bit 30 stays. A stored 0x80000123 becomes
    // 0x20000123.
    std::uint32_t id = s & 0x1FFFFFFF;
    if (s & 0x80000000u)
        id |= 0x20000000u;
    if (s & 0x40000000u)
        id |= 0x40000000u;
    if (s & 0x20000000u)
        id |= 0x80000000u;
    return korr::formatCanId(id, 0);
}

String portStatusErrorText(std::uint32_t status, std::uint8_t kind)
{
    if (status == 0)
        return String();
    // The error word starts with a flag for the transfer direction, and the status bits then add
    // theirs. A status of 0x8004 in a received record gives 0x4000000 + 0x100 + 0x8000 =
    // 0x4008100.
    std::uint32_t c = 0;
    if (kind == 2 || kind == 8)
        c = 0x4000000;
    else if (kind == 1 || kind == 7)
        c = 0x2000000;
    const auto bit = [status](int n) { return (status >> n) & 1u; };
    if (bit(0))
        c += 0x1000;
    if (bit(1))
        c += 0x1000;
    if (bit(8))
        c += 0x1000;
    if (bit(2))
        c += 0x100;
    if (bit(3))
        c += 0x200;
    if (bit(4))
        c += 0x400;
    if (bit(10))
        c += 0x800;
    if (bit(15))
        c += 0x8000;
    if (bit(24))
        c += 0x2000;
    if (bit(22))
        c += 0x10000;
    if (bit(31))
        c += 0x4000;
    if (bit(30))
        c += 0x10000000;
    // Replaces the sum instead of adding to it, so it has to come after the additions above.
    if (bit(25))
        c = 3;
    if (bit(26))
        c = (c & 0xFC) | 3;
    if (bit(27))
        c = (c & 0xFC) | 3;
    if (bit(28))
        c = (c & 0xFD) | 2;
    if (bit(29))
        c = (c & 0xFB) | 4;
    return vellora::ecuErrorMessage(c);
}

String commsDataText(const Record& record)
{
    const std::span<const std::uint8_t> data = payloadOf(record);
    switch (record.dataKind()) {
    case commskind::kEcuError:
        // littleWord() reads four bytes unchecked, so a shorter payload is shown as a dash.
        if (data.size() < 4)
            return String("-");
        return vellora::ecuErrorText(littleWord(data));
    case commskind::kPortStatus:
        if (data.size() < 4)
            return String("-");
        return portStatusErrorText(littleWord(data), record.type());
    case commskind::kText:
        // The end is passed along because the payload is not required to be zero-terminated.
        return String::fromUtf8(reinterpret_cast<const char*>(data.data()),
                                reinterpret_cast<const char*>(data.data() + data.size()));
    case commskind::kExpired:
        return korr::translate(String("<expired>"));
    case commskind::kHidden:
        return String();
    default:
        break;
    }
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Two digits per byte without separators, unlike hexDump(): bytes 0A 1F give "0A1F".
    out.resize(data.size() * 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    return String(out.c_str());
}

ZcpMessageText zcpMessageText(const ZcpMessage& message, std::uint8_t kind)
{
    const std::size_t n = message.size();
    if (n == 0)
        return {};
    // This form and the next two take the whole rest of the payload as one message, which ends the
    // tool tip's loop.
    if (message.isIsp())
        return {korr::translate(String("ISP")), n};
    if (message.isLogTable())
        return {korr::translate(String("Log Table")), n};
    if (message.isBlockTransfer())
        return {korr::translate(String("Block Transfer")), n};
    // Must come before the read test: a first byte of 0xFF would otherwise pass for a short read.
    if (n == 4 && message.errorWord() == 0xFFFFFFFFu)
        return {korr::translate(String("ERROR")), 4};
    const std::size_t length = message.messageLength(kind != 2);
    // Without a usable length the start of a following message is unknown, so the rest of the
    // payload is used up without text.
    if (length == 0 || length > n)
        return {String(), n};
    const bool read = message.isRead();
    // Neither read nor write, but the length is known, so the caller can step over it to the next
    // message.
    if (!read && !message.isWrite())
        return {String(), length};
    String text = withArgument(read ? "Read @%0" : "Write @%0", hexDigits(message.address(), 8));
    const std::span<const std::uint8_t> data = message.data();
    // A value is appended where it travels: in the answer to a read or in a sent write. A sent
    // read shows its address alone.
    if (((read && kind == 2) || (!read && kind == 1)) && !data.empty()) {
        text += wxT(": ");
        text += hexDump(data);
    }
    return {text, length};
}

String zcpCommandText(const Record& record)
{
    // The view covers the whole payload, so a record holding several messages is labelled by its
    // first one.
    const ZcpMessage message(payloadOf(record));
    const std::size_t n = message.size();
    if (n == 0)
        return String();
    const std::size_t length = message.messageLength(record.type() != 2);
    // "!" marks a first message whose length is unknown or that is cut short.
    if (length == 0 || n < length)
        return String("!");
    if (message.isRead())
        return String("R");
    if (message.isWrite())
        return String("W");
    if (message.isIsp())
        return String("ISP");
    if (message.isLogTable())
        return String("LT");
    if (message.isBlockTransfer())
        return String("BX");
    // What is left by now are first bytes 0x00 to 0x1F.
    return String("SPC");
}

String xcpPacketClass(const Record& record)
{
    const XcpPacket packet(payloadOf(record), record.dataKind());
    switch (record.type()) {
    case 2:
        // An empty received packet is classed like one whose first byte lies below 0xFC.
        if (packet.empty())
            return String("DAQ");
        switch (packet.byte(0)) {
        case 0xFD:
            return String("EVT");
        case 0xFE:
            return String("ERR");
        case 0xFF:
            return String("OK");
        case 0xFC:
            return String("SERV");
        default:
            return String("DAQ");
        }
    case 1:
        // A sent packet without data names no command.
        if (packet.empty())
            return String();
        // Here 0xC0 divides commands from stimulation data; the two-byte codes from 0xC000 up also
        // land on the command side.
        return String(packet.cmd() >= 0xC0 ? "CMD" : "STIM");
    default:
        return String("XCP");
    }
}

String xcpCommandLabel(const Record& record)
{
    if (record.type() != 1)
        return String();
    const XcpPacket packet(payloadOf(record), record.dataKind());
    if (packet.empty())
        return String();
    const std::string_view name = vellora::xcpCommandName(packet.cmd());
    // A code without a name falls back to its class, "CMD" or "STIM".
    if (name.empty())
        return xcpPacketClass(record);
    // Copied into a std::string first, since a string_view need not end in a zero.
    return String(std::string(name).c_str());
}

String commsCommandText(const Record& record)
{
    const std::uint16_t kind = record.dataKind();
    if (kind == commskind::kZcp)
        return zcpCommandText(record);
    if (commskind::isXcp(kind))
        return record.type() == 1 ? xcpCommandLabel(record) : xcpPacketClass(record);
    return String();
}

String commsDetailsText(const Record& record)
{
    const std::uint16_t kind = record.dataKind();
    if (kind == commskind::kZcp)
        return zcpMessageText(ZcpMessage(payloadOf(record)), record.type()).text;
    // For XCP, details exist for sent packets alone, so received ones end here.
    if (!commskind::isXcp(kind) || record.type() != 1)
        return String();
    const XcpPacket packet(payloadOf(record), kind);
    if (packet.empty())
        return String();
    // These fields are read before the command is known. In a short packet they come out as 0, so
    // a cut command still gets a text.
    const String address = hexDigits(packet.addressWord(), 4);
    const String extension = hexDigits(packet.size() < 4 ? 0 : packet.byte(3), 2);
    const String size = String::Format(wxT("%u"), unsigned(packet.size() < 2 ? 0 : packet.byte(1)));
    switch (packet.cmd()) {
    case 0xFA: { // GET_ID
        static const char* const kNames[] = {"ASCII",    "A2L Base Name", "A2L Path", "A2L URL",
                                             "A2L File", "A2L EPK",       "A2L ECU",  "A2L POD ID"};
        const std::uint8_t type = packet.byte(1);
        // byte(1) gives 0 when the byte is missing, which would read as "ASCII" without the size
        // test. The limit of 8 matches the length of kNames.
        if (packet.size() < 2 || type >= 8)
            return String();
        return korr::translate(String(kNames[type]));
    }
    case vellora::xcp::kSetMta: {
        String text = korr::translate(String("Address: 0x%0, Ext: 0x%1"));
        // The inserted hex digits contain no percent sign, so the second replacement cannot hit
        // what the first one put in.
        text.Replace(wxT("%0"), address);
        text.Replace(wxT("%1"), extension);
        return text;
    }
    case vellora::xcp::kUpload:
        return withArgument("Size: %0", size);
    case vellora::xcp::kShortUpload: {
        String text = korr::translate(String("Size: %0, Address: 0x%1, Ext: 0x%2"));
        text.Replace(wxT("%0"), size);
        text.Replace(wxT("%1"), address);
        text.Replace(wxT("%2"), extension);
        return text;
    }
    default:
        return String();
    }
}

String commsToolTipText(const Record& record)
{
    String text;
    // A time of 0 counts as no time, and the line is left out.
    if (record.time() != 0) {
        text += commsTimeText(record.time());
        text += wxT("\n");
    }
    text += commsDirectionText(record);
    text += wxT("\n");
    text += commsProtocolLabel(record);
    text += wxT("\n");
    const std::uint16_t kind = record.dataKind();
    if (kind == commskind::kZcp) {
        const std::span<const std::uint8_t> data = payloadOf(record);
        std::size_t position = 0;
        // Each pass decodes from the current position to the end of the payload and moves on by
        // the length the message reported.
        while (position < data.size()) {
            const ZcpMessageText message =
                zcpMessageText(ZcpMessage(data.subspan(position)), record.type());
            text += wxT("\n");
            text += message.text;
            // Without progress the loop would not end.
            if (message.used == 0)
                break;
            position += message.used;
        }
    } else if (commskind::isXcp(kind)) {
        text += xcpPacketClass(record);
        text += wxT(" ");
        if (record.type() == 1) {
            text += wxT(": ");
            text += xcpCommandLabel(record);
            text += wxT(" ");
        }
    }
    text += wxT("\n");
    text += commsDetailsText(record);
    return text;
}

} // namespace txcore
