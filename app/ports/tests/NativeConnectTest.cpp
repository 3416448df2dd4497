// Native factories built from the port keys connect to the simulated ECU and
// identify it (the connect transaction: identify, unlock, serial number): the
// simulator port type in process, a COM port whose line is a pair of pseudo
// terminals with the simulator on a COM port of its own at the far end, an
// Ethernet ECU on loopback, and CAN over UDP, whose native port always talks
// to 26384 on the local machine, where a small peer hands the frames to the
// simulator. The program takes the CTest lock korr_udp_26384 for that port.
#include "app/ports/CommsFactories.h"
#include "app/ports/PortSettings.h"
#include "app/simulator/EthernetEcuSimulator.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "core/ports/CanPortUDP.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/PortAdapterCan.h"
#include "ecu/transactions/EcuConnect.h"
#include "platform/serial/SerialDevice.h"
#include "platform/udp/UdpSocket.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

using namespace simtest;

namespace nativeconnecttest {

// The far end of the native CAN-over-UDP port: bound to the fixed port, it
// takes frame datagrams from any sender and answers the last one.
class UdpCanPeer : public korr::CanPort
{
public:
    bool isOpen() const override { return socket_.isOpen(); }
    unsigned open(std::uint64_t, std::uint64_t) override
    {
        if (!socket_.open() || !socket_.bind(txcore::PortSettings::kZCanUdpPort))
            return korr::CanStatus::HardwareInUse;
        return korr::CanStatus::Ok;
    }
    void close() override { socket_.close(); }
    unsigned flush() override
    {
        socket_.drain();
        return korr::CanStatus::Ok;
    }
    unsigned busStatus() override { return korr::CanStatus::Ok; }
    unsigned read(korr::CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs) override
    {
        std::uint8_t datagram[64];
        std::size_t length = 0;
        korr::platform::Ipv4Endpoint from;
        if (socket_.receive(datagram, sizeof datagram, length, from, int(waitMs)) !=
                korr::platform::ReceiveResult::Datagram ||
            !korr::canudp::decode(datagram, length, frame))
            return korr::CanStatus::NothingRead;
        std::lock_guard guard(lock_);
        peer_ = from;
        timeNs = 0;
        return korr::CanStatus::Ok;
    }
    unsigned write(const korr::CanFrame& frame) override
    {
        std::array<std::uint8_t, korr::canudp::kMaxDatagram> datagram{};
        const std::size_t length = korr::canudp::encode(frame, datagram);
        std::lock_guard guard(lock_);
        if (peer_.port == 0 || socket_.sendTo(datagram.data(), length, peer_) < 0)
            return korr::CanStatus::IllegalOperation;
        return korr::CanStatus::Ok;
    }
    unsigned setListenOnly(bool) override { return korr::CanStatus::Ok; }
    bool isHealthy() override { return true; }

private:
    korr::platform::UdpSocket socket_;
    std::mutex lock_;
    korr::platform::Ipv4Endpoint peer_;
};

// A null-modem cable between two COM ports: each port opens the slave side
// of its own pseudo terminal, and a thread moves the bytes between the two
// master sides.
class NullModem
{
public:
    NullModem()
    {
        if (!a_.open() || !b_.open())
            return;
        thread_ = std::thread([this] {
            std::uint8_t buffer[256];
            while (!stop_) {
                long n = a_.read(buffer, sizeof buffer, 2);
                if (n > 0)
                    b_.write(buffer, std::size_t(n));
                n = b_.read(buffer, sizeof buffer, 2);
                if (n > 0)
                    a_.write(buffer, std::size_t(n));
            }
        });
    }
    ~NullModem()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool isOpen() const { return thread_.joinable(); }
    korr::String endA() const { return korr::String::fromUtf8(a_.slavePath()); }
    korr::String endB() const { return korr::String::fromUtf8(b_.slavePath()); }

private:
    korr::platform::serial::PseudoTerminal a_, b_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Shows nothing: sets the simulator up and runs it, as its window would.
class Front : public ISimulatorFront
{
public:
    explicit Front(std::function<void(EcuSimulation&)> prepare) : prepare_(std::move(prepare)) {}
    void showAndRun(EcuSimulation& simulation) override
    {
        prepare_(simulation);
        simulation.start();
    }

private:
    std::function<void(EcuSimulation&)> prepare_;
};

class NativeConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = makeHostDefinition();
        host.installed = vdf;
        host.password = korr::String(kPassword);
    }
    void TearDown() override { disconnect(); }
    // Ends the host's engine before the simulator it talks to goes.
    void disconnect()
    {
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
    }
    // The simulated unit: its definition, identity header, password, serial
    // number and co-processor version.
    void prepare(EcuSimulation& sim)
    {
        sim.setup(korr::String("COM"), vdf.get());
        sim.setEndReadsWhenDeviceIdle(true);
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        pokeMemory(sim, kSerialAddress, {0x00, 0x12, 0x34, 0x56});
        pokeMemory(sim, kCoProAddress, {'0', '3', 'X', '0', '5'});
    }
    // Connects through the factory the keys give.
    void connectAndIdentify(int type)
    {
        host.factory = txcore::connectFactory(settings);
        ASSERT_NE(host.factory, nullptr);
        EXPECT_EQ(completeTransaction(host, new EcuConnect(5)), 0u);
        EXPECT_EQ(int(host.ecu()->portKind()), type);
        EXPECT_EQ(host.ecu()->serialNumber(), (Bytes{0x00, 0x12, 0x34, 0x56}));
        EXPECT_EQ(host.ecu()->coProVersion(), korr::String("03X05"));
    }

