// The ECU log download end to end: the mediator connected to the in-process
// simulator, whose definition declares a normal internal log, opens the one
// download window; the transfer-rate and erase questions are answered, the
// simulator's log (createLog) is downloaded, processed with its notes,
// named from the pattern, saved and opened in "Log Playback".
#include "app/installation/InstalledEcuModels.h"
#include "app/logging/LogDownloadNames.h"
#include "app/logging/windows/LogDownloadDialog.h"
#include "app/logging/windows/LogDownloadPrompts.h"
#include "app/logging/windows/OpenLogIn.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/simulator/EcuSimulation.h"

#include "analysis/logs/StfFile.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/image.h>

namespace {

using namespace simtest;

// Slot n's log code is a 2-byte item at this base + 2n, so slots 1 to 12 take 0x7002 to 0x7019.
// Slots count from 1 and the base itself stays unused.
constexpr std::uint32_t kLogCodeItems = 0x7000;
// Lies inside the LOGSETUP region, which covers 0x7000 to 0x78FF.
constexpr std::uint32_t kRateItem = 0x7800;
// The logged object of slot n is the byte at this base + 4n: slot 1 at 0x0104, slot 12 at 0x0130,
// all inside the LOGGED region of 0x0100 to 0x01FF.
constexpr std::uint32_t kObjects = 0x0100;
// Up to 15 slots would keep the start values 0x10 * slot within one byte; a sixteenth would wrap
// to 0.
constexpr std::uint32_t kSlots = 12;

// The unit as the fixture's, with the memory of its internal log setup.
class LoggingFront : public ISimulatorFront
{
public:
    explicit LoggingFront(std::shared_ptr<vellora::Vdf> vdf) : vdf_(std::move(vdf)) {}
    // Fills the simulated unit's memory and starts it. The definition is set first and all memory
    // is written before start(), so a client that connects finds the complete log setup.
    void showAndRun(EcuSimulation& sim) override
    {
        sim.setup(korr::String("COM"), vdf_.get());
        sim.setEndReadsWhenDeviceIdle(true);
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        pokeMemory(sim, kSerialAddress, {0x00, 0x12, 0x34, 0x56});
        pokeMemory(sim, mediatortest::kTrimAddress, {mediatortest::kTrimStart});
        pokeMemory(sim, kRateItem, {2});
        // Slot 3, for example: its code is 0x0100 + 12 = 0x010C, stored at 0x7006 as 0C 01 with
        // the low byte first, and the object at 0x010C starts with the value 0x30.
        for (std::uint32_t slot = 1; slot <= kSlots; ++slot) {
            const std::uint16_t code = std::uint16_t(kObjects + 4 * slot);
            pokeMemory(sim, kLogCodeItems + 2 * slot,
                       {std::uint8_t(code), std::uint8_t(code >> 8)});
            pokeMemory(sim, kObjects + 4 * slot, {std::uint8_t(0x10 * slot)});
        }
        sim.start();
        simulation = &sim;
    }
    // Not owned, and null until the front has run; downloadAndSave asserts it before use.
    EcuSimulation* simulation = nullptr;

private:
    std::shared_ptr<vellora::Vdf> vdf_;
};

// Extends the mediator fixture's unit by an internal log of twelve slots and keeps the files of
// the program inside the test's directory. The mediator, the unit, `dir` and `dialogs` come from
// the base; the tests drive the download window through its public handlers.
class LogDownloadSimulatorTest : public mediatortest::MediatorSimulatorTest
{
protected:
    // The unit is completed before the base's SetUp runs, so that whatever the base builds from
    // the definition already sees the regions, the rate and the slots. The front and the folder
    // overrides follow, replacing or using what the base has prepared.
    void SetUp() override
    {
        // The two regions cover the addresses given to the logged objects and to the setup items
        // below. A slot moved outside them would no longer lie in a present region.
        for (auto [name, start, size] : {std::tuple{"LOGGED", kObjects, 0x100u},
                                         std::tuple{"LOGSETUP", kLogCodeItems, 0x900u}}) {
            vellora::Region* region = unit->createRegion();
            region->setName(korr::String(name));
            region->setRange(start, size);
            region->setPresent(true);
        }
        unit->addSystemConstant({korr::String("LOG_TYPE"), korr::String("normal")});
        option("log rate", kRateItem, 1);
        for (std::uint32_t slot = 1; slot <= kSlots; ++slot) {
            addParameter(*unit, ("value " + std::to_string(slot)).c_str(), kObjects + 4 * slot, 1);
            option(("log code " + std::to_string(slot)).c_str(), kLogCodeItems + 2 * slot, 2);
        }
        // The rate the download may raise.
        addParameter(*unit, "TXBaudEx", 0x6220, 4);
        mediatortest::MediatorSimulatorTest::SetUp();
        front = std::make_shared<LoggingFront>(unit);
        // The guard held so far is released before the new one is installed, so the two fronts are
        // never nested.
        frontGuard.reset();
        frontGuard.emplace(front);
        // Both overrides point below `dir`, so settings and default folders of the machine running
        // the test are neither read nor changed.
        roaming.emplace(korr::String((dir / "roaming").string()));
        documents.emplace(korr::String((dir / "documents").string()));
        // Remembered rates outlive a single test, and downloadAndSave expects the rate question to
        // be asked. An answer kept by an earlier test must not influence it.
        txcore::forgetRememberedTransferRates();
    }
    // Ends the overrides in the reverse order of their start, and before the base takes down what
    // they were built on.
    void TearDown() override
    {
        documents.reset();
        roaming.reset();
        mediatortest::MediatorSimulatorTest::TearDown();
    }
    // Adds a setup item to the unit. Only sizes 1 and 2 are used here; any size but 1 gets the
    // data type of the 2-byte items.
    void option(const char* name, std::uint32_t address, std::uint32_t size)
    {
        vellora::Option* o = unit->createOption();
        o->setName(korr::String(name));
        o->setDataType(size == 1 ? 11 : 7);
        o->setAddress(address, size);
    }

