// The dialogs at the end of a PC log: the completion dialog (notes, the
// writer's close, the export check), the export dialog (rows, selection,
// rates, output folder, the progress dialog and its results) and the
// hand-off of a log to a viewer.
#include "app/logging/windows/LoggingViews.h"
#include "app/logging/windows/OpenLogIn.h"
#include "app/logging/windows/PCLoggingCompleteDialog.h"
#include "app/logging/windows/PCLoggingExportDialog.h"
#include "app/logging/windows/PCLoggingPanel.h"

#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloFileWriter.h"
#include "analysis/logs/QloReaderStream.h"
#include "app/settings/UserSettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "platform/registry/Registry.h"
#include "testing/FileSizeLimit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

namespace pcloggingdialogs {

using namespace txcore;
namespace gw = korr::gui::wx;

// Accepts a child window as well, since the picture is taken of its top-level parent. The pixels
// come from the screen and not from the window, so the parent must be shown, laid out, painted and
// settled before the capture, in that order.
void snapshot(wxWindow* window, const std::string& name)
{
    wxWindow* top = wxGetTopLevelParent(window);
    top->Show();
    top->Layout();
    top->Update();
    korr::testing::settle(10);
    // The list of wxImage handlers belongs to the process. The check registers the PNG handler on
    // the first picture and leaves it alone for later ones.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gw::captureScreen(top->GetScreenRect())
        .SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
}

// A log of `streams` streams of `count` samples every ms; stream 0 has four
// outputs.
std::unique_ptr<PCLogWriter> openLog(const korr::String& path, int streams, int count = 200)
{
    // The writer is returned while still open, so the caller either closes it or hands it to a
    // completion dialog. The checks are EXPECT and not ASSERT because ASSERT cannot be used in a
    // function that returns a value.
    auto writer = std::make_unique<PCLogWriter>();
    EXPECT_TRUE(writer->create(path));
    EXPECT_TRUE(writer->writeEcuInfo(L"SimECU", L"1.02"));
    for (int s = 0; s < streams; ++s) {
        lumo::QloChannelInfo info;
        info.sourceName = korr::String::Format("stream %d", s);
        info.size = 2;
        // Stream 0 gets the outputs "out 0.0" to "out 0.3" and every later stream gets one. The
        // export test counts these four lines in the label of its first row.
        for (int o = 0; o < (s == 0 ? 4 : 1); ++o) {
            lumo::QloChannelOutput out;
            out.name = korr::String::Format("out %d.%d", s, o);
            out.size = 2;
            info.outputs.push_back(out);
        }
        const std::size_t c = writer->addChannel({2, {1, 1000}, 255, info.toXml()});
        for (int i = 0; i < count; ++i) {
            // Each sample's value equals its time and its index, so sample 7 is written at time 7
            // with value 7. The full disk test relies on this when it reads the log back.
            const std::uint64_t value = i;
            EXPECT_TRUE(writer->channel(c).writeSample(std::uint64_t(i), &value));
        }
    }
    return writer;
}

// Closing is what puts the log at its path; until then the samples are in a temporary file. The
// path is returned so that a call can stand where a source path is expected.
korr::String writeLog(const korr::String& path, int streams)
{
    std::unique_ptr<PCLogWriter> writer = openLog(path, streams);
    EXPECT_TRUE(writer->close());
    return path;
}

// The user settings write into the test's folder, and come back after.
struct SettingsFile
{
    // The old path is read in the initializer, before the body replaces it. The other way round,
    // the destructor would restore the test's own path. Because the restore is in a destructor, it
    // also happens when an ASSERT leaves the test early.
    explicit SettingsFile(const std::filesystem::path& file)
        : previous(korr::UserSettings::instance().filePath())
    {
        korr::UserSettings::instance().setFilePath(korr::String(file.string()));
    }
    ~SettingsFile() { korr::UserSettings::instance().setFilePath(previous); }
    korr::String previous;
};

// Hands a button-down event straight to the window's handlers, with no real mouse or keyboard
// involved. The modifiers travel in the event itself, so a Ctrl-click needs no key to be held.
void leftClick(wxWindow* window, bool control = false, bool shift = false)
{
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.SetEventObject(window);
    event.SetControlDown(control);
    event.SetShiftDown(shift);
    window->ProcessWindowEvent(event);
}

// wxChoice::SetSelection() sends no event, so the event a user's choice would cause is sent by
// hand. The selection is set first, so a handler that asks the control reads the new index.
void choose(wxChoice* choice, int index)
{
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->ProcessWindowEvent(event);
}

// The order of the members matters. The temporary folders are made before the registry scope and
// the settings that point into them, and members are destroyed in reverse, so the previous
// settings path is back before the folder goes.
struct DialogsTest : ::testing::Test
{
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::testing::TempDir registry;
    korr::platform::RegistryFolderScope registryFolder{registry.path().string()};
    SettingsFile settings{dir / "user.xml"};

