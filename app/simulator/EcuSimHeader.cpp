/*
 * Builds the 21-byte identity block for both simulators by starting from zeros and placing text
 * and numbers at fixed offsets, so whatever a builder does not set stays zero.
 */
#include "app/simulator/EcuSimHeader.h"

#include <algorithm>

namespace txcore {
namespace {

// The text's UTF-8 bytes cut to the field; a character that does not fit
// whole is left out with all after it (the field keeps zeros there).
void putText(EcuSimHeaderBlock& block, std::size_t at, std::size_t width, const std::string& text)
{
    std::size_t size = std::min(width, text.size());
    // text[size] is the first byte left out; while it is a UTF-8 continuation byte the cut moves
    // back. Seven ASCII letters and a two-byte character in a width of 8 keep the seven letters.
    if (size < text.size())
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
            --size;
    std::copy_n(text.begin(), size, block.begin() + std::ptrdiff_t(at));
}

void put16(EcuSimHeaderBlock& block, std::size_t at, std::int64_t value)
{
    // Low byte first, and only 16 bits are kept: 8192 is stored as 00 20.
    block[at] = std::uint8_t(value);
    block[at + 1] = std::uint8_t(std::uint64_t(value) >> 8);
}

} // namespace

int blockSizeCodeFor(const korr::String& text)
{
    static const std::pair<const char*, int> choices[] = {
        {"default", 256}, {"64", 2}, {"128", 1}, {"256", 0}, {"512", 3}};
    for (const auto& [choice, code] : choices)
        if (text == korr::String(choice))
            return code;
    return 256;
}

EcuSimHeaderBlock ecuSimHeaderBlock(const std::string& name, const std::string& version,
                                    const EcuSimHeaderSettings& settings)
{
    EcuSimHeaderBlock block{};
    putText(block, 0, 8, name);
    putText(block, 8, 5, version);
    put16(block, 13, settings.eepromSize);
    put16(block, 16, settings.romChecksum);
    // The cast keeps the low byte, so "default" (256) is stored as 0, the same as "256".
    block[18] = std::uint8_t(blockSizeCodeFor(settings.blockSizeChoice));
    block[19] = std::uint8_t(settings.romSecurity);
    block[20] = std::uint8_t(0x90 | (settings.blockSizeValid ? 0x04 : 0) |
                             (settings.crc16 ? 0x02 : 0) | (settings.fastCal ? 0x01 : 0));
    return block;
}

EcuSimHeaderBlock ethernetSimHeaderBlock(const std::string& name, const std::string& version,
                                         const char* blockSizeOverride)
{
    EcuSimHeaderBlock block{};
    putText(block, 0, 8, name);
    putText(block, 8, 5, version);
    put16(block, 13, 8192);
    // An override that is no known choice also ends as 0, since 256 loses its high byte.
    block[18] = blockSizeOverride
                    ? std::uint8_t(blockSizeCodeFor(korr::String::fromUtf8(blockSizeOverride)))
                    : 0;
    block[20] = 0x94;
    return block;
}

} // namespace txcore
