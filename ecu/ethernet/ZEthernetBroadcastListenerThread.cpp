#include "ecu/ethernet/ZEthernetBroadcastListenerThread.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/system/ComError.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "platform/clock/Clock.h"

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <exception>

namespace vellora {
namespace {

using boost::asio::ip::udp;

constexpr std::size_t kReceiveBufferSize = 256;

korr::String errorCodeText(const boost::system::error_code& error)
{
    return korr::String(error.message());
}

// Posts one emission of a main-thread signal; skipped there when the signal
// has gone by then.
template <class T>
bool postEmission(const korr::Signal<T>& signal, const T& value,
                  std::function<void()> afterwards = {})
{
    std::weak_ptr<korr::SignalImpl<T>> target = signal.impl();
    return korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(
        [target, afterwards](const T& v) {
            if (afterwards)
                afterwards();
            if (auto s = target.lock())
                s->emit(v);
        },
        value));
}

} // namespace

struct ZEthernetBroadcastListenerThread::Io
{
    boost::asio::io_context context;
    udp::socket socket{context};
    boost::asio::steady_timer timer{context};
    std::array<std::uint8_t, kReceiveBufferSize> buffer{};
    udp::endpoint sender;
    std::uint16_t boundPort = 0;
};

ZEthernetBroadcastListenerThread::ZEthernetBroadcastListenerThread()
    : ZEthernetBroadcastListenerThread(Options())
{}

ZEthernetBroadcastListenerThread::ZEthernetBroadcastListenerThread(const Options& options)
    : options_(options), io_(std::make_unique<Io>()),
      pendingBeacons_(std::make_shared<std::atomic<int>>(0))
{
    if (!options_.firewallQuery)
        options_.firewallQuery = &ZEthernetBroadcastListenerThread::queryFirewall;

    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address_v4(options_.bindAddress, error);
    if (!error)
        io_->socket.open(udp::v4(), error);
    if (!error)
        io_->socket.set_option(udp::socket::reuse_address(true), error);
    if (!error)
        io_->socket.bind(udp::endpoint(address, options_.port), error);
    if (!error) {
        const udp::endpoint local = io_->socket.local_endpoint(error);
        if (!error)
            io_->boundPort = local.port();
    }
    if (error) {
        bindError_ = korr::String("Vellora ethernet listener bind error: ") + errorCodeText(error);
        boost::system::error_code ignored;
        io_->socket.close(ignored);
        io_->boundPort = 0;
    }
}

ZEthernetBroadcastListenerThread::~ZEthernetBroadcastListenerThread()
{
    stop();
}

void ZEthernetBroadcastListenerThread::requestStop()
{
    // io_context::stop is safe from any thread; the timer and the socket are
    // cancelled by the worker once its loop has returned.
    io_->context.stop();
}

std::uint16_t ZEthernetBroadcastListenerThread::localPort() const
{
    return io_->boundPort;
}

korr::String ZEthernetBroadcastListenerThread::bindError() const
{
    return bindError_;
}

void ZEthernetBroadcastListenerThread::queryFirewall(std::uint16_t port,
                                                     ZEthernetFirewallStatus& status)
{
    korr::Firewall firewall;
    status.firewallEnabled = firewall.isEnabled();
    korr::Firewall::Query query = korr::Firewall::Query::forThisProgram();
    query.ipVersion = 0; // IPv4
    query.port = port;
    query.udp = true;
    const korr::Firewall::Result result = firewall.isPortAllowed(query);
    status.portAllowed = result.allowed;
    status.portRestricted = result.restricted;
}

std::uint32_t
ZEthernetBroadcastListenerThread::pollIntervalAfter(const ZEthernetFirewallStatus& status) const
{
    return status.error.empty() ? options_.firewallPollMs : options_.firewallErrorPollMs;
}

void ZEthernetBroadcastListenerThread::run()
{
    // A restart clears the stop of the previous run; the run flag, cleared
    // before every stop request, catches a stop that came before this line.
    io_->context.restart();
    if (!isRunning())
        return;
    if (!bindError_.empty())
        postErrorText(bindError_);
    try {
        checkFirewall();
        if (io_->socket.is_open())
            armReceive();
        armFirewallTimer();
        io_->context.run();
    } catch (const std::exception& e) {
        const korr::Exception* own = dynamic_cast<const korr::Exception*>(&e);
        const korr::String message = own ? own->message() : korr::String(e.what());
        const korr::String text =
            message.empty()
                ? korr::String("Vellora ethernet listener thread exception")
                : korr::String("Vellora ethernet listener thread exception: ") + message;
        korr::logging::logError("ZEthernet run error: ", text);
        postErrorText(text);
    }
    boost::system::error_code ignored;
    io_->timer.cancel();
    io_->socket.cancel(ignored);
}

void ZEthernetBroadcastListenerThread::armReceive()
{
    io_->socket.async_receive_from(
        boost::asio::buffer(io_->buffer), io_->sender,
        [this](const boost::system::error_code& error, std::size_t size) {
            if (error == boost::asio::error::operation_aborted)
                return; // stopping
            if (error) {
                postErrorText(korr::String("Vellora Broadcast RX Error: ") + errorCodeText(error));
            } else {
                const std::uint32_t now = korr::platform::timeGetTime();
                boost::system::error_code addressError;
                const std::string from = io_->sender.address().to_string(addressError);
                if (auto received = ZEthernetBroadcast::parse(
                        std::span<const std::uint8_t>(io_->buffer.data(), size), korr::String(from),
                        io_->sender.port(), now))
                    postBeacon(*received);
            }
            armReceive();
        });
}

void ZEthernetBroadcastListenerThread::armFirewallTimer()
{
    io_->timer.expires_after(std::chrono::milliseconds(pollIntervalAfter(lastStatus_)));
    io_->timer.async_wait([this](const boost::system::error_code& error) {
        if (error)
            return; // cancelled
        checkFirewall();
        armFirewallTimer();
    });
}

void ZEthernetBroadcastListenerThread::checkFirewall()
{
    ZEthernetFirewallStatus status;
    const std::uint16_t port = io_->boundPort ? io_->boundPort : options_.port;
    try {
        options_.firewallQuery(port, status);
    } catch (const korr::Exception& e) {
        status.error = e.message().empty() ? korr::String(e.what()) : e.message();
    } catch (const std::exception& e) {
        status.error = korr::String(e.what());
    }
    if (!status.error.empty())
        korr::logging::logError("ZEthernetFirewallStatus query error: ", status.error);
    if (status != lastStatus_) {
        lastStatus_ = status;
        postFirewallStatus(status);
    }
}

void ZEthernetBroadcastListenerThread::postBeacon(const ZEthernetBroadcast& received)
{
    std::shared_ptr<std::atomic<int>> pending = pendingBeacons_;
    if (pending->load(std::memory_order_acquire) >= kMaxPendingBeacons)
        return;
    pending->fetch_add(1, std::memory_order_acq_rel);
    if (!postEmission(beacon, received,
                      [pending] { pending->fetch_sub(1, std::memory_order_acq_rel); }))
        pending->fetch_sub(1, std::memory_order_acq_rel);
}

void ZEthernetBroadcastListenerThread::postFirewallStatus(const ZEthernetFirewallStatus& status)
{
    postEmission(firewallStatus, status);
}

void ZEthernetBroadcastListenerThread::postErrorText(const korr::String& text)
{
    postEmission(errorText, text);
}

} // namespace vellora
