// Package installation on a real main frame connected to the in-process
// simulator: a package made by "Create Package" installs through File >
// Install Package into a fresh user folder; a backup whose restore fails
// moving a file in leaves the user's files as they were, and restores them
// once nothing fails; pictures of the install details in both themes at
// 100 % and 150 %.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FramePackageHost.h"
#include "app/frame/FramePackageInstallHost.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/installation/Package.h"
#include "app/installation/TxPackage.h"
#include "app/installation/windows/TxPackageDialog.h"
#include "app/installation/windows/TxPackageInstallDialog.h"
#include "app/session/Session.h"
#include "app/settings/windows/UserSettingsWindows.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>

namespace mainframepackageinstalltest {

namespace fs = std::filesystem;
using korr::String;
using korr::testing::pathText;
using Row = txcore::TxPackageInstallDialog::Row;

// The disk's operations with the n-th rename failing.
class FailingRename : public txcore::RestoreFileOperations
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

    txcore::RestoreFileOperations& disk = txcore::diskFileOperations();
    int failAt;
    int renames = 0;
};

class MainFramePackageInstallTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        txcore::registerPackageDialogs();
        txcore::registerPackageInstall();
        SimulatedFrameTest::SetUp();
    }
    void TearDown() override
    {
        txcore::FramePackageInstallHost::setRestoreOperations(nullptr);
        SimulatedFrameTest::TearDown();
        txcore::AppMainFrame::registerDialog(txcore::cmd::createPackage, nullptr);
        txcore::AppMainFrame::registerDialog(txcore::cmd::createBackupPackage, nullptr);
        txcore::AppMainFrame::registerPackageInstaller(nullptr);
    }
    void sendFileCommand(const char* command)
    {
        wxMenuBar* bar = frame->GetMenuBar();
        const int file = bar ? bar->FindMenu("File") : wxNOT_FOUND;
        ASSERT_NE(file, wxNOT_FOUND);
        bar->GetMenu(size_t(file))->SendEvent(frame->actions()->find(command)->id());
        korr::testing::pumpEvents();
    }
    // A package of the session's definition and tab layout, made by the
    // frame's "Create Package".
    fs::path makePackage(bool withColours = false)
    {
        const fs::path made = dir / "made.txpkg";
        runner.emplace([&](wxDialog& dialog) {
            if (auto* create = dynamic_cast<txcore::TxPackageDialog*>(&dialog)) {
                if (withColours) {
                    EXPECT_TRUE(create->currentColourScheme()->IsEnabled());
                    create->currentColourScheme()->SetValue(true);
                }
                create->currentTabs()->SetValue(true);
                create->includeCurrentDefinition()->SetValue(true);
                txcore::TxPackage package(nullptr);
                EXPECT_TRUE(create->fillPackage(package));
                package.save(pathText(made));
            }
            return int(wxID_CANCEL);
        });
        sendFileCommand("actions/createPackage");
        return made;
    }
    // Installs the package through File > Install Package: the file chosen,
    // "&Install" pressed; the rows the dialog listed.
    std::vector<Row> installThroughMenu(const fs::path& package)
    {
        std::vector<Row> rows;
        std::vector<std::string> titles;
        runner.emplace([&](wxDialog& dialog) {
            if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
                titles.push_back(files->GetMessage().utf8_string());
                files->SetDirectory(pathText(package.parent_path()));
                files->SetPath(pathText(package));
                // The GTK chooser selects the file once its folder is read.
                for (int i = 0; i < 200 && files->GetPath().empty(); ++i)
                    korr::testing::settle(10);
                return int(wxID_OK);
            }
            titles.push_back(dialog.GetTitle().utf8_string());
            if (auto* install = dynamic_cast<txcore::TxPackageInstallDialog*>(&dialog)) {
                install->startInstall();
                rows = install->rows();
                return int(wxID_OK);
            }
            return int(wxID_OK);
        });
        sendFileCommand("actions/installPackage");
        EXPECT_EQ(titles, (std::vector<std::string>{"Install Package File", "Install Package"}));
        return rows;
    }
    String tabsEntry() const
    {
        const vellora::EcuIdentity identity = frame->session()->vdf()->identity();
        return String(L"default.") + String::fromUtf8(identity.name()) + L"." +
               String::fromUtf8(identity.version()) + L".qxt";
    }
};