    korr::String path(const char* name) const { return korr::String((dir / name).string()); }
};

TEST_F(DialogsTest, CompletionWritesTheNotesClosesTheLogAndOffersTheExport)
{
    // The order of the cases matters too. Both rounds expect the check to start ticked, which
    // holds because the round that clears it, and so stores false, runs last.
    struct Case
    {
        const char* notes;
        bool exportChecked;
    };
    for (const Case c : {Case{"first gear pulls\nsecond too", true}, Case{"", false}}) {
        SCOPED_TRACE(c.notes);
        const korr::String log = path("done.qlo");
        std::vector<korr::String> opened;
        // The dialog takes over the open writer. The pointer is not used after Close(), as the
        // dialog may be destroyed once the pending calls have run.
        auto* dialog = new PCLoggingCompleteDialog(nullptr, openLog(log, 2));
        dialog->setExportOpener([&](const korr::String& p) { opened.push_back(p); });
        // Only the 13 characters of the fixed prefix are compared; what follows them in the title
        // is left open.
        EXPECT_EQ(dialog->GetTitle().Left(13), "PC Logging - ");
        EXPECT_TRUE(dialog->exportCheck()->GetValue());
        EXPECT_EQ(dialog->exportCheck()->GetLabel(), "Export to STF Log");
        dialog->notesEdit()->setText(c.notes);
        dialog->exportCheck()->SetValue(c.exportChecked);
        dialog->Show();
        if (c.exportChecked)
            snapshot(dialog, "pc_logging_complete.png");
        // The log is still open in its temporary file.
        EXPECT_FALSE(std::filesystem::exists(log.ToStdString()));
        // The results are looked at after the pending calls have run, so work that the dialog
        // defers beyond Close() is included.
        dialog->Close();
        korr::testing::runPendingCalls();
        lumo::QloFileReader reader;
        ASSERT_TRUE(reader.open(log));
        EXPECT_EQ(reader.notes(), c.notes);
        EXPECT_EQ(reader.channelCount(), 2u);
        reader.close();
        EXPECT_EQ(opened,
                  c.exportChecked ? std::vector<korr::String>{log} : std::vector<korr::String>{});
        // The cleared check is kept for the next dialog.
        EXPECT_EQ(exportAfterLoggingSetting(), c.exportChecked);
        // The next round uses the same name and checks that no file is there before its dialog
        // closes, so this round's log has to go.
        std::filesystem::remove(log.ToStdString());
    }
    // The second round has already stored false, so storing false again changes nothing and the
    // function returns false.
    EXPECT_FALSE(storeExportAfterLogging(false)) << "an equal value stores nothing";
}

// The completion and export dialogs in the dark theme at 150 %.
TEST_F(DialogsTest, PicturesDarkAtOneHundredAndFiftyPercent)
{
    // Theme and scale are in force before the first dialog is built, so both dialogs are
    // constructed and laid out under them. The scopes last until the end of the test.
    korr::testing::ThemeScope theme(1);
    korr::testing::DisplayScale scale(150);
    const korr::String log = path("dark.qlo");
    auto* complete = new PCLoggingCompleteDialog(nullptr, openLog(log, 2));
    // An opener that does nothing keeps the completion from bringing up an export dialog of its
    // own.
    complete->setExportOpener([](const korr::String&) {});
    complete->notesEdit()->setText("first gear pulls");
    complete->Show();
    snapshot(complete, "pc_logging_complete_dark_150.png");
    complete->exportCheck()->SetValue(false);
    complete->Close();
    korr::testing::runPendingCalls();

    // The export reads a finished log, so this one is written and closed first, unlike the log
    // handed to the completion dialog above.
    const korr::String source = writeLog(path("three.qlo"), 3);
    auto* exporting = new PCLoggingExportDialog(nullptr, source);
    exporting->Show();
    snapshot(exporting, "pc_logging_export_dark_150.png");
    // Its progress at the end of an export.
    exporting->outputEdit()->setDirectory(korr::String(dir.path().string()));
    exporting->outputEdit()->setValue("dark.stf");
    // With the check ticked the progress dialog would close itself after the export, and there
    // would be nothing left to photograph.
    exporting->openInCheck()->SetValue(false);
    ASSERT_TRUE(exporting->startExport());
    PCLoggingExportProgressDialog* progress = exporting->progressDialog();
    ASSERT_TRUE(progress);
    // The conversion reports its end while events are being handled, so the test pumps the loop
    // until then rather than blocking.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return progress->isFinished(); }));
    snapshot(progress, "pc_logging_export_progress_dark_150.png");
    progress->Close();
    exporting->Close();
    korr::testing::runPendingCalls();
    std::filesystem::remove(log.ToStdString());
}

TEST_F(DialogsTest, AWriterThatFailsAtTheCloseIsShown)
{
    const korr::String log = path("sub/gone.qlo");
    std::filesystem::create_directories((dir / "sub").string());
    // The log is opened while the folder still exists, so create() succeeds and the failure is
    // left for the close.
    auto writer = openLog(log, 1);
    // The folder goes away: the finished log cannot be moved into place.
    std::filesystem::remove_all((dir / "sub").string());
    std::vector<korr::String> errors;
    std::vector<korr::String> opened;
    auto* dialog = new PCLoggingCompleteDialog(nullptr, std::move(writer));
    // Both hooks record their calls, so the test can tell an error shown once from one shown
    // twice, and see that no export was offered.
    dialog->setErrorShower([&](const korr::String& text) { errors.push_back(text); });
    dialog->setExportOpener([&](const korr::String& p) { opened.push_back(p); });
    // Ticked on purpose: the empty list at the end then comes from the failed close and not from a
    // cleared check.
    dialog->exportCheck()->SetValue(true);
    dialog->Show();
    dialog->Close();
    korr::testing::runPendingCalls();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_TRUE(opened.empty()) << "nothing to export";
}

// A log stopped by a full disk reaches the dialog, and the disk is still
// full: the notes cannot be written (which is said), the log is put at its
// path with the samples written before the failure and offered for export.
TEST_F(DialogsTest, ALogStoppedByAFullDiskIsKeptAndOffered)
{
    const korr::String log = path("full.qlo");
    std::vector<korr::String> errors;
    std::vector<korr::String> opened;
    {
        // The limit lasts for this whole block, so it still holds when the dialog tries to write
        // the notes. It ends before the log is read back below.
        korr::testing::FileSizeLimit limit(32 * 1024);
        // The 200 samples written here must fit under the limit, as openLog() expects each write
        // to succeed.
        auto writer = openLog(log, 1);
        bool failed = false;
        // A full disk may show itself as a false return or as an exception, and either one ends
        // the loop.
        try {
            // Starts at 200, where openLog() stopped after samples 0 to 199, so value and index
            // stay equal through the whole log. The upper bound ends the loop if the limit is
            // never met, and the ASSERT below then fails.
            for (std::uint64_t i = 200; !failed && i < 100000; ++i) {
                const std::uint64_t value = i;
                failed = !writer->channel(0).writeSample(i, &value);
            }
        } catch (const korr::Exception&) {
            failed = true;
        }
        ASSERT_TRUE(failed);
        auto* dialog = new PCLoggingCompleteDialog(nullptr, std::move(writer));
        dialog->setErrorShower([&](const korr::String& text) { errors.push_back(text); });
        dialog->setExportOpener([&](const korr::String& p) { opened.push_back(p); });
        dialog->notesEdit()->setText("the disk filled");
        dialog->exportCheck()->SetValue(true);
        dialog->Show();
        dialog->Close();
        korr::testing::runPendingCalls();
    }
    ASSERT_EQ(errors.size(), 1u);
    // rfind() with position 0 can match only at the start, so this tests for a prefix. The reason
    // that follows it depends on the system and is not compared.
    EXPECT_EQ(errors[0].ToStdString().rfind("The notes could not be written to the log: ", 0), 0u)
        << errors[0].ToStdString();
    EXPECT_EQ(opened, std::vector<korr::String>{log});
    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(log));
    ASSERT_EQ(reader.channelCount(), 1u);
    // Room for every sample the loop above could have written: 200 from openLog() and at most
    // 99800 more.
    std::vector<std::uint64_t> values(100000), times(100000);
    const std::uint32_t n = reader.channel(0).readSamples8(values.data(), times.data(), 100000);
    // How many samples reached the file before the failure is not fixed. At least the first 200
    // must be there, and those that are must run from 0 without a gap.
    EXPECT_GE(n, 200u);
    for (std::uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(values[i], i);
}

TEST_F(DialogsTest, ExportRowsSelectionRatesAndTheOutputFolder)
{
    const korr::String source = writeLog(path("three.qlo"), 3);
    auto* dialog = new PCLoggingExportDialog(nullptr, source);
    ASSERT_EQ(dialog->rows().size(), 3u);
    // Three line breaks separate four lines, one for each output of stream 0.
    EXPECT_EQ(dialog->rows()[0]->nameLabel()->GetLabel().Freq('\n'), 3) << "four output lines";
    EXPECT_EQ(dialog->outputEdit()->text(), "three.stf");
    wxChoice* rates = dialog->rows()[0]->rateChoice();
    // The index in this list is the rate code used below: 0 is 1 KHz, 1 is 500 Hz, 4 is 50 Hz, 6
    // is 10 Hz and 9 is 1 Hz.
    ASSERT_EQ(rates->GetCount(), 10u);
    EXPECT_EQ(rates->GetString(0), "1 KHz");
    EXPECT_EQ(rates->GetString(1), "500 Hz");
    EXPECT_EQ(rates->GetString(9), "1 Hz");
    // The list of programs ends with the playback.
    ASSERT_GE(dialog->openInChoice()->GetCount(), 1u);
    // The entry is looked up from the end, because the number of programs before it depends on
    // what is registered.
    EXPECT_EQ(dialog->openInChoice()->GetString(dialog->openInChoice()->GetCount() - 1),
              "Log Playback");
    dialog->Show();
    snapshot(dialog, "pc_logging_export.png");

    // Ctrl-click two rows, then 10 Hz in one of them: both.
    auto& rows = dialog->rows();
    // A plain click selects row 0 alone. The Ctrl-click then lands on the label inside row 2,
    // which shows that a click on a row's child counts as a click on the row.
    leftClick(rows[0]);
    leftClick(rows[2]->nameLabel(), true);
    EXPECT_TRUE(rows[0]->isSelected());
    EXPECT_FALSE(rows[1]->isSelected());
    EXPECT_TRUE(rows[2]->isSelected());
    // A plain click elsewhere would reduce the selection to one row. If it did so here, the rate
    // chosen next would reach row 2 alone and not both rows.
    leftClick(rows[2]->rateChoice());
    EXPECT_TRUE(dialog->hasMultipleSelection()) << "a click on the choice keeps the selection";
    choose(rows[2]->rateChoice(), 6);
    EXPECT_EQ(rows[0]->rateCode(), 6);
    // Row 1 lies between the two selected rows but is not selected itself, so it keeps the rate
    // its entry came with.
    EXPECT_EQ(rows[1]->rateCode(), rows[1]->entry().rateCode);
    EXPECT_EQ(rows[2]->rateCode(), 6);
    // One row selected: only it changes.
    leftClick(rows[1]);
    // Row 0 was given code 6 while it was selected. The click on row 1 has dropped it from the
    // selection, so code 8 does not reach it.
    choose(rows[1]->rateChoice(), 8);
    EXPECT_EQ(rows[0]->rateCode(), 6);
    EXPECT_EQ(rows[1]->rateCode(), 8);
    // Shift-click without an anchor: from the clicked row to the last.
    dialog->setSource(source);
    // The rows are fetched again because setSource() has loaded the log anew. With three rows, a
    // Shift-click on row 1 selects rows 1 and 2.
    leftClick(dialog->rows()[1], false, true);
    EXPECT_FALSE(dialog->rows()[0]->isSelected());
    EXPECT_TRUE(dialog->rows()[1]->isSelected());
    EXPECT_TRUE(dialog->rows()[2]->isSelected());
    // No choice at all: 50 Hz.
    dialog->rows()[0]->rateChoice()->SetSelection(wxNOT_FOUND);
    // The fallback is code 4, and the same code is expected in the settings when the export starts
    // below.
    EXPECT_EQ(dialog->rows()[0]->rateCode(), 4);

    // A bare output name goes into the output field's folder.
    dialog->outputEdit()->setDirectory(korr::String(dir.path().string()));
    dialog->outputEdit()->setValue("bare.stf");
    dialog->openInCheck()->SetValue(false);
    ASSERT_TRUE(dialog->startExport());
    // startExport() fills the settings from the fields: the bare name is joined to the field's
    // directory, and each row's rate code is copied to its channel.
    EXPECT_EQ(dialog->settings().outputPath, path("bare.stf"));
    EXPECT_EQ(dialog->settings().channels[0].rateCode, 4);
    PCLoggingExportProgressDialog* progress = dialog->progressDialog();
    ASSERT_TRUE(progress);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return progress->isFinished(); }));
    EXPECT_EQ(progress->messageLabel()->GetLabel(), "Exported successfully.");
    EXPECT_TRUE(progress->IsShown()) << "unticked: the progress dialog stays";
    EXPECT_TRUE(std::filesystem::exists((dir / "bare.stf").string()));
    snapshot(progress, "pc_logging_export_progress.png");
    // The progress dialog is closed before the export dialog that made it, and the pending calls
    // then finish both closes before the fixture's folders go.
    progress->Close();
    dialog->Close();
    korr::testing::runPendingCalls();
}

