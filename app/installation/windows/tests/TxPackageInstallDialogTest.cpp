// "Install Package" over a fake host: the options a package shows, where each
// part goes, the conflicts put to the user, the tab buttons rewritten, the
// firmware request, Cancel between files, a backup restored all or nothing.
#include "app/installation/windows/TxPackageInstallDialog.h"

#include "ecu/definition/Vdf.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/StandardItemGrid.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/IconLabel.h"
#include "gui/windows/AppMessageBox.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace txcore {
namespace {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;
using korr::testing::pathText;
using Row = TxPackageInstallDialog::Row;

// A package with any entries.
class RawPackage : public Package
{
public:
    void build(const fs::path& path,
               const std::vector<std::pair<std::string, std::string>>& entries)
    {
        beginArchive(pathText(path));
        for (const auto& [name, bytes] : entries)
            addText(bytes, String::fromUtf8(name), String(L"failed"));
        writeContents();
        finishArchive();
    }
};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Tab-buttons files are lines of layout references here.
class FakeHost : public IPackageInstallHost
{
public:
    explicit FakeHost(const fs::path& root) : root(root) {}

    String userFolder() const override { return pathText(root / "user"); }
    String definitionStoreFolder() const override { return pathText(root / "store"); }
    String temporaryFolder() const override { return pathText(root / "temp"); }
    std::string packageKey() const override { return {}; }
    String tabLayoutFolder() override { return pathText(root / "layouts"); }
    bool registerDefinition(const String& path) override
    {
        registered.push_back(path);
        return true;
    }
    bool canApplyColourScheme() const override { return colourScheme; }
    bool applyColourScheme(const String& path) override
    {
        colours.push_back(path);
        return true;
    }
    bool readTabButtons(const String& path, std::vector<PackageTabButton>& buttons) override
    {
        std::istringstream in(readAll(fs::path(path.toUtf8())));
        for (std::string line; std::getline(in, line);)
            buttons.push_back({String::fromUtf8(line), String()});
        return true;
    }
    bool writeTabButtons(const String&, const std::vector<String>& layouts,
                         const String& target) override
    {
        std::string text;
        for (const String& layout : layouts)
            text += layout.toUtf8() + "\n";
        korr::testing::writeFile(fs::path(target.toUtf8()), text);
        return true;
    }
    void reloadTabLayout() override { ++reloads; }
    bool prepareRestore() override
    {
        ++restorePrompts;
        return allowRestore;
    }
    void finishRestore() override { ++restoresFinished; }
    bool firmwareUpdateAvailable() const override { return firmware; }
    bool firmwareUpdateRunning() const override { return firmwareRunning; }
    void startFirmwareUpdate(const FirmwareUpdateRequest& request) override
    {
        started.push_back(request);
    }
    RestoreFileOperations& restoreOperations() override
    {
        return ops ? *ops : diskFileOperations();
    }

    fs::path root;
    std::vector<String> registered, colours;
    int reloads = 0, restorePrompts = 0, restoresFinished = 0;
    bool allowRestore = true;
    bool firmware = true;
    bool firmwareRunning = false;
    bool colourScheme = true;
    std::vector<FirmwareUpdateRequest> started;
    RestoreFileOperations* ops = nullptr;
};

// The disk's operations, with the n-th rename failing.
class FailingRename : public RestoreFileOperations
{
public:
    explicit FailingRename(int failAt) : failAt(failAt) {}
    bool createFolders(const String& p) override { return disk.createFolders(p); }
    bool writeFile(const String& p, std::string_view b) override { return disk.writeFile(p, b); }
    bool rename(const String& from, const String& to) override
    {
        return ++renames != failAt && disk.rename(from, to);
    }
    bool removeFolder(const String& p) override { return disk.removeFolder(p); }
    bool removeTree(const String& p) override { return disk.removeTree(p); }
    Kind kind(const String& p) override { return disk.kind(p); }
    bool flush(const String& f) override { return disk.flush(f); }

