#include "app/telemetry/logger/FrameDecoder.h"

#include <algorithm>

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
    if (complete_) {
        buffer_.clear();
        complete_ = false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (buffer_.empty()) {
            if (byte != setup_.header)
                continue;
            timestamp_ = clock_.elapsedMs();
        }
        buffer_.push_back(byte);
        if (buffer_.size() != frameSize_)
            continue;
        if (checksumOf(setup_, buffer_.data(), buffer_.size()) == buffer_.back()) {
            complete_ = true;
            return i;
        }
        resynchronise();
    }
    return size;
}

} // namespace korr::sdlm
