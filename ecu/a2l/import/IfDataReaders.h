#pragma once
// Typed values out of generic IF_DATA content (A2L::DynamicBlock): a tag is an
// identifier item, its value the item right after it.
//
// Integer conversions: an item holding a 32-bit integer gives its 32 bits to
// a 32-bit target; a 64-bit integer must have its upper 32 bits zero (so a
// negative one never fits an unsigned target); an 8-bit target takes 0 to 255
// and a 16-bit one 0 to 65535; 8- and 16-bit items are taken as they are. A
// number that does not fit raises A2L::bad_numeric_cast. A string,
// identifier, floating-point or block item is no number: the operation gives
// nothing and leaves its target alone.
//
// Texts: a string or identifier item gives its text (UTF-8 as in the file).
// Words: the text of an identifier or string item compared byte for byte
// with a table. Pure functions over a loaded document; single-threaded.
#include "ecu/a2l/DynamicBlock.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace A2L {

// The item after the first identifier item equal to `name`; null when there
// is none or the name is the block's last item.
const Dynamic::Impl* findItem(const DynamicBlock& block, std::string_view name);

// Walks the nested blocks of one name in item order.
struct BlockIterator
{
    const DynamicBlock* block = nullptr;
    int index = -1;
    std::string_view tag;
};
// Moves to the next nested block named like the iterator's tag and returns
// it; null at the end.
const DynamicBlock* nextBlock(BlockIterator& iterator);

std::optional<std::string> itemText(const Dynamic::Impl* item);
// Each false (target unchanged) for an item that holds no integer.
bool itemU8(const Dynamic::Impl* item, std::uint8_t& out);
bool itemU16(const Dynamic::Impl* item, std::uint16_t& out);
bool itemU32(const Dynamic::Impl* item, std::uint32_t& out);
bool itemI32(const Dynamic::Impl* item, std::int32_t& out);

// Present when the tag's value converts, absent otherwise.
std::optional<std::uint32_t> readU32(const DynamicBlock& block, std::string_view name);
std::optional<std::uint8_t> readU8(const DynamicBlock& block, std::string_view name);
std::optional<std::string> readText(const DynamicBlock& block, std::string_view name);

using ChoiceTable = std::initializer_list<std::pair<std::string_view, std::uint32_t>>;
// The table's value of the word after the tag; none when the tag, its value
// or the word is missing.
std::optional<std::uint32_t> readChoice(const DynamicBlock& block, std::string_view name,
                                        ChoiceTable table);

} // namespace A2L
