#include "core/ports/SocketPollSet.h"

#include "core/ports/Socket.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korr {

namespace {

void pauseAfterFailure(int ms)
{
    const SocketPollSet::FailurePauseHook::Value pause = SocketPollSet::FailurePauseHook::get();
    if (pause)
        pause(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

bool SocketPollSet::poll(int timeoutMs)
{
    pollArray_.clear();
    pollArray_.reserve(sockets_.size());
    for (const Socket* s : sockets_)
        pollArray_.push_back({s->handle_, kReadEvents, 0});
    const int count = platform::socketPoll(pollArray_.empty() ? nullptr : pollArray_.data(),
                                           pollArray_.size(), timeoutMs);
    if (count < 0) {
        // A failed wait must not make a polling loop spin.
        pauseAfterFailure(kFailurePauseMs);
        for (auto& entry : pollArray_)
            entry.returnedEvents = 0;
    }
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        Socket* s = sockets_[i];
        if (pollArray_[i].returnedEvents & kReadEvents)
            s->flags_ |= Socket::kReadable;
        else
            s->flags_ &= ~Socket::kReadable;
        s->flags_ |= Socket::kPolled;
    }
    return count > 0;
}

void SocketPollSet::add(Socket* socket)
{
    if (socket && !contains(socket))
        sockets_.push_back(socket);
}

void SocketPollSet::remove(Socket* socket)
{
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
}

bool SocketPollSet::contains(const Socket* socket) const
{
    return std::find(sockets_.begin(), sockets_.end(), socket) != sockets_.end();
}

} // namespace korr
