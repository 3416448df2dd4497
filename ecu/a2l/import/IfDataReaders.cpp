#include "ecu/a2l/import/IfDataReaders.h"

#include "ecu/a2l/Error.h"
#include "ecu/a2l/String.h"

namespace A2L {
namespace {

// The integer an item holds, widened: (value, is it a 64-bit item); none for
// any other item.
struct WideInteger
{
    bool isSigned = false;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    int bits = 0;
};

std::optional<WideInteger> wideInteger(const Dynamic::Impl* item)
{
    if (!item)
        return std::nullopt;
    WideInteger w;
    if (const auto* v = item->as<Integer<int>>())
        w = {true, v->value, 0, 32};
    else if (const auto* v = item->as<Integer<unsigned int>>())
        w = {false, 0, v->value, 32};
    else if (const auto* v = item->as<Integer<long long>>())
        w = {true, v->value, 0, 64};
    else if (const auto* v = item->as<Integer<unsigned long long>>())
        w = {false, 0, v->value, 64};
    else if (const auto* v = item->as<Integer<short>>())
        w = {true, v->value, 0, 16};
    else if (const auto* v = item->as<Integer<unsigned short>>())
        w = {false, 0, v->value, 16};
    else if (const auto* v = item->as<Integer<signed char>>())
        w = {true, v->value, 0, 8};
    else if (const auto* v = item->as<Integer<unsigned char>>())
        w = {false, 0, v->value, 8};
    else
        return std::nullopt;
    return w;
}

// The value as an unsigned 64-bit number; bad_numeric_cast for a negative one.
std::uint64_t nonNegative(const WideInteger& w)
{
    if (!w.isSigned)
        return w.u;
    if (w.s < 0)
        throw bad_numeric_cast();
    return std::uint64_t(w.s);
}

} // namespace

const Dynamic::Impl* findItem(const DynamicBlock& block, std::string_view name)
{
    const auto& items = block.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto* id = items[i]->as<Identifier>();
        if (id && id->value() == name)
            return i + 1 < items.size() ? items[i + 1].get() : nullptr;
    }
    return nullptr;
}

const DynamicBlock* nextBlock(BlockIterator& iterator)
{
    if (!iterator.block)
        return nullptr;
    const auto& items = iterator.block->items;
    while (std::size_t(iterator.index + 1) < items.size()) {
        ++iterator.index;
        const auto* nested = items[std::size_t(iterator.index)]->as<DynamicBlock>();
        if (nested && nested->name.value() == iterator.tag)
            return nested;
    }
    return nullptr;
}

std::optional<std::string> itemText(const Dynamic::Impl* item)
{
    if (!item)
        return std::nullopt;
    if (const auto* s = item->as<String>())
        return std::string(s->value());
    if (const auto* id = item->as<Identifier>())
        return std::string(id->value());
    return std::nullopt;
}

bool itemU8(const Dynamic::Impl* item, std::uint8_t& out)
{
    const auto w = wideInteger(item);
    if (!w)
        return false;
    if (w->bits <= 16) {
        out = std::uint8_t(w->isSigned ? std::uint64_t(w->s) : w->u);
        return true;
    }
    const std::uint64_t v = nonNegative(*w);
    if (v > 0xFF)
        throw bad_numeric_cast();
    out = std::uint8_t(v);
    return true;
}

bool itemU16(const Dynamic::Impl* item, std::uint16_t& out)
{
    const auto w = wideInteger(item);
    if (!w)
        return false;
    if (w->bits <= 16) {
        out = std::uint16_t(w->isSigned ? std::uint64_t(w->s) : w->u);
        return true;
    }
    const std::uint64_t v = nonNegative(*w);
    if (v > 0xFFFF)
        throw bad_numeric_cast();
    out = std::uint16_t(v);
    return true;
}

bool itemU32(const Dynamic::Impl* item, std::uint32_t& out)
{
    const auto w = wideInteger(item);
    if (!w)
        return false;
    if (w->bits <= 32) {
        out = std::uint32_t(w->isSigned ? std::uint64_t(w->s) : w->u);
        return true;
    }
    const std::uint64_t v = w->isSigned ? std::uint64_t(w->s) : w->u;
    if (v >> 32)
        throw bad_numeric_cast();
    out = std::uint32_t(v);
    return true;
}

bool itemI32(const Dynamic::Impl* item, std::int32_t& out)
{
    const auto w = wideInteger(item);
    if (!w)
        return false;
    if (w->bits <= 32) {
        out = std::int32_t(w->isSigned ? std::uint64_t(w->s) : w->u);
        return true;
    }
    if (w->isSigned ? (w->s < INT32_MIN || w->s > INT32_MAX) : w->u > std::uint64_t(INT32_MAX))
        throw bad_numeric_cast();
    out = std::int32_t(w->isSigned ? w->s : std::int64_t(w->u));
    return true;
}

std::optional<std::uint32_t> readU32(const DynamicBlock& block, std::string_view name)
{
    std::uint32_t v = 0;
    if (itemU32(findItem(block, name), v))
        return v;
    return std::nullopt;
}

std::optional<std::uint8_t> readU8(const DynamicBlock& block, std::string_view name)
{
    std::uint8_t v = 0;
    if (itemU8(findItem(block, name), v))
        return v;
    return std::nullopt;
}

std::optional<std::string> readText(const DynamicBlock& block, std::string_view name)
{
    return itemText(findItem(block, name));
}

std::optional<std::uint32_t> readChoice(const DynamicBlock& block, std::string_view name,
                                        ChoiceTable table)
{
    const auto word = itemText(findItem(block, name));
    if (!word)
        return std::nullopt;
    for (const auto& [text, value] : table)
        if (*word == text)
            return value;
    return std::nullopt;
}

} // namespace A2L
