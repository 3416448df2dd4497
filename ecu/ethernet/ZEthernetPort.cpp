#include "ecu/ethernet/ZEthernetPort.h"

#include "core/foundation/base/FormatMessage.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/NarrowCast.h"
#include "ecu/ethernet/ZEthernetAsync.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellora {

namespace zethernet {

namespace {

// value x 180 / pi x factor, toward zero; NaN gives 0 and the integer
// range's ends bound the rest.
template <class Int>
Int scaledAngle(double radians, double factor)
{
    return korr::saturatingCast<Int>(radians * 180.0 / M_PI * factor);
}

void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

std::uint32_t getLe32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
           (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24);
}

// The monitor's status word of a failed read.
std::uint32_t readErrorWord(EcuError status)
{
    const bool silent = (status & kSilentLink) != 0;
    if (status & 0x2000)
        return silent ? 0x1400000 : 0x1000000;
    if (status & 0x4000)
        return silent ? 0x80400000 : 0x80000000;
    return silent ? 0x40400000 : 0x40000000;
}

} // namespace

std::vector<std::uint8_t> gpsPayload(const GpsBeaconStartLine& line)
{
    std::vector<std::uint8_t> out;
    out.reserve(18);
    for (const double angle :
         {line.startLongitude, line.endLongitude, line.startLatitude, line.endLatitude})
        putLe(out, std::uint32_t(scaledAngle<std::int32_t>(angle, 10000000.0)), 4);
    putLe(out, std::uint16_t(scaledAngle<std::int16_t>(line.heading, 10.0)), 2);
    return out;
}

} // namespace zethernet

using namespace zethernet;

ZEthernetPort::ZEthernetPort(const korr::String& host, std::uint16_t port)
    : host_(host), port_(port), clock_(&ZEthernetClock::system())
{}

ZEthernetPort::~ZEthernetPort()
{
    close();
}

EcuError ZEthernetPort::open()
{
    try {
        connection_.reset();
        connection_ =
            std::make_unique<ZEthernetAsync>(host_.toUtf8(), std::to_string(port_), *this, *clock_);
        connection_->link().sequence = startSequence_;
        connection_->hello();
        reportText(korr::formatMessage(L"Ethernet ECU Connection is using local port: %0",
                                       unsigned(connection_->localPort())));
        return 0;
    } catch (const std::exception& e) {
        connection_.reset();
        const korr::String text = korr::String::fromUtf8(e.what());
        korr::logging::logError("ZEthernet open exception: ", text);
        reportText(text);
        return kNoConnection;
    }
}

void ZEthernetPort::close()
{
    if (!connection_)
        return;
    connection_->stop();
    connection_.reset();
}

void ZEthernetPort::setHost(const korr::String& host, std::uint16_t port)
{
    host_ = host;
    port_ = port;
}

std::uint32_t ZEthernetPort::sequence() const
{
    return connection_ ? connection_->link().sequence : startSequence_;
}

std::uint16_t ZEthernetPort::localPort() const
{
    return connection_ ? connection_->localPort() : 0;
}

void ZEthernetPort::setDataTag(std::uint16_t tag)
{
    if (connection_)
        connection_->link().dataTag = tag;
}

void ZEthernetPort::reportText(const korr::String& text) const
{
    portMonitor().traceText(text);
}

unsigned ZEthernetPort::readWaitMs()
{
    const unsigned t = readTimeoutMs_;
    long wait = t <= 300 ? long(t) : long(t) - 200;
    const std::int32_t a = timeoutAdjust_;
    if (a > kMaxTimeoutAdjust) {
        timeoutAdjust_ = kMaxTimeoutAdjust;
        wait += kMaxTimeoutAdjust;
    } else if (a < 0) {
        if (-std::int64_t(a) >= wait)
            wait = 1;
        else
            wait += a;
    } else {
        wait += a;
    }
    return unsigned(wait);
}

