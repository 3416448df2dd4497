// The simulator's Ethernet instance on 127.0.0.1, in one run:
// - UDP request round trips: a short memory read in one data datagram and
//   its reply datagram, through the simulator thread, against a raw asio UDP
//   echo server answering the same datagram. Reported as round trips/s and
//   as the ratio to the echo.
// - Stream reads of a 256 KiB file: command 7 windows of 32 chunks against
//   the chunk-per-round-trip bound (command 1 for every chunk). Reported as
//   bytes/s and as the ratio to the bound.
#include "app/simulator/EthernetEcuSimulator.h"
#include "app/simulator/EthernetSimProtocol.h"
#include "app/simulator/testsupport/SimRequestFixture.h"
#include "platform/udp/UdpSocket.h"

#include "bench/WxBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

using namespace simtest;

namespace {

constexpr int kRoundTrips = 2000;
constexpr std::uint32_t kFileBytes = 256 * 1024;

Bytes datagram(std::uint8_t flags, std::uint32_t sequence, const Bytes& payload)
{
    Bytes d(8 + payload.size());
    d[0] = flags;
    d[1] = std::uint8_t(payload.size());
    d[2] = std::uint8_t(payload.size() >> 8);
    for (int i = 0; i < 4; ++i)
        d[3 + i] = std::uint8_t(sequence >> (8 * i));
    d[7] = ethsim::headerXor(d.data());
    if (!payload.empty())
        std::memcpy(d.data() + 8, payload.data(), payload.size());
    return d;
}

// A client socket on loopback talking to one port.
struct Client
{
    explicit Client(std::uint16_t port) : to{0x7F000001, port}
    {
        socket.open();
        socket.bind(0);
    }
    void send(const Bytes& d) { socket.sendTo(d.data(), d.size(), to); }
    std::size_t receive()
    {
        std::size_t length = 0;
        korr::platform::Ipv4Endpoint from;
        if (socket.receive(buffer, sizeof buffer, length, from, 2000) != korr::platform::ReceiveResult::Datagram)
            return 0;
        return length;
    }
    korr::platform::UdpSocket socket;
    korr::platform::Ipv4Endpoint to;
    std::uint8_t buffer[600];
};

// The simulator's Ethernet instance with a file behind stream kind 10.
struct Simulator
{
    Simulator()
    {
        folder = std::filesystem::temp_directory_path() / ("bench_sim_ethernet_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        {
            std::ofstream file(folder / "log.qls", std::ios::binary);
            file << std::string(kFileBytes, 'q');
        }
        EthernetEcuSimulator::Options options;
        options.beaconPort = 9; // discard; the beacon is not measured
        transportGuard.emplace([this, options]() -> std::unique_ptr<ISimDeviceTransport> {
            return std::make_unique<EthernetEcuSimulator>(sim, options);
        });
        vdf = makeDefinition(Options());
        sim.setup(korr::String("COM"), vdf.get());
        sim.setQlsPath(korr::String::fromUtf8((folder / "log.qls").string()));
        sim.start();
        auto* transport = dynamic_cast<EthernetEcuSimulator*>(sim.ethernetTransport());
        while (transport && transport->localPort() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        port = transport ? transport->localPort() : 0;
    }
    ~Simulator()
    {
        sim.stop();
        transportGuard.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::shared_ptr<vellora::Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Ethernet};
    std::optional<simhooks::TransportFactoryHook::Scope> transportGuard;
    std::uint16_t port = 0;
};

// A raw asio UDP echo server on its own thread.
struct EchoServer
{
    EchoServer() : socket(io, boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 0))
    {
        port = socket.local_endpoint().port();
        thread = std::thread([this] {
            std::uint8_t buffer[600];
            boost::asio::ip::udp::endpoint from;
            boost::system::error_code error;
            while (!stop.load()) {
                const std::size_t n = socket.receive_from(boost::asio::buffer(buffer), from, 0, error);
                if (error || stop.load())
                    break;
                socket.send_to(boost::asio::buffer(buffer, n), from, 0, error);
            }
        });
    }
    ~EchoServer()
    {
        stop.store(true);
        Client(port).send(Bytes{0});
        thread.join();
    }
    boost::asio::io_context io;
    boost::asio::ip::udp::socket socket;
    std::uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

double roundTripSeconds(std::uint16_t port, std::uint32_t& sequence)
{
    Client client(port);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
        client.send(datagram(0xFF, ++sequence, {0xE1, 0x00}));
        client.receive();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_UdpRoundTrips(benchmark::State& state)
{
    Simulator simulator;
    EchoServer echo;
    std::uint32_t sequence = 0;
    double simSeconds = 0;
    double echoSeconds = 0;
    for (auto _ : state) {
        simSeconds += roundTripSeconds(simulator.port, sequence);
        echoSeconds += roundTripSeconds(echo.port, sequence);
    }
    const double trips = double(kRoundTrips) * double(state.iterations());
    state.counters["round_trips_per_s"] = trips / simSeconds;
    state.counters["echo_round_trips_per_s"] = trips / echoSeconds;
    state.counters["ratio_to_echo"] = echoSeconds / simSeconds;
}
BENCHMARK(BM_UdpRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

Bytes le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

void BM_StreamReads(benchmark::State& state)
{
    Simulator simulator;
    Client client(simulator.port);
    std::uint32_t sequence = 0;
    const std::uint32_t chunks = kFileBytes / ethsim::kChunkBytes;
    double windowSeconds = 0;
    double chunkSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (std::uint32_t first = 0; first < chunks; first += 32) {
            Bytes payload{7, ethsim::kStreamQls};
            const Bytes index = le32(first);
            payload.insert(payload.end(), index.begin(), index.end());
            payload.push_back(32);
            payload.push_back(0);
            client.send(datagram(0x83, ++sequence, payload));
            for (int i = 0; i < 32; ++i)
                client.receive();
        }
        windowSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        for (std::uint32_t chunk = 0; chunk < chunks; ++chunk) {
            Bytes payload{1, ethsim::kStreamQls};
            const Bytes index = le32(chunk);
            payload.insert(payload.end(), index.begin(), index.end());
            client.send(datagram(0x83, ++sequence, payload));
            client.receive();
        }
        chunkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double bytes = double(kFileBytes) * double(state.iterations());
    state.counters["window_bytes_per_s"] = bytes / windowSeconds;
    state.counters["chunk_per_round_trip_bytes_per_s"] = bytes / chunkSeconds;
    state.counters["ratio_to_bound"] = chunkSeconds / windowSeconds;
}
BENCHMARK(BM_StreamReads)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return runBenchmarksWithWx(argc, argv); }
