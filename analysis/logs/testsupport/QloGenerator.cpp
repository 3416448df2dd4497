/*
 * Generates QLO logs, predicts what can be read back from them and makes damaged copies.
 * generateQlo() chooses formats, seeds and texts but holds no samples; a QloSampleSource replays
 * those from the channel's seed, so writeQlo() and readableSamples() walk the same sequence
 * separately. writeQlo() also stores each writer's id and format back into the log.
 * writeDamagedQlo() finds the channels by these ids, so it needs the log as writeQlo() left it,
 * together with the file written from it.
 */
#include "analysis/logs/testsupport/QloGenerator.h"

#include "analysis/logs/LogNotes.h"
#include "analysis/logs/QloChannelInfo.h"
#include "core/foundation/compression/CompoundFile.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/values/Uuid.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace lumo::test {

namespace {

// Advances the state by a fixed step and returns a scrambled copy of it. Each value depends on how
// many were drawn before, so an added or moved call changes all later values of the same seed.
std::uint64_t splitmix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One row of the format table below. generateQlo() deals the rows out by channel index, so channel
// 14 starts again at the first of the 14 rows.
struct Kind
{
    std::uint32_t code;
    // Bytes per time offset. 0 means a fixed rate, where a sample's tick is its index; 255 leaves
    // the choice to the tick length, as in resolved().
    std::uint8_t width;
    // A tick lasts numerator / denominator seconds: 3 / 1000000 is 3 µs.
    std::uint64_t numerator;
    std::uint64_t denominator;
    // The usual distance between samples, which QloSampleSource::next() varies. It must not be 0,
    // as next() takes remainders by it.
    std::uint64_t period; // ticks
};

// Every offset width and value type code; the automatic width on both sides
// of its threshold; the reduced and the long time bases.
constexpr Kind kKinds[] = {
    {QloUInt16, 255, 1, 1000, 10},    // milliseconds, automatic width 2
    {QloUInt32, 0, 1, 1000000, 1},    // fixed rate, 1 µs ticks: version 2
    {QloUInt24, 1, 1, 1000, 10},      // 3-byte values, a block every few samples
    {QloInt64, 3, 1, 1000000, 997},   // 8-byte values, µs ticks
    {QloDouble, 4, 3, 1000000, 331},  // 3 µs ticks: version 2
    {QloInt24, 8, 1, 1000, 7},        // 8-byte offsets: one block
    {QloFloat, 2, 1, 100, 3},         // 10 ms ticks
    {QloInt8, 4, 1, 1000000, 5000},   // µs ticks
    {QloInt16, 2, 1, 1000, 20},       //
    {QloUInt64, 1, 1, 1000, 4},       // 8-byte values, 1-byte offsets
    {QloUInt8, 0, 1, 1000, 1},        // fixed rate, milliseconds
    {QloInt32, 255, 1, 1000000, 100}, // automatic width 4
    {QloInt24, 2, 2, 2000, 10},       // reduced to milliseconds
    {QloUInt24, 4, 1, 1000000, 250},  // 3-byte values, µs ticks
};

// Reduces the tick before choosing the width, because the choice looks at the denominator: 2/2000
// becomes 1/1000 and counts as milliseconds. An automatic width is then 2 bytes for ticks of
// 1/1000 and 4 for 1/1000000.
QloChannelFormat resolved(QloChannelFormat format)
{
    format.tick.normalise();
    if (format.offsetWidth == 255)
        format.offsetWidth = format.tick.denominator <= 1000 ? 2 : 4;
    return format;
}

// Takes the seed by value, so drawing two 8-byte words here leaves the channel's own seed as it
// was. The same seed gives the same id, which keeps entry names repeatable between runs.
korr::Uuid channelUuid(std::uint64_t seed)
{
    std::uint8_t bytes[16];
    for (int half = 0; half < 2; ++half) {
        const std::uint64_t word = splitmix(seed);
        std::memcpy(bytes + 8 * half, &word, 8);
    }
    return korr::Uuid::fromBytes(bytes);
}

// Reads the channel's source name and value type code, so both must be set before the call.
korr::String description(const QloGeneratedChannel& channel, std::size_t index)
{
    QloChannelInfo info;
    info.sourceName = channel.sourceName;
    // Addresses lie 16 apart, so each channel gets its own: channel 2 has 0x1020.
    info.address = 0x1000 + 0x10 * static_cast<std::uint32_t>(index);
    info.size = qloDataSize(channel.format.valueTypeCode);
    // The type code's 0x80 bit marks signed values.
    info.isSigned = (channel.format.valueTypeCode & 0x80) != 0;
    QloChannelOutput output;
    output.name = channel.sourceName + korr::String(".value");
    output.size = info.size;
    output.isSigned = info.isSigned;
    info.outputs.push_back(output);
    return info.toXml();
}

} // namespace