    // Downloads the simulator's log through the window, answers both
    // questions, saves under the pattern and opens it in Log Playback; the
    // pictures carry the look's name.
    // With `notes` the notes are edited before the save.
    void downloadAndSave(const std::string& look, const char* notes = nullptr);

    // Path of the file saved last. It is set at the very end of downloadAndSave, so it stays empty
    // when a fatal assertion ended that function early.
    korr::String lastSaved;
    std::shared_ptr<LoggingFront> front;
    // Optional, because the folders are known only in SetUp and the overrides have to end at a
    // chosen point of TearDown.
    std::optional<korr::RoamingDataOverrideScope> roaming;
    std::optional<korr::DocumentsOverrideScope> documents;
};

// Sends the button's event straight to its handlers, which have run when this returns. The
// button's enabled state is not consulted, so a test that cares about it has to check it itself.
void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    // A handler that asks which control sent the event gets the button, as with a real click.
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Pictures a window as it appears on the screen. It leaves the window shown, which is why the
// runner hides the question dialogs again before it answers them.
void snapshot(wxWindow* window, const char* name)
{
    window->Show();
    window->Layout();
    korr::testing::settle(10);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::gui::wx::captureScreen(window->GetScreenRect())
        .SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
}

} // namespace

// Its assertions return from this function only. A caller that goes on afterwards has to look at
// HasFatalFailure() or at lastSaved first.
void LogDownloadSimulatorTest::downloadAndSave(const std::string& look, const char* notes)
{
    // A second call in the same test finds the ECU still online and must not connect again.
    if (!mediator->ecu() || !mediator->ecu()->isOnline())
        ASSERT_EQ(connect(), 0u);
    ASSERT_TRUE(front->simulation);
    // The simulator reports the finished raw log through a callback, so the result is empty until
    // the event loop has delivered it.
    std::optional<txcore::CreateRawLogResult> created;
    front->simulation->createLog({[&](const txcore::CreateRawLogResult& r) { created = r; }, 400});
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return created.has_value(); }));
    ASSERT_TRUE(created->success) << created->error.toStdString();
    // Has to precede readDataLog(): this is the log the simulator hands out when the window asks
    // for it.
    front->simulation->setRawLogPath(created->rawLogPath);

    std::vector<korr::String> played;
    // Records the path in place of opening a real playback view. The scope has to last until the
    // window has closed, since the log is opened as part of the save.
    const txcore::LogPlaybackOpenerHook::Scope playback(
        [&](const korr::String& path) { played.push_back(path); });
    std::vector<std::string> asked;
    // Stands in for every modal loop, so no question blocks the test. Both expected questions are
    // recorded and answered; any other dialog is recorded by its name and cancelled, and so shows
    // up in the comparison of `asked` below.
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        if (auto* rate = dynamic_cast<txcore::TransferRateSwitchDialog*>(&dialog)) {
            asked.push_back("rate");
            // The download waits for the rate answer at this point, which makes it a steady moment
            // to picture the window while it is running.
            if (auto* running = wxWindow::FindWindowByName("LogDownloadDialog"))
                snapshot(running, ("log_download_running_" + look + ".png").c_str());
            snapshot(rate, ("log_download_rate_prompt_" + look + ".png").c_str());
            rate->Hide();
            // The return value alone does not carry the choice: the handler is called so that the
            // dialog itself holds the answer of not switching.
            rate->onDontSwitch();
            return wxID_OK;
        }
        if (auto* erase = dynamic_cast<txcore::LogDownloadEraseDialog*>(&dialog)) {
            asked.push_back("erase");
            snapshot(erase, ("log_download_erase_prompt_" + look + ".png").c_str());
            erase->Hide();
            return wxID_DEFAULT;
        }
        asked.push_back(dialog.GetName().ToStdString());
        return wxID_CANCEL;
    });

    // The mediator obtains its download window through this callback, so the real window is opened
    // here in place of the fixture's answer.
    dialogs.logDownloadWindow = [this] {
        return txcore::openLogDownloadWindow(nullptr, *mediator, nullptr);
    };
    mediator->readDataLog();
    auto* window =
        dynamic_cast<txcore::LogDownloadDialog*>(wxWindow::FindWindowByName("LogDownloadDialog"));
    ASSERT_TRUE(window);
    // Turns null when the window is destroyed. Every wait below tests it before it touches the
    // window.
    korr::GuardedPtr<txcore::LogDownloadDialog> dialog(window);
    const korr::String folder((dir / "logs").string());
    // Setting a wxCheckBox from code sends no event, so the handler that enables the folder and
    // the pattern is called by hand.
    dialog->autoNamingBox()->SetValue(true);
    dialog->onAutoFileNamingChanged();
    dialog->folderPicker()->setValue(folder);
    dialog->formatEdit()->setValue(korr::String("ecu-%counter%"));
    dialog->updateAutoFileName();
    // The wait also ends when the window disappears; the assertion after it tells that failure
    // apart from a finished download.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !dialog || dialog->downloaded(); },
                                         std::chrono::seconds(60)));
    ASSERT_TRUE(dialog);
    // The order counts too: the rate is asked before the transfer and the erase after the log was
    // read.
    EXPECT_EQ(asked, (std::vector<std::string>{"rate", "erase"}));
    EXPECT_TRUE(dialog->saveButton()->IsEnabled());
    EXPECT_EQ(dialog->headerText().ToStdString(), "Download Succeeded.");
    EXPECT_EQ(dialog->progressBar()->GetValue(), 100);
    EXPECT_EQ(dialog->rawLogFile(),
              korr::combinePath(korr::specialFolderPath(1),
                                txcore::rawLogFileName(unit->name(), unit->version())));
    // "EMS" gives way to the definition's name and version.
    EXPECT_NE(dialog->notesXml().toUtf8().find("<type name=\"Type\" value=\"" +
                                               (unit->name() + unit->version()).toUtf8() + "\"/>"),
              std::string::npos)
        << dialog->notesXml().toUtf8();
    EXPECT_NE(dialog->notesXml().toUtf8().find("<serial name=\"Serial\" value=\""),
              std::string::npos);
    snapshot(dialog.get(), ("log_download_done_" + look + ".png").c_str());

    // Saved under the pattern's name and opened in Log Playback.
    const korr::String processed = dialog->processedLogPath();
    ASSERT_TRUE(korr::pathExists(processed));
    // Read before the save, which raises it by one. A counter of 7 gives "ecu-0007.stf" here and
    // has to be 8 after the window has closed.
    const std::int32_t counter = txcore::logDownloadCounter();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", int(counter));
    const korr::String expected = korr::combinePath(
        folder, korr::String("ecu-") + korr::String(digits) + korr::String(".stf"));
    EXPECT_EQ(dialog->filePicker()->value(), expected);
    // Looked up by its text, so the test does not depend on the position in the list.
    const int playbackEntry = dialog->openInChoice()->FindString("Log Playback");
    ASSERT_NE(playbackEntry, wxNOT_FOUND);
    dialog->openInChoice()->SetSelection(playbackEntry);
    // SetSelection sends no event either, so the labels that depend on the choice are refreshed by
    // hand.
    dialog->updateButtonLabels();
    if (notes)
        dialog->notesEdit()->setText(korr::String(notes));
    click(dialog->saveButton());
    // A window destroyed goes at the next idle time.
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            // Without the idle work the destroyed window would stay alive and the wait would run
            // into its limit.
            wxTheApp->ProcessIdle();
            return !dialog;
        },
        std::chrono::seconds(30)))
        << dialog->headerText().ToStdString() << " saved " << dialog->saved() << " shown "
        << dialog->IsShown() << " played " << played.size() << " ending " << dialog->ending();
    // One entry with the expected path: the log was opened once, and from its final place rather
    // than from the temporary one.
    EXPECT_EQ(played, std::vector<korr::String>{expected});
    // Unedited notes let the processed file be moved; edited ones are written into a copy. The
    // temporary file has to be gone in both cases.
    EXPECT_FALSE(korr::pathExists(processed)) << (notes ? "copied, then deleted" : "moved");
    EXPECT_EQ(txcore::logDownloadCounter(), counter + 1);
    lumo::stf::File store;
    ASSERT_TRUE(store.openReadOnly(expected)) << store.lastError().toStdString();
    EXPECT_TRUE(store.isEcuLog());
    // At least one source for each slot; the log may hold further ones.
    EXPECT_GE(store.sourceCount(), kSlots);
    lastSaved = expected;
}

