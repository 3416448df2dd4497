// "Import TXv3 Settings" over a registry store, a definition store and
// folders of the test's own: the options and their balloons, the run of the
// checked options with the boxes it shows, a registry value of the wrong
// type, an aborted definition install; pictures in both themes at 100 % and
// 150 %.
#include "app/installation/windows/ImportTXv3SettingsDialog.h"

#include "app/installation/PreviousGeneration.h"
#include "app/settings/CalBrowserSettings.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/system/RegistryKey.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/BalloonTip.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ProgressDialog.h"
#include "gui/windows/TaskDialog.h"
#include "platform/registry/Registry.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;
namespace fs = std::filesystem;
using korr::String;
using korr::testing::pathText;
using Dialog = ImportTXv3SettingsDialog;

// Runs the import with the registry, the user folder and the calibration folders redirected into a
// temporary directory. A test seeds the values the previous generation would have left, makes the
// dialog, sets its options and accepts it. The hook from recordBoxes has to be in place before
// that, since it answers the boxes in place of a user and notes them in order. The outcome is then
// read from those notes, the step signal, the settings and the files.
class ImportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = std::make_unique<korr::UserSettings>(pathText(dir / "user" / "settings.xml"));
        // The target of the calibration copy, which the balloon text of that option also names.
        settings->folders().baseCal = pathText(dir / "new cals");
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        owner->Show();
    }
    void TearDown() override
    {
        // The reference is empty when the test has already destroyed its dialog. Otherwise the
        // dialog goes before the frame that owns it.
        if (dialog)
            dialog->Destroy();
        owner->Destroy();
        korr::testing::pumpEvents();
    }

    // Writes one value below the previous generation's key, creating the subkey on the way.
    // Several calls for the same subkey add to it, as with the two switches under Defaults.
    void seed(const String& sub, const wchar_t* name, const korr::RegistryValue& value)
    {
        korr::RegistryKey key(korr::registry::HKEY_CURRENT_USER);
        key.create(korr::RegistryKey::joinPath(kPreviousGenerationKey, sub));
        key.setValue(name, value);
    }
    void seedDefinition(const String& unit, const String& version, const korr::RegistryValue& file)
    {
        seed(korr::RegistryKey::joinPath(L"ECU\\" + unit, version), L"FileName", file);
    }
    static korr::RegistryValue text(const fs::path& path)
    {
        return korr::RegistryValue(pathText(path));
    }
    // Writes a definition file that can really be installed. Name and identity both carry the
    // run's own name, and installed() looks for the same identity, so the "1.0" here and there
    // must stay equal.
    void writeDefinition(const fs::path& path, const std::string& name)
    {
        fs::create_directories(path.parent_path());
        vellora::Vdf vdf;
        vdf.setName(String::fromUtf8(uniqueName(name)));
        vdf.setIdentity(vellora::EcuIdentity::legacy(String::fromUtf8(uniqueName(name)), L"1.0"));
        vellora::saveVdfFile(vdf, pathText(path), 35);
    }
    // The process-wide store outlives the test: the names are the run's own.
    std::string uniqueName(const std::string& name) const
    {
        return name + "-" + dir.path().filename().string();
    }
    bool installed(const std::string& name) const
    {
        return vellora::isVdfInstalled(
            {vellora::EcuIdentity::legacy(String::fromUtf8(uniqueName(name)), L"1.0")});
    }
    // TearDown knows just the latest dialog, so a test that makes several has to destroy each one
    // before the next call.
    void makeDialog()
    {
        dialog = new Dialog(owner, *settings);
        dialog->Show();
    }
    // Every box the run shows: its message (or a task dialog's heading),
    // answered OK (a task dialog: `taskAnswer`).
    gw::ModalRunnerHook::Scope recordBoxes(int taskAnswer = wxID_REPLACE)
    {
        // The caller must keep the returned scope in a variable, as a discarded one would end at
        // once. A box of an unexpected kind is noted as "other: " with its title, so it shows up
        // in the comparison of the list.
        return gw::ModalRunnerHook::Scope([this, taskAnswer](wxDialog& box) {
            if (auto* message = dynamic_cast<wxMessageDialogBase*>(&box)) {
                boxes.push_back(message->GetMessage().utf8_string());
                return int(wxID_OK);
            }
            if (auto* task = dynamic_cast<gw::TaskDialog*>(&box)) {
                boxes.push_back("task: " + task->headingLabel->GetLabel().utf8_string());
                return taskAnswer;
            }
            boxes.push_back("other: " + box.GetTitle().utf8_string());
            return int(wxID_OK);
        });
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    // This redirection and the next point into dir. Declared after it, they end before the folder
    // is removed.
    const korr::platform::RegistryFolderScope registry{(dir / "registry").string()};
    const korr::RoamingDataOverrideScope user{pathText(dir / "user")};
    std::unique_ptr<korr::UserSettings> settings;
    wxFrame* owner = nullptr;
    // Becomes null by itself when the window is deleted, which lets the tests and TearDown ask
    // whether the dialog still exists.
    wxWeakRef<Dialog> dialog;
    std::vector<std::string> boxes;
};

