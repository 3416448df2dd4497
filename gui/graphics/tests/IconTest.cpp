// Icon values: the derived icons, the bundle, loading from files and their
// archive form, written and read back through the XML archive.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/IconSourceIco.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/IcoFileBuilder.h"
#include "gui/graphics/testsupport/TestImages.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;
namespace kt = korr::testing;
using korr::testing::colourAt;

namespace {

// Writes Icon values to archive text, reads such text back and compares the result by equality, by
// name or by pixels. The fixture's write() and read() both wrap one call of Icon::serialize in an
// <icon> root element, so most archive tests are tables of text and expected icon. Names resolve
// against the fixture's small image collection and its replaced system colours, and the result
// also depends on the theme mode, which is shared by all tests. The IconValues tests need none of
// that: they build icons from bitmaps, path data or a source of their own and look at what is
// drawn.
class IconArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        images_.add("plus.png", 100, *wxWHITE);
        images_.add("plus.png", 200, *wxWHITE);
        images_.add("moon.png", 100, *wxWHITE);
        images_.add("dark-moon.png", 100, *wxGREEN);
        // The theme mode is set through a free function and outlives a test. It is put back to 0
        // both here and in TearDown, so a test that stops at a failed ASSERT while in mode 1 does
        // not hand the dark theme to the next one.
        setThemeMode(0);
    }
    void TearDown() override { setThemeMode(0); }

    static String write(Icon icon)
    {
        ArchiveXml archive(ArchiveWrite);
        {
            // The inner braces end the root element before writeToString runs, so the text is
            // taken only once nothing more can be added to <icon>.
            ArchiveElement root(L"icon", archive);
            icon.serialize(archive);
        }
        String text;
        archive.writeToString(text, false);
        return text;
    }

    // The icon read from the text into `icon` (left as it is when the text
    // holds nothing of an icon).
    static Icon read(const String& text, Icon icon = Icon())
    {
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(text);
        ArchiveElement root(L"icon", archive);
        // The same serialize call serves both directions; the mode given to the archive decides
        // which. `icon` is this function's own copy, so a preset passed in by a test keeps its
        // value and can be compared with the result afterwards.
        icon.serialize(archive);
        return icon;
    }

    // Whether the text, without the writer's line breaks and indents, holds
    // `part`.
    static bool contains(const String& text, const char* part)
    {
        // Only tabs and line breaks go; spaces stay, because they separate attributes. "<icon>", a
        // line break, a tab and "<autotheme>" become "<icon><autotheme>", which is how the
        // expected strings are spelt.
        std::string compact = text.toUtf8();
        std::erase_if(compact, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
        return compact.find(part) != std::string::npos;
    }

    // Entry 18, the button text, is (17, 17, 17), which is #111111 in archive text; one row of
    // ResourcesReadBackByName relies on exactly that value. Being a member, the scope is in force
    // before SetUp runs and until the fixture is destroyed.
    korr::testing::SystemColourScope colours_{[](int entry) {
        return entry == 18 ? RgbaColour{17, 17, 17, 255} : RgbaColour{200, 200, 200, 255};
    }};
    korr::testing::TestImages images_;
};

