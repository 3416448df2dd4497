/*
 * Holds a calibration in memory: bytes and a state for each of them from a base address on, plus
 * separate stores for log map cells, targets and region blocks. Addressed reads and writes pass
 * through inside() and are refused whole if any part lies outside, while poke() and peek() go
 * straight to the bytes. Writes of bytes or blocks advance changes_; the log map setters do not.
 */
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <algorithm>
#include <cstring>

namespace vellora::test {

MemoryCalibration::MemoryCalibration(std::uint32_t base, std::uint32_t size, Vdf* vdf)
    : base_(base), bytes_(size, 0), states_(size, 0), vdf_(vdf)
{}

bool MemoryCalibration::inside(const EcuDataRef& ref) const
{
    // Added in 64 bits: address 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and seem
    // to fit.
    return ref.hasAddress() && ref.address >= base_ &&
           std::uint64_t(ref.address) + ref.size <= std::uint64_t(base_) + bytes_.size();
}

bool MemoryCalibration::readBytes(const EcuDataRef& ref, std::uint8_t* data,
                                  std::uint8_t* states) const
{
    if (!inside(ref))
        return false;
    std::memcpy(data, bytes_.data() + (ref.address - base_), ref.size);
    if (states)
        std::memcpy(states, states_.data() + (ref.address - base_), ref.size);
    return true;
}

std::uint32_t MemoryCalibration::wholeReadSize(const EcuDataRef& ref) const
{
    if (!ref.hasAddress() || ref.address < base_ ||
        std::uint64_t(ref.address) >= std::uint64_t(base_) + bytes_.size())
        return 0;
    // Cuts the size at the end of the memory: with 0x10000 bytes from base 0, a request for 0x20
    // at 0xFFF0 gives 0x10.
    const std::uint64_t left = std::uint64_t(base_) + bytes_.size() - ref.address;
    return std::uint32_t(std::min<std::uint64_t>(left, ref.size));
}

bool MemoryCalibration::writeBytes(const EcuDataRef& ref, const std::uint8_t* data,
                                   std::uint8_t state, std::uint8_t)
{
    if (!inside(ref))
        return false;
    std::memcpy(bytes_.data() + (ref.address - base_), data, ref.size);
    std::memset(states_.data() + (ref.address - base_), state, ref.size);
    lastState = state;
    ++changes_;
    return true;
}

bool MemoryCalibration::logMapCell(const LogMap& logMap, int row, int column, float& value,
                                   float& weight, std::uint8_t* state) const
{
    // Cells are keyed by the address of the LogMap, so it must stay in place while they are used.
    // An unknown cell leaves the outputs untouched.
    auto it = cells_.find({&logMap, row, column});
    if (it == cells_.end())
        return false;
    value = it->second.value;
    weight = it->second.weight;
    if (state)
        *state = it->second.state;
    return true;
}

bool MemoryCalibration::setLogMapCell(const LogMap& logMap, int row, int column, float value,
                                      float weight, std::uint8_t state)
{
    Cell& cell = cells_[{&logMap, row, column}];
    cell.value = value;
    cell.weight = weight;
    // kTransferState stores value and weight but keeps the state the cell had.
    if (state != kTransferState)
        cell.state = state;
    return true;
}

bool MemoryCalibration::getLogMapTarget(const LogMap& logMap, int row, int column, Var& value)
{
    auto it = targets_.find({&logMap, row, column});
    if (it == targets_.end())
        return false;
    value = it->second;
    return true;
}

bool MemoryCalibration::setLogMapTarget(const LogMap& logMap, int row, int column, const Var& value)
{
    targets_[{&logMap, row, column}] = value;
    return true;
}

void MemoryCalibration::setRegionBlocks(std::vector<std::size_t> sizes)
{
    // Replaces the earlier blocks, contents included, with zero-filled ones.
    blocks_.clear();
    for (std::size_t size : sizes)
        blocks_.emplace_back(size, 0);
}

std::size_t MemoryCalibration::regionBlockSize(int index) const
{
    return index >= 0 && std::size_t(index) < blocks_.size() ? blocks_[std::size_t(index)].size()
                                                             : 0;
}

bool MemoryCalibration::writeRegionBlock(int index, const std::uint8_t* data, std::size_t size)
{
    if (size > regionBlockSize(index))
        return false;
    // An unknown index counts as size 0 and gets this far only without data, so blocks_ must not
    // be indexed then.
    if (size)
        std::memcpy(blocks_[std::size_t(index)].data(), data, size);
    ++changes_;
    return true;
}

std::uint64_t MemoryCalibration::dataSize() const
{
    std::uint64_t total = 0;
    for (const auto& block : blocks_)
        total += block.size();
    return total;
}

void MemoryCalibration::poke(std::uint32_t address, std::vector<std::uint8_t> data)
{
    // The caller must keep the range within the memory. states_ and lastState stay as they are.
    std::memcpy(bytes_.data() + (address - base_), data.data(), data.size());
    ++changes_;
}

std::vector<std::uint8_t> MemoryCalibration::peek(std::uint32_t address, std::size_t count) const
{
    return {bytes_.begin() + (address - base_), bytes_.begin() + (address - base_ + count)};
}

} // namespace vellora::test
