#include "gui/graphics/FontSelection.h"
#include "gui/graphics/FontStyle.h"
#include "gui/graphics/MeasuringText.h"

#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

#include <memory>
#include <vector>

namespace korr::gui::wx {
namespace {

String write(FontSelection selection)
{
    ArchiveXml archive(ArchiveWrite);
    {
        ArchiveElement root(L"font", archive);
        selection.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

FontSelection read(const String& text, std::vector<String>* reports = nullptr)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    if (reports)
        archive.reportSignal().connect([reports](const String& r) { reports->push_back(r); });
    ArchiveElement root(L"font", archive);
    FontSelection selection;
    selection.serialize(archive);
    return selection;
}

String installedFace()
{
    const wxArrayString faces = wxFontEnumerator::GetFacenames();
    for (const wxString& f : faces)
        if (!f.empty() && f[0] != '@' && wxFontEnumerator::IsValidFacename(f))
            return String(f);
    return String();
}

TEST(FontStyleTest, TextsOfStyleAndWeight)
{
    const struct Case
    {
        int style, weight;
        const char* text;
    } cases[] = {
        {90, 400, "Normal"}, {90, 700, "Bold"},   {93, 400, "Italic"}, {93, 700, "Bold Italic"},
        {90, 600, "Normal"}, {94, 300, "Normal"}, {94, 700, "Bold"},
    };
    for (const Case& c : cases)
        EXPECT_EQ((FontStyle{c.style, c.weight}.text()), String(c.text))
            << c.style << " " << c.weight;
}

TEST(FontSelectionTest, DescribesFaceAndStyle)
{
    const wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxFont defaultFont = base;
    defaultFont.SetWeight(wxFONTWEIGHT_NORMAL);
    defaultFont.SetStyle(wxFONTSTYLE_NORMAL);
    const String defaultFace = String(defaultFont.GetFaceName());

    FontSelection fresh;
    EXPECT_EQ(fresh.describe(defaultFont), String("Default: ") + defaultFace + String(" (Normal)"));

    const String face = installedFace();
    if (face.empty())
        GTEST_SKIP() << "no installed face";
    wxFont own = base;
    ASSERT_TRUE(own.SetFaceName(face));
    FontSelection chosen(own);
    chosen.useDefaultFace = false;
    chosen.useDefaultStyle = false;
    chosen.weight = 700;
    chosen.style = 93;
    EXPECT_EQ(chosen.describe(defaultFont), face + String(" (Bold Italic)"));

    const wxFont f = chosen.toFont(defaultFont);
    EXPECT_EQ(String(f.GetFaceName()), face);
    EXPECT_EQ(f.GetNumericWeight(), 700);
    EXPECT_EQ(f.GetStyle(), wxFONTSTYLE_ITALIC);

    // The default style takes weight and slant of the default font.
    chosen.useDefaultStyle = true;
    EXPECT_EQ(chosen.toFont(defaultFont).GetNumericWeight(), defaultFont.GetNumericWeight());
    // An invalid font of its own falls back to the default face.
    chosen.font = wxNullFont;
    EXPECT_EQ(chosen.faceName(), String());
    EXPECT_EQ(String(chosen.toFont(defaultFont).GetFaceName()), defaultFace);
}

TEST(FontSelectionTest, ArchiveRoundTripAndWeightAndStyleNames)
{
    const String face = installedFace();
    if (!face.empty()) {
        FontSelection s;
        ASSERT_TRUE(s.font.SetFaceName(face));
        s.useDefaultFace = false;
        s.useDefaultStyle = false;
        s.weight = 700;
        s.style = 93;
        const String text = write(s);
        EXPECT_NE(text.find(L"bold"), String::npos) << text;
        EXPECT_NE(text.find(L"italic"), String::npos) << text;
        const FontSelection back = read(text);
        EXPECT_FALSE(back.useDefaultFace);
        EXPECT_FALSE(back.useDefaultStyle);
        EXPECT_EQ(back.faceName(), face);
        EXPECT_EQ(back.weight, 700);
        EXPECT_EQ(back.style, 93);
    }

    // A weight without a name is written empty and reads back as normal.
    FontSelection light;
    light.weight = 300;
    const String lightText = write(light);
    EXPECT_EQ(lightText.find(L"300"), String::npos) << lightText;
    const FontSelection lightBack = read(lightText);
    EXPECT_EQ(lightBack.weight, 400);
    EXPECT_TRUE(lightBack.useDefaultFace);
    EXPECT_FALSE(lightBack.font.IsOk()); // no face: the default face is used

    const struct Case
    {
        const wchar_t* weight;
        const wchar_t* style;
        int expectedWeight, expectedStyle;
    } cases[] = {
        {L"Bold", L"italic", 400, 93}, // names compare exactly
        {L"600", L"94", 600, 94},      // integers are read as they are
        {L"bold", L"oblique", 700, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.weight));
        const String text = String(L"<font><default_face>1</default_face><face></face>"
                                   L"<default_style>0</default_style><weight>") +
                            String(c.weight) + String(L"</weight><style>") + String(c.style) +
                            String(L"</style></font>");
        const FontSelection s = read(text);
        EXPECT_EQ(s.weight, c.expectedWeight);
        EXPECT_EQ(s.style, c.expectedStyle);
    }

    // Weight and style are read only when present.
    const FontSelection old = read(String(L"<font><default_face>1</default_face>"
                                          L"<face></face><default_style>1</default_style></font>"));
    EXPECT_EQ(old.weight, 400);
    EXPECT_EQ(old.style, 90);
}

int wxAssertions = 0;

void countAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++wxAssertions;
}

TEST(FontSelectionTest, WeightsAndStylesTheFontDoesNotKnowMakeANormalFont)
{
    // Integers from a stored file reach the font: the GUI library asserts on
    // weights outside 1..1000 and on styles it has no slant for.
    const wxFont defaultFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const struct Case
    {
        int weight, style;
        int expectedWeight;
        wxFontStyle expectedStyle;
    } cases[] = {
        {0, 90, 400, wxFONTSTYLE_NORMAL},      {-5, 93, 400, wxFONTSTYLE_ITALIC},
        {5000, 94, 400, wxFONTSTYLE_SLANT},    {600, 12345, 600, wxFONTSTYLE_NORMAL},
        {1000, -1, 1000, wxFONTSTYLE_NORMAL}, {700, 93, 700, wxFONTSTYLE_ITALIC},
    };
    const wxAssertHandler_t previous = wxSetAssertHandler(countAssertion);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.weight << " " << c.style);
        wxAssertions = 0;
        FontSelection s;
        s.useDefaultStyle = false;
        s.weight = c.weight;
        s.style = c.style;
        const wxFont f = s.toFont(defaultFont);
        ASSERT_TRUE(f.IsOk());
        EXPECT_EQ(f.GetNumericWeight(), c.expectedWeight);
        EXPECT_EQ(f.GetStyle(), c.expectedStyle);
        f.GetWeight();
        EXPECT_EQ(wxAssertions, 0);
    }
    wxSetAssertHandler(previous);
}