    RestoreFileOperations& disk = diskFileOperations();
    int failAt;
    int renames = 0;
};

class TxPackageInstallDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(700, 600));
        owner->Show();
    }
    void TearDown() override
    {
        if (dialog)
            dialog->Destroy();
        owner->Destroy();
        korr::testing::pumpEvents();
    }
    TxPackageInstallDialog* open(const std::vector<std::pair<std::string, std::string>>& entries,
                                 const std::function<void(RawPackage&)>& more = {},
                                 vellora::Vdf* definition = nullptr)
    {
        RawPackage raw;
        if (more)
            more(raw);
        raw.build(dir / "p.txpkg", entries);
        auto package = std::make_unique<TxPackage>();
        package->open(pathText(dir / "p.txpkg"));
        dialog = new TxPackageInstallDialog(owner, std::move(package), definition, host);
        dialog->setConflictQuestion(
            [this](wxWindow*, const FileConflict& conflict, int remaining, bool& forAll) {
                asked.push_back({conflict.name, remaining});
                forAll = answerForAll;
                return answer;
            });
        return dialog;
    }
    std::vector<Row> rows(std::initializer_list<std::pair<int, const wchar_t*>> list)
    {
        std::vector<Row> out;
        for (const auto& [code, name] : list)
            out.push_back({code, String(name)});
        return out;
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    FakeHost host{dir.path()};
    wxFrame* owner = nullptr;
    TxPackageInstallDialog* dialog = nullptr;
    ConflictAnswer answer = ConflictAnswer::Ignore;
    bool answerForAll = false;
    std::vector<std::pair<String, int>> asked;
};

TEST_F(TxPackageInstallDialogTest, ShowsTheOptionsOfWhatThePackageCarries)
{
    open({{"fin\\a.fin", "A"},
          {"vdf\\d.vdf", "D"},
          {"conv\\t.cvt", "T"},
          {"tab_buttons\\set\\b.qtb", ""},
          {"qcm\\c.qcm", "C"}});
    EXPECT_EQ(dialog->GetTitle(), "Install Package");
    EXPECT_EQ(dialog->information(), nullptr);
    ASSERT_NE(dialog->upgradeFirmware(), nullptr);
    EXPECT_TRUE(dialog->upgradeFirmware()->GetValue());
    // Definitions and templates always come with the firmware.
    for (gw::CheckBox* box : {dialog->installDefinitions(), dialog->installTemplates()}) {
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->GetValue());
        EXPECT_FALSE(box->IsEnabled());
    }
    EXPECT_EQ(dialog->installDefaultTabs(), nullptr);
    ASSERT_NE(dialog->installTabButtons(), nullptr);
    EXPECT_EQ(dialog->tabsFolder()->path(), pathText(dir / "layouts"));
    ASSERT_NE(dialog->installColours(), nullptr);
    // No definition in the session: nothing to convert tabs for.
    EXPECT_EQ(dialog->convertTabs(), nullptr);
    EXPECT_TRUE(dialog->promptOverwrites()->GetValue());
    EXPECT_FALSE(dialog->detailsShown());
}

TEST_F(TxPackageInstallDialogTest, ABackupShowsOnlyItsTextAndAsksToSaveTheCalibrationFirst)
{
    korr::testing::writeFile(dir / "user" / "settings.xml", "old");
    open({{"user_files\\settings.xml", "new"}});
    ASSERT_NE(dialog->information(), nullptr);
    EXPECT_EQ(dialog->upgradeFirmware(), nullptr);
    EXPECT_EQ(dialog->promptOverwrites(), nullptr);
    EXPECT_EQ(dialog->installDefinitions(), nullptr);

    host.allowRestore = false;
    dialog->startInstall();
    EXPECT_EQ(host.restorePrompts, 1);
    EXPECT_FALSE(dialog->finished());
    EXPECT_EQ(readAll(dir / "user" / "settings.xml"), "old");
}

TEST_F(TxPackageInstallDialogTest, InstallsEachPartWhereItBelongsAndReportsEveryFile)
{
    korr::testing::writeFile(dir / "store" / "old.vdf", "installed");
    open({{"vdf\\d.vdf", "D"},
          {"vdf_install\\old.vdf", "replacement"},
          {"qcm\\c.qcm", "C"},
          {"conv\\t.cvt", "T"},
          {"icons\\i.png", "I"},
          {"default_tabs\\default.qxt", "L"},
          {"vdf\\..\\escape.vdf", "X"}});
    dialog->startInstall();
    EXPECT_TRUE(dialog->detailsShown());
    EXPECT_EQ(dialog->GetTitle(), "Package Install Complete");
    EXPECT_EQ(dialog->installButton()->GetLabel(), "&Ok");
    EXPECT_TRUE(dialog->installButton()->IsEnabled());
    EXPECT_FALSE(dialog->cancelButton()->IsEnabled());

    EXPECT_EQ(readAll(dir / "store" / "d.vdf"), "D");
    EXPECT_EQ(readAll(dir / "store" / "old.vdf"), "replacement");
    EXPECT_FALSE(fs::exists(dir / "store" / "old.vdf.tmp"));
    EXPECT_EQ(host.registered, std::vector<String>{pathText(dir / "store" / "old.vdf")});
    EXPECT_EQ(host.colours, std::vector<String>{pathText(dir / "temp" / "c.qcm")});
    EXPECT_EQ(readAll(dir / "user" / "conversion templates" / "t.cvt"), "T");
    EXPECT_EQ(readAll(dir / "user" / "custom_icons" / "i.png"), "I");
    EXPECT_EQ(readAll(dir / "user" / "templates" / "default.qxt"), "L");
    EXPECT_EQ(host.reloads, 1);
    // The entry that would leave its folder fails as a row; nothing is
    // written beside the store.
    EXPECT_FALSE(fs::exists(dir / "escape.vdf"));
    const int unsafe = int(Package::UnsafeName);
    EXPECT_EQ(dialog->rows(), rows({{0, L"d.vdf"},
                                    {unsafe, L"..\\escape.vdf"},
                                    {0, L"old.vdf"},
                                    {0, L"c.qcm"},
                                    {0, L"t.cvt"},
                                    {0, L"i.png"},
                                    {0, L"default.qxt"},
                                    {unsafe, L"Completed"}}));
    EXPECT_EQ(dialog->details()->rowCount(), 8);
}