QloGeneratedLog generateQlo(const QloGeneratorOptions& options)
{
    QloGeneratedLog log;
    // One state feeds all draws in order: two for each channel, then the markers. The extras draw
    // last, so switching them on or off leaves the channels unchanged.
    std::uint64_t state = options.seed;
    for (std::size_t i = 0; i < options.channels; ++i) {
        // At most the last channel is left open; writeQlo() keeps track of a single open writer.
        const bool unclosed = options.unclosedChannel && i + 1 == options.channels;
        // The unclosed channel needs more than one block to show anything.
        const Kind& kind = unclosed ? kKinds[0] : kKinds[i % std::size(kKinds)];
        QloGeneratedChannel channel;
        channel.format.valueTypeCode = kind.code;
        channel.format.tick = {kind.numerator, kind.denominator};
        channel.format.offsetWidth = kind.width;
        channel.samples = options.samples;
        channel.seed = splitmix(state);
        channel.firstTick = splitmix(state) % 1000;
        channel.period = kind.period;
        // In milliseconds this is 70000 ticks, more than the 65535 a 2-byte offset can hold, so a
        // gap forces a new block there. In microseconds it is 70000000, which 4 bytes hold easily.
        // Ticks of 3 µs round down to 23333333.
        channel.gapTicks = 70 * kind.denominator / kind.numerator; // 70 s
        channel.sourceName = korr::String("channel_" + std::to_string(i));
        channel.closed = !unclosed;
        channel.format.description = description(channel, i);
        log.channels.push_back(std::move(channel));
    }
    log.extras = options.extras;
    if (options.extras) {
        for (std::uint32_t n = 1; n <= 3; ++n) {
            QloMarker marker;
            // Each marker stays within its own thousand, 1000 to 1999 for the first, so the times
            // ascend whatever the seed.
            marker.time = 1000 * n + splitmix(state) % 1000;
            marker.number = n;
            marker.text = korr::String("marker " + std::to_string(n));
            log.markers.push_back(marker);
        }
        log.markers.push_back(QloMarker::at(9000));
        log.ecuType = "GEN-ECU";
        log.ecuVersion = korr::String("1." + std::to_string(options.seed));
        LogNotes notes;
        notes.setLoggerName("generator");
        // Sums the samples each channel generates, including those of a channel left open.
        std::uint64_t total = 0;
        for (const auto& channel : log.channels)
            total += channel.samples;
        notes.setTotalSamples(total);
        log.notes = notes.toText();
        log.metaNotes = korr::String("<meta_notes><seed>" + std::to_string(options.seed) +
                                     "</seed></meta_notes>");
    }
    return log;
}

// Keeps a pointer to the channel, which must outlive the source and stay where it is in memory.
// The seed is copied, so several sources can replay one channel.
QloSampleSource::QloSampleSource(const QloGeneratedChannel& channel)
    : channel_(&channel), state_(channel.seed), tick_(channel.firstTick)
{}

bool QloSampleSource::next(std::uint64_t& tick, std::uint64_t& value)
{
    if (index_ >= channel_->samples)
        return false;
    // The first sample keeps firstTick and draws nothing for its time. Each later one draws once
    // for the time and once for the value.
    if (index_ > 0) {
        const std::uint64_t r = splitmix(state_);
        const std::uint64_t period = channel_->period;
        // The middle sample gets a gap whatever the draw, so a channel of two or more samples has
        // at least one. Others follow by chance, about one in 509.
        if (index_ == channel_->samples / 2 || r % 509 == 0)
            tick_ += channel_->gapTicks + (r >> 20) % period;
        else if (r % 97 == 0)
            tick_ -= std::min(tick_, 1 + (r >> 20) % (3 * period));
        else
            tick_ += period - period / 4 + (r >> 20) % (period / 2 + 1); // jitter
    }
    tick = tick_;
    // All 64 bits are random; readableSamples() masks them to the channel's value size.
    value = splitmix(state_);
    ++index_;
    return true;
}

