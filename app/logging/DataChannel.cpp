/*
 * Collects the values of one logged channel, resampled to a fixed period, and hands them to
 * Zephrin5 as one block of data. A channel keeps its bytes in memory until they pass a limit, then
 * moves them to a temporary file and writes the rest there in larger pieces. The resampler reads
 * timed samples from the log stream block by block and appends one value per tick to the channel.
 * Its fill() ends by flushing and closing the file, which must happen before write(), since
 * write() counts only flushed values. The temporary file lives as long as its channel.
 */
#include "app/logging/DataChannel.h"

#include "analysis/logs/QloReaderStream.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/files/TempFiles.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>

namespace txcore {

DataChannel::DataChannel(unsigned width) : width_(width) {}

void DataChannel::reserve(std::uint64_t values)
{
    // Room for what memory will hold: all of a short channel, the spill
    // limit of a long one.
    const std::uint64_t bytes = values * width_;
    // The extra block of 8-byte values is there because append() adds first and tests the limit
    // afterwards, so the buffer may pass the limit by one block before it spills. 1000 values of
    // width 4 reserve just 4000 bytes.
    buffer_.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(bytes, kMemoryLimit + std::uint64_t(ChannelResampler::kBlock) * 8)));
}

DataChannel::~DataChannel()
{
    // The stream is let go before its file is removed, since some platforms refuse to delete an
    // open file. The error_code form of remove() keeps a failed removal from throwing out of the
    // destructor.
    file_.reset();
    if (!filePath_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(filePath_.ToStdWstring()), ignored);
    }
}

void DataChannel::append(const std::uint8_t* value)
{
    append(value, 1);
}

void DataChannel::append(const std::uint8_t* values, std::size_t count)
{
    // Appended without a zero fill before the copy.
    buffer_.insert(buffer_.end(), values, values + count * width_);
    // The path stays set after closeFile(), so a channel opens one temporary file at most. The
    // flush straight after opening moves everything held so far, which puts the first value at the
    // start of the file.
    if (!file_ && filePath_.empty() && buffer_.size() > kMemoryLimit) {
        filePath_ = korr::newTempFileName(korr::String("DataChan"));
        file_ = std::make_unique<korr::TFileStream>();
        file_->open(filePath_, 15);
        flush();
    } else if (file_ && buffer_.size() > kFlushLimit) {
        flush();
    }
}

// Needs an open file_, which both callers check first.
void DataChannel::flush()
{
    if (buffer_.empty())
        return;
    file_->write(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()));
    // Counts values, not bytes: 4096 bytes at width 4 add 1024.
    written_ += buffer_.size() / width_;
    buffer_.clear();
}

// Writes the tail that never reached the flush limit. Without it the file and written_ would both
// lack the last values. A channel still in memory has nothing to do here.
void DataChannel::finish()
{
    if (!file_)
        return;
    flush();
    file_->flush();
}

// Only the stream goes. filePath_ is kept, as write() and the destructor still need it.
void DataChannel::closeFile()
{
    if (file_)
        file_->close();
    file_.reset();
}

int DataChannel::write(const Zephrin5::Item& item) const
{
    ZP5_DataSource source{};
    // Declared outside the branch because source.path points into it and must stay valid until the
    // insert call.
    std::u16string path;
    // The path decides, not file_, which is already null once the file has been closed.
    if (filePath_.empty()) {
        source.kind = ZP5_DATA_MEMORY;
        source.size = buffer_.size();
        source.data = buffer_.data();
    } else {
        const std::wstring wide = filePath_.ToStdWstring();
        path.assign(wide.begin(), wide.end());
        source.kind = ZP5_DATA_FILE;
        source.size = written_ * width_;
        source.path = path.c_str();
    }
    return ZP5_insertData(item.handle(), &source, 0, 0);
}

// The period becomes microseconds, the unit of the start, the end and the sample times: 100 ms
// gives 100000. The product is formed in 64 bits so that a long period does not overflow.
ChannelResampler::ChannelResampler(DataChannel& channel, lumo::QloReaderStream& stream,
                                   std::int64_t start, std::int64_t end, std::uint32_t periodMs,
                                   bool byteSwap)
    : channel_(channel), stream_(stream), start_(start), end_(end),
      periodUs_(std::int64_t(periodMs) * 1000), byteSwap_(byteSwap), times_(kBlock),
      values_(std::size_t(kBlock) * channel.width())
{}

void ChannelResampler::setProgress(std::atomic<int>* progress, std::uint32_t index,
                                   std::uint32_t count)
{
    progress_ = progress;
    index_ = index;
    // fillAs() divides by the count, so zero is taken as one.
    count_ = count == 0 ? 1 : count;
}

// Replaces the current block and puts the cursor back at its start; false means the stream gave no
// more samples. The default case reads 8 bytes per sample into a buffer sized by width(), so a
// width reaching it must be 8.
bool ChannelResampler::readBlock()
{
    void* v = values_.data();
    std::uint64_t* t = times_.data();
    switch (channel_.width()) {
    case 1:
        read_ = stream_.readSamples1(v, t, kBlock);
        break;
    case 2:
        read_ = stream_.readSamples2(v, t, kBlock);
        break;
    case 3:
        read_ = stream_.readSamples3(v, t, kBlock);
        break;
    case 4:
        read_ = stream_.readSamples4(v, t, kBlock);
        break;
    default:
        read_ = stream_.readSamples8(v, t, kBlock);
        break;
    }
    cursor_ = 0;
    return read_ != 0;
}

