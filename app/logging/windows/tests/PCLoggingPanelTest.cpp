// The PC logging page on the mediator's ECU connected to the in-process
// simulator: channels from the definition by name, a log started and
// stopped through the page's operations, a channel added and one removed
// while logging, the completion dialog after the Stop button only, the
// singleton's move to another parent and its registration.
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/logging/windows/LoggingViews.h"
#include "app/logging/windows/PCLoggingCompleteDialog.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"

#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloReaderStream.h"
#include "app/calmodel/ISession.h"
#include "app/settings/UserSettings.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ComponentDragData.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/IDragSource.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <chrono>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

namespace pcloggingpanel {

using namespace txcore;

// Lies past the two bytes of "cal word" at kCalStart + 0x20, so the two parameters share no
// memory.
constexpr std::uint32_t kLongAddress = simtest::kCalStart + 0x40;

// The views' and the models' session of the mediator's ECU.
struct EcuSession : korr::ISession, IViewSession
{
    // Borrowed from the mediator and null until a test sets it; vdf() follows it and is null as
    // long as this is.
    vellora::Ecu* unit = nullptr;
    vellora::Ecu* ecu() const override { return unit; }
    vellora::Vdf* vdf() const override { return unit ? unit->vdf() : nullptr; }
    korr::ModelManager* modelManager() const override { return nullptr; }
    korr::units::UnitPreferences* units() const override { return nullptr; }
    void markLayoutChanged() override {}
    korr::RangeMode rangeModePreference() const override { return korr::RangeMode{}; }
    vellora::ICalibration* calibration() override { return nullptr; }
    korr::String definitionName() override { return korr::String(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }
};

class PCLoggingPanelTest : public mediatortest::MediatorSimulatorTest
{
protected:
    // The parameters and the read length go into the unit before the base class's SetUp runs, so
    // what that sets up already finds them there.
    void SetUp() override
    {
        simtest::addParameter(*unit, "cal word", simtest::kCalStart + 0x20, 2);
        simtest::addParameter(*unit, "cal long", kLongAddress, 4);
        // A unit that reads four bytes a request: live channels longer than
        // the definition's read length are never read (two bytes in the
        // protocol's own record).
        vellora::ProtocolSpec spec = unit->defaultProtocol();
        spec.readLength = 4;
        unit->setDefaultProtocol(spec);
        // The same record is stored for the COM port as well, so a lookup by port gets the
        // four-byte read length just as the default does.
        unit->setProtocolForPort(korr::String("COM"), spec);
        MediatorSimulatorTest::SetUp();
    }
};

// The sample times of channel c, at most 200000 of them. The values are read along because
// readSamples8 fills both buffers, and are then dropped.
std::vector<std::uint64_t> sampleTimes(lumo::QloFileReader& reader, std::size_t c)
{
    std::vector<std::uint64_t> values(200000), times(200000);
    const std::uint32_t n = reader.channel(c).readSamples8(values.data(), times.data(), 200000);
    // Cuts off the part of the buffer that was not filled. Without this, back() would give the 0
    // of an unused slot instead of the last sample's time.
    times.resize(n);
    return times;
}

// Keeps the event loop and the page's timer step going for the span, then returns true. The limit
// handed to pumpUntil is 30 seconds longer than the span, so for 800 ms it gives up after 30.8 s
// and a slow machine still passes.
bool pumpFor(std::chrono::milliseconds span, PCLoggingPanel* panel)
{
    const auto until = std::chrono::steady_clock::now() + span;
    return korr::testing::pumpUntil(
        [&] {
            panel->controls()->onTimer();
            return std::chrono::steady_clock::now() > until;
        },
        span + std::chrono::seconds(30));
}

// One long run whose later parts build on the earlier ones: the row emptied during the first log
// is still in the list for the second log and in the saved layout. Rows must therefore not be
// reordered or cleared in between.
TEST_F(PCLoggingPanelTest, LogsTheGridsChannelsAndFollowsItsChanges)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // The completion dialog's choice is stored in the test's folder.
    korr::UserSettings& user = korr::UserSettings::instance();
    const korr::String userFile = user.filePath();
    user.setFilePath(korr::String((dir / "user.xml").string()));
    // A failed ASSERT_ leaves the test by return, so the user file's path is put back by a
    // destructor and not by a last statement that might be skipped.
    struct Restore
    {
        korr::UserSettings& user;
        korr::String file;
        ~Restore() { user.setFilePath(file); }
    } restore{user, userFile};
    registerLoggingViews();
    ASSERT_TRUE(korr::ViewRegistry::instance().isRegistered("PCLoggingPanel"));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "PC Logging", wxDefaultPosition, wxSize(800, 420));
    auto* second = new wxFrame(nullptr, wxID_ANY, "Other");
    // The registry makes the page by its name. The cast gives null if the name stands for another
    // view, which the next check catches.
    auto* panel = dynamic_cast<PCLoggingPanel*>(
        korr::ViewRegistry::instance().makeView("PCLoggingPanel", frame));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetName(), "PCLoggingPanel");
    // instance() merely looks the page up and gives null once it is destroyed, as the end of this
    // test shows; obtain() also takes the parent the page is to live under.
    EXPECT_EQ(PCLoggingPanel::instance(), panel);
    // A second request moves the page.
    EXPECT_EQ(PCLoggingPanel::obtain(second), panel);
    EXPECT_EQ(panel->GetParent(), second);
    EXPECT_EQ(PCLoggingPanel::obtain(frame), panel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    // A destroyed window takes its children along, so the page has to be back under the first
    // frame by now.
    second->Destroy();

    std::vector<int> states;
    panel->stateSignal.connect([&](int state) { states.push_back(state); });
    panel->setFolder(korr::String(dir.path().string()));
    panel->setFileNameFormat(L"panel-%counter%");

    // No session: no ECU, nothing starts.
    EXPECT_FALSE(panel->appendChannel("trim"));
    EXPECT_FALSE(panel->startLogging());

    ASSERT_EQ(connect(), 0u);
    EcuSession session;
    session.unit = mediator->ecu();
    // The page is given the address of a local object, so the session has to be taken away again
    // before the test returns.
    panel->setSession(&session);
    panel->setStatusMessages(&mediator->statusMessages());
    EXPECT_FALSE(panel->canStart()) << "no rows";
    EXPECT_TRUE(panel->appendChannel("trim"));
    EXPECT_FALSE(panel->appendChannel("no such object"));
    // Index 7 is past the single row there is, so the name becomes row 1 and the count 2; no empty
    // rows are put in between.
    EXPECT_TRUE(panel->setChannel(7, "cal long")) << "past the rows: appended";
    panel->setChannelRate(1, 0);
    EXPECT_EQ(panel->channelCount(), 2);
    EXPECT_EQ(panel->channelName(1), "cal long");
    EXPECT_EQ(panel->channelRate(1), 0);
    EXPECT_TRUE(panel->canStart());
    EXPECT_TRUE(panel->controls()->startButton()->IsEnabled());

    // tryStart returns before the log runs; the started state arrives through the event loop,
    // hence the pumping below. The path of the log is known right away.
    ASSERT_TRUE(panel->tryStart());
    const korr::String path = panel->controls()->logPath();
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return panel->controls()->state == PCLoggingStarted; }));
    EXPECT_TRUE(pumpFor(std::chrono::milliseconds(800), panel));
    // A channel added while logging: from its first sample on.
    EXPECT_TRUE(panel->appendChannel("cal word"));
    EXPECT_TRUE(pumpFor(std::chrono::milliseconds(800), panel));
    // A row removed: its samples stop, its stream stays.
    EXPECT_TRUE(panel->removeChannel(0));
    EXPECT_EQ(panel->channelName(0), "");
    EXPECT_FALSE(panel->removeChannel(9));
    EXPECT_TRUE(pumpFor(std::chrono::milliseconds(800), panel));
    {
        // The frame is shown for the picture alone; no check below depends on the image.
        frame->Show();
        frame->Layout();
        korr::testing::settle(10);
        // The handler list belongs to the whole process, so the PNG handler is added just once
        // however many tests take pictures.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        korr::gui::wx::captureScreen(frame->GetScreenRect())
            .SaveFile(korr::testing::screenshotPath("pc_logging_page.png").string(),
                      wxBITMAP_TYPE_PNG);
    }
    // Automation's stop: no completion dialog.
    EXPECT_TRUE(panel->tryStop());
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return panel->controls()->state == PCLoggingStopped; }));
    // Runs what the stop may have posted, so a dialog opened by a deferred call would be noticed
    // by the check that follows.
    korr::testing::runPendingCalls();
    EXPECT_FALSE(panel->completeDialog());
    // One start and one stop give exactly these three signals; adding and removing rows in between
    // must not send further ones.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(panel->tryStop()) << "not logging";

    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(path));
    // Three streams although one row was emptied and one came late. The text after the check is
    // built only on failure.
    ASSERT_EQ(reader.channelCount(), 3u) << [&] {
        std::string names;
        for (std::size_t c = 0; c < reader.channelCount(); ++c)
            names += reader.channel(c).header().channelInfo().sourceName.ToStdString() + "; ";
        return names;
    }();
    std::map<std::string, std::vector<std::uint64_t>> times;
    // Keyed by name, so the order of the streams in the file does not matter. Two streams of one
    // name would fall into one entry and fail the size check.
    for (std::size_t c = 0; c < 3; ++c)
        times[reader.channel(c).header().channelInfo().sourceName.ToStdString()] =
            sampleTimes(reader, c);
    ASSERT_EQ(times.size(), 3u);
    for (const auto& [name, t] : times)
        EXPECT_GT(t.size(), 2u) << name;
    // front() and back() need at least one element, and operator[] would quietly make an empty
    // entry for a missing name; both cases end the test here.
    ASSERT_FALSE(times["cal word"].empty());
    ASSERT_FALSE(times["trim"].empty());
    ASSERT_FALSE(times["cal long"].empty());
    EXPECT_GT(times["cal word"].front(), 500u) << "added after 800 ms";
    // "trim" was removed after about 1600 ms and the log went on for at least 800 ms more. With
    // last samples near 1600 and 2400, 1600 + 400 is still below 2400, which leaves room for slow
    // timing.
    EXPECT_LT(times["trim"].back() + 400, times["cal long"].back()) << "removed before the end";
    reader.close();

    // The Stop button: the completion dialog, which owns the log.
    std::vector<korr::String> exported;
    ASSERT_TRUE(panel->tryStart());
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return panel->controls()->state == PCLoggingStarted; }));
    EXPECT_TRUE(pumpFor(std::chrono::milliseconds(300), panel));
    const korr::String second_path = panel->controls()->logPath();
    // A made-up button event takes the same way through the handlers as a user's click. This is
    // what tells the stop apart from tryStop above, and the dialog follows later through the event
    // loop.
    wxCommandEvent click(wxEVT_BUTTON, panel->controls()->stopButton()->GetId());
    click.SetEventObject(panel->controls()->stopButton());
    panel->controls()->stopButton()->ProcessWindowEvent(click);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return panel->completeDialog() != nullptr; }));
    PCLoggingCompleteDialog* dialog = panel->completeDialog();
    // Set before the dialog closes, so an export asked for on closing just records its path here
    // and opens nothing.
    dialog->setExportOpener([&](const korr::String& p) { exported.push_back(p); });
    dialog->Close();
    korr::testing::runPendingCalls();
    // The expected count follows the stored setting, so the check holds for either choice.
    EXPECT_EQ(exported.size(), exportAfterLoggingSetting() ? 1u : 0u);
    EXPECT_TRUE(reader.open(second_path));
    reader.close();

    // The page in a layout: its rows (the emptied one too), rates, pattern
    // and folder read back.
    korr::String text;
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            // The inner block ends the root element before the text is taken from the archive.
            korr::ArchiveElement root(L"view", out);
            panel->serialize(out);
        }
        out.writeToString(text, false);
    }
    // Rows and pattern are changed first, so the values checked below can only come from the
    // archive.
    panel->clearChannels();
    panel->setFileNameFormat(L"other");
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        // Reading needs the session to turn the stored names into objects again. The same
        // serialize() serves both directions; the archive's mode decides which.
        ViewSessionArchiveScope scope(in, &session);
        korr::ArchiveElement root(L"view", in);
        panel->serialize(in);
    }
    ASSERT_EQ(panel->channelCount(), 3);
    EXPECT_EQ(panel->channelName(0), "");
    EXPECT_EQ(panel->channelName(1), "cal long");
    EXPECT_EQ(panel->channelRate(1), 0);
    EXPECT_EQ(panel->channelName(2), "cal word");
    EXPECT_EQ(panel->fileNameFormat(), "panel-%counter%");
    EXPECT_EQ(panel->folder(), korr::String(dir.path().string()));

    // The session is a local object, so the page lets go of it before it ends. The frame's
    // destruction is deferred, and the pending calls carry it out before instance() is looked at.
    panel->setSession(nullptr);
    frame->Destroy();
    korr::testing::runPendingCalls();
    EXPECT_EQ(PCLoggingPanel::instance(), nullptr);
}

