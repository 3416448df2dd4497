#include "ecu/ethernet/testsupport/ZEthernetEcu.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <random>
#include <thread>

namespace vellora::test {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

std::uint64_t getLe(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= std::uint64_t(bytes[i]) << (8 * i);
    return value;
}

void padInto(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? std::uint8_t(text[i]) : std::uint8_t(' '));
}

} // namespace

std::vector<std::uint8_t> beaconBytes(const ZEthernetBeaconFields& beacon)
{
    std::vector<std::uint8_t> out{'V', 'E', 'L', 'L', 'O', 'R', 'A'};
    padInto(out, beacon.name, 8);
    padInto(out, beacon.version, 5);
    out.push_back(beacon.flag);
    putLe(out, beacon.serial, 4);
    putLe(out, beacon.deviceAddress, 4);
    out.push_back(0);
    return out;
}

struct ZEthernetEcu::Impl
{
    ZEthernetEcuOptions options;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
    udp::socket socket{io};
    udp::endpoint sender;
    std::vector<std::uint8_t> buffer;
    std::thread worker;

    mutable std::mutex mutex;
    mutable std::condition_variable receivedSignal;
    DataHandler dataHandler;
    std::map<std::uint8_t, File> files;
    std::map<std::uint8_t, std::vector<std::uint8_t>> written;
    std::map<std::uint8_t, bool> ended;
    std::uint32_t writeBlockSize = 2048;
    std::uint8_t writeBlockReply = 0;
    std::uint8_t endWriteReply = 0;
    std::uint8_t fileStatus = 0;
    std::uint8_t specialReply = 0;
    std::uint8_t gpsReply = 0;
    std::optional<std::uint32_t> lastSpecial;
    std::vector<std::uint8_t> lastGps;
    bool ignoreHello = false;
    double dropRate = 0;
    std::mt19937 random{1};
    int dropCount = 0;
    bool duplicate = false;
    bool reorder = false;
    std::optional<std::pair<std::vector<std::uint8_t>, udp::endpoint>> held;
    std::int64_t sequenceOffset = 0;
    std::vector<std::vector<std::uint8_t>> received;
    std::uint16_t lastPeerPort = 0;

    void arm()
    {
        buffer.resize(65536);
        socket.async_receive_from(asio::buffer(buffer), sender,
                                  [this](const boost::system::error_code& ec, std::size_t n) {
                                      if (ec == asio::error::operation_aborted || !socket.is_open())
                                          return;
                                      if (!ec)
                                          onDatagram(std::vector<std::uint8_t>(
                                                         buffer.begin(),
                                                         buffer.begin() + std::ptrdiff_t(n)),
                                                     sender);
                                      arm();
                                  });
    }

    // Sends one datagram through the faults (io thread).
    void emit(std::vector<std::uint8_t> bytes, const udp::endpoint& to)
    {
        std::unique_lock lock(mutex);
        if (dropCount > 0) {
            --dropCount;
            return;
        }
        if (dropRate > 0 && std::uniform_real_distribution<double>(0, 1)(random) < dropRate)
            return;
        const int copies = duplicate ? 2 : 1;
        std::optional<std::pair<std::vector<std::uint8_t>, udp::endpoint>> after;
        if (reorder) {
            if (!held) {
                held.emplace(std::move(bytes), to);
                return;
            }
            after = std::move(held);
            held.reset();
        }
        lock.unlock();
        boost::system::error_code ignored;
        for (int i = 0; i < copies; ++i)
            socket.send_to(asio::buffer(bytes), to, 0, ignored);
        if (after)
            for (int i = 0; i < copies; ++i)
                socket.send_to(asio::buffer(after->first), after->second, 0, ignored);
    }