TEST_F(LogDownloadSimulatorTest, DownloadsProcessesNamesSavesAndOpensTheLog)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    downloadAndSave("light_100");
}

// The pictures of the other looks: dark, and both at 150 %.
TEST_F(LogDownloadSimulatorTest, PicturesDarkAndAtOneHundredAndFiftyPercent)
{
    struct Look
    {
        int theme;
        int scale;
        const char* name;
    };
    for (const Look& look :
         {Look{1, 100, "dark_100"}, Look{0, 150, "light_150"}, Look{1, 150, "dark_150"}}) {
        SCOPED_TRACE(look.name);
        // The program's graphics first: the theme is set in them, so that
        // windows asking for it (the task dialogs' content) see it too.
        korr::gui::wx::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(look.theme);
        korr::testing::DisplayScale scale(look.scale);
        // SetUp runs once for all three looks, so the rates are forgotten before each pass as
        // well.
        txcore::forgetRememberedTransferRates();
        downloadAndSave(look.name);
        // A fatal failure inside downloadAndSave ended only that call; without this check the next
        // look would start on a half-finished download.
        if (HasFatalFailure())
            return;
    }
}

namespace {

// A window whose download never starts: the events that would start it
// are not processed before it is destroyed.
struct QuietWindow
{
    // Nothing pumps events between this constructor and the test's own calls, so the window keeps
    // its first state and the tests can feed it end codes, messages and progress by hand.
    explicit QuietWindow(EcuMediator& mediator)
        : window(new txcore::LogDownloadDialog(nullptr, mediator, nullptr))
    {}
    // A test may have closed the window already, in which case the guarded pointer is null and
    // nothing is left to destroy.
    ~QuietWindow()
    {
        if (window)
            window->Destroy();
    }
    korr::GuardedPtr<txcore::LogDownloadDialog> window;
};

} // namespace