TEST_F(PCLoggingPanelTest, TheValueColumnShowsTheLiveReadingsOfItsObjects)
{
    registerLoggingViews();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "PC Logging");
    auto* panel = PCLoggingPanel::obtain(frame);
    ASSERT_TRUE(panel);
    ASSERT_EQ(connect(), 0u);
    EcuSession session;
    session.unit = mediator->ecu();
    panel->setSession(&session);
    // Read while not logging too; a row added later of an object already
    // watched shows its reading at once.
    EXPECT_TRUE(panel->appendChannel("trim"));
    // Appending does not wait for a reading; the first text comes through the event loop.
    EXPECT_EQ(panel->channelValue(0), "");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !panel->channelValue(0).empty(); }));
    EXPECT_EQ(panel->channelValue(0), "42");
    EXPECT_TRUE(panel->appendChannel("trim"));
    EXPECT_EQ(panel->channelValue(1), "42");
    // Without an ECU nothing is read; the rows keep their last text until
    // readings come again.
    panel->setSession(nullptr);
    EXPECT_TRUE(panel->removeChannel(1));
    // A row past the end gives an empty text and is no error.
    EXPECT_EQ(panel->channelValue(5), "");
    panel->clearChannels();
    frame->Destroy();
    korr::testing::runPendingCalls();
}

