#pragma once
// The PC log file (".qlo"): a compound file whose entries are, per logged
// channel, a header entry H".qcf" (time base, description, block index) and a
// data entry H".qcd" (the samples), plus the optional "markers.qlm",
// "ecu_info", "notes" and "meta_notes". H is 32 upper-case hexadecimal digits
// of a new UUID in memory order.
//
// All integers are little-endian. A text is a u32 count N and N UTF-16LE code
// units, no terminator.
//
// Channel header entry (D = 39 + 2N for a description of N units):
//   0       31 bytes  "KORR v4 LOGGING CHANNEL FORMAT" 0x1A
//   31      u32       format version 1 or 2 (0 to 2 are read)
//   35      text      description (XML of the channel and its outputs)
//   D       20 or 36  record format: u32 value type code (0: from the data
//                     size), u32 structure size (20 or 36), u32 ticks per
//                     second (0: 1000), u32 offset width, u32 data size, and
//                     beyond 20 bytes u64 tick numerator, u64 tick denominator
//   then    u32       position record version 0
//   then    24 bytes each, to the entry's end: position records
// Channel data entry: samples of offset width + data size bytes, the offset
// from the block's tick (unsigned) followed by the value; no offset at width
// 0 (fixed rate: sample n of a block has tick block tick + n).
// Markers entry: 24 bytes "KORR v4 LOGGING MARKERS" 0x1A, u32 version 0,
// then markers (u64 milliseconds, u32 number, u32 reserved, text).
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace korr {
class CompoundFile;
class CompoundFileWriter;
} // namespace korr

namespace lumo {

class QloEntryReader;

inline constexpr char kQloMarkersEntry[] = "markers.qlm";
inline constexpr char kQloEcuInfoEntry[] = "ecu_info";
inline constexpr char kQloNotesEntry[] = "notes";
inline constexpr char kQloMetaNotesEntry[] = "meta_notes";
inline constexpr char kQloHeaderExtension[] = ".qcf";
inline constexpr char kQloDataExtension[] = ".qcd";

inline constexpr std::uint32_t kQloBlockSize = 4096;
inline constexpr std::uint32_t kQloEcuInfoBlockSize = 1024;

inline constexpr std::size_t kQloChannelMagicSize = 31;
inline constexpr std::size_t kQloMarkersMagicSize = 24;
extern const char kQloChannelMagic[kQloChannelMagicSize];
extern const char kQloMarkersMagic[kQloMarkersMagicSize];

inline constexpr std::uint32_t kQloShortStructureSize = 20;
inline constexpr std::uint32_t kQloLongStructureSize = 36;
inline constexpr std::uint32_t kQloHighestVersion = 2;
inline constexpr std::uint32_t kQloDefaultTicksPerSecond = 1000;
inline constexpr std::size_t kQloPositionRecordSize = 24;

// Value type codes: bits 0-3 the size in bytes, bit 6 floating point, bit 7
// signed.
enum QloValueType : std::uint32_t
{
    QloUInt8 = 1,
    QloUInt16 = 2,
    QloUInt24 = 3,
    QloUInt32 = 4,
    QloUInt64 = 8,
    QloFloat = 0x44,
    QloDouble = 0x48,
    QloInt8 = 0x81,
    QloInt16 = 0x82,
    QloInt24 = 0x83,
    QloInt32 = 0x84,
    QloInt64 = 0x88,
};

// One of the twelve codes above.
bool isQloValueTypeCode(std::uint32_t code);
inline std::uint32_t qloDataSize(std::uint32_t code)
{
    return code & 15;
}
// 0, 1, 2, 3, 4 or 8.
bool isQloOffsetWidth(std::uint32_t width);
// 2^(8 × width) - 1; all ones for width 8 or more.
std::uint64_t qloLargestOffset(unsigned width);

// Whether a directory name is a channel header entry ("*.qcf"), and the name
// of its data entry (the extension replaced by ".qcd").
bool isQloHeaderEntryName(const std::string& name);
std::string qloDataEntryName(const std::string& headerName);

// Where block k of a channel starts: the tick of its first sample and that
// sample's byte position in the data entry. The four reserved words are read
// and kept, never used; writers put 0xFFFF, 0, 0xFFFF (-1), 0.
struct QloPositionRecord
{
    std::uint64_t tick = 0;
    std::uint64_t position = 0;
    std::uint32_t reserved0 = 0xFFFF;
    std::uint32_t reserved1 = 0;
    std::int32_t reserved2 = -1;
    std::int32_t reserved3 = 0;

    friend bool operator==(const QloPositionRecord&, const QloPositionRecord&) = default;
};

// A marker of the markers entry.
struct QloMarker
{
    std::uint64_t time = 0;   // milliseconds
    std::uint32_t number = 0; // 1-based; 0 = no number
    std::uint32_t reserved = 0;
    korr::String text;

    // A marker set at a time: no number, no text.
    static QloMarker at(std::uint64_t milliseconds);
    // False when the marker is cut short.
    bool read(QloEntryReader& reader);
    bool write(korr::CompoundFileWriter& entry) const;

    friend bool operator==(const QloMarker&, const QloMarker&) = default;
};

// Appends the markers of "markers.qlm" to `markers`: nothing when the entry
// is absent or its version is not 0; a marker cut short ends the list. The
// entry's magic is not compared.
void readQloMarkers(korr::CompoundFile& file, std::deque<QloMarker>& markers);

// The text as a count and UTF-16LE code units; false when a write fails.
bool writeWideText(korr::CompoundFileWriter& entry, const korr::String& text);

// The first `count` texts of an entry (one for "notes" and "meta_notes", two
// for "ecu_info"); false when the entry is absent or ends before a text is
// complete, leaving that text and the ones after it as they were.
bool readQloTexts(korr::CompoundFile& file, const char* entryName, korr::String* texts,
                  std::size_t count);

} // namespace lumo
