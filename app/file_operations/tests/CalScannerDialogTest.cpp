// The scanner's windows over real scans: the list, its selection and OK, the
// automatic mode, the missing folder, a new scan during one, the set-up.
#include "app/file_operations/CalScannerDialog.h"

#include "app/file_operations/CalScanner.h"
#include "app/file_operations/tests/ScanFiles.h"
#include "app/settings/UserSettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>

namespace {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;
using korr::testing::pathText;
using txcore::CalScannerDialog;
using txcore::CalScannerFieldTraits;
using txcore::CalScannerSettings;
using txcore::CalScannerSetupDialog;

class CalScannerDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "scanner");
        frame->Show();
        vdf = scanfiles::definition("SCANECU", "1.0");
        unit = scanfiles::calibrationOf(*vdf, 0x5A);
        user.folders().baseCal = pathText(dir / "base");
        fs::create_directories(dir / "base");
    }
    void TearDown() override
    {
        dialog.reset();
        frame->Destroy();
        korr::testing::runPendingCalls();
    }

    txcore::CalScannerPlace place()
    {
        return {&settings, pathText(dir / "calscanner_settings.xml"), &user};
    }

    // A dialog shown without its modal loop, whose first scan has run.
    void open(bool autoClose = false)
    {
        dialog.reset(new CalScannerDialog(frame, unit.get(), place()));
        dialog->autoClose = autoClose;
        dialog->accepted.connect([this] { ended = "accepted"; });
        dialog->rejected.connect([this] { ended = "rejected"; });
        dialog->Show();
        waitForScan();
    }

    // Until the dialog has heard the end of its current scan (or ended): a
    // slot after the dialog's own runs once the dialog has taken it.
    void waitForScan()
    {
        ASSERT_TRUE(korr::testing::pumpUntil([this] { return !ended.empty() || dialog->scanner(); }));
        bool heard = false;
        if (txcore::CalScanner* scanner = dialog->scanner())
            scanner->finished.connect([&heard](const std::vector<String>&) { heard = true; });
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return !ended.empty() || heard; }));
        if (ended.empty()) {
            EXPECT_EQ(dialog->gauge()->GetValue(), CalScannerDialog::kGaugeRange);
        }
    }

    std::vector<String> rows() const
    {
        const auto& files = dialog->files();
        std::vector<String> all;
        for (int row = 0; row < files.count(); ++row)
            all.push_back(files.at(row));
        return all;
    }

    korr::testing::TempDir dir;
    wxFrame* frame = nullptr;
    std::shared_ptr<vellora::Vdf> vdf;
    std::unique_ptr<vellora::Calibration> unit;
    korr::UserSettings user;
    CalScannerSettings settings;
    std::unique_ptr<CalScannerDialog, void (*)(CalScannerDialog*)> dialog{
        nullptr, [](CalScannerDialog* d) { d->Destroy(); }};
    std::string ended;
};

TEST_F(CalScannerDialogTest, ListsTheMatchesWithTheFirstSelected)
{
    scanfiles::save(*unit, dir / "base" / "a.SCANECU.1.0.cal");
    scanfiles::save(*unit, dir / "base" / "b.SCANECU.1.0.cal");
    scanfiles::save(*scanfiles::calibrationOf(*vdf, 0x00), dir / "base" / "c.SCANECU.1.0.cal");
    open();
    ASSERT_EQ(rows().size(), 2u);
    // The first found stays selected; the order is the walk's.
    EXPECT_EQ(dialog->selectedFile(), rows()[0]);
    EXPECT_TRUE(dialog->okButton()->IsEnabled());
    EXPECT_TRUE(dialog->setupButton()->IsEnabled());
    EXPECT_FALSE(dialog->scanning());
    EXPECT_EQ(dialog->files().columnTitle(0), String("Name"));
    EXPECT_EQ(dialog->files().columnTitle(1), String("Path"));
    EXPECT_EQ(dialog->GetTitle(), "Find Matching Calibration");

    // OK ends the dialog only with a row selected.
    dialog->fileList()->clearSelection();
    EXPECT_FALSE(dialog->okButton()->IsEnabled());
    dialog->accept();
    EXPECT_TRUE(ended.empty());
    dialog->fileList()->selectRow(1);
    EXPECT_TRUE(dialog->okButton()->IsEnabled());
    EXPECT_EQ(dialog->selectedFile(), rows()[1]);
    dialog->accept();
    EXPECT_EQ(ended, "accepted");
}