TEST_F(LogDownloadSimulatorTest, EachEndCodeEndsInItsLineHeaderAndState)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // One end of a download: the code and text handed to completeDownload, and what the window has
    // to show afterwards.
    struct Case
    {
        vellora::EcuError code;
        // Text that came with the code. When it is empty the window uses its own wording: code 12
        // gives "No log data is available for download." without a text and "Nothing logged yet"
        // with that one.
        const char* message;
        const char* line;
        std::int32_t level;
        const char* header;
        // Whether a log is there to be saved. Code 27 counts as downloaded, since only the erase
        // failed, although its header still reads "Downloading Log...".
        bool downloaded;
    };
    const Case cases[] = {
        {0, "", "Processing Complete.", 0, "Download Succeeded.", true},
        {27, "", "Log was downloaded but failed to erase log", 3, "Downloading Log...", true},
        {12, "", "No log data is available for download.", 3,
         "No log data is available for download.", false},
        {12, "Nothing logged yet", "Nothing logged yet", 3, "Nothing logged yet", false},
        {17, "",
         "Processing of the downloaded log failed:\n\nThe internal log download procedure failed.",
         3,
         "Processing of the downloaded log failed:\n\nThe internal log download procedure failed.",
         false},
        {17, "bad block", "Processing of the downloaded log failed:\n\nbad block", 3,
         "Processing of the downloaded log failed:\n\nbad block", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.message);
        // A new window for each case, so that no row, header or progress of the previous end code
        // is left over.
        QuietWindow quiet(*mediator);
        txcore::LogDownloadDialog& dialog = *quiet.window;
        // A target is named first, so that an empty file name cannot be the reason for a disabled
        // Save button.
        dialog.filePicker()->setFileName(korr::String("/tmp/some.stf"));
        dialog.completeDownload(c.code, korr::String(c.message));
        const auto& rows = dialog.messages().items();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().text.toStdString(), c.line);
        EXPECT_EQ(rows.back().level, c.level);
        korr::RgbaColour colour;
        // The return value says whether the row has a background colour of its own: rows of level
        // 0 have none, those of level 3 do.
        EXPECT_EQ(
            dialog.messages().colour(dialog.messages().index(dialog.messages().count() - 1, 0),
                                     korr::BackgroundColourRole, colour),
            c.level != 0);
        EXPECT_EQ(dialog.headerText().ToStdString(), c.header);
        EXPECT_EQ(dialog.downloaded(), c.downloaded);
        EXPECT_EQ(dialog.saveButton()->IsEnabled(), c.downloaded);
        EXPECT_EQ(dialog.progressBar()->GetValue(), c.downloaded ? 100 : 0);
        // With a log at hand the button would throw it away, so its label changes from "&Cancel"
        // to "Discard".
        EXPECT_EQ(dialog.cancelButton()->GetLabel().ToStdString(),
                  c.downloaded ? "Discard" : "&Cancel");
        EXPECT_FALSE(dialog.statusLine()->IsEnabled());
    }
}

TEST_F(LogDownloadSimulatorTest, DetailMessagesOnlyReachTheSecondStatusLine)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    QuietWindow quiet(*mediator);
    txcore::LogDownloadDialog& dialog = *quiet.window;
    const int before = dialog.messages().count();
    dialog.onTransactionMessage(korr::String("Block 3 of 9..."), vellora::CommsMsgDetail);
    // Messages are only kept when they arrive; the status lines take them over at the next
    // refresh. In the running window the two steps happen at different times, here they are called
    // one after the other.
    dialog.refreshProgress();
    EXPECT_EQ(dialog.messages().count(), before);
    EXPECT_EQ(dialog.statusLine2()->GetLabel().ToStdString(), "Block 3 of 9...");
    EXPECT_EQ(dialog.statusLine()->GetLabel().ToStdString(), "Preparing...");

    // A warning enters the list at level 0, not red, and clears line 2.
    dialog.onTransactionMessage(korr::String("Retrying block 4"), vellora::CommsMsgWarning);
    // The label still shows the older detail, because the warning has arrived but no refresh has
    // followed yet.
    EXPECT_EQ(dialog.statusLine2()->GetLabel().ToStdString(), "Block 3 of 9...")
        << "until the next refresh";
    dialog.refreshProgress();
    EXPECT_EQ(dialog.statusLine2()->GetLabel().ToStdString(), "");
    EXPECT_EQ(dialog.statusLine()->GetLabel().ToStdString(), "Retrying block 4");
    // Compared with the count taken at the start: of the two messages only the warning added a
    // row.
    ASSERT_EQ(dialog.messages().count(), before + 1);
    EXPECT_EQ(dialog.messages().items().back().level, 0);
}

// The bar shows the progress within its range: the comms engine's -1 for
// a port that failed to open, and anything beyond the ends, stay at them.
TEST_F(LogDownloadSimulatorTest, TheBarStaysWithinItsRange)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    QuietWindow quiet(*mediator);
    txcore::LogDownloadDialog& dialog = *quiet.window;
    // The fractions run through one window, so 0.25 after 1.7 also shows that the bar can fall
    // again, from 100 to 25. NaN is neither below 0 nor above 1, so comparing it with the ends
    // would not catch it; it has to give 0.
    const struct
    {
        double fraction;
        int value;
    } cases[] = {{0.5, 50}, {-1.0, 0}, {1.0, 100}, {1.7, 100}, {0.25, 25},
                 {std::nan(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        dialog.onTransactionProgress(c.fraction);
        dialog.refreshProgress();
        EXPECT_EQ(dialog.progressBar()->GetValue(), c.value);
    }
}

TEST_F(LogDownloadSimulatorTest, ClosingWhileNothingRunsEndsTheWindowAndItsTemporaryFile)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    QuietWindow quiet(*mediator);
    // Ends the download with a failure, so that Close finds neither a running transfer nor a log
    // worth keeping.
    quiet.window->completeDownload(17, korr::String());
    quiet.window->Close();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !quiet.window;
        },
        std::chrono::seconds(10)));
}

