// The firmware update wizard over the real mediator and the simulated unit:
// the route after the firmware choice, the firmware page's refusals, the
// calibration and step choices, the recent-file lists and the remembered
// definitions, the safety warning, the programming sequence itself, and the
// pages' look at 150 % in both themes.
#include "app/file_operations/IspWizard.h"
#include "app/file_operations/IspPagePerformComms.h"
#include "app/file_operations/IspPages.h"

#include "app/calibration_tools/CalibrationBrowse.h"
#include "app/installation/windows/EcuInfoPanel.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include "app/file_operations/tests/LayoutFit.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

namespace gw = korr::gui::wx;
using korr::String;
using txcore::IspWizard;

// Reduces a modal box to one string the tests can compare. A CustomDialog gives its body label, a
// wxMessageDialog its message, and other dialogs their title; a CustomDialog that has no body
// label falls through to the later cases.
String boxText(wxDialog& dialog)
{
    if (auto* box = dynamic_cast<gw::CustomDialog*>(&dialog))
        if (box->bodyLabel)
            return String(box->bodyLabel->GetLabel());
    if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog))
        return String(message->GetMessage());
    return String(dialog.GetTitle());
}

// Stands between the wizard and the fixture's store and settings. It keeps references to both, so
// they must outlive it. Its public fields let a test steer or count what the wizard asks for:
// definitionInstalls counts, converted and failDownloadedLoad steer.
class TestHost : public txcore::IIspWizardHost
{
public:
    TestHost(vellora::EcuInstallHandler& store, korr::UserSettings& settings)
        : store_(store), settings_(settings)
    {}
    vellora::EcuInstallHandler& store() override { return store_; }
    korr::UserSettings& userSettings() override { return settings_; }
    // An empty identity list and a korr::Exception from the store both come back as null, so
    // callers have one condition to test for "no definition".
    std::shared_ptr<vellora::Vdf> definition(const vellora::EcuIdentityList& ids) override
    {
        try {
            return ids.empty() ? nullptr : store_.loadDefinition(ids);
        } catch (const korr::Exception&) {
            return nullptr;
        }
    }
    std::shared_ptr<vellora::Calibration> loadCalibration(const String& path) override
    {
        // The failure is limited to paths containing "auto_isp", the folder into which a run puts
        // the calibration it downloads. Files a test writes itself still load while the flag is
        // set.
        if (failDownloadedLoad && path.Contains("auto_isp"))
            throw korr::Exception(String("unreadable download"));
        // The identity is read before the file is loaded, because it selects the definition that
        // loadCalibrationFile() needs. Each of the two lookups that can fail throws its own text.
        vellora::EcuIdentityList ids;
        if (!vellora::readCalibrationIdentity(path, ids))
            throw korr::Exception(String("unreadable"));
        const std::shared_ptr<vellora::Vdf> vdf = definition(ids);
        if (!vdf)
            throw korr::Exception(String("no definition"));
        std::vector<String> warnings;
        return vellora::loadCalibrationFile(path, *vdf, warnings);
    }
    bool installDefinitionFile(const String& path) override
    {
        // Counted before the installation is tried, so an attempt that throws counts too. The
        // result is true when the installed unit has a non-empty identity.
        ++definitionInstalls;
        return !vellora::installEcuFromPath(store_, path).identity.empty();
    }
    bool installDefinitionFor(const vellora::EcuIdentity&) override { return false; }
    String convertCalibrationFor(wxWindow*, const vellora::EcuIdentityList&) override
    {
        // No conversion takes place: the wizard gets the path the test put here, which is empty
        // until a test sets it.
        return converted;
    }

    int definitionInstalls = 0;
    String converted;
    bool failDownloadedLoad = false;

private:
    vellora::EcuInstallHandler& store_;
    korr::UserSettings& settings_;
};

// Each test drives a real IspWizard through its pages by calling goNext() and goBack() and by
// setting the controls. Modal boxes don't wait for a user: the runner hook records each one in
// shown and answers it, so a test checks both the page reached and the boxes met on the way.
class IspWizardTest : public mediatortest::MediatorSimulatorTest
{
protected:
    void SetUp() override
    {
        // The base goes first because TestHost below takes the store by reference. The settings
        // must likewise exist before the host that refers to them.
        MediatorSimulatorTest::SetUp();
        // Puts the roaming data into the test's own folder, so that files kept there start out
        // absent for each test.
        roaming.emplace(korr::testing::pathText(dir / "roaming"));
        settings = std::make_unique<korr::UserSettings>(
            korr::testing::pathText(dir / "user_settings.xml"));
        settings->setValue(String("isp/verify_ecu_info"), korr::Variant(false));
        ispHost = std::make_unique<TestHost>(*store, *settings);
        // The session choices are one object shared by the whole process. They are cleared here
        // and again in TearDown(), otherwise a choice made in one test would show up in the
        // wizards of the next.
        txcore::IspSessionChoices::current() = {};
        // The text is recorded before the answer is worked out, so shown also holds a box whose
        // answer function is still running. With no answer set, every box gets Yes, which is what
        // lets a run pass its questions unattended.
        runner.emplace([this](wxDialog& dialog) {
            const String text = boxText(dialog);
            shown.push_back(text);
            return answer ? answer(dialog, text) : int(wxID_YES);
        });
    }
    void TearDown() override
    {
        // The wizard goes first, while the mediator, the host and the dialog hook it may still use
        // exist; the pump then handles the events its deletion left behind. A test that deleted
        // the wizard itself has set the pointer to null, and deleting null does nothing.
        delete wizard;
        korr::testing::pumpEvents();
        runner.reset();
        MediatorSimulatorTest::TearDown();
        txcore::IspSessionChoices::current() = {};
    }