TEST(FontSelectionTest, MissingFaceFallsBackToTheDefaultWithAWarning)
{
    const String missing(L"No Such Face Anywhere 9");
    ASSERT_FALSE(isInstalledFace(missing));
    const struct Case
    {
        const wchar_t* defaultFace;
        bool warns;
    } cases[] = {{L"0", true}, {L"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.defaultFace));
        std::vector<String> reports;
        const FontSelection s = read(String(L"<font><default_face>") + String(c.defaultFace) +
                                         String(L"</default_face><face>") + missing +
                                         String(L"</face><default_style>1</default_style></font>"),
                                     &reports);
        EXPECT_TRUE(s.useDefaultFace);
        EXPECT_FALSE(s.font.IsOk());
        if (c.warns) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0],
                      String(L"Font face not found: No Such Face Anywhere 9, using default face."));
        } else {
            EXPECT_TRUE(reports.empty());
        }
    }
}

TEST(FontSelectionTest, FittingShrinksToTheHeightButNotBelowFourPoints)
{
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    const wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    for (int h : {0, 1, 3})
        EXPECT_EQ(fitFontToHeight(dc, base, h).GetPointSize(), 4) << h;
    const wxFont fitted = fitFontToHeight(dc, base, 30);
    dc.SetFont(fitted);
    EXPECT_LE(dc.GetTextExtent("8").GetHeight(), 30);
    EXPECT_GT(fitted.GetPointSize(), 4);
    wxFont larger = fitted;
    larger.SetPointSize(fitted.GetPointSize() + 1);
    dc.SetFont(larger);
    EXPECT_GT(dc.GetTextExtent("8").GetHeight(), 30);
}

TEST(FontSelectionTest, DigitIsMeasuredInTheContextsCurrentFont)
{
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(8);
    dc.SetFont(font);
    const int width = digitWidth(dc);
    const int height = digitHeight(dc);
    EXPECT_GT(width, 0);
    font.SetPointSize(32);
    dc.SetFont(font);
    EXPECT_GT(digitWidth(dc), width);
    EXPECT_GT(digitHeight(dc), height);
}

} // namespace
} // namespace korr::gui::wx
