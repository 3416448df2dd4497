// The tab buttons file and the icon choices it stores: which icon element
// wins, names from packages that would leave the custom folder, the round
// trip of every kind, and the icon files the user installs.
#include "app/frame/TabButtonSet.h"
#include "app/frame/IconDialog.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/IconSourceIco.h"
#include "gui/graphics/IconSources.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <wx/image.h>

namespace {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;
using txcore::IconDialog;
using txcore::IconDialogItem;
using txcore::TabButtonItem;
using txcore::TabButtonSet;

// Writes `text` byte for byte: binary mode stops the platform from changing line ends. An existing
// file is truncated, which lets a test reuse one name for different contents.
void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Saves an opaque black PNG of the given size. The ASSERT_TRUE ends only this helper when saving
// fails; the calling test runs on with the failure recorded. The folder of `file` has to exist
// already.
void writePng(const fs::path& file, int width, int height)
{
    // The handler list is global to the process, so the PNG handler is added only when no earlier
    // test has done so. wxImage takes ownership of the handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(width, height);
    image.InitAlpha();
    ASSERT_TRUE(image.SaveFile(korr::testing::pathText(file), wxBITMAP_TYPE_PNG));
}

String fileText(const fs::path& file)
{
    return korr::testing::pathText(file);
}

// Turns the outcome of loading into text that can be compared: the message of the exception, or
// "(loaded)" when none is thrown. A file that loads against expectation therefore shows up as a
// plain text mismatch.
String loadError(const fs::path& file, bool autoTheme = false)
{
    try {
        (void)txcore::loadIconFile(fileText(file), autoTheme);
    } catch (const korr::Exception& error) {
        return error.message();
    }
    return String("(loaded)");
}

class TabButtonSetTest : public ::testing::Test
{
protected:
    // Empties the custom icon folders of both sizes, so that a file installed by one test can't be
    // found by the next. The error_code overload keeps a folder that can't be removed from
    // throwing here.
    void TearDown() override
    {
        std::error_code error;
        for (auto size : {IconDialog::Small, IconDialog::Dialog})
            fs::remove_all(fs::path(txcore::customIconFolder(size).toUtf8()), error);
    }

    // A file of one button whose item holds `iconElements`.
    TabButtonSet readItem(const std::string& iconElements)
    {
        writeText(dir / "one.qtb",
                  "<tab_buttons><ecu_name>ECU1</ecu_name><ecu_version>V1</ecu_version>"
                  "<buttons><item><path>/l/Fuel.qxt</path>" +
                      iconElements + "</item></buttons></tab_buttons>");
        TabButtonSet set;
        // These are EXPECT checks because ASSERT can't be used in a function that returns a value.
        // The set comes back even when loading failed, so callers check the button count before
        // they use at(0).
        EXPECT_TRUE(set.load(fileText(dir / "one.qtb")));
        EXPECT_EQ(set.buttons().count(), 1);
        return set;
    }

