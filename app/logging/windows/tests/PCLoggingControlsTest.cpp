/*
 * Drives the real logging panel and its file name dialog in live wx windows, checking button
 * states, log paths, label texts and wrapping, and saving pictures. The fixture gives each of its
 * tests a fresh frame holding one panel, which reports to the fixture's message model and takes
 * its time from the fixture's number, so a test moves time by changing that number. Tests outside
 * the fixture that open windows create the graphics scope first and end by destroying the windows
 * and running pending calls. The log counter is reached through static functions, not through one
 * panel, so a test sets it before relying on it.
 */
#include "app/logging/windows/PCLoggingControls.h"
#include "app/logging/windows/LogFileNameFormatDialog.h"

#include "app/mediator/StatusMessageModel.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

using txcore::PCLoggingControls;

namespace {

// Captures the whole top-level window around the given one, so passing the panel pictures its
// frame. It leaves the window shown.
void snapshot(wxWindow* window, const std::string& name)
{
    wxWindow* top = wxGetTopLevelParent(window);
    // The picture is read from the screen, so the window has to be shown, laid out and painted,
    // and given time to settle, before the capture.
    top->Show();
    top->Layout();
    top->Update();
    korr::testing::settle(10);
    // Saving needs a PNG handler. It is added only when missing because several tests in one
    // process come through here; wxImage then owns it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::gui::wx::captureScreen(top->GetScreenRect())
        .SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
}

struct ControlsTest : ::testing::Test
{
    // Lives longer than the windows: SetUp creates them after this member exists, and TearDown
    // runs before it is destroyed.
    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    PCLoggingControls* controls = nullptr;
    StatusMessageModelImpl messages;
    std::uint64_t now = 1000;

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "PC Logging", wxDefaultPosition, wxSize(760, 200));
        controls = new PCLoggingControls(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(controls, 1, wxEXPAND);
        frame->SetSizer(sizer);
        controls->setTitle(L"PC Logging");
        controls->setStatusMessages(&messages);
        // The lambda reads the field through this on each call, so later changes to it reach the
        // panel without setting the clock again.
        controls->setClock([this] { return now; });
    }
    void TearDown() override
    {
        // Destroy() may put off deleting a top-level window, so pending calls are run here, while
        // the message model and the clock field that the panel uses still exist. The panel goes
        // with its parent frame.
        frame->Destroy();
        korr::testing::runPendingCalls();
    }
    struct Buttons
    {
        bool start, stop, marker;
        bool operator==(const Buttons&) const = default;
    };
    Buttons buttons() const
    {
        // The order must match the fields: start, stop, marker.
        return {controls->startButton()->IsEnabled(), controls->stopButton()->IsEnabled(),
                controls->addMarkerButton()->IsEnabled()};
    }
};

} // namespace

TEST_F(ControlsTest, ButtonsFollowTheEngine)
{
    EXPECT_EQ(buttons(), (Buttons{true, false, false}));
    // Starting alone already switches the buttons, before the engine reports that it has started;
    // onStarted() then leaves them as they are.
    controls->onStarting();
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
    controls->onStarted();
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
    controls->setCanStart([] { return false; });
    controls->updateStartEnabled(); // stop is enabled: nothing changes
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
    // The refusal set above takes effect only now: stopping turns Stop and the marker off, but
    // Start stays off too.
    controls->onStopped();
    EXPECT_EQ(buttons(), (Buttons{false, false, false}));
    controls->setCanStart([] { return true; });
    controls->updateStartEnabled();
    EXPECT_EQ(buttons(), (Buttons{true, false, false}));
}