TEST_F(ImportFixture, OptionsStartCheckedAndEachInformationButtonShowsItsBalloon)
{
    makeDialog();
    EXPECT_EQ(dialog->GetTitle(), "Import TXv3 Settings");
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog->header()->label()->GetLabel(),
              "This will import your TXv3 setup information.\n\nSelect options for the import:");
    EXPECT_EQ(dialog->okButton()->GetId(), wxID_OK);
    EXPECT_EQ(dialog->okButton()->GetLabel(), "&Ok");
    EXPECT_EQ(dialog->cancelButton()->GetId(), wxID_CANCEL);
    // Indexed by the value of Option, so the order has to follow the enumeration.
    const char* labels[] = {"Copy Settings", "Install ECU Definitions", "Copy Calibrations"};
    int lastBottom = 0;
    for (int i = 0; i < Dialog::kOptions; ++i) {
        const auto option = static_cast<Dialog::Option>(i);
        SCOPED_TRACE(labels[i]);
        EXPECT_EQ(dialog->optionCheck(option)->GetLabel(), labels[i]);
        EXPECT_TRUE(dialog->optionCheck(option)->GetValue());
        // Top to bottom, each button beside its check box.
        const wxRect check = dialog->optionCheck(option)->GetRect();
        const wxRect info = dialog->infoButton(option)->GetRect();
        // The bottom of a wxRect is its last row inside: a box at 10 with a height of 20 ends at
        // 29, and the next may start there or lower.
        EXPECT_GE(check.GetTop(), lastBottom);
        EXPECT_GE(info.GetLeft(), check.GetRight());
        lastBottom = check.GetBottom();

        // Null in the first round; later it refers to the balloon of the previous option, which
        // must be gone after the click.
        wxWeakRef<gw::BalloonTip> before = dialog->balloonTip();
        dialog->infoButton(option)->clicked.emit();
        // Lets a deletion that was put off take place before the old balloon is checked.
        korr::testing::pumpEvents();
        ASSERT_NE(dialog->balloonTip(), nullptr);
        EXPECT_EQ(dialog->balloonTip()->title(), labels[i]);
        EXPECT_EQ(dialog->balloonTip()->text(), dialog->informationText(option));
        EXPECT_FALSE(before) << "the balloon shown before goes";
    }
    // The folder is the one SetUp put into the settings, so the text is built from the current
    // setting.
    EXPECT_TRUE(
        dialog->informationText(Dialog::CopyCalibrations)
            .EndsWith(L"'*.cal' files only will be copied to:\n" + pathText(dir / "new cals")));
    EXPECT_TRUE(dialog->informationText(Dialog::CopySettings)
                    .StartsWith(L"This will copy settings from TXv3.\n\n"));
}

