#pragma once
// vellora::ZEthernetAsync: one connection to an Ethernet ECU: the UDP socket
// (bound to an ephemeral local port), its worker thread, the lists of
// received and spare datagram buffers and the link state.
//
// The worker thread only completes receives and sends and moves buffers
// between the lists under the connection's mutex; it keeps only datagrams
// whose sender is the remote endpoint. Everything else (sends, hellos,
// taking datagrams and the reception rules) runs on the thread that uses the
// port (the comms engine's thread).
//
// The socket work is done with Boost.Asio, kept inside the .cpp file. The
// waits for datagrams and the connection's age run on its clock.
#include "ecu/commsapi/EcuError.h"
#include "ecu/ethernet/ZEthernetClock.h"
#include "ecu/ethernet/ZEthernetLink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellora {

class ZEthernetPort;

class ZEthernetAsync
{
public:
    static constexpr unsigned kSendWaitMs = 5000;
    static constexpr int kHelloAttempts = 64;
    static constexpr unsigned kHelloWaitMs = 30;
    static constexpr int kSocketReceiveBuffer = 8192000;

    // Opens, binds and resolves, then starts the worker thread. Raises
    // korr::Exception ("Unable to resolve ECU host", socket errors).
    // `owner` receives the monitor reports and, like `clock`, outlives the
    // connection.
    ZEthernetAsync(const std::string& host, const std::string& port, ZEthernetPort& owner,
                   ZEthernetClock& clock = ZEthernetClock::system());
    // Stops the connection.
    ~ZEthernetAsync();
    ZEthernetAsync(const ZEthernetAsync&) = delete;
    ZEthernetAsync& operator=(const ZEthernetAsync&) = delete;

    // Clears the running flag, closes the socket, stops the event loop and
    // joins the worker thread. Safe to call twice.
    void stop();

    std::uint16_t localPort() const;
    bool socketOpen() const;
    // Milliseconds of its clock since the connection was created.
    std::uint64_t elapsedMs() const;

    // Sends one datagram (the header and the payload); waits at most 5 s for
    // the send to complete. 0, or 18 when it failed.
    EcuError send(const std::uint8_t* header, const std::uint8_t* payload, std::size_t size);
    // Sends the hello with the current sequence number and waits for its
    // acknowledgement (64 attempts).
    void hello();
    // Moves the sequence number on by 1000 and sends a hello.
    void resynchronise();

    // The next received datagram into `datagram` (the previous contents go
    // to the spare list); waits up to `waitMs` when none is there. False when
    // none came.
    bool takeDatagram(std::vector<std::uint8_t>& datagram, unsigned waitMs);
    // The datagrams received and not taken yet.
    std::size_t waitingDatagrams() const;
    // Hands a taken buffer back for reuse.
    void recycle(std::vector<std::uint8_t>&& datagram);
    // Moves every received datagram to the spare list and empties the
    // receive byte buffer.
    void purge();

    // Applies the reception rules to one taken datagram.
    void process(const std::vector<std::uint8_t>& datagram);

    zethernet::ZEthernetLink& link() { return link_; }
    std::vector<std::uint8_t>& receiveBytes() { return receiveBytes_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ZEthernetPort& owner_;
    ZEthernetClock& clock_;
    zethernet::ZEthernetLink link_;
    std::vector<std::uint8_t> receiveBytes_;
    std::vector<std::uint8_t> outgoing_;
    std::uint64_t createdMs_ = 0;
};

} // namespace vellora
