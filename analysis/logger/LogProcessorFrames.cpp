// The frames of ECU log types 1 to 7: which channel each byte of a frame
// belongs to, the frame tags with their runs and counters, the segments they
// start and the wrap of a ring log.
//
// A frame's layout is worked out once as a list of (channel, slot bytes)
// entries; a channel keeps the first `recordSize` bytes of its slot (packed
// types: the slot is the sample).
#include "analysis/logger/LogProcessor.h"

#include "core/foundation/streams/Stream.h"
#include "platform/errors/WinError.h"

#include <algorithm>

namespace vellora {
namespace {

// Reads the frames of the data area through a buffer of its own: one read
// call per chunk instead of a read, a seek and a size query per frame. The
// size is taken once (the file does not grow while it is read).
class FrameReader
{
public:
    explicit FrameReader(korr::TStream& stream)
        : stream_(stream), size_(stream.size()), position_(stream.position())
    {
    }

    std::uint64_t position() const { return position_; }
    std::uint64_t left() const { return position_ < size_ ? size_ - position_ : 0; }

    // Throws EReadError, as the stream does, when fewer bytes are left.
    void read(void* out, std::uint32_t count)
    {
        if (count > left())
            throw korr::EReadError(korr::translate("Failed to read from stream: End of stream"),
                                   korr::platform::ERROR_HANDLE_EOF);
        auto* to = static_cast<std::uint8_t*>(out);
        while (count > 0) {
            if (next_ == buffer_.size())
                fill();
            const auto n =
                std::uint32_t(std::min<std::size_t>(count, buffer_.size() - next_));
            std::copy_n(buffer_.data() + next_, n, to);
            next_ += n;
            to += n;
            count -= n;
            position_ += n;
        }
    }

private:
    static constexpr std::uint64_t kChunk = 1u << 20;

    void fill()
    {
        buffer_.resize(std::size_t(std::min<std::uint64_t>(kChunk, size_ - position_)));
        stream_.read(buffer_.data(), std::uint32_t(buffer_.size()));
        next_ = 0;
    }

