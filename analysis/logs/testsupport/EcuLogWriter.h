#pragma once
// Raw ECU internal logs of the eight file types, for tests, fuzz seeds and
// benchmarks. They are laid out as the log processor reads real ECU files,
// byte for byte: the ECU simulator is checked against these, not the other
// way round.
//
// EcuLogWriter writes types 1 to 7. Types 1 to 6: the leading text, the
// channel count (8-bit), `baseTick` (16-bit LE), for types 4, 5 and 6 the
// data start (16-bit LE), then one 4-byte entry per channel (code BE, a
// spare byte, the rate byte), zero bytes up to the data start. Type 7: the
// leading text, then 16-bit BE fields: channel count, frame period in ms,
// data start, two unused values, the channel codes; zero bytes up to the
// data start. Types 2 and 4 to 7 begin their data with the start tag and end
// every frame in a tag, both BE.
//
// Frames take their samples from a sample function: sample k of channel c
// is written with the channel's size (the code rule), a 2-byte sample most
// significant byte first, a 1-byte sample as the value's low byte. Each
// channel counts its own samples across frames, so a test recomputes what a
// channel holds with sampleBytes. Frame layouts:
//   1, 2, 4, 5  for each slow channel (the last 8 entries): one sample of
//               every fast channel, then that slow channel's sample;
//   3           14 fast, 14 slow, the rest very slow: for each pair of very
//               slow channels seven ticks (fast block, slow pair 14/15 ...
//               26/27), then a fast block and the very slow pair (its second
//               left out when it does not exist); without very slow channels
//               the seven ticks alone;
//   6           32 ticks of 2-byte slots: the 6 fast channels, slow channel
//               6 + tick mod 8, then in ticks 0 to 30 channel 14 + tick;
//               510 bytes;
//   7           one 2-byte slot per channel.
// A slot holds a 1-byte sample in its first byte; the bytes of a slot that
// carries nothing (second byte of a 1-byte sample, a channel of size 0, a
// position beyond the channel table) are kFiller.
//
// EcuSetupLogWriter writes type 8: the leading text, the setup offset (64-bit
// LE), the entry count (32-bit LE) and the 64-bit LE entries (the first the
// start of the log pages), the setup at its offset and the log pages after
// it. compactSetup lays out the compact setup (all BE). A log page is the run
// id (16-bit LE), 12-byte beacons, an end word (normally 0xFFFF) and 2-byte
// frame slots to the end of the page, taken in the frame order of the setup
// (the fast channels 16 times over, then the slow ones) from the sample
// function; each page's data is followed by its ECC bytes: the code of every
// 256-byte block from the coder the caller gives, the rest 0xFF.
//
// corruptBlockList gives the ".corrupt" side file of a log.
//
// Logic errors of the caller (a frame before the start tag, too few channels
// for a layout) throw std::logic_error. Single-threaded.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumo::test {

using EcuLogBytes = std::vector<std::uint8_t>;

// Sample `index` of channel `channel` (0-based, table order).
using EcuLogSampleFn = std::function<std::uint16_t(std::size_t channel, std::uint64_t index)>;

// A value that differs between channels and between neighbouring samples.
std::uint16_t defaultEcuLogSample(std::size_t channel, std::uint64_t index);

// The leading text of a type (1 to 8) with its 0x1A.
EcuLogBytes ecuLogSignature(int type);

// Bytes of one sample: 1 for a code 0x7Fxx, 0 when the item code (the low
// 13 bits) is 0, 2 with bit 13 set, else 1.
unsigned ecuLogSampleSize(std::uint16_t code);

// The tag of types 5 to 7: ring flag in bit 15, run number in bits 14-8,
// frame counter in bits 7-0.
constexpr std::uint16_t ecuLogTag(bool ring, unsigned run, unsigned counter)
{
    return std::uint16_t((ring ? 0x8000u : 0u) | ((run & 0x7Fu) << 8) | (counter & 0xFFu));
}

