// The application object on the main frame over the simulator, by name
// through Invoke: its one ECU and PC logging objects, ECU objects by kind and
// name (one wrapper each), status messages by severity, tabs by a null
// value, an index, a script id or a title, closing a modified calibration
// without a prompt, a new calibration for an identity only of an installed
// unit, and the main loop ended by the last release.
#include "app/automation/server/tests/frame/FrameClient.h"

#include "app/automation/ComOptionsMap.h"
#include "app/automation/server/ComApplication.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/ports/PortSettings.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/EthernetEcuSimulator.h"
#include "app/simulator_ui/EcuSimFrame.h"
#include "app/simulator_ui/EcuSimPanel.h"
#include "app/views/CommandIds.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "ecu/ethernet/testsupport/ZEthernetEcu.h"

#include "gui/widgets/Button.h"

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace korr {
namespace {

using namespace frameclient;

class ComApplicationFrameTest : public FrameClientTest
{
protected:
    void SetUp() override
    {
        FrameClientTest::SetUp();
        application = new ComApplication;
    }
    void TearDown() override
    {
        application->Release();
        FrameClientTest::TearDown();
    }
    // An options map holding one value.
    static AVariant optionsWith(const wchar_t* name, AVariant value)
    {
        ComOptionsMap* map = new ComOptionsMap;
        map->SetProperty(String(name), value);
        AVariant options = AVariant::ofDispatch(map);
        map->Release();
        return options;
    }
    // An options map of several values.
    static AVariant optionsOf(std::vector<std::pair<const wchar_t*, AVariant>> values)
    {
        ComOptionsMap* map = new ComOptionsMap;
        for (const auto& [name, value] : values)
            map->SetProperty(String(name), value);
        AVariant options = AVariant::ofDispatch(map);
        map->Release();
        return options;
    }
    // The simulator windows over the frame's unit store, for as long as the
    // answer is kept.
    std::shared_ptr<void> registerSimulatorWindows()
    {
        txcore::EcuSimPanelServices simulator;
        simulator.settings = &user;
        simulator.lookup = store->definitionLookup();
        simulator.store = store.get();
        simulator.folder = korr::testing::pathText(dir.path());
        return txcore::registerEcuSimulatorWindows(simulator);
    }
    vellora::ICalibration* calibration() const
    {
        return frame->ecu() ? frame->ecu()->calibration() : nullptr;
    }

    ComApplication* application = nullptr;
};

TEST_F(ComApplicationFrameTest, OneEcuAndPCLoggingObjectAndOneWrapperPerObject)
{
    for (const wchar_t* name : {L"Ecu", L"PCLogging"}) {
        Answer first = get(application, name);
        Answer second = get(application, name);
        ASSERT_EQ(first.hr, S_OK) << String(name);
        EXPECT_NE(first.result.pdispVal, nullptr);
        EXPECT_EQ(first.result.pdispVal, second.result.pdispVal) << String(name);
    }
    for (const wchar_t* name : {L"Session", L"Tabs", L"LogPlayback", L"Telemetry"})
        EXPECT_EQ(get(application, name).hr, E_NOTIMPL) << String(name);

    // No definition before the unit is connected.
    EXPECT_EQ(call(application, L"GetObject", {text("Map"), text("fuel")}).hr, E_POINTER);
    ASSERT_TRUE(connectByToolBar());
    Answer fuel = call(application, L"GetObject", {text("Map"), text("fuel")});
    ASSERT_EQ(fuel.hr, S_OK);
    ASSERT_EQ(fuel.result.vt, automation::VT_DISPATCH);
    ASSERT_NE(fuel.result.pdispVal, nullptr);
    EXPECT_EQ(get(fuel.result.pdispVal, L"name").result.bstrVal, String("fuel"));
    Answer again = call(application, L"GetObject", {text("Map"), text("fuel")});
    EXPECT_EQ(again.result.pdispVal, fuel.result.pdispVal) << "one wrapper per object";
    // Another definition: its objects get wrappers of their own.
    std::shared_ptr<vellora::Vdf> other = store->definitionLookup()({unit->identity()});
    ASSERT_TRUE(other);
    frame->mediator()->setVdf(other);
    ASSERT_EQ(frame->ecu()->vdf(), other.get());
    Answer renewed = call(application, L"GetObject", {text("Map"), text("fuel")});
    ASSERT_EQ(renewed.hr, S_OK);
    EXPECT_NE(renewed.result.pdispVal, fuel.result.pdispVal);

    struct Case
    {
        const char* type;
        const char* name;
        HRESULT hr;
        bool found;
    };
    const Case cases[] = {
        {"Map", "no such map", S_OK, false},
        {"Channel", "rpm", S_OK, true}, // channels ignore case
        {"Parameter", "LOAD", S_OK, true},
        {"Table", "fuel", S_OK, false},
        {"Profile", "fuel", S_OK, false}, // not looked up
        {"map", "fuel", E_INVALIDARG, false},
        {"Gadget", "fuel", E_INVALIDARG, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.name);
        Answer answer = call(application, L"GetObject", {text(c.type), text(c.name)});
        EXPECT_EQ(answer.hr, c.hr);
        if (succeeded(c.hr)) {
            EXPECT_EQ(answer.result.vt, automation::VT_DISPATCH);
            EXPECT_EQ(answer.result.pdispVal != nullptr, c.found);
        }
    }
    EXPECT_EQ(call(application, L"GetObject", {AVariant::ofNullBstr(), text("fuel")}).hr,
              E_INVALIDARG);
}

TEST_F(ComApplicationFrameTest, StatusMessagesTakeTheirTypeFromTheSeverity)
{
    // The status window's class, as start-up registers it.
    txcore::registerWorkspacePanels();
    ASSERT_EQ(frame->toolPanel(txcore::cmd::ecuStatus.id()), nullptr);
    StatusMessageModel& messages = frame->mediator()->statusMessages();
    const struct
    {
        int severity;
        std::int32_t type;
    } cases[] = {{1, 3}, {2, 2}, {4, 1}, {3, 0}, {0, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(call(application, L"AppendEcuStatus",
                       {text("note " + std::to_string(c.severity)),
                        optionsWith(L"severity", AVariant::ofI4(c.severity))})
                      .hr,
                  S_OK);
        ASSERT_FALSE(messages.messages().empty());
        EXPECT_EQ(messages.messages().back().text, String("note " + std::to_string(c.severity)));
        EXPECT_EQ(messages.messages().back().level, c.type) << c.severity;
    }
    // Shown unless asked not to.
    wxWindow* status = frame->toolPanel(txcore::cmd::ecuStatus.id());
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->IsShown());
    ASSERT_EQ(call(application, L"ClearEcuStatus", {AVariant()}).hr, S_OK);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ComApplicationFrameTest, TabsByNullIndexScriptIdAndTitle)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_NE(documents, nullptr);
    documents->clearPages();
    documents->addWorkPage(String("First"));
    documents->addWorkPage(String("Second"));
    documents->addWorkPage(String("Logs"));
    // The PC logging page's script id is another tab's title.
    txcore::PCLoggingPanel* logging = frame->showPcLogging(false);
    ASSERT_NE(logging, nullptr);
    logging->setScriptId("Second");
    ASSERT_EQ(get(application, L"TabCountTotal").result.uintVal, 4u);
    const auto currentTitle = [&] { return documents->pageTitle(documents->currentPage()); };

    ASSERT_EQ(call(application, L"ShowTab", {AVariant::ofI4(0)}).hr, S_OK);
    EXPECT_EQ(currentTitle(), String("First"));
    ASSERT_EQ(call(application, L"ShowTab", {AVariant::ofNull()}).hr, S_OK);
    EXPECT_EQ(currentTitle(), String("First")) << "null: the current tab";
    ASSERT_EQ(call(application, L"ShowTab", {AVariant::ofR8(2)}).hr, S_OK);
    EXPECT_EQ(currentTitle(), String("Logs"));
    ASSERT_EQ(call(application, L"ShowTab", {text("Second")}).hr, S_OK);
    EXPECT_EQ(currentTitle(), String("PC Logging")) << "the script id comes first";
    for (AVariant none : {text("none"), AVariant::ofI4(4), AVariant::ofI4(-1), AVariant()})
        EXPECT_EQ(call(application, L"ShowTab", {none}).hr, S_FALSE);

    ASSERT_EQ(call(application, L"CloseTab", {text("Logs")}).hr, S_OK);
    EXPECT_EQ(get(application, L"TabCountTotal").result.uintVal, 3u);
    EXPECT_EQ(call(application, L"CloseTab", {text("Logs")}).hr, S_FALSE);
}

TEST_F(ComApplicationFrameTest, CalibrationsCloseUnpromptedAndComeNewOnlyForAnInstalledUnit)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::ICalibration* connected = calibration();
    ASSERT_NE(connected, nullptr);

    // An identity of a unit not installed: refused, the calibration kept.
    const std::string unknown =
        vellora::EcuIdentity::legacy(String("NOSUCH"), String("9.99")).toJson();
    EXPECT_EQ(call(application, L"NewCalibration", {text(unknown)}).hr, E_INVALIDARG);
    EXPECT_EQ(call(application, L"NewCalibration", {text("")}).hr, E_INVALIDARG);
    EXPECT_EQ(call(application, L"NewCalibration", {AVariant::ofNullBstr()}).hr, E_POINTER);
    EXPECT_EQ(calibration(), connected);

    // Modified and closed with the default options: nobody is asked.
    frame->mediator()->setModified(true);
    dialogs.clear();
    ASSERT_EQ(call(application, L"CloseCalibration", {AVariant()}).hr, S_OK);
    EXPECT_TRUE(dialogs.empty()) << dialogs.front();
    EXPECT_EQ(calibration(), nullptr);

    // The installed unit's identity: a new calibration under no file name.
    ASSERT_EQ(call(application, L"NewCalibration", {text(unit->identity().toJson())}).hr, S_OK)
        << lastMessage();
    ASSERT_NE(calibration(), nullptr);
    EXPECT_TRUE(frame->mediator()->fileName().empty());
    Answer notes = get(application, L"CalibrationNotes");
    EXPECT_EQ(notes.hr, S_OK);
    ASSERT_EQ(
        call(application, L"CalibrationNotes", {text("made by a client")}, DISPATCH_PROPERTYPUT).hr,
        S_OK);
    EXPECT_EQ(get(application, L"CalibrationNotes").result.bstrVal, String("made by a client"));
}