    std::vector<std::uint8_t> header(const std::vector<std::uint8_t>& request)
    {
        std::vector<std::uint8_t> out(request.begin(), request.begin() + 8);
        std::int64_t offset = 0;
        {
            std::lock_guard lock(mutex);
            offset = sequenceOffset;
        }
        const std::uint32_t sequence = std::uint32_t(getLe(request.data() + 3, 4) + offset);
        for (int i = 0; i < 4; ++i)
            out[3 + i] = std::uint8_t(sequence >> (8 * i));
        std::uint8_t x = 0;
        for (int i = 0; i < 7; ++i)
            x ^= out[i];
        out[7] = x;
        return out;
    }

    void reply(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& payload,
               const udp::endpoint& to)
    {
        std::vector<std::uint8_t> out = header(request);
        out.insert(out.end(), payload.begin(), payload.end());
        emit(std::move(out), to);
    }

    void onDatagram(std::vector<std::uint8_t> datagram, const udp::endpoint& from)
    {
        {
            std::lock_guard lock(mutex);
            received.push_back(datagram);
            lastPeerPort = from.port();
            receivedSignal.notify_all();
        }
        if (datagram.size() < 8)
            return;
        const std::uint8_t kind = datagram[0];
        const std::uint16_t tag = std::uint16_t(getLe(datagram.data() + 1, 2));
        const std::vector<std::uint8_t> payload(datagram.begin() + 8, datagram.end());
        if (kind == 0xFE) {
            bool ignore = false;
            {
                std::lock_guard lock(mutex);
                ignore = ignoreHello;
            }
            if (!ignore)
                reply(datagram, {}, from);
        } else if (kind == 0xFF) {
            DataHandler handler;
            {
                std::lock_guard lock(mutex);
                handler = dataHandler;
            }
            if (handler)
                if (auto answer = handler(payload, tag))
                    reply(datagram, *answer, from);
        } else if (kind == 0xFB && !payload.empty()) {
            command(datagram, payload, tag, from);
        }
    }

    std::vector<std::uint8_t> blockBytes(std::uint8_t kind, std::uint64_t index,
                                         std::size_t length)
    {
        std::lock_guard lock(mutex);
        const auto it = files.find(kind);
        if (it == files.end() || it->second.blockSize == 0)
            return {};
        const auto& bytes = it->second.bytes;
        const std::uint64_t start = index * it->second.blockSize;
        if (start >= bytes.size())
            return {};
        const std::size_t n = std::size_t(std::min<std::uint64_t>(length, bytes.size() - start));
        return std::vector<std::uint8_t>(bytes.begin() + std::ptrdiff_t(start),
                                         bytes.begin() + std::ptrdiff_t(start + n));
    }

