// The icon picker and the Layout File Buttons dialog on the real windows:
// the entries by the legacy check box and the custom folder, installing and
// deleting icon files through the file chooser, selecting by item and by
// icon, the grid's columns, and which cells of the buttons dialog open the
// picker.
#include "app/frame/IconDialog.h"
#include "app/frame/TabButtonSet.h"
#include "app/frame/TabButtonsDialog.h"
#include "app/settings/UserSettings.h"
#include "core/models/proxies/ModelProxyReflow.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

namespace {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;
using txcore::IconDialog;
using txcore::IconDialogItem;

// Every text of a message box or dialog, joined by line ends.
std::string textsOf(wxWindow& window)
{
    std::string out;
    // A message dialog holds its message itself and need not have a child window showing it, so
    // the walk over the children alone could miss it.
    if (auto* box = dynamic_cast<wxMessageDialog*>(&window))
        out += box->GetMessage().utf8_string() + "\n";
    for (wxWindow* child : window.GetChildren())
        out += child->GetLabel().utf8_string() + "\n" + textsOf(*child);
    return out;
}

// The modal runner stands in for the user: every dialog it is given has its title recorded and is
// then answered by the function in `answer`, so tests set that before the call that opens a
// dialog. The custom icon folders do not lie under `dir` by any choice made here, so they are
// emptied before and after each test; a leftover file would be counted as an entry by the next
// one.
class IconDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // wxImage keeps its handlers for the whole process and owns them, so the PNG handler is
        // added only if an earlier test has not done so.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        for (auto size : {IconDialog::Small, IconDialog::Dialog})
            fs::remove_all(folder(size));
        runner.emplace([this](wxDialog& dialog) {
            titles.push_back(dialog.GetTitle().utf8_string());
            // With no answer set the dialog counts as cancelled, so an unexpected one cannot leave
            // the test waiting.
            return answer ? answer(dialog) : int(wxID_CANCEL);
        });
    }
    void TearDown() override
    {
        // The hook goes first, since its function captures this fixture.
        runner.reset();
        for (auto size : {IconDialog::Small, IconDialog::Dialog})
            fs::remove_all(folder(size));
    }

    static fs::path folder(IconDialog::Size size)
    {
        return fs::path(txcore::customIconFolder(size).toUtf8());
    }

    fs::path png(const std::string& name, int side = 16)
    {
        wxImage image(side, side);
        // Adds an alpha channel, so that the file written is a PNG with transparency data.
        image.InitAlpha();
        const fs::path file = dir / name;
        EXPECT_TRUE(image.SaveFile(korr::testing::pathText(file), wxBITMAP_TYPE_PNG));
        return file;
    }

    // The file chooser answers OK with `file`.
    void chooseFile(const fs::path& file)
    {
        // The path is captured by value because the function runs long after chooseFile() has
        // returned.
        answer = [this, file](wxDialog& dialog) {
            if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
                // Kept now, as the chooser may be gone by the time the test compares its title and
                // wildcard.
                chooserTitle = files->GetMessage().utf8_string();
                chooserWildcard = files->GetWildcard().utf8_string();
                files->SetDirectory(korr::testing::pathText(file.parent_path()));
                files->SetPath(korr::testing::pathText(file));
                return int(wxID_OK);
            }
            // Any other dialog, such as a question asked along the way, is agreed to as well.
            return int(wxID_OK);
        };
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings user{korr::testing::pathText(dir / "user_settings.xml")};
    std::vector<std::string> titles;
    std::string chooserTitle, chooserWildcard;
    std::function<int(wxDialog&)> answer;
    // Declared after `titles` and `answer`, which its function uses, so it is also destroyed
    // before them.
    std::optional<gw::ModalRunnerHook::Scope> runner;
};