TEST_F(ImportFixture, AllOptionsOffShowOnlyImportCompleteAndChangeNothing)
{
    // Gives the settings option something to copy, so that the missing settings file below means
    // it did not run.
    seed(L"Defaults", L"UseECUDirectories", korr::RegistryValue(std::uint32_t(0)));
    makeDialog();
    for (int i = 0; i < Dialog::kOptions; ++i)
        dialog->optionCheck(static_cast<Dialog::Option>(i))->SetValue(false);
    const auto runner = recordBoxes();
    dialog->accept();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Import Complete"}));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_FALSE(fs::exists(korr::CalBrowserSettings::filePath().ToStdString()));
    EXPECT_FALSE(korr::RegistryKey(korr::registry::HKEY_CURRENT_USER)
                     .hasSubKey(L"Software\\KORR\\Vellora\\ECU"));
}

// Every file of the registry store and its bytes.
std::map<std::string, std::string> registryFiles(const fs::path& folder)
{
    // Keyed by relative path and sorted, so two snapshots compare equal regardless of the order in
    // which the folder was walked.
    std::map<std::string, std::string> files;
    // A folder that does not exist gives an empty map; the iterator would throw on it.
    if (fs::exists(folder))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(folder).string()] =
                    korr::testing::readFile(entry.path());
    return files;
}

TEST_F(ImportFixture, TheDefinitionImportOnlyReadsTheRegistry)
{
    // Without the previous generation's list there is nothing to install,
    // and no list is made.
    seed(L"Defaults", L"UseECUDirectories", korr::RegistryValue(std::uint32_t(0)));
    writeDefinition(dir / "old defs" / "first.vdf", "READ-ONLY");
    // The round without a list has to come first, because the seeded entry is not taken back.
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        if (listed)
            seedDefinition(L"unit", L"1", text(dir / "old defs" / "first.vdf"));
        // Taken after the seeding, so any difference later comes from the run itself.
        const std::map<std::string, std::string> before = registryFiles(dir / "registry");
        // Two empty snapshots would be equal and prove nothing. The Defaults value seeded above
        // guarantees some content.
        ASSERT_FALSE(before.empty());
        makeDialog();
        dialog->optionCheck(Dialog::CopySettings)->SetValue(false);
        dialog->optionCheck(Dialog::CopyCalibrations)->SetValue(false);
        int steps = 0;
        dialog->definitionStepped.connect([&](int) { ++steps; });
        const auto runner = recordBoxes();
        dialog->accept();
        EXPECT_EQ(boxes, (std::vector<std::string>{"Import Complete"}));
        EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
        // One step for the single listed version, none without a list.
        EXPECT_EQ(steps, listed ? 1 : 0);
        EXPECT_EQ(korr::RegistryKey(korr::registry::HKEY_CURRENT_USER)
                      .hasSubKey(L"Software\\KORR\\Vellora\\ECU"),
                  listed);
        EXPECT_EQ(registryFiles(dir / "registry"), before);
        // Destroyed within the round: the connected function refers to this round's counter, and
        // the next makeDialog replaces the reference.
        dialog->Destroy();
        korr::testing::pumpEvents();
        boxes.clear();
    }
}

TEST_F(ImportFixture, ItsTextsAreTranslated)
{
    const korr::TranslationDelegateHook::Scope brackets(
        [](const String& text) { return String("[") + text + "]"; });
    makeDialog();
    EXPECT_EQ(dialog->GetTitle(), "[Import TXv3 Settings]");
    EXPECT_EQ(dialog->optionCheck(Dialog::CopySettings)->GetLabel(), "[Copy Settings]");
    // With the options off, accepting shows the closing box and nothing else, which is the text
    // wanted here.
    for (int i = 0; i < Dialog::kOptions; ++i)
        dialog->optionCheck(static_cast<Dialog::Option>(i))->SetValue(false);
    const auto runner = recordBoxes();
    dialog->accept();
    EXPECT_EQ(boxes, (std::vector<std::string>{"[Import Complete]"}));
}

