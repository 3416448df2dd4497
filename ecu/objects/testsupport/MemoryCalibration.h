#pragma once
// A calibration held in memory for the tests: one flat image of bytes with
// a state byte each, starting at a base address.
#include "ecu/objects/ICalibration.h"

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace vellora::testing {

class MemoryCalibration : public ICalibration
{
public:
    explicit MemoryCalibration(std::uint32_t base = 0, std::uint32_t size = 0x10000,
                               Vdf* vdf = nullptr)
        : base_(base), bytes_(size, 0), states_(size, 0), vdf_(vdf)
    {}

    Vdf* vdf() const override { return vdf_; }
    std::uint32_t changeCount() const override { return changes_; }
    bool readBytes(const EcuDataRef& ref, std::uint8_t* data, std::uint8_t* states) const override
    {
        if (!inside(ref))
            return false;
        std::memcpy(data, &bytes_[ref.address - base_], ref.size);
        if (states)
            std::memcpy(states, &states_[ref.address - base_], ref.size);
        return true;
    }
    bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override
    {
        if (!inside(ref))
            return false;
        std::memcpy(&bytes_[ref.address - base_], data, ref.size);
        std::memset(&states_[ref.address - base_], state, ref.size);
        lastState = state;
        ++changes_;
        return true;
    }

    // Log-map cells, kept per (log map, row, column).
    bool logMapCell(const LogMap& logMap, int row, int column, float& value, std::int32_t& count,
                    std::uint8_t* state) const override
    {
        auto it = cells_.find({&logMap, row, column});
        if (it == cells_.end())
            return false;
        value = it->second.value;
        count = it->second.count;
        if (state)
            *state = it->second.state;
        return true;
    }
    bool setLogMapCell(const LogMap& logMap, int row, int column, float value, std::int32_t count,
                       std::uint8_t state) override
    {
        Cell& cell = cells_[{&logMap, row, column}];
        cell.value = value;
        cell.count = count;
        if (state != kTransferState)
            cell.state = state;
        return true;
    }

    // The target cells of log maps without a target object, per (log map,
    // row, column).
    bool getLogMapTarget(const LogMap& logMap, int row, int column, Var& value) override
    {
        auto it = targets_.find({&logMap, row, column});
        if (it == targets_.end())
            return false;
        value = it->second;
        return true;
    }
    bool setLogMapTarget(const LogMap& logMap, int row, int column, const Var& value) override
    {
        targets_[{&logMap, row, column}] = value;
        return true;
    }

    // Region blocks of the given sizes, and a hash of their bytes.
    void setRegionBlocks(std::vector<std::size_t> sizes)
    {
        blocks_.clear();
        for (std::size_t size : sizes)
            blocks_.emplace_back(size, 0);
    }
    const std::vector<std::uint8_t>& regionBlock(int index) const { return blocks_.at(index); }
    std::size_t regionBlockSize(int index) const override
    {
        return index >= 0 && std::size_t(index) < blocks_.size() ? blocks_[index].size() : 0;
    }
    bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size) override
    {
        if (size > regionBlockSize(index))
            return false;
        std::memcpy(blocks_[index].data(), data, size);
        ++changes_;
        return true;
    }
    korr::String getCalDataHash() const override { return korr::String("hash"); }
    std::uint64_t dataSize() const override
    {
        std::uint64_t total = 0;
        for (const auto& block : blocks_)
            total += block.size();
        return total;
    }

    void poke(std::uint32_t address, std::vector<std::uint8_t> data)
    {
        std::memcpy(&bytes_[address - base_], data.data(), data.size());
        ++changes_;
    }
    std::vector<std::uint8_t> peek(std::uint32_t address, std::size_t count) const
    {
        return {bytes_.begin() + (address - base_), bytes_.begin() + (address - base_ + count)};
    }
    void setState(std::uint32_t address, std::uint8_t state) { states_[address - base_] = state; }

    std::uint8_t lastState = 0;

private:
    struct Cell
    {
        float value = 0.0f;
        std::int32_t count = 0;
        std::uint8_t state = 0;
    };
    std::map<std::tuple<const LogMap*, int, int>, Cell> cells_;
    std::map<std::tuple<const LogMap*, int, int>, Var> targets_;
    std::vector<std::vector<std::uint8_t>> blocks_;

    bool inside(const EcuDataRef& ref) const
    {
        return ref.hasAddress() && ref.address >= base_ &&
               std::uint64_t(ref.address) + ref.size <= std::uint64_t(base_) + bytes_.size();
    }

    std::uint32_t base_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> states_;
    Vdf* vdf_;
    std::uint32_t changes_ = 0;
};

} // namespace vellora::testing
