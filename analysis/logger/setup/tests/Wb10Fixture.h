/*
 * Helpers that build stores item by item, save them to disk and read values back in forms that are
 * easy to compare. A test starts at rootOf(), adds items below it and ends with saveStore(); the
 * readers work on any item, including those of a reopened file.
 */
#pragma once
// Tiny WB10 stores built in the tests: items with names and values, and
// references made the way fragments hold them (a reference and a tid-112
// child that names its number).
#include "analysis/logger/setup/Wb10Items.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumo::wb10test {

using Zephrin5::Item;

inline Item rootOf(Zephrin5::Session& session)
{
    return Item(ZP5_getRoot(session.handle()));
}

// An empty name writes no name value at all, which is how the tests make unnamed screens and
// loggers.
inline Item add(const Item& parent, std::uint16_t tid, const korr::String& name = {})
{
    Item item = parent.appendChild(tid);
    if (!name.empty())
        wb10::setName(item, name);
    return item;
}

// An output item as fragments offer them (vid 1040 = 1).
inline Item addOutput(const Item& parent, const korr::String& name)
{
    Item item = add(parent, wb10::kTidOutput, name);
    wb10::setU16(item, wb10::kVidOutputFlag, 1);
    return item;
}

// The same number goes into the link and into the child that names it, so the two must stay in
// step.
inline void addInput(const Item& from, std::uint16_t number, const Item& target)
{
    wb10::link(from, number, target);
    wb10::setU16(add(from, wb10::kTidReference), wb10::kVidReferenceNumber, number);
}

// Empty when the item lacks the value, so a test can tell a missing number from 0.
inline std::optional<std::uint32_t> uintOf(const Item& item, std::uint16_t vid)
{
    return wb10::readUInt(item, vid);
}

inline std::optional<double> doubleOf(const Item& item, std::uint16_t vid)
{
    return wb10::readDouble(item, vid);
}

inline korr::String itemName(const Item& item)
{
    return wb10::readName(item);
}

inline std::vector<korr::String> childNames(const Item& parent, std::uint16_t tid)
{
    std::vector<korr::String> names;
    for (Item child : Zephrin5::ItemChildren(parent, tid))
        names.push_back(itemName(child));
    return names;
}

// Throws instead of using a test assertion, so it also works in constructors and stops the test at
// once.
inline void saveStore(Zephrin5::Session& session, const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    if (session.save(Zephrin5::Location::path(path.u16string())) != ZP5_OK)
        throw std::runtime_error("fixture store not saved");
}

inline std::vector<std::uint16_t> recordTableOf(const Item& element)
{
    std::vector<std::uint16_t> table;
    const std::uint64_t size = ZP5_getValueSize(element.handle(), ZP5_VID_DATA);
    std::vector<std::uint8_t> bytes(size);
    ZP5_getValue(element.handle(), ZP5_VID_DATA, bytes.data(), size);
    // Entries are 16 bits with the low byte first: 0x10, 0x05 reads as 0x0510. Testing i + 1 skips
    // an odd last byte and handles an empty value.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        table.push_back(std::uint16_t(bytes[i] | bytes[i + 1] << 8));
    return table;
}

} // namespace lumo::wb10test