    void command(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& p,
                 std::uint16_t tag, const udp::endpoint& from)
    {
        std::vector<std::uint8_t> out;
        switch (p[0]) {
        case 0: { // file information
            if (p.size() < 2)
                return;
            std::uint64_t size = 0;
            std::uint32_t blockSize = 2048;
            {
                std::lock_guard lock(mutex);
                const auto it = files.find(p[1]);
                if (it != files.end()) {
                    size = it->second.reportedSize.value_or(it->second.bytes.size());
                    blockSize = it->second.blockSize;
                }
            }
            putLe(out, size, 8);
            putLe(out, blockSize, 4);
            break;
        }
        case 1: // one block
            if (p.size() < 6)
                return;
            out = blockBytes(p[1], getLe(p.data() + 2, 4), tag);
            break;
        case 2: {
            std::lock_guard lock(mutex);
            out.push_back(fileStatus);
            break;
        }
        case 3: { // begin a write
            if (p.size() < 10)
                return;
            std::lock_guard lock(mutex);
            written[p[1]].clear();
            ended.erase(p[1]);
            putLe(out, writeBlockSize, 4);
            break;
        }
        case 4: { // one written block
            if (p.size() < 6)
                return;
            std::lock_guard lock(mutex);
            const std::uint64_t index = getLe(p.data() + 2, 4);
            auto& file = written[p[1]];
            const std::size_t start = std::size_t(index * writeBlockSize);
            if (writeBlockReply == 0 && start < (std::size_t(1) << 26)) {
                if (file.size() < start + (p.size() - 6))
                    file.resize(start + (p.size() - 6));
                std::copy(p.begin() + 6, p.end(), file.begin() + std::ptrdiff_t(start));
            }
            putLe(out, index, 4);
            out.push_back(writeBlockReply);
            break;
        }
        case 5: {
            if (p.size() < 3)
                return;
            std::lock_guard lock(mutex);
            ended[p[1]] = p[2] != 0;
            out.push_back(endWriteReply);
            break;
        }
        case 6: {
            if (p.size() < 5)
                return;
            std::lock_guard lock(mutex);
            lastSpecial = std::uint32_t(getLe(p.data() + 1, 4));
            out.push_back(specialReply);
            break;
        }
        case 7: { // a burst of blocks, each as its own datagram
            if (p.size() < 8 || tag < 4)
                return;
            const std::uint64_t first = getLe(p.data() + 2, 4);
            const std::uint64_t count = getLe(p.data() + 6, 2);
            for (std::uint64_t i = 0; i < count; ++i) {
                std::vector<std::uint8_t> block;
                putLe(block, first + i, 4);
                const auto bytes = blockBytes(p[1], first + i, std::size_t(tag - 4));
                block.insert(block.end(), bytes.begin(), bytes.end());
                reply(request, block, from);
            }
            return;
        }
        case 8: {
            std::lock_guard lock(mutex);
            lastGps.assign(p.begin() + 1, p.end());
            out.push_back(gpsReply);
            break;
        }
        default:
            return;
        }
        reply(request, out, from);
    }

    // Runs `work` on the io thread and waits for it.
    void run(const std::function<void()>& work)
    {
        std::promise<void> done;
        asio::post(io, [&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }
};

ZEthernetEcu::ZEthernetEcu(const ZEthernetEcuOptions& options) : impl_(std::make_unique<Impl>())
{
    impl_->options = options;
    const udp::endpoint local(asio::ip::make_address_v4(options.bindAddress), options.port);
    impl_->socket.open(udp::v4());
    impl_->socket.bind(local);
    impl_->arm();
    impl_->worker = std::thread([impl = impl_.get()] { impl->io.run(); });
}

ZEthernetEcu::~ZEthernetEcu()
{
    asio::post(impl_->io, [impl = impl_.get()] {
        boost::system::error_code ignored;
        impl->socket.close(ignored);
        impl->guard.reset();
        impl->io.stop();
    });
    impl_->worker.join();
}

std::uint16_t ZEthernetEcu::port() const
{
    return impl_->socket.local_endpoint().port();
}

const std::string& ZEthernetEcu::address() const
{
    return impl_->options.bindAddress;
}

void ZEthernetEcu::setDataHandler(DataHandler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->dataHandler = std::move(handler);
}

void ZEthernetEcu::setFile(std::uint8_t kind, File file)
{
    std::lock_guard lock(impl_->mutex);
    impl_->files[kind] = std::move(file);
}

std::vector<std::uint8_t> ZEthernetEcu::patternBytes(std::size_t size, std::uint8_t kind)
{
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = std::uint8_t(i * 7 + kind);
    return out;
}

std::vector<std::uint8_t> ZEthernetEcu::writtenFile(std::uint8_t kind) const
{
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->written.find(kind);
    return it == impl_->written.end() ? std::vector<std::uint8_t>{} : it->second;
}

std::optional<bool> ZEthernetEcu::writeEnded(std::uint8_t kind) const
{
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->ended.find(kind);
    return it == impl_->ended.end() ? std::nullopt : std::optional<bool>(it->second);
}

void ZEthernetEcu::setWriteBlockSize(std::uint32_t blockSize)
{
    std::lock_guard lock(impl_->mutex);
    impl_->writeBlockSize = blockSize;
}

void ZEthernetEcu::setWriteBlockReply(std::uint8_t code)
{
    std::lock_guard lock(impl_->mutex);
    impl_->writeBlockReply = code;
}

void ZEthernetEcu::setEndWriteReply(std::uint8_t code)
{
    std::lock_guard lock(impl_->mutex);
    impl_->endWriteReply = code;
}

void ZEthernetEcu::setFileStatus(std::uint8_t status)
{
    std::lock_guard lock(impl_->mutex);
    impl_->fileStatus = status;
}

void ZEthernetEcu::setSpecialReply(std::uint8_t reply)
{
    std::lock_guard lock(impl_->mutex);
    impl_->specialReply = reply;
}

void ZEthernetEcu::setGpsReply(std::uint8_t reply)
{
    std::lock_guard lock(impl_->mutex);
    impl_->gpsReply = reply;
}

std::optional<std::uint32_t> ZEthernetEcu::lastSpecialValue() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->lastSpecial;
}

std::vector<std::uint8_t> ZEthernetEcu::lastGpsPayload() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->lastGps;
}

