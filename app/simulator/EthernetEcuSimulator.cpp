#include "app/simulator/EthernetEcuSimulator.h"

#include "app/simulator/EcuSimulation.h"
#include "app/simulator/EthernetSimProtocol.h"
#include "core/foundation/base/FormatMessage.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/definition/Vdf.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <optional>
#include <thread>

namespace asio = boost::asio;
using asio::ip::udp;

namespace ethsim_transport {

void postTransportMessage(const korr::String& text)
{
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(
        [](const korr::String& message) {
            if (auto sink = simhooks::messageSink())
                sink->showMessage(message);
        },
        text));
}

// The simulator's path of a stream kind.
korr::String streamPathOf(EcuSimulation& owner, int kind)
{
    switch (kind) {
    case ethsim::kStreamRawSetup: return owner.rawSetupPath();
    case ethsim::kStreamRawLog: return owner.rawLogPath();
    case ethsim::kStreamCoProFirmware: return owner.coProFirmwarePath();
    case ethsim::kStreamCoProBootloader: return owner.coProBootloaderPath();
    case ethsim::kStreamEngineHistoryLog: return owner.ehlPath();
    case ethsim::kStreamQls: return owner.qlsPath();
    case ethsim::kStreamQld: return owner.qldPath();
    case ethsim::kStreamQli: return owner.qliPath();
    case ethsim::kStreamQlr: return owner.qlrPath();
    case ethsim::kStreamQlb: return owner.qlbPath();
    default: return korr::String();
    }
}

std::uint64_t nowMs()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

} // namespace ethsim_transport

using namespace ethsim_transport;

struct EthernetEcuSimulator::Impl
{
    Impl(EthernetEcuSimulator& self, EcuSimulation& owner, Options options)
        : self(self), owner(owner), options(options), beaconTimer(io),
          protocol(ethsim::EthernetSimProtocol::Hooks{
              [this](const std::uint8_t* bytes, std::size_t size) { send(bytes, size); },
              [this] { openSocket(); },
              [this](int kind) { return streamPathOf(this->owner, kind); },
              [this] { return ehlWriteAllowed(); },
              [this] {
                  return this->options.coProImagePath.empty()
                             ? EcuSimulation::coProImagePath()
                             : this->options.coProImagePath;
              },
              [this] { this->owner.coProImageUploaded(); },
              [this] { return this->owner.services(); }})
    {
    }

    void send(const std::uint8_t* bytes, std::size_t size)
    {
        if (!socket)
            return;
        boost::system::error_code error;
        socket->send_to(asio::buffer(bytes, size), peer, 0, error);
    }

    bool ehlWriteAllowed()
    {
        if (!owner.layout().ehlEditEnable.isPresent())
            return true;
        return owner.readChannelInt(owner.layout().ehlEditEnable) == ethsim::kEhlEditEnableValue;
    }