// Notes edited after processing: the saved log is a copy whose free notes
// (text 1135 of the root's item 138) hold them; the notes were empty when
// processing began, so they are appended.
TEST_F(LogDownloadSimulatorTest, EditedNotesAreWrittenIntoACopy)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // The notes contain &, < and >, which have a meaning in XML, and have to come back from the
    // file unchanged. The look's name only serves the names of the pictures here.
    downloadAndSave("notes", "Driver: A & B <wet>");
    ASSERT_FALSE(lastSaved.empty());
    // Opened through the session library rather than the window's own classes, so the check reads
    // what the file really holds.
    Zephrin5::LegacySession saved;
    ASSERT_EQ(saved.open(Zephrin5::Location::path(lastSaved.toUtf16())), ZP5_OK);
    ZP5_Item* root = ZP5_getRoot(saved.handle());
    ASSERT_NE(root, nullptr);
    ZP5_Item* notesItem = ZP5_getItem(root, 138, 0);
    // Without an item 138 the reading goes on at the root, and the search for the text below
    // decides the test.
    ASSERT_TRUE(saved.setCurrentItem(notesItem ? notesItem : root));
    const std::u16string units = saved.getString(1135);
    const korr::String text = korr::String::fromUtf16(units.data(), units.size());
    // Searched for and not compared as a whole, because the edited notes are appended to whatever
    // the text already holds.
    EXPECT_NE(text.toUtf8().find("Driver: A & B <wet>"), std::string::npos) << text.toUtf8();
}

// Cancel in the erase question ends the read log with "Aborted by user":
// the window reports a download error and offers to process what was read;
// Yes processes it and the log can be saved.
TEST_F(LogDownloadSimulatorTest, CancelInTheEraseQuestionOffersToProcessTheReadLog)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    ASSERT_EQ(connect(), 0u);
    std::optional<txcore::CreateRawLogResult> created;
    front->simulation->createLog({[&](const txcore::CreateRawLogResult& r) { created = r; }, 400});
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return created.has_value(); }));
    ASSERT_TRUE(created->success) << created->error.toStdString();
    front->simulation->setRawLogPath(created->rawLogPath);
    std::vector<std::string> asked;
    // The dialogs are never shown here, so nothing has to be hidden. The third question, the offer
    // to process what was read, falls through to the last branch and gets Yes.
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        if (auto* rate = dynamic_cast<txcore::TransferRateSwitchDialog*>(&dialog)) {
            asked.push_back("rate");
            rate->onDontSwitch();
            return wxID_OK;
        }
        if (dynamic_cast<txcore::LogDownloadEraseDialog*>(&dialog)) {
            asked.push_back("erase");
            return wxID_CANCEL;
        }
        asked.push_back(dialog.GetName().ToStdString());
        return wxID_YES;
    });
    dialogs.logDownloadWindow = [this] {
        return txcore::openLogDownloadWindow(nullptr, *mediator, nullptr);
    };
    mediator->readDataLog();
    korr::GuardedPtr<txcore::LogDownloadDialog> dialog(
        dynamic_cast<txcore::LogDownloadDialog*>(wxWindow::FindWindowByName("LogDownloadDialog")));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !dialog || dialog->downloaded(); },
                                         std::chrono::seconds(60)));
    ASSERT_TRUE(dialog);
    // Fatal, because the two entries are read right after it. The third is the offer itself; its
    // name is not compared.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], "rate");
    EXPECT_EQ(asked[1], "erase");
    // The failed download is listed at level 0 and not at the error level. It is searched for in
    // all rows, since the rows of the processing follow it.
    bool reported = false;
    for (const txcore::LogDownloadMessage& m : dialog->messages().items())
        reported =
            reported || (m.text == "An error occurred when downloading the log." && m.level == 0);
    EXPECT_TRUE(reported);
    // The header describes the processing that came last, so it reports success although the
    // download was aborted.
    EXPECT_EQ(dialog->headerText().ToStdString(), "Download Succeeded.");
    // The log is not saved. The window is destroyed and waited for here, while the runner it may
    // still use is in place.
    dialog->Destroy();
    korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !dialog;
        },
        std::chrono::seconds(10));
}

// In help-generation mode the window shows a made-up successful download
// without an ECU.
TEST_F(LogDownloadSimulatorTest, HelpGenerationShowsAFixedDownload)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // Set before the window is made and kept until it is gone, so that no step of the window sees
    // the normal mode.
    const txcore::HelpGenerationModeScope help(true);
    korr::GuardedPtr<txcore::LogDownloadDialog> dialog(
        new txcore::LogDownloadDialog(nullptr, *mediator, nullptr));
    // No connect() comes before this, so the result cannot come from the simulator. Unlike with
    // QuietWindow the events are pumped, and the window starts by itself.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !dialog || dialog->downloaded(); },
                                         std::chrono::seconds(30)))
        << (dialog ? dialog->messages().items().back().text.ToStdString() : "gone") << " / "
        << dialogs.errors.size();
    ASSERT_TRUE(dialog);
    std::vector<std::string> lines;
    for (const txcore::LogDownloadMessage& m : dialog->messages().items())
        lines.push_back(m.text.ToStdString());
    // The complete list in its order: a further message or another time would change the help
    // pictures.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Starting download", "Receiving Log...", "Log download completed.",
                         "Read log in 2.3 seconds.", "Processing Complete."}));
    EXPECT_EQ(dialog->headerText().ToStdString(), "Download Succeeded.");
    // A fixed name instead of one taken from the clock, so that each run gives the same result.
    EXPECT_EQ(dialog->autoFileName().ToStdString(), "2023-12-25-23-59-00.stf");
    dialog->Destroy();
    korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !dialog;
        },
        std::chrono::seconds(10));
}