    // Puts the bytes into the test's folder and returns the full path as the wizard takes it. The
    // extension in the name matters, since the firmware page judges a file by extension as well as
    // by content.
    String write(const char* name, const std::string& bytes)
    {
        korr::testing::writeFile(dir / name, bytes);
        return korr::testing::pathText(dir / name);
    }
    // A main-processor image naming the identity.
    std::string imageFor(const std::string& name, const std::string& version)
    {
        // The identity sits between filler bytes, so it has to be found by searching and not at a
        // fixed start. For "OTHER" and "1.00" that makes 37 bytes of filler, 33 of JSON and 90 of
        // filler, 160 in all.
        return std::string(37, '\x5A') + R"({"Name":")" + name + R"(","Version":")" + version +
               R"("})" + std::string(90, '\xA5');
    }
    // Names the simulated unit itself, whose definition the store has, so choosing this image
    // leads straight to the calibration page.
    std::string unitImage() { return imageFor(unit->name().toUtf8(), unit->version().toUtf8()); }

    // A definition file of another unit, "OTHER" 1.00, not installed.
    String writeOtherDefinition()
    {
        // Starts from the complete host definition and changes what tells units apart. The
        // identity and the separate name and version fields are set to the same values, so that
        // the two agree in the saved file.
        auto other = simtest::makeHostDefinition();
        other->setIdentity(vellora::EcuIdentity::fromJson(
            R"({"Name":"OTHER","Version":"1.00","DefinitionType":"vdf"})"));
        other->setName(String("OTHER"));
        other->setVersion(String("1.00"));
        const String definition = korr::testing::pathText(dir / "other.vdf");
        vellora::saveVdfFile(*other, definition, 35);
        return definition;
    }
    // Replaces the pointer without deleting what it held. A test that needs a second wizard must
    // first delete the current one and set the pointer to null, as the loops below do at the end
    // of each turn.
    IspWizard& make()
    {
        wizard = new IspWizard(nullptr, mediator.get(), *ispHost);
        return *wizard;
    }
    // The user's choice of a file on the firmware page, then Next.
    bool choose(const String& path)
    {
        // The name is set and the changed signal is then emitted by hand, since the wizard acts on
        // the signal. The result is that of goNext(): false means the page refused the file and
        // stays. The wizard must be on the firmware page for the Next to concern this file.
        gw::FileBrowseEdit* picker = wizard->pageSelectFin()->firmwarePicker();
        picker->setFileName(path);
        picker->changed.emit(path);
        return wizard->goNext();
    }

    // Declared first so that it is destroyed after the other members of this class, which may
    // depend on graphics being up.
    gw::ProgramGraphicsScope graphics;
    std::optional<korr::RoamingDataOverrideScope> roaming;
    std::unique_ptr<korr::UserSettings> settings;
    std::unique_ptr<TestHost> ispHost;
    // Owned by the fixture: TearDown() deletes it. Whoever deletes it earlier must set it to null,
    // or it would be deleted twice.
    IspWizard* wizard = nullptr;
    std::vector<String> shown;
    // Gets the dialog and its boxText() and returns the button's id. Empty means Yes to every box;
    // tests set it just before the step whose question they want to answer differently.
    std::function<int(wxDialog&, const String&)> answer;
    std::optional<gw::ModalRunnerHook::Scope> runner;
};

