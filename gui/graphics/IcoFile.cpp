#include "gui/graphics/IcoFile.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/streams/Stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace korr::gui::wx {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kBitmapFileHeaderSize = 14;
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;

std::uint32_t littleEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

void putLittleEndian32(std::uint8_t* p, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        p[k] = std::uint8_t(value >> (8 * k));
}

[[noreturn]] void throwEntryError(unsigned number)
{
    throw Exception(String(translate("Could not load Icon entry %0")).arg(number));
}

bool sideAllowed(std::int64_t side)
{
    return std::llabs(side) <= kMaxIcoImageSide;
}

// Whether the PNG file's chunks (length, type, data, check value each) lie
// wholly inside it and end with the closing chunk. The PNG decoder reads on
// past the end of its input as if data were there, so a chunk that claims
// more than the entry holds would have it inflate that much of nothing.
bool pngChunksInside(const std::vector<std::uint8_t>& file)
{
    std::size_t at = sizeof kPngSignature;
    while (file.size() - at >= 12) {
        const std::uint32_t length = bigEndian32(&file[at]);
        if (length > file.size() - at - 12)
            return false;
        if (std::memcmp(&file[at + 4], "IEND", 4) == 0)
            return true;
        at += 12 + std::size_t(length);
    }
    return false;
}

void ensureDecoders()
{
    // The bitmap decoder is always installed; PNG entries need their own.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

// The image data of one entry as a file the image decoders read: a PNG file
// as it is, or a bitmap given the file header it lacks and the height of its
// colour rows only. Empty when the entry cannot hold an image.
std::vector<std::uint8_t> entryImageFile(TStream& stream, std::uint32_t offset, std::uint32_t size)
{
    std::uint8_t signature[8] = {};
    const bool png =
        size >= sizeof signature &&
        (stream.seek(offset, TStream::FromStart), stream.read(signature, sizeof signature),
         std::memcmp(signature, kPngSignature, sizeof signature) == 0);
    stream.seek(offset, TStream::FromStart);
    if (png) {
        std::vector<std::uint8_t> file(size);
        stream.read(file.data(), size);
        // The image header chunk follows the signature: width and height
        // big-endian at bytes 16 and 20.
        if (size >= 24 &&
            (!sideAllowed(bigEndian32(&file[16])) || !sideAllowed(bigEndian32(&file[20]))))
            return {};
        if (!pngChunksInside(file))
            return {};
        return file;
    }
    if (size < kBitmapInfoHeaderSize || std::uint64_t(size) + kBitmapFileHeaderSize + 1024 > UINT32_MAX)
        return {};
    std::vector<std::uint8_t> file(size + kBitmapFileHeaderSize);
    std::uint8_t* info = file.data() + kBitmapFileHeaderSize;
    stream.read(info, size);
    if (littleEndian32(info) < kBitmapInfoHeaderSize)
        return {};
    const auto width = std::int32_t(littleEndian32(info + 4));
    // The stored height counts the AND mask's rows too; truncated toward zero.
    const std::int32_t height = std::int32_t(littleEndian32(info + 8)) / 2;
    // Icon bitmaps are stored uncompressed (or with bit fields); the GUI
    // library's run-length decoder writes past its buffer on crafted data.
    const std::uint32_t compression = littleEndian32(info + 16);
    if (compression != kUncompressed && compression != kBitFields)
        return {};
    const unsigned bits = unsigned(info[14]) | unsigned(info[15]) << 8;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return {};
    if (bits <= 8) {
        // Bit fields belong to 16- and 32-bit pixels.
        if (compression != kUncompressed)
            return {};
        // The GUI library's decoder looks the pixels up in the palette
        // without checking that the palette has their entry (a read past its
        // buffer on crafted data): a palette shorter than the pixels can
        // name is completed with black entries.
        const std::uint32_t full = 1u << bits;
        const std::uint32_t used = littleEndian32(info + 32);
        if (used > full)
            return {};
        if (used != 0 && used < full) {
            const std::uint64_t paletteEnd =
                std::uint64_t(kBitmapFileHeaderSize) + littleEndian32(info) + 4ull * used;
            if (paletteEnd > file.size())
                return {};
            file.insert(file.begin() + std::ptrdiff_t(paletteEnd), 4 * std::size_t(full - used),
                        std::uint8_t(0));
            info = file.data() + kBitmapFileHeaderSize;
            putLittleEndian32(info + 32, 0);
        }
    }
    // An empty image would reach the decoder's assertions rather than its
    // error path.
    if (width <= 0 || height == 0 || !sideAllowed(width) || !sideAllowed(height))
        return {};
    putLittleEndian32(info + 8, std::uint32_t(height));
    file[0] = 'B';
    file[1] = 'M';
    putLittleEndian32(&file[2], std::uint32_t(file.size()));
    putLittleEndian32(&file[6], 0);
    putLittleEndian32(&file[10], kBitmapFileHeaderSize);
    return file;
}

} // namespace

void readIcoImages(TStream& stream, std::vector<wxBitmap>& images)
{
    images.clear();
    stream.readValue<std::uint16_t>(); // reserved
    if (stream.readValue<std::uint16_t>() != 1)
        throw Exception(translate("File is not a recognised ICO format"));
    const std::uint16_t count = stream.readValue<std::uint16_t>();
    narrow_cast<unsigned short>(stream.position() + 16 * std::uint64_t(count));

    ensureDecoders();
    const std::uint64_t streamSize = stream.size();
    long long pixels = 0;
    for (unsigned number = 1; number <= count; ++number) {
        std::uint8_t entry[16];
        stream.read(entry, sizeof entry);
        const std::uint32_t size = littleEndian32(entry + 8);
        const std::uint32_t offset = littleEndian32(entry + 12);
        if (size == 0)
            continue;
        if (std::uint64_t(offset) + size > streamSize)
            throwEntryError(number);

        const std::uint64_t next = stream.position();
        const std::vector<std::uint8_t> file = entryImageFile(stream, offset, size);
        stream.seek(std::int64_t(next), TStream::FromStart);
        if (file.empty())
            throwEntryError(number);

        wxImage image;
        {
            // A decoder's complaints would reach the user as message boxes;
            // the entry error says it instead.
            wxLogNull quiet;
            wxMemoryInputStream in(file.data(), file.size());
            if (!image.LoadFile(in, wxBITMAP_TYPE_ANY, -1) || !image.IsOk())
                throwEntryError(number);
        }
        if (!sideAllowed(image.GetWidth()) || !sideAllowed(image.GetHeight()))
            throwEntryError(number);
        pixels += static_cast<long long>(image.GetWidth()) * image.GetHeight();
        if (pixels > kMaxIcoTotalPixels)
            throwEntryError(number);
        images.emplace_back(image);
    }
}

} // namespace korr::gui::wx
