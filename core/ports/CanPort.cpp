#include "core/ports/CanPort.h"

#include "core/foundation/base/StringToNumber.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korr {

CanId CanId::fromFrame(const CanFrame& frame)
{
    switch (frame.type) {
    case CanMsgExtended:
        return CanId((frame.id & kExtendedMask) | kExtendedFlag);
    case CanMsgRemote:
        return CanId((frame.id & kStandardMask) | kRemoteFlag);
    case CanMsgStandard:
        break;
    }
    return CanId(frame.id & kStandardMask);
}

void CanId::setExtended(bool extended)
{
    if (extended)
        value_ |= kExtendedFlag;
    else
        value_ = (value_ & ~kExtendedFlag) & kStandardKeep;
}

bool CanId::matches(const CanFrame& frame) const
{
    if (frame.type != frameType())
        return false;
    const std::uint32_t mask = frame.type == CanMsgExtended ? kExtendedMask : kStandardMask;
    return (frame.id & mask) == (value_ & mask);
}

String CanId::text() const
{
    return String(wxT("0x")) + String::Format(isExtended() ? wxT("%08X") : wxT("%03X"), id());
}

String formatCanId(std::uint32_t id, std::uint8_t flags)
{
    const bool extended = (id & CanId::kExtendedFlag) != 0;
    std::uint64_t v = id & CanId::kExtendedMask;
    if (flags & CanIdFormat::Decimal)
        return String::Format(wxT("%llu"), static_cast<unsigned long long>(v));
    const bool shifted = (flags & CanIdFormat::Register) != 0;
    if (shifted)
        v <<= extended ? 3 : 5;
    const int digits = extended ? 8 : shifted ? 4 : 3;
    return String(wxT("0x")) +
           String::Format(wxT("%0*llX"), digits, static_cast<unsigned long long>(v));
}

std::uint32_t parseCanIdText(const String& text, std::uint8_t flags, bool* ok)
{
    const String trimmed = text.trimmed();
    String digits;
    int base = detectNumberBase(trimmed, &digits);
    // No prefix: the detection saw a decimal digit or nothing it knows. In
    // hexadecimal entry "B0" or "0b1" are hexadecimal digits as shown, not a
    // binary prefix.
    const bool decimal = (flags & CanIdFormat::Decimal) != 0;
    if (base == 10 || base == 0 || (base == 2 && !decimal)) {
        base = decimal ? 10 : 16;
        digits = trimmed;
    }
    std::uint64_t value = 0;
    bool good = !digits.empty();
    for (const wchar_t ch : digits.ToStdWstring()) {
        int digit = 16;
        if (ch >= L'0' && ch <= L'9')
            digit = ch - L'0';
        else if (ch >= L'a' && ch <= L'f')
            digit = ch - L'a' + 10;
        else if (ch >= L'A' && ch <= L'F')
            digit = ch - L'A' + 10;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (digit >= base || value > 0xFFFFFFFFu) {
            good = false;
            break;
        }
    }
    if (ok)
        *ok = good;
    return good ? static_cast<std::uint32_t>(value) : 0;
}

std::uint32_t parseExtendedCanId(const String& text, std::uint8_t flags, bool* ok)
{
    const std::uint32_t v = parseCanIdText(text, flags, ok);
    return ((flags & CanIdFormat::Register) ? v >> 3 : v & CanId::kExtendedMask) |
           CanId::kExtendedFlag;
}

std::uint32_t parseStandardCanId(const String& text, std::uint8_t flags, bool* ok)
{
    const std::uint32_t v = parseCanIdText(text, flags, ok);
    return ((flags & CanIdFormat::Register) ? v >> 5 : v) & CanId::kStandardMask;
}

CanBitTiming CanPort::bitTiming(std::uint64_t bitRate) const
{
    CanBitTiming t;
    t.bitRate = bitRate;
    t.words[0] = t.words[2] = static_cast<std::uint32_t>(bitRate);
    t.words[1] = t.words[3] = static_cast<std::uint32_t>(bitRate >> 32);
    return t;
}

unsigned CanPort::writeWithin(const CanFrame& frame, unsigned timeoutMs, PortCanRunChecker& checker)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const unsigned status = write(frame);
        if (!CanStatus::isTransmitFull(status))
            return status;
        if (!checker.canRun() || std::chrono::steady_clock::now() >= end)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::uint32_t CanPort::monitorIdentifier(const CanFrame& frame)
{
    const std::uint32_t word = CanId::fromFrame(frame).value();
    std::uint32_t identifier = word & 0x1FFFFFFFu;
    if (word & CanId::kExtendedFlag)
        identifier |= 0x80000000u;
    if (word & CanId::kRemoteFlag)
        identifier |= 0x20000000u;
    return identifier;
}

void CanPort::traceFrame(CommsDirection direction, const CanFrame& frame) const
{
    portMonitor().traceData(monitorChannel(), direction, frame.data,
                            std::min<std::uint32_t>(frame.length, 8), monitorIdentifier(frame));
}

} // namespace korr