TEST_F(IspWizardTest, TheFirmwareChoiceLeadsToItsPage)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::string bytes;
        // A function and not a page pointer, because the pages belong to a wizard and each case
        // builds a new one.
        std::function<gw::WizardPage*(IspWizard&)> page;
        bool calibrationSteps;
    };
    // The identity in the image decides between the first two routes. The third image carries a
    // valid identity as well, but the calibration mark at its start takes precedence and leads to
    // the bad-firmware page. The fourth has no identity to look up a definition with, so it skips
    // definition and calibration and goes to the steps, where calibration steps are not possible.
    const Case cases[] = {
        {"installed definition", "unit.fin", unitImage(),
         [](IspWizard& w) { return w.pageSelectCal(); }, true},
        {"definition not installed", "other.fin", imageFor("OTHER", "1.00"),
         [](IspWizard& w) { return w.pageInstallVdf(); }, true},
        {"a calibration file", "cal.fin", "ZEPHRIN v2" + unitImage(),
         [](IspWizard& w) { return w.pageBadFin(); }, true},
        {"no identity in a co-processor image", "boot.bin",
         "KORR FW CoPro Boot 00X40" + std::string(1, '\0'),
         [](IspWizard& w) { return w.pageSelectSequence(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IspWizard& w = make();
        ASSERT_EQ(w.currentPage(), w.pageSelectFin());
        EXPECT_TRUE(choose(write(c.file, c.bytes)));
        EXPECT_EQ(w.currentPage(), c.page(w));
        // The bad-firmware page does not lead on to the steps, so the question whether calibration
        // steps are possible is left out for it.
        if (w.currentPage() != w.pageBadFin()) {
            EXPECT_EQ(w.pageSelectSequence()->calibrationStepsPossible(), c.calibrationSteps);
        }
        // Back returns to the firmware page.
        EXPECT_TRUE(w.goBack());
        EXPECT_EQ(w.currentPage(), w.pageSelectFin());
        delete wizard;
        wizard = nullptr;
        korr::testing::pumpEvents();
    }
    // The list is not cleared between the cases, so this covers all four: routing and going back
    // show no box.
    EXPECT_TRUE(shown.empty());
}

TEST_F(IspWizardTest, TheTitleNamesTheImageUntilAReadFails)
{
    IspWizard& w = make();
    EXPECT_EQ(String(w.GetTitle()), String("Program Firmware"));
    w.readFirmware(write("unit.fin", unitImage()));
    EXPECT_EQ(String(w.GetTitle()), String("Program Firmware - ") + unit->name());
    // This file was never written. The failed read must also undo what the good read before it
    // left, both the name in the title and nameFound; otherwise the wizard would go on describing
    // the earlier image.
    w.readFirmware(korr::testing::pathText(dir / "gone.fin"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].StartsWith("An error occurred reading firmware image:\n\n")) << shown[0];
    EXPECT_EQ(String(w.GetTitle()), String("Program Firmware"));
    EXPECT_FALSE(w.firmware().nameFound);
}

TEST_F(IspWizardTest, TheFirmwarePageRefusesWhatIsNoFirmware)
{
    struct Case
    {
        const char* file;
        std::string bytes; // empty: no file
        const char* message;
    };
    // One case for each refusal: existence, extension, content. "plain.BIN" passes the extension
    // test in spite of its capitals, but a main-processor image is not accepted as a 'bin' file;
    // the same bytes under a 'fin' name are accepted at the end of this test.
    const Case cases[] = {
        {"missing.fin", "", "The selected firmware file does not exist."},
        {"notes.txt", "text", "Only files of type 'fin' or 'bin' may be selected."},
        {"plain.BIN", unitImage(), "Selected file does not appear to be valid firmware."},
    };
    IspWizard& w = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        shown.clear();
        const String path =
            c.bytes.empty() ? korr::testing::pathText(dir / c.file) : write(c.file, c.bytes);
        EXPECT_FALSE(choose(path));
        EXPECT_EQ(w.currentPage(), w.pageSelectFin());
        ASSERT_FALSE(shown.empty());
        // The refusal is looked for in the last box, which leaves room for boxes shown earlier,
        // while the choice itself was being handled.
        EXPECT_EQ(shown.back(), String(c.message));
    }
    // Any case of the extensions passes, ".finx" too although the message
    // names only two.
    shown.clear();
    EXPECT_TRUE(choose(write("UNIT.Fin", unitImage())));
    EXPECT_EQ(w.currentPage(), w.pageSelectCal());
}

// The page has two ways out, the tick for programming anyway and the installation of the
// definition. Both are tried on the same page, one after the other.
TEST_F(IspWizardTest, TheDefinitionPageWaitsForTheInstallationOrTheTick)
{
    IspWizard& w = make();
    const String definition = writeOtherDefinition();
    ASSERT_TRUE(choose(write("other.fin", imageFor("OTHER", "1.00"))));
    ASSERT_EQ(w.currentPage(), w.pageInstallVdf());
    txcore::IspPageInstallVdf& page = *w.pageInstallVdf();
    EXPECT_TRUE(String(page.label()->label()->GetLabel()).Contains("OTHER"))
        << String(page.label()->label()->GetLabel());
    EXPECT_FALSE(page.isNextEnabled());
    EXPECT_FALSE(w.goNext());
    page.programAnywayCheck()->SetValue(true);
    EXPECT_TRUE(page.isNextEnabled());
    // The tick is taken back so that the move further down can come from the installation alone.
    page.programAnywayCheck()->SetValue(false);

    // Installed from elsewhere while the page shows: the wizard moves on.
    const vellora::InstalledEcu made = vellora::installEcuFromPath(*store, definition);
    EXPECT_FALSE(made.identity.empty());
    // Asked for by name and version, without the DefinitionType that the installed identity
    // carries: an image names no more than these two, and they must be enough to find the
    // definition.
    EXPECT_TRUE(store->isInstalled(
        {vellora::EcuIdentity::fromJson(R"({"Name":"OTHER","Version":"1.00"})")}))
        << made.identity.toJson();
    // The wizard hears of the installation through events, so the page changes only while they are
    // pumped; goNext() is not called here.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return w.currentPage() == w.pageSelectCal(); }));
    EXPECT_TRUE(shown.empty());
}

// The first wizard installs a definition together with the firmware choice, the second one has to
// recall it. The pair must therefore survive in a file and not just in the first wizard.
TEST_F(IspWizardTest, AReinstalledDefinitionIsRememberedForItsFirmware)
{
    const String definition = writeOtherDefinition();
    const String firmware = write("other.fin", imageFor("OTHER", "1.00"));
    {
        IspWizard& w = make();
        w.pageSelectFin()->firmwarePicker()->setFileName(firmware);
        w.pageSelectFin()->firmwarePicker()->changed.emit(firmware);
        // With this tick, Next hands the picked definition to the host's installDefinitionFile()
        // before it chooses the page. "OTHER" was not installed until then, so without the tick
        // the same image would lead to the definition page.
        w.pageSelectFin()->reinstallCheck()->SetValue(true);
        w.pageSelectFin()->definitionPicker()->setFileName(definition);
        ASSERT_TRUE(w.goNext());
        // Installed before routing: straight to the calibration.
        EXPECT_EQ(ispHost->definitionInstalls, 1);
        EXPECT_EQ(w.currentPage(), w.pageSelectCal());
        delete wizard;
        wizard = nullptr;
        korr::testing::pumpEvents();
    }
    const txcore::IspFinVdfMap map = txcore::IspFinVdfMap::read(txcore::IspFinVdfMap::filePath());
    ASSERT_EQ(map.entries.size(), 1u);
    // The map goes from the firmware's full path to the definition's full path, so the same image
    // under another path is another entry.
    EXPECT_EQ(map.entries.at(firmware), definition);
    // A new wizard offers the same definition with the same file.
    IspWizard& again = make();
    again.pageSelectFin()->firmwarePicker()->setFileName(firmware);
    again.pageSelectFin()->firmwarePicker()->changed.emit(firmware);
    // The test sets nothing on the second wizard's definition picker: its value comes from the
    // map, as the reaction to the changed signal of the firmware picker.
    EXPECT_EQ(again.pageSelectFin()->definitionPicker()->value(), definition);
    EXPECT_EQ(txcore::IspFileHistory(*settings, "vdf").entries(), std::vector<String>{definition});
}

TEST(IspFinVdfMap, ReadsOnlyWellFormedFilesOfItsSize)
{
    korr::testing::TempDir dir;
    txcore::IspFinVdfMap map;
    map.entries[String("/a/x.fin")] = String("/b/x.vdf");
    // "&", "<" and ">" have a meaning in XML, so this pair comes back equal only if they are
    // escaped on writing and restored on reading.
    map.entries[String("/a/y & z.fin")] = String("/b/<y>.vdf");
    const String path = korr::testing::pathText(dir / "isp_fin_vdf.xml");
    map.write(path);
    EXPECT_EQ(txcore::IspFinVdfMap::read(path).entries, map.entries);
    const std::string text = korr::testing::readFile(dir / "isp_fin_vdf.xml");
    EXPECT_NE(text.find("vdf_fin"), std::string::npos);

    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // A file that cannot be used gives an empty map and no exception, so a damaged file costs the
    // remembered pairs but does not stop the wizard. The last case is one byte over the limit.
    const Case cases[] = {
        {"not XML", "garbage"},
        {"another root", "<?xml version=\"1.0\"?><other/>"},
        {"too large", std::string(txcore::IspFinVdfMap::kMaxFileBytes + 1, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korr::testing::writeFile(dir / "bad.xml", c.bytes);
        EXPECT_TRUE(
            txcore::IspFinVdfMap::read(korr::testing::pathText(dir / "bad.xml")).entries.empty());
    }
}

TEST(IspFileHistory, KeepsTheNewestTenOnce)
{
    korr::testing::TempDir dir;
    korr::UserSettings settings(korr::testing::pathText(dir / "settings.xml"));
    txcore::IspFileHistory history(settings, "fin");
    // Adds f0 to f11. The newest stands first and the list is cut at its limit, so f11 to f2
    // remain and f0 and f1 have dropped out.
    for (int i = 0; i < 12; ++i)
        history.add(String("f") + String(std::to_string(i)));
    std::vector<String> list = history.entries();
    ASSERT_EQ(list.size(), txcore::IspFileHistory::kMaxEntries);
    EXPECT_EQ(list.front(), String("f11"));
    EXPECT_EQ(list.back(), String("f2"));
    // "f5" is in the list already. Adding it again moves it to the front instead of storing it
    // twice: f5, f11, f10 and so on.
    history.add(String("f5"));
    list = history.entries();
    EXPECT_EQ(list.front(), String("f5"));
    EXPECT_EQ(std::count(list.begin(), list.end(), String("f5")), 1);
    // The stored form is one string joined with semicolons, newest first, under a key that ends in
    // the name given to the constructor. Lists such as "fin" and "vdf" are thus kept apart.
    EXPECT_EQ(settings.value(String("ispwizard/history/fin")).toString().StartsWith("f5;f11;"),
              true);
}

TEST_F(IspWizardTest, TheCalibrationChoicesDecideTheSteps)
{
    IspWizard& w = make();
    ASSERT_TRUE(choose(write("unit.fin", unitImage())));
    txcore::IspPageSelectCal& cal = *w.pageSelectCal();
    txcore::IspPageSelectSequence& steps = *w.pageSelectSequence();

    // Without an upload there is no file to ask for, so the picker is disabled, yet Next stays
    // enabled: leaving the calibration alone is a complete choice.
    cal.dontUploadRadio()->SetValue(true);
    EXPECT_FALSE(cal.filePicker()->IsEnabled());
    EXPECT_TRUE(cal.isNextEnabled());
    // A picked file takes the choice back to the file.
    cal.filePicker()->setFileName(String("x.cal"));
    cal.filePicker()->changed.emit(String("x.cal"));
    EXPECT_FALSE(cal.dontUpload());
    EXPECT_TRUE(cal.programFileRadio()->GetValue());
    // So does a conversion.
    cal.dontUploadRadio()->SetValue(true);
    // The host's prepared path stands in for a conversion the user has carried out. onConvert()
    // must put it into the picker and select the file choice, or the converted file would not be
    // used.
    ispHost->converted = String("converted.cal");
    cal.onConvert();
    EXPECT_FALSE(cal.dontUpload());
    EXPECT_EQ(cal.filePicker()->value(), String("converted.cal"));

    struct Case
    {
        const char* what;
        bool autoConvert;
        bool dontUpload;
        bool preClear;
        bool shown;
        const char* label;
    };
    // The calibration choice decides the label; pre-clearing decides whether the step shows when
    // nothing is uploaded. With nothing uploaded and the calibration cleared, the step resets it
    // to defaults. Without clearing there is nothing to do, so the check box is hidden while its
    // label keeps the reset text.
    const Case cases[] = {
        {"auto-convert", true, false, true, true, "Program Converted Calibration"},
        {"a file", false, false, false, true, "Program Calibration"},
        {"nothing, pre-cleared", false, true, true, true, "Reset Calibration to Defaults"},
        {"nothing, not cleared", false, true, false, false, "Reset Calibration to Defaults"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.autoConvert)
            cal.autoConvertRadio()->SetValue(true);
        else if (c.dontUpload)
            cal.dontUploadRadio()->SetValue(true);
        else
            cal.programFileRadio()->SetValue(true);
        steps.preClearCheck()->SetValue(c.preClear);
        // The steps follow from the state of both pages, so they are worked out again after the
        // controls have been set and before they are compared.
        steps.updateSteps();
        EXPECT_EQ(steps.calibrationCheck()->IsShown(), c.shown);
        EXPECT_EQ(steps.calibrationStepLabel(), String(c.label));
    }
}

TEST_F(IspWizardTest, AConvertedCalibrationNeedsTheInstalledDefinition)
{
    IspWizard& w = make();
    // Ticked before the page is reached. The image of the unknown unit still stops at the
    // definition page, and the tick lets the next goNext() pass it without an installation.
    w.pageInstallVdf()->programAnywayCheck()->SetValue(true);
    ASSERT_TRUE(choose(write("other.fin", imageFor("OTHER", "1.00"))));
    ASSERT_TRUE(w.goNext());
    ASSERT_EQ(w.currentPage(), w.pageSelectCal());
    w.pageSelectCal()->autoConvertRadio()->SetValue(true);
    w.pageSelectSequence()->updateSteps();
    // The radio button is set, but converting needs a definition for the new firmware and none is
    // installed. The request therefore counts as not made, and the step has the label of an
    // ordinary upload.
    EXPECT_FALSE(w.autoConvertRequested());
    EXPECT_EQ(w.pageSelectSequence()->calibrationStepLabel(), String("Program Calibration"));
}

TEST_F(IspWizardTest, APackageRunsNoCalibrationSteps)
{
    IspWizard& w = make();
    // The extension alone makes it a package here: the content is plain text, and isFinxFirmware()
    // is true all the same. The three optional steps are hidden on that ground.
    w.readFirmware(write("unit.finx", "not a package"));
    w.pageSelectSequence()->updateSteps();
    EXPECT_TRUE(w.isFinxFirmware());
    EXPECT_FALSE(w.pageSelectSequence()->engineStoppedCheck()->IsShown());
    EXPECT_FALSE(w.pageSelectSequence()->preClearCheck()->IsShown());
    EXPECT_FALSE(w.pageSelectSequence()->calibrationCheck()->IsShown());
}

TEST_F(IspWizardTest, RefusingTheSafetyQuestionAbortsOnTheErrorPage)
{
    IspWizard& w = make();
    ASSERT_TRUE(choose(write("unit.fin", unitImage())));
    w.pageSelectCal()->dontUploadRadio()->SetValue(true);
    ASSERT_TRUE(w.goNext());
    ASSERT_EQ(w.currentPage(), w.pageSelectSequence());
    // Set this late so that No meets the question asked on leaving the step page.
    answer = [](wxDialog&, const String&) { return int(wxID_NO); };
    // goNext() returns true although the run is refused: the wizard does leave the step page, and
    // ends on the error page instead of staying on the working page.
    EXPECT_TRUE(w.goNext());
    EXPECT_EQ(w.currentPage(), w.pageError());
    // Refusal has a result code of its own, 8, and the page shows the mediator's text for it. The
    // same text is expected below when the co-processor warning is refused.
    EXPECT_EQ(String(w.pageError()->errorLabel()->GetLabel()), mediator->errorText(8));
    const StatusMessage* last = mediator->statusMessages().lastMessage();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, String("Firmware programming aborted"));
    EXPECT_EQ(last->level, 3);
    // The result page: Cancel hidden; Back to the steps starts nothing.
    EXPECT_FALSE(w.cancelButton()->IsShown());
    // Back from the error page leads to the step page, past the working page. If it entered the
    // working page, a new run would start.
    EXPECT_TRUE(w.goBack());
    EXPECT_EQ(w.currentPage(), w.pageSelectSequence());
    EXPECT_TRUE(w.cancelButton()->IsShown());
    EXPECT_EQ(w.pagePerformComms()->activeTransaction(), nullptr);
}

TEST_F(IspWizardTest, ProgramsTheUnitWithTheChosenCalibration)
{
    struct Case
    {
        const char* what;
        bool autoConvert;
        bool preClear;
        bool engineStopped;
        std::size_t steps;
    };
    // The count depends on the choices, since each ticked step adds its transaction to the chain.
    // The order of the cases matters too: the second begins with the unit online, which the first
    // run brought about.
    const Case cases[] = {
        // connect, firmware, connect, read back
        {"read back", false, false, false, 4},
        // connect, engine, read, clear, firmware, connect, write converted;
        // the unit is online from the run before.
        {"converted", true, true, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IspWizard& w = make();
        ASSERT_TRUE(choose(write("unit.fin", unitImage())));
        if (c.autoConvert)
            w.pageSelectCal()->autoConvertRadio()->SetValue(true);
        else
            w.pageSelectCal()->dontUploadRadio()->SetValue(true);
        ASSERT_TRUE(w.goNext());
        w.pageSelectSequence()->preClearCheck()->SetValue(c.preClear);
        w.pageSelectSequence()->engineStoppedCheck()->SetValue(c.engineStopped);
        w.pageSelectSequence()->updateSteps();
        ASSERT_TRUE(w.goNext());
        ASSERT_EQ(w.currentPage(), w.pagePerformComms());
        txcore::IspPagePerformComms& perform = *w.pagePerformComms();
        ASSERT_NE(perform.activeTransaction(), nullptr);
        EXPECT_FALSE(mediator->isFirmwareProgrammingIdle());
        // Read right after the start, so the count is that of the chain as planned. The wait for
        // its end comes afterwards.
        const std::vector<String> titles = perform.chainTitles();
        ASSERT_EQ(titles.size(), c.steps);
        EXPECT_TRUE(
            korr::testing::pumpUntil([&] { return perform.complete(); }, std::chrono::seconds(90)));
        EXPECT_EQ(perform.resultCode(), 0u)
            << perform.errorText() << mediator->errorText(perform.resultCode());
        EXPECT_EQ(w.currentPage(), w.pageSuccess());
        EXPECT_TRUE(w.isLastPage());
        // True only for the run that was asked to convert. The other run reads the calibration
        // back after programming and converts nothing.
        EXPECT_EQ(perform.converted(), c.autoConvert);
        if (c.autoConvert) {
            const String downloaded = perform.downloadedPath();
            EXPECT_TRUE(downloaded.Contains("auto_isp/downloaded/")) << downloaded;
            EXPECT_TRUE(downloaded.EndsWith(".cal")) << downloaded;
        }
        // Over: Program Firmware... is available again.
        EXPECT_TRUE(
            korr::testing::pumpUntil([&] { return mediator->isFirmwareProgrammingIdle(); }));
        delete wizard;
        wizard = nullptr;
        korr::testing::pumpEvents();
    }
}

// The request holds what the user would otherwise choose page by page, so the wizard opens on a
// page that sums it up and goes from there directly to the working page.
TEST_F(IspWizardTest, AnAutomaticRunHasTwoPagesAndNoWayBack)
{
    IspWizard& w = make();
    vellora::IspRequest request;
    request.firmwarePath = write("unit.fin", unitImage());
    request.convertCalibration = true;
    w.startAutomatic(request);
    EXPECT_TRUE(w.automatic());
    EXPECT_EQ(w.currentPage(), w.pageAuto());
    EXPECT_EQ(w.pageAuto()->next(), w.pagePerformComms());
    const String text(w.pageAuto()->label()->GetLabel());
    EXPECT_TRUE(text.StartsWith("This will program new firmware to the ECU.\n- ")) << text;
    EXPECT_TRUE(text.Contains(unit->name())) << text;
    EXPECT_TRUE(text.Contains("The existing calibration in the ECU will be converted")) << text;
    EXPECT_TRUE(text.EndsWith("Click 'Next' to continue.")) << text;
    // The safety question is asked in an automatic run as well, and No ends it on the error page.
    answer = [](wxDialog&, const String&) { return int(wxID_NO); };
    EXPECT_TRUE(w.goNext());
    EXPECT_EQ(w.currentPage(), w.pageError());
    // With no previous page, Back has nowhere to go from either page: an automatic run has no
    // choices to return to.
    EXPECT_EQ(w.pagePerformComms()->previous(), nullptr);
    EXPECT_EQ(w.pageError()->previous(), nullptr);
    // Nothing of an automatic run goes into the recent files.
    EXPECT_TRUE(txcore::IspFileHistory(*settings, "fin").entries().empty());
}

TEST_F(IspWizardTest, TheWorkingPageShowsTheRunsMessagesAndAsksBeforeCancelling)
{
    IspWizard& w = make();
    txcore::IspPagePerformComms& perform = *w.pagePerformComms();
    struct Line
    {
        const char* text;
        vellora::CommsMsgLevel level;
        const char* first;
        const char* second;
    };
    // A detail goes to the second line and leaves the first. Any other level shown here replaces
    // the first line and empties the second, so a detail does not stay under a message it doesn't
    // belong to. The lines run in this order because each expects what the one before left behind.
    const Line lines[] = {
        {"one", vellora::CommsMsgInfo, "one", ""},
        {"detail", vellora::CommsMsgDetail, "one", "detail"},
        {"warning", vellora::CommsMsgWarning, "warning", ""},
        {"bad", vellora::CommsMsgError, "bad", ""},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        perform.onStatusMessage(String(line.text), line.level);
        EXPECT_EQ(String(perform.statusLabel()->GetLabel()), String(line.first));
        EXPECT_EQ(String(perform.status2Label()->GetLabel()), String(line.second));
    }
    // Errors alone are collected, each with a line break after it. The warning shown before is not
    // part of the text.
    EXPECT_EQ(perform.errorText(), String("bad\n"));
    // Progress beyond its range or not a number moves the bar no further.
    for (double fraction : {0.5, 2.0, std::nan(""), 1.0})
        perform.onProgress(fraction);

    // A run in flight: Cancel asks, and No keeps the wizard.
    ASSERT_TRUE(choose(write("unit.fin", unitImage())));
    w.pageSelectCal()->dontUploadRadio()->SetValue(true);
    ASSERT_TRUE(w.goNext());
    ASSERT_TRUE(w.goNext());
    ASSERT_NE(perform.activeTransaction(), nullptr);
    shown.clear();
    answer = [](wxDialog&, const String&) { return int(wxID_NO); };
    // canCancel() asks the question itself and returns the answer as a bool. False here means the
    // wizard must stay open and the run goes on.
    EXPECT_FALSE(perform.canCancel());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              String("Are you sure you wish to abort the firmware programming procedure?"));
    // Entering the page again while it runs starts nothing.
    answer = nullptr;
    shown.clear();
    // Links the step page to the working page again and returns to it, so that the following Next
    // enters the working page a second time while the first transaction is active. That entry must
    // be turned away, since two chains would otherwise use one unit.
    w.pageSelectSequence()->chain(w.pagePerformComms());
    w.setPage(w.pageSelectSequence());
    ASSERT_TRUE(w.goNext());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), String("A transaction already appears to be in progress."));
    // The run that was in flight from the start must still reach its end, in spite of the refused
    // cancel and the second entry.
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return perform.complete(); }, std::chrono::seconds(90)));
}

