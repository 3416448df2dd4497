// Processing a raw internal log into a log file: the command's refusal
// without a calibration, the run into the temporary "intlogprocessed" file,
// saving over an existing file, a cancelled save, a save that fails, a log
// that does not process and an abort.
#include "app/file_operations/ProcessLogDialog.h"

#include "analysis/logger/ProcessLogThread.h"
#include "analysis/logs/testsupport/EcuLogWriter.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Label.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

namespace processlogdialogtest {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;
using korr::testing::pathText;

// The smallest definition the command can run against: one present region, CAL, set up before
// finishLoading is called. The caller owns the result, while the fixture hands the unit only a raw
// pointer to it, so the shared pointer has to be kept for as long as the unit refers to it.
std::shared_ptr<vellora::Vdf> definition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("LOGECU");
    vdf->setIdentity(vellora::EcuIdentity::legacy("LOGECU", "1.00"));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    region->setKind(0);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

// A raw log of nine channels in the type-2 layout.
void writeRawLog(const fs::path& path, int frames)
{
    lumo::test::EcuLogWriter writer(2, 1000,
                                    {{0x2001, 0, 1},
                                     {0x0011, 0, 1},
                                     {0x0012, 0, 1},
                                     {0x0013, 0, 1},
                                     {0x0014, 0, 1},
                                     {0x0015, 0, 1},
                                     {0x0016, 0, 1},
                                     {0x0017, 0, 1},
                                     {0x0018, 0, 1}});
    writer.startTag(0);
    // The number of frames sets how long the processing takes: the tests use 20 or 50 where the
    // run should end soon and 2000 where it has to be still going when it is aborted.
    for (int k = 0; k < frames; ++k)
        writer.frame(0);
    writer.writeTo(path.string());
}

// Runs the real command under a live frame with each modal dialog answered by `answer`. A test
// queues paths in `chosen`, starts the command, and afterwards compares what the dialogs recorded
// with the files left on disk.
class ProcessLogDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The command gets this frame as its parent, and openDialog finds the running dialog among
        // the frame's children.
        frame = new wxFrame(nullptr, wxID_ANY, "process");
        frame->Show();
        fs::create_directories(dir / "roaming");
        fs::create_directories(dir / "logs");
        fs::create_directories(dir / "raw");
        // Redirects the user's data folder into the test's own directory before any command runs,
        // so the temporary file lands where temporaryFiles looks and the real profile is left
        // alone.
        roaming.emplace(pathText(dir / "roaming"));
        user.folders().lastLog = pathText(dir / "logs");
        // Both setters get plain pointers to members of the fixture, which is why TearDown sets
        // them back to null while those members are still alive.
        ecu.setDefinition(vdf.get());
        ecu.setCalibration(&calibration);
        runner.emplace([this](wxDialog& dialog) { return answer(dialog); });
    }
    void TearDown() override
    {
        // The hook's callback captures `this`, so it goes first: nothing shown during the rest of
        // the teardown is answered through the fixture.
        runner.reset();
        ecu.setCalibration(nullptr);
        ecu.setDefinition(nullptr);
        // Destroy on a top-level window only schedules the deletion. Pumping events afterwards
        // lets it happen now, while the members the windows may use still exist.
        frame->Destroy();
        korr::testing::pumpEvents();
    }

    // Files: the path of the queue's front, Cancel once it is empty.
    // Boxes and task dialogs: their text is recorded, the answer Cancel.
    int answer(wxDialog& dialog)
    {
        // Title, style and folder are recorded before the answer is chosen, so a dialog that ends
        // up cancelled is counted too.
        if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
            fileTitles.push_back(files->GetMessage().utf8_string());
            fileStyles.push_back(files->GetWindowStyle());
            fileFolders.push_back(files->GetDirectory().utf8_string());
            if (chosen.empty())
                return int(wxID_CANCEL);
            // Copied out before the erase, which would leave a reference to the front dangling;
            // the timer's callback needs the path later as well.
            const wxString wanted = chosen.front();
            chosen.erase(chosen.begin());
            // GTK's chooser gives its path only once it has shown, and may
            // drop a path set before: it is answered once it shows holding
            // the file (set again until it does).
            files->SetPath(wanted);
            // Limited to the save dialog, because the dialog that picks the raw log comes before
            // there is a processed file. temporaryFiles returns a finished list, so removing files
            // doesn't disturb a directory walk.
            if (files->GetWindowStyle() & wxFD_SAVE && removeTemporary)
                for (const fs::path& file : temporaryFiles())
                    fs::remove(file);
            wxTimer timer;
            int tries = 0;
            // `tries` is captured by reference and the timer is local; both outlive the callbacks
            // because ShowModal below returns only once the dialog has ended.
            timer.Bind(wxEVT_TIMER, [files, wanted, &tries](wxTimerEvent&) {
                if (!files->IsShown() || !files->IsModal())
                    return;
                // Only ticks that find the dialog shown with another path count as tries. At 50 ms
                // a tick, the 201st mismatch, after about ten seconds, cancels the dialog, so a
                // chooser that never takes the path fails the test instead of hanging it.
                if (files->GetPath() == wanted)
                    files->EndModal(wxID_OK);
                else if (++tries > 200)
                    files->EndModal(wxID_CANCEL);
                else
                    files->SetPath(wanted);
            });
            timer.Start(50);
            // The qualified name skips virtual dispatch, so wxFileDialog's own ShowModal runs even
            // where the dialog's class overrides it. Its event loop is what delivers the timer's
            // ticks.
            return files->wxFileDialog::ShowModal();
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            boxes.push_back(box->GetMessage().utf8_string());
        else if (auto* task = dynamic_cast<gw::TaskDialog*>(&dialog)) {
            // A modal loop runs idle time, in which windows closed before
            // are deleted.
            wxTheApp->ProcessIdle();
            // A task dialog without a heading still adds an empty string, so it can't slip past a
            // test that expects no boxes.
            boxes.push_back(task->headingLabel ? task->headingLabel->GetLabel().utf8_string()
                                               : std::string());
        } else {
            // Any other kind of dialog leaves its title, so an unexpected one shows up when a test
            // compares `boxes`.
            boxes.push_back(dialog.GetTitle().utf8_string());
        }
        return int(wxID_CANCEL);
    }

    // A destroyed dialog stays among its parent's children until idle time deletes it. Those being
    // deleted or waiting in wxPendingDelete are skipped, so null means closed, not yet necessarily
    // freed.
    txcore::ProcessLogDialog* openDialog() const
    {
        for (wxWindow* child : frame->GetChildren())
            if (auto* dialog = dynamic_cast<txcore::ProcessLogDialog*>(child);
                dialog && !dialog->IsBeingDeleted() && !wxPendingDelete.Member(dialog))
                return dialog;
        return nullptr;
    }
    // The command on `raw`, run until its dialog is gone.
    bool processToTheEnd(const fs::path& raw)
    {
        // The raw log goes in front of what the test queued, since its dialog comes first:
        // {kept.stf} becomes {dump.bin, kept.stf}. With nothing queued, the save dialog finds the
        // queue empty and is cancelled.
        chosen.insert(chosen.begin(), pathText(raw));
        txcore::processRawLog(frame, &ecu, user);
        return korr::testing::pumpUntil([this] { return openDialog() == nullptr; });
    }
    std::vector<fs::path> temporaryFiles() const
    {
        // The iterator throws if the folder doesn't exist, and SetUp creates only `roaming`, so
        // call this once a run has made the subfolders. rfind with position 0 tests for the prefix
        // "int".
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir / "roaming" / "KORR" / "TXv4"))
            if (entry.path().filename().string().rfind("int", 0) == 0)
                found.push_back(entry.path());
        return found;
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    // Members are destroyed in reverse order, so the directory outlives the override and the
    // settings that use paths inside it.
    korr::testing::TempDir dir;
    wxFrame* frame = nullptr;
    std::optional<korr::RoamingDataOverrideScope> roaming;
    korr::UserSettings user{pathText(dir / "user_settings.xml")};
    // Has to stay above `calibration`, whose initializer reads it.
    std::shared_ptr<vellora::Vdf> vdf = definition();
    vellora::Calibration calibration{vdf};
    vellora::Ecu ecu{nullptr};
    std::optional<gw::ModalRunnerHook::Scope> runner;
    std::vector<String> chosen;
    std::vector<std::string> fileTitles;
    std::vector<long> fileStyles;
    std::vector<std::string> fileFolders;
    std::vector<std::string> boxes;
    // The processed log is deleted before the save is answered.
    bool removeTemporary = false;
};

