// Bitmaps at several scales and icon-file sources: which entry serves a
// scale, the resampling of the largest entry, the scale list made from an
// icon file's widths, and equality.
#include "gui/graphics/IconSourceIco.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/testsupport/IcoFileBuilder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <wx/bitmap.h>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::Bytes;

namespace {

// The wxImage is made without an alpha channel and its pixels are set directly, so the result is
// one flat opaque colour with no drawing or anti-aliasing involved.
wxBitmap solidBitmap(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// Reads one pixel at half the width and height, (8, 8) in a 16 × 16 bitmap. One sample is enough
// because the bitmaps examined here are flat, and the centre lies away from edges that resampling
// might blend. Alpha is ignored.
wxColour centreColour(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A square 24-bit bitmap entry of `side` pixels in one grey level.
Bytes squareEntry(int side, std::uint8_t level)
{
    // Multiplying by 0x010101 repeats the level in all three colour bytes: 100 is 0x64 and becomes
    // 0x646464. With equal bytes the channel order cannot matter.
    const std::uint32_t grey = std::uint32_t(level) * 0x010101u;
    return korr::testing::icoBitmapEntry(side, side, 24, {}, [grey](int, int) { return grey; });
}

// Keeps the order in which entries() iterates and does not sort, so comparing with an ascending
// list also checks that the source itself orders its entries by scale.
std::vector<int> scalesOf(const IconSourceBitmaps& source)
{
    std::vector<int> scales;
    for (const auto& entry : source.entries())
        scales.push_back(entry.first);
    return scales;
}

} // namespace

TEST(IconSourceBitmaps, AnExactScaleGivesItsEntryAnyOtherTheLargestResampled)
{
    IconSourceBitmaps source;
    const wxBitmap small = solidBitmap(16, 16, *wxRED);
    const wxBitmap large = solidBitmap(32, 32, *wxBLUE);
    // The larger scale goes in first, so the ascending list expected below cannot come from the
    // order of insertion.
    source.addBitmap(200, large);
    source.addBitmap(100, small);
    EXPECT_EQ(scalesOf(source), (std::vector<int>{100, 200}));
    EXPECT_EQ(source.maxScale(), 200);

    // IsSameAs compares the reference-counted data, not pixels: an exact scale must hand out the
    // very bitmap that was added.
    EXPECT_TRUE(source.bitmap(200).IsSameAs(large));
    EXPECT_TRUE(source.bitmap(100).IsSameAs(small));

    // The sides follow from 32 pixels at 200 %: scale 150 gives 32 × 150 / 200 = 24. The 16-pixel
    // entry would give the same 24 at 150, so the size cannot tell which entry was drawn and the
    // colour check has to.
    const struct
    {
        int scale;
        int side;
    } resampled[] = {{150, 24}, {75, 12}, {400, 64}, {125, 20}};
    for (const auto& c : resampled) {
        SCOPED_TRACE(c.scale);
        const wxBitmap bitmap = source.bitmap(c.scale);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), c.side);
        EXPECT_EQ(bitmap.GetHeight(), c.side);
        EXPECT_DOUBLE_EQ(bitmap.GetScaleFactor(), c.scale / 100.0);
        // Drawn from the 200 % entry, not the nearer 100 % one.
        EXPECT_EQ(centreColour(bitmap), *wxBLUE);
        // Asked again, the kept bitmap.
        EXPECT_TRUE(source.bitmap(c.scale).IsSameAs(bitmap));
    }
}

// Replacement has two effects to check: the list holds one entry per scale, and a bitmap resampled
// earlier from the old entry is not handed out again.
TEST(IconSourceBitmaps, AddingReplacesAnEntryOfTheSameScaleAndDropsTheKeptBitmap)
{
    IconSourceBitmaps source;
    source.addBitmap(100, solidBitmap(16, 16, *wxRED));
    // This request makes the source keep a resampled bitmap. Without it the last check would pass
    // even if addBitmap left a stale one in place.
    const wxBitmap before = source.bitmap(150);
    EXPECT_EQ(centreColour(before), *wxRED);
    source.addBitmap(100, solidBitmap(16, 16, *wxGREEN));
    // A smaller entry is added after the green one and must not become the base for resampling:
    // 150 is still drawn from the 100 % entry.
    source.addBitmap(50, solidBitmap(8, 8, *wxBLUE));
    EXPECT_EQ(scalesOf(source), (std::vector<int>{50, 100}));
    EXPECT_EQ(centreColour(source.bitmap(150)), *wxGREEN);
}