EcuError ZEthernetPort::read(std::uint8_t* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (!connection_)
        return kNoConnection;
    ZEthernetAsync& connection = *connection_;
    zethernet::ZEthernetLink& link = connection.link();

    unsigned wait = readWaitMs();
    if (link.lateReplies != 0) {
        link.lateReplies = 0;
        if (timeoutAdjust_ < -300) {
            timeoutAdjust_ = -290;
        } else if (timeoutAdjust_ < 1000) {
            timeoutAdjust_ += 10;
            wait += 10;
        }
    }

    std::vector<std::uint8_t>& bytes = connection.receiveBytes();
    EcuError status = 0;
    for (int attempt = 0; attempt < ZEthernetAsync::kHelloAttempts && bytes.empty(); ++attempt) {
        if (!connection.takeDatagram(taken_, wait)) {
            link.timedOut = true;
            ++link.consecutiveTimeouts;
            status = kReadTimedOut;
            if (!link.receivedAnything && connection.socketOpen() && connection.elapsedMs() > 10000)
                status |= kSilentLink;
            break;
        }
        connection.process(taken_);
    }
    if (status == 0) {
        const std::size_t n = std::min(count, bytes.size());
        if (n != 0) {
            std::copy_n(bytes.begin(), n, buffer);
            bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        }
        got = n;
        status = n != 0 ? 0 : kNoData;
    }
    if (status == 0)
        traceData(korr::CommsDirection::Receive, buffer, got);
    else
        traceError(korr::CommsDirection::Receive, readErrorWord(status));
    return status;
}

EcuError ZEthernetPort::writeData(const std::uint8_t* data, std::size_t size)
{
    if (!connection_)
        return kNoConnection;
    std::uint8_t header[kHeaderSize];
    connection_->link().frame(header, kKindData, connection_->link().dataTag);
    traceData(korr::CommsDirection::Transmit, data, size);
    const EcuError result = connection_->send(header, data, size);
    if (result != 0)
        traceError(korr::CommsDirection::Transmit, 0x40000000);
    return result;
}

void ZEthernetPort::purge()
{
    if (connection_)
        connection_->purge();
}

EcuError ZEthernetPort::sendCommand(Command code, std::uint16_t tag,
                                    const std::vector<std::uint8_t>& arguments)
{
    if (!connection_)
        return kNoConnection;
    std::vector<std::uint8_t> payload;
    payload.reserve(1 + arguments.size());
    payload.push_back(std::uint8_t(code));
    payload.insert(payload.end(), arguments.begin(), arguments.end());
    std::uint8_t header[kHeaderSize];
    connection_->link().frame(header, kKindCommand, tag);
    traceData(korr::CommsDirection::Transmit, payload.data(), payload.size());
    const EcuError result = connection_->send(header, payload.data(), payload.size());
    if (result != 0)
        traceError(korr::CommsDirection::Transmit, 0x40000000);
    return result;
}

EcuError ZEthernetPort::readReply(std::size_t size, std::vector<std::uint8_t>& reply)
{
    reply.resize(size);
    std::size_t have = 0;
    EcuError status = 0;
    while (have < size) {
        std::size_t got = 0;
        status = read(reply.data() + have, size - have, got);
        have += got;
        if (status != 0)
            break;
    }
    reply.resize(have);
    return status;
}

EcuError ZEthernetPort::exchange(Command code, std::uint16_t tag,
                                 const std::vector<std::uint8_t>& arguments, std::size_t replySize,
                                 bool longWait, std::vector<std::uint8_t>& reply)
{
    reply.clear();
    EcuError status = sendCommand(code, tag, arguments);
    if (status != 0)
        return status;
    const unsigned previous = readTimeoutMs_;
    if (longWait)
        readTimeoutMs_ = kLongReadTimeoutMs;
    status = readReply(replySize, reply);
    readTimeoutMs_ = previous;
    purge();
    return status;
}

EcuError ZEthernetPort::fileInfo(std::uint8_t kind, std::uint64_t& size, std::uint32_t& blockSize)
{
    std::vector<std::uint8_t> reply;
    const EcuError status = exchange(Command::FileInfo, 12, {kind}, 12, true, reply);
    if (status != 0)
        return status;
    size = std::uint64_t(getLe32(reply.data())) | (std::uint64_t(getLe32(reply.data() + 4)) << 32);
    blockSize = getLe32(reply.data() + 8);
    return blockSize > kMaxBlockSize ? kBadBlockSize : 0;
}

