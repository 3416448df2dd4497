#include "gui/grids/BoldFont.h"

#include <gtest/gtest.h>

#include <vector>
#include <wx/font.h>

using korr::gui::wx::boldFont;

namespace {

// Fonts of their own data each (made on the display), none cached yet.
std::vector<wxFont> freshFonts(int n)
{
    std::vector<wxFont> fonts;
    for (int i = 0; i < n; ++i)
        fonts.emplace_back(wxFontInfo(8 + i).Family(wxFONTFAMILY_SWISS));
    return fonts;
}

TEST(BoldFont, SameFontDataGivesTheSameBoldData)
{
    const wxFont font = freshFonts(1).front();
    const wxFont bold = boldFont(font);
    ASSERT_TRUE(bold.IsOk());
    EXPECT_EQ(bold.GetNumericWeight(), 700);
    EXPECT_EQ(bold.GetPointSize(), font.GetPointSize());
    EXPECT_NE(font.GetNumericWeight(), 700);

    const wxFont copy = font; // shares the data
    EXPECT_EQ(boldFont(copy).GetRefData(), bold.GetRefData());
    EXPECT_EQ(boldFont(font).GetRefData(), bold.GetRefData());
    // An equal font made on its own is another entry.
    const wxFont equal(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
    EXPECT_NE(boldFont(equal).GetRefData(), bold.GetRefData());
    EXPECT_EQ(boldFont(equal).GetNumericWeight(), 700);
}

// The bold font of each font, asked for in order. The test holds them, so
// that the data of a bold font the cache drops is not freed and its address
// cannot come back as the data of a new bold copy.
std::vector<wxFont> boldDataOf(const std::vector<wxFont>& fonts)
{
    std::vector<wxFont> bold;
    for (const wxFont& font : fonts)
        bold.push_back(boldFont(font));
    return bold;
}

// Eight entries: the ninth font drops the first; asking for it again makes
// a new bold copy and drops the next least recently used one.
TEST(BoldFont, NinthFontDropsTheFirst)
{
    const std::vector<wxFont> fonts = freshFonts(9);
    const std::vector<wxFont> bold = boldDataOf(fonts);
    EXPECT_NE(boldFont(fonts[0]).GetRefData(), bold[0].GetRefData());
    for (std::size_t i = 2; i < fonts.size(); ++i)
        EXPECT_EQ(boldFont(fonts[i]).GetRefData(), bold[i].GetRefData()) << i;
    EXPECT_NE(boldFont(fonts[1]).GetRefData(), bold[1].GetRefData());
}

// A hit moves its entry to the front, so the next new font drops another.
TEST(BoldFont, HitKeepsItsEntry)
{
    const std::vector<wxFont> fonts = freshFonts(9);
    const std::vector<wxFont> first(fonts.begin(), fonts.begin() + 8);
    const std::vector<wxFont> bold = boldDataOf(first);
    EXPECT_EQ(boldFont(fonts[0]).GetRefData(), bold[0].GetRefData());
    boldFont(fonts[8]);
    for (std::size_t i = 2; i < first.size(); ++i)
        EXPECT_EQ(boldFont(fonts[i]).GetRefData(), bold[i].GetRefData()) << i;
    EXPECT_EQ(boldFont(fonts[0]).GetRefData(), bold[0].GetRefData());
    EXPECT_NE(boldFont(fonts[1]).GetRefData(), bold[1].GetRefData());
}

TEST(BoldFont, InvalidFontAnsweredAsItIs)
{
    EXPECT_FALSE(boldFont(wxNullFont).IsOk());
}

} // namespace