TEST_F(IspWizardTest, AFailedConversionAbortsAndAnAutomaticRunOffersBackups)
{
    // The download itself works; loading the downloaded file throws, so the conversion has nothing
    // to work on. The run then has to stop before the new firmware is uploaded.
    ispHost->failDownloadedLoad = true;
    const String image = write("unit.fin", unitImage());
    // The same failure is reached in both ways, and the one difference expected is the offer of
    // backups. By hand the wizard stands on the step page before the common goNext(), in the
    // automatic run on its summary page.
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "by hand");
        IspWizard& w = make();
        if (automatic) {
            vellora::IspRequest request;
            request.firmwarePath = image;
            request.convertCalibration = true;
            w.startAutomatic(request);
        } else {
            ASSERT_TRUE(choose(image));
            w.pageSelectCal()->autoConvertRadio()->SetValue(true);
            ASSERT_TRUE(w.goNext());
        }
        shown.clear();
        // No to the offer of backups keeps the save dialogs from opening; the other questions need
        // Yes, or the run would end before the conversion.
        answer = [](wxDialog&, const String& text) {
            return text.StartsWith("Firmware Programming Failed.") ? int(wxID_NO) : int(wxID_YES);
        };
        ASSERT_TRUE(w.goNext());
        txcore::IspPagePerformComms& perform = *w.pagePerformComms();
        EXPECT_TRUE(
            korr::testing::pumpUntil([&] { return perform.complete(); }, std::chrono::seconds(90)));
        // The page change and the offer can follow after the run counts as complete, so the
        // remaining events are handled before either is checked.
        korr::testing::pumpEvents();
        EXPECT_NE(perform.resultCode(), 0u);
        EXPECT_EQ(w.currentPage(), w.pageError());
        EXPECT_TRUE(perform.errorText().Contains(
            "The calibration conversion failed - aborted firmware upload."))
            << perform.errorText();
        EXPECT_FALSE(perform.converted());
        const bool offered = std::any_of(shown.begin(), shown.end(), [](const String& text) {
            return text.StartsWith("Firmware Programming Failed.");
        });
        EXPECT_EQ(offered, automatic);
        delete wizard;
        wizard = nullptr;
        korr::testing::pumpEvents();
    }
}