// Replays the channel and applies the block rules to each tick, without opening a file. The result
// is what a reader should find, so a change to how blocks are split has to be made here too.
QloReadableSamples readableSamples(const QloGeneratedChannel& channel)
{
    const QloChannelFormat format = resolved(channel.format);
    const unsigned size = qloDataSize(format.valueTypeCode);
    // Shifting a 64-bit value by 64 is undefined, so 8-byte values get their mask separately. A
    // size of 3 gives 0xFFFFFF.
    const std::uint64_t mask = size >= 8 ? ~0ull : (1ull << (8 * size)) - 1;
    const std::uint64_t largest = qloLargestOffset(format.offsetWidth);
    QloReadableSamples out;
    // Index of the first sample in the newest block, needed at the end if the channel is not
    // closed.
    std::size_t lastBlockStart = 0;
    std::uint64_t blockTick = 0;
    QloSampleSource source(channel);
    std::uint64_t tick, value;
    while (source.next(tick, value)) {
        const std::size_t n = out.ticks.size();
        if (format.offsetWidth == 0) {
            // A fixed rate stores no times: the generated tick is dropped for the index, and all
            // samples share one block.
            tick = n;
            if (n == 0)
                out.blocks = 1;
        } else if (n == 0 || (tick >= blockTick && tick - blockTick > largest)) {
            // The first sample, or one too far from the block's start for an offset, opens a
            // block. With a start of 1000 and a largest offset of 65535, tick 66535 still fits and
            // 66536 does not.
            blockTick = tick;
            lastBlockStart = n;
            ++out.blocks;
        } else if (tick < blockTick) {
            // Offsets are unsigned, so a time before the block's start is raised to it. One that
            // steps back but stays at or after the start is kept as it is.
            tick = blockTick;
        }
        out.ticks.push_back(tick);
        out.values.push_back(value & mask);
    }
    if (!channel.closed) {
        // The last block's record is not complete and the data entry's
        // length stops where that block starts.
        const std::size_t keep = format.offsetWidth == 0 ? 0 : lastBlockStart;
        // Samples from the last block's start on are dropped. With just one block nothing remains,
        // and the block count becomes 0.
        out.ticks.resize(keep);
        out.values.resize(keep);
        out.blocks = out.blocks > 0 ? out.blocks - 1 : 0;
    }
    return out;
}

