#include "app/simulator/RawLogWriter.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/files/TempFiles.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace txcore {

namespace {

constexpr std::uint16_t kBaseTick = 1000;
constexpr std::uint16_t kRecordTag = 0x0100;
constexpr std::uint32_t kPageSize = 4096;
// Format 0: the slow channels of a frame, one a tick.
constexpr std::size_t kSlowChannels = 8;
// Format 0: the header ends at 256; its table starts after the 26-byte head.
constexpr std::size_t kMaxNormalChannels = (256 - 26) / 4;
// Format 1: the header ends at 512, the codes start after 36 bytes.
constexpr std::size_t kMaxLinearChannels = (512 - 36) / 2;
constexpr std::size_t kV006Channels = 45;
// Format 3: fast blocks per frame.
constexpr std::size_t kFastBlocks = 16;

// A failure that becomes the result's error text.
struct WriteError
{
    const char* text;
};

const char* const kNoSetup = "ECU does not support internal logging";
const char* const kFormatNotSupported = "ECU internal logging format not supported by simulator";
const char* const kInvalidRate = "Invalid log rate";
const char* const kCountMismatch = "Internal logging channel count mismatch";
const char* const kInvalidSize = "Invalid channel size";

// Bytes of a sample as the decoders size it from the log code.
std::uint32_t decodedSize(std::uint16_t code)
{
    if ((code >> 8) == 0x7F)
        return 1;
    if (code == 0)
        return 0;
    return (code & 0x2000) ? 2 : 1;
}

// The file being written, collected into large writes.
class OutFile
{
public:
    explicit OutFile(const korr::String& path)
        : file_(path, korr::TFileStream::ModeCreate | korr::TFileStream::ModeSequential)
    {}
    void put(std::uint8_t byte)
    {
        if (position_ >= limit_)
            return;
        buffer_.push_back(byte);
        ++position_;
        if (buffer_.size() >= kFlushAt)
            drain();
    }
    void put(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i)
            put(p[i]);
    }
    void putBE16(std::uint16_t v)
    {
        put(std::uint8_t(v >> 8));
        put(std::uint8_t(v));
    }
    void putLE16(std::uint16_t v)
    {
        put(std::uint8_t(v));
        put(std::uint8_t(v >> 8));
    }
    void text(const char* t) { put(t, std::strlen(t)); }
    // Zero bytes up to `offset`; nothing when already there or beyond.
    void zeroFillTo(std::uint64_t offset)
    {
        while (position_ < offset)
            put(0);
    }
    std::uint64_t position() const { return position_; }
    // Bytes beyond `offset` are dropped.
    void limitTo(std::uint64_t offset) { limit_ = offset; }
    bool full() const { return position_ >= limit_; }
    void close()
    {
        drain();
        file_.flush();
        file_.close();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    void drain()
    {
        if (!buffer_.empty())
            file_.write(buffer_.data(), std::uint32_t(buffer_.size()));
        buffer_.clear();
    }
    korr::TFileStream file_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t position_ = 0;
    std::uint64_t limit_ = std::numeric_limits<std::uint64_t>::max();
};

// The ZR80 log's pages: every page starts with the header word (the run
// id, 0) and 0xFFFF (an empty beacon table), written when data reaches it,
// so a log that ends on a page border has no empty header after it.
class EcuLogSimulatorBlockStream
{
public:
    EcuLogSimulatorBlockStream(OutFile& inner, std::uint32_t blockSize, std::uint16_t headerWord)
        : inner_(inner), blockSize_(blockSize), headerWord_(headerWord)
    {}
    void write(const std::uint8_t* data, std::size_t n)
    {
        while (n > 0) {
            if (inner_.position() % blockSize_ == 0) {
                inner_.putBE16(headerWord_);
                inner_.putBE16(0xFFFF);
            }
            const std::uint64_t room = blockSize_ - inner_.position() % blockSize_;
            const std::size_t now = std::size_t(std::min<std::uint64_t>(room, n));
            inner_.put(data, now);
            data += now;
            n -= now;
        }
    }
    bool atBlockBorder() const { return inner_.position() % blockSize_ == 0; }

private:
    OutFile& inner_;
    std::uint32_t blockSize_;
    std::uint16_t headerWord_;
};

// One 2-byte slot of a sample: a 1-byte sample in its first byte, nothing
// for size 0.
std::array<std::uint8_t, 2> slotOf(SimLogChannel& channel)
{
    std::array<std::uint8_t, 2> slot{0, 0};
    const std::vector<std::uint8_t> sample = channel.takeSample();
    std::copy(sample.begin(), sample.end(), slot.begin());
    return slot;
}

void putSample(OutFile& out, SimLogChannel& channel)
{
    const std::vector<std::uint8_t> sample = channel.takeSample();
    out.put(sample.data(), sample.size());
}

void putSlot(OutFile& out, SimLogChannel& channel)
{
    const auto slot = slotOf(channel);
    out.put(slot.data(), slot.size());
}

// A rate byte of a channel table: refused when it does not fit.
std::uint8_t rateByte(std::int64_t value)
{
    if (value <= 0 || value > 0xFF)
        throw WriteError{kInvalidRate};
    return std::uint8_t(value);
}

void writeChannelTable(OutFile& out, const std::vector<SimLogChannel>& channels)
{
    for (const SimLogChannel& c : channels) {
        out.putBE16(c.logCode());
        out.put(0);
        out.put(c.rateCode);
    }
}

void checkSizes(const std::vector<SimLogChannel>& channels)
{
    for (const SimLogChannel& c : channels)
        if (c.size > 2)
            throw WriteError{kInvalidSize};
}

// The sampling width the decoders read: the log code's size.
void useDecodedSizes(std::vector<SimLogChannel>& channels)
{
    for (SimLogChannel& c : channels)
        c.size = decodedSize(c.logCode());
}

// Ticks t = 0, rate, 2 rate, ... while t <= duration.
std::uint64_t ticksFor(std::uint32_t duration, std::int64_t rate)
{
    return std::uint64_t(duration) / std::uint64_t(rate) + 1;
}

std::uint64_t roundUp(std::uint64_t n, std::uint64_t unit)
{
    return (n + unit - 1) / unit * unit;
}

// After the last whole frame the log goes on with further ticks to the next
// 4096-byte border and stops there, inside a frame unless one ends there: an
// ECU's log memory is whole blocks of every transfer block size, so a
// download adds no padding for the decoders to read as frames, and they
// leave the cut frame out.
template <class Tick>
void fillToBlockBorder(OutFile& out, std::uint64_t& tick, Tick&& writeTick)
{
    out.limitTo(roundUp(out.position(), kPageSize));
    while (!out.full())
        writeTick(tick++);
}

// "ECU LOGGING FILE V0.01": the last 8 channels slow, the others fast.
// Every tick one fast block and the next slow channel; a frame is 8 ticks
// and the last one is completed with further ticks.
void writeNormal(OutFile& out, RawLogInput& in, std::uint32_t duration)
{
    std::vector<SimLogChannel>& channels = in.channels;
    if (channels.size() < kSlowChannels || channels.size() > kMaxNormalChannels)
        throw WriteError{kCountMismatch};
    // A step beyond a rate byte is refused below; this keeps the product small.
    if (in.rate > 0xFFFF)
        throw WriteError{kInvalidRate};
    std::int64_t step = in.rate * 41 / 10;
    if (step == 0)
        step = 1;
    const std::size_t fast = channels.size() - kSlowChannels;
    const std::uint8_t fastRate = rateByte(step);
    const std::uint8_t slowRate = rateByte(step * std::int64_t(kSlowChannels));
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i].rateCode = i < fast ? fastRate : slowRate;
    useDecodedSizes(channels);

