#include "app/telemetry_logger/FrameDecoder.h"

#include <algorithm>
#include <cstring>

namespace korr::sdlm {

FrameDecoder::FrameDecoder(const StreamSetup& setup)
    : setup_(setup), frameSize_(std::uint64_t(setup.count) + 2)
{}

std::uint8_t FrameDecoder::checksumOf(const StreamSetup& setup, const std::uint8_t* frame,
                                      std::size_t size)
{
    std::uint8_t sum = 0;
    if (size >= 1)
        for (std::size_t i = setup.checksumIncludesHeader ? 0 : 1; i + 1 < size; ++i)
            sum = std::uint8_t(sum + frame[i]);
    return setup.checksumInverted ? std::uint8_t(~sum) : sum;
}

void FrameDecoder::resynchronise()
{
    const auto next =
        std::find(buffer_.begin() + (buffer_.empty() ? 0 : 1), buffer_.end(), setup_.header);
    buffer_.erase(buffer_.begin(), next);
}

std::size_t FrameDecoder::decode(const std::uint8_t* data, std::size_t size)
{
    return decode(data, size, std::nullopt);
}

std::size_t FrameDecoder::decode(const std::uint8_t* data, std::size_t size,
                                 std::optional<std::uint64_t> readTime)
{
    if (complete_) {
        buffer_.clear();
        complete_ = false;
    }
    std::size_t i = 0;
    while (i < size) {
        if (buffer_.empty()) {
            // Bytes before a header byte are dropped.
            const void* found = std::memchr(data + i, setup_.header, size - i);
            if (!found)
                return size;
            i = std::size_t(static_cast<const std::uint8_t*>(found) - data);
            timestamp_ = readTime ? *readTime : clock_.elapsedMs();
        }
        // Inside a frame every byte is taken: as many at once as the frame
        // still lacks and the read holds.
        const std::uint64_t lacking = frameSize_ - buffer_.size();
        const std::size_t take = std::size_t(std::min<std::uint64_t>(lacking, size - i));
        buffer_.insert(buffer_.end(), data + i, data + i + take);
        i += take;
        if (buffer_.size() != frameSize_)
            continue;
        if (checksumOf(setup_, buffer_.data(), buffer_.size()) == buffer_.back()) {
            complete_ = true;
            return i - 1;
        }
        resynchronise();
    }
    return size;
}

} // namespace korr::sdlm