// Every row of the export can be reached: with the rows of a PC log of the
// demo's size all show at once (the dialog grows for them), and with more
// rows than the screen holds the list scrolls to its last row; the list
// never runs under the line of buttons below it. At 100 % and 150 %, light
// and dark.
TEST_F(DialogsTest, EveryExportRowCanBeReached)
{
    // allShown is the expected outcome: 8 rows must fit without scrolling and 60 must not. The
    // four cases below pair each scale with each theme once, theme 1 being the dark one.
    struct Case
    {
        int streams;
        int percent;
        int theme;
        bool allShown;
    };
    for (const Case c : {Case{8, 100, 0, true}, Case{8, 150, 1, true}, Case{60, 100, 1, false},
                         Case{60, 150, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.streams << " streams at " << c.percent << " %");
        // The scopes belong to one round, so each dialog is built under its own theme and scale
        // and the next round starts from the normal ones.
        korr::testing::ThemeScope theme(c.theme);
        korr::testing::DisplayScale scale(c.percent);
        const korr::String source =
            writeLog(path(("rows" + std::to_string(c.streams) + ".qlo").c_str()), c.streams);
        auto* dialog = new PCLoggingExportDialog(nullptr, source);
        ASSERT_EQ(dialog->rows().size(), std::size_t(c.streams));
        dialog->Show();
        snapshot(dialog, "pc_logging_export_" + std::to_string(c.streams) + "_rows" +
                             (c.theme ? "_dark_" : "_") + std::to_string(c.percent) + ".png");
        wxScrolledWindow* list = dialog->channelPanel();
        // What the list shows of its rows.
        const auto shown = [&] {
            // The visible part of the list in screen coordinates. It is worked out anew at each
            // call and excludes the scrollbars, so a row hidden behind one does not count as
            // shown.
            return wxRect(list->GetScreenPosition() + list->GetClientAreaOrigin(),
                          list->GetClientSize());
        };
        // The list inside the dialog, above the "Open in" line.
        EXPECT_TRUE(wxRect(dialog->GetScreenPosition(), dialog->GetSize()).Contains(shown()));
        EXPECT_LE(shown().GetBottom(), dialog->openInCheck()->GetScreenRect().y);
        const auto inView = [&](PCLoggingExportChannel* row) {
            // The whole row must lie inside the visible part; a row cut off at the edge is not in
            // view.
            return shown().Contains(row->GetScreenRect());
        };
        if (c.allShown) {
            for (PCLoggingExportChannel* row : dialog->rows())
                EXPECT_TRUE(inView(row)) << row->nameLabel()->GetLabel();
        } else {
            // Checked before scrolling, so that finding the last row in view afterwards is the
            // work of the scroll.
            EXPECT_FALSE(inView(dialog->rows().back()));
            EXPECT_TRUE(list->HasScrollbar(wxVERTICAL));
            // Scroll() counts in scroll units, while the virtual height is in pixels. The number
            // is therefore at or past the end, and the list stops at its last position.
            list->Scroll(0, list->GetVirtualSize().y);
            // The rows' positions are read from the screen, so the scroll has to take effect
            // before they are compared.
            korr::testing::settle(2);
            EXPECT_TRUE(inView(dialog->rows().back())) << "the last row, scrolled to the end";
        }
        dialog->Close();
        korr::testing::runPendingCalls();
    }
}

TEST_F(DialogsTest, ExportMessagesFailureAndOpenInPlayback)
{
    std::vector<korr::String> messages;
    const korr::String source = writeLog(path("two.qlo"), 2);
    {
        auto* dialog = new PCLoggingExportDialog(nullptr, source);
        // Collects the messages in order: the first comes from setSource() with a file that is not
        // there, the second from startExport() with an empty output field.
        dialog->setMessageShower([&](const korr::String& text, long) { messages.push_back(text); });
        dialog->setSource(path("missing.qlo"));
        EXPECT_TRUE(dialog->rows().empty());
        dialog->outputEdit()->setValue("");
        EXPECT_FALSE(dialog->startExport());
        // This dialog was never shown and its export never started, so it is destroyed directly
        // instead of being closed.
        dialog->Destroy();
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Failed to open \"" + path("missing.qlo") + "\"");
    EXPECT_EQ(messages[1], "No output file selected, cannot export the log");

    // "Open in" the playback: the progress dialog closes and the file opens.
    std::vector<korr::String> played;
    // The scope holds a lambda that refers to the list above, so the list is declared first and
    // outlives it.
    const LogPlaybackOpenerHook::Scope playback(
        [&](const korr::String& p) { played.push_back(p); });
    auto* dialog = new PCLoggingExportDialog(nullptr, source);
    dialog->openInCheck()->SetValue(true);
    // The playback is the last entry of the list, whatever programs come before it.
    dialog->openInChoice()->SetSelection(dialog->openInChoice()->GetCount() - 1);
    dialog->outputEdit()->setValue(path("played.stf"));
    // Goes through the handler of the OK button instead of calling startExport(). The dialog is
    // not used after this, as it may be gone once the export runs.
    dialog->onOk();
    korr::testing::runPendingCalls();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !played.empty(); }));
    EXPECT_EQ(played, std::vector<korr::String>{path("played.stf")});
    korr::testing::runPendingCalls();

    // A conversion that fails: "Exported failed." and its error.
    const korr::String odd = path("odd.qlo");
    {
        lumo::QloFileWriter writer;
        ASSERT_TRUE(writer.create(odd));
        lumo::QloChannelInfo info;
        info.sourceName = "odd";
        // The channel is added with a size of 4 while its description says 5. The error expected
        // below quotes 5, so it is the described size that the conversion refuses.
        info.size = 5;
        const std::size_t c = writer.addChannel({4, {1, 1000}, 255, info.toXml()});
        const std::uint64_t value = 1;
        ASSERT_TRUE(writer.channel(c).writeSample(1, &value));
        ASSERT_TRUE(writer.close());
    }
    PCLoggingExportSettings settings;
    settings.sourcePath = odd;
    // prepare() comes before the output path is set and the dialog made. It succeeds even for this
    // log, so the bad size shows up only in the conversion itself.
    ASSERT_TRUE(settings.prepare());
    settings.outputPath = path("odd.stf");
    auto* progress = new PCLoggingExportProgressDialog(nullptr, settings);
    progress->Show();
    progress->start();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return progress->isFinished(); }));
    EXPECT_EQ(progress->messageLabel()->GetLabel(), "Exported failed.");
    EXPECT_EQ(progress->statusLabel()->GetLabel(),
              "Unhandled element size (5) for channel \"odd\"");
    progress->Close();
    korr::testing::runPendingCalls();
}

