#pragma once
// Writes one channel of a PC log: its header entry H".qcf" (record format,
// description, block index) and its data entry H".qcd" (samples), H being a
// new UUID's 32 upper-case hexadecimal digits.
//
// Readers rely on these rules:
// - The time base is reduced. Version 1 with the 20-byte record format when
//   it is 1/T seconds per tick with T below 2^32 and the offset width is not
//   0; otherwise version 2 with the 36-byte one.
// - Offset width 255 asks for 2 bytes when the tick denominator is at most
//   1000, else 4. The largest offset is 2^(8 × width) - 1.
// - A sample opens a new block when no block is open or its tick is more
//   than the largest offset after the block's tick; a block's first sample
//   has offset 0, as has a sample earlier than its block's tick.
// - Width 0 (fixed rate): one position record (tick 0, position 0), values
//   only.
// - A position record's first 16 bytes are written when its block starts,
//   its four reserved words when the next block starts or the channel is
//   closed.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"
#include "core/foundation/values/Uuid.h"

#include <cstdint>
#include <string>

namespace korr {
class CompoundFile;
class CompoundFileWriter;
} // namespace korr

namespace lumo {

// What the logging says about a channel.
struct QloChannelFormat
{
    std::uint32_t valueTypeCode = 0; // one of the QloValueType codes
    korr::RationalU64 tick{1, 1000}; // seconds per tick
    std::uint8_t offsetWidth = 255;  // 0, 1, 2, 3, 4, 8 or 255 (automatic)
    korr::String description;        // XML of the channel, written unchanged
};

class QloStreamWriter
{
public:
    explicit QloStreamWriter(const QloChannelFormat& format);
    QloStreamWriter(const QloStreamWriter&) = delete;
    QloStreamWriter& operator=(const QloStreamWriter&) = delete;
    ~QloStreamWriter();

    // Creates the channel's two entries in `file` under a new UUID and writes
    // the header. False when the format has a value type code or offset
    // width no reader takes, or an entry cannot be created or written; the
    // channel then drops its samples. A tick of zero denominator fails with
    // the gcd's error.
    bool open(korr::CompoundFile& file);
    bool open(korr::CompoundFile& file, const korr::Uuid& id);
    bool isOpen() const { return header_ != nullptr; }

    // Appends a sample: `value` holds the data size's bytes, little-endian.
    bool writeSample(std::uint64_t tick, const void* value);
    // Appends `count` samples as writeSample would, one after the other: the
    // i-th tick at byte `i * stride` from `ticks`, its value likewise from
    // `values`. The entry gets the bytes in large pieces.
    bool writeSamples(std::size_t count, const std::uint64_t* ticks, const void* values,
                      std::size_t stride);
    // Ends the open block and starts one at (tick, data position).
    bool beginBlock(std::uint64_t tick, std::uint64_t position);
    // Writes the open block's reserved words and commits both entries.
    bool endBlock();
    // Ends the open block and hands both entries back to the file.
    void close();

    // The format with the time base reduced and the width resolved (after
    // open).
    const QloChannelFormat& format() const { return format_; }
    std::uint32_t dataSize() const { return dataSize_; }
    std::uint64_t largestOffset() const { return largestOffset_; }
    // The entries' name without extension.
    const std::string& id() const { return id_; }

private:
    bool writeHeader();
    // The offset of a sample at `tick`, and whether it opens a new block.
    std::uint64_t offsetFor(std::uint64_t tick, bool& newBlock) const;

    QloChannelFormat format_;
    std::uint32_t dataSize_;
    std::uint64_t largestOffset_ = 0;
    std::uint64_t blockTick_ = 0;
    bool blockPending_ = true;
    bool blockOpen_ = false;
    korr::CompoundFile* file_ = nullptr;
    korr::CompoundFileWriter* header_ = nullptr;
    korr::CompoundFileWriter* data_ = nullptr;
    std::string id_;
};

using QloChannelWriter = QloStreamWriter;

} // namespace lumo
