#pragma once
// Icon files made in memory for tests, fuzz seeds and benchmarks: bitmap
// entries of 1, 4, 8, 24 or 32 bits per pixel with their AND mask, PNG
// entries, and a directory over them.
//
// Main thread only (the PNG entries are encoded by the GUI library).
#include <cstdint>
#include <functional>
#include <vector>

class wxImage;

namespace korr::testing {

using Bytes = std::vector<std::uint8_t>;

// A bitmap entry as an icon file stores it: a 40-byte information header
// with twice the height, the palette (2^bits entries of 0x00RRGGBB for 1,
// 4 and 8 bits), the colour rows bottom up, then the AND-mask rows. `pixel`
// gives a palette index, 0x00RRGGBB for 24 bits or 0xAARRGGBB for 32 bits;
// `masked` says which pixels have their mask bit set (none without it).
Bytes icoBitmapEntry(int width, int height, int bitsPerPixel,
                     const std::vector<std::uint32_t>& palette,
                     const std::function<std::uint32_t(int x, int y)>& pixel,
                     const std::function<bool(int x, int y)>& masked = {});

// The image as a PNG file.
Bytes icoPngEntry(const wxImage& image);

// An icon file of `type` with one directory entry per image, in order, the
// image data following the directory; an empty image gets a zero-length
// entry. The directory's width and height bytes say 0 (they are not read).
Bytes icoFile(const std::vector<Bytes>& images, std::uint16_t type = 1);

// Overwrites the data size and offset of directory entry `index` (from 0).
void setIcoEntry(Bytes& file, int index, std::uint32_t size, std::uint32_t offset);
// The data offset of directory entry `index`.
std::uint32_t icoEntryOffset(const Bytes& file, int index);

} // namespace korr::testing