    korr::TStream& stream_;
    std::uint64_t size_;
    std::uint64_t position_;
    std::vector<std::uint8_t> buffer_;
    std::size_t next_ = 0;
};

struct FrameSlot
{
    std::uint32_t channel;
    std::uint32_t bytes;
};

using FrameLayout = std::vector<FrameSlot>;

void addFastBlock(FrameLayout& layout, const std::vector<LogProcessorChannel>& channels,
                  std::uint32_t fast, bool packed)
{
    for (std::uint32_t c = 0; c < fast && c < channels.size(); ++c)
        layout.push_back({c, packed ? channels[c].recordSize : 2u});
}

void addSample(FrameLayout& layout, const std::vector<LogProcessorChannel>& channels,
               std::uint32_t c, bool packed)
{
    if (c < channels.size())
        layout.push_back({c, packed ? channels[c].recordSize : 2u});
}

// Types 1, 2, 4 and 5: for each slow channel a fast block and that slow
// channel's sample; without slow channels one sample of every channel.
FrameLayout packedLayout(const std::vector<LogProcessorChannel>& channels, std::uint32_t fast,
                         std::uint32_t slow)
{
    FrameLayout layout;
    if (slow == 0) {
        for (std::uint32_t c = 0; c < channels.size(); ++c)
            addSample(layout, channels, c, true);
        return layout;
    }
    for (std::uint32_t s = 0; s < slow; ++s) {
        addFastBlock(layout, channels, fast, true);
        addSample(layout, channels, fast + s, true);
    }
    return layout;
}

// Type 3: seven ticks of a fast block and a pair of slow channels, then, per
// pair of very slow channels, a tick of a fast block and that pair. Without
// very slow channels a frame is the seven ticks alone. `wholePairsOnly`
// leaves out a last very slow channel without a partner.
FrameLayout type3Layout(const std::vector<LogProcessorChannel>& channels, std::uint32_t verySlow,
                        bool wholePairsOnly)
{
    FrameLayout layout;
    const auto slowTicks = [&] {
        for (std::uint32_t s = 14; s < 28; s += 2) {
            addFastBlock(layout, channels, 14, true);
            addSample(layout, channels, s, true);
            addSample(layout, channels, s + 1, true);
        }
    };
    if (verySlow == 0) {
        slowTicks();
        return layout;
    }
    const std::uint32_t end = 28 + verySlow;
    for (std::uint32_t v = 28; v < end; v += 2) {
        if (wholePairsOnly && v + 1 >= end)
            break;
        slowTicks();
        addFastBlock(layout, channels, 14, true);
        addSample(layout, channels, v, true);
        if (v + 1 < end)
            addSample(layout, channels, v + 1, true);
    }
    return layout;
}

// Type 6: 32 ticks of 2-byte slots: the six fast channels, one slow channel
// (6 to 13 in turn) and, in ticks 0 to 30, one extra channel (14 to 44).
FrameLayout type6Layout(const std::vector<LogProcessorChannel>& channels)
{
    FrameLayout layout;
    for (std::uint32_t tick = 0; tick < 32; ++tick) {
        addFastBlock(layout, channels, 6, false);
        addSample(layout, channels, 6 + tick % 8, false);
        if (tick < 31)
            layout.push_back({14 + tick, 2});
    }
    return layout;
}

FrameLayout linearLayout(const std::vector<LogProcessorChannel>& channels)
{
    FrameLayout layout;
    for (std::uint32_t c = 0; c < channels.size(); ++c)
        layout.push_back({c, 2});
    return layout;
}

std::uint16_t frameTag(const std::uint8_t* p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}

std::uint32_t runOf(std::uint32_t tag)
{
    return (tag >> 8) & 0x7F;
}

// The layout of one frame of the file's type, without its tag.
FrameLayout frameLayout(int type, const std::vector<LogProcessorChannel>& channels,
                        std::uint32_t fast, std::uint32_t slow, std::uint32_t verySlow)
{
    switch (type) {
    case 3:
        return type3Layout(channels, verySlow, false);
    case 6:
        return type6Layout(channels);
    case 7:
        return linearLayout(channels);
    default:
        return packedLayout(channels, fast, slow);
    }
}

// A slot of a frame bound to its channel: the channel keeps the first
// `keep` of the slot's `bytes`.
struct BoundSlot
{
    LogProcessorChannel* channel;
    std::uint32_t keep;
    std::uint32_t bytes;
};

std::vector<BoundSlot> bindSlots(const FrameLayout& layout,
                                 std::vector<LogProcessorChannel>& channels)
{
    std::vector<BoundSlot> bound;
    bound.reserve(layout.size());
    for (const FrameSlot& slot : layout) {
        LogProcessorChannel* c = slot.channel < channels.size() ? &channels[slot.channel] : nullptr;
        const std::uint32_t keep = c ? std::min(c->recordSize, slot.bytes) : 0;
        bound.push_back({c, keep, slot.bytes});
    }
    return bound;
}

// Hands the slots of `frame` (`size` bytes) to their channels; false when
// the bytes ran out inside a slot (that sample is not kept).
template <class Check>
bool unpack(const std::vector<BoundSlot>& layout, const std::uint8_t* frame, std::size_t size,
            Check&& afterSample)
{
    std::size_t at = 0;
    for (const BoundSlot& slot : layout) {
        if (size - at < slot.bytes)
            return false;
        if (slot.keep) {
            // Samples are of one or two bytes: stored directly while the
            // reserved space lasts.
            LogProcessorChannel& c = *slot.channel;
            if (slot.keep <= 2 && c.decodeBuffer.size() - c.rawWritten >= slot.keep) {
                std::uint8_t* to = c.decodeBuffer.data() + c.rawWritten;
                to[0] = frame[at];
                if (slot.keep == 2)
                    to[1] = frame[at + 1];
                c.rawWritten += slot.keep;
            } else {
                c.appendRaw(frame + at, slot.keep);
            }
        }
        at += slot.bytes;
        afterSample();
    }
    return true;
}

} // namespace

void LogProcessor::reserveRawSamples()
{
    // What each channel receives from the whole frames: its slots in a frame
    // times the frames, so that together they never exceed the data area
    // (the partial frame of type 3 grows the space it needs).
    const FrameLayout layout =
        frameLayout(fileType_, channels_, fastCount_, slowCount_, verySlowCount_);
    std::vector<std::uint64_t> perFrame(channels_.size(), 0);
    for (const FrameSlot& slot : layout)
        if (slot.channel < perFrame.size())
            ++perFrame[slot.channel];
    const std::uint64_t dataBytes =
        fileSize_ > std::int64_t(dataStart_) ? std::uint64_t(fileSize_ - dataStart_) : 0;
    const std::uint64_t frameCount = frames_;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        LogProcessorChannel& c = channels_[i];
        const std::uint64_t want = std::uint64_t(c.recordSize) * perFrame[i] * frameCount;
        c.decodeBuffer.assign(std::size_t(std::min(want, dataBytes)), 0);
        c.rawWritten = 0;
    }
}

