/*
 * Checks the CRC against known values, and that it can be taken in pieces by handing the result of
 * one piece in as the initial value of the next.
 */
#include "core/foundation/base/Crc16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::uint16_t crcOf(const std::string& text, std::uint16_t initial = 0xFFFF)
{
    return korr::crc16CcittFalse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                 initial);
}

} // namespace

TEST(Crc16CcittFalse, KnownValuesAndContinuation)
{
    const struct
    {
        // A std::string carries its own length, so the case of a single zero byte is one byte
        // long, not empty.
        std::string bytes;
        std::uint16_t initial;
        std::uint16_t crc;
    } cases[] = {
        {"", 0xFFFF, 0xFFFF},
        {std::string(1, '\0'), 0xFFFF, 0xE1F0},
        {"A", 0xFFFF, 0xB915},
        {"abc", 0xFFFF, 0x514A},
        {"123456789", 0xFFFF, 0x29B1}, // the check value of CRC-16/CCITT-FALSE
        {"\xFF\xFF\xFF\xFF", 0xFFFF, 0x1D0F},
        {"123456789", 0x0000, 0x31C3}, // from 0: CRC-16/XMODEM
    };
    for (const auto& c : cases)
        EXPECT_EQ(crcOf(c.bytes, c.initial), c.crc) << c.bytes;
    // A running value continues over the next bytes.
    EXPECT_EQ(crcOf("56789", crcOf("1234")), 0x29B1);
    // With length zero a null pointer is accepted, and the default initial value comes back
    // unchanged.
    EXPECT_EQ(korr::crc16CcittFalse(nullptr, 0), 0xFFFF);
}