// Writes to a working file and renames it to the path at the end, so a failed run does not leave a
// half-written log under that name. Returns false on failure; the channels' ids and formats may
// have been changed by then.
bool writeQlo(QloGeneratedLog& log, const korr::String& path)
{
    korr::String working;
    try {
        // The working file lies in the target's directory, as a rename does not work across file
        // systems.
        working = korr::GenerateTemporaryFileName("qlo", korr::parentPath(path));
    } catch (const korr::Exception&) {
        return false;
    }
    auto file = std::make_unique<korr::CompoundFile>();
    bool ok = file->create(working);
    std::vector<std::unique_ptr<QloStreamWriter>> writers;
    std::vector<QloSampleSource> sources;
    for (QloGeneratedChannel& channel : log.channels) {
        writers.push_back(std::make_unique<QloStreamWriter>(channel.format));
        ok = ok && writers.back()->open(*file, channelUuid(channel.seed));
        // The writer settles the id and the final format. writeDamagedQlo() later builds the entry
        // names from this id.
        channel.id = writers.back()->id();
        channel.format = writers.back()->format();
        // The source points into log.channels, so that vector must not grow or shrink until the
        // samples are written.
        sources.emplace_back(channel);
    }
    // The channels' samples interleaved, as a logger writes them.
    for (bool more = ok; more && ok;) {
        more = false;
        for (std::size_t i = 0; i < writers.size() && ok; ++i) {
            std::uint64_t tick, value;
            // Up to 32 samples per channel and round, so blocks of different channels end up mixed
            // in the file. Shorter channels simply run out while the others go on.
            for (int k = 0; k < 32 && ok && sources[i].next(tick, value); ++k)
                ok = writers[i]->writeSample(tick, &value);
            // Compares the index instead of calling next(), which would use up a sample.
            more = more || sources[i].index() < log.channels[i].samples;
        }
    }
    QloStreamWriter* unclosed = nullptr;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        // Runs after a failure as well, so the finished channels' writers are closed before the
        // file is.
        if (log.channels[i].closed)
            writers[i]->close();
        else
            unclosed = writers[i].get();
    }
    if (ok && log.extras) {
        korr::CompoundFileWriter* markers = file->createStream(kQloMarkersEntry, kQloBlockSize);
        const std::uint32_t version = 0;
        // The stream holds the magic, a version word and then the markers one after another.
        ok = markers && markers->write(kQloMarkersMagic, kQloMarkersMagicSize) &&
             markers->write(&version, sizeof version);
        for (const QloMarker& marker : log.markers)
            ok = ok && marker.write(*markers);
        // Closed even when a write failed; a null pointer means the stream was not created.
        if (markers)
            file->closeStream(markers);
        // One entry to write and its texts in stored order. The pointers refer to strings in the
        // log, so nothing is copied.
        struct Texts
        {
            const char* name;
            std::uint32_t blockSize;
            std::vector<const korr::String*> texts;
        };
        const Texts entries[] = {
            {kQloEcuInfoEntry, kQloEcuInfoBlockSize, {&log.ecuType, &log.ecuVersion}},
            {kQloNotesEntry, kQloBlockSize, {&log.notes}},
            {kQloMetaNotesEntry, kQloBlockSize, {&log.metaNotes}},
        };
        for (const Texts& entry : entries) {
            // After a failure the writer is null for the remaining entries. That sets ok to false,
            // and the short-circuit below keeps the null pointer from being used.
            korr::CompoundFileWriter* writer =
                ok ? file->createStream(entry.name, entry.blockSize) : nullptr;
            ok = writer != nullptr;
            for (const korr::String* text : entry.texts)
                ok = ok && writeWideText(*writer, *text);
            if (writer)
                file->closeStream(writer);
        }
    }
    namespace fs = std::filesystem;
    const fs::path from(working.toStdString());
    const fs::path to(path.toStdString());
    std::error_code error;
    if (unclosed) {
        // The log as it stands with the channel still open: its held blocks
        // reach the file, the lengths in the directory stay where they were.
        ok = ok && file->flush();
        // The copy is taken between the flush and the close. Closing completes the channel in the
        // working file, which is then removed, while the copy keeps the state with the channel
        // open.
        const fs::path copy = fs::path(to).concat(".part");
        ok = ok && fs::copy_file(from, copy, fs::copy_options::overwrite_existing, error);
        unclosed->close();
        file->close();
        fs::remove(from, error);
        if (ok)
            fs::rename(copy, to, error);
        else
            fs::remove(copy, error);
    } else {
        // The file is closed before the rename, so that its last blocks and lengths are written by
        // the time it appears under the target name.
        file->close();
        if (ok)
            fs::rename(from, to, error);
        else
            fs::remove(from, error);
    }
    // A failed rename shows up in the error code and not in ok, so both count.
    return ok && !error;
}

// ---------------------------------------------------------------------------
// Damaged copies
// ---------------------------------------------------------------------------
namespace {

// The bytes of a compound file and its streams' blocks, to change in place.
class Image
{
public:
    // The whole file in memory. Block offsets used by the methods below are indexes into it.
    std::vector<std::uint8_t> bytes;

    // Yields 0 when the eight bytes do not fit, which chain() takes as the end of a stream.
    // Copying avoids reading from an unaligned address.
    std::uint64_t u64(std::uint64_t at) const
    {
        std::uint64_t v = 0;
        if (at + 8 <= bytes.size())
            std::memcpy(&v, bytes.data() + at, 8);
        return v;
    }
    std::uint32_t u32(std::uint64_t at) const
    {
        std::uint32_t v = 0;
        if (at + 4 <= bytes.size())
            std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }

    // The file offsets of a stream's blocks, along its links.
    std::vector<std::uint64_t> chain(std::uint64_t first, std::uint32_t blockSize) const
    {
        std::vector<std::uint64_t> blocks;
        for (std::uint64_t at = first; at < bytes.size() && bytes.size() - at >= 8;) {
            // Blocks must lie at ascending offsets. A link that points back or to its own block
            // ends the walk, so a looped chain cannot keep it running.
            if (!blocks.empty() && at <= blocks.back())
                break;
            blocks.push_back(at);
            at = u64(at);
            // Zero ends the chain only as a link. As the first offset it is valid, because the
            // directory stream starts at file offset 0.
            if (at == 0)
                break;
        }
        return blocks;
    }

