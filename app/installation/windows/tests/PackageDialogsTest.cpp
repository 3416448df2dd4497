// "Create Package" and "Create Backup Package" driven through their real
// controls: the enabling rule, a package made in the dialog and read back, a
// target that cannot be written, a cancelled save, a failed firmware check
// in an automated run, backups with and without definitions and with a file
// that cannot be read; pictures of "Create Package" in both themes at 100 %
// and 150 %.
#include "app/installation/windows/TxBackupPackageDialog.h"
#include "app/installation/windows/TxPackageDialog.h"

#include "app/installation/Package.h"
#include "app/installation/testsupport/FakePackageHost.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/compression/Compression.h"
#include "core/foundation/paths/Paths.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/FileSelectionList.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <sys/stat.h>

namespace txcore {
namespace {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;
using korr::testing::pathText;

vellora::EcuIdentity ecu(const std::string& name, const std::string& version)
{
    vellora::EcuIdentity id;
    id.setString("Name", name);
    id.setString("Version", version);
    return id;
}

// Every text a box or dialog shows: its message and its windows' labels.
std::string shownText(wxWindow& window)
{
    std::string text;
    if (auto* box = dynamic_cast<wxMessageDialog*>(&window))
        text += box->GetMessage().utf8_string() + "\n";
    if (auto* label = dynamic_cast<gw::Label*>(&window))
        text += label->text().toUtf8() + "\n";
    if (auto* edit = dynamic_cast<wxTextCtrl*>(&window))
        text += edit->GetValue().utf8_string() + "\n";
    for (wxWindow* child : window.GetChildren())
        text += child->GetLabel().utf8_string() + "\n" + shownText(*child);
    return text;
}

class PackageDialogsTest : public ::testing::Test
{
protected:
    PackageDialogsTest() : settings(pathText(dir / "user.xml"))
    {
        services.host = &host;
        services.settings = &settings;
        services.chooseTarget = [this](wxWindow*, const String& title, const String& folder) {
            chooserTitles.push_back(title.toUtf8());
            chooserFolders.push_back(folder);
            return target.empty() ? String() : pathText(target);
        };
        runner.emplace([this](wxDialog& dialog) {
            boxes.push_back(shownText(dialog));
            if (boxes.back().find("Create package anyway?") != std::string::npos)
                return int(wxID_YES);
            return int(wxID_OK);
        });
    }

