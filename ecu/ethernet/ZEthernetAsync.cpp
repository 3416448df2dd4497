#include "ecu/ethernet/ZEthernetAsync.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/FormatMessage.h"
#include "core/foundation/base/Logger.h"
#include "ecu/ethernet/ZEthernetPort.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vellora {

namespace asio = boost::asio;
using asio::ip::udp;

struct ZEthernetAsync::Impl
{
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
    udp::socket socket{io};
    udp::endpoint remote;
    udp::endpoint sender;
    std::thread worker;
    std::atomic<bool> running{false};
    std::atomic<bool> open{false};
    std::uint16_t localPort = 0;

    std::mutex mutex;
    std::condition_variable datagramReceived;
    std::condition_variable sendCompleted;
    std::deque<std::vector<std::uint8_t>> received;
    std::vector<std::vector<std::uint8_t>> spare;
    // Touched by the worker thread only.
    std::vector<std::uint8_t> inFlight;
    // The result of the last send.
    std::uint64_t sendId = 0;
    std::uint64_t doneId = 0;
    boost::system::error_code sendError;
    std::shared_ptr<std::vector<std::uint8_t>> outgoing;

    void armReceive()
    {
        inFlight.resize(zethernet::kReceiveBufferSize);
        socket.async_receive_from(asio::buffer(inFlight), sender,
                                  [this](const boost::system::error_code& ec, std::size_t n) {
                                      onReceive(ec, n);
                                  });
    }

    void onReceive(const boost::system::error_code& ec, std::size_t n)
    {
        if (!ec && sender == remote) {
            std::lock_guard lock(mutex);
            inFlight.resize(n);
            received.push_back(std::move(inFlight));
            if (!spare.empty()) {
                inFlight = std::move(spare.back());
                spare.pop_back();
            } else {
                inFlight = {};
            }
            datagramReceived.notify_all();
        }
        if (running.load() && socket.is_open())
            armReceive();
    }
};

ZEthernetAsync::ZEthernetAsync(const std::string& host, const std::string& port,
                               ZEthernetPort& owner, ZEthernetClock& clock)
    : impl_(std::make_unique<Impl>()), owner_(owner), clock_(clock)
{
    if (impl_->worker.joinable())
        throw korr::Exception(L"Thread already running");
    try {
        auto& socket = impl_->socket;
        socket.open(udp::v4());
        socket.set_option(asio::socket_base::reuse_address(true));
        socket.bind(udp::endpoint(udp::v4(), 0));
        korr::logging::logInfo("ZEthernet resolving host: ", host, ", port ", port);
        udp::resolver resolver(impl_->io);
        boost::system::error_code ec;
        const auto results = resolver.resolve(udp::v4(), host, port,
                                              udp::resolver::address_configured, ec);
        if (ec || results.empty())
            throw korr::Exception(L"Unable to resolve ECU host");
        impl_->remote = results.begin()->endpoint();
        for (const auto& entry : results)
            korr::logging::logInfo("ZEthernet resolved: ", entry.endpoint().address().to_string(),
                                   ":", std::to_string(entry.endpoint().port()));
        korr::logging::logInfo("Resolve done.");
        impl_->localPort = socket.local_endpoint().port();
        korr::logging::logInfo("ZEthernet local port: ", std::to_string(impl_->localPort));
        boost::system::error_code ignored;
        socket.set_option(asio::socket_base::receive_buffer_size(kSocketReceiveBuffer), ignored);
    } catch (const boost::system::system_error& e) {
        throw korr::Exception(korr::String::fromUtf8(e.what()));
    }
    impl_->open.store(true);
    impl_->running.store(true);
    impl_->armReceive();
    impl_->worker = std::thread([impl = impl_.get()] { impl->io.run(); });
    outgoing_.reserve(zethernet::kMaxDatagram);
    createdMs_ = clock_.nowMs();
}

ZEthernetAsync::~ZEthernetAsync()
{
    stop();
}

void ZEthernetAsync::stop()
{
    if (!impl_->worker.joinable())
        return;
    impl_->running.store(false);
    asio::post(impl_->io, [impl = impl_.get()] {
        boost::system::error_code ignored;
        impl->socket.close(ignored);
        impl->open.store(false);
        impl->guard.reset();
        impl->io.stop();
    });
    impl_->worker.join();
    impl_->open.store(false);
}

std::uint16_t ZEthernetAsync::localPort() const
{
    return impl_->localPort;
}