TEST_F(TxPackageInstallDialogTest, TabsConvertToTheSessionsDefinitionWhenItDiffers)
{
    vellora::Vdf vdf;
    vellora::EcuIdentity identity;
    identity.setString("Name", "X ");
    identity.setString("Version", "1");
    vdf.setIdentity(identity);
    open({{"name", "OTHER"},
          {"version", "2"},
          {"default_tabs\\base.ABCDEFGHIJKLMN.qxt", "L"},
          {"tab_buttons\\set\\b.qtb", ""}},
         {}, &vdf);
    ASSERT_NE(dialog->convertTabs(), nullptr);
    EXPECT_EQ(dialog->convertTabs()->GetLabel(), "Convert tabs to X.1");
    EXPECT_FALSE(dialog->convertTabs()->GetValue());
    dialog->convertTabs()->SetValue(true);
    dialog->startInstall();
    EXPECT_EQ(readAll(dir / "user" / "templates" / "base.X .1.qxt"), "L");
    EXPECT_TRUE(fs::exists(dir / "user" / "tab_buttons" / "b.X.1.qtb"));
}

TEST_F(TxPackageInstallDialogTest, AnUnusableTabsFolderIsAWarningAndTheOptionsStay)
{
    korr::testing::writeFile(dir / "a file", "");
    const struct
    {
        String folder;
        const wchar_t* message;
    } cases[] = {
        {String(), L"You must select a folder to store the tabs in."},
        {pathText(dir / "a file" / "tabs"),
         L"Could not create selected folder to store the tabs in."},
    };
    open({{"tab_buttons\\set\\b.qtb", ""}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toUtf8());
        dialog->tabsFolder()->setValue(c.folder);
        const gw::SilentModeScope silent;
        dialog->startInstall();
        EXPECT_EQ(korr::lastMessage(), String(c.message));
        EXPECT_FALSE(dialog->detailsShown());
        EXPECT_EQ(dialog->GetTitle(), "Install Package");
        EXPECT_TRUE(dialog->rows().empty());
    }
}

TEST_F(TxPackageInstallDialogTest, TheCloseBoxIsRefused)
{
    open({{"conv\\t.cvt", "T"}});
    dialog->Show();
    EXPECT_FALSE(dialog->Close());
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->cancelled());
}

TEST_F(TxPackageInstallDialogTest, DontCopyForAllLeavesEveryConflictUntouchedAndUnreported)
{
    for (const char* name : {"a.cvt", "b.cvt", "c.cvt"})
        korr::testing::writeFile(dir / "user" / "conversion templates" / name, "mine");
    open({{"conv\\a.cvt", "new"}, {"conv\\b.cvt", "new"}, {"conv\\c.cvt", "new"}});
    answer = ConflictAnswer::Ignore;
    answerForAll = true;
    dialog->startInstall();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(String(L"a.cvt"), 2));
    for (const char* name : {"a.cvt", "b.cvt", "c.cvt"})
        EXPECT_EQ(readAll(dir / "user" / "conversion templates" / name), "mine");
    EXPECT_EQ(dialog->rows(), rows({{0, L"Completed"}}));
}