// Channels dragged from a channel list join the page's list once; other
// data goes on.
TEST_F(PCLoggingPanelTest, DroppedChannelsJoinTheListOnce)
{
    namespace gw = korr::gui::wx;
    struct Source : gw::IDragSource
    {
        // The source owns the data and gives out a pointer to it, so it has to outlive the events
        // below.
        gw::ComponentDragData data{gw::kComponentDragFormat};
        wxDataObject* dataObject() override { return &data; }
    } source;
    // Four names, of which one row comes: "trim" is in the list already and is given twice, "no
    // such" is not in the definition, and "cal word" is new. The count goes from 1 to 2.
    source.data.addNames(gw::kComponentDragFormat, {"trim", "cal word", "no such", "trim"});
    registerLoggingViews();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "PC Logging");
    auto* panel = PCLoggingPanel::obtain(frame);
    ASSERT_TRUE(panel);
    ASSERT_EQ(connect(), 0u);
    EcuSession session;
    session.unit = mediator->ecu();
    panel->setSession(&session);
    EXPECT_TRUE(panel->appendChannel("trim"));

    gw::DragInfo info;
    info.source = &source;
    // The drag-over step answers whether a drop would be taken and leaves the list as it is. The
    // events point to the same info, so it must stay alive for all of them.
    gw::DragDropEvent over(gw::EVT_DRAG_OVER, &info);
    EXPECT_TRUE(panel->GetEventHandler()->ProcessEvent(over));
    EXPECT_EQ(over.result(), wxDragCopy);
    gw::DragDropEvent drop(gw::EVT_DRAG_DROP, &info);
    EXPECT_TRUE(panel->GetEventHandler()->ProcessEvent(drop));
    EXPECT_EQ(drop.result(), wxDragCopy);
    ASSERT_EQ(panel->channelCount(), 2);
    EXPECT_EQ(panel->channelName(1), "cal word");
    // Nothing new to add: not taken.
    gw::DragDropEvent again(gw::EVT_DRAG_DROP, &info);
    panel->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(again.result(), wxDragNone);
    EXPECT_EQ(panel->channelCount(), 2);

    // Without a source there is nothing the page knows, so the event is left unhandled for other
    // handlers.
    gw::DragInfo empty;
    gw::DragDropEvent other(gw::EVT_DRAG_DROP, &empty);
    EXPECT_FALSE(panel->GetEventHandler()->ProcessEvent(other));
    panel->setSession(nullptr);
    frame->Destroy();
    korr::testing::runPendingCalls();
}

