/*
 * Interface reads and writes pass one range test and then copy the whole range, so a refused
 * access changes nothing. The helpers that tests use to plant or inspect bytes index the vectors
 * directly, so their callers must stay inside the image. Interface writes and pokes advance one
 * change counter; setting a state does not.
 */
#pragma once
// A calibration held in memory for the tests: one flat image of bytes with
// a state byte each, starting at a base address.
#include "ecu/objects/ICalibration.h"

#include <cstring>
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

    // State given to the latest accepted writeBytes, whatever its address; poke and setState leave
    // it alone.
    std::uint8_t lastState = 0;

private:
    bool inside(const EcuDataRef& ref) const
    {
        // The sums are taken in 64 bits so that a range near 0xFFFFFFFF cannot wrap. With base 0
        // and size 0x10000, address 0xFFFF passes with size 1, but size 2 ends at 0x10001 and
        // fails.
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