TEST_F(ComApplicationFrameTest, ActionsClicksAndKeysReachTheirWindows)
{
    // A frame command, now and after the call.
    EXPECT_EQ(call(application, L"InvokeAction", {text("actions/noSuchCommand"), AVariant()}).hr,
              E_INVALIDARG);
    const AVariant coarse = text(std::string(txcore::cmd::toggleCoarseEdit.id()));
    const bool before = frame->coarseEdit();
    ASSERT_EQ(call(application, L"InvokeAction", {coarse, AVariant()}).hr, S_OK);
    EXPECT_NE(frame->coarseEdit(), before);
    ASSERT_EQ(call(application, L"InvokeAction",
                   {coarse, optionsOf({{L"deferred", AVariant::ofBool(true)}})})
                  .hr,
              S_OK);
    EXPECT_NE(frame->coarseEdit(), before) << "not yet";
    korr::testing::pumpEvents();
    EXPECT_EQ(frame->coarseEdit(), before);

    auto* probe = new wxFrame(frame, wxID_ANY, "probe", wxPoint(40, 40), wxSize(300, 120));
    auto* edit = new wxTextCtrl(probe, wxID_ANY, "", wxPoint(0, 0), wxSize(200, 30), 0,
                                wxDefaultValidator, "probeText");
    auto* button = new gui::wx::Button(probe, String("Probe"));
    button->SetName("probeButton");
    button->SetPosition(wxPoint(0, 50));
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    probe->Show();
    korr::testing::pumpEvents();

    // A plain click on the program's button is its click.
    EXPECT_EQ(call(application, L"Click", {optionsOf({{L"name", text("probeButton")}})}).hr, S_OK);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(call(application, L"Click", {optionsOf({{L"name", text("nowhere")}})}).hr,
              E_INVALIDARG);
    EXPECT_EQ(call(application, L"Click", {AVariant()}).hr, E_INVALIDARG) << "no default window";

    // Typing through the system's input; a key that does not parse sends
    // nothing.
    ASSERT_EQ(call(application, L"Keyboard",
                   {optionsOf({{L"name", text("probeText")}, {L"text", text("ab1")}})})
                  .hr,
              S_OK);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return edit->GetValue() == "ab1"; }))
        << edit->GetValue();
    EXPECT_EQ(call(application, L"Keyboard",
                   {optionsOf({{L"name", text("probeText")}, {L"key", text("Ctrl+Nonsense")}})})
                  .hr,
              E_INVALIDARG);
    korr::testing::pumpEvents();
    EXPECT_EQ(edit->GetValue(), "ab1");

    // A deferred click whose window went before it ran does nothing.
    ASSERT_EQ(
        call(application, L"Click",
             {optionsOf({{L"name", text("probeButton")}, {L"deferred", AVariant::ofBool(true)}})})
            .hr,
        S_OK);
    button->Destroy();
    korr::testing::pumpEvents();
    EXPECT_EQ(clicks, 1);
    probe->Destroy();
}