TEST_F(IconArchive, WrittenFormByKind)
{
    // The dark mode is needed only while loadIcon picks the variant. The icon keeps the name
    // "dark-moon.png" after the mode returns to 0, so the table below tests that the prefix is
    // dropped in writing, not that the light image was loaded.
    setThemeMode(1);
    const Icon darkMoon = loadIcon("moon.png"); // the "dark-" variant
    setThemeMode(0);
    ASSERT_EQ(darkMoon.name(), String("dark-moon.png"));
    const Icon plus = FindPng("plus.png");
    const Icon themed(std::make_shared<IconSourceAutoTheme>(plus.sharedSource()));

    struct Case
    {
        const char* what;
        Icon icon;
        const char* written; // the attributes and elements inside <icon>
    };
    // An opaque colour is written with six digits, and any other alpha goes in front: alpha 0x80
    // over (0x10, 0x20, 0x30) gives #80102030. Since each pattern for a resource name includes the
    // closing "/>", an extra attribute after the name would fail the row too.
    const Case cases[] = {
        {"a resource by name", plus, R"(<icon name="plus.png"/>)"},
        {"a dark variant without its prefix", darkMoon, R"(<icon name="moon.png"/>)"},
        {"auto theme", themed, R"(<icon><autotheme><source name="plus.png"/></autotheme></icon>)"},
        {"colourised", plus.colourised(wxColour(0x10, 0x20, 0x30)),
         R"(<icon><colourized colour="#102030"><source name="plus.png"/></colourized></icon>)"},
        {"colourised, alpha first", plus.colourised(wxColour(0x10, 0x20, 0x30, 0x80)),
         R"(<icon><colourized colour="#80102030"><source name="plus.png"/></colourized></icon>)"},
        {"an empty icon writes nothing", Icon(), R"(<icon/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(contains(write(c.icon), c.written)) << write(c.icon);
    }
    // This case stays out of the table because only the start of the data attribute is compared,
    // without a closing quote; what follows depends on how the PNG is encoded.
    EXPECT_TRUE(
        contains(write(Icon::fromBitmap(kt::solidBitmap(4, 4, *wxRED))), "<icon data=\"iVBOR"));
}

TEST_F(IconArchive, ResourcesReadBackByName)
{
    const Icon plus = FindPng("plus.png");
    struct Case
    {
        const char* what;
        const char* text;
        Icon expected;
    };
    // Several rows ask for names the collection does not hold: "plus_png" and "dark-plus.png" must
    // both end at plus.png. In the last row #111111 equals the fixture's entry 18, (17, 17, 17),
    // so the colouring is dropped, while #102030 matches no system colour and is kept.
    const Case cases[] = {
        {"by name", R"(<icon name="plus.png"/>)", plus},
        {"an old name ending in _png", R"(<icon name="plus_png"/>)", plus},
        {"a dark name in the light theme", R"(<icon name="dark-plus.png"/>)", plus},
        {"auto theme", R"(<icon><autotheme><source name="plus.png"/></autotheme></icon>)",
         Icon(std::make_shared<IconSourceAutoTheme>(plus.sharedSource()))},
        {"colourised in another colour",
         R"(<icon><colourized colour="#102030"><source name="plus.png"/></colourized></icon>)",
         plus.colourised(wxColour(0x10, 0x20, 0x30))},
        {"colourised without a colour: black",
         R"(<icon><colourized><source name="plus.png"/></colourized></icon>)",
         plus.colourised(wxColour(0, 0, 0, 255))},
        {"colourised in the button text: the plain resource",
         R"(<icon><colourized colour="#111111"><source name="plus.png"/></colourized></icon>)",
         plus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Icon icon = read(String::fromUtf8(c.text));
        EXPECT_TRUE(icon == c.expected) << write(icon);
    }

    // Written in the dark theme, read in either: each theme's own variant.
    setThemeMode(1);
    // The text carries the name without its prefix, so the theme in force during the read decides
    // which image is found. Green is the pixel of dark-moon.png, white that of moon.png; one text
    // gives both.
    const String darkText = write(loadIcon("moon.png"));
    EXPECT_EQ(colourAt(read(darkText).bitmap(100), 8, 8), *wxGREEN);
    setThemeMode(0);
    EXPECT_EQ(colourAt(read(darkText).bitmap(100), 8, 8), *wxWHITE);

    // A resource colourised in the button text comes back theme-aware: in
    // the dark theme it is drawn inverted, not in the colour it was saved in.
    const Icon back = read(write(plus.colourised(systemColour(18))));
    // Equality alone would not show which source class was built. The cast makes sure that the
    // colouring wrapper is gone and the icon draws straight from the resource.
    EXPECT_TRUE(dynamic_cast<IconSourceResource*>(back.drawingSource()));
    EXPECT_TRUE(back == plus);
}

TEST_F(IconArchive, AMissingResourceIsLoggedAndEmpty)
{
    // The log has to be collecting before the read starts. The icon read into is empty from the
    // outset, so isEmpty() would hold even if the name had been ignored; the log line is what
    // shows that it was looked up.
    korr::testing::LogLines log;
    const Icon icon = read(R"(<icon name="gone.png"/>)");
    EXPECT_TRUE(icon.isEmpty());
    EXPECT_TRUE(log.contains("Icon::serialize cannot find resource gone.png"));
}

TEST_F(IconArchive, BitmapsAndFilesRoundTrip)
{
    // A bitmap travels as PNG data and keeps its pixels, alpha included.
    wxImage image = kt::solidBitmap(6, 5, wxColour(10, 20, 30), 90).ConvertToImage();
    // The odd pixel sits off centre on purpose of the comparison: in a 6 by 5 image, mirroring
    // would move (2, 3) to column 3 or to row 1. Its alpha of 255 among pixels of 90 also tells a
    // kept alpha channel from a flattened one.
    image.SetRGB(2, 3, 250, 0, 0);
    image.SetAlpha(2, 3, 255);
    const Icon fromBitmap = Icon::fromBitmap(wxBitmap(image, 32));
    const Icon back = read(write(fromBitmap));
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(bitmapContentKey(back.bitmap(100)), bitmapContentKey(fromBitmap.bitmap(100)));
    EXPECT_TRUE(back == fromBitmap);

    // A file travels as its path.
    korr::testing::TempDir dir;
    const std::string path = (dir.path() / "red.png").string();
    ASSERT_TRUE(kt::solidBitmap(8, 8, *wxRED).SaveFile(path, wxBITMAP_TYPE_PNG));
    Icon file;
    // loadFile both loads the picture and records the path; the path is what write() puts into
    // "src", so the file must still exist when fileBack is read.
    ASSERT_TRUE(file.loadFile(String::fromUtf8(path)));
    EXPECT_EQ(file.path(), String::fromUtf8(path));
    const String text = write(file);
    EXPECT_TRUE(contains(text, ("src=\"" + path + "\"").c_str())) << text;
    const Icon fileBack = read(text);
    EXPECT_EQ(fileBack.path(), file.path());
    EXPECT_TRUE(fileBack == file);

    // What cannot be read leaves an empty icon; nothing of an icon leaves it
    // as it was.
    const Icon preset = FindPng("plus.png");
    struct Case
    {
        const char* what;
        std::string text;
        bool empty;
    };
    // Every row reads into a copy of the non-empty preset. An empty result therefore means that
    // the read cleared the icon, and the last row shows that without any icon attribute or element
    // the preset survives.
    const Case cases[] = {
        {"a file that is not there", R"(<icon src="/no/such/file.png"/>)", true},
        {"a folder", "<icon src=\"" + dir.path().string() + "\"/>", true},
        {"an empty path", R"(<icon src=""/>)", true},
        {"empty data", R"(<icon data=""/>)", true},
        {"data that is no PNG", R"(<icon data="AAAA"/>)", true},
        {"nothing", R"(<icon/>)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Icon icon = read(String::fromUtf8(c.text), preset);
        EXPECT_EQ(icon.isEmpty(), c.empty);
        if (!c.empty) {
            EXPECT_TRUE(icon == preset);
        }
    }
    // Text that is not Base64 at all throws, unlike "AAAA" above, which decodes and is then merely
    // no PNG. ADD_FAILURE is reached only if read() returns.
    try {
        read(R"(<icon data="*"/>)");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), String("bad Base64 sequence"));
    }
}

// A read that vets the files it is asked to load: "src" at any depth goes
// through the filter; what it refuses reads as an empty icon, unopened.
TEST_F(IconArchive, AFilteredReadLoadsOnlyTheFilesItAllows)
{
    korr::testing::TempDir dir;
    const std::string path = (dir.path() / "red.png").string();
    ASSERT_TRUE(kt::solidBitmap(8, 8, *wxRED).SaveFile(path, wxBITMAP_TYPE_PNG));
    const std::string src = "src=\"" + path + "\"";
    // The same "src" attribute is placed on the root, inside the auto theme and inside the
    // colouring, so the filter has to be handed down to nested sources as well.
    const std::string forms[] = {
        "<icon " + src + "/>",
        "<icon><autotheme><source " + src + "/></autotheme></icon>",
        "<icon><colourized colour=\"#FF0000\"><source " + src + "/></colourized></icon>",
    };
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        for (const bool allowed : {false, true}) {
            // Archive, icon and list are new for each answer of the filter, so nothing carries
            // over from the refused pass to the allowed one.
            std::vector<std::string> asked;
            ArchiveXml archive(ArchiveRead);
            archive.readFromString(String::fromUtf8(form));
            ArchiveElement root(L"icon", archive);
            Icon icon;
            icon.serialize(archive, [&](const String& file) {
                asked.push_back(file.toUtf8());
                return allowed;
            });
            // Exactly one call with the path as written is expected, whether the filter then
            // refuses or allows it.
            EXPECT_EQ(asked, std::vector<std::string>{path});
            EXPECT_EQ(icon.isEmpty(), !allowed);
        }
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(String::fromUtf8(form));
        ArchiveElement root(L"icon", archive);
        Icon icon;
        // Calling an empty std::function would throw std::bad_function_call. The read must come
        // back normally with an empty icon instead, so a caller who passes no filter target gets
        // no file loaded.
        icon.serialize(archive, std::function<bool(const String&)>());
        EXPECT_TRUE(icon.isEmpty()) << "an empty filter allows nothing";
    }
}

TEST(IconValues, LoadFileFailsEmpty)
{
    korr::testing::TempDir dir;
    const std::string junk = (dir.path() / "junk.png").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // loadFile opens the file.
    std::ofstream(junk) << "not an image";
    for (const std::string& path : {junk, dir.path().string(), std::string("/no/such.png")}) {
        SCOPED_TRACE(path);
        // Starting from a valid bitmap makes the check meaningful: a failed load has to clear the
        // old picture, not just return false.
        Icon icon = Icon::fromBitmap(kt::solidBitmap(2, 2, *wxRED));
        EXPECT_FALSE(icon.loadFile(String::fromUtf8(path)));
        EXPECT_TRUE(icon.isEmpty());
        EXPECT_TRUE(icon.path().empty());
    }
}

// Draws each scale in a red of its own (scale / 2), so that a bitmap shows
// which scale it was drawn for.
class ScaleColouredSource : public IconSource
{
public:
    wxBitmap bitmap(int scale) override
    {
        // Integer arithmetic gives 16 · 125 / 100 = 20 pixels and a red of 62, for 400 it gives 64
        // pixels and 200. The tested scales all get different reds, and a colour channel would
        // overflow 255 only from scale 512 on.
        const int side = 16 * scale / 100;
        return kt::solidBitmap(side, side, wxColour(scale / 2, 0, 0));
    }
    // Identity is enough here, as the class has no state to compare: two separate sources count as
    // different.
    bool equals(const IconSource& other) const override { return &other == this; }
};

TEST(IconValues, BundleHoldsSixScales)
{
    const Icon icon(std::make_shared<ScaleColouredSource>());
    const wxBitmapBundle bundle = icon.bundle();
    ASSERT_TRUE(bundle.IsOk());
    EXPECT_EQ(bundle.GetDefaultSize(), wxSize(16, 16));
    for (const int scale : {100, 125, 150, 200, 300, 400}) {
        SCOPED_TRACE(scale);
        const int side = 16 * scale / 100;
        // The division must be in floating point; 125 / 100 in integers would ask for scale 1 and
        // get 16 pixels where 20 are expected.
        EXPECT_EQ(bundle.GetPreferredBitmapSizeAtScale(scale / 100.0), wxSize(side, side));
        // The icon's own bitmap for that scale, not another one resampled.
        const wxBitmap b = bundle.GetBitmap(wxSize(side, side));
        EXPECT_EQ(b.GetSize(), wxSize(side, side));
        EXPECT_EQ(colourAt(b, side / 2, side / 2), wxColour(scale / 2, 0, 0));
    }
    EXPECT_FALSE(Icon().bundle().IsOk());
}

TEST(IconValues, DerivedBackgrounds)
{
    // Each entry that matters has a colour of its own and the others are white, so a background
    // taken from a wrong entry shows. Highlighting uses entry 13; the faint background is entry 15
    // moved a tenth of the way to entry 18.
    korr::testing::SystemColourScope colours([](int entry) {
        switch (entry) {
        case 13:
            return RgbaColour{0, 0, 255, 255};
        case 15:
            return RgbaColour{200, 200, 200, 255};
        case 18:
            return RgbaColour{0, 100, 0, 255};
        default:
            return RgbaColour{255, 255, 255, 255};
        }
    });
    // A transparent icon with one opaque red pixel in the middle.
    wxImage image = kt::solidBitmap(8, 8, *wxBLACK, 0).ConvertToImage();
    image.SetRGB(4, 4, 255, 0, 0);
    image.SetAlpha(4, 4, 255);
    const Icon icon = Icon::fromBitmap(wxBitmap(image, 32));
    struct Case
    {
        const char* what;
        Icon derived;
        wxColour background;
    };
    const Case cases[] = {
        {"with background", icon.withBackground(wxColour(1, 2, 3)), wxColour(1, 2, 3)},
        {"highlighted", icon.highlighted(), wxColour(0, 0, 255)},
        // 200 + (0 − 200) · 0.1, 200 + (100 − 200) · 0.1, 200 + (0 − 200) · 0.1
        {"faint", icon.withFaintBackground(), wxColour(180, 190, 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.derived.path().empty());
        const wxBitmap b = c.derived.bitmap(100);
        EXPECT_EQ(colourAt(b, 0, 0), c.background); // no outline
        EXPECT_EQ(colourAt(b, 7, 7), c.background);
        EXPECT_EQ(colourAt(b, 4, 4), *wxRED);
    }
}

TEST(IconValues, BitmapForTheWindowsDpi)
{
    korr::testing::FixedDpi dpi(144);
    // The lambda limits the DPI scope to the drawing, and `dpi` is declared outside because the
    // scope holds its address. 144 is one and a half times the usual 96, so 16 pixels become 24
    // and the scale factor 1.5, both still readable from the bitmap after the scope has ended.
    const wxBitmap b = [&] {
        const DpiSourceHook::Scope fixedDpi(&dpi);
        const Icon icon = Icon::fromBitmap(kt::solidBitmap(16, 16, *wxRED));
        return icon.bitmapFor(nullptr);
    }();
    EXPECT_EQ(b.GetSize(), wxSize(24, 24));
    EXPECT_DOUBLE_EQ(b.GetScaleFactor(), 1.5);
    EXPECT_FALSE(Icon().bitmapFor(nullptr).IsOk());
}

TEST(IconValues, SvgGlyphs)
{
    const String square("M 0,0 H 16 V 16 H 0 Z");
    const Icon blue = svgIcon(square, *wxBLUE);
    const wxBitmap at100 = blue.bitmap(100);
    ASSERT_TRUE(at100.IsOk());
    EXPECT_EQ(at100.GetSize(), wxSize(16, 16));
    EXPECT_EQ(colourAt(at100, 8, 8), *wxBLUE);
    EXPECT_EQ(blue.bitmap(200).GetSize(), wxSize(32, 32));

    // The bundle's six bitmaps grow with the scale.
    const wxBitmapBundle bundle = blue.bundle();
    for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0, 4.0}) {
        SCOPED_TRACE(scale);
        // All six scales are exact in binary and give whole sizes, such as 16 · 1.25 = 20, so the
        // cast to int cuts nothing off.
        const int side = int(16 * scale);
        EXPECT_EQ(bundle.GetPreferredBitmapSizeAtScale(scale), wxSize(side, side));
    }

    // Two glyphs built separately are equal when path data and colour agree; changing either one
    // makes them differ.
    EXPECT_TRUE(svgIcon(square, *wxBLUE) == blue);
    EXPECT_FALSE(svgIcon(square, *wxRED) == blue);
    EXPECT_FALSE(svgIcon(String("M 0,0 H 8 V 8 H 0 Z"), *wxBLUE) == blue);

    // Without a colour: the button text.
    korr::testing::SystemColourScope colours([](int entry) {
        return entry == 18 ? RgbaColour{0, 128, 0, 255} : RgbaColour{};
    });
    EXPECT_EQ(colourAt(svgIcon(square).bitmap(100), 8, 8), wxColour(0, 128, 0));
}

TEST_F(IconArchive, SvgAndIcoSourcesTravelAsTheirBytes)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
                            "<circle cx=\"16\" cy=\"16\" r=\"12\" fill=\"#00ff00\"/></svg>";
    auto document = std::make_unique<SvgDocument>();
    // Parsing comes first because the document is then moved into the source, which owns it from
    // there on; the local pointer is null afterwards.
    document->parse(svg);
    const Icon picture(std::make_shared<IconSourceSvg>(std::move(document), 16));
    const String svgText = write(picture);
    EXPECT_TRUE(contains(svgText, "base_size=\"16\"")) << svgText;
    EXPECT_TRUE(contains(svgText, "svg=\"&lt;svg")) << svgText;
    const Icon svgBack = read(svgText);
    EXPECT_TRUE(svgBack == picture);
    EXPECT_EQ(bitmapContentKey(svgBack.bitmap(150)), bitmapContentKey(picture.bitmap(150)));

    // A glyph of path data has no SVG text: it is kept as its pixels.
    const Icon glyph = svgIcon(String("M 0,0 H 16 V 16 H 0 Z"), *wxBLUE);
    const Icon glyphBack = read(write(glyph));
    EXPECT_EQ(bitmapContentKey(glyphBack.bitmap(100)), bitmapContentKey(glyph.bitmap(100)));

    // The pixel callbacks return 0x00RRGGBB, so the 16 pixel entry is red and the 32 pixel one
    // blue. With a base size of 16, scale 100 must draw the red entry and scale 200 the blue one,
    // which shows that both entries survived the trip.
    const korr::testing::Bytes ico = korr::testing::icoFile(
        {korr::testing::icoBitmapEntry(16, 16, 24, {}, [](int, int) { return 0x00FF0000u; }),
         korr::testing::icoBitmapEntry(32, 32, 24, {}, [](int, int) { return 0x000000FFu; })});
    const Icon file(std::make_shared<IconSourceIco>(ico, 16));
    const String icoText = write(file);
    EXPECT_TRUE(contains(icoText, "base_size=\"16\" ico=\"AAABAAIA")) << icoText;
    const Icon icoBack = read(icoText);
    EXPECT_TRUE(icoBack == file);
    EXPECT_EQ(colourAt(icoBack.bitmap(200), 16, 16), *wxBLUE);
    EXPECT_EQ(colourAt(icoBack.bitmap(100), 8, 8), *wxRED);

    // Broken bytes are the readers' errors, out of serialize.
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The first text passes the Base64 step and fails in the ICO reader, the second already fails
    // in decoding. Neither turns into an empty icon, as a missing file does.
    const Case cases[] = {
        {R"(<icon ico="AAACAAEA"/>)", "File is not a recognised ICO format"},
        {R"(<icon ico="A"/>)", "bad Base64 sequence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(String::fromUtf8(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), String(c.message));
        }
    }
    // Unescaped, the attribute is an unfinished tag. Only the exception's type is checked here,
    // not its message.
    EXPECT_THROW(read(R"(<icon svg="&lt;svg"/>)"), Exception);
}

} // namespace
