#pragma once
// The fixed-rate values of one exported stream and the resampler that makes
// them.
//
// DataChannel keeps values of one width (1, 2, 3, 4 or 8 bytes; floats and
// doubles as their raw bits) in memory up to 128 KiB; beyond that it moves
// them to a temporary file ("DataChan...") and keeps about 4 KiB in memory.
// write() hands the values to a store item, from memory or by the file's
// path; a file-backed channel must live until the store has been saved, and
// deletes its file when it goes. A temporary file that cannot be made or
// written ends the conversion with the system's text (korr::Exception).
//
// ChannelResampler walks the irregular samples of a PC log stream and
// appends one value per tick of the period by sample and hold: the value of
// tick t is that of the last sample strictly before t, 0 before the first;
// a byte-swapped stream's values are reversed (3 bytes: the first and the
// third exchanged).
// Export worker thread only; the progress store is atomic.
#include "core/foundation/base/String.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace korr {
class TFileStream;
} // namespace korr

namespace Zephrin5 {
class Item;
} // namespace Zephrin5

namespace lumo {
class QloReaderStream;
} // namespace lumo

namespace txcore {

class DataChannel
{
public:
    // Values of `width` bytes (1, 2, 3, 4 or 8).
    explicit DataChannel(unsigned width);
    DataChannel(const DataChannel&) = delete;
    DataChannel& operator=(const DataChannel&) = delete;
    ~DataChannel();

    static constexpr std::size_t kMemoryLimit = 131071;
    static constexpr std::size_t kFlushLimit = 4095;

    // Makes room in memory for the first `values` values (at most what
    // memory holds before the channel spills).
    void reserve(std::uint64_t values);
    // One value of the channel's width, little-endian.
    void append(const std::uint8_t* value);
    // `count` such values, one after the other.
    void append(const std::uint8_t* values, std::size_t count);
    // A spilled channel writes what it holds and flushes its file.
    void finish();
    // Closes the file stream; the path and the file stay.
    void closeFile();
    // The values into the item's data: the library's result (0 success).
    int write(const Zephrin5::Item& item) const;

    unsigned width() const { return width_; }
    std::uint64_t count() const { return written_ + buffer_.size() / width_; }
    bool spilled() const { return !filePath_.empty(); }
    const korr::String& filePath() const { return filePath_; }

private:
    void flush();

    unsigned width_;
    std::vector<std::uint8_t> buffer_;
    std::unique_ptr<korr::TFileStream> file_;
    korr::String filePath_;
    std::uint64_t written_ = 0;
};

class ChannelResampler
{
public:
    static constexpr std::uint32_t kBlock = 1024;

    ChannelResampler(DataChannel& channel, lumo::QloReaderStream& stream, std::int64_t start,
                     std::int64_t end, std::uint32_t periodMs, bool byteSwap);

    // The overall progress of stream `index` of `count` goes into `progress`
    // as the ticks go by.
    void setProgress(std::atomic<int>* progress, std::uint32_t index, std::uint32_t count);
    // A set flag stops the filling at the next block of values.
    void setCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    // False when it stopped for the cancel flag.
    bool fill();

private:
    bool readBlock();
    template <unsigned Width>
    bool fillAs();

    DataChannel& channel_;
    lumo::QloReaderStream& stream_;
    std::int64_t start_;
    std::int64_t end_;
    std::int64_t periodUs_;
    bool byteSwap_;
    std::vector<std::uint64_t> times_;
    std::vector<std::uint8_t> values_;
    std::uint32_t read_ = 0;
    std::uint32_t cursor_ = 0;
    std::atomic<int>* progress_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t count_ = 1;
};

} // namespace txcore