// False means cancelled. A stream without samples counts as done and leaves the channel empty.
bool ChannelResampler::fill()
{
    // Rounds up to the number of ticks: a span of 2.5 s at a period of 1 s has ticks at 0, 1 and 2
    // s, so 3 values. The test also keeps a zero period out of the division.
    if (end_ > start_ && periodUs_ > 0)
        channel_.reserve(static_cast<std::uint64_t>((end_ - start_ + periodUs_ - 1) / periodUs_));
    // The seek takes an unsigned time, so a negative start is raised to 0 for it. The ticks
    // themselves still begin at start_.
    stream_.seekTime(static_cast<std::uint64_t>(std::max<std::int64_t>(start_, 0)));
    if (!readBlock())
        return !(cancel_ && cancel_->load(std::memory_order_relaxed));
    bool filled;
    switch (channel_.width()) {
    case 1:
        filled = fillAs<1>();
        break;
    case 2:
        filled = fillAs<2>();
        break;
    case 3:
        filled = fillAs<3>();
        break;
    case 4:
        filled = fillAs<4>();
        break;
    default:
        filled = fillAs<8>();
        break;
    }
    // finish() needs the file open, so it comes before closeFile(). Both run after a cancelled
    // fill too.
    channel_.finish();
    channel_.closeFile();
    return filled;
}

namespace {

// A value of 1 to 8 bytes held in a machine word: loaded from and stored to
// its little-endian bytes, reversed for a byte-swapped stream.
template <unsigned Width>
struct Word
{
    using Type = std::conditional_t<Width == 1, std::uint8_t,
                                    std::conditional_t<Width == 2, std::uint16_t,
                                                       std::conditional_t<Width <= 4, std::uint32_t,
                                                                          std::uint64_t>>>;

    static Type load(const std::uint8_t* bytes)
    {
        // Zeroed first because a width of 3 fills only three of the word's four bytes.
        Type v = 0;
        std::memcpy(&v, bytes, Width);
        return v;
    }
    static void store(std::uint8_t* bytes, Type v) { std::memcpy(bytes, &v, Width); }
    static Type swapped(Type v)
    {
        // The 3-byte case swaps the outer bytes and leaves the middle one: 0x112233 becomes
        // 0x332211.
        if constexpr (Width == 1)
            return v;
        else if constexpr (Width == 2)
            return __builtin_bswap16(v);
        else if constexpr (Width == 3)
            return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
        else if constexpr (Width == 4)
            return __builtin_bswap32(v);
        else
            return __builtin_bswap64(v);
    }
};

} // namespace

template <unsigned Width>
bool ChannelResampler::fillAs()
{
    using W = Word<Width>;
    const bool swap = byteSwap_;
    // The block being read, in locals: the stores into `out` may alias any
    // member, which would otherwise be loaded again for every tick.
    const std::uint64_t* times = times_.data();
    const std::uint8_t* values = values_.data();
    std::uint32_t cursor = cursor_;
    std::uint32_t read = read_;
    // A tick takes the last sample strictly before it; the ticks before the
    // stream's first sample carry 0, as readers of these files expect.
    typename W::Type value = 0;
    bool more = true;
    // The values go to the channel a block at a time.
    std::uint8_t out[std::size_t(kBlock) * Width];
    std::size_t held = 0;
    // The overall progress is stored when the stream's share moves on; the
    // share is worked out only at the tick where it can next change.
    std::int64_t lastShare = 0;
    const std::int64_t start = start_;
    const std::int64_t end = end_;
    const std::int64_t period = periodUs_;
    const std::int64_t span = end - start;
    // With no progress target the next share is set at the end, which no tick reaches, so
    // progress_ is never used while null.
    std::int64_t nextShareAt = progress_ && span != 0 ? start : end;
    for (std::int64_t t = start; t < end; t += period) {
        // With samples at 5 and 10, the tick at 10 takes the sample at 5, and the one at 10 counts
        // from the next tick on. When several samples lie between two ticks, the last one wins.
        while (more && static_cast<std::int64_t>(times[cursor]) < t) {
            value = W::load(values + std::size_t(cursor) * Width);
            if (swap)
                value = W::swapped(value);
            if (++cursor >= read) {
                // Once the stream is used up, `more` keeps the loop from reading the block again,
                // and the last value is repeated for the ticks that remain.
                more = readBlock();
                cursor = cursor_;
                read = read_;
            }
        }
        W::store(out + held * Width, value);
        if (++held == kBlock) {
            channel_.append(out, held);
            held = 0;
            // Cancelling is looked at once per full block, to keep the atomic load out of the tick
            // loop. Blocks already appended stay in the channel.
            if (cancel_ && cancel_->load(std::memory_order_relaxed))
                return false;
        }
        if (t >= nextShareAt) {
            const std::int64_t share = (t - start) * 100 / span;
            // Rounded up to the first time at which the share can be one higher. With a span of
            // 250 the first percent is due at 3, as 3 * 100 / 250 is 1 while 2 still gives 0.
            nextShareAt = start + ((share + 1) * span + 99) / 100;
            if (share != 0 && share != lastShare) {
                lastShare = share;
                // Each channel owns an equal part of the whole: index 1 of 4 at a share of 50
                // gives 37.5, stored as 37.
                const double overall =
                    (1.0 / count_ * double(share) / 100.0 + double(index_) / count_) * 100.0;
                progress_->store(static_cast<int>(overall), std::memory_order_relaxed);
            }
        }
    }
    // The last block is seldom full, so what is left over is appended here.
    if (held != 0)
        channel_.append(out, held);
    return true;
}

} // namespace txcore
