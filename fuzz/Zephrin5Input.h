// Fuzz inputs for the storage library: arbitrary bytes given a store header
// that agrees with their length and their tree, so that they reach the
// readers behind the header checks.
#pragma once

#include "platform/zephrin5/Store.h"
#include "platform/zephrin5/Zephrin5.h"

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

// The input read byte by byte; past its end every byte reads as 0.
class CommandInput
{
public:
    CommandInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A byte below `count` picks an id of the table; others are the low
    // byte of an id whose high byte follows.
    std::uint16_t id(const std::uint16_t* table, std::size_t count)
    {
        const std::uint8_t b = byte();
        return b < count ? table[b] : std::uint16_t(b | (byte() << 8));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Builds a tree from the input read as up to 512 commands:
//   0 tid          append a child and enter it
//   1 vid len data set a value (len up to 24 bytes)
//   2              leave to the parent
//   3 ...          `third(in, current, lastEntered)`, which gives the item
//                  to go on from
//   4 vid text     set a UTF-16 text of up to 8 units
template <std::size_t TidCount, std::size_t VidCount, class Third>
void buildFromCommands(ZP5_Session* session, CommandInput& in,
                       const std::uint16_t (&tids)[TidCount], const std::uint16_t (&vids)[VidCount],
                       Third third)
{
    ZP5_Item* current = ZP5_getRoot(session);
    ZP5_Item* last = current;
    for (int steps = 0; steps < 512 && !in.empty(); ++steps) {
        switch (in.byte() % 5) {
        case 0: {
            const std::uint16_t tid = in.id(tids, TidCount);
            if (tid != 0 && ZP5_appendItems(current, tid, 1) == ZP5_OK)
                if (ZP5_Item* child = ZP5_getItem(current, tid, ZP5_INDEX_LAST))
                    current = last = child;
            break;
        }
        case 1: {
            const std::uint16_t vid = in.id(vids, VidCount);
            std::uint8_t bytes[24] = {};
            const std::uint8_t length = in.byte() % 25;
            for (std::uint8_t i = 0; i < length; ++i)
                bytes[i] = in.byte();
            if (vid != 0 && length != 0)
                ZP5_setValue(current, vid, bytes, length);
            break;
        }
        case 2:
            if (ZP5_Item* parent = ZP5_getParent(current))
                current = parent;
            break;
        case 3:
            current = third(in, current, last);
            break;
        default: {
            const std::uint16_t vid = in.id(vids, VidCount);
            char16_t text[9] = {};
            const std::uint8_t length = in.byte() % 9;
            for (std::uint8_t i = 0; i < length; ++i)
                text[i] = char16_t(in.byte() | (in.byte() << 8));
            if (vid != 0)
                ZP5_setUtf16(current, vid, text);
            break;
        }
        }
    }
}

} // namespace zephrin5fuzz