    void openSocket()
    {
        if (socket) {
            boost::system::error_code ignored;
            socket->close(ignored);
            socket.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        socket.emplace(io);
        socket->open(udp::v4());
        socket->set_option(asio::socket_base::reuse_address(true));
        socket->set_option(asio::socket_base::broadcast(true));
        const std::uint32_t address = self.listenAddress_;
        if (address != 0) {
            postTransportMessage(korr::formatMessage(
                korr::String(L"Ethernet ECU Simulator listen address: %0.%1.%2.%3"), (address >> 24) & 0xFF,
                (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF));
            socket->bind(udp::endpoint(asio::ip::address_v4(address), options.localPort));
        } else {
            socket->bind(udp::endpoint(udp::v4(), options.localPort));
        }
        const std::uint16_t port = socket->local_endpoint().port();
        self.localPort_.store(port);
        postTransportMessage(
            korr::formatMessage(korr::String(L"Ethernet ECU Simulator is using local port: %0"), unsigned(port)));
    }

    udp::endpoint beaconDestination() const
    {
        const std::uint32_t address = self.listenAddress_;
        if ((address >> 24) == 127)
            return udp::endpoint(asio::ip::address_v4(0x7F000001), options.beaconPort);
        return udp::endpoint(asio::ip::address_v4::broadcast(), options.beaconPort);
    }

    void sendBeacon()
    {
        if (beacon[0] != 0 && socket) {
            boost::system::error_code ignored;
            socket->send_to(asio::buffer(beacon), beaconDestination(), 0, ignored);
        }
        beaconTimer.expires_after(std::chrono::milliseconds(options.beaconIntervalMs));
        beaconTimer.async_wait([this](const boost::system::error_code& error) {
            if (!error)
                sendBeacon();
        });
    }

    void armReceive()
    {
        if (!socket || waiting)
            return;
        waiting = true;
        socket->async_receive_from(asio::buffer(rx), sender,
                                   [this](const boost::system::error_code& error, std::size_t size) {
                                       waiting = false;
                                       if (error)
                                           return;
                                       onReceive(size);
                                   });
    }

    void onReceive(std::size_t size)
    {
        const std::uint64_t now = nowMs();
        if (protocol.peerLocked() && sender != lockedPeer && now - lockedPeerMs < kPeerLockMs)
            return; // another peer's stream read or upload is under way
        peer = sender;
        protocol.onDatagram(rx.data(), size);
        if (protocol.peerLocked()) {
            lockedPeer = peer;
            lockedPeerMs = now;
        }
    }

    EthernetEcuSimulator& self;
    EcuSimulation& owner;
    Options options;
    asio::io_context io;
    std::optional<udp::socket> socket;
    asio::steady_timer beaconTimer;
    udp::endpoint peer;
    udp::endpoint sender;
    udp::endpoint lockedPeer;
    std::uint64_t lockedPeerMs = 0;
    std::array<std::uint8_t, ethsim::kDatagramBytes> rx{};
    bool waiting = false;
    ethsim::Beacon beacon{};
    ethsim::EthernetSimProtocol protocol;
};

EthernetEcuSimulator::EthernetEcuSimulator(EcuSimulation& owner, Options options)
    : impl_(std::make_unique<Impl>(*this, owner, options))
{
}

EthernetEcuSimulator::~EthernetEcuSimulator()
{
    boost::system::error_code ignored;
    impl_->beaconTimer.cancel();
    if (impl_->socket)
        impl_->socket->close(ignored);
}

simhooks::TransportFactory EthernetEcuSimulator::ethernetInstanceTransport(Options options)
{
    return [options]() -> std::unique_ptr<ISimDeviceTransport> {
        EcuSimulation* simulation = EcuSimulation::instance(EcuSimulation::Mode::Ethernet);
        if (!simulation)
            return nullptr;
        return std::make_unique<EthernetEcuSimulator>(*simulation, options);
    };
}

const std::array<std::uint8_t, 30>& EthernetEcuSimulator::beacon() const { return impl_->beacon; }

void EthernetEcuSimulator::start()
{
    impl_->protocol.purgeInput();
    impl_->openSocket();
    asio::post(impl_->io, [this] { impl_->sendBeacon(); });
}

void EthernetEcuSimulator::read(std::vector<std::uint8_t>& buffer, std::size_t count,
                                const std::function<bool()>& keepRunning)
{
    Impl& d = *impl_;
    if (!d.waiting && d.protocol.inputEmpty()) {
        d.protocol.flushReply();
        d.armReceive();
    }
    d.io.poll();
    // Short slices, so that a stop request is seen while nothing arrives.
    while (d.protocol.inputEmpty() && d.waiting && !d.io.stopped() && (!keepRunning || keepRunning())) {
        if (d.io.run_one_for(std::chrono::milliseconds(100)) != 0)
            break;
    }
    d.protocol.takeInput(buffer, count);
}

void EthernetEcuSimulator::write(const std::vector<std::uint8_t>& bytes) { impl_->protocol.queueReply(bytes); }

void EthernetEcuSimulator::purge() { impl_->protocol.purgeInput(); }

void EthernetEcuSimulator::stopEventLoop() { impl_->io.stop(); }

void EthernetEcuSimulator::clearStopped() { impl_->io.restart(); }

void EthernetEcuSimulator::setListenAddress(const korr::String& address)
{
    // A dotted IPv4 address of four decimal parts, each not above 255;
    // anything else keeps the loopback default.
    std::uint32_t value = 0x7F000001;
    const std::string text = address.toUtf8();
    std::uint32_t parsed = 0;
    int parts = 0;
    std::size_t i = 0;
    bool ok = !text.empty();
    while (ok && i <= text.size()) {
        std::size_t j = i;
        unsigned part = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - i < 4)
            part = part * 10 + unsigned(text[j++] - '0');
        ok = j > i && part <= 255 && (j == text.size() || text[j] == '.');
        parsed = (parsed << 8) | part;
        ++parts;
        i = j + 1;
        if (j == text.size())
            break;
    }
    if (ok && parts == 4)
        value = parsed;
    listenAddress_ = value;
    ethsim::setBeaconAddress(impl_->beacon, value);
}

void EthernetEcuSimulator::refreshBeacon(EcuSimulation& simulation)
{
    vellora::Vdf* definition = simulation.definition();
    if (!definition) {
        impl_->beacon = ethsim::Beacon{};
        impl_->protocol.setDefinition(korr::String(), std::string());
        return;
    }
    std::vector<std::uint8_t> serial;
    const SimChannelRef& ref = simulation.layout().serialNumberRef;
    if (ref.isPresent()) {
        serial.resize(std::min<std::uint32_t>(ref.size, 8));
        simulation.readMemory(ref.address, std::uint16_t(ref.bank), serial.data(), serial.size());
    }
    const vellora::EcuIdentity& identity = definition->identity();
    impl_->beacon = ethsim::makeBeacon(definition->name().toUtf8(), definition->version().toUtf8(),
                                       identity.has("QlsVersion"), serial, listenAddress_);
    impl_->protocol.setDefinition(definition->filePath(), identity.toJson());
}
