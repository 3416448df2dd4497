/*
 * Reads and writes the log header in the file's own byte order. The magic is compared as raw bytes
 * before anything else, because it decides whether the numbers after it are swapped; from then on
 * the two byte-order streams hide the difference. setText derives a descriptor's role and value
 * type from its text, and both read and write take the time channel indexes from those roles.
 * Descriptor texts and the trailer are plain bytes and pass unswapped.
 */
#include "analysis/logs/ITLogFormat.h"

#include "core/foundation/streams/Stream.h"

#include <cstring>
#include <stdexcept>

namespace lumo {

namespace {

// Each magic is the other with its bytes reversed, as one number stored in both orders would be.
constexpr char kBigEndianMagic[4] = {'E', 'L', '-', 'L'};
constexpr char kLittleEndianMagic[4] = {'L', '-', 'L', 'E'};

std::uint16_t swapWord(std::uint16_t v)
{
    // 0x1234 gives 0x12 | 0x123400; the cast drops the bits above 16 and leaves 0x3412.
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}

std::uint32_t swapLong(std::uint32_t v)
{
    return __builtin_bswap32(v);
}

bool isBlank(char c)
{
    // A fixed list of ASCII blanks: the bytes of other UTF-8 characters are never taken for one,
    // whatever the locale.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Trims the half-open range [begin, end); a range of blanks alone gives an empty string.
std::string trimmed(const std::string& text, std::size_t begin, std::size_t end)
{
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

// ---- Byte-order streams ----

std::uint8_t ITLogInStream::readByte()
{
    return stream.readValue<std::uint8_t>();
}

std::uint16_t ITLogInStream::readWord()
{
    const auto v = stream.readValue<std::uint16_t>();
    return swap ? swapWord(v) : v;
}

std::uint32_t ITLogInStream::readLong()
{
    const auto v = stream.readValue<std::uint32_t>();
    return swap ? swapLong(v) : v;
}

std::string ITLogInStream::readText(std::uint32_t length)
{
    return stream.readString(length);
}

void ITLogOutStream::writeByte(std::uint8_t value)
{
    stream.writeValue(value);
}

void ITLogOutStream::writeWord(std::uint16_t value)
{
    stream.writeValue(swap ? swapWord(value) : value);
}

void ITLogOutStream::writeLong(std::uint32_t value)
{
    stream.writeValue(swap ? swapLong(value) : value);
}

void ITLogOutStream::writeText(const std::string& text)
{
    if (!text.empty())
        stream.write(text.data(), static_cast<std::uint32_t>(text.size()));
}

// ---- Descriptors ----

void splitITLogChannelText(const std::string& text, std::string& namePart, std::string& unit)
{
    // Emptied before text is searched, so neither output may be the same string as text.
    namePart.clear();
    unit.clear();
    const std::size_t open = text.find('[');
    if (open == std::string::npos)
        return;
    namePart = trimmed(text, 0, open);
    // "Speed [km/h] x" gives "Speed" and "km/h"; "Speed [km/h" gives the same, as the end of the
    // text stands in for the bracket.
    std::size_t close = text.find(']', open + 1);
    if (close == std::string::npos)
        close = text.size();
    unit = trimmed(text, open + 1, close);
}

void ITLogChannelDescriptor::setText(std::string value)
{
    text = std::move(value);
    splitITLogChannelText(text, namePart, unit);
    role = NoRole;
    valueType = kFloatType;
    // The match is exact and needs a bracket in the text: "TimeHigh []" takes the role, while
    // "TimeHigh" alone has an empty name part and stays a float without a role.
    if (namePart == "TimeHigh") {
        role = TimeHighRole;
        valueType = kUnsignedType;
    } else if (namePart == "TimeLow") {
        role = TimeLowRole;
        valueType = kUnsignedType;
    }
}

// ---- Header ----

void ITLogHeader::read(korr::TStream& stream)
{
    ITLogInStream in{stream};
    char magic[4];
    stream.read(magic, 4);
    if (std::memcmp(magic, kBigEndianMagic, 4) == 0)
        bigEndian = true;
    else if (std::memcmp(magic, kLittleEndianMagic, 4) == 0)
        bigEndian = false;
    else
        throw std::runtime_error("unrecognised file type");
    // The magic is one 32-bit number: a file written in the other byte
    // order than this machine's is read swapped.
    in.swap = bigEndian != kHostBigEndian;

    channels.clear();
    // The bytes 00 00 02 04 of a big-endian file load as 0x04020000 on a little-endian machine and
    // swap to 0x204, the expected 516.
    version = in.readLong();
    const std::uint16_t count = in.readWord();
    reserved = in.readWord();
    if (version != kITLogVersion)
        throw std::runtime_error("Unrecognised ITLOG version");

    // Grown as the descriptors read: a count the file cannot hold ends in
    // the stream's read error, not in a large allocation.
    timeHighIndex = kITLogNoChannel;
    timeLowIndex = kITLogNoChannel;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint8_t length = in.readByte();
        ITLogChannelDescriptor descriptor;
        descriptor.setText(in.readText(length));
        channels.push_back(std::move(descriptor));
        if (channels.back().role == ITLogChannelDescriptor::TimeHighRole)
            timeHighIndex = i;
        else if (channels.back().role == ITLogChannelDescriptor::TimeLowRole)
            timeLowIndex = i;
    }

    const std::uint8_t trailerLength = in.readByte();
    // Also empties the trailer of an earlier read when the length is zero.
    trailer.resize(trailerLength);
    if (trailerLength)
        stream.read(trailer.data(), trailerLength);
}

void ITLogHeader::write(korr::TStream& stream)
{
    ITLogOutStream out{stream, bigEndian != kHostBigEndian};
    stream.write(bigEndian ? kBigEndianMagic : kLittleEndianMagic, 4);
    out.writeLong(version);
    out.writeWord(static_cast<std::uint16_t>(channels.size()));
    out.writeWord(reserved);
    timeHighIndex = kITLogNoChannel;
    timeLowIndex = kITLogNoChannel;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const ITLogChannelDescriptor& descriptor = channels[i];
        // The text is cut to the length this byte announces, so a reader finds the next descriptor
        // where it looks for it.
        const auto length = static_cast<std::uint8_t>(descriptor.text.size());
        out.writeByte(length);
        out.writeText(descriptor.text.substr(0, length));
        if (descriptor.role == ITLogChannelDescriptor::TimeHighRole)
            timeHighIndex = static_cast<std::uint16_t>(i);
        else if (descriptor.role == ITLogChannelDescriptor::TimeLowRole)
            timeLowIndex = static_cast<std::uint16_t>(i);
    }
    const auto trailerLength = static_cast<std::uint8_t>(trailer.size());
    out.writeByte(trailerLength);
    if (trailerLength)
        stream.write(trailer.data(), trailerLength);
}

} // namespace lumo