struct EcuLogChannel
{
    std::uint16_t code = 0;
    // The byte the processor does not interpret.
    std::uint8_t spare = 0;
    // The first channel's rate byte is the log rate.
    std::uint8_t rate = 1;
};

class EcuLogWriter
{
public:
    static constexpr std::uint8_t kFiller = 0xA5;

    // Types 1 to 6. The data start is 256 for types 1 to 3 whatever is given.
    EcuLogWriter(int type, std::uint16_t baseTick, std::vector<EcuLogChannel> channels,
                 std::uint16_t dataStart = 256);
    // Type 7: frame period in ms, the channel codes, the data start and the
    // two values the processor does not use.
    static EcuLogWriter linear(std::uint16_t periodMs, const std::vector<std::uint16_t>& codes,
                               std::uint16_t dataStart = 256, std::uint16_t unused1 = 0,
                               std::uint16_t unused2 = 0);

    void setSamples(EcuLogSampleFn samples) { samples_ = std::move(samples); }

    int type() const { return type_; }
    bool tagged() const { return type_ == 2 || (type_ >= 4 && type_ <= 7); }
    std::size_t channelCount() const { return channels_.size(); }
    const std::vector<EcuLogChannel>& channels() const { return channels_; }
    unsigned sampleSize(std::size_t channel) const { return sizes_.at(channel); }
    // Bytes per frame, the tag included.
    std::size_t frameSize() const;

    // The header alone, without the zero bytes up to the data start.
    const EcuLogBytes& header() const { return header_; }

    // Appends the 2-byte start tag; only right at the data start.
    EcuLogWriter& startTag(std::uint16_t tag);
    // Appends one frame (ending in `tag` for the tagged types).
    EcuLogWriter& frame(std::uint16_t tag = 0);
    // The bytes of the next frame, its samples counted as written, without
    // appending them (for a frame cut short).
    EcuLogBytes frameBytes(std::uint16_t tag = 0);
    // A frame of erased memory: every byte 0xFF; no samples.
    EcuLogWriter& erasedFrame();
    EcuLogWriter& raw(const EcuLogBytes& bytes);

    // Samples of the channel put into frames so far.
    std::uint64_t samplesWritten(std::size_t channel) const { return written_.at(channel); }
    // The bytes of samples first .. first + count - 1 of a channel, as frames
    // carry them.
    EcuLogBytes sampleBytes(std::size_t channel, std::uint64_t first, std::uint64_t count) const;

    // The file so far; take() hands it over and starts an empty buffer, so
    // that a long log can be written piece by piece.
    const EcuLogBytes& bytes() const { return bytes_; }
    EcuLogBytes take();
    // Writes the file so far; std::runtime_error when that fails.
    void writeTo(const std::string& path) const;

private:
    EcuLogWriter() = default;
    void setSizes();
    void putSample(EcuLogBytes& out, std::size_t channel);
    void putSlot(EcuLogBytes& out, std::size_t channel);
    void frameData(EcuLogBytes& out);

    int type_ = 0;
    std::uint16_t dataStart_ = 256;
    std::vector<EcuLogChannel> channels_;
    std::vector<unsigned> sizes_;
    std::vector<std::uint64_t> written_;
    EcuLogSampleFn samples_ = defaultEcuLogSample;
    EcuLogBytes header_;
    EcuLogBytes bytes_;
    std::uint64_t offset_ = 0; // of the end of bytes_ in the file
    bool started_ = false;
};

// The ".corrupt" side file the download leaves beside a log: the block
// size, then the numbers of the blocks that arrived damaged, all 32-bit LE.
EcuLogBytes corruptBlockList(std::uint32_t blockSize, const std::vector<std::uint32_t>& blocks);

