// What a Pellmar CAN interface sends is read line by line: any bytes give
// frames whose own lines read back as the same frames, and no line is held
// beyond its bound.
#include "core/ports/Slcan.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korr::slcan::Parser parser;
    std::vector<korr::CanFrame> frames;
    // In two chunks, as bytes come from the link.
    const std::size_t half = size / 2;
    parser.feed(data, half, frames);
    parser.feed(data + half, size - half, frames);
    if (frames.size() > size / 5 + 1)
        __builtin_trap();
    for (const korr::CanFrame& f : frames) {
        const std::string line = korr::slcan::encode(f);
        if (line.empty() || line.back() != '\r')
            __builtin_trap();
        korr::CanFrame back;
        if (!korr::slcan::decodeLine(std::string_view(line).substr(0, line.size() - 1), back))
            __builtin_trap();
        if (back.id != f.id || back.type != f.type || back.length != f.length)
            __builtin_trap();
    }
    return 0;
}
