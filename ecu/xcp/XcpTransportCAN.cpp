#include "ecu/xcp/XcpTransportCAN.h"

#include "core/ports/CanPort.h"
#include "ecu/xcp/XcpSettings.h"

#include <algorithm>
#include <cstring>

namespace vellora {
namespace {

constexpr EcuError kXcpCanTooLong = 56; // "Requested write exceeds transport layer limits"

} // namespace

XcpTransportCAN::XcpTransportCAN(korr::RefCountedGuardedPtr<korr::CanPort> port,
                                 const XcpCanSettings& settings)
    : port_(std::move(port)), settings_(settings)
{
    if (port_)
        port_->setMonitorChannel(kFrameKindXcp);
}

XcpTransportCAN::~XcpTransportCAN()
{
    if (port_ && port_->isOpen())
        port_->close();
}

void XcpTransportCAN::setMonitor(std::shared_ptr<korr::CaptureSink> monitor)
{
    if (port_)
        port_->setMonitor(std::move(monitor));
}

bool XcpTransportCAN::isOpen() const
{
    return port_ && port_->isOpen();
}

EcuError XcpTransportCAN::open()
{
    if (!port_)
        return ecuerror::kInvalidPort;
    return mapStatus(port_->open(settings_.bitRate, settings_.dataBitRate), 0);
}

EcuError XcpTransportCAN::close()
{
    if (port_) {
        port_->setMonitor(nullptr);
        port_->close();
    }
    return 0;
}

std::uint32_t XcpTransportCAN::sendIdentifier(const XcpCommandSlot& slot) const
{
    if (slot.canId)
        return *slot.canId;
    const std::uint32_t id = settings_.commandId;
    const std::uint32_t b = slot.blockIndex;
    if (b == 0 || !settings_.incrementalIds)
        return id;
    if (id & korr::CanId::kExtendedFlag)
        return (id & ~korr::CanId::kExtendedMask) | ((id + b) & korr::CanId::kExtendedMask);
    return (id + b) & korr::CanId::kStandardKeep;
}

EcuError XcpTransportCAN::send(const XcpCommandSlot& slot)
{
    const std::size_t n = slot.packet.size();
    if (n > kMaxPayload)
        return kXcpCanTooLong;
    if (!port_)
        return ecuerror::kInvalidPort | ecuerror::kTx;
    const korr::CanId id(sendIdentifier(slot));
    korr::CanFrame frame;
    frame.id = id.id();
    frame.type = id.frameType();
    const bool pad = settings_.padFrames && !slot.expectsNoReply;
    frame.length = static_cast<std::uint8_t>(pad ? kMaxPayload : n);
    if (n)
        std::memcpy(frame.data, slot.packet.data(), n);
    return mapStatus(port_->write(frame), ecuerror::kTx);
}

EcuError XcpTransportCAN::receive(XcpReceiveRecord& record)
{
    record.packet.clear();
    if (!port_)
        return ecuerror::kInvalidPort | ecuerror::kRx;
    korr::CanFrame frame;
    std::uint64_t stampNs = 0;
    // A waiting read lasts as long as the port waits, or until wake.
    const unsigned status = port_->read(frame, stampNs, record.doNotWait ? 0 : record.waitMs);
    if (status != 0)
        return mapStatus(status, ecuerror::kRx);
    record.replyTimeUs = stampNs / 1000;
    const std::uint32_t word = korr::CanId::fromFrame(frame).value();
    if (!record.directDelivery && word != korr::CanId(settings_.responseId).value())
        return 1;
    const std::size_t length = std::min<std::size_t>(frame.length, kMaxPayload);
    record.packet.assign(frame.data, frame.data + length);
    record.canId = word;
    return 0;
}

void XcpTransportCAN::wake()
{
    if (port_)
        port_->cancelRead();
}

void XcpTransportCAN::flush()
{
    if (port_)
        port_->flush();
}

void XcpTransportCAN::configure(const XcpSettings& settings)
{
    setPadFrames(settings.canBlock[XcpSettings::kCanPadFlag] != 0);
}

void XcpTransportCAN::setFrameKind(std::uint16_t kind)
{
    if (port_)
        port_->setMonitorChannel(kind);
}

EcuError XcpTransportCAN::mapStatus(unsigned s, EcuError direction)
{
    if (s == 0)
        return 0;
    EcuError r = direction;
    if (s & (0x1 | 0x4 | 0x8 | 0x10))
        r |= ecuerror::kIo;
    if (s & 0x2)
        r |= ecuerror::kOverrun;
    if (s & 0x20)
        r = 1;
    if (s & 0x80)
        r |= ecuerror::kIo;
    // These masks apply to the whole word: they also drop the direction and
    // the line bits set above.
    if (s & 0x100)
        r = (r & 0xF1) | 0x0E;
    if (s & 0x200)
        r = (r & 0xFD) | 0x02;
    if (s & 0x400)
        r = (r & 0xFB) | 0x04;
    if (s & 0x800)
        r = (r & 0xFB) | 0x04;
    if (s & (0x400 | 0x800 | 0x1000))
        r |= ecuerror::kIo;
    if (s & (0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000))
        r |= ecuerror::kUnspecified;
    if (s & 0x4000000)
        r = (r & 0xFD) | 0x02;
    return r;
}

} // namespace vellora