    out.text("ECU LOGGING FILE V0.01\x1A");
    out.put(std::uint8_t(channels.size()));
    out.putLE16(kBaseTick);
    writeChannelTable(out, channels);
    out.zeroFillTo(256);

    auto writeTick = [&](std::uint64_t tick) {
        for (std::size_t i = 0; i < fast; ++i)
            putSample(out, channels[i]);
        putSample(out, channels[fast + tick % kSlowChannels]);
    };
    // Channels whose log codes carry no sample bytes give frames of nothing:
    // the log is its header alone (further ticks would never reach a border).
    if (std::all_of(channels.begin(), channels.end(),
                    [](const SimLogChannel& c) { return c.size == 0; }))
        return;
    const std::uint64_t ticks = roundUp(ticksFor(duration, step), kSlowChannels);
    std::uint64_t tick = 0;
    while (tick < ticks)
        writeTick(tick++);
    fillToBlockBorder(out, tick, writeTick);
}

// "ECU LINEAR LOG FILE V0.01": after the start tag, one record a tick of a
// 2-byte slot per channel and the tag.
void writeLinear(OutFile& out, RawLogInput& in, std::uint32_t duration)
{
    std::vector<SimLogChannel>& channels = in.channels;
    if (channels.empty() || channels.size() > kMaxLinearChannels)
        throw WriteError{kCountMismatch};
    if (in.rate > 0xFFFF)
        throw WriteError{kInvalidRate};
    checkSizes(channels);
    useDecodedSizes(channels);

    out.text("ECU LINEAR LOG FILE V0.01\x1A");
    out.putBE16(std::uint16_t(channels.size()));
    out.putBE16(std::uint16_t(in.rate));
    out.putBE16(512);
    out.putBE16(1024);
    out.putBE16(in.definitionBigEndian ? 0x0100 : 0x0001);
    for (const SimLogChannel& c : channels)
        out.putBE16(c.logCode());
    out.zeroFillTo(512);

    out.putBE16(kRecordTag);
    auto writeTick = [&](std::uint64_t) {
        for (SimLogChannel& c : channels)
            putSlot(out, c);
        out.putBE16(kRecordTag);
    };
    const std::uint64_t ticks = ticksFor(duration, in.rate);
    std::uint64_t tick = 0;
    while (tick < ticks)
        writeTick(tick++);
    fillToBlockBorder(out, tick, writeTick);
}