// The rate question: without an enumeration a number edit; "Don't Switch"
// with the box ticked is kept for the definition, an unticked answer
// forgets it; no rate object is refused.
TEST_F(LogDownloadSimulatorTest, TheRateQuestionRemembersOnlyWhenAsked)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    ASSERT_EQ(connect(), 0u);
    vellora::Ecu* ecu = mediator->ecu();
    vellora::Parameter* baud = ecu->vdf()->findParameterNoCase(korr::String("TXBaudEx"));
    ASSERT_NE(baud, nullptr);
    // Only the rate object and the rate are filled in; both dialogs below are built from the same
    // request.
    txcore::TransferRateRequest request;
    request.baudObject = baud;
    request.rate = 0;
    // Remembered rates are looked up by the definition's name.
    const korr::String name = ecu->vdf()->name();
    {
        txcore::TransferRateSwitchDialog dialog(nullptr, request, ecu);
        EXPECT_NE(dialog.rateEdit(), nullptr);
        EXPECT_EQ(dialog.rateCombo(), nullptr);
        dialog.rememberBox()->SetValue(true);
        dialog.onDontSwitch();
        EXPECT_EQ(dialog.rate(), 0);
    }
    // Checked before the value is read: a remembered 0, meaning not to switch, is different from
    // nothing being remembered.
    ASSERT_TRUE(txcore::TransferRateSwitchDialog::rememberedRate(ecu).has_value());
    EXPECT_EQ(*txcore::rememberedTransferRate(name), 0);
    {
        // The box is not touched in this second dialog, so answering it has to remove what the
        // first one stored.
        txcore::TransferRateSwitchDialog dialog(nullptr, request, ecu);
        dialog.onSwitch();
    }
    EXPECT_FALSE(txcore::rememberedTransferRate(name).has_value());
    // Without a rate object the constructor itself throws, so no half-made dialog is left behind.
    request.baudObject = nullptr;
    EXPECT_THROW(txcore::TransferRateSwitchDialog(nullptr, request, ecu), korr::Exception);
}

namespace {

// The questions a download's window asked besides the rate and the erase:
// "task" for a task dialog, "box" for a message box, with its title.
struct AskedQuestion
{
    std::string kind;
    std::string title;
};

} // namespace

// A download that the window has read and processed, not yet saved; the
// runner answers the rate and erase questions, every other question through
// `answer` (recorded in `questions`).
class LogDownloadBranchesTest : public LogDownloadSimulatorTest
{
protected:
    // The runner stays installed until TearDown, so it also covers questions asked outside the
    // download itself, such as those of the Save button.
    void SetUp() override
    {
        LogDownloadSimulatorTest::SetUp();
        runner.emplace([this](wxDialog& dialog) -> int {
            if (auto* rate = dynamic_cast<txcore::TransferRateSwitchDialog*>(&dialog)) {
                rate->onDontSwitch();
                return wxID_OK;
            }
            if (dynamic_cast<txcore::LogDownloadEraseDialog*>(&dialog)) {
                // Called while the erase question is open and the transaction is therefore still
                // alive, which lets a test act in the middle of a download.
                if (duringErase)
                    duringErase();
                return wxID_DEFAULT;
            }
            const bool task = dynamic_cast<korr::gui::wx::TaskDialog*>(&dialog) != nullptr;
            questions.push_back({task ? "task" : "box", dialog.GetTitle().ToStdString()});
            // Without an `answer` every other question is cancelled; it is recorded first, so a
            // test can count the questions either way.
            return answer ? answer(questions.back()) : wxID_CANCEL;
        });
    }
    // The window goes first, while the runner can still answer a question it may ask, then the
    // runner, then the base with the mediator the window refers to.
    void TearDown() override
    {
        if (window)
            window->Destroy();
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->ProcessIdle();
                return !window;
            },
            std::chrono::seconds(10));
        runner.reset();
        LogDownloadSimulatorTest::TearDown();
    }

    // Downloads the simulator's log (of `duration`) until the window has
    // it processed, or, with `untilProcessing`, until processing started.
    void download(std::uint32_t duration = 400, bool untilProcessing = false)
    {
        // Takes the same way as downloadAndSave, but leaves the window open with its log unsaved.
        // The assertions end only this function, so each test checks HasFatalFailure() afterwards.
        ASSERT_EQ(connect(), 0u);
        std::optional<txcore::CreateRawLogResult> created;
        front->simulation->createLog(
            {[&](const txcore::CreateRawLogResult& r) { created = r; }, duration});
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return created.has_value(); }));
        ASSERT_TRUE(created->success) << created->error.toStdString();
        front->simulation->setRawLogPath(created->rawLogPath);
        dialogs.logDownloadWindow = [this] {
            return txcore::openLogDownloadWindow(nullptr, *mediator, nullptr);
        };
        mediator->readDataLog();
        window = dynamic_cast<txcore::LogDownloadDialog*>(
            wxWindow::FindWindowByName("LogDownloadDialog"));
        ASSERT_TRUE(window);
        // Automatic naming is turned off, so that the target is the path given to saveTo() and not
        // a name made from the pattern.
        window->autoNamingBox()->SetValue(false);
        window->onAutoFileNamingChanged();
        // A quick run may already be past the processing when the loop looks, so the wait accepts
        // a finished log too; the caller has to check processing() itself.
        if (untilProcessing) {
            ASSERT_TRUE(korr::testing::pumpUntil(
                [&] { return !window || window->processing() || window->downloaded(); },
                std::chrono::seconds(60)));
            return;
        }
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return !window || window->downloaded(); },
                                             std::chrono::seconds(60)));
        ASSERT_TRUE(window);
        ASSERT_TRUE(korr::pathExists(window->processedLogPath()));
    }
    // Saves to `path` with the Save button; true once the window closed.
    bool saveTo(const korr::String& path)
    {
        // Save being enabled again means the attempt was given up, a null window that it went
        // through. The result is true only in the second case; running into the time limit gives
        // false as well.
        window->filePicker()->setFileName(path);
        click(window->saveButton());
        return korr::testing::pumpUntil(
                   [&] {
                       wxTheApp->ProcessIdle();
                       return !window || window->saveButton()->IsEnabled();
                   },
                   std::chrono::seconds(30)) &&
               !window;
    }

    // Installed in SetUp and released in TearDown, at the points the order of the fixtures asks
    // for.
    std::optional<korr::gui::wx::ModalRunnerHook::Scope> runner;
    std::function<int(const AskedQuestion&)> answer;
    std::function<void()> duringErase;
    // Adds up over the whole test, so a second save attempt is expected to bring the count from 1
    // to 2.
    std::vector<AskedQuestion> questions;
    korr::GuardedPtr<txcore::LogDownloadDialog> window;
};

