// Icon files made in the test: bitmap entries of every depth the format
// uses (with AND masks, which the reader leaves unread) and PNG entries, the
// directory's order and empty entries, and every way a file is refused.
#include "gui/graphics/IcoFile.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "gui/graphics/testsupport/IcoFileBuilder.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <wx/bitmap.h>
#include <wx/debug.h>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::Bytes;

namespace {

std::vector<wxBitmap> readIcoBytes(const Bytes& file)
{
    TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
    std::vector<wxBitmap> images;
    readIcoImages(stream, images);
    return images;
}

// 0xAARRGGBB of one pixel of a bitmap (alpha 255 without an alpha channel).
std::uint32_t argbAt(const wxImage& image, int x, int y)
{
    const std::uint32_t alpha = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
    return alpha << 24 | std::uint32_t(image.GetRed(x, y)) << 16 |
           std::uint32_t(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y);
}

// An image whose every pixel tells its position apart: any row or column
// swapped, flipped or shifted shows.
std::uint32_t positionColour(int x, int y)
{
    return 0xFF000000u | std::uint32_t(x * 9) << 16 | std::uint32_t(y * 13) << 8 | 0x64;
}

std::vector<std::uint32_t> greyPalette(int bits)
{
    std::vector<std::uint32_t> palette;
    const int n = 1 << bits;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t v = std::uint32_t(i * 255 / (n - 1));
        // Distinct channels, so that a channel order mix-up shows.
        palette.push_back(v << 16 | (255 - v) << 8 | (v / 2));
    }
    return palette;
}

Bytes pngEntry(int width, int height)
{
    wxImage image(width, height);
    image.SetAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = positionColour(x, y);
            image.SetRGB(x, y, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
            image.SetAlpha(x, y, std::uint8_t(40 + x * 10));
        }
    return korr::testing::icoPngEntry(image);
}

Bytes bitmapEntry24(int width, int height)
{
    return korr::testing::icoBitmapEntry(
        width, height, 24, {}, [](int x, int y) { return positionColour(x, y) & 0xFFFFFF; });
}

// Counts the GUI library's assertion failures while it lives: a decoder
// that asserts would show the user a message box for a bad file.
class AssertionCount
{
public:
    AssertionCount() { previous_ = wxSetAssertHandler(&AssertionCount::count); }
    ~AssertionCount() { wxSetAssertHandler(previous_); }
    AssertionCount(const AssertionCount&) = delete;
    AssertionCount& operator=(const AssertionCount&) = delete;
    static int failures;

private:
    static void count(const wxString&, int, const wxString&, const wxString&, const wxString&)
    {
        ++failures;
    }
    wxAssertHandler_t previous_;
};
int AssertionCount::failures = 0;

// The message of the korr::Exception `run` throws; empty when none.
std::string exceptionText(const std::function<void()>& run)
{
    try {
        run();
    } catch (const korr::Exception& e) {
        return e.message().utf8_string();
    }
    return {};
}

} // namespace

