/*
 * Assembles icon files byte by byte, low byte first. The entry builders return the bytes of one
 * image; icoFile writes a 6-byte header and a 16-byte record per image, working out where each
 * image starts, and appends the images. The last two functions reach into a finished file to
 * overwrite or read a record, so a directory can be made to disagree with its data.
 */
#include "gui/graphics/testsupport/IcoFileBuilder.h"

#include <stdexcept>
#include <wx/image.h>
#include <wx/mstream.h>

namespace korr::testing {
namespace {

void put16(Bytes& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(Bytes& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void set32(Bytes& out, std::size_t at, std::uint32_t value)
{
    // The bounds-checked access throws std::out_of_range when the field lies past the end; the
    // buffer does not grow.
    for (int k = 0; k < 4; ++k)
        out.at(at + std::size_t(k)) = std::uint8_t(value >> (8 * k));
}

// Bits packed most significant first, each row padded to four bytes.
void putRow(Bytes& out, int width, int bits, const std::function<std::uint32_t(int)>& value)
{
    // Padding counts from the start of this row, because the buffer already holds headers and
    // earlier rows of any length.
    const std::size_t start = out.size();
    if (bits >= 8) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x);
            for (int k = 0; k < bits / 8; ++k)
                out.push_back(std::uint8_t(v >> (8 * k)));
        }
    } else {
        const int perByte = 8 / bits;
        for (int x = 0; x < width; x += perByte) {
            std::uint8_t byte = 0;
            // At 4 bits the pixels 0xA and 0x3 are shifted by 4 and 0 and give 0xA3. When the
            // width ends within a byte, its remaining low bits stay 0.
            for (int k = 0; k < perByte && x + k < width; ++k)
                byte |= std::uint8_t((value(x + k) & ((1u << bits) - 1)) << (8 - bits * (k + 1)));
            out.push_back(byte);
        }
    }
    // Three pixels of 24 bits take 9 bytes and get 3 zero bytes.
    while ((out.size() - start) % 4)
        out.push_back(0);
}

} // namespace

Bytes icoBitmapEntry(int width, int height, int bitsPerPixel,
                     const std::vector<std::uint32_t>& palette,
                     const std::function<std::uint32_t(int x, int y)>& pixel,
                     const std::function<bool(int x, int y)>& masked)
{
    Bytes out;
    put32(out, 40);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height * 2));
    put16(out, 1);
    put16(out, std::uint32_t(bitsPerPixel));
    put32(out, 0); // uncompressed
    put32(out, 0); // image size: may be 0 when uncompressed
    put32(out, 0);
    put32(out, 0);
    const std::uint32_t colours = bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0;
    put32(out, 0); // colours used: all of the palette
    put32(out, 0);
    // The table is filled up to its full size with zeros and a longer palette is cut, since the
    // colour rows must start right after 2^bits entries.
    for (std::uint32_t i = 0; i < colours; ++i)
        put32(out, i < palette.size() ? palette[i] : 0);
    for (int y = height - 1; y >= 0; --y)
        putRow(out, width, bitsPerPixel, [&](int x) { return pixel(x, y); });
    for (int y = height - 1; y >= 0; --y)
        putRow(out, width, 1, [&](int x) { return masked && masked(x, y) ? 1u : 0u; });
    return out;
}

Bytes icoPngEntry(const wxImage& image)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_PNG))
        throw std::runtime_error("the PNG encoder refused the image");
    Bytes bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

Bytes icoFile(const std::vector<Bytes>& images, std::uint16_t type)
{
    Bytes out;
    put16(out, 0);
    put16(out, type);
    put16(out, std::uint32_t(images.size()));
    // The first image follows the whole directory: two images of 40 and 100 bytes start at 38 and
    // 78.
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (const Bytes& image : images) {
        put32(out, 0);  // width, height, colour count, reserved
        put16(out, 1);  // planes
        put16(out, 32); // bit count
        put32(out, std::uint32_t(image.size()));
        // An empty image says offset 0 and adds nothing to the running offset, so the images after
        // it keep their right places.
        put32(out, image.empty() ? 0 : offset);
        offset += std::uint32_t(image.size());
    }
    for (const Bytes& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

void setIcoEntry(Bytes& file, int index, std::uint32_t size, std::uint32_t offset)
{
    // Within a record the size is at byte 8 and the offset at byte 12; for index 1 that is 30 and
    // 34 in the file.
    set32(file, std::size_t(6 + 16 * index + 8), size);
    set32(file, std::size_t(6 + 16 * index + 12), offset);
}

std::uint32_t icoEntryOffset(const Bytes& file, int index)
{
    const std::size_t at = std::size_t(6 + 16 * index + 12);
    return std::uint32_t(file.at(at)) | std::uint32_t(file.at(at + 1)) << 8 |
           std::uint32_t(file.at(at + 2)) << 16 | std::uint32_t(file.at(at + 3)) << 24;
}

} // namespace korr::testing