TEST_F(ProcessLogDialogTest, WithoutACalibrationTheCommandOnlyWarns)
{
    vellora::Ecu bare(nullptr);
    // The cast gives both list elements the same type; a bare nullptr beside &bare would not
    // compile. The two cases are no unit at all and a unit without a calibration.
    for (vellora::Ecu* unit : {static_cast<vellora::Ecu*>(nullptr), &bare}) {
        boxes.clear();
        txcore::processRawLog(frame, unit, user);
        EXPECT_EQ(boxes, std::vector<std::string>{"You must open an appropriate calibration "
                                                  "before you can process an internal log."});
        EXPECT_TRUE(fileTitles.empty()) << "no file was asked for";
        EXPECT_EQ(openDialog(), nullptr);
    }
}

TEST_F(ProcessLogDialogTest, AProcessedLogIsSavedOverAnExistingFileAndOfferedForOpening)
{
    writeRawLog(dir / "raw" / "dump.bin", 50);
    korr::testing::writeFile(dir / "logs" / "kept.stf", "old");
    // Set to a folder other than `raw`, so the checks below can tell the folder the dialog opened
    // in from the one remembered after the choice.
    user.folders().lastRawLog = pathText(dir.path());
    chosen.push_back(pathText(dir / "logs" / "kept.stf"));
    ASSERT_TRUE(processToTheEnd(dir / "raw" / "dump.bin"));

    EXPECT_EQ(fileTitles, (std::vector<std::string>{"Process Raw Log", "Save Processed Log"}));
    ASSERT_EQ(fileStyles.size(), 2u);
    EXPECT_TRUE(fileStyles[0] & wxFD_FILE_MUST_EXIST);
    EXPECT_TRUE(fileStyles[1] & wxFD_OVERWRITE_PROMPT) << "an existing file is asked about";
    EXPECT_EQ(fileFolders[0], dir.path().string()) << "the last raw-log folder";
    EXPECT_EQ(fileFolders[1], (dir / "logs").string());
    EXPECT_EQ(user.folders().lastRawLog, pathText(dir / "raw")) << "the folder chosen from";
    // A second settings object reads the same file, which shows the folder reached the disk and
    // not just the object in memory.
    EXPECT_EQ(korr::UserSettings(pathText(dir / "user_settings.xml")).folders().lastRawLog,
              pathText(dir / "raw"))
        << "and saved";

    // The old file replaced by the processed log, the temporary file gone,
    // and the log offered for opening.
    EXPECT_NE(korr::testing::readFile(dir / "logs" / "kept.stf"), "old");
    // The old content was three bytes long, so this size can only come from the processed log.
    EXPECT_GT(fs::file_size(dir / "logs" / "kept.stf"), 100u);
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"Open Log"});
}

