// Reports of a pot box come from the device: any bytes read as a report
// whose data lies inside them, and encoder bytes give at most one change per
// encoder.
#include "core/ports/ZSBDevice.h"
#include "core/ports/ZSBRotaryEncoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::ZSBReport r = korr::parseZSBReport(data, size);
    if (r.size > 0 && (r.data < data || r.data + r.size > data + size))
        __builtin_trap();
    if (r.kind == korr::ZSBReport::Encoders) {
        const std::vector<std::uint8_t> previous(data, data + size / 2);
        const auto changes = korr::ZSBRotaryEncoder::changes(previous, r.data, r.size, 1);
        if (changes.size() > r.size)
            __builtin_trap();
        for (const auto& c : changes)
            if (c.delta < -63 || c.delta > 63 || c.encoder < 0 ||
                static_cast<std::size_t>(c.encoder) >= r.size)
                __builtin_trap();
    }
    return 0;
}