TEST_F(CalScannerDialogTest, AutomaticModeEndsWithTheScan)
{
    struct Case
    {
        const char* what;
        bool withMatch;
        bool withFolder;
        const char* ending;
    };
    const Case cases[] = {
        {"a match", true, true, "accepted"},
        {"candidates without a match", false, true, "rejected"},
        {"no scan folder", false, false, "rejected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "base");
        if (c.withFolder)
            fs::create_directories(dir / "base");
        if (c.withMatch)
            scanfiles::save(*unit, dir / "base" / "match.SCANECU.1.0.cal");
        if (c.withFolder)
            scanfiles::save(*scanfiles::calibrationOf(*vdf, 0x01),
                            dir / "base" / "other.SCANECU.1.0.cal");
        ended.clear();
        // No box is shown in automatic mode.
        const gw::ModalRunnerHook::Scope boxes([](wxDialog& shown) {
            ADD_FAILURE() << "asked: " << shown.GetTitle();
            return int(wxID_NO);
        });
        open(true);
        EXPECT_EQ(ended, c.ending);
        EXPECT_EQ(dialog->selectedFile().empty(), !c.withMatch);
    }
}

TEST_F(CalScannerDialogTest, InteractiveWithoutMatchesKeepsOkButDoesNothing)
{
    scanfiles::save(*scanfiles::calibrationOf(*vdf, 0x01), dir / "base" / "x.SCANECU.1.0.cal");
    open();
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(dialog->okButton()->IsEnabled());
    dialog->accept();
    EXPECT_TRUE(ended.empty());
}

TEST_F(CalScannerDialogTest, MissingFolderIsOfferedAndNotScanned)
{
    struct Case
    {
        const char* what;
        bool useBase;
        const char* folder;
        int answer;
        std::vector<std::string> asked;
        bool made;
    };
    const std::string missing = pathText(dir / "new" / "cals").toUtf8();
    const Case cases[] = {
        {"No", false, missing.c_str(), wxID_NO,
         {"\"" + missing + "\" does not exist.\nCreate it now?",
          "Scan folder has not been configured."},
         false},
        {"Yes", false, missing.c_str(), wxID_YES,
         {"\"" + missing + "\" does not exist.\nCreate it now?"},
         true},
        {"no folder set", false, "", wxID_OK, {"Scan folder has not been configured."}, false},
        {"no base folder set", true, "", wxID_OK, {"Scan folder has not been configured."},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "new");
        settings = {String::fromUtf8(c.folder), c.useBase, true};
        user.folders().baseCal = String();
        std::vector<std::string> asked;
        const gw::ModalRunnerHook::Scope boxes([&](wxDialog& shown) -> int {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&shown))
                asked.push_back(box->GetMessage().utf8_string());
            return c.answer;
        });
        ended.clear();
        dialog.reset(new CalScannerDialog(frame, unit.get(), place()));
        dialog->Show();
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return !asked.empty(); }));
        korr::testing::pumpEvents();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(fs::is_directory(missing), c.made);
        // Nothing scans, and the dialog stays open.
        EXPECT_EQ(dialog->scanner(), nullptr);
        EXPECT_TRUE(dialog->IsShown());
    }
}

TEST_F(CalScannerDialogTest, ScanAgainStartsOverFromAnEmptyList)
{
    scanfiles::save(*unit, dir / "base" / "a.SCANECU.1.0.cal");
    open();
    ASSERT_EQ(rows().size(), 1u);

    // A second scan while the first's notices may still be queued.
    scanfiles::save(*unit, dir / "base" / "b.SCANECU.1.0.cal");
    dialog->startScan();
    EXPECT_NE(dialog->scanner(), nullptr);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(dialog->selectedFile().empty());
    dialog->startScan();
    waitForScan();
    korr::testing::pumpEvents();
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_FALSE(dialog->selectedFile().empty());
}