TEST_F(DialogsTest, ACancelledExportWritesNothing)
{
    const korr::String log = path("long.qlo");
    {
        // Two streams of 200000 samples, or 200 seconds at one sample a millisecond, give the
        // conversion enough work to be still under way when it is aborted.
        std::unique_ptr<PCLogWriter> writer = openLog(log, 2, 200000);
        ASSERT_TRUE(writer->close());
    }
    PCLoggingExportSettings settings;
    settings.sourcePath = log;
    ASSERT_TRUE(settings.prepare());
    // The channels are there to be changed once prepare() has run. Code 0 is 1 KHz, the highest
    // rate offered, which makes the output as long as it can be.
    for (auto& channel : settings.channels)
        channel.rateCode = 0;
    settings.outputPath = path("long.stf");
    auto* progress = new PCLoggingExportProgressDialog(nullptr, settings);
    progress->Show();
    progress->start();
    ASSERT_TRUE(progress->exporter());
    // The dialog destroys itself after the abort, and a plain pointer could not tell. The guarded
    // pointer turns null when that happens.
    const korr::GuardedPtr<PCLoggingExportProgressDialog> alive(progress);
    // Abort asks the conversion to give up; the dialog goes, waiting for it.
    progress->abort();
    // Pending calls are run on each pass, because the dialog's end may wait in that queue and not
    // among the window events.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        korr::testing::runPendingCalls();
        return !alive.get();
    }));
    EXPECT_FALSE(std::filesystem::exists((dir / "long.stf").string()));
}