TEST_F(IconDialogTest, TheEntriesFollowTheLegacyBoxAndTheCustomFolder)
{
    struct Case
    {
        IconDialog::Size size;
        bool legacy;
        // Sums in the order the entries appear: the "[none]" entry, the legacy icons if shown,
        // then the standard ones. A small picker with legacy icons has 1 + 124 + 322 = 447.
        int builtIn;
    } cases[] = {
        {IconDialog::Small, false, 1 + 322},
        {IconDialog::Small, true, 1 + 124 + 322},
        {IconDialog::Dialog, false, 1 + 17},
        {IconDialog::Dialog, true, 1 + 21 + 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.legacy);
        // A missing custom folder adds nothing.
        fs::remove_all(folder(c.size));
        IconDialog picker(nullptr, String("Pick"), c.size);
        picker.showLegacyIcons()->SetValue(c.legacy);
        // The value is set by code and the list refilled by hand here; the path through the box's
        // signal is tested separately below.
        picker.refreshList();
        EXPECT_EQ(picker.entries().count(), c.builtIn);
        EXPECT_EQ(picker.entries().at(0).kind(), IconDialogItem::None);
        EXPECT_EQ(picker.entries().at(1).kind(),
                  c.legacy ? IconDialogItem::Legacy : IconDialogItem::Standard);

        // Three files are added but only two entries appear, as c.bmp is left out. b.svg.autotheme
        // really holds PNG data, so entries are chosen by the file's name and not its contents,
        // and ".autotheme" may follow the image's own ending.
        fs::create_directories(folder(c.size));
        fs::copy_file(png("a.png"), folder(c.size) / "a.png", fs::copy_options::overwrite_existing);
        fs::copy_file(png("b.png"), folder(c.size) / "b.svg.autotheme",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(png("c.png"), folder(c.size) / "c.bmp", fs::copy_options::overwrite_existing);
        picker.refreshList();
        EXPECT_EQ(picker.entries().count(), c.builtIn + 2);
        // Custom entries come after all the built-in ones, so the last entry shows their kind.
        EXPECT_EQ(picker.entries().at(picker.entries().count() - 1).kind(), IconDialogItem::Custom);
        EXPECT_EQ(picker.entries().at(0).size(), c.size);
    }
}

TEST_F(IconDialogTest, TheLegacyBoxStartsUncheckedAndEveryToggleRefills)
{
    IconDialog picker(nullptr, String("Pick"), IconDialog::Small);
    EXPECT_FALSE(picker.showLegacyIcons()->GetValue());
    picker.selectItem(
        IconDialogItem(IconDialogItem::Standard, String("zoom-out"), IconDialog::Small));
    picker.showLegacyIcons()->SetValue(true);
    // Emitted by hand to take the path of a user's click. The refill puts 124 legacy entries ahead
    // of the standard ones, so zoom-out moves to another row and its selection has to be restored
    // by entry, not by row number.
    picker.showLegacyIcons()->toggled.emit(true);
    EXPECT_EQ(picker.entries().count(), 1 + 124 + 322);
    // The selected entry stays selected.
    EXPECT_EQ(picker.selectedItem().name(), "zoom-out");
}

TEST_F(IconDialogTest, SelectingByItemAndByIcon)
{
    IconDialog picker(nullptr, String("Pick"), IconDialog::Small);
    picker.selectItem(
        IconDialogItem(IconDialogItem::Standard, String("add-lane"), IconDialog::Small));
    EXPECT_EQ(picker.selectedItem().kind(), IconDialogItem::Standard);
    EXPECT_EQ(picker.selectedItem().name(), "add-lane");
    // A built-in entry has no file of its own in the custom folder, so it cannot be deleted.
    EXPECT_FALSE(picker.deleteButton()->IsEnabled());
    // Another size is another entry.
    picker.selectItem(
        IconDialogItem(IconDialogItem::Standard, String("add-lane"), IconDialog::Dialog));
    // The size is part of an entry's identity. A request that matches nothing clears the earlier
    // selection instead of keeping it, and selectedItem() then gives kind None with an empty name.
    EXPECT_EQ(picker.selectedItem().kind(), IconDialogItem::None);
    EXPECT_TRUE(picker.selectedItem().name().empty());

    // A resource icon of one scale is a legacy entry; one from a file matches nothing.
    picker.showLegacyIcons()->SetValue(true);
    picker.refreshList();
    // The legacy entries must be listed before this call, since selectIcon() looks for its match
    // among the entries the picker holds.
    picker.selectIcon(gw::FindPng(std::string("icon_go.png")));
    const IconDialogItem chosen = picker.selectedItem();
    // The name is compared only if the lookup yields an image, as an empty icon could not identify
    // an entry.
    if (!gw::FindPng(std::string("icon_go.png")).isEmpty())
        EXPECT_EQ(chosen.name(), "icon_go.png");
    gw::Icon fromFile;
    ASSERT_TRUE(fromFile.loadFile(korr::testing::pathText(png("x.png"))));
    // The previous choice must not survive an icon without a match.
    picker.selectIcon(fromFile);
    EXPECT_EQ(picker.selectedItem().kind(), IconDialogItem::None);
}

TEST_F(IconDialogTest, InstallingAnIconCopiesItSelectsItAndDeleteRemovesIt)
{
    IconDialog picker(nullptr, String("Pick"), IconDialog::Small);
    picker.setUserSettings(&user);
    const fs::path source = png("gauge.png", 32);
    // The chooser starts in the documents' program folder, then in the last one.
    chooseFile(source);
    // This way in asks for the file through the chooser, which the runner answers with `source`;
    // installIconFile() below is handed the path directly.
    picker.installIcon(true);
    EXPECT_EQ(chooserTitle, "Select Custom Icon");
    EXPECT_EQ(chooserWildcard, "Scalable Icon Files *.ico;*.svg;*.png|*.ico;*.svg;*.png");
    user.setLastIconsFolder(korr::testing::pathText(dir.path()));
    picker.installIconFile(korr::testing::pathText(source), true);
    // Passing true adds ".autotheme" to the installed name. The label drops both endings, so
    // gauge.png.autotheme is shown as "gauge".
    ASSERT_TRUE(fs::is_regular_file(folder(IconDialog::Small) / "gauge.png.autotheme"));
    const IconDialogItem selected = picker.selectedItem();
    EXPECT_EQ(selected.kind(), IconDialogItem::Custom);
    EXPECT_EQ(selected.name(), "gauge.png.autotheme");
    EXPECT_EQ(selected.label(), "gauge");
    EXPECT_TRUE(picker.deleteButton()->IsEnabled());

    // Passing false keeps the plain file name, so this copy sits beside the themed one instead of
    // replacing it.
    picker.installIconFile(korr::testing::pathText(source), false);
    EXPECT_TRUE(fs::is_regular_file(folder(IconDialog::Small) / "gauge.png"));
    // Three installs leave two files, because the first two both wrote gauge.png.autotheme: 1 +
    // 322 + 2 = 325.
    EXPECT_EQ(picker.entries().count(), 1 + 322 + 2);

    // Deleting acts on the selected entry, which is the one installed last, gauge.png. The themed
    // copy stays, leaving 324 entries.
    picker.deleteIcon();
    EXPECT_FALSE(fs::exists(folder(IconDialog::Small) / "gauge.png"));
    EXPECT_EQ(picker.entries().count(), 1 + 322 + 1);
}

TEST_F(IconDialogTest, AFileThatIsNoIconIsRefusedWithItsMessages)
{
    IconDialog picker(nullptr, String("Pick"), IconDialog::Small);
    picker.setUserSettings(&user);
    const fs::path wide = dir / "wide.png";
    {
        // Only the width is large; one side over the limit is enough for a refusal, however low
        // the image is.
        wxImage image(257, 10);
        ASSERT_TRUE(image.SaveFile(korr::testing::pathText(wide), wxBITMAP_TYPE_PNG));
    }
    std::vector<std::string> messages;
    answer = [&](wxDialog& dialog) {
        // The texts have to be read while the dialog is up, so they are collected inside the
        // answer.
        messages.push_back(textsOf(dialog));
        return int(wxID_OK);
    };
    picker.installIconFile(korr::testing::pathText(wide), true);
    EXPECT_FALSE(fs::exists(folder(IconDialog::Small) / "wide.png.autotheme"));
    const std::string path = korr::testing::pathText(wide).toUtf8();
    bool tooLarge = false, failed = false;
    // Both messages are looked for in everything that was shown, so the test does not depend on
    // their order or on whether they share a box.
    for (const std::string& m : messages) {
        tooLarge |= m.find("Image is too large to use as an Icon: " + path) != std::string::npos;
        failed |= m.find("Failed to load " + path) != std::string::npos;
    }
    EXPECT_TRUE(tooLarge);
    EXPECT_TRUE(failed);
}

TEST_F(IconDialogTest, EnterInTheGridAndADoubleClickAccept)
{
    struct Case
    {
        int key;
        bool fromGrid;
        // Code 13 accepts when it comes from the grid but not from the install button, and an
        // ordinary letter does not accept even in the grid.
        bool accepts;
    } cases[] = {{13, true, true}, {370, true, true}, {13, false, false}, {'a', true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.fromGrid);
        IconDialog picker(nullptr, String("Pick"), IconDialog::Small);
        int accepted = 0;
        picker.accepted.connect(&picker, [&] { ++accepted; });
        picker.Show();
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = c.key;
        // The handler is called directly, so no real keyboard focus is involved and the event
        // object alone tells it where the key came from. The casts give both branches of the
        // condition one type.
        key.SetEventObject(c.fromGrid ? static_cast<wxWindow*>(picker.grid())
                                      : static_cast<wxWindow*>(picker.installButton()));
        picker.onCharHook(key);
        EXPECT_EQ(accepted, c.accepts ? 1 : 0);
    }
    IconDialog picker(nullptr, String("Pick"), IconDialog::Small);
    int accepted = 0;
    picker.accepted.connect(&picker, [&] { ++accepted; });
    picker.Show();
    // The first cell is the "[none]" entry, so a double click accepts that choice as well.
    picker.grid()->doubleClicked.emit(picker.grid()->model()->index(0, 0));
    EXPECT_EQ(accepted, 1);
}

TEST_F(IconDialogTest, TheGridShowsAtLeastOneColumn)
{
    // Only whole cells count: 149 / 50 gives 2 and 150 / 50 gives 3. Where none fits, as with 10 /
    // 50, the result is raised to 1, so the grid never ends up without a column.
    EXPECT_EQ(IconDialog::columnsFor(10, 50), 1);
    EXPECT_EQ(IconDialog::columnsFor(0, 50), 1);
    EXPECT_EQ(IconDialog::columnsFor(149, 50), 2);
    EXPECT_EQ(IconDialog::columnsFor(150, 50), 3);
    IconDialog picker(nullptr, String("Pick"), IconDialog::Small);
    picker.Show();
    // The grid gets its final size through events after Show(), so they are handled before its
    // width is compared with the column count.
    korr::testing::pumpEvents();
    EXPECT_GT(picker.cellSize().GetWidth(), 0);
    EXPECT_EQ(picker.columns(), IconDialog::columnsFor(picker.grid()->GetClientSize().GetWidth(),
                                                       picker.cellSize().GetWidth()));
    // Five pixels are narrower than a cell, which takes the live grid to the lower limit of one
    // column.
    picker.grid()->SetSize(wxSize(5, 200));
    korr::testing::pumpEvents();
    EXPECT_EQ(picker.columns(), 1);
}

TEST_F(IconDialogTest, OnlyTheIconColumnOfAButtonOpensThePicker)
{
    txcore::TabButtonSet set;
    set.buttons().append(txcore::TabButtonItem(
        String("/l/Fuel.qxt"),
        IconDialogItem(IconDialogItem::Legacy, String("icon_image.png"), IconDialog::Small)));
    // The dialog edits its own copy of the set, reached through dialog.set(), while `set` plays
    // the part of the frame's.
    txcore::TabButtonsDialog dialog(nullptr, set, user);
    EXPECT_EQ(dialog.GetTitle(), "Layout File Buttons");
    EXPECT_EQ(dialog.GetSize(), wxSize(600, 300));
    EXPECT_NE(dialog.FindWindow("staticLine"), nullptr);
    answer = [](wxDialog& shown) {
        // The choice is made before OK is returned, because chooseIcon() takes the picker's
        // selection once the modal run is over.
        if (auto* picker = dynamic_cast<IconDialog*>(&shown))
            picker->selectItem(
                IconDialogItem(IconDialogItem::Standard, String("turbo"), IconDialog::Small));
        return int(wxID_OK);
    };
    // Columns 1 and 2 of the only button are not its icon, and row 1 lies past the last button.
    // All three calls return false before a dialog opens, as the empty title list confirms.
    EXPECT_FALSE(dialog.chooseIcon(0, 1));
    EXPECT_FALSE(dialog.chooseIcon(0, 2));
    EXPECT_FALSE(dialog.chooseIcon(1, 0));
    EXPECT_TRUE(titles.empty());
    EXPECT_TRUE(dialog.chooseIcon(0, 0));
    EXPECT_EQ(titles, (std::vector<std::string>{"Select Tab Button Icon"}));
    EXPECT_EQ(dialog.set().buttons().at(0).iconChoice.name(), "turbo");
    // "[none]" keeps the icon.
    answer = [](wxDialog& shown) {
        if (auto* picker = dynamic_cast<IconDialog*>(&shown))
            picker->selectItem(IconDialogItem());
        return int(wxID_OK);
    };
    // True here means that the picker was accepted, not that the icon changed.
    EXPECT_TRUE(dialog.chooseIcon(0, 0));
    EXPECT_EQ(dialog.set().buttons().at(0).iconChoice.name(), "turbo");
    // The frame's set is untouched until it takes the copy.
    EXPECT_EQ(set.buttons().at(0).iconChoice.name(), "icon_image.png");
}

// Pictures of the buttons dialog beside the picker open over it, light and
// dark at 100 and 150 %.
TEST_F(IconDialogTest, PicturesOfTheButtonsDialogAndThePicker)
{
    const fs::path mine = png("mine.png", 32);
    String installed;
    // Installed before any picker is built, so that each one lists it. Passing true stores it as
    // mine.png.autotheme, the name the third button refers to.
    ASSERT_TRUE(txcore::installCustomIconFile(korr::testing::pathText(mine), installed,
                                              IconDialog::Small, true));
    for (const int theme : {0, 1})
        for (const int percent : {100, 150}) {
            SCOPED_TRACE(testing::Message() << theme << " " << percent);
            // Theme and scale are set before the windows are created, so that they are built and
            // laid out under them.
            korr::testing::ThemeScope look(theme);
            korr::testing::DisplayScale scale(percent);
            txcore::TabButtonSet set;
            set.buttons().append(txcore::TabButtonItem(
                String("/home/user/Layouts/Boost Control.qxt"),
                IconDialogItem(IconDialogItem::Standard, String("turbo"), IconDialog::Small)));
            set.buttons().append(txcore::TabButtonItem(
                String("/home/user/Layouts/Fuel.ECU1.V1r05.qxt"),
                IconDialogItem(IconDialogItem::Legacy, String("icon_go.png"), IconDialog::Small)));
            set.buttons().append(txcore::TabButtonItem(String("/home/user/Layouts/Mine.qxt"),
                                                       IconDialogItem(IconDialogItem::Custom,
                                                                      String("mine.png.autotheme"),
                                                                      IconDialog::Small)));
            // Both dialogs live on the heap because Destroy() deletes them itself; the picker is a
            // child of the buttons dialog.
            auto* buttons = new txcore::TabButtonsDialog(nullptr, set, user);
            buttons->Show();
            auto* picker =
                new IconDialog(buttons, String("Select Tab Button Icon"), IconDialog::Small);
            picker->selectItem(set.buttons().at(0).iconChoice);
            picker->Show();
            korr::testing::settle();
            wxBitmap left, right;
            gw::renderWindowToBitmap(buttons, left);
            gw::renderWindowToBitmap(picker, right);
            const wxImage a = left.ConvertToImage();
            const wxImage b = right.ConvertToImage();
            // Wide enough for both pictures and as high as the higher one. The grey filled in next
            // shows where the lower one ends.
            wxImage both(a.GetWidth() + b.GetWidth(), std::max(a.GetHeight(), b.GetHeight()));
            both.SetRGB(wxRect(both.GetSize()), 128, 128, 128);
            both.Paste(a, 0, 0);
            both.Paste(b, a.GetWidth(), 0);
            // Theme and scale are both part of the name, so the four rounds write four files; the
            // last is tab-buttons-and-icon-picker-dark-150.png.
            const std::string name = std::string("tab-buttons-and-icon-picker-") +
                                     (theme ? "dark" : "light") + "-" + std::to_string(percent) +
                                     ".png";
            EXPECT_TRUE(
                both.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG));
            // The child goes before its parent. Deletion is deferred, so settling comes last in
            // the round, while its theme and scale still hold.
            picker->Destroy();
            buttons->Destroy();
            korr::testing::settle();
        }
}

} // namespace