// "ECU LOGGING FILE V0.06": 45 channels, after the start tag frames of 32
// ticks of 2-byte slots, each ending in the tag; the last frame completed.
void writeV006(OutFile& out, RawLogInput& in, std::uint32_t duration)
{
    std::vector<SimLogChannel>& channels = in.channels;
    if (channels.size() != kV006Channels)
        throw WriteError{kCountMismatch};
    const std::uint8_t fastRate = rateByte(in.rate);
    const std::uint8_t slowRate = rateByte(in.rate << 3);
    const std::uint8_t extraRate = rateByte(in.rate << 5);
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i].rateCode = i < 6 ? fastRate : i < 14 ? slowRate : extraRate;
    useDecodedSizes(channels);

    out.text("ECU LOGGING FILE V0.06\x1A");
    out.put(std::uint8_t(channels.size()));
    out.putLE16(kBaseTick);
    out.putLE16(512);
    writeChannelTable(out, channels);
    out.zeroFillTo(512);

    out.putBE16(kRecordTag);
    auto writeTick = [&](std::uint64_t tick) {
        const std::size_t f = std::size_t(tick % 32);
        for (std::size_t i = 0; i < 6; ++i)
            putSlot(out, channels[i]);
        putSlot(out, channels[6 + f % 8]);
        if (f != 31)
            putSlot(out, channels[14 + f]);
        else
            out.putBE16(kRecordTag);
    };
    const std::uint64_t ticks = roundUp(ticksFor(duration, in.rate), 32);
    std::uint64_t tick = 0;
    while (tick < ticks)
        writeTick(tick++);
    fillToBlockBorder(out, tick, writeTick);
}

// ZR80: the raw setup, then pages of frames of the fast channels 16 times
// and the slow channels once. After the last frame further ticks fill the
// last page; the frame they leave unfinished is one the decoder drops.
void writeZr80(OutFile& out, RawLogInput& in, std::uint32_t duration, const korr::String& setupPath)
{
    std::vector<SimLogChannel>& channels = in.channels;
    const std::uint32_t fast = in.groupCounts[0];
    const std::uint32_t slow = in.groupCounts[2];
    if (channels.empty() || in.groupCounts[1] != 0 || fast > 0xFF || slow > 0xFF ||
        std::uint64_t(fast) + slow != channels.size())
        throw WriteError{kCountMismatch};
    const std::uint8_t rate = rateByte(in.rate);
    checkSizes(channels);
    useDecodedSizes(channels);

    OutFile setup(setupPath);
    setup.text("ZR80 SETUP 00v01");
    setup.putBE16(std::uint16_t(kPageSize));
    setup.putBE16(0);
    setup.putBE16(kBaseTick);
    setup.put(rate);
    setup.put(std::uint8_t(fast));
    setup.put(std::uint8_t(slow));
    for (const SimLogChannel& c : channels)
        setup.putBE16(c.logCode());
    setup.close();

    EcuLogSimulatorBlockStream pages(out, kPageSize, 0);
    std::size_t position = 0;
    const std::size_t frameSlots = kFastBlocks * fast + slow;
    // The next slot of the frame sequence.
    auto nextSlot = [&] {
        const std::size_t channel = position < kFastBlocks * fast
                                        ? position % fast
                                        : fast + (position - kFastBlocks * fast);
        const auto slot = slotOf(channels[channel]);
        pages.write(slot.data(), slot.size());
        position = (position + 1) % frameSlots;
    };
    // A frame is 16 fast ticks, also without fast channels: the decoder
    // times its frames by 16 fast periods.
    const std::uint64_t frames = roundUp(ticksFor(duration, in.rate), kFastBlocks) / kFastBlocks;
    for (std::uint64_t f = 0; f < frames; ++f)
        for (std::size_t s = 0; s < frameSlots; ++s)
            nextSlot();
    while (!pages.atBlockBorder())
        nextSlot();
}

} // namespace