TEST_F(DialogsTest, ViewersFromTheRegistryStartedByArgumentVector)
{
    using namespace korr::platform;
    // The fixture's registry starts empty, so no program is found and the built-in playback is the
    // one viewer left.
    EXPECT_EQ(availableLogViewers(), std::vector<OpenLogIn>{OpenLogInLogPlayback});
    EXPECT_EQ(stfLogFileFilter(), "Log Files (*.stf)|*.stf");
    EXPECT_EQ(openLogInText(OpenLogInLumoPro), "LUMO Pro");

    // A program that writes its arguments, one a line.
    const std::filesystem::path program = dir.path() / "viewer.sh";
    const std::filesystem::path out = dir.path() / "args.txt";
    {
        std::ofstream script(program);
        // The arguments go to a ".tmp" file that is renamed at the end. The test waits for
        // args.txt to exist, and the rename makes sure that it is complete when it appears.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
               << ".tmp' && mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    }
    // A new file is not executable by default, and without this the viewer could not be started.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    RegKey key = 0;
    ASSERT_EQ(
        regCreateKey(HKEY_LOCAL_MACHINE, L"Software\\KORR\\DataAnalysis", KEY_ALL_ACCESS, key), 0u);
    ASSERT_EQ(regSetString(key, L"AppPath", program.wstring()), 0u);
    regCloseKey(key);
    ASSERT_EQ(regCreateKey(HKEY_LOCAL_MACHINE, L"Software\\KORR\\Vorm99", KEY_ALL_ACCESS, key), 0u);
    // The key and its value exist but the value is empty, which has to count as not installed.
    ASSERT_EQ(regSetString(key, L"InstallDir", L""), 0u);
    regCloseKey(key);
    EXPECT_TRUE(isLumoInstalled());
    EXPECT_FALSE(isVorm99Installed()) << "an empty value";
    EXPECT_EQ(availableLogViewers(), (std::vector<OpenLogIn>{OpenLogInLumo, OpenLogInLogPlayback}));

    // A name with spaces, quotes, a semicolon and a command substitution. A shell would split or
    // expand it; passed as one element of an argument vector, it arrives unchanged.
    const korr::String log = "/logs/my \"quoted\" log; $(rm -rf x) .stf";
    openLogIn(log, OpenLogInLumo);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return std::filesystem::exists(out); },
                                         std::chrono::seconds(10)));
    std::ifstream in(out);
    std::string line, all;
    int lines = 0;
    while (std::getline(in, line)) {
        // Keeps the last line read. Together with a count of 1, that line is the whole output, so
        // the name reached the program in one piece.
        all = line;
        ++lines;
    }
    EXPECT_EQ(lines, 1) << "one argument";
    EXPECT_EQ(all, log.ToStdString(wxConvUTF8));
    // Nothing registered: nothing starts, nothing reported.
    openLogIn(log, OpenLogInVorm99);
    // The value 0 is the "-" entry of the name table, meaning no viewer.
    openLogIn(log, 0);

    // The "Open Log" choice: a button per viewer, the chosen one opens.
    std::vector<korr::String> played;
    const LogPlaybackOpenerHook::Scope playback(
        [&](const korr::String& p) { played.push_back(p); });
    std::size_t buttons = 0;
    // Stands in for the modal loop, so the dialog is never waited for. It counts the buttons made
    // and answers as if one had been pressed.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto* task = dynamic_cast<gw::TaskDialog*>(&dialog);
        buttons = task ? task->madeButtons.size() : 0;
        // A viewer's button has the id 5999 plus the viewer's value. The playback is 5, so its
        // button is 6004.
        return 5999 + OpenLogInLogPlayback;
    });
    showOpenLogDialog(nullptr, "/logs/a.stf");
    EXPECT_EQ(buttons, 3u) << "LUMO, Log Playback and Cancel";
    EXPECT_EQ(played, std::vector<korr::String>{"/logs/a.stf"});
}

