#pragma once
// The sockets one port waits on together: a poll marks each member readable
// or not, and polled. A failed poll counts as nothing readable after a 10 ms
// pause, so a caller that polls in a loop does not spin. Used on the thread
// of the port that owns it.
#include "platform/hooks/GlobalHook.h"
#include "platform/udp/UdpSocket.h"

#include <functional>
#include <vector>

namespace korr {

class Socket;

class SocketPollSet
{
public:
    static constexpr short kReadEvents = platform::kPollReadNormal | platform::kPollReadBand;
    static constexpr int kFailurePauseMs = 10;

    SocketPollSet() = default;
    SocketPollSet(const SocketPollSet&) = delete;
    SocketPollSet& operator=(const SocketPollSet&) = delete;

    // Waits up to timeoutMs; true when the system reported any socket ready.
    bool poll(int timeoutMs);
    // Adds the socket unless it is a member already.
    void add(Socket* socket);
    // Removes every occurrence of the socket.
    void remove(Socket* socket);
    bool contains(const Socket* socket) const;
    const std::vector<Socket*>& sockets() const { return sockets_; }

    // Tests only: a guard of the hook replaces the pause after a failed poll
    // (null: the real sleep).
    struct FailurePauseTag;
    using FailurePauseHook = GlobalHook<FailurePauseTag, void(int ms)>;

private:
    std::vector<Socket*> sockets_;
    std::vector<platform::SocketPollEntry> pollArray_;
};

} // namespace korr