std::vector<std::uint8_t> SimLogChannel::takeSample()
{
    using namespace vellora;
    if (value.isUndefined())
        value = Var(0, VarType::UInt16);
    std::uint64_t bits = 0;
    if (value.isDouble()) {
        value = Var::ofDouble(value.asDouble() + 1.0);
        bits = value.payload();
    } else if (value.isFloat()) {
        value = Var::ofFloat(value.asFloat() + 1.0f);
        bits = value.payload() & 0xFFFFFFFFu;
    } else {
        // Integers wrap at their width; signed ones stay sign-extended.
        const unsigned width = std::min(value.size(), 8u) * 8;
        std::uint64_t next = value.payload() + 1;
        if (width > 0 && width < 64) {
            const std::uint64_t mask = (std::uint64_t(1) << width) - 1;
            next &= mask;
            if (value.isSigned() && (next >> (width - 1)) & 1)
                next |= ~mask;
        }
        value.setPayload(next);
        bits = next;
    }
    const std::uint32_t n = std::min<std::uint32_t>(size, 8);
    std::vector<std::uint8_t> bytes(n);
    for (std::uint32_t i = 0; i < n; ++i)
        bytes[i] = std::uint8_t(bits >> (8 * i));
    if (bigEndian)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

std::optional<RawLogInput> collectRawLogInput(vellora::ICalibration& calibration)
{
    vellora::Vdf* vdf = calibration.vdf();
    if (!vdf)
        return std::nullopt;
    std::vector<vellora::InternalLoggingSetup> setups;
    try {
        setups = vellora::internalLoggingSetups(*vdf, &calibration);
    } catch (const vellora::InvalidInternalLoggingSetup&) {
        // Clashing slots: the ECU has no usable internal log.
        return std::nullopt;
    }
    if (setups.empty())
        return std::nullopt;
    const vellora::InternalLoggingSetup& setup = setups.front();
    RawLogInput input;
    input.formatCode = setup.formatCode();
    input.rate = setup.logRate(&calibration);
    input.definitionBigEndian = vdf->endianMode() == vellora::EndianMode::BigEndian;
    for (const vellora::InternalLoggingChannel& c : setup.channels()) {
        // A channel without a log address records nothing; its slot stays
        // counted in the groups of the channels after it.
        if (c.logAddress.value() == 0)
            continue;
        SimLogChannel channel;
        channel.logAddress = c.logAddress;
        channel.size = c.size();
        channel.value =
            c.dataObject ? c.value(&calibration) : vellora::Var(0, vellora::VarType::UInt16);
        // The log's order, not the object's: a little-endian unit's 16-bit
        // value is logged most significant byte first all the same.
        channel.bigEndian = true;
        ++input.groupCounts[std::size_t(setup.groupOf(c.index) - 1)];
        input.channels.push_back(channel);
    }
    return input;
}

CreateRawLogResult writeRawLogFiles(RawLogInput input, std::uint32_t duration,
                                    const TempPathFn& makePath)
{
    CreateRawLogResult result;
    if (input.formatCode < 0 || input.formatCode > 3) {
        result.error = kFormatNotSupported;
        return result;
    }
    // A temporary name that cannot be made passes to the caller.
    result.rawLogPath = makePath(korr::String("rawlog"));
    if (input.formatCode == 3)
        result.rawSetupPath = makePath(korr::String("rawsetup"));
    try {
        OutFile out(result.rawLogPath);
        if (input.rate <= 0)
            throw WriteError{kInvalidRate};
        switch (input.formatCode) {
        case 0:
            writeNormal(out, input, duration);
            break;
        case 1:
            writeLinear(out, input, duration);
            break;
        case 2:
            writeV006(out, input, duration);
            break;
        case 3:
            writeZr80(out, input, duration, result.rawSetupPath);
            break;
        }
        out.close();
        result.success = true;
    } catch (const WriteError& e) {
        result.error = e.text;
    } catch (const korr::Exception& e) {
        result.error = e.message();
    }
    return result;
}

CreateRawLogResult writeRawLog(vellora::ICalibration& calibration, std::uint32_t duration)
{
    std::optional<RawLogInput> input = collectRawLogInput(calibration);
    if (!input) {
        CreateRawLogResult result;
        result.error = kNoSetup;
        return result;
    }
    return writeRawLogFiles(std::move(*input), duration,
                            [](const korr::String& name) { return korr::tempFilePath(name); });
}

} // namespace txcore