TEST_F(MainFramePackageInstallTest, AMadePackageInstallsIntoAFreshUserFolder)
{
    ASSERT_TRUE(connectByToolBar());
    const fs::path made = makePackage();
    ASSERT_TRUE(fs::exists(made));
    const fs::path fresh = dir / "fresh";
    fs::create_directories(fresh);
    const korr::RoamingDataOverrideScope user(pathText(fresh));
    const fs::path userFolder(korr::userDataFolder().toStdWString());
    ASSERT_TRUE(fs::is_empty(userFolder));

    const std::vector<Row> rows = installThroughMenu(made);
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows)
        EXPECT_EQ(row.code, 0) << row.name.toUtf8();
    EXPECT_EQ(rows.back(), (Row{0, String(L"Completed")}));
    txcore::Package package;
    package.open(pathText(made));
    const fs::path tabs = userFolder / "templates" / tabsEntry().toStdWString();
    ASSERT_TRUE(fs::exists(tabs)) << tabs;
    EXPECT_EQ(korr::testing::readFile(tabs),
              package.readBytes(String(L"default_tabs\\") + tabsEntry()));
}

// With the colour tables of the running program, a package carries the
// user's colour scheme and installing it brings the colours back.
class MainFramePackageColoursTest : public MainFramePackageInstallTest
{
protected:
    korr::UserSettingsWindows windows;
};

TEST_F(MainFramePackageColoursTest, APackageCarriesTheColourSchemeAndInstallsIt)
{
    ASSERT_TRUE(connectByToolBar());
    korr::ColourSettings& colours = korr::colourSettings(user);
    colours.find(L"GaugeText")->setColour(korr::RgbaColour{1, 2, 3, 255});
    const fs::path made = makePackage(true);
    ASSERT_TRUE(fs::exists(made));
    txcore::Package package;
    package.open(pathText(made));
    EXPECT_TRUE(package.hasColourSchemes());

    colours.resetToDefaults();
    const fs::path fresh = dir / "fresh";
    fs::create_directories(fresh);
    const korr::RoamingDataOverrideScope roaming(pathText(fresh));
    bool offered = false;
    runner.emplace([&](wxDialog& dialog) {
        if (auto* install = dynamic_cast<txcore::TxPackageInstallDialog*>(&dialog)) {
            offered = install->installColours() && install->installColours()->IsEnabled() &&
                      install->installColours()->GetValue();
            install->startInstall();
            for (const Row& row : install->rows())
                EXPECT_EQ(row.code, 0) << row.name.toUtf8();
        }
        return int(wxID_OK);
    });
    frame->openFiles({pathText(made)});
    korr::testing::pumpEvents();
    EXPECT_TRUE(offered);
    EXPECT_EQ(colours.find(L"GaugeText")->colour(), (korr::RgbaColour{1, 2, 3, 255}));
}

TEST_F(MainFramePackageInstallTest, ADroppedPackageInstallsFromACopy)
{
    ASSERT_TRUE(connectByToolBar());
    const fs::path made = makePackage();
    const std::string before = korr::testing::readFile(made);
    const fs::path fresh = dir / "fresh";
    fs::create_directories(fresh);
    const korr::RoamingDataOverrideScope user(pathText(fresh));
    const fs::path userFolder(korr::userDataFolder().toStdWString());
    String opened;
    runner.emplace([&](wxDialog& dialog) {
        if (auto* install = dynamic_cast<txcore::TxPackageInstallDialog*>(&dialog)) {
            opened = install->package().path();
            install->startInstall();
        }
        return int(wxID_OK);
    });
    frame->openFiles({pathText(made)});
    korr::testing::pumpEvents();
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(opened, pathText(made));
    // The copy goes after the installation; the dropped file stays as it was.
    EXPECT_FALSE(fs::exists(fs::path(opened.toStdWString())));
    EXPECT_EQ(korr::testing::readFile(made), before);
    EXPECT_TRUE(fs::exists(userFolder / "templates" / tabsEntry().toStdWString()));
}

