// Type 8: a log downloaded with its setup area, in flash pages with ECC.
//
// After the leading text (all little-endian): the setup offset (u64), the
// number of table entries (u32; at most 8192 are read) and the entries
// (u64 file offsets; the first is the start of the log data). At the setup
// offset stands "ZR80 SETUP 00v01", a compact setup read here, or a text
// beginning "ZR80M LOG ", a setup the ZR80M decoder reads together with the
// log (Zr80mDecoder.h).
//
// Compact setup (big-endian): the text (16), page size (2), ECC size (2),
// tick in microseconds (2), tick divider (1), fast count F (1), slow count S
// (1), the F fast and the S slow channel codes (2 each). A frame is the fast
// channels 16 times over, then the slow ones once, each entry one 2-byte
// slot of which the channel keeps its first (at most 2) bytes.
//
// Each log page: run id (u16 LE), 12-byte beacons, the end word 0xFFFF,
// then frame slots to the end of the page.
#include "analysis/logger/LogProcessor.h"
#include "analysis/logger/Zr80mDecoder.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/definition/Vdf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

namespace vellora {
namespace {

constexpr char kCompactSetupText[] = "ZR80 SETUP 00v01";
constexpr std::size_t kSetupTextSize = 16;
constexpr std::size_t kCompactHeaderSize = 25;
constexpr std::uint32_t kMaxOffsetEntries = 8192;
constexpr std::size_t kTableStart = 36;
constexpr std::uint32_t kMaxSetupSampleSize = 2;
constexpr std::uint32_t kSlotSize = 2;

std::uint64_t setupLogLe64(const std::uint8_t* p)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i)
        value |= std::uint64_t(p[i]) << (8 * i);
    return value;
}

std::uint16_t setupLogBe16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}

// Bytes of a setup channel code: a special item (high byte 0x7F) 1, code 0
// none, bit 13 set 2, else 1.
std::uint32_t setupCodeSize(std::uint16_t code)
{
    if ((code >> 8) == 0x7F)
        return 1;
    if ((code & 0x1FFF) == 0)
        return 0;
    return (code & 0x2000) ? 2 : 1;
}

// A word whose two bytes each have at least 7 of their 8 bits set: an end
// marker that lost a bit.
bool isDamagedEndMarker(const std::uint8_t* p)
{
    return std::popcount(unsigned(p[0])) >= 7 && std::popcount(unsigned(p[1])) >= 7;
}

void readExactly(korr::TStream& stream, std::uint64_t fileSize, std::uint64_t offset,
                 std::uint8_t* out, std::size_t count, const char* what)
{
    if (offset > fileSize || count > fileSize - offset)
        throw BadLogFile(
            korr::String(korr::translate("Error in file - %0 exceeds the end of the file."))
                .arg(korr::translate(korr::String(what))));
    stream.seek(std::int64_t(offset), korr::TStream::FromStart);
    if (count > 0)
        stream.read(out, std::uint32_t(count));
}

} // namespace