// An existing file: No keeps it and the log stays unsaved; Yes replaces it.
TEST_F(LogDownloadBranchesTest, TheOverwriteQuestionGuardsAnExistingFile)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    download();
    ASSERT_FALSE(HasFatalFailure());
    const std::filesystem::path target = dir / "existing.stf";
    {
        // The inner block closes the stream, so the 7 bytes are on the disk before the save looks
        // at the file.
        std::ofstream out(target);
        out << "keep me";
    }
    const korr::String path(target.string());
    answer = [](const AskedQuestion&) { return wxID_NO; };
    EXPECT_FALSE(saveTo(path));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, "box");
    EXPECT_FALSE(window->saved());
    // Still the 7 bytes of "keep me": the refusal came before anything was written to the target.
    EXPECT_EQ(korr::fileSize(path), 7u);
    EXPECT_TRUE(korr::pathExists(window->processedLogPath()));

    answer = [](const AskedQuestion&) { return wxID_YES; };
    EXPECT_TRUE(saveTo(path));
    EXPECT_EQ(questions.size(), 2u);
    lumo::stf::File store;
    // The text put there before could not be opened as a log, so opening it shows that the file
    // was really replaced.
    EXPECT_TRUE(store.openReadOnly(path)) << store.lastError().toStdString();
}

// A file where the target folder should be: the folder error is asked;
// Cancel gives the Save button back, Retry after the file is gone saves.
TEST_F(LogDownloadBranchesTest, TheFolderErrorOffersRetry)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    download();
    ASSERT_FALSE(HasFatalFailure());
    // A plain file takes the name the folder would need, so "blocked/run.stf" has no folder to go
    // into and none can be created.
    const std::filesystem::path blocker = dir / "blocked";
    std::ofstream(blocker) << "a file";
    const korr::String path((blocker / "run.stf").string());
    // No `answer` is set yet, so the folder question is cancelled.
    EXPECT_FALSE(saveTo(path));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, "task");
    EXPECT_TRUE(window->saveButton()->IsEnabled());
    EXPECT_FALSE(window->saved());

    // The obstacle is removed while the question is open and not before the click; the second
    // attempt therefore fails first, asks, and succeeds on the Retry.
    answer = [&](const AskedQuestion&) {
        std::filesystem::remove(blocker);
        return int(wxID_RETRY);
    };
    EXPECT_TRUE(saveTo(path));
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_TRUE(korr::pathExists(path));
}

// The processed file gone before the move: "Failed to move log file", the
// log stays unsaved and Save is offered again.
TEST_F(LogDownloadBranchesTest, AFailedMoveIsReportedAndSaveOfferedAgain)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    download();
    ASSERT_FALSE(HasFatalFailure());
    // Takes the source away behind the window's back, so the failure comes from the move and not
    // from the target.
    korr::deleteFile(window->processedLogPath());
    const korr::String path((dir / "moved.stf").string());
    EXPECT_FALSE(saveTo(path));
    EXPECT_FALSE(window->saved());
    EXPECT_TRUE(window->saveButton()->IsEnabled());
    // rfind with position 0 matches only at the start. The rest of the header, in parentheses, is
    // left open because it depends on the cause.
    EXPECT_EQ(window->headerText().ToStdString().rfind("Failed to move log file (", 0), 0u)
        << window->headerText().ToStdString();
    EXPECT_FALSE(korr::pathExists(path));
}

// Cancel while the download runs, answered "Process Data": the read log is
// processed without the question for partial data.
TEST_F(LogDownloadBranchesTest, ProcessDataWhileRunningProcessesWithoutAsking)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // Yes is the answer taken as "Process Data" in the question that the Cancel button brings up.
    answer = [](const AskedQuestion&) { return wxID_YES; };
    duringErase = [] {
        if (auto* running = dynamic_cast<txcore::LogDownloadDialog*>(
                wxWindow::FindWindowByName("LogDownloadDialog"))) {
            // Makes sure that the click meets a running download; once it has ended, the same
            // button would discard the log.
            EXPECT_TRUE(running->transactionAlive());
            click(running->cancelButton());
        }
    };
    download();
    ASSERT_FALSE(HasFatalFailure());
    // One question, that of the Cancel button. A second entry would be the offer to process
    // partial data, which has been answered in effect already.
    ASSERT_EQ(questions.size(), 1u) << questions.back().title;
    EXPECT_EQ(questions[0].kind, "task");
    EXPECT_TRUE(window->saveButton()->IsEnabled());
    EXPECT_TRUE(korr::pathExists(window->processedLogPath()));
}

