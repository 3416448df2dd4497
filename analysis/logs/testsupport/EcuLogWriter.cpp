/*
 * Builds ECU log images in memory from a sample function and a per-channel count of the samples
 * already used, so that a test can recompute what a channel should hold. For types 1 to 7 the
 * constructor or linear() lays out the header and setSizes() pads it; a start tag, where the type
 * has one, must come before the first regular frame, and frames are then appended to one buffer.
 * For type 8 the pages gather separately, a frame may run across pages, and bytes() puts header,
 * setup and pages together on request. Both writers share the byte-order helpers and the rule that
 * derives a sample's size from its code.
 */
#include "analysis/logs/testsupport/EcuLogWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace lumo::test {

namespace {

void putBe16(EcuLogBytes& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void putLe16(EcuLogBytes& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void putLe32(EcuLogBytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

void putLe64(EcuLogBytes& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

void writeFileBytes(const std::string& path, const EcuLogBytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, so the check comes after it; a failed flush would
    // otherwise go unnoticed.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

// The first `size` bytes of a sample, most significant first for 2 bytes.
void putValue(EcuLogBytes& out, std::uint16_t value, unsigned size)
{
    // A size of 0 writes nothing here. Callers that need a filled slot use putSlot instead.
    if (size == 2)
        putBe16(out, value);
    else if (size == 1)
        out.push_back(std::uint8_t(value));
}

constexpr const char* kSignatures[] = {
    "ECU LOGGING FILE V0.01",    "ECU LOGGING FILE V0.02",  "ECU LOGGING FILE V0.03",
    "ECU LOGGING FILE V0.04",    "ECU LOGGING FILE V0.05",  "ECU LOGGING FILE V0.06",
    "ECU LINEAR LOG FILE V0.01", "ECU LOG AND SETUP 00v01",
};

// Type 6: the channel of slot `slot` (0-6 fixed, 7 the extra one) of a tick,
// -1 for none.
int type6Channel(unsigned tick, unsigned slot)
{
    if (slot < 6)
        return int(slot);
    // Channels 6 to 13 take turns, so each comes up four times in the 32 ticks; tick 9, for
    // example, carries channel 7.
    if (slot == 6)
        return int(6 + tick % 8);
    // Tick 31 has no extra slot, which leaves 8 * 32 - 1 = 255 slots, or 510 bytes, and room for
    // the tag in a 512-byte frame.
    return tick < 31 ? int(14 + tick) : -1;
}

} // namespace

std::uint16_t defaultEcuLogSample(std::size_t channel, std::uint64_t index)
{
    // The multiplier is odd, so the low byte differs across 256 samples in a row, and the shifted
    // index alters the pattern after that. Channel 0 starts with 1024, then 1024 ^ 157 = 1181.
    return std::uint16_t(((channel + 1) << 10) ^ (index * 0x9D) ^ (index >> 8));
}

EcuLogBytes ecuLogSignature(int type)
{
    if (type < 1 || type > 8)
        throw std::logic_error("no ECU log type " + std::to_string(type));
    const char* text = kSignatures[type - 1];
    // The range ends at strlen, so the terminating zero of the literal stays out and 0x1A follows
    // the text directly.
    EcuLogBytes bytes(text, text + std::strlen(text));
    bytes.push_back(0x1A);
    return bytes;
}

unsigned ecuLogSampleSize(std::uint16_t code)
{
    // This test must come first: 0x7Fxx also has bit 13 set and would otherwise count as 2 bytes.
    // The zero test likewise precedes the bit test, so 0x2000 gives 0.
    if ((code >> 8) == 0x7F)
        return 1;
    if ((code & 0x1FFF) == 0)
        return 0;
    return (code & 0x2000) ? 2 : 1;
}

// ---- Types 1 to 7 ----

EcuLogWriter::EcuLogWriter(int type, std::uint16_t baseTick, std::vector<EcuLogChannel> channels,
                           std::uint16_t dataStart)
    : type_(type), dataStart_(type <= 3 ? 256 : dataStart), channels_(std::move(channels))
{
    if (type < 1 || type > 6)
        throw std::logic_error("the multiplexed writer takes types 1 to 6");
    // The count is stored in a single byte of the header.
    if (channels_.size() > 255)
        throw std::logic_error("at most 255 channel entries");
    header_ = ecuLogSignature(type);
    header_.push_back(std::uint8_t(channels_.size()));
    putLe16(header_, baseTick);
    if (type >= 4)
        putLe16(header_, dataStart_);
    for (const auto& c : channels_) {
        putBe16(header_, c.code);
        header_.push_back(c.spare);
        header_.push_back(c.rate);
    }
    // Comes last because it copies the finished header into the output and derives the sizes from
    // the channel table.
    setSizes();
}

EcuLogWriter EcuLogWriter::linear(std::uint16_t periodMs, const std::vector<std::uint16_t>& codes,
                                  std::uint16_t dataStart, std::uint16_t unused1,
                                  std::uint16_t unused2)
{
    EcuLogWriter w;
    w.type_ = 7;
    w.dataStart_ = dataStart;
    // Type 7 stores codes alone; the spare and rate values here only complete the shared channel
    // table and never reach the header.
    for (std::uint16_t code : codes)
        w.channels_.push_back({code, 0, 1});
    w.header_ = ecuLogSignature(7);
    putBe16(w.header_, std::uint16_t(codes.size()));
    putBe16(w.header_, periodMs);
    putBe16(w.header_, dataStart);
    putBe16(w.header_, unused1);
    putBe16(w.header_, unused2);
    for (std::uint16_t code : codes)
        putBe16(w.header_, code);
    w.setSizes();
    return w;
}

// Meant to run once per writer, since the sizes are appended and not replaced.
void EcuLogWriter::setSizes()
{
    for (const auto& c : channels_)
        sizes_.push_back(ecuLogSampleSize(c.code));
    written_.assign(channels_.size(), 0);
    bytes_ = header_;
    // A header longer than the data start is not cut; the data then follows it directly. Type 1
    // with 58 channels has 26 + 4 * 58 = 258 header bytes, so its data begins at 258 and not at
    // 256.
    if (bytes_.size() < dataStart_)
        bytes_.resize(dataStart_, 0);
    offset_ = bytes_.size();
}

// Works the size out from the table without using up samples. It has to agree with what frameData
// writes plus the tag, because erasedFrame relies on it alone.
std::size_t EcuLogWriter::frameSize() const
{
    auto sum = [&](std::size_t from, std::size_t to) {
        std::size_t s = 0;
        // Stopping at the table's end lets a very slow pair without a second channel count only
        // its first.
        for (std::size_t i = from; i < std::min(to, sizes_.size()); ++i)
            s += sizes_[i];
        return s;
    };
    const std::size_t n = channels_.size();
    switch (type_) {
    case 3: {
        const std::size_t fast = sum(0, 14);
        std::size_t f1 = 0;
        for (std::size_t s = 14; s < 28; s += 2)
            f1 += fast + sum(s, s + 2);
        if (n <= 28)
            return f1;
        // With 30 channels of 2 bytes the fast block is 28 bytes, the seven ticks are 7 * (28 + 4)
        // = 224, and the single very slow pair makes it 224 + 28 + 4 = 256.
        std::size_t size = 0;
        for (std::size_t v = 28; v < n; v += 2)
            size += f1 + fast + sum(v, v + 2);
        return size;
    }
    case 6:
        return 512;
    case 7:
        return 2 * n + 2;
    default: {
        const std::size_t fastCount = n >= 8 ? n - 8 : 0;
        return 8 * sum(0, fastCount) + sum(fastCount, n) + (tagged() ? 2 : 0);
    }
    }
}

EcuLogWriter& EcuLogWriter::startTag(std::uint16_t tag)
{
    // Compares the file offset and not the buffer size, as take() may already have emptied the
    // buffer. The larger of the two values covers a header that runs past the data start.
    if (!tagged() || started_ || offset_ != std::max<std::uint64_t>(dataStart_, header_.size()))
        throw std::logic_error("the start tag belongs right at the data start of a tagged type");
    putBe16(bytes_, tag);
    offset_ += 2;
    started_ = true;
    return *this;
}

void EcuLogWriter::putSample(EcuLogBytes& out, std::size_t channel)
{
    putValue(out, samples_(channel, written_[channel]), sizes_[channel]);
    // Counts even for a channel of size 0, which writes no byte.
    ++written_[channel];
}

void EcuLogWriter::putSlot(EcuLogBytes& out, std::size_t channel)
{
    // A channel past the table is treated as size 0: the slot gets two filler bytes and no sample
    // is counted.
    const unsigned size = channel < sizes_.size() ? sizes_[channel] : 0;
    if (size == 2) {
        putSample(out, channel);
        return;
    }
    if (size == 1)
        putSample(out, channel);
    else
        out.push_back(kFiller);
    out.push_back(kFiller);
}

void EcuLogWriter::frameData(EcuLogBytes& out)
{
    const std::size_t n = channels_.size();
    switch (type_) {
    case 3: {
        // Thrown before any sample is taken, so the counters stay as they were.
        if (n < 28)
            throw std::logic_error("a type-3 frame needs 28 channel entries");
        auto fastBlock = [&] {
            for (std::size_t c = 0; c < 14; ++c)
                putSample(out, c);
        };
        auto sevenTicks = [&] {
            for (std::size_t s = 14; s < 28; s += 2) {
                fastBlock();
                putSample(out, s);
                putSample(out, s + 1);
            }
        };
        if (n == 28) {
            sevenTicks();
            return;
        }
        // Each very slow pair repeats the seven ticks, so per pair a fast channel gets 8 samples
        // and a slow one gets 1.
        for (std::size_t v = 28; v < n; v += 2) {
            sevenTicks();
            fastBlock();
            putSample(out, v);
            if (v + 1 < n)
                putSample(out, v + 1);
        }
        return;
    }
    case 6:
        for (unsigned tick = 0; tick < 32; ++tick)
            for (unsigned slot = 0; slot < 8; ++slot) {
                const int c = type6Channel(tick, slot);
                // An index beyond the table becomes n, which putSlot turns into filler; the slot
                // has to be kept so that later ones do not shift.
                if (c >= 0)
                    putSlot(out, std::size_t(c) < n ? std::size_t(c) : n);
            }
        return;
    case 7:
        for (std::size_t c = 0; c < n; ++c)
            putSlot(out, c);
        return;
    default: {
        if (n < 8)
            throw std::logic_error("a multiplexed frame needs 8 channel entries");
        // One pass per slow channel, so in a frame each fast channel gets 8 samples and each slow
        // one gets 1.
        for (std::size_t s = n - 8; s < n; ++s) {
            for (std::size_t c = 0; c < n - 8; ++c)
                putSample(out, c);
            putSample(out, s);
        }
    }
    }
}

EcuLogBytes EcuLogWriter::frameBytes(std::uint16_t tag)
{
    if (tagged() && !started_)
        throw std::logic_error("a tagged type's frames follow its start tag");
    EcuLogBytes out;
    out.reserve(frameSize());
    // Advances the sample counters even if the caller drops the bytes or appends only part of
    // them, so the next frame carries on after these samples.
    frameData(out);
    if (tagged())
        putBe16(out, tag);
    return out;
}

EcuLogWriter& EcuLogWriter::frame(std::uint16_t tag)
{
    return raw(frameBytes(tag));
}

EcuLogWriter& EcuLogWriter::erasedFrame()
{
    // Bypasses the sample counters and the start tag check; for tagged types the tag bytes are
    // 0xFF as well.
    return raw(EcuLogBytes(frameSize(), 0xFF));
}

EcuLogWriter& EcuLogWriter::raw(const EcuLogBytes& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    // The offset moves with every append and is not reset by take(), so it remains the position in
    // the whole file.
    offset_ += bytes.size();
    return *this;
}

EcuLogBytes EcuLogWriter::sampleBytes(std::size_t channel, std::uint64_t first,
                                      std::uint64_t count) const
{
    EcuLogBytes out;
    // Asks the sample function again and leaves the counters alone, so it matches the frames only
    // while the same function is set and gives the same value for the same arguments. Filler bytes
    // are not included.
    for (std::uint64_t k = first; k < first + count; ++k)
        putValue(out, samples_(channel, k), sizes_.at(channel));
    return out;
}

EcuLogBytes EcuLogWriter::take()
{
    EcuLogBytes out;
    out.swap(bytes_);
    return out;
}

void EcuLogWriter::writeTo(const std::string& path) const
{
    writeFileBytes(path, bytes_);
}

EcuLogBytes corruptBlockList(std::uint32_t blockSize, const std::vector<std::uint32_t>& blocks)
{
    EcuLogBytes out;
    putLe32(out, blockSize);
    for (std::uint32_t block : blocks)
        putLe32(out, block);
    return out;
}

// ---- Type 8 ----

EcuLogBytes compactSetup(const CompactSetup& setup)
{
    const char* text = "ZR80 SETUP 00v01";
    // The text is exactly 16 characters, so its terminating zero is left out.
    EcuLogBytes out(text, text + 16);
    putBe16(out, setup.pageSize);
    putBe16(out, setup.eccSize);
    putBe16(out, setup.tick);
    out.push_back(setup.divider);
    out.push_back(std::uint8_t(setup.fast.size()));
    out.push_back(std::uint8_t(setup.slow.size()));
    for (std::uint16_t code : setup.fast)
        putBe16(out, code);
    for (std::uint16_t code : setup.slow)
        putBe16(out, code);
    return out;
}

EcuSetupLogWriter::EcuSetupLogWriter(const CompactSetup& setup, EccCoder coder)
    : EcuSetupLogWriter(compactSetup(setup), setup.pageSize, setup.eccSize, std::move(coder))
{
    std::vector<std::size_t> fast;
    std::vector<std::size_t> slow;
    std::vector<unsigned> sizes;
    for (std::uint16_t code : setup.fast) {
        // Channels are numbered in table order, the fast ones first, and the slow ones continue
        // the same numbering.
        fast.push_back(sizes.size());
        sizes.push_back(std::min(ecuLogSampleSize(code), 2u));
    }
    for (std::uint16_t code : setup.slow) {
        slow.push_back(sizes.size());
        sizes.push_back(std::min(ecuLogSampleSize(code), 2u));
    }
    std::vector<std::size_t> order;
    // Two fast channels and one slow one give 0 1 repeated 16 times and then 2: 33 slots, or 66
    // bytes.
    for (int i = 0; i < 16; ++i)
        order.insert(order.end(), fast.begin(), fast.end());
    order.insert(order.end(), slow.begin(), slow.end());
    setFrameOrder(std::move(order), std::move(sizes));
}

EcuSetupLogWriter::EcuSetupLogWriter(EcuLogBytes setup, std::uint32_t pageSize,
                                     std::uint32_t eccSize, EccCoder coder)
    : setup_(std::move(setup)), pageSize_(pageSize), eccSize_(eccSize), coder_(std::move(coder))
{
    // Each 256-byte block needs 3 code bytes, so a 512-byte page needs at least 6. Without ECC
    // bytes the coder is never called and the page size may be any.
    if (eccSize_ != 0 && (pageSize_ % 256 != 0 || eccSize_ < pageSize_ / 256 * 3 || !coder_))
        throw std::logic_error("pages with ECC bytes need whole blocks, room and a coder");
}

// Restarts sample numbering at 0 for every channel and begins a new frame; pages already written
// stay. Each index in the order must be below the number of sizes.
void EcuSetupLogWriter::setFrameOrder(std::vector<std::size_t> order, std::vector<unsigned> sizes)
{
    order_ = std::move(order);
    sizes_ = std::move(sizes);
    written_.assign(sizes_.size(), 0);
    pending_.assign(sizes_.size(), 0);
    position_ = 0;
}

void EcuSetupLogWriter::setEntries(std::uint32_t countField, std::uint32_t entriesWritten)
{
    countField_ = countField;
    entries_ = entriesWritten;
}

std::size_t EcuSetupLogWriter::page(std::uint16_t runId, const std::vector<EcuLogBeacon>& beacons,
                                    std::optional<std::uint16_t> endWord)
{
    // Clearing the pending counts without adding them to the written ones makes the new run's
    // first frame reuse the same sample indexes.
    if (runId_ && *runId_ != runId) {
        // The reader drops the samples of the unfinished frame.
        std::fill(pending_.begin(), pending_.end(), 0);
        position_ = 0;
    }
    runId_ = runId;
    EcuLogBytes data;
    putLe16(data, runId);
    for (const auto& b : beacons) {
        data.push_back(b.type);
        data.insert(data.end(), b.fields.begin(), b.fields.end());
        putLe32(data, b.ms);
    }
    if (data.size() > pageSize_)
        throw std::logic_error("more beacons than the page holds");
    std::size_t slots = 0;
    if (endWord) {
        putLe16(data, *endWord);
        // Without an end word or a frame order no slots are written. A 512-byte page without
        // beacons has 508 bytes left after the run id and end word, so 254 slots; with 33-slot
        // frames that is 7 whole frames and 23 slots of the next, which a following page of the
        // same run continues.
        while (!order_.empty() && data.size() + 2 <= pageSize_) {
            const std::size_t c = order_[position_];
            // A channel can occur several times in a frame, so the pending count is added to the
            // samples of completed frames to get the next index.
            const std::uint16_t value = samples_(c, written_[c] + pending_[c]);
            ++pending_[c];
            if (sizes_[c] == 2) {
                putBe16(data, value);
            } else {
                data.push_back(sizes_[c] == 1 ? std::uint8_t(value) : EcuLogWriter::kFiller);
                data.push_back(EcuLogWriter::kFiller);
            }
            ++slots;
            ++slots_;
            if (++position_ == order_.size()) {
                position_ = 0;
                // Samples become written only here, once the whole frame is out, which keeps
                // samplesWritten at what a reader can recover.
                for (std::size_t i = 0; i < written_.size(); ++i)
                    written_[i] += std::exchange(pending_[i], 0);
            }
        }
    }
    addPage(std::move(data));
    return slots;
}

void EcuSetupLogWriter::rawPage(const EcuLogBytes& data)
{
    if (data.size() > pageSize_)
        throw std::logic_error("more data than a page holds");
    addPage(data);
}

void EcuSetupLogWriter::addPage(EcuLogBytes data)
{
    // Padding comes before the coding, so the codes of a short page also cover its 0xFF bytes.
    data.resize(pageSize_, 0xFF);
    pages_.insert(pages_.end(), data.begin(), data.end());
    EcuLogBytes spare(eccSize_, 0xFF);
    if (eccSize_ != 0)
        for (std::uint32_t block = 0; block < pageSize_ / 256; ++block) {
            const auto code = coder_(data.data() + 256 * block);
            // Block b's code sits at 3 * b. With 512-byte pages and 16 ECC bytes the codes fill
            // bytes 0 to 5, and 6 to 15 stay 0xFF.
            std::copy(code.begin(), code.end(), spare.begin() + 3 * block);
        }
    pages_.insert(pages_.end(), spare.begin(), spare.end());
}

void EcuSetupLogWriter::rawTail(const EcuLogBytes& bytes)
{
    // Neither padded nor coded, so a page added afterwards would no longer start on a page
    // boundary.
    pages_.insert(pages_.end(), bytes.begin(), bytes.end());
}

EcuLogBytes EcuSetupLogWriter::sampleBytes(std::size_t channel, std::uint64_t first,
                                           std::uint64_t count) const
{
    EcuLogBytes out;
    for (std::uint64_t k = first; k < first + count; ++k)
        putValue(out, samples_(channel, k), sizes_.at(channel));
    return out;
}

EcuLogBytes EcuSetupLogWriter::bytes() const
{
    EcuLogBytes out = ecuLogSignature(8);
    // The fixed part is 24 bytes of signature, 8 of setup offset and 4 of count, 36 in all. One
    // entry puts the setup at 44, and a compact setup with three codes, 31 bytes long, puts the
    // pages at 75.
    const std::uint64_t setupOffset = 36 + 8 * std::uint64_t(entries_);
    const std::uint64_t logOffset = setupOffset + setup_.size();
    putLe64(out, setupOffset);
    // The stored count is independent of the entries that follow, so a test can make the two
    // disagree; the offsets go by the entries really written.
    putLe32(out, countField_);
    for (std::uint32_t i = 0; i < entries_; ++i)
        putLe64(out, i == 0 ? logOffset : 0);
    out.insert(out.end(), setup_.begin(), setup_.end());
    out.insert(out.end(), pages_.begin(), pages_.end());
    return out;
}

void EcuSetupLogWriter::writeTo(const std::string& path) const
{
    writeFileBytes(path, bytes());
}

} // namespace lumo::test