    // Declared first, so it is set up before `dir` and destroyed after it, and stays alive through
    // the test body and TearDown.
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
};

TEST_F(TabButtonSetTest, TheIconElementOfAnItemChoosesItsKind)
{
    // `elements` is placed in the item right after its path. The first row holds two icon elements
    // and yields the icon_name one; an empty icon_name together with an empty img counts as no
    // choice. In the last row the character reference stands for a tab, so a control character in
    // a name is refused just like a slash, a backslash or "..".
    struct Case
    {
        const char* elements;
        IconDialogItem::Kind kind;
        const char* name;
    } cases[] = {
        {"<icon_name>icon_go.png</icon_name><icon_file>mine.png</icon_file>",
         IconDialogItem::Legacy, "icon_go.png"},
        {"<icon_file>mine.png</icon_file>", IconDialogItem::Custom, "mine.png"},
        {"<icon_standard>add-lane</icon_standard>", IconDialogItem::Standard, "add-lane"},
        {"", IconDialogItem::None, ""},
        {"<icon_name></icon_name><img/>", IconDialogItem::None, ""},
        // Names that would reach outside the custom folder are no icon.
        {"<icon_file>../secret.png</icon_file>", IconDialogItem::None, ""},
        {"<icon_file>a/b.png</icon_file>", IconDialogItem::None, ""},
        {"<icon_file>a\\b.png</icon_file>", IconDialogItem::None, ""},
        {"<icon_file>..</icon_file>", IconDialogItem::None, ""},
        {"<icon_file>a&#9;b.png</icon_file>", IconDialogItem::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        TabButtonSet set = readItem(c.elements);
        // readItem has already recorded the failure; going on would index a button that isn't
        // there.
        if (set.buttons().count() != 1)
            continue;
        const TabButtonItem& item = set.buttons().at(0);
        EXPECT_EQ(item.path, "/l/Fuel.qxt");
        EXPECT_EQ(item.iconChoice.kind(), c.kind);
        EXPECT_EQ(item.iconChoice.name(), c.name);
        EXPECT_EQ(item.iconChoice.size(), IconDialog::Small);
        // Only a Custom choice may give a file path. For the other kinds it has to be empty,
        // including the rows whose file name was refused.
        EXPECT_TRUE(item.iconChoice.customFilePath().empty() || c.kind == IconDialogItem::Custom);
        // The icon itself is checked only for None. This test never puts mine.png in the custom
        // folder, so the Custom rows say nothing about their icon.
        if (c.kind == IconDialogItem::None)
            EXPECT_TRUE(item.icon.isEmpty());
    }
}

// An embedded icon that names a file has it read only from the custom icon
// folders: a path elsewhere, or one that leaves a custom folder, is no icon.
TEST_F(TabButtonSetTest, AnEmbeddedIconReadsFilesOnlyFromTheCustomFolders)
{
    // The writes below need both folders to exist, and this test creates only "sub" itself.
    const fs::path custom(txcore::customIconFolder(IconDialog::Small).toUtf8());
    const fs::path dialog(txcore::customIconFolder(IconDialog::Dialog).toUtf8());
    writePng(custom / "mine.png", 16, 16);
    writePng(dialog / "big.png", 48, 48);
    writePng(dir / "outside.png", 16, 16);
    fs::create_directories(custom / "sub");
    writePng(custom / "sub" / "deeper.png", 16, 16);
    // The link lies directly in the custom folder but leads to a file outside it. Its row expects
    // a refusal, so the place of the link alone is not enough.
    fs::create_symlink(dir / "outside.png", custom / "link.png");
    // This file is next to the custom folder, where TearDown doesn't clean up, so the test removes
    // it at its end.
    const fs::path beside = custom.parent_path() / "beside.png";
    writePng(beside, 16, 16);
    const auto src = [](const fs::path& file) { return "<img src=\"" + file.string() + "\"/>"; };
    // The paths are judged by where they lead, not by how they begin. custom/sub/../mine.png comes
    // back to the folder and is read, while custom/../beside.png starts with the folder's path and
    // still leaves it. A file in a subfolder is refused too: it has to lie directly in one of the
    // two folders. The last row shows that a source nested in an autotheme element gets the same
    // check.
    struct Case
    {
        std::string elements;
        bool read;
    } cases[] = {
        {src(custom / "mine.png"), true},
        {src(dialog / "big.png"), true},
        {src(dir / "outside.png"), false},
        {src(custom / "sub" / ".." / "mine.png"), true},
        {src(custom / ".." / "beside.png"), false},
        {src(custom / "sub" / "deeper.png"), false},
        {src(custom / "link.png"), false},
        {"<img><autotheme><source src=\"" + (dir / "outside.png").string() +
             "\"/></autotheme></img>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        TabButtonSet set = readItem(c.elements);
        if (set.buttons().count() != 1)
            continue;
        const TabButtonItem& item = set.buttons().at(0);
        // A refused file turns the whole choice into None; it doesn't stay Embedded with an empty
        // icon.
        EXPECT_EQ(item.iconChoice.kind(), c.read ? IconDialogItem::Embedded : IconDialogItem::None);
        EXPECT_EQ(item.icon.isEmpty(), !c.read);
    }
    fs::remove(beside);
}

TEST_F(TabButtonSetTest, EveryKindOfIconChoiceReadsBackAsWritten)
{
    // The file is installed before the buttons are made, because a TabButtonItem loads its custom
    // icon when it is constructed and row 2 names mine.png.
    writePng(dir / "mine.png", 16, 16);
    String installed;
    ASSERT_TRUE(txcore::installCustomIconFile(fileText(dir / "mine.png"), installed,
                                              IconDialog::Small, false));
    TabButtonSet set;
    set.ecuName = String("ECU1");
    set.ecuVersion = String("V1");
    set.buttons().append(TabButtonItem(
        String("/l/a.qxt"),
        IconDialogItem(IconDialogItem::Legacy, String("icon_go.png"), IconDialog::Small)));
    set.buttons().append(
        TabButtonItem(String("/l/b.qxt"), IconDialogItem(IconDialogItem::Standard,
                                                         String("add-lane"), IconDialog::Small)));
    set.buttons().append(
        TabButtonItem(String("/l/c.qxt"), IconDialogItem(IconDialogItem::Custom, String("mine.png"),
                                                         IconDialog::Small)));
    set.buttons().append(TabButtonItem(String("/l/d.qxt"), IconDialogItem()));
    // Row 4 carries a picture built in memory, with no name or file behind it, so its pixels have
    // to travel in the saved file.
    wxImage picture(16, 16);
    picture.SetRGB(wxRect(0, 0, 16, 16), 200, 10, 10);
    set.buttons().append(
        TabButtonItem(String("/l/e.qxt"),
                      IconDialogItem(gw::Icon::fromBitmap(wxBitmap(picture)), IconDialog::Small)));
    // Nothing in the test creates "sub", so save has to make the missing folder.
    ASSERT_TRUE(set.save(fileText(dir / "sub" / "set.qtb")));

    TabButtonSet back;
    ASSERT_TRUE(back.load(fileText(dir / "sub" / "set.qtb")));
    EXPECT_EQ(back.ecuName, "ECU1");
    EXPECT_EQ(back.ecuVersion, "V1");
    ASSERT_EQ(back.buttons().count(), 5);
    // Rows 0 to 3 are compared by path and by choice. Row 4, the embedded picture, is left out of
    // the loop and checked below by its kind and by having an icon.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(back.buttons().at(row).path, set.buttons().at(row).path);
        EXPECT_TRUE(back.buttons().at(row).iconChoice == set.buttons().at(row).iconChoice);
    }
    // The custom file's icon was built on reading.
    EXPECT_FALSE(back.buttons().at(2).icon.isEmpty());
    EXPECT_EQ(back.buttons().at(2).iconChoice.customFilePath(), installed);
    EXPECT_EQ(back.buttons().at(4).iconChoice.kind(), IconDialogItem::Embedded);
    EXPECT_FALSE(back.buttons().at(4).icon.isEmpty());

    // A copy is whole and independent.
    TabButtonSet copy = back;
    // Removing a row from the copy leaves 4 there and 5 in `back`. If the two shared their list,
    // both counts would drop.
    copy.buttons().removeRow(0);
    EXPECT_EQ(back.buttons().count(), 5);
    EXPECT_EQ(copy.buttons().count(), 4);
}

TEST_F(TabButtonSetTest, FilesThatDoNotReadGiveFalse)
{
    // One set goes through all three failures: a file that doesn't exist, XML that breaks off
    // inside an item, and well-formed XML with another root element. The count at the end shows
    // that none of them left a button behind.
    TabButtonSet set;
    EXPECT_FALSE(set.load(fileText(dir / "missing.qtb")));
    writeText(dir / "bad.qtb", "<tab_buttons><buttons><item>");
    EXPECT_FALSE(set.load(fileText(dir / "bad.qtb")));
    writeText(dir / "other.qtb", "<layout/>");
    EXPECT_FALSE(set.load(fileText(dir / "other.qtb")));
    EXPECT_EQ(set.buttons().count(), 0);
}

TEST_F(TabButtonSetTest, TheColumnsShowTheIconTheNameAndThePath)
{
    TabButtonSet set;
    set.buttons().append(TabButtonItem(String("/l/Fuel.ECU.1.qxt"), IconDialogItem()));
    EXPECT_EQ(set.buttons().columnCount(), 3);
    // The name column drops the folder and, in this example, all that follows the first dot of the
    // file name: "/l/Fuel.ECU.1.qxt" shows as "Fuel". The path column keeps the full text.
    EXPECT_EQ(set.buttons().text(set.buttons().index(0, 1), korr::DisplayRole), "Fuel");
    EXPECT_EQ(set.buttons().text(set.buttons().index(0, 2), korr::DisplayRole),
              "/l/Fuel.ECU.1.qxt");
}

TEST_F(TabButtonSetTest, IconFilesLoadByTheirType)
{
    // 257 is one pixel over the largest side that loads, and 256 is exactly on it. One side over
    // the limit is enough for a refusal, as the height here is only 10.
    writePng(dir / "wide.png", 257, 10);
    writePng(dir / "big.png", 256, 256);
    writePng(dir / "small.png", 32, 32);
    writeText(dir / "pic.bmp", "BM");
    writeText(dir / "empty.svg", "");
    EXPECT_EQ(loadError(dir / "wide.png"),
              String("Image is too large to use as an Icon: ") + fileText(dir / "wide.png"));
    // The file exists, so the message is about its type. A missing file, as with none.png below,
    // gets a different ending after the same beginning.
    EXPECT_EQ(loadError(dir / "pic.bmp"),
              String("Could not load ") + fileText(dir / "pic.bmp") + ": File type not handled");
    EXPECT_EQ(loadError(dir / "empty.svg"),
              String("Could not read SVG ") + fileText(dir / "empty.svg"));
    EXPECT_EQ(loadError(dir / "none.png"),
              String("Could not load ") + fileText(dir / "none.png") + ": File does not exist");
    writeText(dir / "junk.png", "not a png");
    EXPECT_EQ(loadError(dir / "junk.png"),
              String("Failed to load PNG ") + fileText(dir / "junk.png"));

    const gw::Icon big = txcore::loadIconFile(fileText(dir / "big.png"), false);
    // The cast gives null when the icon is drawn by another kind of source, hence the ASSERT
    // before the pointer is used.
    auto* bitmaps = dynamic_cast<gw::IconSourceBitmaps*>(big.drawingSource());
    ASSERT_NE(bitmaps, nullptr);
    ASSERT_EQ(bitmaps->entries().size(), 1u);
    // The key of an entry is a scale in percent, with 16 pixels as 100: 256 / 16 * 100 = 1600.
    EXPECT_EQ(bitmaps->entries().front().first, 1600);
    const gw::Icon small = txcore::loadIconFile(fileText(dir / "small.png"), false);
    // The 32 pixel picture fits scale 200 exactly (16 * 200 / 100 = 32). At scale 100 the same
    // picture has to come out 16 wide.
    EXPECT_EQ(small.bitmap(200).GetWidth(), 32);
    EXPECT_EQ(small.bitmap(100).GetWidth(), 16);
}

TEST_F(TabButtonSetTest, AnInstalledIconFollowsTheThemeUnderItsOwnName)
{
    const fs::path folder(txcore::customIconFolder(IconDialog::Small).toUtf8());
    // The folder is deleted after its path was taken, so installing has to work when the folder is
    // absent.
    fs::remove_all(folder);
    writePng(dir / "gauge.png", 16, 16);
    String installed;
    ASSERT_TRUE(txcore::installCustomIconFile(fileText(dir / "gauge.png"), installed,
                                              IconDialog::Small, true));
    // The last argument, true, asks for the theme mark: ".autotheme" is added after the full name,
    // and `installed` receives the resulting path.
    EXPECT_EQ(fs::path(installed.toUtf8()), folder / "gauge.png.autotheme");
    EXPECT_TRUE(fs::is_regular_file(folder / "gauge.png.autotheme"));
    EXPECT_FALSE(fs::exists(folder / "gauge.png.autotheme.part"));

    const IconDialogItem item(IconDialogItem::Custom, String("gauge.png.autotheme"),
                              IconDialog::Small);
    EXPECT_EQ(item.label(), "gauge");
    // The mark in the name alone makes the icon a themed one. The theme source wraps the source
    // that holds the picture, so the PNG is found one level down, in inner().
    auto* themed = dynamic_cast<gw::IconSourceAutoTheme*>(item.icon().drawingSource());
    ASSERT_NE(themed, nullptr);
    EXPECT_NE(dynamic_cast<gw::IconSourceBitmaps*>(themed->inner().get()), nullptr);

    // Installing again under the same name replaces the file.
    writePng(dir / "gauge.png", 32, 32);
    ASSERT_TRUE(txcore::installCustomIconFile(fileText(dir / "gauge.png"), installed,
                                              IconDialog::Small, true));
    // The width tells the two installs apart: the first picture was 16 wide, the second is 32.
    const gw::Icon again = txcore::loadIconFile(installed, false);
    EXPECT_EQ(again.bitmap(200).GetWidth(), 32);
    EXPECT_TRUE(fs::is_directory(fs::path(txcore::customIconFolder(IconDialog::Dialog).toUtf8())));
}

TEST_F(TabButtonSetTest, ACustomIconThatNoLongerLoadsIsReportedAndLeftEmpty)
{
    // Messages are collected here through a reporter that refers to this local vector, so it must
    // not stay set once the test has returned.
    std::vector<String> reported;
    txcore::IconErrorReporter before =
        txcore::setIconErrorReporter([&](const String& text) { reported.push_back(text); });
    const TabButtonItem button(
        String("/l/a.qxt"),
        IconDialogItem(IconDialogItem::Custom, String("gone.png"), IconDialog::Small));
    // The earlier reporter is put back before any check. An ASSERT that fails below returns at
    // once and would otherwise leave the reporter pointing at a destroyed vector.
    txcore::setIconErrorReporter(std::move(before));
    EXPECT_TRUE(button.icon.isEmpty());
    // Constructing the button once gives exactly one report, and no exception reaches the caller.
    ASSERT_EQ(reported.size(), 1u);
    // The middle of the message is the path of the custom folder, which differs between machines,
    // so only its two ends are compared.
    EXPECT_TRUE(reported.front().startsWith(String("Could not load ")));
    EXPECT_TRUE(reported.front().endsWith(String("gone.png: File does not exist")));
}

TEST(IconNames, DisplayNamesDropTheThemeMarkAndTheImageType)
{
    // The theme mark goes first, then one image type: gauge.svg.autotheme becomes gauge.svg and
    // then gauge. Only the last part counts, so a.b.png keeps "a.b". The ending .bmp stays, since
    // it isn't one of the types that are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"gauge.svg.autotheme", "gauge"},
        {"icon_go.png", "icon_go"},
        {"a.ico", "a"},
        {"a.b.png", "a.b"},
        {"plain", "plain"},
        {"x.bmp", "x.bmp"},
        {"x.autotheme", "x"},
    };
    for (const auto& [name, label] : cases)
        EXPECT_EQ(txcore::iconDisplayName(String(name)), label) << name;
}

TEST(IconNames, TheCataloguesHoldTheirEntries)
{
    using txcore::iconCatalogue;
    // The counts are exact, so adding or removing a catalogue entry means changing the number
    // here. Each pair of kind and size has its own list.
    EXPECT_EQ(iconCatalogue(IconDialogItem::Standard, IconDialog::Small).size(), 322u);
    EXPECT_EQ(iconCatalogue(IconDialogItem::Legacy, IconDialog::Small).size(), 124u);
    EXPECT_EQ(iconCatalogue(IconDialogItem::Standard, IconDialog::Dialog).size(), 17u);
    EXPECT_EQ(iconCatalogue(IconDialogItem::Legacy, IconDialog::Dialog).size(), 21u);
    // The first entry of one list and the last of another pin their order at those ends. The
    // entries are C strings, so they are compared by content and not by address.
    EXPECT_STREQ(iconCatalogue(IconDialogItem::Standard, IconDialog::Small).front(), "add-lane");
    EXPECT_STREQ(iconCatalogue(IconDialogItem::Legacy, IconDialog::Dialog).back(),
                 "icon_padlock.png");
}

} // namespace
