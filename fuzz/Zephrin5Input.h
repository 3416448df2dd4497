// Fuzz inputs for the storage library: arbitrary bytes given a store header
// that agrees with their length and their tree, so that they reach the
// readers behind the header checks.
#pragma once

#include "platform/zephrin5/Store.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zephrin5fuzz {

inline void put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The input with a store header that agrees with its length and its tree;
// empty when the input is too short to hold a header.
inline std::vector<std::uint8_t> consistent(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    if (size < 128)
        return {};
    std::uint64_t treeOffset = 0;
    for (int i = 0; i < 8; ++i)
        treeOffset |= std::uint64_t(bytes[40 + i]) << (8 * i);
    treeOffset = 128 + treeOffset % (size - 127);
    put(bytes, 24, 128, 8);
    put(bytes, 32, treeOffset - 128, 8);
    put(bytes, 40, treeOffset, 8);
    put(bytes, 48, size - treeOffset, 8);
    put(bytes, 56, zephrin5::crc32(bytes.data() + treeOffset, size - treeOffset), 4);
    put(bytes, 124, zephrin5::crc32(bytes.data(), 124), 4);
    return bytes;
}

} // namespace zephrin5fuzz