TEST_F(ImportFixture, ARunCopiesTheSwitchesInstallsTheDefinitionsAndCopiesTheCalibrations)
{
    // Set to the opposite of the seeded value, so the true expected later must come from the
    // import.
    korr::CalBrowserSettings::setUseVersionFolders(false);
    seed(L"Defaults", L"UseECUDirectories", korr::RegistryValue(std::uint32_t(1)));
    seed(L"Defaults", L"UseVersionDirectories", korr::RegistryValue(std::uint32_t(1)));
    writeDefinition(dir / "old defs" / "first.vdf", "IMPORT-ONE");
    writeDefinition(dir / "old defs" / "second.vdf", "IMPORT-TWO");
    // Four entries for two units: an existing file, a file that was never written, a number where
    // a path belongs, and another existing file. The bad ones lie between the good ones, so the
    // second install shows that the run gets past them.
    seedDefinition(L"unit a", L"1", text(dir / "old defs" / "first.vdf"));
    seedDefinition(L"unit a", L"2", text(dir / "old defs" / "deleted.vdf"));
    seedDefinition(L"unit b", L"x", korr::RegistryValue(std::uint32_t(3)));
    seedDefinition(L"unit b", L"y", text(dir / "old defs" / "second.vdf"));
    korr::testing::writeFile(dir / "old cals" / "a.cal", "new a");
    korr::testing::writeFile(dir / "old cals" / "engine" / "b.cal", "new b");
    // The same name with other content at the target brings up the replace question once;
    // engine/b.cal has no counterpart and is copied without one.
    korr::testing::writeFile(dir / "new cals" / "a.cal", "old a");
    // The stored folder ends in a backslash, and its files still have to be found.
    seed(L"Dir", L"Cal", korr::RegistryValue(pathText(dir / "old cals") + L"\\"));

    makeDialog();
    std::vector<int> steps;
    std::vector<int> ranges;
    dialog->definitionStepped.connect([&](int step) {
        steps.push_back(step);
        // Read during the step, because the progress dialog is no longer available once the run is
        // over.
        ranges.push_back(dialog->installProgress()->gauge()->GetRange());
    });
    const auto runner = recordBoxes(wxID_REPLACE);
    // Goes through the button's own event instead of calling accept(), so the connection between
    // the two is covered as well.
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    press.SetEventObject(dialog->okButton());
    dialog->okButton()->ProcessWindowEvent(press);
    korr::testing::pumpEvents();

    // The order counts: the question belongs to the calibration copy, and the closing message
    // follows when all the work is done.
    EXPECT_EQ(boxes, (std::vector<std::string>{"task: The destination file already exists",
                                               "Import Complete"}));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(korr::CalBrowserSettings::useEcuFolders());
    EXPECT_TRUE(korr::CalBrowserSettings::useVersionFolders());
    // Every second-level key is a step, the skipped ones too.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
    // The full count is known from the first step on: two versions of unit a and two of unit b
    // make 4.
    EXPECT_EQ(ranges, (std::vector<int>{4, 4, 4, 4}));
    EXPECT_TRUE(installed("IMPORT-ONE"));
    EXPECT_TRUE(installed("IMPORT-TWO"));
    EXPECT_EQ(dialog->installProgress(), nullptr);
    // The old content gave way because the recorded question was answered with wxID_REPLACE.
    EXPECT_EQ(korr::testing::readFile(dir / "new cals" / "a.cal"), "new a");
    EXPECT_EQ(korr::testing::readFile(dir / "new cals" / "engine" / "b.cal"), "new b");
    // The source is still there after the run: files are copied, not moved.
    EXPECT_EQ(korr::testing::readFile(dir / "old cals" / "a.cal"), "new a");
}

