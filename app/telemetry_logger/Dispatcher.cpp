/*
 * Offers a frame to the subscribed listeners in turn, passing pointers into the frame's own bytes,
 * so a listener must copy what it wants to keep after the call.
 */
#include "app/telemetry_logger/Dispatcher.h"

#include <algorithm>

namespace korr::sdlm {

void Dispatcher::subscribe(const vellora::DataListener& listener)
{
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Dispatcher::unsubscribe(const vellora::DataListener& listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void Dispatcher::dispatch(const Frame& frame) const
{
    const std::uint64_t length = frame.bytes.size();
    // Milliseconds to microseconds; a stop-watch reading never comes near
    // the end of 64 bits.
    const std::uint64_t time = frame.timestamp * 1000u;
    for (const vellora::DataListener& listener : listeners_) {
        if (!listener.callback.isSet())
            continue;
        // Skips the header byte, in 64 bits so that the largest 32-bit address cannot wrap to 0.
        // In a 6-byte frame, size 2 at address 3 gives 4 + 2 = 6 and is called; at address 4 it
        // gives 7 and is skipped.
        const std::uint64_t first = std::uint64_t(listener.address) + 1;
        if (first >= length || first + listener.size > length)
            continue;
        vellora::DataListenerRecord record;
        record.serial = listener.serial;
        record.address = listener.address;
        record.size = listener.size;
        record.page = listener.page;
        record.data = frame.bytes.data() + first;
        // The low 32 bits of the time go first, then the high 32.
        listener.callback.function(listener.callback.object, record, std::uint32_t(time),
                                   std::uint32_t(time >> 32));
    }
}

} // namespace korr::sdlm
