/*
 * Builds ITLog test files purely from the options, without keeping records. The constructor lays
 * out the channels and lets the header's own writer set the time indexes, which word() and
 * valueChannels() then rely on. word() takes time halves from ticks() and other words from
 * value(), and recordBytes() puts them in the stored byte order. bytes() and write() join the same
 * pieces, so a test can ask time() or value() what a file holds without parsing it.
 */
#include "analysis/logs/testsupport/ITLogGenerator.h"

#include "core/foundation/streams/Stream.h"

#include <algorithm>
#include <cstring>

namespace lumo::test {

namespace {

// Covers the ways a name can carry a unit: in brackets, padded with spaces inside them, missing,
// and with a bracket that is opened but not closed.
const char* const kValueNames[] = {
    "Engine Speed [rpm]", "Throttle [%]", "Coolant Temp [degC]", "Lambda",
    "Boost [ kPa ]",      "Gear [",       "Oil Pressure [bar]",  "Battery [V]"};

// Keeps no state: the same input gives the same output, which lets value() compute a record
// without the ones before it.
std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Swaps when the file's order differs from the host's, so word() can work in host order
// throughout.
std::uint32_t stored(std::uint32_t word, bool bigEndian)
{
    return bigEndian != kHostBigEndian ? __builtin_bswap32(word) : word;
}

} // namespace

ITLogGenerator::ITLogGenerator(ITLogGeneratorOptions options) : options_(std::move(options))
{
    header_.bigEndian = options_.bigEndian;
    header_.reserved = options_.reserved;
    header_.trailer = options_.trailer;
    // Two more for the time channels. Their positions must differ and lie below this count, or a
    // value channel takes the place.
    const std::uint32_t count = options_.valueChannels + 2;
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        ITLogChannelDescriptor descriptor;
        if (i == options_.timeHighAt) {
            descriptor.setText("TimeHigh [ticks]");
        } else if (i == options_.timeLowAt) {
            descriptor.setText("TimeLow [ticks]");
        } else {
            std::string text = kValueNames[value % std::size(kValueNames)];
            // Names past the table are numbered to stay distinct: with eight in the table, value
            // channel 8 becomes "Channel 8 [V]".
            if (value >= std::size(kValueNames))
                text = "Channel " + std::to_string(value) + " [V]";
            descriptor.setText(text);
            ++value;
        }
        header_.channels.push_back(descriptor);
    }
    // Sets the time indexes.
    korr::TStdStringStream sink;
    header_.write(sink);
}

std::uint64_t ITLogGenerator::fileSize() const
{
    return headerSize() + options_.records * recordSize() + options_.partialBytes;
}

bool ITLogGenerator::isHole(std::uint64_t record) const
{
    // With 100 records and a tail of 10, records 1 to 89 are holes; record 0 and 90 to 99 are
    // real.
    return options_.sparseTail != 0 && record != 0 &&
           record + options_.sparseTail < options_.records;
}

std::uint64_t ITLogGenerator::ticks(std::uint64_t record) const
{
    if (isHole(record))
        return 0;
    std::uint64_t ticks = options_.firstTick + record * options_.tickStep;
    // With a step of 100000, the record at backwardsAt lies 50000 ticks before its predecessor;
    // later ones climb by whole steps again.
    if (options_.backwardsAt != 0 && record >= options_.backwardsAt)
        ticks -= options_.tickStep + options_.tickStep / 2;
    return ticks;
}

std::int64_t ITLogGenerator::time(std::uint64_t record) const
{
    // The unsigned difference wraps and the cast makes it negative, as for a hole, whose tick 0
    // lies before the first record.
    return static_cast<std::int64_t>(ticks(record) * 100 - ticks(0) * 100);
}

std::uint32_t ITLogGenerator::word(std::uint64_t record, std::uint32_t channel) const
{
    if (isHole(record))
        return 0;
    // Tick 0x1234567890 splits into the high word 0x12 and the low word 0x34567890.
    if (channel == header_.timeHighIndex)
        return static_cast<std::uint32_t>(ticks(record) >> 32);
    if (channel == header_.timeLowIndex)
        return static_cast<std::uint32_t>(ticks(record));
    const float v = value(record, channel);
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

float ITLogGenerator::value(std::uint64_t record, std::uint32_t channel) const
{
    if (isHole(record))
        return 0.0f;
    // The remainder runs from 0 to 128000, so 64001 gives 1/64 and 0 gives -1000.
    const std::uint64_t r =
        mix((std::uint64_t(options_.seed) << 40) ^ (std::uint64_t(channel) << 32) ^ mix(record));
    // Whole steps of 1/64 between -1000 and 1000: exact as floats.
    return static_cast<float>(static_cast<std::int64_t>(r % 128001) - 64000) / 64.0f;
}

std::vector<std::uint32_t> ITLogGenerator::valueChannels() const
{
    std::vector<std::uint32_t> list;
    for (std::uint32_t i = 0; i < channelCount(); ++i)
        if (i != header_.timeHighIndex && i != header_.timeLowIndex)
            list.push_back(i);
    return list;
}

std::string ITLogGenerator::headerBytes() const
{
    korr::TStdStringStream out;
    // Writing sets fields of the header, so a const method needs a copy.
    ITLogHeader copy = header_;
    copy.write(out);
    return out.take();
}

std::string ITLogGenerator::recordBytes(std::uint64_t first, std::uint64_t count) const
{
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(count * recordSize()));
    char* at = bytes.data();
    for (std::uint64_t r = first; r < first + count; ++r) {
        for (std::uint32_t c = 0; c < channelCount(); ++c, at += 4) {
            const std::uint32_t w = stored(word(r, c), options_.bigEndian);
            std::memcpy(at, &w, 4);
        }
    }
    return bytes;
}

std::string ITLogGenerator::bytes() const
{
    // Holes come out as zero words here, matching what the sparse file reads as.
    std::string file = headerBytes() + recordBytes(0, options_.records);
    file.append(options_.partialBytes, '\x7F');
    return file;
}

void ITLogGenerator::write(const korr::String& path) const
{
    korr::TFileStream out(path, korr::TFileStream::ModeCreate);
    const std::string head = headerBytes();
    out.write(head.data(), static_cast<std::uint32_t>(head.size()));
    // About 1 MiB per write: 52428 records of 20 bytes. At least one record, or the loop below
    // would not advance.
    const std::uint64_t block = std::max<std::uint64_t>(1, (1u << 20) / recordSize());
    auto writeRecords = [&](std::uint64_t first, std::uint64_t end) {
        for (std::uint64_t r = first; r < end; r += block) {
            const std::string bytes = recordBytes(r, std::min(block, end - r));
            out.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        }
    };
    // Needs at least one record between record 0 and the tail, the same condition under which
    // isHole(1) holds.
    if (options_.sparseTail != 0 && options_.sparseTail + 1 < options_.records) {
        writeRecords(0, 1);
        // The records between stay holes of the file.
        const std::uint64_t tailStart = options_.records - options_.sparseTail;
        out.handle().setSize(head.size() + tailStart * recordSize());
        // The tail must start at its own record's offset, not right after record 0.
        out.seek(static_cast<std::int64_t>(head.size() + tailStart * recordSize()),
                 korr::TStream::FromStart);
        writeRecords(tailStart, options_.records);
    } else {
        writeRecords(0, options_.records);
    }
    if (options_.partialBytes) {
        const std::string tail(options_.partialBytes, '\x7F');
        out.write(tail.data(), options_.partialBytes);
    }
    out.close();
}

} // namespace lumo::test