TEST_F(MainFramePackageInstallTest, ARestoreFailingAMoveKeepsTheOldFiles)
{
    ASSERT_TRUE(connectByToolBar());
    const fs::path fresh = dir / "fresh";
    fs::create_directories(fresh);
    const korr::RoamingDataOverrideScope user(pathText(fresh));
    const fs::path userFolder(korr::userDataFolder().toStdWString());
    korr::testing::writeFile(userFolder / "notes" / "a.txt", "backed up a");
    korr::testing::writeFile(userFolder / "b.txt", "backed up b");
    const fs::path backup = dir / "backup.txpkg";
    {
        txcore::FramePackageHost host(*frame, frame->userSettings());
        txcore::TxPackage package(&host);
        ASSERT_TRUE(package.createBackup(pathText(backup), false));
    }
    korr::testing::writeFile(userFolder / "notes" / "a.txt", "current a");
    korr::testing::writeFile(userFolder / "b.txt", "current b");

    FailingRename failing(2);
    txcore::FramePackageInstallHost::setRestoreOperations(&failing);
    std::vector<Row> rows = installThroughMenu(backup);
    EXPECT_GE(failing.renames, 2);
    EXPECT_EQ(korr::testing::readFile(userFolder / "notes" / "a.txt"), "current a");
    EXPECT_EQ(korr::testing::readFile(userFolder / "b.txt"), "current b");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), (Row{1, String(L"Completed")}));
    for (const fs::directory_entry& entry : fs::directory_iterator(fresh))
        EXPECT_EQ(entry.path().filename().string().find(".staging"), std::string::npos)
            << entry.path();

    txcore::FramePackageInstallHost::setRestoreOperations(nullptr);
    rows = installThroughMenu(backup);
    EXPECT_EQ(korr::testing::readFile(userFolder / "notes" / "a.txt"), "backed up a");
    EXPECT_EQ(korr::testing::readFile(userFolder / "b.txt"), "backed up b");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), (Row{0, String(L"Completed")}));
}

TEST_F(MainFramePackageInstallTest, ARestoredStoreIsTheListTheFrameSees)
{
    const fs::path fresh = dir / "fresh";
    fs::create_directories(fresh);
    const korr::RoamingDataOverrideScope user(pathText(fresh));
    korr::testing::writeFile(fs::path(korr::userDataFolder().toStdWString()) / "a.txt", "a");
    const fs::path backup = dir / "backup.txpkg";
    {
        txcore::FramePackageHost host(*frame, frame->userSettings());
        txcore::TxPackage package(&host);
        ASSERT_TRUE(package.createBackup(pathText(backup), true));
    }
    ASSERT_EQ(store->installations().size(), 1u);
    // A definition installed after the backup was made.
    vellora::Vdf later;
    later.setName(String(L"LATER"));
    const vellora::EcuIdentity laterIdentity = vellora::EcuIdentity::legacy(L"LATER", L"1.0");
    later.setIdentity(laterIdentity);
    vellora::saveVdfFile(later, pathText(dir / "later.vdf"), 35);
    (void)vellora::installEcuFromPath(*store, pathText(dir / "later.vdf"));
    ASSERT_TRUE(store->isInstalled({laterIdentity}));

    const std::vector<Row> rows = installThroughMenu(backup);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), (Row{0, String(L"Completed")}));
    // The store took the list the backup carried.
    EXPECT_EQ(store->installations().size(), 1u);
    EXPECT_FALSE(store->isInstalled({laterIdentity}));
}

TEST_F(MainFramePackageInstallTest, InstallDetailsPictures)
{
    ASSERT_TRUE(connectByToolBar());
    const fs::path made = makePackage();
    const fs::path fresh = dir / "fresh";
    fs::create_directories(fresh);
    const korr::RoamingDataOverrideScope user(pathText(fresh));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    runner.emplace([](wxDialog&) { return int(wxID_OK); });
    for (const int theme : {0, 1})
        for (const int scale : {100, 150}) {
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(scale);
            txcore::FramePackageInstallHost host(*frame);
            auto package = std::make_unique<txcore::TxPackage>(nullptr, host.packageKey());
            package->open(pathText(made));
            auto* dialog = new txcore::TxPackageInstallDialog(frame, std::move(package),
                                                              frame->session()->vdf(), host);
            dialog->Show();
            dialog->startInstall();
            EXPECT_TRUE(dialog->finished());
            // The tab layout reloaded after the install may bring the frame
            // to the front.
            korr::testing::settle(100);
            dialog->Raise();
            dialog->Layout();
            dialog->Update();
            korr::testing::settle(400);
            korr::gui::wx::captureScreen(dialog->GetScreenRect())
                .SaveFile(korr::testing::screenshotPath(std::string("install-package-details-") +
                                                        (theme ? "dark-" : "light-") +
                                                        std::to_string(scale) + ".png")
                              .string(),
                          wxBITMAP_TYPE_PNG);
            dialog->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace mainframepackageinstalltest