    // The file offset of a stream's byte, or none past its blocks.
    static bool locate(const std::vector<std::uint64_t>& blocks, std::uint32_t blockSize,
                       std::uint64_t position, std::uint64_t& at)
    {
        // Each block begins with its 8-byte link, which is not part of the stream. With 4096-byte
        // blocks the payload is 4088, so position 5000 lies in the second block, at 8 + 912 bytes
        // from its start.
        const std::uint64_t payload = blockSize - 8;
        if (position / payload >= blocks.size())
            return false;
        at = blocks[position / payload] + 8 + position % payload;
        return true;
    }
    // Goes byte by byte because a range may cross from one block into the next, elsewhere in the
    // file. On false, the bytes before the failing one have already been copied.
    bool readStream(const std::vector<std::uint64_t>& blocks, std::uint32_t blockSize,
                    std::uint64_t position, void* data, std::size_t n) const
    {
        auto* p = static_cast<std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t at;
            if (!locate(blocks, blockSize, position + i, at) || at >= bytes.size())
                return false;
            p[i] = bytes[at];
        }
        return true;
    }
    // The counterpart of readStream(), changing the image in place. It does not extend a stream,
    // and on false the earlier bytes stay changed.
    bool writeStream(const std::vector<std::uint64_t>& blocks, std::uint32_t blockSize,
                     std::uint64_t position, const void* data, std::size_t n)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t at;
            if (!locate(blocks, blockSize, position + i, at) || at >= bytes.size())
                return false;
            bytes[at] = p[i];
        }
        return true;
    }
};

struct DirectoryEntry
{
    std::string name;
    // Counts stream bytes without the block links, so it has to go through readStream() or
    // writeStream() and is no index into the image.
    std::uint64_t position; // in the directory stream
    std::uint64_t firstBlock;
    std::uint64_t length;
    std::uint32_t blockSize;
};

constexpr std::uint32_t kDirectoryBlock = korr::CompoundFile::kDirectoryBlockSize;
constexpr std::uint64_t kDirectoryHeader = 54;

// Picks the value that at least two of three copies agree on. If all differ, the middle one wins:
// 5, 9, 9 gives 9, and so does 8, 9, 7.
std::uint64_t vote(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    return (a == b || a == c) ? a : b;
}

std::vector<DirectoryEntry> readDirectory(const Image& image,
                                          const std::vector<std::uint64_t>& blocks)
{
    std::vector<DirectoryEntry> entries;
    // File offset 8 is the first byte after the first block's link, so the three copies open the
    // directory stream.
    const std::uint64_t length = vote(image.u64(8), image.u64(16), image.u64(24));
    for (std::uint64_t position = kDirectoryHeader; position + 44 <= length;) {
        std::uint8_t head[44];
        if (!image.readStream(blocks, kDirectoryBlock, position, head, sizeof head))
            break;
        DirectoryEntry entry;
        std::uint64_t lengths[3];
        std::uint32_t recordSize, nameLength;
        std::memcpy(&entry.firstBlock, head, 8);
        std::memcpy(lengths, head + 8, 24);
        std::memcpy(&entry.blockSize, head + 32, 4);
        std::memcpy(&recordSize, head + 36, 4);
        std::memcpy(&nameLength, head + 40, 4);
        entry.length = vote(lengths[0], lengths[1], lengths[2]);
        entry.position = position;
        entry.name.resize(nameLength);
        if (nameLength > recordSize || !image.readStream(blocks, kDirectoryBlock, position + 44,
                                                         entry.name.data(), nameLength))
            break;
        entries.push_back(std::move(entry));
        // The record size counts from byte 40, so it includes the name length field. Each step is
        // at least 40 bytes, which ends the loop even for a size of 0.
        position += 40 + std::uint64_t(recordSize);
    }
    return entries;
}

} // namespace

