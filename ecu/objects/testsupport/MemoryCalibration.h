#pragma once
// vellora::test::MemoryCalibration: a calibration held in plain memory, for
// the tests, benchmarks and fuzz targets of everything that reads and writes
// a calibration. One flat image of bytes with a state byte each, starting at
// a base address (a range outside it is refused); log-map cells and the
// targets of log maps without a target object, kept per (log map, row,
// column); region blocks of given sizes; the definition extension a test
// gives it. Every change of the data raises the change count. Main thread
// only, like every calibration.
#include "ecu/objects/ICalibration.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace vellora::test {

class MemoryCalibration : public ICalibration
{
public:
    // `size` bytes from `base`, all 0 with state 0.
    explicit MemoryCalibration(std::uint32_t base = 0, std::uint32_t size = 0x10000,
                               Vdf* vdf = nullptr);
    // Announces its destruction, as a file calibration does, so a holder
    // it is attached to lets it go.
    ~MemoryCalibration() override { destroyed(this); }

    Vdf* vdf() const override { return vdf_; }
    std::shared_ptr<EcuDefExtension> ecuDefExtension() const override { return extension; }
    std::uint32_t changeCount() const override { return changes_; }
    bool readBytes(const EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states = nullptr) const override;
    // Up to the end of the image.
    std::uint32_t wholeReadSize(const EcuDataRef& ref) const override;
    // Stores the bytes with the state (a transfer's 31 too).
    bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override;

    bool logMapCell(const LogMap& logMap, int row, int column, float& value, float& weight,
                    std::uint8_t* state = nullptr) const override;
    bool setLogMapCell(const LogMap& logMap, int row, int column, float value, float weight,
                       std::uint8_t state) override;
    bool getLogMapTarget(const LogMap& logMap, int row, int column, Var& value) override;
    bool setLogMapTarget(const LogMap& logMap, int row, int column, const Var& value) override;

    // Region blocks of the given sizes (all 0); none at first.
    void setRegionBlocks(std::vector<std::size_t> sizes);
    const std::vector<std::uint8_t>& regionBlock(int index) const { return blocks_.at(index); }
    std::size_t regionBlockSize(int index) const override;
    bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size) override;
    // "hash", and the bytes of all region blocks together.
    korr::String getCalDataHash() const override { return korr::String("hash"); }
    std::uint64_t dataSize() const override;

    // The test's own access to the image (the addresses must lie in it):
    // poke stores bytes (their states stay), peek reads them.
    void poke(std::uint32_t address, std::vector<std::uint8_t> data);
    std::vector<std::uint8_t> peek(std::uint32_t address, std::size_t count) const;
    std::uint8_t byteAt(std::uint32_t address) const { return bytes_.at(address - base_); }
    std::uint8_t stateAt(std::uint32_t address) const { return states_.at(address - base_); }
    void setState(std::uint32_t address, std::uint8_t state)
    {
        states_.at(address - base_) = state;
    }

    // The state of the last write.
    std::uint8_t lastState = 0;
    // The definition extension it answers (none at first).
    std::shared_ptr<EcuDefExtension> extension;

private:
    struct Cell
    {
        float value = 0.0f;
        float weight = 0.0f;
        std::uint8_t state = 0;
    };
    using CellKey = std::tuple<const LogMap*, int, int>;

    bool inside(const EcuDataRef& ref) const;

    std::uint32_t base_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> states_;
    Vdf* vdf_;
    std::uint32_t changes_ = 0;
    std::map<CellKey, Cell> cells_;
    std::map<CellKey, Var> targets_;
    std::vector<std::vector<std::uint8_t>> blocks_;
};

} // namespace vellora::test
