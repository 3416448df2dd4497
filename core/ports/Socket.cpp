#include "core/ports/Socket.h"

#include "core/ports/SocketPollSet.h"
#include "platform/errors/WinError.h"

namespace korr {

namespace {

SocketResult result(long value)
{
    return {static_cast<int>(value), value < 0 ? static_cast<int>(platform::lastError()) : 0};
}

} // namespace

Socket::~Socket()
{
    close();
    if (pollSet_)
        pollSet_->remove(this);
}

SocketResult Socket::openUdp()
{
    close();
    const int handle = platform::udpSocketCreate();
    if (handle == platform::kInvalidSocket)
        return {-1, static_cast<int>(platform::lastError())};
    handle_ = handle;
    if (pollSet_)
        pollSet_->add(this);
    return {0, 0};
}

void Socket::attach(int handle)
{
    // Closing the handle it already holds would keep a closed descriptor
    // (whose number the system may give to the next file opened).
    if (handle != handle_)
        close();
    handle_ = handle;
    if (pollSet_ && handle_ != platform::kInvalidSocket)
        pollSet_->add(this);
}

void Socket::close()
{
    if (handle_ == platform::kInvalidSocket)
        return;
    if (pollSet_)
        pollSet_->remove(this);
    platform::socketClose(handle_);
    handle_ = platform::kInvalidSocket;
}

SocketResult Socket::bind(unsigned short port)
{
    return result(platform::socketBind(handle_, port));
}

SocketResult Socket::receive(char* buffer, int size)
{
    flags_ &= ~(kReadable | kPolled);
    if (size < 0)
        size = 0;
    return result(
        platform::socketReceiveFrom(handle_, buffer, static_cast<std::size_t>(size), sender_));
}

SocketResult Socket::sendTo(const char* data, int length, const platform::SocketAddressIn* to)
{
    if (!to || length < 0) {
        platform::setLastError(platform::WSAEINVAL); // WSAEFAULT on Windows
        return {-1, static_cast<int>(platform::WSAEINVAL)};
    }
    return result(platform::socketSendTo(handle_, data, static_cast<std::size_t>(length), *to));
}

bool Socket::drain()
{
    if (!pollSet_)
        return false;
    bool answer = pollSet_->poll(0);
    if (!wasPolled())
        answer = pollSet_->poll(0);
    char scratch[1024];
    while (isReadable()) {
        receive(scratch, sizeof scratch);
        answer = pollSet_->poll(0);
    }
    return answer;
}

} // namespace korr