void ZEthernetEcu::setIgnoreHello(bool ignore)
{
    std::lock_guard lock(impl_->mutex);
    impl_->ignoreHello = ignore;
}

void ZEthernetEcu::setDropRate(double rate, std::uint32_t seed)
{
    std::lock_guard lock(impl_->mutex);
    impl_->dropRate = rate;
    impl_->random.seed(seed);
}

void ZEthernetEcu::dropNext(int count)
{
    std::lock_guard lock(impl_->mutex);
    impl_->dropCount = count;
}

void ZEthernetEcu::setDuplicate(bool duplicate)
{
    std::lock_guard lock(impl_->mutex);
    impl_->duplicate = duplicate;
}

void ZEthernetEcu::setReorder(bool reorder)
{
    std::lock_guard lock(impl_->mutex);
    impl_->reorder = reorder;
}

void ZEthernetEcu::setReplySequenceOffset(std::int64_t offset)
{
    std::lock_guard lock(impl_->mutex);
    impl_->sequenceOffset = offset;
}

std::vector<std::vector<std::uint8_t>> ZEthernetEcu::received() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

std::size_t ZEthernetEcu::receivedCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->received.size();
}

bool ZEthernetEcu::waitReceived(std::size_t count, unsigned ms) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->receivedSignal.wait_for(lock, std::chrono::milliseconds(ms),
                                          [&] { return impl_->received.size() >= count; });
}

void ZEthernetEcu::clearReceived()
{
    std::lock_guard lock(impl_->mutex);
    impl_->received.clear();
}

std::uint16_t ZEthernetEcu::lastPeerPort() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->lastPeerPort;
}

void ZEthernetEcu::sendTo(const std::string& address, std::uint16_t port,
                          const std::vector<std::uint8_t>& bytes)
{
    const udp::endpoint to(asio::ip::make_address_v4(address), port);
    impl_->run([&] {
        boost::system::error_code ignored;
        impl_->socket.send_to(asio::buffer(bytes), to, 0, ignored);
    });
}

void ZEthernetEcu::sendBeacon(const ZEthernetBeaconFields& beacon)
{
    sendTo(impl_->options.beaconAddress, impl_->options.beaconPort, beaconBytes(beacon));
}

void ZEthernetEcu::flush()
{
    impl_->run([&] {
        std::optional<std::pair<std::vector<std::uint8_t>, udp::endpoint>> held;
        {
            std::lock_guard lock(impl_->mutex);
            held = std::move(impl_->held);
            impl_->held.reset();
        }
        if (held) {
            boost::system::error_code ignored;
            impl_->socket.send_to(asio::buffer(held->first), held->second, 0, ignored);
        }
    });
}

} // namespace vellora::test
