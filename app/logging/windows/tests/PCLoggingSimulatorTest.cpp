// PC logging end to end: the controls and the engine on the mediator's ECU
// connected to the in-process simulator log three channels, take a marker,
// stop, and the log reads back and converts to an STF that opens.
#include "app/logging/PCLoggingDelegate.h"
#include "app/logging/PCLoggingExporter.h"
#include "app/logging/PCLoggingHandler.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"

#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFile.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/WindowSnapshot.h"

#include <chrono>
#include <thread>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

namespace {

// The page's part: the engine's calls go to the controls.
struct PageDelegate : txcore::PCLoggingDelegate
{
    // Used without a check in the callbacks, so it has to be set before the handler is started.
    txcore::PCLoggingControls* controls = nullptr;
    bool stopped = false;
    korr::String error;
    void onStarting() override
    {
        controls->onStarting();
        controls->setStatus(L"Starting...");
    }
    void onStarted() override
    {
        controls->onStarted();
        controls->setStatus(L"Started.");
    }
    // Called when the engine has ended, with an empty text if all went well. The flag the test
    // pumps for is set last, after the controls and the error text are up to date.
    void onStopped(const korr::String& e) override
    {
        controls->onStopped();
        controls->setStatus(e.empty() ? korr::String(L"Stopped.")
                                      : korr::String(L"Stopped with error: ") + e);
        error = e;
        stopped = true;
    }
};

// One source with a single output of the same name and size, as XML. That is why three channels
// later give three sources and three outputs in the STF.
korr::String describe(const char* name, std::uint32_t address, std::uint32_t size)
{
    lumo::QloChannelInfo info;
    info.sourceName = name;
    info.address = address;
    info.size = size;
    lumo::QloChannelOutput out;
    out.name = name;
    out.size = size;
    info.outputs.push_back(out);
    return info.toXml();
}

// The handlers have run when this returns, so a test may look at their effect on the next line.
void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class PCLoggingSimulatorTest : public mediatortest::MediatorSimulatorTest
{};

} // namespace

TEST_F(PCLoggingSimulatorTest, LogsTheSimulatorsChannelsAndExportsThem)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    ASSERT_EQ(connect(), 0u);
    vellora::Ecu* ecu = mediator->ecu();
    ASSERT_TRUE(ecu);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "PC Logging", wxDefaultPosition, wxSize(760, 200));
    auto* controls = new txcore::PCLoggingControls(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(controls, 1, wxEXPAND);
    frame->SetSizer(sizer);
    controls->setTitle(L"PC Logging");
    controls->setStatusMessages(&mediator->statusMessages());
    controls->setFolder(korr::String(dir.path().string()));
    controls->setFileNameFormat(L"sim-%counter%");

    txcore::PCLoggingHandler handler;
    PageDelegate delegate;
    // Set before the delegate is handed over, since the first callback already goes to the
    // controls.
    delegate.controls = controls;
    handler.setDelegate(&delegate);
    handler.setEcu(ecu);
    controls->setHandler(&handler);
    // The size in the data reference and the size in the description have to agree: 1 and 1 for
    // the byte channels, 2 and 2 for "cal word".
    handler.addChannel({mediatortest::kTrimAddress, 1, 0}, 0, 1,
                       describe("trim", mediatortest::kTrimAddress, 1));
    handler.addChannel({simtest::kCalStart + 0x30, 1, 0}, 0, 1,
                       describe("cal byte", simtest::kCalStart + 0x30, 1));
    handler.addChannel({simtest::kCalStart + 0x20, 2, 0}, 0, 2,
                       describe("cal word", simtest::kCalStart + 0x20, 2));

    const korr::String path = controls->prepareLogFile();
    ASSERT_FALSE(path.empty());
    // The buttons do nothing with the engine by themselves here; the test wires them as the page
    // would. Both lambdas refer to locals, so no click may come after the test's end.
    controls->startButton()->clicked.connect([&] { handler.start(path); });
    controls->stopButton()->clicked.connect([&] { handler.requestStop(); });
    click(controls->startButton());
    ASSERT_TRUE(handler.isRunning());

    // Seconds of logging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Ends when both hold: two seconds are over and a sample has arrived. Time alone could pass
    // before the first reading on a slow machine.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        controls->onTimer();
        return std::chrono::steady_clock::now() > until && handler.status().lastSampleTime > 0;
    }));
    controls->addMarker();
    // The condition is never true, so this simply keeps logging for 300 ms after the marker, and
    // the result says nothing.
    korr::testing::pumpUntil([&] { return false; }, std::chrono::milliseconds(300));
    controls->updateQueueStatus();
    {
        wxWindow* top = wxGetTopLevelParent(controls);
        top->Show();
        top->Layout();
        korr::testing::settle(10);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        korr::gui::wx::captureScreen(top->GetScreenRect())
            .SaveFile(korr::testing::screenshotPath("pc_logging_running.png").string(),
                      wxBITMAP_TYPE_PNG);
    }
    EXPECT_TRUE(controls->stopButton()->IsEnabled());
    // The click just asks for the stop. The engine ends later and reports through onStopped, so
    // the test pumps for the flag before it goes on.
    click(controls->stopButton());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return delegate.stopped; }));
    EXPECT_TRUE(delegate.error.empty()) << delegate.error.ToStdString();
    // finish() hands over the writer, which has to be closed before the file is read back.
    std::unique_ptr<txcore::PCLogWriter> writer = handler.finish();
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->close());
    EXPECT_FALSE(controls->stopButton()->IsEnabled());

    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.ecuType(), ecu->vdf()->name());
    ASSERT_EQ(reader.channelCount(), 3u) << [&] {
        std::string names;
        for (std::size_t c = 0; c < reader.channelCount(); ++c)
            names += reader.channel(c).header().channelInfo().sourceName.ToStdString() + " ";
        return names;
    }();
    for (std::size_t c = 0; c < 3; ++c) {
        std::vector<std::uint64_t> values(100000), times(100000);
        const std::uint32_t n = reader.channel(c).readSamples8(values.data(), times.data(), 100000);
        EXPECT_GT(n, 2u) << c;
        // Times may repeat but not go back: 10, 10, 12 passes and 10, 9 fails. The loop starts at
        // 1 because each time is compared with the one before.
        for (std::uint32_t i = 1; i < n; ++i)
            ASSERT_GE(times[i], times[i - 1]) << c;
    }
    ASSERT_EQ(reader.markers().size(), 1u);
    reader.close();

    txcore::PCLoggingExportSettings settings;
    settings.sourcePath = path;
    // Fills the channel list from the source log. The output path is set afterwards, so the one
    // given here is the one that stands.
    ASSERT_TRUE(settings.prepare());
    ASSERT_EQ(settings.channels.size(), 3u);
    settings.outputPath = korr::String((dir / "sim.stf").string());
    txcore::PCLoggingExporterImpl exporter(settings);
    ASSERT_TRUE(exporter.run());
    lumo::stf::File stf;
    ASSERT_TRUE(stf.openReadOnly(settings.outputPath));
    EXPECT_EQ(stf.channels().sources.size(), 3u);
    EXPECT_EQ(stf.channels().outputs.size(), 3u);
    for (const auto& source : stf.channels().sources)
        EXPECT_TRUE(source->hasData());

    // The controls hold a pointer to the handler, so the frame is destroyed and the pending calls
    // are run while the handler still exists.
    handler.setEcu(nullptr);
    frame->Destroy();
    korr::testing::runPendingCalls();
}