    bool sawBox(const std::string& text) const
    {
        for (const std::string& box : boxes)
            if (box.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> entryNames(const fs::path& path)
    {
        Package package;
        package.open(pathText(path));
        std::vector<std::string> names;
        for (const PackageEntry& entry : package.entries())
            names.push_back(entry.name.toUtf8());
        return names;
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings settings;
    testing::FakePackageHost host;
    PackageDialogServices services;
    fs::path target;
    std::vector<std::string> chooserTitles;
    std::vector<String> chooserFolders;
    std::vector<std::string> boxes;
    std::optional<gw::ModalRunnerHook::Scope> runner;
};

TEST_F(PackageDialogsTest, CreatePackageEnablesTheFirmwareChoicesByTheRule)
{
    auto* dialog = new TxPackageDialog(nullptr, services);
    EXPECT_EQ(dialog->GetTitle(), "Create Package");
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dialog->eraseCal()->GetValue());
    EXPECT_TRUE(dialog->forceVerify()->GetValue());
    struct Case
    {
        const char* what;
        bool upgrade;
        gw::RadioButton* radio;
        bool current;
        bool firmware, calibration, currentCalibration;
    };
    const Case cases[] = {
        {"fresh", false, dialog->eraseCal(), false, false, false, false},
        {"upgrade, upload", true, dialog->uploadCal(), false, true, true, true},
        {"upgrade, upload, current", true, dialog->uploadCal(), true, true, false, true},
        {"upgrade, convert", true, dialog->convertCal(), false, true, false, false},
        {"no upgrade, upload", false, dialog->uploadCal(), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->upgradeFirmware()->SetValue(c.upgrade);
        c.radio->SetValue(true);
        dialog->currentCalibration()->SetValue(c.current);
        dialog->updateEnabling();
        for (wxWindow* w : {static_cast<wxWindow*>(dialog->firmware1()),
                            static_cast<wxWindow*>(dialog->firmware2()),
                            static_cast<wxWindow*>(dialog->additionalFirmware()),
                            static_cast<wxWindow*>(dialog->uploadCal()),
                            static_cast<wxWindow*>(dialog->forceVerify())})
            EXPECT_EQ(w->IsEnabled(), c.firmware);
        EXPECT_EQ(dialog->calibration()->IsEnabled(), c.calibration);
        EXPECT_EQ(dialog->currentCalibration()->IsEnabled(), c.currentCalibration);
    }
    delete dialog;
}

TEST_F(PackageDialogsTest, CurrentColourSchemeIsOfferedOnlyWhenTheHostKeepsOne)
{
    for (const bool scheme : {true, false}) {
        SCOPED_TRACE(scheme);
        host.colourScheme = scheme;
        auto* dialog = new TxPackageDialog(nullptr, services);
        EXPECT_EQ(dialog->currentColourScheme()->IsEnabled(), scheme);
        dialog->currentColourScheme()->SetValue(true);
        EXPECT_EQ(dialog->choices().currentColourScheme, scheme);
        delete dialog;
    }
}

TEST_F(PackageDialogsTest, ChosenFoldersAreRememberedOnlyWhenTheyChange)
{
    const fs::path firmware = dir / "firmware", other = dir / "other";
    fs::create_directories(firmware);
    fs::create_directories(other);
    settings.folders().lastFin = pathText(firmware);
    auto* dialog = new TxPackageDialog(nullptr, services);
    EXPECT_EQ(dialog->firmware1()->options().directory, pathText(firmware));
    // The folder already stored: the settings are not saved.
    dialog->firmware1()->changed.emit(pathText(firmware / "a.fin"));
    EXPECT_FALSE(fs::exists(dir / "user.xml"));
    // Another folder that exists: stored and saved; a missing one is not.
    dialog->firmware2()->changed.emit(pathText(other / "b.bin"));
    EXPECT_EQ(settings.folders().lastFin, pathText(other));
    EXPECT_TRUE(fs::exists(dir / "user.xml"));
    dialog->calibration()->changed.emit(pathText(dir / "missing" / "c.cal"));
    EXPECT_TRUE(settings.folders().lastCal.empty());
    delete dialog;
}

// The dialog keeps its geometry and the firmware fields' folders from one
// use to the next, stored only when it goes.
TEST_F(PackageDialogsTest, TheRememberedSettingsAreReadAtTheStartAndStoredAtTheEnd)
{
    const fs::path lastFin = dir / "last fin", first = dir / "first", second = dir / "second";
    for (const fs::path& folder : {lastFin, first, second})
        fs::create_directories(folder);
    settings.folders().lastFin = pathText(lastFin);
    const String fin1(L"TxPackageDialog/fin1"), fin2(L"TxPackageDialog/fin2"),
        geometry(L"TxPackageDialog/geometry");
    const auto stored = [this](const String& key) {
        return !settings.value(key, korr::Variant(korr::Variant::null)).isNull();
    };

    auto* dialog = new TxPackageDialog(nullptr, services);
    std::vector<std::string> keys;
    for (const auto& entry : dialog->settings())
        keys.push_back(entry->key().toUtf8());
    EXPECT_EQ(keys, (std::vector<std::string>{"TxPackageDialog/geometry", "TxPackageDialog/fin1",
                                              "TxPackageDialog/fin2"}));
    // A first use: both texts empty; the fields still start in the last
    // firmware folder.
    EXPECT_TRUE(dialog->fin1Folder().empty());
    EXPECT_TRUE(dialog->fin2Folder().empty());
    EXPECT_EQ(dialog->firmware1()->options().directory, pathText(lastFin));
    EXPECT_EQ(dialog->firmware2()->options().directory, pathText(lastFin));

    dialog->firmware1()->changed.emit(pathText(first / "a.fin"));
    dialog->firmware2()->changed.emit(pathText(second / "b.fin"));
    EXPECT_EQ(dialog->fin1Folder(), pathText(first));
    EXPECT_EQ(dialog->fin2Folder(), pathText(second));
    EXPECT_FALSE(stored(fin1));
    EXPECT_FALSE(stored(fin2));
    EXPECT_FALSE(stored(geometry));
    delete dialog;
    EXPECT_EQ(settings.value(fin1).toString(), pathText(first));
    EXPECT_EQ(settings.value(fin2).toString(), pathText(second));
    EXPECT_TRUE(stored(geometry));

    // Read back unchanged at the next use, an empty text included.
    settings.setValue(fin2, korr::Variant(String()));
    dialog = new TxPackageDialog(nullptr, services);
    EXPECT_EQ(dialog->fin1Folder(), pathText(first));
    EXPECT_TRUE(dialog->fin2Folder().empty());
    EXPECT_EQ(dialog->firmware1()->options().directory, pathText(first));
    delete dialog;
}

TEST_F(PackageDialogsTest, APackageMadeInTheDialogReadsBack)
{
    host.definition = ecu("M1", "1.00");
    korr::testing::writeFile(dir / "a.vdf", "definition");
    korr::testing::writeFile(dir / "fw.fin", "firmware");
    auto* dialog = new TxPackageDialog(nullptr, services);
    dialog->definitions()->addFiles(std::vector<String>{pathText(dir / "a.vdf")});
    dialog->upgradeFirmware()->SetValue(true);
    dialog->firmware1()->setFileName(pathText(dir / "fw.fin"));
    dialog->convertCal()->SetValue(true);
    dialog->passwords()->SetValue(String::fromUtf8("pässword\rsecond\n\n"));
    target = dir / "out" / "made.txpkg";
    fs::create_directories(target.parent_path());
    int accepted = 0;
    dialog->accepted.connect(dialog, [&] { ++accepted; });

    dialog->accept();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(chooserTitles, (std::vector<std::string>{"Save Package File"}));
    // No template for the conversion: asked, and answered Yes (OK) here.
    EXPECT_TRUE(sawBox("You do not have any appropriate calibration conversions"));
    EXPECT_TRUE(sawBox("Successfully created '" + target.string() + "'"));
    EXPECT_EQ(settings.lastPackageFolder(), pathText(target.parent_path()));
    // Without a last package folder the chooser starts in "Packages".
    ASSERT_EQ(chooserFolders.size(), 1u);
    EXPECT_EQ(korr::fileName(chooserFolders[0]), L"Packages");
    delete dialog;

    Package read;
    read.open(pathText(target));
    EXPECT_EQ(read.identity(), ecu("M1", "1.00"));
    EXPECT_TRUE(read.convertCal());
    EXPECT_FALSE(read.eraseCal());
    EXPECT_TRUE(read.forceVerifyEcuInfo());
    EXPECT_EQ(read.passwords(), (std::vector<String>{String::fromUtf8("pässword"), L"second"}));
    EXPECT_EQ(entryNames(target),
              (std::vector<std::string>{"identity", "name", "version", "properties",
                                        "vdf_install\\a.vdf", "fin\\fw.fin", "control"}));
    // The passwords reached no box.
    for (const std::string& box : boxes)
        EXPECT_EQ(box.find("second"), std::string::npos);
}

TEST_F(PackageDialogsTest, ATargetThatCannotBeWrittenKeepsTheDialogOpen)
{
    // A folder where the file should go: nothing can replace it.
    target = dir / "locked.txpkg";
    fs::create_directories(target);
    auto* dialog = new TxPackageDialog(nullptr, services);
    int accepted = 0;
    dialog->accepted.connect(dialog, [&] { ++accepted; });
    dialog->accept();
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(sawBox("Failed to write to " + target.string()));
    EXPECT_TRUE(fs::is_directory(target));

    // Saved again to another path.
    target = dir / "other.txpkg";
    dialog->accept();
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(fs::is_regular_file(target));
    delete dialog;
}

TEST_F(PackageDialogsTest, CancellingTheSaveWritesNothing)
{
    auto* dialog = new TxPackageDialog(nullptr, services);
    dialog->currentTabs()->SetValue(true);
    target.clear();
    int accepted = 0;
    dialog->accepted.connect(dialog, [&] { ++accepted; });
    dialog->accept();
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(chooserTitles.size(), 1u);
    EXPECT_TRUE(dialog->currentTabs()->GetValue());
    EXPECT_TRUE(boxes.empty());
    delete dialog;
}

TEST_F(PackageDialogsTest, AFailedFirmwareCheckFailsInAnAutomatedRun)
{
    auto* dialog = new TxPackageDialog(nullptr, services);
    dialog->upgradeFirmware()->SetValue(true);
    dialog->firmware1()->setFileName(pathText(dir / "fw.hex"));
    target = dir / "never.txpkg";
    {
        const gw::SilentModeScope silent;
        TxPackage package(&host);
        EXPECT_FALSE(dialog->fillPackage(package));
        EXPECT_EQ(korr::lastMessage(),
                  L"Cannot validate firmware.  Unknown firmware type (Unknown).");
        dialog->accept();
    }
    EXPECT_TRUE(chooserTitles.empty());
    EXPECT_FALSE(fs::exists(target));
    delete dialog;
}

TEST_F(PackageDialogsTest, BackupPackages)
{
    const fs::path user = dir / "user", store = dir / "store";
    korr::testing::writeFile(user / "settings.xml", "s");
    korr::testing::writeFile(user / "old.TMP", "t");
    korr::testing::writeFile(store / "e.vdf", "v");
    host.user = pathText(user);
    host.store = pathText(store);

    auto* dialog = new TxBackupPackageDialog(nullptr, services);
    EXPECT_EQ(dialog->GetTitle(), "Create Backup Package");
    EXPECT_TRUE(dialog->includeDefinitions()->GetValue());
    dialog->includeDefinitions()->SetValue(false);
    target = dir / "backup.txpkg";
    int accepted = 0;
    dialog->accepted.connect(dialog, [&] { ++accepted; });
    dialog->accept();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(chooserTitles, (std::vector<std::string>{"Save Backup Package File"}));
    EXPECT_EQ(entryNames(target), (std::vector<std::string>{"user_files\\settings.xml"}));
    delete dialog;

    // A file that cannot be read: reported, and nothing at the target.
    ASSERT_EQ(::mkfifo((user / "pipe.xml").c_str(), 0600), 0);
    target = dir / "second.txpkg";
    boxes.clear();
    dialog = new TxBackupPackageDialog(nullptr, services);
    accepted = 0;
    dialog->accepted.connect(dialog, [&] { ++accepted; });
    dialog->accept();
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(sawBox("Some files failed to be added to the package."));
    EXPECT_TRUE(sawBox((user / "pipe.xml").string()));
    EXPECT_TRUE(sawBox("Failed to create backup package"));
    EXPECT_FALSE(fs::exists(target));
    delete dialog;
}

TEST_F(PackageDialogsTest, PicturesOfCreatePackage)
{
    host.definition = ecu("M1", "1.00");
    for (const int mode : {0, 1})
        for (const int percent : {100, 150}) {
            const std::string name = std::string("create-package-") + (mode ? "dark" : "light") +
                                     "-" + std::to_string(percent) + ".png";
            SCOPED_TRACE(name);
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale scale(percent);
            auto* dialog = new TxPackageDialog(nullptr, services);
            dialog->upgradeFirmware()->SetValue(true);
            dialog->uploadCal()->SetValue(true);
            dialog->updateEnabling();
            dialog->firmware1()->setFileName("/home/user/Firmware/M1_1.00.fin");
            dialog->definitions()->addFiles(std::vector<String>{"/home/user/Definitions/M1.vdf"});
            dialog->Move(20, 20);
            dialog->Show();
            dialog->Raise();
            korr::testing::settleSteady([&] { return dialog->IsShownOnScreen(); });
            dialog->Refresh();
            dialog->Update();
            const wxImage shot = korr::testing::settledCapture(dialog);
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            EXPECT_TRUE(shot.IsOk() &&
                        shot.SaveFile(wxString(korr::testing::screenshotPath(name).string()),
                                      wxBITMAP_TYPE_PNG));
            delete dialog;
            wxTheApp->ProcessPendingEvents();
        }
}

} // namespace
} // namespace txcore
