/*
 * Stores wxWidgets bitmaps, fonts and colours in a Variant and reads them back, checking type,
 * equality, ordering and text form. Reading a value as the wrong type gives an invalid object or
 * false, without an exception.
 */
#include "core/foundation/values/Variant.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>

using korr::Variant;

TEST(VariantGui, Bitmap)
{
    const wxBitmap bitmap(4, 3);
    const Variant v(bitmap);
    ASSERT_TRUE(v.isBitmap());
    // Copies share the library's image data.
    const Variant copy(v);
    EXPECT_TRUE(copy.toBitmap().IsSameAs(bitmap));

    wxBitmap out;
    EXPECT_TRUE(copy.tryGetBitmap(out));
    EXPECT_EQ(out.GetWidth(), 4);
    wxBitmap untouched(2, 2);
    // A failed read leaves the caller's bitmap as it was.
    EXPECT_FALSE(Variant(5).tryGetBitmap(untouched));
    EXPECT_EQ(untouched.GetWidth(), 2);
    EXPECT_FALSE(Variant(5).toBitmap().IsOk());

    // Bitmaps are never equal, have no order and no text or JSON form.
    EXPECT_FALSE(v == copy);
    EXPECT_THROW(Variant::compare(v, copy), korr::ComparisonException);
    // An empty Variant sorts before a bitmap, so this comparison does not throw.
    EXPECT_EQ(Variant::compare(Variant(), v), -1);
    // Starts as true, so the false below must have been written by toJson.
    bool ok = true;
    EXPECT_EQ(Variant(Variant::List{1, v}).toJson(&ok), L"");
    EXPECT_FALSE(ok);
}

TEST(VariantGui, Font)
{
    const wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
    const Variant v(font);
    ASSERT_TRUE(v.isFont());
    EXPECT_TRUE(v.toFont() == font);
    EXPECT_TRUE(v == Variant(v));
    EXPECT_TRUE(v == Variant(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS))));
    EXPECT_FALSE(v == Variant(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS))));
    EXPECT_FALSE(v == Variant(10));
    EXPECT_FALSE(Variant(10) == v);
    EXPECT_FALSE(Variant("x").toFont().IsOk());
    // Equality works for fonts but ordering does not, even against itself.
    EXPECT_THROW(Variant::compare(v, v), korr::ComparisonException);
}

TEST(VariantGui, ColourFromTheGuiLibrary)
{
    const Variant v(wxColour(0x10, 0x20, 0x30, 0xFF));
    EXPECT_TRUE(v.isColour());
    // Alpha comes first in the text but last in the constructor.
    EXPECT_EQ(v.toString(), L"#FF102030");
    EXPECT_EQ(v.toColour(), (Variant::Rgba{0x10, 0x20, 0x30, 0xFF}));
}
