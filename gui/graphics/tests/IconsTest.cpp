// Named icons and their sources over an image collection of the test's own
// (with the application's state attached), the program's table of embedded
// images, the miss warnings and the derived icons.
#include "core/foundation/base/Logger.h"
#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/TestImages.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Looks up images by name, scale and theme and checks which entry, name or pixel comes out. Tests
// fill the fixture's collection through addPng and then read single pixels of the drawn bitmaps
// with colourAt, one colour per image telling the variants apart. The theme mode and the count of
// reported misses outlast a single test, so the tests reset the one and start from the current
// value of the other. The IconResourceNames tests use no fixture: they check how file names are
// encoded and then hold the program's own table against the same function.
class Icons : public ::testing::Test
{
protected:
    void addPng(const std::string& name, int scale, const wxColour& colour)
    {
        images_.add(name, scale, colour);
    }

    static wxColour colourAt(const wxBitmap& bitmap, int x, int y)
    {
        // Alpha is left out of the result: a fully transparent pixel still yields its stored
        // colour. Where transparency matters, a test has to ask the image for its alpha itself.
        const wxImage image = bitmap.ConvertToImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    korr::testing::TestImages images_;
};

TEST_F(Icons, EntryForAScale)
{
    for (int scale : {100, 125, 150, 200, 300, 400})
        addPng("collapse-left.png", scale, *wxBLUE);
    struct Case
    {
        int asked;
        int used;
    };
    // The smallest scale that is not below the one asked for wins, so 101 takes 125 rather than
    // 100 and is drawn smaller, not enlarged. Above the largest entry the largest is used: 500
    // takes 400.
    const Case cases[] = {{175, 200}, {500, 400}, {100, 100}, {101, 125}, {50, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const ResourceEntry* entry = findImageEntry("png", "collapse-left.png", c.asked);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->scale, c.used);
    }
    EXPECT_EQ(findImageEntry("png", "nothing.png", 100), nullptr);
}

TEST_F(Icons, LookupsByName)
{
    addPng("warning.png", 100, *wxWHITE);
    addPng("dark-warning.png", 100, *wxGREEN);
    addPng("info.png", 100, *wxWHITE);
    addPng("__app_exit.png", 100, *wxWHITE);
    struct Case
    {
        const char* name;
        int themeMode;
        bool found;
        wxColour colour; // at the centre
        const char* shownName = "";
    };
    const wxColour black(0, 0, 0);
    // All images but the green dark variant are white, so the centre pixel names the path taken:
    // green for the variant, black for an inverted image, white for one left alone. Rows that find
    // nothing leave shownName at its default, as the loop stops before using it.
    const Case cases[] = {
        {"warning.png", 0, true, *wxWHITE, "warning.png"},
        {"warning.png", 1, true, *wxGREEN, "dark-warning.png"}, // the dark variant
        {"info.png", 1, true, black, "info.png"},               // no dark variant: inverted
        {"info.png", 0, true, *wxWHITE, "info.png"},
        {"__app_exit.png", 1, true, *wxWHITE, "__app_exit.png"}, // "__" is never inverted
        {"app_exit.png", 0, true, *wxWHITE, "app_exit.png"},     // resolves to "__app_exit.png"
        {"app_exit.png", 1, true, *wxWHITE, "app_exit.png"},     // ... and is not inverted
        {"nothing.png", 0, false, {}},
        {"nothing.png", 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " theme " + std::to_string(c.themeMode));
        setThemeMode(c.themeMode);
        EXPECT_EQ(isDarkTheme(), c.themeMode == 1);
        const Icon icon = loadIcon(c.name);
        ASSERT_EQ(!icon.isEmpty(), c.found);
        if (!c.found)
            continue;
        // The source carries the name asked for (the dark variant its own).
        EXPECT_EQ(icon.name(), String::fromUtf8(c.shownName));
        EXPECT_EQ(colourAt(icon.bitmap(100), 8, 8), c.colour);
    }
    // The loop ends in the dark theme; the comparisons below and later tests expect the light one.
    setThemeMode(0);
    EXPECT_EQ(FindPng("app_exit.png").name(), String(L"app_exit.png"));
    EXPECT_EQ(FindPng(String(L"info.png")), FindPng(std::string("info.png")));
    EXPECT_FALSE(FindPng("info.png") == FindPng("warning.png"));
}

TEST_F(Icons, BitmapsByOldStyleNames)
{
    addPng("icon_big_error.png", 100, *wxRED);
    // Only the last underscore stands for the dot. Those within "icon_big_error" belong to the
    // name and must stay.
    const wxBitmap a = loadBitmap("icon_big_error_png");
    const wxBitmap b = loadBitmap("icon_big_error.png");
    ASSERT_TRUE(a.IsOk());
    EXPECT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(colourAt(a, 4, 4), colourAt(b, 4, 4));
    EXPECT_FALSE(loadBitmap("png").IsOk());
}

class Lines : public logging::LoggerPolicy
{
public:
    explicit Lines(std::vector<std::string>& lines) : lines_(lines) {}
    void write(const std::string& line) override { lines_.push_back(line); }
    void flush() override {}

private:
    // A reference, not a copy: the vector belongs to the test and must outlive the logger. The
    // test declares it before the logger, so it is destroyed after it.
    std::vector<std::string>& lines_;
};

TEST_F(Icons, AtMost1024MissesAreLogged)
{
    std::vector<std::string> lines;
    const logging::ScopedGlobalLogger logger(
        std::make_unique<logging::Logger>(std::make_unique<Lines>(lines)));
    // Misses are counted for the whole run, so other tests may have used some up. If 3 were
    // reported before, the loop makes 1021 lookups, from missing-3.png to missing-1023.png, and
    // 1021 lines are expected. If the count is already at 1024, nothing is logged, hence the check
    // for an empty list.
    const int before = reportedImageMisses();
    for (int i = before; i < 1024; ++i)
        EXPECT_TRUE(FindPng("missing-" + std::to_string(i) + ".png").isEmpty());
    EXPECT_EQ(reportedImageMisses(), 1024);
    const std::size_t logged = lines.size();
    EXPECT_EQ(logged, std::size_t(1024 - before));
    if (!lines.empty()) {
        EXPECT_NE(lines.back().find("FindPng: Resource not found: missing-1023.png"),
                  std::string::npos)
            << lines.back();
    }
    // The 1025th miss of the run is not logged.
    EXPECT_TRUE(FindPng("one-more.png").isEmpty());
    EXPECT_EQ(lines.size(), logged);
    EXPECT_EQ(reportedImageMisses(), 1024);
}

TEST(IconResourceNames, EncodedFileNames)
{
    struct Case
    {
        const char* file;
        int scale;
        bool several;
        const char* name;
    };
    // After the prefix "IDR___" an underscore is doubled, "-" becomes "_m", "." becomes "_n", and
    // other characters become "_" with their hex code, as the space gives "_20". The scale goes in
    // before the extension as "_nx125", but only if the image has several scales. The seven
    // underscores of "__app_exit.png" are three from the prefix and four from the doubled pair.
    const Case cases[] = {
        {"collapse-left.png", 125, true, "IDR___collapse_mleft_nx125_npng"},
        {"collapse-left.png", 100, false, "IDR___collapse_mleft_npng"},
        {"__app_exit.png", 100, false, "IDR_______app__exit_npng"},
        {"help-default.xml", 0, false, "IDR___help_mdefault_nxml"},
        {"a b+.png", 200, true, "IDR___a_20b_2B_nx200_npng"},
        {"noextension", 150, true, "IDR___noextension_nx150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(imageResourceName(c.file, c.scale, c.several), c.name);
    }
}

TEST(IconResourceNames, TheBuildNamesEveryBlockSo)
{
    const std::vector<ResourceRecord> records = resourceRecords();
    ASSERT_FALSE(records.empty());
    // Two passes are needed: whether a name carries its scale depends on how many records share
    // its kind and name, which is known only after all have been counted.
    std::map<std::pair<std::string, std::string>, int> scales;
    for (const ResourceRecord& r : records)
        ++scales[{r.kind, r.name}];
    for (const ResourceRecord& r : records) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.resourceName, imageResourceName(r.name, r.scale, scales[{r.kind, r.name}] > 1));
    }
}

