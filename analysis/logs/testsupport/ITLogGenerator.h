#pragma once
// A seeded generator of ITLog files for tests, fuzz seeds and benchmarks.
//
// A generated file has value channels (floats, some with a unit, some
// without) and the two time channels at chosen positions, in either byte
// order. Record i's time is firstTick + i × tickStep ticks of 100 ns, except
// that from the record `backwardsAt` on (when set) every time lies 1.5
// steps earlier, so the time steps back once there. Values come from the
// seed, the record and the channel, so they can be asked again without
// being held: files of gigabytes are written a block at a time.
//
// A sparse file writes only record 0 and its last `sparseTail` records; the
// file is made full length with the system's truncate call in between, so
// the records there read as zeros (time 0, value 0).
#include "analysis/logs/ITLogFormat.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumo::test {

struct ITLogGeneratorOptions
{
    std::uint32_t seed = 1;
    bool bigEndian = false;
    std::uint64_t records = 8192;
    std::uint32_t valueChannels = 3;
    // Positions among all channels (valueChannels + 2).
    std::uint32_t timeHighAt = 1;
    std::uint32_t timeLowAt = 2;
    std::uint64_t firstTick = 0x1234567890ull;
    std::uint64_t tickStep = 100000; // 10 ms
    // The record whose time steps back; 0: none.
    std::uint64_t backwardsAt = 0;
    std::uint16_t reserved = 0x5AA5;
    std::vector<std::uint8_t> trailer = {1, 2, 3};
    // Bytes of a cut-off record after the last whole one.
    std::uint32_t partialBytes = 0;
    // Write a sparse file of this many real records at its end (0: not sparse).
    std::uint64_t sparseTail = 0;
};

class ITLogGenerator
{
public:
    explicit ITLogGenerator(ITLogGeneratorOptions options);

    const ITLogGeneratorOptions& options() const { return options_; }
    const ITLogHeader& header() const { return header_; }
    std::uint32_t channelCount() const
    {
        return static_cast<std::uint32_t>(header_.channels.size());
    }
    std::uint32_t recordSize() const { return channelCount() * 4; }
    std::uint64_t headerSize() const { return headerBytes().size(); }
    std::uint64_t fileSize() const;

    // Whether the record is a hole of a sparse file (all zeros).
    bool isHole(std::uint64_t record) const;
    // The record's time in 100 ns ticks, and in nanoseconds after record 0.
    std::uint64_t ticks(std::uint64_t record) const;
    std::int64_t time(std::uint64_t record) const;
    // A channel's value word of a record in this machine's byte order: a
    // time half for a time channel, the float's bits otherwise.
    std::uint32_t word(std::uint64_t record, std::uint32_t channel) const;
    float value(std::uint64_t record, std::uint32_t channel) const;
    // The value channels' indexes.
    std::vector<std::uint32_t> valueChannels() const;

    std::string headerBytes() const;
    // The records [first, first + count) as stored.
    std::string recordBytes(std::uint64_t first, std::uint64_t count) const;
    // The whole file, in memory: for small files.
    std::string bytes() const;
    // The file, written a block at a time; throws the stream's errors.
    void write(const korr::String& path) const;

private:
    ITLogGeneratorOptions options_;
    ITLogHeader header_;
};

} // namespace lumo::test
