#include "ecu/ethernet/ZEthernetClock.h"

#include <chrono>

namespace vellora {
namespace {

class SteadyClock : public ZEthernetClock
{
public:
    std::uint64_t nowMs() override
    {
        return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
    }
    bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                 unsigned ms, const std::function<bool()>& ready) override
    {
        return condition.wait_for(lock, std::chrono::milliseconds(ms), ready);
    }
};

} // namespace

ZEthernetClock& ZEthernetClock::system()
{
    static SteadyClock clock;
    return clock;
}

} // namespace vellora