// The logging commands: bound once each; start without a page asks first
// and only shows the page on Yes; stop and marker without a page do nothing.
TEST_F(DialogsTest, TheCommandsAskBeforeSettingUpAndBindOnce)
{
    // Everything below depends on there being no logging page. With one, the start command would
    // have no reason to ask.
    ASSERT_EQ(PCLoggingPanel::instance(), nullptr);
    std::map<std::string, std::function<void()>> bound;
    std::vector<korr::String> questions;
    bool answer = false;
    int shown = 0;
    LoggingCommandHost host;
    host.bind = [&](txcore::CommandId id, std::function<void()> handler) {
        // emplace() does not replace an entry, so a second binding of the same id returns false
        // and keeps the first handler.
        return bound.emplace(std::string(id.id()), std::move(handler)).second;
    };
    host.ask = [&](const korr::String& q) {
        questions.push_back(q);
        // The answer is captured by reference, so changing the variable between two commands
        // changes the reply to the next question.
        return answer;
    };
    host.showPcLogging = [&]() -> PCLoggingPanel* {
        ++shown;
        // The call is counted but gives back no page, so the commands that follow still find none.
        return nullptr;
    };
    bindLoggingCommands(host);
    // Equal sizes also show that the ids differ from one another, since a repeated id would take
    // one place in the map.
    ASSERT_EQ(bound.size(), std::size(kPcLoggingCommandIds));
    for (txcore::CommandId id : kPcLoggingCommandIds)
        EXPECT_EQ(bound.count(std::string(id.id())), 1u) << id.id();
    bound["actions/pcLoggingStart"]();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "PC Logging has not been configured.\nSet up logging now?");
    EXPECT_EQ(shown, 0) << "No leaves everything";
    answer = true;
    bound["actions/pcLoggingStart"]();
    EXPECT_EQ(shown, 1);
    bound["actions/pcLoggingStop"]();
    bound["actions/pcLoggingAddMarker"]();
    bound["actions/pcLogging"]();
    // One from the start command after Yes and one from the plain "actions/pcLogging" command.
    // Stop and marker in between added nothing.
    EXPECT_EQ(shown, 2);
}

} // namespace pcloggingdialogs

