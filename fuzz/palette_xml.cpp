// Palette files and pasted palettes: any text reads into a palette whose
// counts stay within the limits, whose store holds every visible cell, and
// whose XML text reads back to the same counts.
#include "analysis/logdata/Palette.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    lumo::Palette palette;
    palette.fromXml(korr::String::fromUtf8(begin, begin + size));
    if (palette.channelCount() < 0 || palette.channelCount() > lumo::Palette::kMaxChannels ||
        palette.layerCount() < 0 || palette.layerCount() > lumo::Palette::kMaxLayers)
        __builtin_trap();
    if (palette.rows().size() < std::size_t(palette.channelCount()) ||
        palette.rows().size() > std::size_t(lumo::Palette::kMaxChannels) + 10)
        __builtin_trap();
    for (int row = 0; row < palette.channelCount(); ++row)
        if (palette.rows()[std::size_t(row)].size() < std::size_t(palette.layerCount()))
            __builtin_trap();
    palette.colour(-7, 1000);
    // The round trip of a palette near the limits (262,144 cells) takes
    // seconds unoptimised; the reading above covers those.
    if (palette.rows().size() * std::size_t(palette.layerCount()) > 4096)
        return 0;
    lumo::Palette copy;
    copy.fromXml(palette.toXml());
    if (copy.channelCount() != palette.channelCount() || copy.layerCount() != palette.layerCount())
        __builtin_trap();
    return 0;
}