// Loads the source file, damages it in memory and writes the result to the target. Returns the
// index of the channel concerned, or -1 if the damage could not be applied or the copy not
// written.
int writeDamagedQlo(const QloGeneratedLog& log, const korr::String& source,
                    const korr::String& target, QloDamage damage, std::size_t channel)
{
    namespace fs = std::filesystem;
    Image image;
    {
        std::ifstream in(fs::path(source.toStdString()), std::ios::binary);
        image.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A file that could not be opened leaves the image empty and ends here too. Past this check a
    // full directory block is present, so the fixed offsets used below lie inside the image.
    if (image.bytes.size() < kDirectoryBlock || channel >= log.channels.size())
        return -1;
    const std::vector<std::uint64_t> directory = image.chain(0, kDirectoryBlock);
    const std::vector<DirectoryEntry> entries = readDirectory(image, directory);
    // Returns a pointer into entries, valid as long as that vector is not changed.
    auto find = [&entries](const std::string& name) -> const DirectoryEntry* {
        for (const DirectoryEntry& entry : entries)
            if (entry.name == name)
                return &entry;
        return nullptr;
    };
    const DirectoryEntry* header = find(log.channels[channel].id + kQloHeaderExtension);
    const DirectoryEntry* data = find(log.channels[channel].id + kQloDataExtension);
    if (!header || !data)
        return -1;
    const std::vector<std::uint64_t> headerBlocks =
        image.chain(header->firstBlock, header->blockSize);
    int damaged = static_cast<int>(channel);

    switch (damage) {
    case QloDamage::FileMagic:
        // Changes one bit at a fixed place, leaving the file's size and its links alone.
        image.bytes[36] ^= 0x20;
        break;
    case QloDamage::ChannelMagic: {
        std::uint8_t first;
        if (!image.readStream(headerBlocks, header->blockSize, 0, &first, 1))
            return -1;
        first ^= 0x20;
        // The byte just read lies at the same position, so this write cannot miss.
        image.writeStream(headerBlocks, header->blockSize, 0, &first, 1);
        break;
    }
    case QloDamage::BrokenChain: {
        // Marks the search as open. The damage may land on a later channel than the one asked for,
        // which is why the index is returned.
        damaged = -1;
        for (std::size_t c = channel; c < log.channels.size() && damaged < 0; ++c) {
            const DirectoryEntry* entry = find(log.channels[c].id + kQloDataExtension);
            // A loop with data cut off behind it takes three blocks, so the stream must exceed two
            // payloads: at least 8177 bytes for 4096-byte blocks.
            if (!entry || entry->length < 2 * std::uint64_t(entry->blockSize - 8) + 1)
                continue;
            const auto blocks = image.chain(entry->firstBlock, entry->blockSize);
            if (blocks.size() < 3)
                continue;
            // Points the second block's link back at the first, so following the links goes round
            // these two and does not reach the third.
            std::memcpy(image.bytes.data() + blocks[1], &blocks[0], 8);
            damaged = static_cast<int>(c);
        }
        if (damaged < 0)
            return -1;
        break;
    }
    case QloDamage::UnequalLengths: {
        const std::uint64_t length = vote(image.u64(8), image.u64(16), image.u64(24));
        // No two copies agree, and the true length sits in the middle, where vote() finds it.
        const std::uint64_t directoryLengths[3] = {length + 4088, length, length - 1};
        std::memcpy(image.bytes.data() + 8, directoryLengths, 24);
        const std::uint64_t n = data->length;
        // A length of 0 gets 7 as its third copy, since 0 - 1 would wrap to the largest 64-bit
        // number.
        const std::uint64_t lengths[3] = {n + 1, n, n == 0 ? 7 : n - 1};
        // The lengths follow the entry's 8-byte first block offset.
        if (!image.writeStream(directory, kDirectoryBlock, data->position + 8, lengths, 24))
            return -1;
        break;
    }
    case QloDamage::ValueCode5: {
        std::uint32_t units = 0;
        if (!image.readStream(headerBlocks, header->blockSize, 35, &units, 4))
            return -1;
        // Skips a text of 2-byte units whose count was read at 35: 10 units put d at 59.
        const std::uint64_t d = 39 + 2 * std::uint64_t(units);
        const std::uint32_t five = 5;
        // The second write ends at d + 20, so the header must reach that far before either place
        // is changed.
        if (d + 20 > header->length ||
            !image.writeStream(headerBlocks, header->blockSize, d, &five, 4) ||
            !image.writeStream(headerBlocks, header->blockSize, d + 16, &five, 4))
            return -1;
        break;
    }
    }

    const fs::path to(target.toStdString());
    // Written beside the target and renamed, so the target name does not show a partial copy.
    const fs::path part = fs::path(to).concat(".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.bytes.data()),
                  static_cast<std::streamsize>(image.bytes.size()));
        // Buffered bytes may fail only when flushed, so the stream is checked after this. The
        // scope then closes the file before the rename.
        out.flush();
        if (!out)
            return -1;
    }
    std::error_code error;
    fs::rename(part, to, error);
    return error ? -1 : damaged;
}

} // namespace lumo::test