// The page with its channels at 150 %, light and dark.
TEST_F(PCLoggingPanelTest, PicturesAtOneHundredAndFiftyPercent)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    registerLoggingViews();
    ASSERT_EQ(connect(), 0u);
    EcuSession session;
    session.unit = mediator->ecu();
    // 0 is the light look and 1 the dark one. Both scopes stand before the frame in the loop's
    // body, so each pass builds its page under its own theme and scale.
    for (const int theme : {0, 1}) {
        korr::testing::ThemeScope look(theme);
        korr::testing::DisplayScale scale(150);
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "PC Logging", wxPoint(0, 0), wxSize(1200, 630));
        auto* panel = PCLoggingPanel::obtain(frame);
        ASSERT_TRUE(panel);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        panel->setFolder(korr::String(dir.path().string()));
        panel->setSession(&session);
        ASSERT_TRUE(panel->appendChannel("trim"));
        ASSERT_TRUE(panel->appendChannel("cal word"));
        ASSERT_TRUE(panel->appendChannel("cal long"));
        panel->setChannelRate(1, 0);
        // The result is not checked: the wait gives the picture its readings, and a missing one is
        // no failure.
        korr::testing::pumpUntil([&] { return !panel->channelValue(0).empty(); });
        frame->Show();
        frame->Layout();
        korr::testing::settle(10);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        korr::gui::wx::captureScreen(frame->GetScreenRect())
            .SaveFile(korr::testing::screenshotPath(theme ? "pc_logging_page_dark_150.png"
                                                          : "pc_logging_page_150.png")
                          .string(),
                      wxBITMAP_TYPE_PNG);
        panel->setSession(nullptr);
        panel->clearChannels();
        frame->Destroy();
        // Finishes the deferred destruction inside the pass, so that the next obtain() makes a new
        // page under the next theme.
        korr::testing::runPendingCalls();
    }
}

} // namespace pcloggingpanel