std::uint32_t LogProcessor::segmentTime(std::uint32_t frameIndex) const
{
    const std::uint64_t tick = baseTick_;
    std::uint64_t ms = 0;
    switch (fileType_) {
    case 6:
        ms = tick * frameIndex * 32 / 1000 * logRate_;
        break;
    case 7:
        ms = tick * frameIndex / 1000;
        break;
    default:
        ms = tick * frameIndex / 1000 * logRate_ * 8;
        break;
    }
    return std::uint32_t(ms);
}

void LogProcessor::appendSegment(std::uint32_t tag)
{
    segments_.push_back({std::int32_t(segmentTime(acceptedFrames_)), tag, acceptedFrames_, 0});
    ++segmentCount_;
}

void LogProcessor::markWrapStart()
{
    wrapStart_ = acceptedFrames_;
    wrapOffsets_.resize(channels_.size());
    for (std::size_t i = 0; i < channels_.size(); ++i)
        wrapOffsets_[i] = std::int64_t(channels_[i].rawWritten);
}

void LogProcessor::checkCorruptBlocks(std::uint64_t position)
{
    bool passed = false;
    while (nextCorruptBlock_ < corruptBlocks_.size() &&
           position >= std::uint64_t(corruptBlocks_[nextCorruptBlock_]) * corruptBlockSize_) {
        ++nextCorruptBlock_;
        passed = true;
    }
    if (!passed)
        return;
    // The first channel's time: its samples so far at its period (its rate
    // byte times the log rate, in base ticks of microseconds).
    const LogProcessorChannel& first = channels_.front();
    const std::uint64_t samples = first.recordSize ? first.rawWritten / first.recordSize : 0;
    Beacon beacon;
    beacon.bytes[0] = 5;
    beacon.setTime(std::uint32_t(samples * first.fallbackInterval * baseTick_ / 1000));
    beacons_.push_back(beacon);
}

