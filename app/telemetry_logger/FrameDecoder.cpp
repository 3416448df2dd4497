#include "app/telemetry_logger/FrameDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace korr::sdlm {

FrameDecoder::FrameDecoder(const StreamSetup& setup)
    : setup_(setup), frameSize_(std::uint64_t(setup.count) + 2)
{}

namespace {

// The 8-bit sum of `size` bytes, eight at a time: the even and the odd bytes
// of each word add up in four 16-bit lanes (at most 510 a word, so 128 words
// before a lane could carry), folded modulo 256 at the end.
[[gnu::always_inline]] inline std::uint8_t byteSum(const std::uint8_t* p, std::size_t size)
{
    constexpr std::uint64_t kLow = 0x00FF00FF00FF00FFull;
    if constexpr (std::endian::native == std::endian::little) {
        // 9 to 16 bytes, the usual frame: two words, the second shifted
        // clear of the bytes the first already holds.
        if (size >= 9 && size <= 16) {
            std::uint64_t head;
            std::uint64_t tail;
            std::memcpy(&head, p, sizeof head);
            std::memcpy(&tail, p + size - 8, sizeof tail);
            tail >>= 8 * (16 - size);
            const std::uint64_t lanes =
                (head & kLow) + ((head >> 8) & kLow) + (tail & kLow) + ((tail >> 8) & kLow);
            return std::uint8_t((lanes * 0x0001000100010001ull) >> 48);
        }
    }
    std::uint8_t sum = 0;
    while (size >= 8) {
        std::size_t words = std::min<std::size_t>(size / 8, 128);
        size -= words * 8;
        std::uint64_t lanes = 0;
        for (; words > 0; --words, p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            lanes += (word & kLow) + ((word >> 8) & kLow);
        }
        lanes &= kLow;
        sum = std::uint8_t(sum + std::uint8_t((lanes * 0x0001000100010001ull) >> 48));
    }
    for (; size > 0; --size)
        sum = std::uint8_t(sum + *p++);
    return sum;
}

[[gnu::always_inline]] inline std::uint8_t checksumIn(const StreamSetup& setup,
                                                      const std::uint8_t* frame, std::size_t size)
{
    std::uint8_t sum = 0;
    if (size >= 2) {
        const std::size_t first = setup.checksumIncludesHeader ? 0 : 1;
        if (size - 1 > first)
            sum = byteSum(frame + first, size - 1 - first);
    }
    return setup.checksumInverted ? std::uint8_t(~sum) : sum;
}

// Short frames are copied by two overlapping words rather than by a call.
[[gnu::always_inline]] inline void copyFrame(std::uint8_t* to, const std::uint8_t* from,
                                             std::size_t size)
{
    if (size >= 8 && size <= 16) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + size - 8, sizeof tail);
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + size - 8, &tail, sizeof tail);
    } else {
        std::memcpy(to, from, size);
    }
}

} // namespace

std::uint8_t FrameDecoder::checksumOf(const StreamSetup& setup, const std::uint8_t* frame,
                                      std::size_t size)
{
    return checksumIn(setup, frame, size);
}

void FrameDecoder::resynchronise()
{
    const auto next =
        std::find(buffer_.begin() + (buffer_.empty() ? 0 : 1), buffer_.end(), setup_.header);
    buffer_.erase(buffer_.begin(), next);
}

std::size_t FrameDecoder::decode(const std::uint8_t* data, std::size_t size)
{
    return decodeRead(data, size, false, 0);
}

std::size_t FrameDecoder::decode(const std::uint8_t* data, std::size_t size, std::uint64_t readTime)
{
    return decodeRead(data, size, true, readTime);
}

std::size_t FrameDecoder::decodeRead(const std::uint8_t* data, std::size_t size, bool timed,
                                     std::uint64_t readTime)
{
    // A complete frame the caller left in the buffer lends its storage to
    // the next one of the same size.
    bool reuse = false;
    if (complete_) {
        complete_ = false;
        reuse = buffer_.size() == frameSize_;
        if (!reuse)
            buffer_.clear();
    }
    // The common case first: after a frame the cursor sits on its checksum
    // byte and the next frame follows it (or is that byte), whole in the read.
    if ((reuse || buffer_.empty()) && size > 0) {
        const std::size_t i = data[0] == setup_.header               ? 0
                              : size > 1 && data[1] == setup_.header ? 1
                                                                     : size;
        if (i < size && frameSize_ <= size - i) {
            const std::size_t frameSize = std::size_t(frameSize_);
            const std::uint8_t* frame = data + i;
            if (checksumIn(setup_, frame, frameSize) == frame[frameSize - 1]) {
                timestamp_ = timed ? readTime : clock_.elapsedMs();
                if (reuse)
                    copyFrame(buffer_.data(), frame, frameSize);
                else
                    buffer_.assign(frame, frame + frameSize);
                complete_ = true;
                return i + frameSize - 1;
            }
        }
    }
    if (reuse)
        buffer_.clear();
    return decodeFrom(data, size, timed, readTime);
}

std::size_t FrameDecoder::decodeFrom(const std::uint8_t* data, std::size_t size, bool timed,
                                     std::uint64_t readTime)
{
    std::size_t i = 0;
    // Set when a failed frame of the read goes on at a header byte inside
    // it: that attempt keeps the failed frame's time, as it would in the
    // buffer.
    bool resumed = false;
    while (i < size) {
        if (buffer_.empty()) {
            // Bytes before a header byte are dropped.
            if (data[i] != setup_.header) {
                const void* found = std::memchr(data + i, setup_.header, size - i);
                if (!found)
                    return size;
                i = std::size_t(static_cast<const std::uint8_t*>(found) - data);
            }
            if (!resumed)
                timestamp_ = timed ? readTime : clock_.elapsedMs();
            resumed = false;
            // A frame wholly inside the read is checked where it lies and
            // copied out only when it is good.
            if (frameSize_ <= size - i) {
                const std::size_t frameSize = std::size_t(frameSize_);
                const std::uint8_t* frame = data + i;
                if (checksumIn(setup_, frame, frameSize) == frame[frameSize - 1]) {
                    buffer_.assign(frame, frame + frameSize);
                    complete_ = true;
                    return i + frameSize - 1;
                }
                // As resynchronise() does: on from the next header byte
                // after the first, if the frame holds one.
                const void* next = std::memchr(frame + 1, setup_.header, frameSize - 1);
                if (next) {
                    i = std::size_t(static_cast<const std::uint8_t*>(next) - data);
                    resumed = true;
                } else {
                    i += frameSize;
                }
                continue;
            }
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