    std::shared_ptr<Vdf> vdf;
    SimEcuHost host;
    korr::MemorySettings store;
    txcore::PortSettings settings{store};
};

} // namespace nativeconnecttest

using namespace nativeconnecttest;

TEST_F(NativeConnect, TheSimulatorTypeInProcess)
{
    const simhooks::FrontHook::Scope frontGuard(
        std::make_shared<Front>([this](EcuSimulation& sim) { prepare(sim); }));
    settings.selectedType().setValue(korr::PortSimulator);
    settings.selectedName().setValue(L"ECU Simulator");
    connectAndIdentify(korr::PortSimulator);
    disconnect();
    EcuSimulation::shutdown();
}

// The COM factory's own line setup (odd parity, RTS pulsed) on both ends:
// the host's port from the selected keys, the simulator's from keys of its
// own naming the other end of the cable.
TEST_F(NativeConnect, AComPortToTheSimulatorOnAnotherComPort)
{
    NullModem cable;
    ASSERT_TRUE(cable.isOpen());
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    prepare(sim);
    korr::MemorySettings simStore;
    txcore::PortSettings simSettings{simStore};
    simSettings.selectedType().setValue(korr::PortCOM);
    simSettings.comName().setValue(cable.endB());
    simSettings.integer(L"port/com/baud").setValue(19200);
    auto simFactory =
        std::dynamic_pointer_cast<vellora::KorrCommsFactory>(txcore::korrCommsFactory(simSettings));
    ASSERT_NE(simFactory, nullptr);
    std::unique_ptr<vellora::comms::Port> simPort = simFactory->createPort();
    ASSERT_NE(simPort, nullptr);
    ASSERT_EQ(simPort->open(), 0u);
    sim.start();
    sim.setExternalPort(std::move(simPort));

    settings.selectedType().setValue(korr::PortCOM);
    settings.comName().setValue(cable.endA());
    settings.integer(L"port/com/baud").setValue(19200);
    connectAndIdentify(korr::PortCOM);
    disconnect();
    // The line keeps its setup between connects: the port takes it again.
    connectAndIdentify(korr::PortCOM);
    disconnect();
    sim.stop();
    sim.setExternalPort(nullptr);
}

TEST_F(NativeConnect, AnEthernetEcuOnLoopback)
{
    korr::platform::UdpSocket beacons;
    ASSERT_TRUE(beacons.open());
    ASSERT_TRUE(beacons.bind(0));
    korr::testing::TempDir dir;
    EcuSimulation sim{EcuSimulation::Mode::Ethernet};
    EthernetEcuSimulator::Options options;
    options.beaconPort = beacons.localPort();
    options.coProImagePath = korr::String::fromUtf8((dir / "SimCoProISP.bin").string());
    const simhooks::TransportFactoryHook::Scope transportGuard(
        [&sim, options]() -> std::unique_ptr<ISimDeviceTransport> {
            return std::make_unique<EthernetEcuSimulator>(sim, options);
        });
    prepare(sim);
    sim.start();
    auto* transport = dynamic_cast<EthernetEcuSimulator*>(sim.ethernetTransport());
    ASSERT_NE(transport, nullptr);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return transport->localPort() != 0; }));

    settings.selectedType().setValue(korr::PortEthernet);
    settings.zethernetHost().setValue(L"127.0.0.1");
    settings.integer(L"port/zethernet/port").setValue(transport->localPort());
    connectAndIdentify(korr::PortEthernet);
    disconnect();
    sim.stop();
    korr::testing::pumpEvents();
}

TEST_F(NativeConnect, CanOverUdpTalksToTheFixedLocalPort)
{
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    prepare(sim);
    // The peer takes what the native port transmits and answers on what it
    // receives: the keys' default identifiers, crossed.
    const txcore::CanSetup line = settings.canSetup();
    vellora::comms::CanLinkSettings peerLine;
    peerLine.bitRate = line.bitRate;
    peerLine.receiveId = line.transmitId.value();
    peerLine.transmitId = line.receiveId.value();
    auto peer = std::make_unique<vellora::comms::PortAdapterCan>(
        korr::RefCountedGuardedPtr<korr::CanPort>(new UdpCanPeer), peerLine);
    ASSERT_EQ(peer->open(), 0u);
    sim.start();
    sim.setExternalPort(std::move(peer));

    settings.selectedType().setValue(korr::PortZCanUdp);
    settings.portType(L"port/can/type").setValue(korr::PortZCanUdp);
    settings.selectedName().setValue(L"CAN over UDP");
    // Not the native port's business.
    settings.integer(L"port/zcanudp/remote_port").setValue(9);
    connectAndIdentify(korr::PortZCanUdp);
    disconnect();
    sim.stop();
    sim.setExternalPort(nullptr);
}