void LogProcessor::readLogAndSetup(korr::TStream& stream)
{
    const std::uint64_t size = stream.size();
    std::uint8_t head[kTableStart - 24];
    readExactly(stream, size, 24, head, sizeof head, "the offset table");
    const std::uint64_t setupOffset = setupLogLe64(head);
    const std::uint32_t count =
        std::min(std::uint32_t(head[8]) | std::uint32_t(head[9]) << 8 |
                     std::uint32_t(head[10]) << 16 | std::uint32_t(head[11]) << 24,
                 kMaxOffsetEntries);
    std::vector<std::uint8_t> table(std::size_t(count) * 8);
    readExactly(stream, size, kTableStart, table.data(), table.size(), "the offset table");
    std::vector<std::uint64_t> entries(count);
    for (std::uint32_t i = 0; i < count; ++i)
        entries[i] = setupLogLe64(table.data() + 8 * i);

    std::uint8_t text[kSetupTextSize];
    readExactly(stream, size, setupOffset, text, sizeof text, "the setup");
    if (std::memcmp(text, kCompactSetupText, kSetupTextSize) == 0) {
        if (!entries.empty())
            readSetupLog(stream, setupOffset, entries.front());
        return;
    }
    if (std::memcmp(text, lumo::zr80m::kHeaderId, std::strlen(lumo::zr80m::kHeaderId)) != 0 ||
        entries.empty() || validateOnly_)
        return; // nothing read: the write finds no run time

    // The decoder reads the file itself, through a view of its own; the
    // stream the entry opened stays open beside it, which Linux allows.
    const Vdf noDefinition;
    lumo::DecodeZR80M decoder(definition_ ? *definition_ : noDefinition);
    bool stopped = false;
    if (delegate_) {
        decoder.messageSignal.connect(
            [this](const korr::String& line, korr::logging::Level) { delegate_->message(line); });
        decoder.progressSignal.connect([this](double fraction) { delegate_->progress(fraction); });
        decoder.setContinueCallback([this, &stopped] {
            if (!delegate_->keepGoing())
                stopped = true;
            return !stopped;
        });
    }
    const bool done = decoder.processCombinedFile(inputPath_, outputPath_);
    // A stop leaves the decoder's partial store behind it: it is no log.
    if (stopped) {
        if (korr::pathExists(outputPath_))
            korr::deleteFile(outputPath_);
        throw ProcessLogAborted();
    }
    if (!done)
        throw korr::Exception(korr::translate("Failed to process ZR80M log file"));
    writtenByDecoder_ = true;
}