bool ZEthernetAsync::socketOpen() const
{
    return impl_->open.load();
}

std::uint64_t ZEthernetAsync::elapsedMs() const
{
    return clock_.nowMs() - createdMs_;
}

EcuError ZEthernetAsync::send(const std::uint8_t* header, const std::uint8_t* payload,
                              std::size_t size)
{
    Impl& impl = *impl_;
    try {
        std::unique_lock lock(impl.mutex);
        // A buffer still held by a send that never completed is left to it.
        if (!impl.outgoing || impl.outgoing.use_count() > 1)
            impl.outgoing = std::make_shared<std::vector<std::uint8_t>>();
        auto buffer = impl.outgoing;
        buffer->assign(header, header + zethernet::kHeaderSize);
        if (size)
            buffer->insert(buffer->end(), payload, payload + size);
        const std::uint64_t id = ++impl.sendId;
        lock.unlock();

        asio::post(impl.io, [&impl, buffer, id] {
            impl.socket.async_send_to(
                asio::buffer(*buffer), impl.remote,
                [&impl, buffer, id](const boost::system::error_code& ec, std::size_t) {
                    std::lock_guard guard(impl.mutex);
                    impl.doneId = id;
                    impl.sendError = ec;
                    impl.sendCompleted.notify_all();
                });
        });

        lock.lock();
        const bool done =
            impl.sendCompleted.wait_for(lock, std::chrono::milliseconds(kSendWaitMs),
                                        [&] { return impl.doneId >= id; });
        boost::system::error_code error =
            done ? (impl.doneId == id ? impl.sendError : boost::system::error_code())
                 : asio::error::make_error_code(asio::error::timed_out);
        lock.unlock();
        if (!error) {
            link_.lastSendFailed = false;
            return 0;
        }
        if (!link_.lastSendFailed)
            owner_.reportText(korr::formatMessage(L"Socket write failure (%0): %1",
                                                  error.value(),
                                                  korr::String::fromUtf8(error.message())));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link_.lastSendFailed = true;
        return zethernet::kSendFailed;
    } catch (const std::system_error& e) {
        korr::logging::logError("ZEthernet exception: ", e.what());
        return zethernet::kSendFailed;
    } catch (const boost::system::system_error& e) {
        korr::logging::logError("ZEthernet exception: ", e.what());
        return zethernet::kSendFailed;
    }
}

void ZEthernetAsync::hello()
{
    std::uint8_t header[zethernet::kHeaderSize];
    link_.helloHeader(header);
    link_.awaitingAck = true;
    send(header, nullptr, 0);
    std::vector<std::uint8_t> datagram;
    for (int attempt = 0; attempt < kHelloAttempts; ++attempt) {
        if (!takeDatagram(datagram, kHelloWaitMs))
            continue;
        if (zethernet::ZEthernetLink::isAcknowledgement(datagram.data(), datagram.size())) {
            process(datagram);
            break;
        }
    }
    recycle(std::move(datagram));
}

void ZEthernetAsync::resynchronise()
{
    link_.beginResync();
    hello();
}

bool ZEthernetAsync::takeDatagram(std::vector<std::uint8_t>& datagram, unsigned waitMs)
{
    Impl& impl = *impl_;
    std::unique_lock lock(impl.mutex);
    if (impl.received.empty() && waitMs > 0)
        clock_.waitFor(impl.datagramReceived, lock, waitMs, [&] { return !impl.received.empty(); });
    if (impl.received.empty())
        return false;
    if (datagram.capacity() != 0)
        impl.spare.push_back(std::move(datagram));
    datagram = std::move(impl.received.front());
    impl.received.pop_front();
    return true;
}

std::size_t ZEthernetAsync::waitingDatagrams() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->received.size();
}

void ZEthernetAsync::recycle(std::vector<std::uint8_t>&& datagram)
{
    if (datagram.capacity() == 0)
        return;
    std::lock_guard lock(impl_->mutex);
    impl_->spare.push_back(std::move(datagram));
    datagram = {};
}

void ZEthernetAsync::purge()
{
    {
        std::lock_guard lock(impl_->mutex);
        while (!impl_->received.empty()) {
            impl_->spare.push_back(std::move(impl_->received.front()));
            impl_->received.pop_front();
        }
    }
    receiveBytes_.clear();
}

void ZEthernetAsync::process(const std::vector<std::uint8_t>& datagram)
{
    link_.receive(datagram.data(), datagram.size(), receiveBytes_, [this] { hello(); });
}

} // namespace vellora