TEST_F(ComApplicationFrameTest, TheSimulatorRunsAndItsPortIsLookedForAWhile)
{
    // No simulator windows: nothing to run.
    EXPECT_EQ(
        call(application, L"SimulateEcu", {optionsOf({{L"start", AVariant::ofBool(true)}})}).hr,
        E_FAIL);
    std::shared_ptr<void> windows = registerSimulatorWindows();

    // The installed unit by name and version, run.
    ASSERT_EQ(call(application, L"SimulateEcu",
                   {optionsOf({{L"name", AVariant::ofBstr(unit->name())},
                               {L"version", AVariant::ofBstr(unit->version())},
                               {L"start", AVariant::ofBool(true)}})})
                  .hr,
              S_OK)
        << lastMessage();
    txcore::EcuSimFrame* shown = txcore::showEcuSimulator();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return shown->panel()->isEngineRunning(); }));
    EXPECT_EQ(call(application, L"SetSimulationProperty",
                   {optionsOf({{L"channel", text("RPM")}, {L"value", AVariant::ofI4(1200)}})})
                  .hr,
              S_OK);

    // Run without a unit: the simulator's own failure, with its text.
    clearLastMessage();
    EXPECT_EQ(
        call(application, L"SimulateEcu", {optionsOf({{L"start", AVariant::ofBool(true)}})}).hr,
        E_FAIL);
    EXPECT_FALSE(lastMessage().empty());

    // The serial simulator's port is listed in help generation only: asked to
    // connect, it is not found, and nothing connects.
    ASSERT_EQ(call(application, L"SimulateEcu",
                   {optionsOf({{L"name", AVariant::ofBstr(unit->name())},
                               {L"version", AVariant::ofBstr(unit->version())},
                               {L"connect", AVariant::ofBool(true)}})})
                  .hr,
              S_FALSE);
    EXPECT_EQ(frame->mediator()->activeTransactionCount(), 0u);
    shown->panel()->setRunning(false);
    if (vellora::Ecu* ecu = frame->ecu())
        ecu->commsApi().destroyProtocol();
    windows.reset();
    korr::testing::pumpEvents();
}