// An automatic run whose conversion failed offers the backups, and each save
// dialog decides where the backup goes: a chosen file gets the downloaded
// calibration, a cancelled dialog writes nothing, a file that cannot be
// written says so (its partial file stands in the way).
TEST_F(IspWizardTest, TheBackupSaveDialogsOfAFailedAutomaticRun)
{
    ispHost->failDownloadedLoad = true;
    const String image = write("unit.fin", unitImage());
    struct Case
    {
        const char* what;
        bool chosen;
        const char* target; // in the test folder's "backups"
        bool written;
        bool error;
    };
    const Case cases[] = {
        {"saved", true, "saved.cal", true, false},
        {"cancelled", false, "cancelled.cal", false, false},
        {"cannot be written", true, "blocked.cal", false, true},
    };
    const std::filesystem::path backups = dir / "backups";
    // Creates "backups" and, inside it, a directory with the name the partial file of
    // "blocked.cal" would have. A file cannot be opened for writing where a directory stands, so
    // that save fails while the others in the same folder work.
    std::filesystem::create_directories(backups / "blocked.cal.part");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IspWizard& w = make();
        vellora::IspRequest request;
        request.firmwarePath = image;
        request.convertCalibration = true;
        w.startAutomatic(request);
        const wxString target = korr::testing::pathText(backups / c.target);
        std::vector<String> titles;
        shown.clear();
        answer = [&](wxDialog& dialog, const String&) {
            auto* save = dynamic_cast<wxFileDialog*>(&dialog);
            // The offer of backups, and every other question: yes.
            if (!save)
                return int(wxID_YES);
            // Recorded ahead of the decision to save or cancel, so a cancelled dialog is counted
            // too.
            titles.emplace_back(save->GetMessage());
            EXPECT_TRUE(save->HasFlag(wxFD_SAVE));
            EXPECT_TRUE(save->HasFlag(wxFD_OVERWRITE_PROMPT));
            if (!c.chosen)
                return int(wxID_CANCEL);
            // GTK's chooser gives its path only once it has shown: it is
            // answered once it shows holding the file (set until it does).
            save->SetPath(target);
            // ShowModal() below does not return until the dialog is ended, so the answer has to
            // come from inside its event loop. The timer lives on this stack frame, which lasts as
            // long as that call.
            wxTimer timer;
            int tries = 0;
            timer.Bind(wxEVT_TIMER, [save, &target, &tries](wxTimerEvent&) {
                if (!save->IsShown() || !save->IsModal())
                    return;
                // Accepted once the chooser reports the wanted path. After more than 200 tries at
                // 50 ms, about ten seconds, the dialog is cancelled, so a chooser that won't take
                // the path fails the test and does not hang it.
                if (save->GetPath() == target)
                    save->EndModal(wxID_OK);
                else if (++tries > 200)
                    save->EndModal(wxID_CANCEL);
                else
                    save->SetPath(target);
            });
            timer.Start(50);
            // The qualified name calls wxFileDialog's own ShowModal() without virtual dispatch, so
            // an override in a derived class is passed over.
            return save->wxFileDialog::ShowModal();
        };
        ASSERT_TRUE(w.goNext());
        txcore::IspPagePerformComms& perform = *w.pagePerformComms();
        ASSERT_TRUE(
            korr::testing::pumpUntil([&] { return perform.complete(); }, std::chrono::seconds(90)));
        // The save dialog may open after the run is complete, so its title is waited for
        // separately.
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return !titles.empty(); }));
        korr::testing::pumpEvents();
        // Only the downloaded calibration is held: the conversion failed.
        EXPECT_EQ(titles, std::vector<String>{String("Save Backup of Downloaded Calibration")});
        // The backup is a copy: the downloaded file must still be there after the dialog, and the
        // bytes of the two are compared.
        const String downloaded = perform.downloadedPath();
        ASSERT_TRUE(korr::pathExists(downloaded));
        EXPECT_EQ(std::filesystem::is_regular_file(backups / c.target), c.written);
        if (c.written)
            EXPECT_EQ(korr::testing::readFile(backups / c.target),
                      korr::testing::readFile(std::filesystem::path(downloaded.toStdWString())));
        // The message names the full target path, so it is matched as a whole. It must appear for
        // the blocked file and be absent after a save and after a cancel.
        const bool errorShown = std::any_of(shown.begin(), shown.end(), [&](const String& text) {
            return text ==
                   String("Failed to save calibration to \"") + String(target) + String("\"");
        });
        // Lists the boxes shown, as a help in reading a failure. Google Test evaluates what is
        // streamed into an expectation only when that expectation fails.
        EXPECT_EQ(errorShown, c.error) << [&] {
            std::string all;
            for (const String& text : shown)
                all += text.toUtf8() + " | ";
            return all;
        }();
        delete wizard;
        wizard = nullptr;
        korr::testing::pumpEvents();
    }
}