TEST_F(TxPackageInstallDialogTest, KeepBothRenamesAndTheTabButtonsFollowTheirLayouts)
{
    const fs::path layouts = dir / "layouts";
    korr::testing::writeFile(layouts / "set" / "a.qxt", "mine");
    korr::testing::writeFile(layouts / "set" / "a (1).qxt", "mine too");
    open({{"tab_buttons\\set\\a.qxt", "theirs"},
          {"tab_buttons\\set\\buttons.qtb", "set\\a.qxt\nset\\missing.qxt\n"}});
    answer = ConflictAnswer::New;
    dialog->startInstall();
    EXPECT_EQ(readAll(layouts / "set" / "a.qxt"), "mine");
    EXPECT_EQ(readAll(layouts / "set" / "a (2).qxt"), "theirs");
    // The layout the package did not carry becomes "error".
    EXPECT_EQ(readAll(dir / "user" / "tab_buttons" / "buttons.qtb"),
              pathText(layouts / "set" / "a (2).qxt").toUtf8() + "\nerror\n");
    EXPECT_EQ(host.reloads, 1);
    EXPECT_EQ(dialog->rows(),
              rows({{0, L"set\\buttons.qtb"}, {0, L"set\\a.qxt"}, {0, L"Completed"}}));
}

TEST_F(TxPackageInstallDialogTest, TheFirmwareRequestTakesTheLaterFinAndConvertsWithoutCalibration)
{
    open({{"fin\\first.fin", "1"}, {"fin\\second.FIN", "2"}, {"fin\\other.bin", "B"}},
         [](RawPackage& raw) { raw.addPassword(L"secret"); });
    dialog->startInstall();
    ASSERT_EQ(host.started.size(), 1u);
    const FirmwareUpdateRequest& request = host.started.front();
    EXPECT_EQ(request.firstFirmware, pathText(dir / "temp" / "second.FIN"));
    EXPECT_EQ(request.secondFirmware, pathText(dir / "temp" / "other.bin"));
    EXPECT_TRUE(request.calibration.empty());
    EXPECT_TRUE(request.convert);
    EXPECT_FALSE(request.erase);
    EXPECT_EQ(request.passwords, std::vector<std::string>{"secret"});
    EXPECT_TRUE(dialog->finished());
}

TEST_F(TxPackageInstallDialogTest, WithoutAFirmwareUpdateNoUpgradeIsOfferedAndTheRestInstalls)
{
    host.firmware = false;
    open({{"fin\\a.fin", "1"}, {"cal\\c.cal", "C"}, {"vdf\\d.vdf", "D"}, {"conv\\t.cvt", "T"}});
    EXPECT_EQ(dialog->upgradeFirmware(), nullptr);
    // Nothing ties the definitions and templates to a firmware update.
    for (gw::CheckBox* box : {dialog->installDefinitions(), dialog->installTemplates()}) {
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->GetValue());
        EXPECT_TRUE(box->IsEnabled());
    }
    dialog->startInstall();
    EXPECT_TRUE(host.started.empty());
    EXPECT_FALSE(fs::exists(dir / "temp" / "a.fin"));
    EXPECT_FALSE(fs::exists(dir / "temp" / "c.cal"));
    EXPECT_EQ(readAll(dir / "store" / "d.vdf"), "D");
    EXPECT_EQ(dialog->rows(), rows({{0, L"d.vdf"}, {0, L"t.cvt"}, {0, L"Completed"}}));
    EXPECT_TRUE(dialog->finished());
}

TEST_F(TxPackageInstallDialogTest, AFirmwareUpdateRunningAlreadyIsAWarningAndNothingStarts)
{
    host.firmwareRunning = true;
    open({{"fin\\a.fin", "1"}, {"vdf\\d.vdf", "D"}});
    const gw::SilentModeScope silent;
    dialog->startInstall();
    EXPECT_EQ(korr::lastMessage(), String(L"Firmware Programming already in progress."));
    EXPECT_FALSE(dialog->detailsShown());
    EXPECT_TRUE(dialog->rows().empty());
    EXPECT_FALSE(fs::exists(dir / "store" / "d.vdf"));

    // Without the firmware the rest installs.
    dialog->upgradeFirmware()->SetValue(false);
    dialog->startInstall();
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(dialog->rows(), rows({{0, L"d.vdf"}, {0, L"Completed"}}));
}

TEST_F(TxPackageInstallDialogTest, ColourSettingsAreOfferedOnlyWhenTheHostKeepsAScheme)
{
    for (const bool scheme : {true, false}) {
        SCOPED_TRACE(scheme);
        host.colourScheme = scheme;
        host.colours.clear();
        if (dialog)
            dialog->Destroy();
        open({{"qcm\\c.qcm", "C"}, {"conv\\t.cvt", "T"}});
        ASSERT_NE(dialog->installColours(), nullptr);
        EXPECT_EQ(dialog->installColours()->IsEnabled(), scheme);
        EXPECT_EQ(dialog->installColours()->GetValue(), scheme);
        dialog->startInstall();
        EXPECT_EQ(host.colours.size(), scheme ? 1u : 0u);
        EXPECT_EQ(fs::exists(dir / "temp" / "c.qcm"), scheme);
        EXPECT_EQ(dialog->rows().back(), (Row{0, String(L"Completed")}));
        fs::remove_all(dir / "user");
        fs::remove_all(dir / "temp");
    }
}

