/*
 * Parses the signed container held in a stream and presents it as an ECU log container. The fixed
 * header yields section offsets, which are followed one by one through a bounds-checked reader
 * into the header's fields. Decompressing the setup performs that parse and keeps the result, so
 * it must come before the tick period or the schedule is asked for.
 */
#include "analysis/logger/EthernetEcuLogHeader.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"

#include <cstring>

namespace lumo {

namespace {

constexpr char kSignature[] = "COPRO ELOG 00V00";
// The signature's 16 characters without the literal's terminating zero, which the container does
// not hold.
constexpr std::size_t kSignatureSize = 16;

// Reads from a stream whose every read is first checked against its size, so
// nothing past the buffer is ever asked for.
class CheckedReader
{
public:
    explicit CheckedReader(korr::TStream& stream) : stream_(stream), size_(stream.size()) {}

    // Moves position_ only after the stream has moved, and refuses offsets beyond the size. With
    // position_ never above size_, the subtraction in fits() cannot wrap; an offset equal to the
    // size is accepted but leaves nothing to read.
    bool seek(std::uint64_t offset)
    {
        if (offset > size_ || !stream_.seek(std::int64_t(offset), 0))
            return false;
        position_ = offset;
        return true;
    }
    bool fits(std::uint64_t count) const { return count <= size_ - position_; }
    bool read(void* buffer, std::uint64_t count)
    {
        if (!fits(count))
            return false;
        if (count != 0)
            stream_.read(buffer, std::uint32_t(count));
        position_ += count;
        return true;
    }
    // Builds the number from its lowest byte upwards in significance, whatever the host's byte
    // order: bytes 34 12 become 0x1234. On a short buffer `out` keeps its old value.
    template <class T>
    bool value(T& out)
    {
        std::uint8_t bytes[sizeof(T)];
        if (!read(bytes, sizeof(T)))
            return false;
        T v = 0;
        for (std::size_t i = sizeof(T); i-- > 0;)
            v = T((std::uint64_t(v) << 8) | bytes[i]);
        out = v;
        return true;
    }
    std::uint64_t position() const { return position_; }

private:
    korr::TStream& stream_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

// The header's 13 offsets as read, so fields[i] comes from byte 16 + 2 * i: fields[7] is the word
// at 30 and fields[12] the one at 40. The 32-bit end follows at 42.
struct Offsets
{
    std::uint16_t fields[13] = {};
    std::uint32_t end = 0;

    std::uint16_t entryCount() const { return fields[0]; }
    std::uint16_t entryIds() const { return fields[1]; }
    std::uint16_t valueCounts() const { return fields[2]; }
    std::uint16_t values() const { return fields[3]; }
    std::uint16_t word() const { return fields[6]; }
    std::uint16_t records() const { return fields[7]; }
    std::uint16_t payload() const { return fields[12]; }
};

// Fills the header section by section and returns false at the first one that does not fit,
// leaving the earlier ones filled; read() then clears them. The order matters: the entry count
// sizes the list that the ids and value counts walk, and the value counts size the lists that the
// values fill. Without an entry count those loops have nothing to do.
bool readSections(CheckedReader& in, const Offsets& offsets, EthernetEcuLogHeader& header)
{
    if (offsets.entryCount() != 0) {
        std::uint8_t count = 0;
        if (!in.seek(offsets.entryCount()) || !in.value(count))
            return false;
        header.entries.resize(count);
    }
    if (offsets.entryIds() != 0) {
        if (!in.seek(offsets.entryIds()))
            return false;
        for (EthernetEcuLogHeader::Entry& entry : header.entries)
            if (!in.value(entry.id))
                return false;
    }
    if (offsets.valueCounts() != 0) {
        if (!in.seek(offsets.valueCounts()))
            return false;
        for (EthernetEcuLogHeader::Entry& entry : header.entries) {
            std::uint8_t count = 0;
            if (!in.value(count))
                return false;
            entry.values.resize(count);
        }
    }
    if (offsets.values() != 0) {
        if (!in.seek(offsets.values()))
            return false;
        for (EthernetEcuLogHeader::Entry& entry : header.entries)
            for (std::uint32_t& value : entry.values)
                if (!in.value(value))
                    return false;
    }
    if (offsets.word() != 0 && (!in.seek(offsets.word()) || !in.value(header.word)))
        return false;
    if (offsets.records() != 0) {
        if (!in.seek(offsets.records()))
            return false;
        for (;;) {
            EthernetEcuLogHeader::Record record;
            if (!in.value(record.a) || !in.value(record.b) || !in.value(record.c))
                return false; // no end record inside the buffer
            // Tested after all four bytes are read, so the end record must be complete too.
            if (record.a == 255)
                break;
            header.records.push_back(record);
        }
    }
    if (offsets.payload() != 0) {
        if (!in.seek(offsets.payload()))
            return false;
        // The end is an offset from the buffer's start, not a length: a payload at 100 with end
        // 130 holds 30 bytes.
        if (offsets.end > in.position()) {
            const std::uint64_t length = offsets.end - in.position();
            // Checked before the resize, so a bad end offset cannot demand a buffer of up to 4
            // GiB. It also means the read below cannot come up short.
            if (!in.fits(length))
                return false;
            header.payload.resize(length);
            in.read(header.payload.data(), length);
        }
    }
    return true;
}

} // namespace

// Clears the fields first, so nothing of a container read earlier survives a failure.
int EthernetEcuLogHeader::read(korr::TStream& stream)
{
    *this = EthernetEcuLogHeader();
    CheckedReader in(stream);
    char signature[kSignatureSize];
    if (!in.seek(0) || !in.read(signature, kSignatureSize) ||
        std::memcmp(signature, kSignature, kSignatureSize) != 0)
        return kBadContainer;
    Offsets offsets;
    for (std::uint16_t& field : offsets.fields)
        if (!in.value(field))
            return kBadContainer;
    if (!in.value(offsets.end))
        return kBadContainer;
    if (!readSections(in, offsets, *this)) {
        *this = EthernetEcuLogHeader();
        return kBadContainer;
    }
    return 0;
}

// The parsed header stays in header_ for tickPeriod() and scheduleEntries(); the caller gets a
// copy of the payload.
std::vector<std::uint8_t> CoproEcuLogContainer::decompressSetup(korr::TStream& compressed)
{
    const int code = header_.read(compressed);
    if (code != 0)
        throw korr::Exception(
            korr::String(korr::translate("Invalid Ethernet ECU log container (%0).")).arg(code));
    return header_.payload;
}

// A word of 500 gives 500/1,000,000 s. Before any container is read the word is 0, which
// checkedTickPeriod refuses.
korr::RationalS64 CoproEcuLogContainer::tickPeriod() const
{
    return {header_.word, 1'000'000};
}

std::vector<logger::CompactScheduleEntry> CoproEcuLogContainer::scheduleEntries() const
{
    std::vector<logger::CompactScheduleEntry> entries;
    entries.reserve(header_.records.size());
    for (const EthernetEcuLogHeader::Record& record : header_.records)
        entries.push_back({record.a, record.c});
    return entries;
}

} // namespace lumo
