#include "ecu/comms/CommsThrottle.h"

#include <algorithm>

namespace vellora::comms {

bool CommsThrottle::onLoop(std::size_t doneCount, bool throttling)
{
    if (!throttling)
        return doneCount > kBacklog;
    if (doneCount > kBacklog) {
        level_.store(std::min(level_.load() + 2, kMaxLevel));
        countdown_.store(kQuietLoops);
        return true;
    }
    if (countdown_.load() > 0) {
        countdown_.fetch_sub(1);
    } else {
        level_.store(std::max(level_.load() - 1, 0));
        countdown_.store(kQuietLoops);
    }
    return false;
}

void CommsThrottle::reset()
{
    level_.store(0);
    countdown_.store(0);
}

} // namespace vellora::comms
