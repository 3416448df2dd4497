/*
 * Holds the pieces of the log format that reading and writing share: the magics, the checks on
 * codes and names, and the coding of markers and texts. Reading goes through OpenEntry, which
 * pairs an entry with a QloEntryReader and closes the entry on every return path. Writing goes
 * straight to an entry the caller has opened and leaves finishing it to the caller.
 */
#include "analysis/logs/QloFormat.h"

#include "analysis/logs/QloEntryReader.h"
#include "core/foundation/compression/CompoundFile.h"

#include <memory>

namespace lumo {

const char kQloChannelMagic[kQloChannelMagicSize] = {
    'K', 'O', 'R', 'R', ' ', 'v', '4', ' ', 'L', 'O', 'G', 'G', 'I', 'N', 'G', ' ',
    'C', 'H', 'A', 'N', 'N', 'E', 'L', ' ', 'F', 'O', 'R', 'M', 'A', 'T', 0x1A};
const char kQloMarkersMagic[kQloMarkersMagicSize] = {'K', 'O', 'R', 'R', ' ', 'v', '4', ' ',
                                                     'L', 'O', 'G', 'G', 'I', 'N', 'G', ' ',
                                                     'M', 'A', 'R', 'K', 'E', 'R', 'S', 0x1A};

bool isQloValueTypeCode(std::uint32_t code)
{
    // The codes are listed one by one because the size bits alone don't decide: 0x43 has size 3
    // but is no known type. Code 0 is rejected too.
    switch (code) {
    case QloUInt8:
    case QloUInt16:
    case QloUInt24:
    case QloUInt32:
    case QloUInt64:
    case QloFloat:
    case QloDouble:
    case QloInt8:
    case QloInt16:
    case QloInt24:
    case QloInt32:
    case QloInt64:
        return true;
    default:
        return false;
    }
}

bool isQloOffsetWidth(std::uint32_t width)
{
    return width <= 4 || width == 8;
}

std::uint64_t qloLargestOffset(unsigned width)
{
    // Width 2 gives 65535 and width 0 gives 0. Width 8 needs its own branch because shifting a
    // 64-bit value by 64 is undefined.
    return width >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * width)) - 1;
}

bool isQloHeaderEntryName(const std::string& name)
{
    const std::string extension = kQloHeaderExtension;
    // The size test comes first because the subtraction would wrap for a name shorter than the
    // extension. The comparison is case-sensitive.
    return name.size() >= extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

std::string qloDataEntryName(const std::string& headerName)
{
    // Only the last dot counts, so "a.b.qcf" becomes "a.b.qcd"; a name without a dot just gets the
    // extension appended.
    const std::size_t dot = headerName.rfind('.');
    return (dot == std::string::npos ? headerName : headerName.substr(0, dot)) + kQloDataExtension;
}

namespace {

// Opens an entry for reading and hands it back to its file at the end.
class OpenEntry
{
public:
    OpenEntry(korr::CompoundFile& file, const char* name)
        : file_(file), entry_(file.openStream(name)), reader_(entry_)
    {}
    ~OpenEntry()
    {
        if (entry_)
            file_.closeStream(entry_);
    }
    // A copy would hand the same entry back to the file twice.
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;

    explicit operator bool() const { return entry_ != nullptr; }
    QloEntryReader& reader() { return reader_; }

private:
    korr::CompoundFile& file_;
    korr::CompoundFileReader* entry_;
    // Declared after entry_, since members are initialised in declaration order and the reader is
    // built from it.
    QloEntryReader reader_;
};

template <class T>
bool writeValue(korr::CompoundFileWriter& entry, T value)
{
    return entry.write(&value, sizeof value);
}

} // namespace

QloMarker QloMarker::at(std::uint64_t milliseconds)
{
    QloMarker marker;
    marker.time = milliseconds;
    return marker;
}

bool QloMarker::read(QloEntryReader& reader)
{
    // Filled in a local first, so a marker cut short leaves this object unchanged. The order of
    // the reads is the order of the fields in the entry.
    QloMarker marker;
    if (!reader.read(marker.time) || !reader.read(marker.number) || !reader.read(marker.reserved) ||
        !reader.readString(marker.text))
        return false;
    *this = std::move(marker);
    return true;
}

bool QloMarker::write(korr::CompoundFileWriter& entry) const
{
    // Stops at the first failed write; the fields before it have already been passed to the entry.
    return writeValue(entry, time) && writeValue(entry, number) && writeValue(entry, reserved) &&
           writeWideText(entry, text);
}

void readQloMarkers(korr::CompoundFile& file, std::deque<QloMarker>& markers)
{
    OpenEntry entry(file, kQloMarkersEntry);
    if (!entry)
        return;
    QloEntryReader& reader = entry.reader();
    char magic[kQloMarkersMagicSize];
    std::uint32_t version = 0;
    // Reading the magic also moves the reader past its 24 bytes to the version.
    if (!reader.read(magic, sizeof magic) || !reader.read(version) || version != 0)
        return;
    // Each marker that reads takes at least 20 bytes, 16 of fixed fields and 4 of text count, so
    // the loop ends.
    while (reader.left() > 0) {
        QloMarker marker;
        if (!marker.read(reader))
            break;
        markers.push_back(std::move(marker));
    }
}

bool writeWideText(korr::CompoundFileWriter& entry, const korr::String& text)
{
    // The count is of UTF-16 units, not characters: a character outside the basic plane counts as
    // 2.
    const std::u16string units = text.toUtf16();
    std::string bytes;
    bytes.reserve(4 + 2 * units.size());
    const auto count = static_cast<std::uint32_t>(units.size());
    // Shifting puts the low byte first whatever the host's byte order. The text "A" becomes 01 00
    // 00 00 41 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(count >> (8 * i)));
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return entry.write(bytes.data(), bytes.size());
}

bool readQloTexts(korr::CompoundFile& file, const char* entryName, korr::String* texts,
                  std::size_t count)
{
    OpenEntry entry(file, entryName);
    if (!entry)
        return false;
    // `texts` must have room for `count` strings. If the second of two is cut short, the first
    // keeps its newly read value although the result is false.
    for (std::size_t i = 0; i < count; ++i)
        if (!entry.reader().readString(texts[i]))
            return false;
    return true;
}

} // namespace lumo
