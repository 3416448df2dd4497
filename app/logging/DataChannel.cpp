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
#include <utility>

namespace txcore {

DataChannel::DataChannel(unsigned width) : width_(width)
{
    buffer_.reserve(kMemoryLimit + 1);
}

DataChannel::~DataChannel()
{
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
    // Within the reserved room: no zero fill before the copy.
    buffer_.insert(buffer_.end(), values, values + count * width_);
    if (!file_ && filePath_.empty() && buffer_.size() > kMemoryLimit) {
        filePath_ = korr::newTempFileName(korr::String("DataChan"));
        file_ = std::make_unique<korr::TFileStream>();
        file_->open(filePath_, 15);
        flush();
    } else if (file_ && buffer_.size() > kFlushLimit) {
        flush();
    }
}

void DataChannel::flush()
{
    if (buffer_.empty())
        return;
    file_->write(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()));
    written_ += buffer_.size() / width_;
    buffer_.clear();
}

void DataChannel::finish()
{
    if (!file_)
        return;
    flush();
    file_->flush();
}

void DataChannel::closeFile()
{
    if (file_)
        file_->close();
    file_.reset();
}

int DataChannel::write(const Zephrin5::Item& item) const
{
    ZP5_DataSource source{};
    std::u16string path;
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
    count_ = count == 0 ? 1 : count;
}

void ChannelResampler::swapValue(std::uint8_t* value, unsigned width)
{
    std::reverse(value, value + width);
}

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
    if (byteSwap_)
        for (std::uint32_t i = 0; i < read_; ++i)
            swapValue(values_.data() + std::size_t(i) * channel_.width(), channel_.width());
    return read_ != 0;
}

void ChannelResampler::fill()
{
    stream_.seekTime(static_cast<std::uint64_t>(std::max<std::int64_t>(start_, 0)));
    if (!readBlock())
        return;
    switch (channel_.width()) {
    case 1:
        fillAs<1>();
        break;
    case 2:
        fillAs<2>();
        break;
    case 3:
        fillAs<3>();
        break;
    case 4:
        fillAs<4>();
        break;
    default:
        fillAs<8>();
        break;
    }
    channel_.finish();
    channel_.closeFile();
}

template <unsigned Width>
void ChannelResampler::fillAs()
{
    std::uint8_t value[8] = {};
    bool more = true;
    // The values go to the channel a block at a time.
    std::uint8_t out[std::size_t(kBlock) * Width];
    std::size_t held = 0;
    // The overall progress is stored when the stream's share moves on; the
    // share is worked out only at the tick where it can next change.
    std::int64_t lastShare = 0;
    const std::int64_t span = end_ - start_;
    std::int64_t nextShareAt = progress_ && span != 0 ? start_ : end_;
    for (std::int64_t t = start_; t < end_; t += periodUs_) {
        while (more && static_cast<std::int64_t>(times_[cursor_]) < t) {
            std::memcpy(value, values_.data() + std::size_t(cursor_) * Width, Width);
            if (++cursor_ >= read_)
                more = readBlock();
        }
        std::memcpy(out + held * Width, value, Width);
        if (++held == kBlock) {
            channel_.append(out, held);
            held = 0;
        }
        if (t >= nextShareAt) {
            const std::int64_t share = (t - start_) * 100 / span;
            nextShareAt = start_ + ((share + 1) * span + 99) / 100;
            if (share != 0 && share != lastShare) {
                lastShare = share;
                const double overall =
                    (1.0 / count_ * double(share) / 100.0 + double(index_) / count_) * 100.0;
                progress_->store(static_cast<int>(overall), std::memory_order_relaxed);
            }
        }
    }
    if (held != 0)
        channel_.append(out, held);
}

} // namespace txcore
