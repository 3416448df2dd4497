/*
 * Fills a buffer by repeated getrandom calls until no bytes are left.
 */
#include "platform/random/Random.h"

#include "platform/errors/WinError.h"

#include <cerrno>
#include <sys/random.h>

namespace korr::platform {

bool randomBytes(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t n = getrandom(out, size, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setLastErrorFromErrno();
            return false;
        }
        // One call may deliver fewer bytes than asked, so the next continues where it stopped.
        out += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace korr::platform