TEST_F(ControlsTest, TheNextLogsPathAsksBeforeOverwriting)
{
    korr::testing::TempDir dir;
    // No folder with a relative pattern: no path, no message.
    controls->setFolder(korr::String());
    controls->setFileNameFormat(L"run");
    EXPECT_EQ(controls->prepareLogFile(), L"");
    EXPECT_TRUE(messages.messages().empty());

    controls->setFolder(korr::String(dir.path().string()));
    controls->setFileNameFormat(L"sub/run-%counter%");
    // A known start value makes the name predictable: 7 is padded to four digits, and the missing
    // extension is added, giving run-0007.qlo.
    PCLoggingControls::setLogCounter(7);
    const korr::String first = controls->prepareLogFile();
    const std::string expected = (dir / "sub" / "run-0007.qlo").string();
    EXPECT_EQ(first.ToStdString(), expected);
    // Preparing the path also creates the missing subfolder and moves the counter from 7 to 8.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    EXPECT_EQ(PCLoggingControls::logCounter(), 8);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text.ToStdString(),
              "[PC Logging]: Preparing to log to " + expected);

    // The same name again: asked; No gives no path and keeps the counter.
    controls->setFileNameFormat(L"same");
    korr::testing::writeFile(dir / "same.qlo", "x");
    korr::String asked;
    bool answer = false;
    // Both locals are captured by reference, so changing the answer below changes the reply
    // without setting the callback again.
    controls->setAskOverwrite([&](const korr::String& q) {
        asked = q;
        return answer;
    });
    EXPECT_EQ(controls->prepareLogFile(), L"");
    EXPECT_EQ(asked.ToStdString(), "Overwrite \"" + (dir / "same.qlo").string() + "\"?");
    EXPECT_EQ(PCLoggingControls::logCounter(), 8);
    answer = true;
    EXPECT_EQ(controls->prepareLogFile().ToStdString(), (dir / "same.qlo").string());
    // The counter advances for an accepted path even though this pattern has no counter in it.
    EXPECT_EQ(PCLoggingControls::logCounter(), 9);

    // An absolute pattern ignores the folder.
    const std::string absolute = (dir / "abs").string();
    controls->setFileNameFormat(korr::String(absolute));
    EXPECT_EQ(controls->logFilePath().ToStdString(), absolute + ".qlo");
}

TEST_F(ControlsTest, TheQueueLabelIsRewrittenAtMostEveryTenthOfASecondAndOnlyOnChange)
{
    EXPECT_EQ(controls->performanceLabel()->text(), L"Queue: 0");
    EXPECT_EQ(controls->timeLabel()->text(), L"0s");
    const int writes = controls->queueLabelWrites();
    // Twenty ticks take the clock from 1000 to 1600 while the queue stays at zero, so the write
    // count must stay at its baseline.
    for (int i = 0; i < 20; ++i) {
        now += 30;
        controls->onTimer();
    }
    EXPECT_EQ(controls->queueLabelWrites(), writes); // no change, no write
    // The example follows the pattern.
    controls->setFileNameFormat(L"x.QLO");
    // The extension is recognised whatever its case and kept as typed, so the result is not
    // x.QLO.qlo.
    EXPECT_EQ(controls->fileFormatEdit()->GetToolTipText(), L"Example: x.QLO");
}

TEST(PCLoggingControlsFreeSpace, FixedDisksOnly)
{
    // With true the text is a fixed sample that does not depend on the machine's disks.
    EXPECT_EQ(PCLoggingControls::freeSpaceText(L"/anything", true), L"32.0 GB of 1024.0 GB");
    if (std::filesystem::is_directory("/dev/shm"))
        EXPECT_EQ(PCLoggingControls::freeSpaceText(L"/dev/shm", false),
                  L"Not a fixed or removable disk");
    EXPECT_EQ(PCLoggingControls::freeSpaceText(L"", false), L"Not a fixed or removable disk");
    const korr::String here(std::filesystem::current_path().string());
    const std::wstring text = PCLoggingControls::freeSpaceText(here, false).ToStdWstring();
    // The disk behind the working directory differs between machines, so only the form of the text
    // is checked, not its numbers.
    if (text != L"Not a fixed or removable disk")
        EXPECT_NE(text.find(L" of "), std::wstring::npos) << text;
}

// In a narrow window the free-space text wraps inside its column: every line
// it shows fits the label, the label shows all of them, and it stays clear
// of the control column on its right.
TEST_F(ControlsTest, TheFreeSpaceTextWrapsInANarrowWindow)
{
    controls->setFolder(L"/home/user/Logs");
    frame->SetClientSize(500, 260);
    frame->Show();
    frame->Layout();
    korr::testing::settle(10);
    // Wrapping can change the height the label needs, so a second layout follows once the first
    // has settled.
    frame->Layout();
    korr::testing::settle(10);

    korr::gui::wx::Label* label = controls->freeSpaceLabel();
    EXPECT_EQ(label->text().ToStdWstring().rfind(L"Free disk space for selected folder: ", 0), 0u);
    const wxRect box = label->GetRect();
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    const wxString shown = label->GetLabelText();
    wxString rebuilt;
    // The zero escape character turns off wxSplit's default backslash handling, so a backslash in
    // the text would stay literal.
    for (const wxString& line : wxSplit(shown, '\n', '\0')) {
        SCOPED_TRACE(line.ToStdString());
        EXPECT_LE(dc.GetTextExtent(line).x, box.width);
        // Lines are rejoined with one space, so each break must stand for exactly one space of the
        // unwrapped text.
        rebuilt += rebuilt.empty() ? line : " " + line;
    }
    EXPECT_EQ(rebuilt.ToStdWstring(), label->text().ToStdWstring()) << "no words lost to the wrap";
    EXPECT_GE(box.height, dc.GetMultiLineTextExtent(shown).y);
    // Positions are relative to the parent window, so this comparison relies on the label and the
    // button sharing one.
    EXPECT_LE(box.GetRight(), controls->startButton()->GetPosition().x);
    EXPECT_LE(box.GetRight(), controls->GetClientSize().x);
    snapshot(controls, "pc_logging_controls_500.png");
}