// The compact setup of type 8.
struct CompactSetup
{
    std::uint16_t pageSize = 512;
    std::uint16_t eccSize = 0;
    std::uint16_t tick = 1000; // microseconds
    std::uint8_t divider = 10;
    std::vector<std::uint16_t> fast;
    std::vector<std::uint16_t> slow;
};

// "ZR80 SETUP 00v01", the sizes, tick, divider, counts and codes.
EcuLogBytes compactSetup(const CompactSetup& setup);

// A 12-byte beacon: type, bytes 1 to 7 (date and time fields), the time in
// ms (32-bit LE) at offset 8.
struct EcuLogBeacon
{
    std::uint8_t type = 1;
    std::array<std::uint8_t, 7> fields{};
    std::uint32_t ms = 0;
};

class EcuSetupLogWriter
{
public:
    // The code of one 256-byte block.
    using EccCoder = std::function<std::array<std::uint8_t, 3>(const std::uint8_t* block)>;

    // A compact setup, channels from its codes (size limited to 2).
    EcuSetupLogWriter(const CompactSetup& setup, EccCoder coder = {});
    // Any setup bytes (a ZR80M setup, a damaged one) with the page geometry
    // to write pages in; no frame order unless setFrameOrder gives one.
    EcuSetupLogWriter(EcuLogBytes setup, std::uint32_t pageSize, std::uint32_t eccSize,
                      EccCoder coder = {});

    void setSamples(EcuLogSampleFn samples) { samples_ = std::move(samples); }
    // Channel sizes in the frame order (channel indexes into sizes).
    void setFrameOrder(std::vector<std::size_t> order, std::vector<unsigned> sizes);
    // The entry count field and the number of entries written (the first is
    // the log start, the rest 0). By default 1 and 1.
    void setEntries(std::uint32_t countField, std::uint32_t entriesWritten);

    // A page: run id, beacons, the end word (none: the beacons run on to
    // the end of the page as they are), then frame slots to the end of the
    // page. Returns the number of slots.
    std::size_t page(std::uint16_t runId, const std::vector<EcuLogBeacon>& beacons = {},
                     std::optional<std::uint16_t> endWord = std::uint16_t(0xFFFF));
    // A page of these data bytes, 0xFF after them.
    void rawPage(const EcuLogBytes& data);
    // Raw bytes after the pages (a cut-off page).
    void rawTail(const EcuLogBytes& bytes);

    std::uint32_t pageSize() const { return pageSize_; }
    std::size_t frameSize() const { return 2 * order_.size(); }
    std::size_t channelCount() const { return sizes_.size(); }
    // Slots handed out so far.
    std::uint64_t slotsWritten() const { return slots_; }
    // Samples of the channel in whole frames. The samples of a frame left
    // unfinished when the run id changes are written again in the new run's
    // first frame, as the reader drops them: so a channel read back holds
    // sampleBytes(c, 0, samplesWritten(c)).
    std::uint64_t samplesWritten(std::size_t channel) const { return written_.at(channel); }
    EcuLogBytes sampleBytes(std::size_t channel, std::uint64_t first, std::uint64_t count) const;

    EcuLogBytes bytes() const;
    void writeTo(const std::string& path) const;

private:
    void addPage(EcuLogBytes data);

    EcuLogBytes setup_;
    std::uint32_t pageSize_;
    std::uint32_t eccSize_;
    EccCoder coder_;
    std::vector<std::size_t> order_;
    std::vector<unsigned> sizes_;
    std::vector<std::uint64_t> written_;
    EcuLogSampleFn samples_ = defaultEcuLogSample;
    // Samples of the frame under way, per channel, and its next slot.
    std::vector<std::uint64_t> pending_;
    std::size_t position_ = 0;
    std::optional<std::uint16_t> runId_;
    std::uint64_t slots_ = 0;
    std::uint32_t countField_ = 1;
    std::uint32_t entries_ = 1;
    EcuLogBytes pages_;
};

} // namespace lumo::test