// Once the sequence has changed the unit, Cancel warns of the consequences
// (the line added once, to the question asked before anything changed).
TEST_F(IspWizardTest, CancelAfterTheUnitChangedWarnsOnce)
{
    IspWizard& w = make();
    ASSERT_TRUE(choose(write("unit.fin", unitImage())));
    w.pageSelectCal()->dontUploadRadio()->SetValue(true);
    ASSERT_TRUE(w.goNext());
    // Clearing the calibration comes before the firmware in the chain, so the unit is changed
    // early and most of the run is still ahead when Cancel is tried.
    w.pageSelectSequence()->preClearCheck()->SetValue(true);
    w.pageSelectSequence()->updateSteps();
    ASSERT_TRUE(w.goNext());
    txcore::IspPagePerformComms& perform = *w.pagePerformComms();
    // Completion ends the wait too, so a run that ends too soon is reported by the next assertion
    // at once and not after the full timeout.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return perform.ecuChanged() || perform.complete(); },
                                         std::chrono::seconds(90)));
    ASSERT_FALSE(perform.complete()) << "the run ended before it could be cancelled";
    const String question =
        String("Are you sure you wish to abort the firmware programming procedure?") +
        String("\r\nThis is not advisable and may result in the ECU becoming unusable.");
    // Asked twice because the warning is added to the question: were it added at each request, the
    // second box would hold it two times and differ from the expected text.
    for (int asked = 0; asked < 2; ++asked) {
        shown.clear();
        answer = [](wxDialog&, const String&) { return int(wxID_NO); };
        ASSERT_NE(perform.activeTransaction(), nullptr);
        EXPECT_FALSE(perform.canCancel());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], question);
    }
    answer = nullptr;
    // After two refusals the run must be unharmed and reach its end.
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return perform.complete(); }, std::chrono::seconds(90)));
}