TEST(IconSourceBitmaps, EmptyAndSmallListsAndTheUnsupportedFit)
{
    // Without entries there is nothing to return or resample, so both requests give an invalid
    // bitmap instead of throwing. The largest scale is still reported as 100.
    IconSourceBitmaps empty;
    EXPECT_FALSE(empty.bitmap(100).IsOk());
    EXPECT_FALSE(empty.bitmap(150).IsOk());
    EXPECT_EQ(empty.maxScale(), 100);

    IconSourceBitmaps half;
    half.addBitmap(50, solidBitmap(8, 8, *wxRED));
    // The largest scale has a floor of 100, although the one entry is at 50. Scale 100 is then
    // resampled up: 8 × 100 / 50 = 16 pixels.
    EXPECT_EQ(half.maxScale(), 100);
    EXPECT_EQ(half.bitmap(100).GetWidth(), 16);

    try {
        half.scaledInside(wxSize(16, 16));
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), String("IconSourceBitmaps::scaledInside not implemented"));
    }
}

TEST(IconSourceIco, ImagesGetScalesFromTheirWidthsOverTheBaseSize)
{
    // Each scale is width × 100 / base size: over a base of 16, width 48 gives 300 and width 256
    // gives 1600. A base size of 0 or less is replaced by the smallest width. In the last row
    // width 1 over 200 comes to 0 and is dropped, while 32 gives 16.
    const struct
    {
        const char* what;
        std::vector<int> widths; // in the file's order
        int baseSize;
        std::vector<int> scales;
        int resolvedBase;
    } cases[] = {
        {"the usual sizes, out of order",
         {48, 16, 256, 24, 32},
         16,
         {100, 150, 200, 300, 1600},
         16},
        {"one large image, no base size", {256}, -1, {100}, 256},
        {"no base size: the smallest", {32, 20, 64}, -1, {100, 160, 320}, 20},
        {"base size 0 counts as none", {32, 64}, 0, {100, 200}, 32},
        {"a base larger than some images", {16, 32}, 32, {50, 100}, 32},
        // Integer arithmetic: 20 × 100 / 24 is 83.
        {"scales truncate", {20, 24}, 24, {83, 100}, 24},
        {"equal widths keep one entry", {16, 16, 32}, 16, {100, 200}, 16},
        {"an image under 1 % is left out", {1, 32}, 200, {16}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> entries;
        for (int width : c.widths)
            entries.push_back(squareEntry(width, 100));
        IconSourceIco source(korr::testing::icoFile(entries), c.baseSize);
        EXPECT_EQ(scalesOf(source), c.scales);
        EXPECT_EQ(source.baseSize(), c.resolvedBase);
        // The scale is also stored in each bitmap as its factor, taken from the truncated value:
        // scale 83 gives 0.83.
        for (const auto& [scale, bitmap] : source.entries())
            EXPECT_DOUBLE_EQ(bitmap.GetScaleFactor(), scale / 100.0);
        // back() is the largest scale because the expected lists are ascending and not empty. The
        // floor of 100 matters in the last row, where the one scale is 16.
        EXPECT_EQ(source.maxScale(), std::max(100, c.scales.back()));
    }
}

TEST(IconSourceIco, OfEqualWidthsTheLaterImageStays)
{
    // Both images are 16 pixels wide and so compete for scale 100. Their grey levels, 10 and 200,
    // tell which one stayed.
    IconSourceIco source(korr::testing::icoFile({squareEntry(16, 10), squareEntry(16, 200)}));
    ASSERT_EQ(source.entries().size(), 1u);
    EXPECT_EQ(centreColour(source.bitmap(100)), wxColour(200, 200, 200));
}

TEST(IconSourceIco, ExactScalesDrawTheirImageOthersTheLargest)
{
    // One bitmap entry and one PNG entry share the file, so both encodings are decoded. The widths
    // 16 and 32 become scales 100 and 200.
    IconSourceIco source(korr::testing::icoFile(
        {squareEntry(16, 10),
         korr::testing::icoPngEntry(solidBitmap(32, 32, *wxBLUE).ConvertToImage())}));
    EXPECT_EQ(centreColour(source.bitmap(100)), wxColour(10, 10, 10));
    EXPECT_EQ(source.bitmap(200).GetWidth(), 32);
    const wxBitmap between = source.bitmap(150);
    // 32 × 150 / 200 is 24 pixels, and the blue shows that the PNG image was the one resampled.
    EXPECT_EQ(between.GetWidth(), 24);
    EXPECT_EQ(centreColour(between), *wxBLUE);
}

TEST(IconSourceIco, AFileWithoutImagesDrawsNothingAndABadFileThrows)
{
    IconSourceIco empty(korr::testing::icoFile({{}, {}}));
    EXPECT_FALSE(empty.bitmap(100).IsOk());
    // With no width to take a base size from, 16 is reported.
    EXPECT_EQ(empty.baseSize(), 16);
    EXPECT_THROW(IconSourceIco(korr::testing::icoFile({squareEntry(16, 1)}, 2)), korr::Exception);
    // No bytes at all count as a bad file and throw from the constructor, unlike the file above,
    // which constructs and merely draws nothing.
    EXPECT_THROW(IconSourceIco(Bytes{}), korr::Exception);
}

TEST(IconSourceIco, EqualityFollowsTheKindAndItsContent)
{
    // The two files differ by one grey level in the second image, 20 against 21, so a comparison
    // that stopped at sizes or at the first image would wrongly call them equal.
    const Bytes file = korr::testing::icoFile({squareEntry(16, 10), squareEntry(32, 20)});
    const Bytes other = korr::testing::icoFile({squareEntry(16, 10), squareEntry(32, 21)});
    const auto fromFile = [](const Bytes& bytes, int base) {
        return std::make_shared<IconSourceIco>(bytes, base);
    };
    const auto fromImages = [](std::vector<wxBitmap> images, int base) {
        return std::make_shared<IconSourceIco>(std::move(images), base);
    };
    // Entries are added one by one in the order given, which lets a row below list the same scales
    // in reverse and still expect equality.
    const auto bitmaps = [](std::vector<std::pair<int, wxBitmap>> entries) {
        auto source = std::make_shared<IconSourceBitmaps>();
        for (auto& [scale, bitmap] : entries)
            source->addBitmap(scale, bitmap);
        return source;
    };
    const wxBitmap red = solidBitmap(16, 16, *wxRED);
    const wxBitmap blue = solidBitmap(32, 32, *wxBLUE);
    // Where a source came from counts as well as its pixels: a file and a list of images with the
    // same pixels and base are unequal, and so are plain bitmaps and an icon source with one equal
    // entry.
    const struct
    {
        const char* what;
        std::shared_ptr<IconSource> a, b;
        bool equal;
    } cases[] = {
        {"the same bytes and base", fromFile(file, 16), fromFile(file, 16), true},
        {"the same bytes, another base", fromFile(file, 16), fromFile(file, 32), false},
        {"other bytes", fromFile(file, 16), fromFile(other, 16), false},
        // No base given: both take the smallest width.
        {"the same bytes, no base and its value", fromFile(file, -1), fromFile(file, 16), true},
        {"images, the same pixels", fromImages({red, blue}, 16),
         fromImages({solidBitmap(16, 16, *wxRED), solidBitmap(32, 32, *wxBLUE)}, 16), true},
        {"images, other pixels", fromImages({red}, 16), fromImages({blue}, 16), false},
        {"images, another base", fromImages({red}, 16), fromImages({red}, 8), false},
        {"a file and its images", fromFile(file, 16),
         fromImages(
             {solidBitmap(16, 16, wxColour(10, 10, 10)), solidBitmap(32, 32, wxColour(20, 20, 20))},
             16),
         false},
        {"bitmaps, the same pixels in other objects", bitmaps({{100, red}, {200, blue}}),
         bitmaps({{200, solidBitmap(32, 32, *wxBLUE)}, {100, solidBitmap(16, 16, *wxRED)}}), true},
        {"bitmaps at other scales", bitmaps({{100, red}}), bitmaps({{150, red}}), false},
        {"bitmaps, one entry more", bitmaps({{100, red}}), bitmaps({{100, red}, {200, blue}}),
         false},
        {"bitmaps and an icon file of the same entries", bitmaps({{100, red}}),
         fromImages({red}, 16), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Equality must be symmetric even between different kinds, so each pair is asked from both
        // sides and then through the helper that takes pointers.
        EXPECT_EQ(c.a->equals(*c.b), c.equal);
        EXPECT_EQ(c.b->equals(*c.a), c.equal);
        EXPECT_EQ(sameIconSource(c.a.get(), c.b.get()), c.equal);
    }
}