TEST_F(Icons, DerivedIcons)
{
    addPng("plain.png", 100, *wxWHITE);
    const Icon plain = loadIcon("plain.png");

    // Highlight blue, grey text grey, the rest white.
    korr::testing::SystemColourScope colours([](int entry) {
        return entry == 13   ? RgbaColour{0, 0, 255, 255}
               : entry == 17 ? RgbaColour{128, 128, 128, 255}
                             : RgbaColour{255, 255, 255, 255};
    });
    // Disabled: every pixel in the grey text (entry 17), alpha kept.
    const wxImage disabled = plain.disabled().bitmap(100).ConvertToImage();
    // GetAlpha needs an alpha channel to read, so its presence is asserted first.
    ASSERT_TRUE(disabled.HasAlpha());
    EXPECT_EQ(disabled.GetAlpha(8, 8), 255);
    EXPECT_EQ(colourAt(wxBitmap(disabled), 8, 8), wxColour(128, 128, 128));
    EXPECT_TRUE(Icon().disabled().isEmpty());

    const Icon framed = backgroundIcon(Icon(), 1);
    EXPECT_TRUE(framed.name().empty());
    EXPECT_FALSE(framed.bitmap(100).IsOk()); // nothing to draw on

    // An icon with a transparent border of 3 pixels around its white middle.
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 255, 255, 255);
    image.InitAlpha();
    // Columns and rows 3 to 12 stay opaque, a middle of 10 by 10 pixels. The transparent border is
    // white underneath, so only the alpha tells it from the middle.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.SetAlpha(x, y, x < 3 || y < 3 || x > 12 || y > 12 ? 0 : 255);
    const Icon base(std::make_shared<IconSourceScaled>(wxBitmap(image, 32)));
    const Icon highlighted = backgroundIcon(base, 1);
    const wxBitmap at100 = highlighted.bitmap(100);
    // The picture is saved for looking at; no check depends on it.
    at100.SaveFile(korr::testing::screenshotPath("background-icon-100.png").string(),
                   wxBITMAP_TYPE_PNG);
    EXPECT_EQ(colourAt(at100, 0, 0), wxColour(0, 0, 255));     // the frame
    // Halfway between the blue (0, 0, 255) and white, 255 / 2 is cut to 127 in red and green,
    // while blue stays at 255.
    EXPECT_EQ(colourAt(at100, 1, 1), wxColour(127, 127, 255)); // the blend
    EXPECT_EQ(colourAt(at100, 8, 8), *wxWHITE);                // the icon
    const wxBitmap at200 = highlighted.bitmap(200);
    EXPECT_EQ(at200.GetSize(), wxSize(32, 32));
    // Two pixels at 200 %: the one-pixel outline moves in by one.
    EXPECT_EQ(at200.ConvertToImage().GetAlpha(0, 0), 0);
    EXPECT_EQ(colourAt(at200, 1, 1), wxColour(0, 0, 255));
    EXPECT_EQ(colourAt(at200, 2, 2), wxColour(127, 127, 255));

    // The theme changes the highlight: the icon is drawn again in it.
    colours.install([](int entry) {
        return entry == 13 ? RgbaColour{255, 0, 0, 255} : RgbaColour{255, 255, 255, 255};
    });
    notifySystemColourChange();
    const wxBitmap recoloured = highlighted.bitmap(100);
    EXPECT_EQ(colourAt(recoloured, 0, 0), wxColour(255, 0, 0));
    EXPECT_EQ(colourAt(recoloured, 1, 1), wxColour(255, 127, 127));
}

} // namespace
