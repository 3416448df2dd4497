#pragma once
// Stands in for the Winsock stream calls (socket, connect, ioctlsocket with
// FIONBIO, send, recv, select): one IPv4 TCP client socket. connect blocks
// for as long as the system takes, or at most the time given (the socket is
// then left non-blocking); after setNonBlocking, send and receive never
// wait. Failures set the thread's last error to the Winsock code
// (WSAEWOULDBLOCK when nothing can be read or written just now,
// WSAECONNREFUSED, ...). One thread at a time.
#include "platform/udp/UdpSocket.h"

#include <cstddef>
#include <cstdint>

namespace korr::platform {

class TcpSocket
{
public:
    TcpSocket() = default;
    ~TcpSocket() { close(); }
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // A new stream socket with SO_REUSEADDR set; false when none can be made.
    bool open();
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool connect(const Ipv4Endpoint& to);
    // Gives up after timeoutMs with WSAETIMEDOUT; the socket is non-blocking
    // afterwards.
    bool connect(const Ipv4Endpoint& to, int timeoutMs);
    bool setNonBlocking();

    // The bytes sent, or -1.
    long send(const void* data, std::size_t size);
    // The bytes read (0 when the peer closed the stream), or -1.
    long receive(void* buffer, std::size_t size);
    // As receive, but the read itself waits up to timeoutMs for bytes, also
    // after setNonBlocking (the socket's receive time-out): one call to the
    // system where a wait and a read make two. Nothing else ends the wait;
    // -1 with WSAEWOULDBLOCK when nothing came. The time-out is kept by the
    // system's clock ticks, so it may run a few milliseconds long.
    long receiveWithin(void* buffer, std::size_t size, int timeoutMs);
    // Whether a read would not wait (data waiting, or the stream closed).
    bool readable() const;
    // The descriptor, for waits on several objects (platform/event); -1
    // when closed.
    int descriptor() const { return fd_; }

private:
    // Sets or clears O_NONBLOCK on the descriptor.
    bool setDescriptorNonBlocking(bool on);

    // After a connect the descriptor blocks (so that receiveWithin can wait
    // in the read); `nonBlocking_` makes send and receive pass MSG_DONTWAIT.
    int fd_ = -1;
    bool nonBlocking_ = false;
    // The receive time-out set on the descriptor (0: none).
    int receiveTimeoutMs_ = 0;
};

// A listening socket on the loopback address, for tests and local peers:
// accepts one client at a time. Blocking.
class TcpListener
{
public:
    TcpListener() = default;
    ~TcpListener() { close(); }
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on 127.0.0.1 and `port` (0: one the system picks).
    bool listen(std::uint16_t port);
    std::uint16_t localPort() const;
    // The descriptor of the next client, or -1 when none came within the wait.
    int accept(int timeoutMs);
    void close();

private:
    int fd_ = -1;
};

// Plain blocking writes and reads on an accepted descriptor (the peer side in
// tests): the bytes moved, or -1.
long tcpWriteAll(int fd, const void* data, std::size_t size);
long tcpReadSome(int fd, void* buffer, std::size_t size, int timeoutMs);
void tcpCloseDescriptor(int fd);
// Sends small writes at once instead of gathering them (TCP_NODELAY): a peer
// that answers in several writes is not held up by delayed acknowledgements.
bool tcpSetNoDelay(int fd);

} // namespace korr::platform