TEST_F(ProcessLogDialogTest, ACancelledSaveKeepsTheTemporaryFile)
{
    writeRawLog(dir / "raw" / "dump.bin", 50);
    ASSERT_TRUE(processToTheEnd(dir / "raw" / "dump.bin"));
    EXPECT_EQ(fileTitles.size(), 2u);
    EXPECT_TRUE(boxes.empty());
    const std::vector<fs::path> left = temporaryFiles();
    ASSERT_EQ(left.size(), 1u) << "the processed log stays in the user's data folder";
    EXPECT_GT(fs::file_size(left.front()), 100u);
}

TEST_F(ProcessLogDialogTest, FailuresAreShownAndCloseTheDialog)
{
    struct Case
    {
        const char* name;
        bool processes;
        std::string box;
    };
    const Case cases[] = {
        {"a log too small to process", false, "Failed to process log file: Log file too small"},
        {"a processed log gone before it could be moved", true, "Failed to save file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        fileTitles.clear();
        const fs::path raw = dir / "raw" / "dump.bin";
        if (c.processes)
            writeRawLog(raw, 20);
        else
            korr::testing::writeFile(raw, std::string(256, 'x'));
        // Acts only when a save dialog is answered. The first case fails before that point, so the
        // flag matters to the second alone.
        removeTemporary = true;
        chosen.push_back(pathText(dir / "logs" / "log.stf"));
        ASSERT_TRUE(processToTheEnd(raw));
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_FALSE(fs::exists(dir / "logs" / "log.stf"));
        // The first case never asks where to save, so its queued log.stf is still here and would
        // otherwise carry over into the next round.
        chosen.clear();
    }
}

TEST_F(ProcessLogDialogTest, AbortClosesWithoutAWord)
{
    // Aborted while it runs, and aborted once the run has ended but before
    // its success arrived: either way the dialog closes, asks nothing and
    // saves nothing.
    for (const bool finishFirst : {false, true}) {
        SCOPED_TRACE(finishFirst ? "after the run" : "during the run");
        fileTitles.clear();
        boxes.clear();
        writeRawLog(dir / "raw" / "dump.bin", finishFirst ? 20 : 2000);
        // Replaces the whole queue, dropping the save path the previous round left unused. That
        // path is queued so that a save dialog shown by mistake would really write the file and be
        // noticed.
        chosen = {pathText(dir / "raw" / "dump.bin"), pathText(dir / "logs" / "aborted.stf")};
        // Called directly, because processToTheEnd would pump events until the dialog had gone and
        // leave nothing to abort.
        txcore::processRawLog(frame, &ecu, user);
        txcore::ProcessLogDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetTitle(), "Process Raw Log - TXv4");
        EXPECT_TRUE(dialog->IsShown()) << "modeless, shown while it runs";
        if (finishFirst) {
            // Waits on the thread itself rather than pumping until the dialog changes: handling
            // events here could deliver the success and ask for a save before abort is called.
            ASSERT_TRUE(korr::testing::waitUntil([&] { return !dialog->thread()->isRunning(); },
                                                 std::chrono::seconds(30)));
        }
        dialog->abort();
        ASSERT_TRUE(korr::testing::pumpUntil([this] { return openDialog() == nullptr; }));
        // One more round of events after the dialog has gone, so a success that arrives late has
        // its chance to open something before the checks.
        korr::testing::pumpEvents();
        EXPECT_TRUE(boxes.empty());
        // The single title is that of the dialog that picked the raw log.
        EXPECT_EQ(fileTitles.size(), 1u) << "nothing to save";
        EXPECT_FALSE(fs::exists(dir / "logs" / "aborted.stf"));
    }
}

} // namespace processlogdialogtest