// Other programs' simulators on the same machine announce themselves on
// 127.0.0.1 as well: of the units listed there, the connect takes the one
// the program's own simulator is, and none while that one is not listed.
TEST_F(ComApplicationFrameTest, TheEthernetSimulatorsConnectTakesTheProgramsOwnUnit)
{
    std::shared_ptr<void> windows = registerSimulatorWindows();
    vellora::ZEthernetBroadcastListener* listener = frame->ethernetListener();
    ASSERT_NE(listener, nullptr);
    const std::uint16_t listening = listener->service()->thread().localPort();
    ASSERT_NE(listening, 0);

    // Another program's unit, listed first.
    vellora::test::ZEthernetEcuOptions elsewhere;
    elsewhere.beaconPort = listening;
    vellora::test::ZEthernetEcu other(elsewhere);
    vellora::test::ZEthernetBeaconFields announced;
    announced.serial = 4242;
    other.sendBeacon(announced);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return listener->beacons().size() == 1; }));

    // The own simulator's beacons go where the listener does not hear them
    // until told otherwise.
    std::uint16_t beaconPort = other.port();
    const simhooks::TransportFactoryHook::Scope transport([&] {
        EthernetEcuSimulator::Options options;
        options.beaconPort = beaconPort;
        options.coProImagePath = korr::testing::pathText(dir / "SimCoProISP.bin");
        return EthernetEcuSimulator::ethernetInstanceTransport(options)();
    });
    txcore::PortSettings ports(UserSettings::instance());
    const int typeBefore = ports.selectedType().value();
    const auto connect = [&] {
        return call(application, L"SimulateEcu",
                    {optionsOf({{L"ethernet", AVariant::ofBool(true)},
                                {L"name", AVariant::ofBstr(unit->name())},
                                {L"version", AVariant::ofBstr(unit->version())},
                                {L"connect", AVariant::ofBool(true)}})})
            .hr;
    };
    EXPECT_EQ(connect(), S_FALSE) << "the other program's unit was taken";
    EXPECT_EQ(ports.selectedType().value(), typeBefore);
    EXPECT_EQ(frame->mediator()->activeTransactionCount(), 0u);

    beaconPort = listening;
    EXPECT_EQ(connect(), S_OK) << lastMessage();
    EcuSimulation* engine = EcuSimulation::instance(EcuSimulation::Mode::Ethernet);
    const auto* own =
        engine ? dynamic_cast<const EthernetEcuSimulator*>(engine->ethernetTransport()) : nullptr;
    ASSERT_NE(own, nullptr);
    EXPECT_GE(listener->beacons().size(), 2u);
    EXPECT_EQ(ports.selectedType().value(), PortEthernet);
    EXPECT_EQ(ports.integer(txcore::portkey::ZethernetPort).value(), int(own->localPort()));
    EXPECT_NE(ports.integer(txcore::portkey::ZethernetPort).value(), int(other.port()));

    ports.selectedType().setValue(typeBefore);
    if (txcore::EthernetEcuSimFrame* shown = txcore::showEthernetEcuSimulator())
        shown->panel()->setRunning(false);
    if (vellora::Ecu* ecu = frame->ecu())
        ecu->commsApi().destroyProtocol();
    windows.reset();
    korr::testing::pumpEvents();
}

TEST(ComApplicationLoop, TheLastReleaseEndsTheMainLoop)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    ASSERT_NE(app, nullptr);
    // Whatever earlier tests left pending runs first.
    korr::testing::pumpEvents();
    bool stoppedByTimer = false;
    wxTimer fallback;
    fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        stoppedByTimer = true;
        app->ExitMainLoop();
    });
    fallback.StartOnce(60000);
    app->CallAfter([] {
        ComApplication* application = new ComApplication;
        application->AddRef();
        application->Release(); // one left: the loop goes on
        application->Release();
    });
    app->MainLoop();
    fallback.Stop();
    EXPECT_FALSE(stoppedByTimer);
}

} // namespace
} // namespace korr