// A unit of the co-processor rule ("ZR80", its co-processor on "02X10")
// given a co-processor image before "00x35": the warning asks, Abort is the
// answer it falls back on, and the answer decides whether the rest runs.
class IspWizardCoProTest : public IspWizardTest
{
protected:
    // Runs the ordinary simulator front and then alters the unit's memory. The write has to come
    // second, when the simulation has been set up; the five characters of "02X10" go to the
    // co-processor's address without a terminator.
    class Front : public ISimulatorFront
    {
    public:
        explicit Front(std::shared_ptr<vellora::Vdf> vdf) : inner_(vdf) {}
        void showAndRun(EcuSimulation& sim) override
        {
            inner_.showAndRun(sim);
            const std::string version = "02X10";
            simtest::pokeMemory(sim, simtest::kCoProAddress,
                                simtest::Bytes(version.begin(), version.end()));
        }

    private:
        mediatortest::SimulatorFront inner_;
    };
    void SetUp() override
    {
        // The unit is renamed before the base's SetUp(), so that what is set up there already
        // works with a "ZR80".
        unit->setName(String("ZR80"));
        IspWizardTest::SetUp();
        // The guard of the front in place is ended before the guard of the new one is created, so
        // the two do not overlap. Units simulated from here on get the co-processor version from
        // Front.
        frontGuard.reset();
        frontGuard.emplace(std::make_shared<Front>(unit));
    }
    // The co-processor image: its marker names it, the version comes last.
    std::string coProImage()
    {
        // 16 bytes of filler, the marker with version "00.20", a zero byte that ends it, the
        // identity, then 64 bytes of filler. The identity is the unit's own, so the definition is
        // found, and "00.20" lies before the "00x35" at which the warning stops.
        return std::string(16, '\x5A') + "KORR FIRMWARE CoPro 00.20" + std::string(1, '\0') +
               R"({"Name":")" + unit->identity().name() + R"(","Version":")" +
               unit->identity().version() + R"("})" + std::string(64, '\xA5');
    }
};

TEST_F(IspWizardCoProTest, TheWarningIsAnsweredBothWays)
{
    const String coPro = write("copro.bin", coProImage());
    const String main =
        write("unit.fin", imageFor(unit->identity().name(), unit->identity().version()));
    struct Case
    {
        const char* what;
        int reply;
        bool runs;
    };
    // The warning's buttons answer with the ordinary ids: Abort is wxID_NO and Program Anyway is
    // wxID_YES.
    const Case cases[] = {{"Abort", wxID_NO, false}, {"Program Anyway", wxID_YES, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IspWizard& w = make();
        vellora::IspRequest request;
        request.firmwarePath = coPro;
        request.mainProcessorFirmwarePath = main;
        w.startAutomatic(request);
        ASSERT_TRUE(w.isBinFirmware());
        std::vector<String> headings, texts;
        // The reply under test goes to the TaskDialog alone. The other boxes, the safety question
        // among them, get Yes, so the run reaches the warning in both cases. The label checks keep
        // a box without heading or text from being dereferenced and record an empty string for it.
        answer = [&](wxDialog& dialog, const String&) {
            if (auto* task = dynamic_cast<gw::TaskDialog*>(&dialog)) {
                headings.emplace_back(task->headingLabel ? task->headingLabel->GetLabel()
                                                         : wxString());
                texts.emplace_back(task->textLabel ? task->textLabel->GetLabel() : wxString());
                return c.reply;
            }
            return int(wxID_YES);
        };
        ASSERT_TRUE(w.goNext());
        txcore::IspPagePerformComms& perform = *w.pagePerformComms();
        // Waits for the warning, but also ends on completion or on the error page, so that a run
        // without a warning fails at the comparison of the headings and not by timeout.
        ASSERT_TRUE(korr::testing::pumpUntil(
            [&] {
                return !headings.empty() || perform.complete() || w.currentPage() == w.pageError();
            },
            std::chrono::seconds(90)));
        ASSERT_EQ(headings,
                  std::vector<String>{String("CoPro Version Incompatibility - Continue?")});
        EXPECT_TRUE(texts[0].StartsWith("Programming CoPro version prior to 00x35 into ZR80"))
            << texts[0];
        if (c.runs) {
            // The chain must still be busy after the answer. At its end the code is merely
            // required to differ from 8, the code of a refusal; how the rest of the run turns out
            // is not judged here.
            EXPECT_FALSE(mediator->isFirmwareProgrammingIdle()) << "the rest of the chain runs";
            EXPECT_TRUE(korr::testing::pumpUntil([&] { return perform.complete(); },
                                                 std::chrono::seconds(90)));
            EXPECT_NE(perform.resultCode(), 8u);
        } else {
            korr::testing::pumpEvents();
            // Abort ends like a refused safety question: error page, text 8, the same status
            // message, and a mediator that is free again.
            EXPECT_EQ(w.currentPage(), w.pageError());
            EXPECT_EQ(String(w.pageError()->errorLabel()->GetLabel()), mediator->errorText(8));
            const StatusMessage* last = mediator->statusMessages().lastMessage();
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->text, String("Firmware programming aborted"));
            EXPECT_TRUE(mediator->isFirmwareProgrammingIdle());
        }
        delete wizard;
        wizard = nullptr;
        // The next case starts a run on the same mediator, so this one is given the time to
        // finish.
        korr::testing::pumpUntil([&] { return mediator->isFirmwareProgrammingIdle(); });
        korr::testing::pumpEvents();
    }
}