void LogProcessor::readFrames(korr::TStream& stream)
{
    reserveRawSamples();
    progress(0.2);
    stream.seek(dataStart_, korr::TStream::FromStart);
    FrameReader reader(stream);
    acceptedFrames_ = 0;
    wrapStart_ = -1;
    wrapOffsets_.clear();
    erased_ = false;
    const bool tagged = fileType_ != 1 && fileType_ != 3;
    if (tagged) {
        std::uint8_t t0[2];
        reader.read(t0, 2);
        startTag_ = frameTag(t0);
        expectedTag_ = fileType_ == 4 ? (startTag_ & 0xFF) : startTag_;
        segments_.clear();
    }

    const std::vector<BoundSlot> layout = bindSlots(
        frameLayout(fileType_, channels_, fastCount_, slowCount_, verySlowCount_), channels_);
    frameBuffer_.assign(frameSize_, 0);
    const std::size_t dataBytes = tagged ? frameSize_ - 2u : frameSize_;
    const bool ring = (startTag_ & 0x8000) != 0;

    for (std::uint32_t k = 0; k < frames_; ++k) {
        progress(0.2 + 0.8 * double(k) / double(frames_));
        if (!tagged) {
            reader.read(frameBuffer_.data(), frameSize_);
            unpack(layout, frameBuffer_.data(), dataBytes, [this] { checkForAbort(); });
            checkCorruptBlocks(reader.position());
            continue;
        }
        if (fileType_ != 7)
            checkCorruptBlocks(reader.position());
        // The start tag shifts the frames by two bytes: a last frame that
        // runs past the end ends the data.
        if (reader.left() < frameSize_)
            break;
        frameBuffer_[frameSize_ - 2] = 0xFF;
        frameBuffer_[frameSize_ - 1] = 0xFF;
        try {
            reader.read(frameBuffer_.data(), frameSize_);
        } catch (const korr::EReadError&) {
            break;
        }
        const std::uint32_t tag = frameTag(frameBuffer_.data() + dataBytes);
        const auto decode = [&] {
            unpack(layout, frameBuffer_.data(), dataBytes, [] {});
            ++acceptedFrames_;
        };

        if (fileType_ == 2 || fileType_ == 4) {
            if (tag == 0xFFFF) {
                if (!erased_)
                    appendSegment(0xFFFF);
                erased_ = true;
                continue;
            }
            erased_ = false;
            const std::uint32_t counter = fileType_ == 2 ? tag : (tag & 0xFF);
            const bool newRun = fileType_ == 4 && (tag >> 8) != (startTag_ >> 8) && wrapStart_ < 0;
            if (counter == expectedTag_ || newRun) {
                if (newRun)
                    markWrapStart();
                decode();
            } else if (counter > expectedTag_) {
                appendSegment(tag);
            }
            expectedTag_ = counter;
        } else if (fileType_ == 5 || fileType_ == 6) {
            if (tag == 0xFFFF) {
                if (!ring || wrapStart_ >= 0)
                    break;
                erased_ = true;
                continue;
            }
            if (!erased_ && runOf(tag) == runOf(expectedTag_)) {
                if ((tag & 0xFF) == (expectedTag_ & 0xFF))
                    decode();
                else
                    appendSegment(tag);
            } else {
                markWrapStart();
                erased_ = false;
            }
            expectedTag_ = tag;
        } else {
            if ((tag & 0xFF) == 0xFF || (tag >> 8) == 0xFF) {
                if (ring && wrapStart_ < 0)
                    erased_ = true;
                continue;
            }
            if (!erased_ && runOf(tag) == runOf(expectedTag_)) {
                if ((tag & 0xFF) == (expectedTag_ & 0xFF))
                    decode();
                else
                    appendSegment(tag);
            } else {
                erased_ = false;
                if (ring && runOf(tag) != runOf(expectedTag_))
                    markWrapStart();
            }
            expectedTag_ = tag;
        }
    }

    if (fileType_ == 3) {
        // What follows the whole frames: the layout once more while the data
        // last, whole pairs of very slow channels only.
        const std::vector<BoundSlot> partial =
            bindSlots(type3Layout(channels_, verySlowCount_, true), channels_);
        std::size_t bytes = 0;
        for (const BoundSlot& slot : partial)
            bytes += slot.bytes;
        const std::uint64_t left = reader.left();
        std::vector<std::uint8_t> rest(std::size_t(std::min<std::uint64_t>(left, bytes)));
        if (!rest.empty()) {
            reader.read(rest.data(), std::uint32_t(rest.size()));
            unpack(partial, rest.data(), rest.size(), [] {});
        }
    }

    if (tagged) {
        const bool typeCounter = fileType_ == 2 || fileType_ == 4;
        const std::uint32_t startCounter = fileType_ == 2 ? startTag_ : (startTag_ & 0xFF);
        const std::uint32_t lastCounter = typeCounter ? expectedTag_ : (expectedTag_ & 0xFF);
        if (wrapStart_ >= 0) {
            segments_.insert(segments_.begin(), LogSegment{0, startTag_, 0, 1});
            if (lastCounter != startCounter)
                segments_.insert(segments_.begin(), LogSegment{0, startTag_, 0, 0});
        } else {
            segments_.insert(segments_.begin(), LogSegment{0, startTag_, 0, 0});
        }
    }
    finishFrames();
}

void LogProcessor::finishFrames()
{
    for (LogProcessorChannel& c : channels_)
        c.trimRaw();
    if (wrapStart_ >= 0) {
        // Oldest data first: the bytes from the wrap on, then those before.
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            std::vector<std::uint8_t>& raw = channels_[i].decodeBuffer;
            if (raw.empty() || i >= wrapOffsets_.size() || wrapOffsets_[i] < 0)
                continue;
            const std::size_t offset =
                std::min<std::size_t>(std::size_t(wrapOffsets_[i]), raw.size());
            std::rotate(raw.begin(), raw.begin() + std::ptrdiff_t(offset), raw.end());
        }
        const auto wrap = std::uint32_t(wrapStart_);
        std::size_t firstAfter = segments_.size();
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            LogSegment& s = segments_[i];
            if (s.frameIndex < wrap) {
                s.frameIndex = acceptedFrames_ - wrap + s.frameIndex;
            } else {
                if (firstAfter == segments_.size())
                    firstAfter = i;
                s.frameIndex -= wrap;
            }
            s.startTime = std::int32_t(segmentTime(s.frameIndex));
        }
        if (firstAfter < segments_.size())
            std::rotate(segments_.begin(), segments_.begin() + std::ptrdiff_t(firstAfter),
                        segments_.end());
    }
    progress(1.0);
}

} // namespace vellora