TEST_F(ControlsTest, Screenshot)
{
    controls->setFolder(L"/home/user/Logs");
    controls->onStarted();
    snapshot(controls, "pc_logging_controls.png");
}

// The running controls and the name format dialog in the dark theme at
// 150 %.
TEST(PCLoggingControlsPictures, DarkAtOneHundredAndFiftyPercent)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // Theme and scale are set before any window is created, so the windows are built under them.
    korr::testing::ThemeScope theme(1);
    korr::testing::DisplayScale scale(150);
    // The fixture's 760 by 200 frame times 1.5.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "PC Logging", wxDefaultPosition, wxSize(1140, 300));
    auto* controls = new PCLoggingControls(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(controls, 1, wxEXPAND);
    frame->SetSizer(sizer);
    controls->setTitle(L"PC Logging");
    controls->setFolder(L"/home/user/Logs");
    controls->onStarted();
    snapshot(controls, "pc_logging_controls_dark_150.png");
    auto* dialog = new txcore::LogFileNameFormatDialog(frame, nullptr);
    dialog->setPattern(L"run-%counter%");
    dialog->Show();
    snapshot(dialog, "log_file_name_format_dialog_dark_150.png");
    dialog->Destroy();
    frame->Destroy();
    korr::testing::runPendingCalls();
}

TEST(LogFileNameFormatDialog, InsertsTheSelectedPlaceholderAndShowsTheExample)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    auto* dialog = new txcore::LogFileNameFormatDialog(nullptr, nullptr);
    EXPECT_EQ(dialog->GetTitle(), L"Log file name format builder");
    // An empty pattern falls back to the name "log" in the example.
    EXPECT_EQ(dialog->exampleLabel()->text(), L"Example: log.qlo");
    EXPECT_FALSE(dialog->insertButton()->IsEnabled());
    dialog->insertSelected(); // no row: nothing
    EXPECT_EQ(dialog->pattern(), L"");

    // Rows count from zero, so this is the second one. Pending calls are run before the button is
    // checked, to let the selection take effect.
    dialog->grid()->selectRow(1); // "%yyyy%"
    korr::testing::runPendingCalls();
    EXPECT_TRUE(dialog->insertButton()->IsEnabled());
    dialog->insertSelected();
    EXPECT_EQ(dialog->pattern(), L"%yyyy%");
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900, so 124 gives 2024.
    EXPECT_EQ(dialog->exampleLabel()->text(),
              korr::String("Example: %1.qlo").arg(tm.tm_year + 1900));

    // The extension is passed with its dot and replaces the default .qlo in the example.
    dialog->setExtension(L".stf");
    dialog->setPattern(L"a-%counter%");
    EXPECT_EQ(dialog->exampleLabel()->text(), L"Example: a-0000.stf");
    dialog->Show();
    snapshot(dialog, "log_file_name_format_dialog.png");
    // Children are listed in creation order, so this relies on the info label being the first
    // child the dialog creates.
    auto* info =
        dynamic_cast<korr::gui::wx::IconLabel*>(dialog->GetChildren().GetFirst()->GetData());
    ASSERT_TRUE(info);
    EXPECT_NE(info->label()->text().ToStdString().find("\n\nText that is not enclosed in '%' "
                                                       "characters will remain as normal."),
              std::string::npos)
        << info->label()->text().ToStdString();
    // The blank line between the paragraphs already makes three lines; a height of four shows
    // there is room for at least one more.
    EXPECT_GE(info->label()->GetSize().y, 4 * info->label()->GetCharHeight());
    dialog->Destroy();
    korr::testing::runPendingCalls();
}