TEST(IcoFile, EveryEntryKindReadsToItsPixels)
{
    struct Case
    {
        const char* what;
        Bytes entry;
        int width, height;
        std::function<std::uint32_t(int, int)> expected; // 0xAARRGGBB
        bool alpha;
    };
    const auto grey = [](int bits, int index) { return 0xFF000000u | greyPalette(bits)[index]; };
    const auto maskLeft = [](int x, int) { return x < 3; };
    const auto index1 = [](int x, int y) { return std::uint32_t((x + y) % 2); };
    const auto index4 = [](int x, int y) { return std::uint32_t((x * 3 + y) % 16); };
    const auto index8 = [](int x, int y) { return std::uint32_t((x * 17 + y * 5) % 256); };
    const auto argb32 = [](int x, int y) {
        return (positionColour(x, y) & 0xFFFFFF) | std::uint32_t(10 + 20 * x) << 24;
    };
    using korr::testing::icoBitmapEntry;
    const Case cases[] = {
        // Odd widths, so that every row carries padding.
        {"1 bit", icoBitmapEntry(13, 11, 1, greyPalette(1), index1, maskLeft), 13, 11,
         [&](int x, int y) { return grey(1, index1(x, y)); }, false},
        {"4 bits", icoBitmapEntry(13, 11, 4, greyPalette(4), index4, maskLeft), 13, 11,
         [&](int x, int y) { return grey(4, index4(x, y)); }, false},
        {"8 bits", icoBitmapEntry(13, 11, 8, greyPalette(8), index8, maskLeft), 13, 11,
         [&](int x, int y) { return grey(8, index8(x, y)); }, false},
        {"24 bits", bitmapEntry24(13, 11), 13, 11, positionColour, false},
        // Stored 32 × 64: the height counts the mask rows too.
        {"24 bits square", bitmapEntry24(32, 32), 32, 32, positionColour, false},
        {"32 bits", icoBitmapEntry(12, 9, 32, {}, argb32, maskLeft), 12, 9, argb32, true},
        {"PNG", pngEntry(20, 12), 20, 12,
         [](int x, int y) {
             return (positionColour(x, y) & 0xFFFFFF) | std::uint32_t(40 + x * 10) << 24;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<wxBitmap> images = readIcoBytes(korr::testing::icoFile({c.entry}));
        ASSERT_EQ(images.size(), 1u);
        ASSERT_TRUE(images[0].IsOk());
        EXPECT_EQ(images[0].GetWidth(), c.width);
        EXPECT_EQ(images[0].GetHeight(), c.height);
        const wxImage image = images[0].ConvertToImage();
        EXPECT_EQ(image.HasAlpha(), c.alpha);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(argbAt(image, x, y), c.expected(x, y)) << "at " << x << "," << y;
    }
}

// A palette shorter than the pixels can name: the decoder looks pixels up
// in the palette unchecked, so the missing entries are read as black.
TEST(IcoFile, PixelsBeyondAShortPaletteAreBlack)
{
    std::vector<std::uint32_t> palette(256, 0);
    palette[0] = 0x00FF0000;
    palette[1] = 0x0000FF00;
    Bytes entry = korr::testing::icoBitmapEntry(
        4, 2, 8, palette, [](int x, int) { return x == 0 ? 0u : x == 1 ? 1u : 200u; });
    // Two palette entries stored and declared; the pixels still name 200.
    entry.erase(entry.begin() + 40 + 8, entry.begin() + 40 + 1024);
    for (int k = 0; k < 4; ++k)
        entry[std::size_t(32 + k)] = std::uint8_t(2 >> (8 * k));
    Bytes file = korr::testing::icoFile({entry});
    TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
    std::vector<wxBitmap> images;
    readIcoImages(stream, images);
    ASSERT_EQ(images.size(), 1u);
    const wxImage image = images[0].ConvertToImage();
    ASSERT_EQ(image.GetWidth(), 4);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(image.GetRed(0, y), 255);
        EXPECT_EQ(image.GetGreen(1, y), 255);
        EXPECT_EQ(image.GetRed(2, y) + image.GetGreen(2, y) + image.GetBlue(2, y), 0);
    }
}

TEST(IcoFile, ImagesComeInDirectoryOrderWithEmptyEntriesSkipped)
{
    const Bytes file = korr::testing::icoFile(
        {bitmapEntry24(16, 16), {}, pngEntry(32, 32), {}, bitmapEntry24(8, 8)});
    // A list that held images before holds only the file's afterwards.
    std::vector<wxBitmap> images(3, wxBitmap(5, 5));
    TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
    readIco(stream, images);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].GetWidth(), 16);
    EXPECT_EQ(images[1].GetWidth(), 32);
    EXPECT_EQ(images[2].GetWidth(), 8);
    // The stream is left after the directory, not at some image.
    EXPECT_EQ(stream.position(), 6u + 5 * 16);
}

TEST(IcoFile, AFileWithoutImagesGivesNone)
{
    EXPECT_TRUE(readIcoBytes(korr::testing::icoFile({})).empty());
    EXPECT_TRUE(readIcoBytes(korr::testing::icoFile({{}, {}})).empty());
}