// Copies of a calibration carry its connections along: the end of a copy
// is not the end of the calibration the dialog scans for; its own end is.
TEST_F(CalScannerDialogTest, OnlyTheCalibrationsOwnEndIsHeard)
{
    scanfiles::save(*unit, dir / "base" / "a.SCANECU.1.0.cal");
    open();
    unit->clone().reset();
    dialog->startScan();
    waitForScan();
    EXPECT_EQ(rows().size(), 1u);

    unit.reset();
    dialog->startScan();
    waitForScan();
    EXPECT_TRUE(rows().empty());
}

TEST(CalScannerFiles, NameAndFolderOfAPath)
{
    korr::testing::TempDir dir;
    fs::create_directories(dir / "folder.cal");
    const String file = pathText(dir / "sub" / "a.X.cal");
    EXPECT_EQ(CalScannerFieldTraits::text(file, 0), String("a.X.cal"));
    EXPECT_EQ(CalScannerFieldTraits::text(file, 1), pathText(dir / "sub"));
    // A path that names a folder shows that folder itself.
    EXPECT_EQ(CalScannerFieldTraits::text(pathText(dir / "folder.cal"), 1),
              pathText(dir / "folder.cal"));
    EXPECT_EQ(CalScannerFieldTraits::text(file, 2), String());
}

TEST(CalScannerFiles, SortingIgnoresCaseAndKeepsEqualNamesInOrder)
{
    txcore::CalScannerFileModel files;
    for (const char* path : {"/b/B.cal", "/a/c.cal", "/c/b.cal", "/d/A.cal"})
        files.append(String(path));
    std::vector<int> rows{0, 1, 2, 3};
    files.sort(nullptr, rows, 0, korr::ModelSortMode::Ascending);
    EXPECT_EQ(rows, (std::vector<int>{3, 0, 2, 1}));
    rows = {0, 1, 2, 3};
    files.sort(nullptr, rows, 0, korr::ModelSortMode::Descending);
    EXPECT_EQ(rows, (std::vector<int>{1, 0, 2, 3}));
}

TEST(CalScannerGauge, ShowsTheShareOutOfAHundred)
{
    struct Case
    {
        std::int32_t progress;
        int gauge;
    };
    for (const Case& c : {Case{-1, -1}, Case{0, 0}, Case{21474836, 0}, Case{21474837, 1},
                          Case{1073741823, 49}, Case{2147483646, 99}, Case{2147483647, 100}}) {
        SCOPED_TRACE(c.progress);
        const double progress = c.progress < 0                            ? -1.0
                                : c.progress == txcore::CalScanner::kProgressFull ? 1.0
                                : double(c.progress) / 2147483647.0;
        EXPECT_EQ(CalScannerDialog::gaugeValue(progress), c.gauge);
    }
}

class CalScannerSetupTest : public CalScannerDialogTest
{
};

TEST_F(CalScannerSetupTest, FolderInUseFollowsTheBaseFolderBox)
{
    settings = {String("/own/cals"), true, false};
    CalScannerSetupDialog setup(frame, place());
    EXPECT_EQ(setup.GetTitle(), "Find Matching Calibration Setup");
    EXPECT_EQ(setup.folderEdit()->text(), String("/own/cals"));
    EXPECT_TRUE(setup.baseFolderCheck()->GetValue());
    EXPECT_FALSE(setup.recursiveCheck()->GetValue());
    EXPECT_FALSE(setup.folderEdit()->IsEnabled());
    EXPECT_EQ(String(setup.folderInUseLabel()->GetLabel()), pathText(dir / "base"));

    setup.baseFolderCheck()->SetValue(false);
    EXPECT_TRUE(setup.folderEdit()->IsEnabled());
    EXPECT_EQ(String(setup.folderInUseLabel()->GetLabel()), String("/own/cals"));
    setup.folderEdit()->setValue(String());
    EXPECT_EQ(String(setup.folderInUseLabel()->GetLabel()), String("Invalid Folder Selected"));

    // The base folder unset.
    user.folders().baseCal = String();
    setup.baseFolderCheck()->SetValue(true);
    EXPECT_EQ(String(setup.folderInUseLabel()->GetLabel()), String("Invalid Folder Selected"));
}

