#pragma once
// PC log files assembled byte by byte from the layout, with no use of the
// writers: the compound-file container (directory records padded so that no
// record's first 32 bytes straddle a block, entries' blocks interleaved with
// forward links) and the channel, markers and text entries.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qloassembly {

// Little-endian bytes.
struct Bytes
{
    std::string b;

    Bytes& u8(std::uint8_t v)
    {
        b.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return le(v, 2); }
    Bytes& u32(std::uint32_t v) { return le(v, 4); }
    Bytes& u64(std::uint64_t v) { return le(v, 8); }
    Bytes& le(std::uint64_t v, unsigned width)
    {
        for (unsigned i = 0; i < width; ++i)
            b.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    Bytes& raw(const std::string& bytes)
    {
        b += bytes;
        return *this;
    }
    // A u32 count and UTF-16LE units.
    Bytes& text(const std::u16string& units)
    {
        u32(static_cast<std::uint32_t>(units.size()));
        for (char16_t unit : units)
            u16(unit);
        return *this;
    }
};

struct Entry
{
    std::string name;
    std::string content;
    std::uint32_t blockSize = 4096;
    // The three length copies; all the content's length when unset.
    std::uint64_t lengths[3] = {~0ull, ~0ull, ~0ull};
};

inline void put64(std::string& b, std::size_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

// The container: the directory's first block at 0 (4096 bytes), then the
// entries' blocks taken in turns (one block of each entry that has one left,
// in entry order), then any further directory blocks.
inline std::string compoundFile(const std::vector<Entry>& entries)
{
    constexpr std::uint32_t kDirectoryBlock = 4096, kPayload = kDirectoryBlock - 8;

    // The directory's logical content; each record's first-block field is
    // filled in below.
    Bytes dir;
    dir.u64(0).u64(0).u64(0).u32(kDirectoryBlock);
    dir.raw(std::string("KORR COMPOUND FILE v01.00\x1A", 26));
    std::string directory = dir.b; // the 54-byte header
    std::vector<std::size_t> recordAt;
    for (const Entry& e : entries) {
        recordAt.push_back(directory.size());
        const std::size_t end = directory.size() + 44 + e.name.size();
        const std::size_t rest = end % kPayload;
        const std::size_t padding = (rest != 0 && kPayload - rest < 32) ? kPayload - rest : 0;
        Bytes r;
        r.u64(~0ull);
        for (std::uint64_t copy : e.lengths)
            r.u64(copy == ~0ull ? e.content.size() : copy);
        r.u32(e.blockSize).u32(static_cast<std::uint32_t>(e.name.size() + padding + 4));
        r.u32(static_cast<std::uint32_t>(e.name.size())).raw(e.name);
        r.b.append(padding, '\0');
        directory += r.b;
    }
    for (int i = 0; i < 3; ++i)
        put64(directory, 8 * i, directory.size());

    // Block offsets: entries in turns after block 0.
    std::string file(kDirectoryBlock, '\0');
    std::vector<std::vector<std::uint64_t>> blocks(entries.size());
    std::vector<std::size_t> count(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t payload = entries[i].blockSize - 8;
        count[i] = (entries[i].content.size() + payload - 1) / payload;
    }
    for (std::size_t round = 0;; ++round) {
        bool any = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (round >= count[i])
                continue;
            any = true;
            blocks[i].push_back(file.size());
            file.append(entries[i].blockSize, '\0');
        }
        if (!any)
            break;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t payload = entries[i].blockSize - 8;
        for (std::size_t k = 0; k < blocks[i].size(); ++k) {
            const std::uint64_t at = blocks[i][k];
            put64(file, at, k + 1 < blocks[i].size() ? blocks[i][k + 1] : 0);
            const std::string piece = entries[i].content.substr(k * payload, payload);
            file.replace(at + 8, piece.size(), piece);
        }
        if (!blocks[i].empty())
            put64(directory, recordAt[i], blocks[i][0]);
    }

    // The directory's blocks: block 0, then more at the end.
    std::vector<std::uint64_t> dirBlocks{0};
    while (dirBlocks.size() * kPayload < directory.size()) {
        dirBlocks.push_back(file.size());
        file.append(kDirectoryBlock, '\0');
    }
    for (std::size_t k = 0; k < dirBlocks.size(); ++k) {
        put64(file, dirBlocks[k], k + 1 < dirBlocks.size() ? dirBlocks[k + 1] : 0);
        const std::string piece = directory.substr(k * kPayload, kPayload);
        file.replace(dirBlocks[k] + 8, piece.size(), piece);
    }
    return file;
}

inline const std::string kChannelMagic("KORR v4 LOGGING CHANNEL FORMAT\x1A", 31);
inline const std::string kMarkersMagic("KORR v4 LOGGING MARKERS\x1A", 24);

// A channel header entry, field by field.
struct Header
{
    std::string magic = kChannelMagic;
    std::uint32_t version = 1;
    std::u16string description = u"<channel/>";
    std::uint32_t code = 2;
    std::uint32_t structureSize = 20;
    std::uint32_t ticksPerSecond = 1000;
    std::uint32_t width = 2;
    std::uint32_t dataSize = 2;
    std::uint64_t numerator = 0, denominator = 0; // written when structureSize > 20
    std::uint32_t recordVersion = 0;
    struct Record
    {
        std::uint64_t tick, position;
    };
    std::vector<Record> records;
    bool lastCut = false; // the last record has only its first 16 bytes

    std::string bytes() const
    {
        Bytes h;
        h.raw(magic).u32(version).text(description);
        h.u32(code).u32(structureSize).u32(ticksPerSecond).u32(width).u32(dataSize);
        if (structureSize > 20)
            h.u64(numerator).u64(denominator);
        h.u32(recordVersion);
        for (std::size_t i = 0; i < records.size(); ++i) {
            h.u64(records[i].tick).u64(records[i].position);
            if (!lastCut || i + 1 < records.size())
                h.u16(0xFFFF).u16(0).u16(0xFFFF).u16(0);
        }
        return h.b;
    }
};

struct Marker
{
    std::uint64_t time;
    std::uint32_t number, reserved;
    std::u16string text;
};

inline std::string markers(const std::vector<Marker>& list, std::uint32_t version = 0)
{
    Bytes m;
    m.raw(kMarkersMagic).u32(version);
    for (const Marker& marker : list)
        m.u64(marker.time).u32(marker.number).u32(marker.reserved).text(marker.text);
    return m.b;
}

inline std::string texts(const std::vector<std::u16string>& list)
{
    Bytes t;
    for (const auto& text : list)
        t.text(text);
    return t.b;
}

} // namespace qloassembly