void LogProcessor::readSetupLog(korr::TStream& stream, std::uint64_t setupOffset,
                                std::uint64_t logOffset)
{
    resample_ = false;
    const std::uint64_t size = stream.size();
    std::uint8_t header[kCompactHeaderSize];
    readExactly(stream, size, setupOffset, header, sizeof header, "the setup");
    const std::uint16_t pageSize = setupLogBe16(header + 16);
    const std::uint16_t eccSize = setupLogBe16(header + 18);
    const std::uint16_t tick = setupLogBe16(header + 20);
    const std::uint8_t divider = header[22];
    const std::uint32_t fast = header[23];
    const std::uint32_t slow = header[24];
    std::vector<std::uint8_t> codes(2 * std::size_t(fast + slow));
    readExactly(stream, size, setupOffset + kCompactHeaderSize, codes.data(), codes.size(),
                "the setup");
    if (logOffset > size)
        throw BadLogFile(
            korr::translate("Error in file - log start position exceeds the end of the file."));
    stream.seek(std::int64_t(logOffset), korr::TStream::FromStart);

    const std::uint64_t logBytes = size - logOffset;
    lumo::logger::EccPageStream pages(stream, pageSize, eccSize, logBytes, this);
    // The page stream takes a length of 0 for the whole file: an empty log
    // area has no pages.
    const std::uint64_t total = logBytes == 0 ? 0 : pages.dataLength();

    const std::uint64_t fastPeriod = std::uint64_t(tick) * divider;
    const std::uint64_t slowPeriod = 16 * fastPeriod;
    channelCount_ = std::uint16_t(fast + slow);
    fastCount_ = fast;
    slowCount_ = slow;
    verySlowCount_ = 0;
    channels_ = std::vector<LogProcessorChannel>(fast + slow);
    std::vector<std::uint32_t> fastIndexes, slowIndexes;
    for (std::uint32_t i = 0; i < fast + slow; ++i) {
        LogProcessorChannel& c = channels_[i];
        c.channel = setupLogBe16(codes.data() + 2 * i);
        c.comCode = (c.channel >> 8) == 0x7F || (c.channel & 0x1FFF) != 0
                        ? EcuComCode::decode16(c.channel)
                        : EcuComCode();
        c.recordSize = std::min(setupCodeSize(c.channel), kMaxSetupSampleSize);
        c.samples.setRecordSize(std::uint8_t(c.recordSize));
        c.interval = i < fast ? fastPeriod : slowPeriod;
        (i < fast ? fastIndexes : slowIndexes).push_back(i);
    }
    const std::vector<std::uint32_t> sequence = logFrameOrder(fastIndexes, slowIndexes);
    frameSize_ = std::uint32_t(kSlotSize * sequence.size());
    std::uint32_t trimmed = 0;
    for (std::uint32_t index : sequence)
        trimmed += channels_[index].recordSize;

    if (delegate_) {
        report(korr::String(korr::translate("Info: fast channels: %0, slow channels: %1"))
                   .arg(fast)
                   .arg(slow));
        report(korr::String(korr::translate("Info: frame size: %0, trimmed size: %1"))
                   .arg(frameSize_)
                   .arg(trimmed));
        report(korr::translate("Processing log..."));
    }

    std::uint64_t frames = 0;
    std::uint64_t timeBase = 0; // microseconds
    std::size_t position = 0;
    std::optional<std::uint16_t> lastRunId;
    // The channels of the frame under way lose what it gave them.
    auto dropPartialFrame = [&] {
        for (std::size_t p = position; p-- > 0;) {
            LogProcessorChannel& c = channels_[sequence[p]];
            if (c.recordSize > 0 && c.samples.recordCount() > 0)
                c.samples.removeLast();
        }
        position = 0;
    };

    std::vector<std::uint8_t> page(pageSize);
    std::uint64_t remaining = total;
    long long lastPerMille = -1;
    while (remaining >= pageSize) {
        checkForAbort();
        if (!pages.read(page.data(), page.size()))
            throw korr::Exception(korr::String(korr::translate("Failed to read stream: ")) +
                                  pages.error());
        remaining -= pageSize;

        const auto runId = std::uint16_t(page[0] | page[1] << 8);
        if (lastRunId && *lastRunId != runId) {
            dropPartialFrame();
            timeBase = frames * slowPeriod;
        }
        lastRunId = runId;

        std::size_t at = 2;
        bool marker = false;
        while (at + Beacon::kSize <= page.size()) {
            const std::uint8_t* entry = page.data() + at;
            if (entry[0] == 0xFF && entry[1] == 0xFF) {
                marker = true;
                break;
            }
            if (isDamagedEndMarker(entry)) {
                report(
                    korr::translate("Corrupted end of beacon table marker detected, continuing."));
                marker = true;
                break;
            }
            Beacon beacon;
            std::memcpy(beacon.bytes.data(), entry, Beacon::kSize);
            beacon.setTime(std::uint32_t(beacon.time() + timeBase / 1000));
            beacons_.push_back(beacon);
            at += Beacon::kSize;
            checkForAbort();
        }

        if (marker && !sequence.empty()) {
            for (at += 2; at + kSlotSize <= page.size(); at += kSlotSize) {
                LogProcessorChannel& c = channels_[sequence[position]];
                if (c.recordSize > 0)
                    c.samples.append(page.data() + at);
                if (++position == sequence.size()) {
                    ++frames;
                    position = 0;
                }
                checkForAbort();
            }
        }

        const double fraction = double(total - remaining) / double(total);
        const auto perMille = static_cast<long long>(fraction * 1000);
        if (perMille != lastPerMille && delegate_) {
            lastPerMille = perMille;
            delegate_->progress(fraction);
        }
    }

    dropPartialFrame();
    for (LogProcessorChannel& c : channels_)
        c.samples.close();
    const unsigned __int128 product = (unsigned __int128)frames * slowPeriod;
    const unsigned __int128 milliseconds = (product + 999) / 1000;
    runTime_ = std::uint32_t(
        std::min<unsigned __int128>(milliseconds, std::numeric_limits<std::uint32_t>::max()));
    const auto frames32 =
        std::uint32_t(std::min<std::uint64_t>(frames, std::numeric_limits<std::uint32_t>::max()));
    frames_ = frames32;
    acceptedFrames_ = frames32;
}

} // namespace vellora