TEST_F(ImportFixture, ATextForTheEcuFolderSwitchFailsTheSettingsAndTheRunGoesOn)
{
    // Starts as true, so a text "0" taken for a number would show as a change to false.
    korr::CalBrowserSettings::setUseEcuFolders(true);
    korr::CalBrowserSettings::setUseVersionFolders(false);
    seed(L"Defaults", L"UseECUDirectories", korr::RegistryValue(String(L"0")));
    makeDialog();
    dialog->optionCheck(Dialog::CopyCalibrations)->SetValue(false);
    const auto runner = recordBoxes();
    dialog->accept();
    // The failure is reported in a box of its own, and the run still reaches its closing message.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Failed copying settings", "Import Complete"}));
    EXPECT_TRUE(korr::CalBrowserSettings::useEcuFolders());
    EXPECT_FALSE(korr::CalBrowserSettings::useVersionFolders());
    // Without a list the install ended at once; none was made.
    EXPECT_FALSE(korr::RegistryKey(korr::registry::HKEY_CURRENT_USER)
                     .hasSubKey(L"Software\\KORR\\Vellora\\ECU"));
}

TEST_F(ImportFixture, AnAbortedInstallEndsTheRunWithTheDialogOpenAndNothingCopied)
{
    // The three entries name a file that does not exist. An entry counts as a step even so, which
    // leaves two more steps for the abort to prevent.
    for (const wchar_t* version : {L"1", L"2", L"3"})
        seedDefinition(L"unit", version, text(dir / "none.vdf"));
    // The calibration option stays checked and has a file to copy, so its absence at the target is
    // due to the abort.
    korr::testing::writeFile(dir / "old cals" / "a.cal", "new a");
    seed(L"Dir", L"Cal", korr::RegistryValue(pathText(dir / "old cals")));
    makeDialog();
    std::vector<int> steps;
    dialog->definitionStepped.connect([&](int step) {
        steps.push_back(step);
        // Aborts from inside the signal, while the install is still running and its progress
        // dialog exists.
        if (step == 1)
            dialog->installProgress()->abort();
    });
    const auto runner = recordBoxes();
    bool ended = false;
    dialog->accepted.connect([&] { ended = true; });
    dialog->accept();
    korr::testing::pumpEvents();
    // The abort takes effect before the second entry is reported.
    EXPECT_EQ(steps, (std::vector<int>{1}));
    // Not even the closing message appears.
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ended);
    // The events have been pumped by now, so a dialog that had closed and destroyed itself would
    // have emptied the reference. The next lines use it, hence the assertion.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->installProgress(), nullptr);
    EXPECT_FALSE(fs::exists(dir / "new cals" / "a.cal"));
}

TEST_F(ImportFixture, Pictures)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int theme : {0, 1})
        for (const int scale : {100, 150}) {
            // Theme and scale are in force before makeDialog, so the dialog is built under them.
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(scale);
            makeDialog();
            dialog->Layout();
            dialog->Update();
            korr::testing::settle(300);
            // The shared end of both file names, such as dark-150.png.
            const std::string look =
                std::string(theme ? "dark-" : "light-") + std::to_string(scale) + ".png";
            gw::captureScreen(dialog->GetScreenRect())
                .SaveFile(korr::testing::screenshotPath("import-txv3-settings-" + look).string(),
                          wxBITMAP_TYPE_PNG);
            // The balloon of the last option, with the folder it names.
            dialog->infoButton(Dialog::CopyCalibrations)->clicked.emit();
            // The balloon needs its own time to appear before the second picture is taken.
            korr::testing::settle(300);
            ASSERT_TRUE(dialog->balloonTip());
            wxRect area = dialog->GetScreenRect();
            // The balloon is a window of its own and may reach beyond the dialog, so the picture
            // covers both rectangles.
            area.Union(dialog->balloonTip()->GetScreenRect());
            gw::captureScreen(area).SaveFile(
                korr::testing::screenshotPath("import-txv3-balloon-" + look).string(),
                wxBITMAP_TYPE_PNG);
            dialog->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace
} // namespace txcore