// A unit whose log list is not valid, the question to go on answered No
// (the dialogs' default): the download refuses to start; the window reports
// the completion as a failed download, then lists the refusal and shows it
// in an error box, holding no transaction.
class LogDownloadRefusedTest : public LogDownloadBranchesTest
{
protected:
    void SetUp() override
    {
        // Without the running check the list is checked as the download
        // starts.
        unit->addSystemConstant({korr::String("NO_LOG_DOWNLOAD_NRF_CHECK"), korr::String("1")});
        // The constant has to be part of the unit before the base builds on it, just as the log's
        // own items are added ahead of the mediator fixture's SetUp.
        LogDownloadBranchesTest::SetUp();
    }
};

TEST_F(LogDownloadRefusedTest, ARefusedStartIsListedAndShown)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    ASSERT_EQ(connect(), 0u);
    vellora::Option* slot = mediator->ecu()->vdf()->findOption(korr::String("log code 3"));
    ASSERT_NE(slot, nullptr);
    // Clears the code of slot 3 in the connected unit, 0x010C until now, while slots 4 to 12 keep
    // theirs: the list now has a hole.
    ASSERT_TRUE(slot->writeRaw(vellora::Var::ofUInt32(0), {}, 0, mediator->ecu()));
    QuietWindow quiet(*mediator);
    // Called directly instead of through the window's events. The refusal comes within the call,
    // so the checks follow without any pumping.
    quiet.window->start();
    EXPECT_FALSE(quiet.window->transactionAlive());
    bool listed = false;
    for (const txcore::LogDownloadMessage& m : quiet.window->messages().items())
        listed = listed || m.text == "Failed to start log download sequence.";
    EXPECT_TRUE(listed);
    // The completion's failure, then the refusal.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].kind, "box");
    EXPECT_FALSE(quiet.window->downloaded());
}

// The rate question edits a number unless the rate's enumeration has two
// texts or more, which it lists; Switch takes the chosen text's number.
TEST_F(LogDownloadSimulatorTest, TheRateQuestionListsAnEnumerationOfTwoTextsOrMore)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    ASSERT_EQ(connect(), 0u);
    vellora::Ecu* ecu = mediator->ecu();
    vellora::Vdf* vdf = ecu->vdf();
    vellora::Parameter* baud = vdf->findParameterNoCase(korr::String("TXBaudEx"));
    ASSERT_NE(baud, nullptr);
    struct Case
    {
        std::vector<const char*> texts;
        bool listed;
    };
    // One text is below the limit and gives the number edit; two reach it and give the list.
    const Case cases[] = {{{"115200"}, false}, {{"115200", "230400"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.size());
        vellora::Enumeration* rates = vdf->createEnumeration();
        rates->setName(korr::String("Rates ") << int(c.texts.size()));
        // The entries' values are just 0 and 1, so the 230400 expected below can only come from
        // the text.
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            rates->addEntry(c.texts[i], vellora::Var::ofInt32(std::int32_t(i)));
        // A new enumeration is made in each pass and stands last, so count - 1 is its index.
        baud->setEnumerationIndex(vdf->enumerationCount() - 1);
        txcore::TransferRateRequest request;
        request.baudObject = baud;
        txcore::TransferRateSwitchDialog dialog(nullptr, request, ecu);
        // Exactly one of the two controls exists, and the other one is null; a caller has to test
        // before using either.
        EXPECT_EQ(dialog.rateCombo() != nullptr, c.listed);
        EXPECT_EQ(dialog.rateEdit() != nullptr, !c.listed);
        if (!c.listed)
            continue;
        ASSERT_EQ(dialog.rateCombo()->GetCount(), c.texts.size());
        // Index 1 is the second text, "230400".
        dialog.rateCombo()->SetSelection(1);
        dialog.onSwitch();
        EXPECT_EQ(dialog.rate(), 230400);
    }
}

// A file chosen in the picker is the target: automatic naming goes off and
// with it the folder and the pattern.
TEST_F(LogDownloadBranchesTest, PickingAFileTurnsAutomaticNamingOff)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    QuietWindow quiet(*mediator);
    txcore::LogDownloadDialog& dialog = *quiet.window;
    dialog.autoNamingBox()->SetValue(true);
    dialog.onAutoFileNamingChanged();
    // The starting point is checked, so that the disabled picker below is known to result from the
    // choice of the file.
    ASSERT_TRUE(dialog.folderPicker()->IsEnabled());
    const korr::String chosen((dir / "chosen.stf").string());
    dialog.filePicker()->setFileName(chosen);
    // Setting the name from code stands for the choice, and the handler is then called by hand as
    // the picker would do it.
    dialog.onFileChosen();
    EXPECT_FALSE(dialog.autoNamingBox()->GetValue());
    EXPECT_FALSE(dialog.folderPicker()->IsEnabled());
    EXPECT_FALSE(dialog.formatEdit()->IsEnabled());
    // Turning the naming off must not put a name made from the pattern in place of the chosen one.
    EXPECT_EQ(dialog.filePicker()->value(), chosen);
}

// Closing while the read log is processed stops the processing and deletes
// its temporary file.
TEST_F(LogDownloadBranchesTest, ClosingWhileProcessingStopsAndDeletesTheTemporaryFile)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // 200000 instead of the usual 400 makes the log long enough for the processing to be still
    // running when the window is closed.
    download(200000, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->processing()) << "the log was processed before the close";
    // Kept now, because the window that knows the path is gone by the time the file is looked for.
    const korr::String processed = window->processedLogPath();
    ASSERT_FALSE(processed.empty());
    window->Close();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !window;
        },
        std::chrono::seconds(30)));
    EXPECT_FALSE(korr::pathExists(processed));
}
