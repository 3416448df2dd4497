#pragma once
// ITLog files: a flat binary log of fixed-size records of 4-byte values, one
// record per time step, the time carried in two of the channels.
//
//   0   4  magic "EL-L" (big-endian file) or "L-LE" (little-endian file)
//   4   4  version, 516
//   8   2  channel count N
//   10  2  reserved: kept and written back, never interpreted
//   12     N descriptors: a length byte, then that many bytes of text
//          one trailer length byte, then the trailer: kept, never interpreted
//          records of N × 4 bytes to the end of the file
//
// Every number, in the header and in the records, is in the byte order the
// magic names. A descriptor's text is the channel's name, optionally with
// its unit in square brackets ("Speed [km/h]"). A descriptor whose name part
// is exactly "TimeHigh" or "TimeLow" holds one half of the record's time, an
// unsigned 64-bit count of 100 ns ticks; every other value is a float.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace korr {
class TStream;
}

namespace lumo {

constexpr std::uint32_t kITLogVersion = 516;
constexpr std::uint16_t kITLogNoChannel = 0xFFFF;
// A file's numbers are swapped when its byte order is not this machine's.
constexpr bool kHostBigEndian = std::endian::native == std::endian::big;

// The byte-order streams of the header: numbers are swapped on their way
// in or out when `swap` is set.
struct ITLogInStream
{
    korr::TStream& stream;
    bool swap = false;

    std::uint8_t readByte();
    std::uint16_t readWord();
    std::uint32_t readLong();
    std::string readText(std::uint32_t length);
};

struct ITLogOutStream
{
    korr::TStream& stream;
    bool swap = false;

    void writeByte(std::uint8_t value);
    void writeWord(std::uint16_t value);
    void writeLong(std::uint32_t value);
    void writeText(const std::string& text);
};

struct ITLogChannelDescriptor
{
    enum Role : std::int32_t
    {
        NoRole = 0,
        TimeHighRole = 1,
        TimeLowRole = 2,
    };
    static constexpr std::int32_t kFloatType = 68;
    static constexpr std::int32_t kUnsignedType = 4;

    std::string text; // as stored (UTF-8)
    // The text before the first '[' and the text from there to the next ']'
    // (or the end), each trimmed; both empty for a text without '['.
    std::string namePart;
    std::string unit;
    std::int32_t valueType = kFloatType;
    std::int32_t role = NoRole;
    std::uint8_t size = 4;

    // Sets the text, its name part and unit, and the role and value type
    // that the name part gives.
    void setText(std::string value);
};

// Splits a descriptor text into its name part and unit.
void splitITLogChannelText(const std::string& text, std::string& namePart, std::string& unit);

struct ITLogHeader
{
    bool bigEndian = false;
    std::uint32_t version = kITLogVersion;
    std::uint16_t reserved = 0;
    std::vector<ITLogChannelDescriptor> channels;
    std::vector<std::uint8_t> trailer;
    // The last descriptor of each time role; kITLogNoChannel for none.
    std::uint16_t timeHighIndex = kITLogNoChannel;
    std::uint16_t timeLowIndex = kITLogNoChannel;

    // Reads the header from the stream's position and leaves the stream at
    // the first record. Throws std::runtime_error "unrecognised file type"
    // for a wrong magic, "Unrecognised ITLOG version" for any version but
    // 516, and the stream's read error for a header cut short.
    void read(korr::TStream& stream);
    // Writes the header in its byte order and sets the time indexes from
    // the written list. A header that was read writes back byte for byte.
    void write(korr::TStream& stream);

    std::uint32_t recordSize() const { return static_cast<std::uint32_t>(channels.size()) * 4; }
};

} // namespace lumo
