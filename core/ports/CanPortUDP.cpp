#include "core/ports/CanPortUDP.h"

#include "platform/errors/WinError.h"
#include "platform/udp/UdpSocket.h"

#include <chrono>

namespace korr {

struct CanPortUDP::Link
{
    platform::Ipv4Endpoint peer;
    platform::UdpSocket socket;
};

namespace canudp {

std::size_t encode(const CanFrame& frame, std::array<std::uint8_t, kMaxDatagram>& d)
{
    const std::uint32_t word = CanId::fromFrame(frame).value();
    const std::uint8_t length = std::min<std::uint8_t>(frame.length, 8);
    d[0] = static_cast<std::uint8_t>(word >> 24);
    d[1] = static_cast<std::uint8_t>(word >> 16);
    d[2] = static_cast<std::uint8_t>(word >> 8);
    d[3] = static_cast<std::uint8_t>(word);
    d[4] = frame.flags;
    d[5] = length;
    std::copy_n(frame.data, length, d.begin() + kHeaderSize);
    return kHeaderSize + length;
}

bool decode(const std::uint8_t* bytes, std::size_t size, CanFrame& frame)
{
    if (!bytes || size < kHeaderSize)
        return false;
    const std::uint8_t length = bytes[5];
    if (length > 8 || size != kHeaderSize + length)
        return false;
    const CanId id(static_cast<std::uint32_t>(bytes[0]) << 24 |
                   static_cast<std::uint32_t>(bytes[1]) << 16 |
                   static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3]);
    CanFrame f;
    f.type = id.frameType();
    f.id = id.value() & (f.type == CanMsgExtended ? CanId::kExtendedMask : CanId::kStandardMask);
    f.flags = bytes[4];
    f.length = length;
    std::copy_n(bytes + kHeaderSize, length, f.data);
    frame = f;
    return true;
}

} // namespace canudp

CanPortUDP::CanPortUDP(const std::string& host, std::uint16_t remotePort, std::uint16_t localPort)
    : host_(host), remotePort_(remotePort), localPort_(localPort), link_(std::make_unique<Link>())
{}

CanPortUDP::~CanPortUDP()
{
    close();
}

bool CanPortUDP::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return link_->socket.isOpen();
}

unsigned CanPortUDP::open(std::uint64_t, std::uint64_t)
{
    CriticalSection::ScopedLock guard(lock_);
    close();
    const std::uint32_t address = platform::resolveIPv4(host_);
    if (address == 0)
        return CanStatus::IllegalHardware;
    if (!link_->socket.open())
        return CanStatus::Unknown;
    if (!link_->socket.bind(localPort_)) {
        const bool taken = platform::lastError() == platform::WSAEADDRINUSE;
        link_->socket.close();
        return taken ? CanStatus::HardwareInUse : CanStatus::Unknown;
    }
    link_->peer = {address, remotePort_};
    return CanStatus::Ok;
}

void CanPortUDP::close()
{
    CriticalSection::ScopedLock guard(lock_);
    link_->socket.close();
}

unsigned CanPortUDP::flush()
{
    CriticalSection::ScopedLock guard(lock_);
    if (!link_->socket.isOpen())
        return CanStatus::Initialize;
    link_->socket.drain();
    return CanStatus::Ok;
}

unsigned CanPortUDP::busStatus()
{
    CriticalSection::ScopedLock guard(lock_);
    return link_->socket.isOpen() ? CanStatus::Ok : CanStatus::Initialize;
}

unsigned CanPortUDP::read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs)
{
    CriticalSection::ScopedLock guard(lock_);
    if (!link_->socket.isOpen())
        return CanStatus::Initialize;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
    // Past the wait, datagrams already queued are still looked at (stray or
    // broken ones may sit ahead of a frame), but only so many: a stream of
    // them must not hold the read.
    constexpr int kLateDatagrams = 256;
    int late = 0;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        std::uint8_t bytes[canudp::kMaxDatagram + 1];
        std::size_t length = 0;
        platform::Ipv4Endpoint from;
        switch (link_->socket.receive(bytes, sizeof bytes, length, from,
                                      static_cast<int>(std::max<long long>(left, 0)))) {
        case platform::ReceiveResult::TimedOut:
            return CanStatus::NothingRead;
        case platform::ReceiveResult::Failed:
            traceError(CommsDirection::Receive, CanStatus::Unknown);
            return CanStatus::Unknown;
        case platform::ReceiveResult::Datagram:
            break;
        }
        const bool fromPeer =
            from.address == link_->peer.address && (link_->peer.port == 0 || from.port == link_->peer.port);
        if (fromPeer && length <= canudp::kMaxDatagram && canudp::decode(bytes, length, frame)) {
            timeNs =
                static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               Clock::now().time_since_epoch())
                                               .count());
            traceFrame(CommsDirection::Receive, frame);
            return CanStatus::Ok;
        }
        if (left <= 0 && ++late >= kLateDatagrams)
            return CanStatus::NothingRead;
    }
}

unsigned CanPortUDP::write(const CanFrame& frame)
{
    CriticalSection::ScopedLock guard(lock_);
    if (!link_->socket.isOpen())
        return CanStatus::Initialize;
    if (listenOnly_)
        return CanStatus::IllegalOperation;
    std::array<std::uint8_t, canudp::kMaxDatagram> datagram;
    const std::size_t size = canudp::encode(frame, datagram);
    if (link_->socket.sendTo(datagram.data(), size, link_->peer) != static_cast<long>(size)) {
        const unsigned status = platform::lastError() == platform::WSAENOBUFS ||
                                        platform::lastError() == platform::WSAEWOULDBLOCK
                                    ? CanStatus::TxQueueFull
                                    : CanStatus::Unknown;
        traceError(CommsDirection::Transmit, status);
        return status;
    }
    traceFrame(CommsDirection::Transmit, frame);
    return CanStatus::Ok;
}

unsigned CanPortUDP::setListenOnly(bool listenOnly)
{
    CriticalSection::ScopedLock guard(lock_);
    listenOnly_ = listenOnly;
    return CanStatus::Ok;
}

bool CanPortUDP::isHealthy()
{
    return isOpen();
}

std::uint16_t CanPortUDP::localPort() const
{
    CriticalSection::ScopedLock guard(lock_);
    return link_->socket.localPort();
}

} // namespace korr