namespace openloginnames {

// The choice list order is the table's, not the values'; a value outside
// the table has no name, and a name that is none reads as "-".
TEST(OpenLogInNames, SixNamesInTableOrderNothingOutsideThem)
{
    using namespace txcore;
    const korr::EnumNameTable<OpenLogIn>& table = openLogInNames();
    std::vector<std::pair<korr::String, int>> entries;
    // The values are turned into int so that the entries can be compared, and printed on a
    // mismatch, as plain pairs.
    for (const auto& [name, value] : table.entries)
        entries.emplace_back(name, int(value));
    // By value the order would run from 0 to 5, but the table runs 0, 4, 3, 2, 1, 5. Code that
    // takes a list position for a value would pick LUMO Pro for 3 instead of LUMO.
    const std::vector<std::pair<korr::String, int>> expected{
        {"-", 0}, {"VORM99", 4}, {"LUMO", 3}, {"LUMO Pro", 2}, {"NUVdata", 1}, {"Log Playback", 5}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(&openLogInNames(), &table) << "one table for the process";
    // The values on either side of the range 0 to 5, and one far from it. The name starts as "x",
    // so finding it empty shows that a failed lookup clears it.
    for (int value : {-1, 6, 99}) {
        korr::String name("x");
        EXPECT_FALSE(table.nameOf(OpenLogIn(value), name)) << value;
        EXPECT_EQ(name, korr::String()) << value;
        EXPECT_EQ(openLogInText(value), korr::String()) << value;
    }
    // Starts as a real viewer, so the check after the failed lookup shows that valueOf() resets it
    // to none and does not leave the old value standing.
    OpenLogIn value = OpenLogInLumo;
    EXPECT_FALSE(table.valueOf(korr::String("Excel"), value));
    EXPECT_EQ(value, OpenLogInNone);
    EXPECT_TRUE(table.valueOf(korr::String("LUMO Pro"), value));
    EXPECT_EQ(value, OpenLogInLumoPro);
}

} // namespace openloginnames