TEST_F(TxPackageInstallDialogTest, CancelStopsAfterTheCurrentFileWithoutAFirmwareUpdate)
{
    open({{"fin\\a.fin", "1"}, {"fin\\b.fin", "2"}, {"fin\\c.fin", "3"}});
    dialog->CallAfter([this] {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(dialog->cancelButton());
        dialog->cancelButton()->ProcessWindowEvent(click);
    });
    dialog->startInstall();
    EXPECT_TRUE(dialog->cancelled());
    EXPECT_EQ(dialog->rows(), rows({{0, L"a.fin"}}));
    EXPECT_FALSE(fs::exists(dir / "temp" / "b.fin"));
    EXPECT_TRUE(host.started.empty());
    EXPECT_FALSE(dialog->finished());
}

TEST_F(TxPackageInstallDialogTest, ARestoreFailingAMoveKeepsTheOldFiles)
{
    korr::testing::writeFile(dir / "user" / "a.txt", "old a");
    korr::testing::writeFile(dir / "user" / "b.txt", "old b");
    open({{"user_files\\a.txt", "new a"},
          {"user_files\\b.txt", "new b"},
          {"common_vdf\\x.vdf", "X"}});
    for (int failAt = 1; failAt <= 4; ++failAt) {
        SCOPED_TRACE(failAt);
        FailingRename ops(failAt);
        host.ops = &ops;
        auto package = std::make_unique<TxPackage>();
        package->open(pathText(dir / "p.txpkg"));
        auto* again = new TxPackageInstallDialog(owner, std::move(package), nullptr, host);
        again->startInstall();
        EXPECT_EQ(readAll(dir / "user" / "a.txt"), "old a");
        EXPECT_EQ(readAll(dir / "user" / "b.txt"), "old b");
        EXPECT_FALSE(fs::exists(dir / "store" / "x.vdf"));
        ASSERT_FALSE(again->rows().empty());
        EXPECT_EQ(again->rows().back(), (Row{1, String(L"Completed")}));
        again->Destroy();
    }
    EXPECT_EQ(host.restoresFinished, 0);

    host.ops = nullptr;
    dialog->startInstall();
    EXPECT_EQ(readAll(dir / "user" / "a.txt"), "new a");
    EXPECT_EQ(readAll(dir / "store" / "x.vdf"), "X");
    EXPECT_EQ(host.restoresFinished, 1);
    EXPECT_EQ(dialog->rows().back(), (Row{0, String(L"Completed")}));
}

TEST_F(TxPackageInstallDialogTest, ItsTextsAreTranslated)
{
    const korr::TranslationDelegateHook::Scope brackets(
        [](const String& text) { return String("[") + text + "]"; });
    open({{"conv\\t.cvt", "T"}});
    EXPECT_EQ(dialog->GetTitle(), "[Install Package]");
    EXPECT_EQ(dialog->installTemplates()->GetLabel(), "[Install Conversion Templates]");
    dialog->startInstall();
    EXPECT_EQ(dialog->GetTitle(), "[Package Install Complete]");
    EXPECT_EQ(dialog->rows(), rows({{0, L"t.cvt"}, {0, L"[Completed]"}}));

    korr::testing::writeFile(dir / "bogus.txpkg", "no zip");
    const gw::SilentModeScope silent;
    EXPECT_EQ(installPackage(owner, pathText(dir / "bogus.txpkg"), nullptr, host), wxID_NONE);
    EXPECT_EQ(korr::lastMessage(),
              String(L"[Couldn't open package: ]") + pathText(dir / "bogus.txpkg"));
}

TEST_F(TxPackageInstallDialogTest, AnUnreadableFileIsAnErrorAndNoDialog)
{
    korr::testing::writeFile(dir / "bogus.txpkg", "no zip");
    const gw::SilentModeScope silent;
    EXPECT_EQ(installPackage(owner, pathText(dir / "bogus.txpkg"), nullptr, host), wxID_NONE);
    EXPECT_EQ(korr::lastMessage(),
              String(L"Couldn't open package: ") + pathText(dir / "bogus.txpkg"));
}

} // namespace
} // namespace txcore