EcuError ZEthernetPort::readFileBlock(std::uint8_t kind, std::uint32_t index,
                                      std::uint16_t length, std::vector<std::uint8_t>& block)
{
    std::vector<std::uint8_t> arguments{kind};
    putLe(arguments, index, 4);
    const EcuError status = exchange(Command::ReadFileBlock, length, arguments, length, false, block);
    // A shorter block (the file's end) is what came.
    return block.empty() ? status : 0;
}

EcuError ZEthernetPort::fileStatus(std::uint8_t kind, std::uint8_t& statusByte)
{
    std::vector<std::uint8_t> reply;
    const EcuError status = exchange(Command::FileStatus, 12, {kind}, 1, false, reply);
    if (status != 0)
        return status;
    statusByte = reply[0];
    return statusByte != 0 ? kStatusRefused : 0;
}

EcuError ZEthernetPort::beginFileWrite(std::uint8_t kind, std::uint64_t size,
                                       std::uint32_t& blockSize)
{
    std::vector<std::uint8_t> arguments{kind};
    putLe(arguments, size, 8);
    std::vector<std::uint8_t> reply;
    const EcuError status = exchange(Command::BeginFileWrite, 4, arguments, 4, true, reply);
    if (status != 0)
        return status;
    blockSize = getLe32(reply.data());
    return blockSize > kMaxBlockSize ? kBadBlockSize : 0;
}

EcuError ZEthernetPort::writeFileBlock(std::uint8_t kind, std::uint32_t index,
                                       const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> arguments{kind};
    putLe(arguments, index, 4);
    arguments.insert(arguments.end(), data, data + size);
    std::vector<std::uint8_t> reply;
    const EcuError status = exchange(Command::WriteFileBlock, 5, arguments, 5, false, reply);
    if (status != 0)
        return status;
    if (reply[4] == 1)
        return kWriteRefused;
    if (reply[4] == 2)
        return kSendFailed;
    return 0;
}

EcuError ZEthernetPort::endFileWrite(std::uint8_t kind, bool flag)
{
    std::vector<std::uint8_t> reply;
    const EcuError status =
        exchange(Command::EndFileWrite, 1, {kind, std::uint8_t(flag ? 1 : 0)}, 1, false, reply);
    if (status != 0)
        return status;
    return reply[0] != 0 ? kWriteRefused : 0;
}

EcuError ZEthernetPort::specialValue(std::uint32_t value)
{
    std::vector<std::uint8_t> arguments;
    putLe(arguments, value, 4);
    std::vector<std::uint8_t> reply;
    const EcuError status = exchange(Command::SpecialValue, 1, arguments, 1, false, reply);
    if (status != 0)
        return status;
    switch (reply[0]) {
    case 0:
        return 0;
    case 1:
        return kSpecialRefused1;
    case 2:
        return kSpecialRefused2;
    default:
        return kUnexpectedReply;
    }
}

EcuError ZEthernetPort::requestFileBlocks(std::uint8_t kind, std::uint32_t first,
                                          std::uint16_t count, std::uint16_t blockLength)
{
    purge();
    std::vector<std::uint8_t> arguments{kind};
    putLe(arguments, first, 4);
    putLe(arguments, count, 2);
    return sendCommand(Command::RequestFileBlocks, std::uint16_t(blockLength + 4), arguments);
}

EcuError ZEthernetPort::gpsBeaconStartLine(const GpsBeaconStartLine& line)
{
    std::vector<std::uint8_t> reply;
    const EcuError status = exchange(Command::GpsStartLine, 1, gpsPayload(line), 1, false, reply);
    if (status != 0)
        return status;
    switch (reply[0]) {
    case 0:
        return 0;
    case 1:
        return kStatusRefused;
    default:
        return kUnexpectedReply;
    }
}

} // namespace vellora