TEST(IcoFile, RefusedEntriesNameTheirNumberAndKeepTheImagesBefore)
{
    const std::uint32_t kSide = std::uint32_t(kMaxIcoImageSide);
    struct Case
    {
        const char* what;
        std::function<void(Bytes& entry)> spoil; // applied to the third entry's data
        std::function<void(Bytes& file)> spoilFile;
    };
    const auto setAt = [](Bytes& bytes, std::size_t at, std::uint32_t value) {
        for (int k = 0; k < 4; ++k)
            bytes.at(at + std::size_t(k)) = std::uint8_t(value >> (8 * k));
    };
    const auto setBigEndianAt = [](Bytes& bytes, std::size_t at, std::uint32_t value) {
        for (int k = 0; k < 4; ++k)
            bytes.at(at + std::size_t(k)) = std::uint8_t(value >> (24 - 8 * k));
    };
    const Case cases[] = {
        {"no decoder reads it", [](Bytes& e) { e.assign(64, 0x5A); }, {}},
        {"a PNG cut short", [](Bytes& e) { e.resize(e.size() / 2); }, {}},
        {"a bitmap shorter than its header", [](Bytes& e) { e.resize(20); }, {}},
        // Too short even to hold the height that is halved.
        {"a bitmap of 10 bytes", [](Bytes& e) { e.resize(10); }, {}},
        {"a bitmap header of the old 12-byte kind", [&](Bytes& e) { setAt(e, 0, 12); }, {}},
        // The GUI library's run-length decoder overruns its buffer on
        // crafted rows; icon bitmaps are never compressed that way.
        {"a bitmap compressed 8-bit run-length", [&](Bytes& e) { setAt(e, 16, 1); }, {}},
        {"a bitmap compressed 4-bit run-length", [&](Bytes& e) { setAt(e, 16, 2); }, {}},
        {"a bitmap of no columns", [&](Bytes& e) { setAt(e, 4, 0); }, {}},
        {"a bitmap of one stored row, so no colour rows", [&](Bytes& e) { setAt(e, 8, 1); }, {}},
        {"a bitmap of 7 bits a pixel", [&](Bytes& e) { e[14] = 7; }, {}},
        {"a palette of more colours than 8 bits name",
         [&](Bytes& e) {
             e = korr::testing::icoBitmapEntry(4, 4, 8, std::vector<std::uint32_t>(256, 0),
                                               [](int, int) { return 0u; });
             setAt(e, 32, 257);
         },
         {}},
        {"8-bit pixels with bit fields",
         [&](Bytes& e) {
             e = korr::testing::icoBitmapEntry(4, 4, 8, std::vector<std::uint32_t>(256, 0),
                                               [](int, int) { return 0u; });
             setAt(e, 16, 3);
         },
         {}},
        {"a short palette reaching past the entry",
         [&](Bytes& e) {
             e = korr::testing::icoBitmapEntry(4, 4, 8, std::vector<std::uint32_t>(256, 0),
                                               [](int, int) { return 0u; });
             setAt(e, 32, 2);
             e.resize(40 + 4);
         },
         {}},
        {"a bitmap wider than the cap", [&](Bytes& e) { setAt(e, 4, kSide + 1); }, {}},
        {"a bitmap taller than the cap", [&](Bytes& e) { setAt(e, 8, 2 * kSide + 2); }, {}},
        {"a PNG wider than the cap",
         [&](Bytes& e) {
             e = pngEntry(4, 4);
             setBigEndianAt(e, 16, kSide + 1);
         },
         {}},
        // The chunk after the header (at byte 33) claims a gigabyte: the PNG
        // decoder would inflate that much past the end of the data.
        {"a PNG chunk longer than the entry",
         [&](Bytes& e) {
             e = pngEntry(4, 4);
             setBigEndianAt(e, 33, 0x40000000u);
         },
         {}},
        {"data beyond the end of the file",
         {},
         [](Bytes& f) {
             korr::testing::setIcoEntry(f, 2, 4000, korr::testing::icoEntryOffset(f, 2));
         }},
        {"an offset beyond the end of the file",
         {},
         [](Bytes& f) { korr::testing::setIcoEntry(f, 2, 16, 0xFFFFFFF0u); }},
        {"a size that wraps the offset round",
         {},
         [](Bytes& f) { korr::testing::setIcoEntry(f, 2, 0xFFFFFFFFu, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes third = bitmapEntry24(16, 16);
        if (c.spoil)
            c.spoil(third);
        Bytes file = korr::testing::icoFile({bitmapEntry24(8, 8), {}, third, pngEntry(4, 4)});
        if (c.spoilFile)
            c.spoilFile(file);
        TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
        std::vector<wxBitmap> images;
        AssertionCount::failures = 0;
        {
            AssertionCount asserts;
            EXPECT_EQ(exceptionText([&] { readIcoImages(stream, images); }),
                      "Could not load Icon entry 3");
        }
        EXPECT_EQ(AssertionCount::failures, 0);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].GetWidth(), 8);
    }
}

TEST(IcoFile, EntriesSharingTheirDataStopAtThePixelCap)
{
    // Every entry points at the same image of the largest side: the entry
    // that takes the file past the cap is refused, those before it stay.
    const int perImage = kMaxIcoImageSide * kMaxIcoImageSide;
    const int allowed = int(kMaxIcoTotalPixels / perImage);
    std::vector<Bytes> entries(std::size_t(allowed + 2));
    entries[0] = pngEntry(kMaxIcoImageSide, kMaxIcoImageSide);
    Bytes file = korr::testing::icoFile(entries);
    for (int i = 1; i < allowed + 2; ++i)
        korr::testing::setIcoEntry(file, i, std::uint32_t(entries[0].size()),
                                   korr::testing::icoEntryOffset(file, 0));
    TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
    std::vector<wxBitmap> images;
    EXPECT_EQ(exceptionText([&] { readIcoImages(stream, images); }),
              "Could not load Icon entry " + std::to_string(allowed + 1));
    EXPECT_EQ(images.size(), std::size_t(allowed));
}

TEST(IcoFile, HeadersThatAreNoIconFileAreRefused)
{
    const std::string notIco = "File is not a recognised ICO format";
    const struct
    {
        const char* what;
        Bytes file;
        std::string message; // empty: another exception
    } cases[] = {
        {"a cursor file", korr::testing::icoFile({bitmapEntry24(8, 8)}, 2), notIco},
        {"type 0", korr::testing::icoFile({bitmapEntry24(8, 8)}, 0), notIco},
        {"a PNG file", pngEntry(4, 4), notIco},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(exceptionText([&] { readIcoBytes(c.file); }), c.message);
    }
}

TEST(IcoFile, ADirectoryReachingBeyond65535BytesOrTheStreamFails)
{
    // 4095 entries end the directory at byte 65526; 4096 would end it at
    // 65542, past what 16 bits count.
    Bytes header = korr::testing::icoFile({});
    header[4] = 0x00;
    header[5] = 0x10;
    EXPECT_THROW(readIcoBytes(header), korr::narrow_cast_error);
    try {
        readIcoBytes(header);
    } catch (const korr::narrow_cast_error& e) {
        EXPECT_NE(std::string(e.what()).find("unsigned short"), std::string::npos) << e.what();
    }
    header[4] = 0xFF;
    header[5] = 0x0F;
    EXPECT_THROW(readIcoBytes(header), korr::EReadError);

    // A header or an entry cut short is the stream's own error.
    const Bytes whole = korr::testing::icoFile({bitmapEntry24(8, 8)});
    for (std::size_t length : {0, 3, 5, 6 + 15}) {
        SCOPED_TRACE(length);
        EXPECT_THROW(readIcoBytes(Bytes(whole.begin(), whole.begin() + long(length))),
                     korr::EReadError);
    }
}

TEST(IcoFile, AFileStreamReadsTheSameAndReportsItsOwnEnd)
{
    const korr::testing::TempDir dir;
    const Bytes whole = korr::testing::icoFile({bitmapEntry24(8, 8), pngEntry(16, 16)});
    const auto write = [&](const char* name, std::size_t length) {
        const auto path = dir.path() / name;
        korr::testing::writeFile(
            path, std::string_view(reinterpret_cast<const char*>(whole.data()), length));
        return korr::testing::pathText(path);
    };
    TFileStream file(write("whole.ico", whole.size()), TFileStream::ModeRead);
    std::vector<wxBitmap> images;
    readIcoImages(file, images);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].GetWidth(), 16);

    // Cut inside the first directory entry.
    TFileStream cut(write("cut.ico", 6 + 10), TFileStream::ModeRead);
    EXPECT_EQ(exceptionText([&] { readIcoImages(cut, images); }),
              "Failed to read from stream: End of stream");
}
