#pragma once
// Windows icon files (.ico): a six-byte header (reserved, type 1, count), a
// directory of 16-byte entries and the images they point at, each either a
// PNG file or a device-independent bitmap whose stored height counts the
// colour rows and the AND-mask rows together. All values little-endian.
//
// readIcoImages reads every entry with data, in directory order, into
// bitmaps (32-bit images keep their alpha; the AND mask of a bitmap entry is
// not read). Entries of zero length are skipped. It throws
//   - korr::Exception "File is not a recognised ICO format" for a type other
//     than 1 (a cursor file is type 2);
//   - korr::narrow_cast_error when the directory would end beyond byte 65535;
//   - korr::Exception "Could not load Icon entry %0" (entry number from 1) for
//     an entry that no image decoder accepts, whose data does not lie wholly
//     inside the stream, whose bitmap lacks a full 40-byte information
//     header or is run-length compressed (icon bitmaps never are), whose PNG
//     chunks run past the entry's data (or never reach the closing chunk),
//     or whose image is wider or taller than kMaxIcoImageSide, or whose
//     image would take the file's pixels beyond kMaxIcoTotalPixels;
//   - the stream's own error when the header or the directory is cut short.
// The images decoded before a failure stay in the list.
//
// Main thread only (bitmaps of the GUI library).
#include <vector>

class wxBitmap;

namespace korr {
class TStream;
}

namespace korr::gui::wx {

// The largest width or height of one image read from an icon file. The
// format's own directory counts up to 256; PNG entries may be larger, and
// 1024 leaves room for every icon in use while keeping one entry's pixels
// at 4 MB.
inline constexpr int kMaxIcoImageSide = 1024;

// The most pixels all images of one icon file may have together. Entries may
// point at the same data, so a small file could otherwise make thousands of
// large images; real icon files stay far below (a 256-pixel image and its
// smaller sizes hold about 100,000).
inline constexpr long long kMaxIcoTotalPixels = 8LL * 1024 * 1024;

// Replaces the contents of `images` with the icon file's images.
void readIcoImages(TStream& stream, std::vector<wxBitmap>& images);

// The same reader under the name the icon sources know it by.
inline void readIco(TStream& stream, std::vector<wxBitmap>& bitmaps)
{
    readIcoImages(stream, bitmaps);
}

} // namespace korr::gui::wx
