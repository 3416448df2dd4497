#include "platform/zephrin5/Store.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

TEST(Zephrin5Crc32, KnownValuesAndContinuation)
{
    std::vector<std::uint8_t> all(256);
    std::iota(all.begin(), all.end(), std::uint8_t(0));
    const std::string check = "123456789";
    const struct
    {
        const void* data;
        std::size_t size;
        std::uint32_t initial;
        std::uint32_t crc;
    } cases[] = {
        {nullptr, 0, 0, 0},
        {nullptr, 0, 0x12345678, 0x12345678}, // no bytes: the running value
        {"a", 1, 0, 0xE8B7BE43},
        {check.data(), check.size(), 0, 0xCBF43926}, // the check value of CRC-32
        {all.data(), all.size(), 0, 0x29058C73},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zephrin5::crc32(c.data, c.size, c.initial), c.crc) << c.size;
    EXPECT_EQ(zephrin5::crc32(check.data() + 4, 5, zephrin5::crc32(check.data(), 4)), 0xCBF43926u);
}