TEST_F(CalScannerSetupTest, OkStoresAndWritesCancelChangesNothing)
{
    const String file = pathText(dir / "calscanner_settings.xml");
    {
        CalScannerSetupDialog setup(frame, place());
        setup.baseFolderCheck()->SetValue(false);
        setup.folderEdit()->setValue(String("/elsewhere"));
        setup.reject();
    }
    EXPECT_EQ(settings, CalScannerSettings());
    EXPECT_FALSE(fs::exists(dir / "calscanner_settings.xml"));
    {
        CalScannerSetupDialog setup(frame, place());
        setup.baseFolderCheck()->SetValue(false);
        setup.recursiveCheck()->SetValue(false);
        setup.folderEdit()->setValue(String("/elsewhere"));
        setup.accept();
    }
    const CalScannerSettings expected{String("/elsewhere"), false, false};
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(CalScannerSettings::read(file), expected);

    // A file that cannot be written: the settings stay, the box says why
    // and the dialog stays open.
    std::vector<std::string> boxes;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) -> int {
        boxes.push_back(shown.GetTitle().utf8_string());
        return int(wxID_OK);
    });
    txcore::CalScannerPlace nowhere = place();
    nowhere.settingsFile = pathText(dir / "missing" / "calscanner_settings.xml");
    CalScannerSetupDialog setup(frame, nowhere);
    bool accepted = false;
    setup.accepted.connect([&] { accepted = true; });
    setup.folderEdit()->setValue(String("/not/kept"));
    setup.accept();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(settings, expected);
}

// The set-up dialog closed and destroyed while it runs leaves the scanner's
// dialog without a reference to it; a changed folder counts at the next scan.
TEST_F(CalScannerSetupTest, SetupGoneWhileModalLeavesNothingBehind)
{
    open();
    fs::create_directories(dir / "own");
    scanfiles::save(*unit, dir / "own" / "mine.SCANECU.1.0.cal");
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) -> int {
        auto* setup = dynamic_cast<CalScannerSetupDialog*>(&shown);
        EXPECT_NE(setup, nullptr);
        if (!setup)
            return int(wxID_CANCEL);
        EXPECT_EQ(dialog->setupDialog(), setup);
        setup->baseFolderCheck()->SetValue(false);
        setup->folderEdit()->setValue(pathText(dir / "own"));
        setup->accept();
        // Closed by its own close box and gone.
        delete setup;
        return int(wxID_OK);
    });
    dialog->onSetup();
    EXPECT_EQ(dialog->setupDialog(), nullptr);
    EXPECT_TRUE(rows().empty());
    dialog->startScan();
    waitForScan();
    korr::testing::pumpEvents();
    EXPECT_EQ(rows(), std::vector<String>{pathText(dir / "own" / "mine.SCANECU.1.0.cal")});
}

// The scanner with a file found and its set-up, in both themes at 100 and
// 150 percent, for a reviewer to look at.
TEST_F(CalScannerSetupTest, Pictures)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const gw::ProgramGraphicsScope graphics;
    scanfiles::save(*unit, dir / "base" / "idle-raised.SCANECU.1.0.cal");
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light_100", 0, 100}, Shot{"dark_100", 1, 100},
                             Shot{"light_150", 0, 150}, Shot{"dark_150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        ended.clear();
        open();
        ASSERT_EQ(rows().size(), 1u);
        const std::string name = shot.name;
        EXPECT_TRUE(korr::testing::settledCapture(dialog.get())
                        .SaveFile(korr::testing::screenshotPath("calscanner_" + name + ".png")
                                      .string(),
                                  wxBITMAP_TYPE_PNG));
        auto* setup = new CalScannerSetupDialog(dialog.get(), place());
        setup->Show();
        EXPECT_TRUE(korr::testing::settledCapture(setup).SaveFile(
            korr::testing::screenshotPath("calscanner_setup_" + name + ".png").string(),
            wxBITMAP_TYPE_PNG));
        setup->Destroy();
        dialog.reset();
        korr::testing::runPendingCalls();
    }
}

} // namespace
