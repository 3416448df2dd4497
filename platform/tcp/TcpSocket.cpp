#include "platform/tcp/TcpSocket.h"

#include "platform/errors/WinError.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace korr::platform {
namespace {

std::uint32_t tcpWinsockError(int err)
{
    switch (err) {
    case EAGAIN:
        return WSAEWOULDBLOCK;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ENOTCONN:
        return WSAENOTCONN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EINVAL:
        return WSAEINVAL;
    default:
        return winErrorFromErrno(err);
    }
}

void setTcpError()
{
    setLastError(tcpWinsockError(errno));
}

sockaddr_in tcpAddress(const Ipv4Endpoint& e)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

bool tcpWaitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    do
        r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace

bool TcpSocket::open()
{
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    nonBlocking_ = false;
    receiveTimeoutMs_ = 0;
    if (fd_ < 0) {
        setTcpError();
        return false;
    }
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return true;
}

void TcpSocket::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool TcpSocket::connect(const Ipv4Endpoint& to)
{
    const sockaddr_in a = tcpAddress(to);
    int r;
    do
        r = ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        setTcpError();
        return false;
    }
    return true;
}

bool TcpSocket::connect(const Ipv4Endpoint& to, int timeoutMs)
{
    // The connect itself must not block; afterwards the descriptor blocks
    // again and send and receive keep from waiting by their flags.
    if (!setDescriptorNonBlocking(true))
        return false;
    nonBlocking_ = true;
    const sockaddr_in a = tcpAddress(to);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
        return setDescriptorNonBlocking(false);
    if (errno != EINPROGRESS && errno != EINTR) {
        setTcpError();
        return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    int r;
    do
        r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r == 0) {
        setLastError(WSAETIMEDOUT);
        return false;
    }
    if (r < 0) {
        setTcpError();
        return false;
    }
    int err = 0;
    socklen_t length = sizeof err;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &length) != 0) {
        setTcpError();
        return false;
    }
    if (err != 0) {
        setLastError(tcpWinsockError(err));
        return false;
    }
    return setDescriptorNonBlocking(false);
}

bool TcpSocket::setDescriptorNonBlocking(bool on)
{
    const int flags = ::fcntl(fd_, F_GETFL, 0);
    const int wanted = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    if (flags < 0 || ::fcntl(fd_, F_SETFL, wanted) != 0) {
        setTcpError();
        return false;
    }
    return true;
}

bool TcpSocket::setNonBlocking()
{
    if (fd_ < 0) {
        errno = EBADF;
        setTcpError();
        return false;
    }
    nonBlocking_ = true;
    return true;
}

long TcpSocket::send(const void* data, std::size_t size)
{
    ssize_t n;
    do
        n = ::send(fd_, data, size, MSG_NOSIGNAL | (nonBlocking_ ? MSG_DONTWAIT : 0));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        setTcpError();
        return -1;
    }
    return static_cast<long>(n);
}

long TcpSocket::receive(void* buffer, std::size_t size)
{
    ssize_t n;
    do
        n = ::recv(fd_, buffer, size, nonBlocking_ ? MSG_DONTWAIT : 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        setTcpError();
        return -1;
    }
    return static_cast<long>(n);
}

long TcpSocket::receiveWithin(void* buffer, std::size_t size, int timeoutMs)
{
    if (timeoutMs <= 0)
        return receive(buffer, size);
    if (timeoutMs != receiveTimeoutMs_) {
        const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
            setTcpError();
            return -1;
        }
        receiveTimeoutMs_ = timeoutMs;
    }
    const ssize_t n = ::recv(fd_, buffer, size, 0);
    if (n < 0) {
        // A signal counts as the end of the wait: the caller keeps its own
        // deadline.
        if (errno == EINTR)
            errno = EAGAIN;
        setTcpError();
        return -1;
    }
    return static_cast<long>(n);
}

bool TcpSocket::readable() const
{
    return fd_ >= 0 && tcpWaitReadable(fd_, 0);
}

bool TcpListener::listen(std::uint16_t port)
{
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        setTcpError();
        return false;
    }
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = tcpAddress(Ipv4Endpoint{0x7F000001, port});
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd_, 4) != 0) {
        setTcpError();
        close();
        return false;
    }
    return true;
}

std::uint16_t TcpListener::localPort() const
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    return ntohs(a.sin_port);
}

int TcpListener::accept(int timeoutMs)
{
    if (fd_ < 0 || !tcpWaitReadable(fd_, timeoutMs))
        return -1;
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        setTcpError();
    return client;
}

void TcpListener::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

long tcpWriteAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, p + done, size - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setTcpError();
            return -1;
        }
        done += std::size_t(n);
    }
    return long(done);
}

long tcpReadSome(int fd, void* buffer, std::size_t size, int timeoutMs)
{
    if (!tcpWaitReadable(fd, timeoutMs))
        return -1;
    ssize_t n;
    do
        n = ::recv(fd, buffer, size, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        setTcpError();
    return long(n);
}

bool tcpSetNoDelay(int fd)
{
    const int on = 1;
    if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        setTcpError();
        return false;
    }
    return true;
}

void tcpCloseDescriptor(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace korr::platform