// The rest of the chain cannot start when the unit was lost while the
// warning asked and its port can no longer be opened: the result page
// shows 17.
TEST_F(IspWizardCoProTest, ARestThatCannotStartEndsOnSeventeen)
{
    IspWizard& w = make();
    vellora::IspRequest request;
    request.firmwarePath = write("copro.bin", coProImage());
    request.mainProcessorFirmwarePath =
        write("unit.fin", imageFor(unit->identity().name(), unit->identity().version()));
    w.startAutomatic(request);
    bool asked = false;
    // The unit is lost inside the answer, between the warning and the rest of the chain. The
    // connection is closed first and the port then set to none, so it cannot be opened again; Yes
    // then asks for a rest that has no way to start.
    answer = [&](wxDialog& dialog, const String&) {
        if (dynamic_cast<gw::TaskDialog*>(&dialog)) {
            asked = true;
            mediator->closeConnectionAndWait();
            txcore::PortSettings(host.settings).selectedType().setValue(korr::PortNone);
        }
        return int(wxID_YES);
    };
    ASSERT_TRUE(w.goNext());
    txcore::IspPagePerformComms& perform = *w.pagePerformComms();
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return perform.complete(); }, std::chrono::seconds(90)));
    korr::testing::pumpEvents();
    // Shows that the failure below comes from the lost port: had the warning not been asked, the
    // port would not have been touched.
    EXPECT_TRUE(asked);
    EXPECT_EQ(perform.resultCode(), 17u);
    EXPECT_EQ(w.currentPage(), w.pageError());
    EXPECT_EQ(String(w.pageError()->errorLabel()->GetLabel()), mediator->errorText(17));
    // No transaction may be left behind by the failed start, and the mediator must become idle, or
    // another run would find one in progress.
    EXPECT_EQ(perform.activeTransaction(), nullptr);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return mediator->isFirmwareProgrammingIdle(); }));
}

// Every page at 150 %, in the light and the dark theme, pictured as the
// user reaches it: no text of a page or of the wizard's buttons is cut or
// covered.
TEST_F(IspWizardTest, EveryPageShowsItsTextsWholeAtOneAndAHalfTimesTheSize)
{
    // The handler is needed to save the pictures. It is added when missing, since handlers are
    // registered for the whole process; wxWidgets takes ownership of the new object.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const String image = write("unit.fin", unitImage());
    const String calibrationLike = write("cal.fin", "ZEPHRIN v2" + unitImage());
    const String other = write("other.fin", imageFor("OTHER", "1.00"));
    for (const int theme : {0, 1}) {
        const std::string look = theme ? "dark" : "light";
        // Theme and scale are set before the wizard is built and stay until the end of the turn,
        // after the wizard is deleted, so its windows exist under one look throughout.
        korr::testing::ThemeScope themed(theme);
        korr::testing::DisplayScale scaled(150);
        // Works on the member wizard, so it serves both wizards of a turn. An ASSERT in it leaves
        // the lambda alone; the test goes on with the next page. Layout and settling come before
        // the check, as the texts are measured in their final places. A picture is named like
        // "isp-wizard-select-light-150.png".
        const auto look_at = [&](const std::string& page) {
            SCOPED_TRACE(page);
            wizard->Layout();
            wizard->Update();
            korr::testing::settle(5);
            ASSERT_NE(wizard->currentPage(), nullptr);
            // The page is checked by itself and then the whole wizard, which adds the buttons
            // around the page.
            fitcheck::expectTextsFit(wizard->currentPage(), page + ", " + look);
            fitcheck::expectTextsFit(wizard, "wizard, " + page + ", " + look);
            wxBitmap shot;
            gw::renderWindowToBitmap(wizard, shot, 24);
            ASSERT_TRUE(shot.IsOk());
            EXPECT_TRUE(shot.ConvertToImage().SaveFile(
                korr::testing::screenshotPath("isp-wizard-" + page + "-" + look + "-150.png")
                    .string(),
                wxBITMAP_TYPE_PNG));
        };

        IspWizard& w = make();
        w.Move(20, 20);
        w.Show();
        look_at("select");
        ASSERT_TRUE(choose(calibrationLike));
        ASSERT_EQ(w.currentPage(), w.pageBadFin());
        look_at("bad-firmware");
        // Back to the firmware page, since choose() picks its file there. One wizard thus passes
        // through all the routes of the firmware choice.
        ASSERT_TRUE(w.goBack());
        ASSERT_TRUE(choose(other));
        ASSERT_EQ(w.currentPage(), w.pageInstallVdf());
        look_at("definition");
        ASSERT_TRUE(w.goBack());
        ASSERT_TRUE(choose(image));
        ASSERT_EQ(w.currentPage(), w.pageSelectCal());
        w.pageSelectCal()->autoConvertRadio()->SetValue(true);
        look_at("calibration");
        ASSERT_TRUE(w.goNext());
        ASSERT_EQ(w.currentPage(), w.pageSelectSequence());
        look_at("steps");
        // No to the safety question: the error page.
        answer = [](wxDialog&, const String&) { return int(wxID_NO); };
        ASSERT_TRUE(w.goNext());
        ASSERT_EQ(w.currentPage(), w.pageError());
        look_at("error");
        ASSERT_TRUE(w.goBack());
        // The run, Yes to every question: the working page with its
        // messages, then the success page.
        answer = nullptr;
        // Back from the error page leads to the steps, so the calibration choice is changed from
        // here without visiting its page, and the steps are worked out again. Without an upload or
        // conversion the run needs no calibration file.
        w.pageSelectCal()->dontUploadRadio()->SetValue(true);
        w.pageSelectSequence()->updateSteps();
        ASSERT_TRUE(w.goNext());
        ASSERT_EQ(w.currentPage(), w.pagePerformComms());
        txcore::IspPagePerformComms& perform = *w.pagePerformComms();
        // The working page is pictured once it has its first message. A run that is already
        // complete by then has left the page, so the picture is skipped and not taken of the wrong
        // page.
        ASSERT_TRUE(korr::testing::pumpUntil(
            [&] { return perform.complete() || !perform.statusLabel()->GetLabel().empty(); },
            std::chrono::seconds(30)));
        if (!perform.complete())
            look_at("working");
        ASSERT_TRUE(
            korr::testing::pumpUntil([&] { return perform.complete(); }, std::chrono::seconds(90)));
        ASSERT_EQ(w.currentPage(), w.pageSuccess());
        look_at("success");
        // The mediator must be idle before the wizard is deleted, because the second theme starts
        // a run on it again.
        ASSERT_TRUE(
            korr::testing::pumpUntil([&] { return mediator->isFirmwareProgrammingIdle(); }));
        delete wizard;
        wizard = nullptr;
        korr::testing::pumpEvents();

        // The automatic run's first page.
        IspWizard& automatic = make();
        vellora::IspRequest request;
        request.firmwarePath = image;
        request.convertCalibration = true;
        automatic.startAutomatic(request);
        automatic.Move(20, 20);
        automatic.Show();
        look_at("automatic");
        delete wizard;
        wizard = nullptr;
        korr::testing::pumpEvents();
    }
}

} // namespace
