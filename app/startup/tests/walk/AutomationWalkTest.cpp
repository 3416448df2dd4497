// The program's own automation object on the demo, as an in-process client
// drives it: by name alone, through GetIDsOfNames and Invoke. The workbench
// starts as txv4 runs it in a fresh home and connects to the built-in
// simulator running the demo unit; then an options map made by the lower-case
// name "createoptionsmap" keeps a value, a script made by the object reads
// the connected unit through its `ecu` global, an ECU object over the fuel
// map sets the cell at [3, 4], which the ECU and the fuel map's grid then
// show, and a job over a verify of the calibration ends without failure;
// then its ECU object reads the calibration into a file, its PC logging logs
// the engine speed and exports the log, and a frame command runs by its id.
// The pictures are the fuel map's grid holding the cell and the frame.
//
// A second walk starts unconnected and goes by names alone further: the
// object's Ethernet simulator runs the demo unit and the object's own
// connect reaches it, not another program's demo unit announced before it;
// GetObject hands out the fuel map, whose site it sets in that simulator;
// the window tree names the fuel map's grid; the object pictures the frame;
// then a click on the first menu's title opens that menu, which the object
// pictures and closes, and the menu bar's key opens it again.
#include "app/automation/ComEcuObject.h"
#include "app/automation/ComOptionsMap.h"
#include "app/automation/server/ComApplicationFactory.h"
#include "app/automation/server/ComJob.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/StatusBar.h"
#include "app/frame/UiDescriptionWriter.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/logging/Job.h"
#include "app/mediator/EcuMediator.h"
#include "app/ports/PortSettings.h"
#include "app/scripting/JSPlatform.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/EthernetEcuSimulator.h"
#include "app/startup/App.h"
#include "app/startup/tests/walk/DemoHome.h"
#include "app/startup/tests/walk/InProcessDemo.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/workspace/Views.h"
#include "ecu/definition/Vdf.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "ecu/ethernet/testsupport/ZEthernetEcu.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/NativeWidgets.h"
#include "gui/widgets/SplashFrame.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace automationwalktest {

using korr::String;
using korr::automation::SafeArray;
using korr::automation::Variant;
using txcore::App;
namespace gw = korr::gui::wx;

// What a late-bound call answered.
struct Answer
{
    korr::HRESULT hr = korr::E_FAIL;
    Variant result;
};

class AutomationWalkTest : public demowalk::InProcessDemoTest
{
protected:
    void SetUp() override
    {
        const std::string prepared = home.prepare();
        ASSERT_TRUE(prepared.empty()) << prepared;
        // Every box (the first connect's safety warning among them) is read
        // and accepted.
        startDemo([this](wxDialog& dialog) {
            std::string text = dialog.GetTitle().ToStdString();
            if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog))
                text += " | " + box->GetMessage().ToStdString();
            prompts.push_back(text);
            return int(wxID_OK);
        });
    }
    void TearDown() override
    {
        stopDemo();
        transport.reset();
    }
    // The frame's discovery listens on a port of its own, where its own
    // Ethernet simulator announces itself: other programs' simulators on
    // this machine, which announce themselves on the usual port, are not
    // heard (only one listener there hears what is sent to 127.0.0.1).
    void amendHooks(txcore::StartupHooks& hooks) override
    {
        hooks.makeMainFrame = [](const txcore::FrameServices& services) -> wxFrame* {
            txcore::FrameServices own = services;
            own.ethernetListener.bindAddress = "127.0.0.1";
            own.ethernetListener.port = 0;
            return new txcore::AppMainFrame(own);
        };
        transport.emplace([this]() -> std::unique_ptr<ISimDeviceTransport> {
            EthernetEcuSimulator::Options options;
            options.beaconPort = listeningPort();
            return EthernetEcuSimulator::ethernetInstanceTransport(options)();
        });
    }
    std::uint16_t listeningPort() const
    {
        vellora::ZEthernetBroadcastListener* listener = frame ? frame->ethernetListener() : nullptr;
        return listener ? listener->service()->thread().localPort() : 0;
    }

    // A member by name, its arguments in declaration order.
    static Answer invoke(korr::ComDispatch* object, const wchar_t* name, std::uint16_t flags,
                         std::vector<Variant> args = {})
    {
        Answer answer;
        korr::DISPID id = 0;
        answer.hr = object->GetIDsOfNames(korr::IID_NULL, &name, 1, 0, &id);
        if (korr::failed(answer.hr))
            return answer;
        std::reverse(args.begin(), args.end());
        korr::DispParams params{args.data(), nullptr, unsigned(args.size()), 0};
        const korr::DISPID put = korr::DISPID_PROPERTYPUT;
        if (flags == korr::DISPATCH_PROPERTYPUT) {
            params.namedIds = &put;
            params.namedCount = 1;
        }
        korr::ExcepInfo exception;
        answer.hr = object->Invoke(id, korr::IID_NULL, 0, flags, &params, &answer.result,
                                   &exception, nullptr);
        // A member's failure comes as an exception: its own code.
        if (answer.hr == korr::DISP_E_EXCEPTION)
            answer.hr = exception.scode;
        return answer;
    }
    static Answer call(korr::ComDispatch* object, const wchar_t* name,
                       std::vector<Variant> args = {})
    {
        return invoke(object, name, korr::DISPATCH_METHOD, std::move(args));
    }
    int ecuWord(std::uint32_t address)
    {
        std::uint8_t bytes[2] = {};
        EcuSimulation::instance(EcuSimulation::Mode::Serial)->readMemory(address, 0, bytes, 2);
        return bytes[0] | (bytes[1] << 8);
    }
    void picture(wxWindow* window, const char* name)
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxTheApp->Yield(true);
        wxBitmap shot;
        gw::renderWindowToBitmap(window, shot, 24);
        shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                       wxBITMAP_TYPE_PNG);
    }

    std::optional<simhooks::TransportFactoryHook::Scope> transport;
};

TEST_F(AutomationWalkTest, TheProgramsOwnObjectDrivesTheConnectedUnitByName)
{
    clickTool("actions/connect");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            return frame->session() && frame->session()->isConnected() &&
                   frame->session()->vdf() && frame->statusBar()->commsPane()->paneState() == 2 &&
                   frame->ecu() && frame->ecu()->synchronised();
        },
        std::chrono::seconds(60)))
        << "prompts: " << prompts.size() << (errors.empty() ? "" : " " + errors.front());
    vellora::Map* fuel = frame->ecu()->vdf()->findMap(String("Fuel Map"));
    ASSERT_NE(fuel, nullptr);

    // The program's own object: the one start-up made, which the class
    // factory hands to every client while it lives.
    EXPECT_EQ(korr::ComApplication::liveCount(), 1) << "start-up made none";
    void* own = nullptr;
    ASSERT_EQ(korr::ComApplicationFactory::instance().CreateInstance(nullptr, korr::IID_IDispatch,
                                                                     &own),
              korr::S_OK);
    auto* application = static_cast<korr::ComDispatch*>(own);
    EXPECT_EQ(korr::ComApplication::liveCount(), 1) << "a client shares the program's object";

    // 1. An options map by the lower-case name keeps a value.
    Answer map = call(application, L"createoptionsmap");
    ASSERT_EQ(map.hr, korr::S_OK);
    ASSERT_EQ(map.result.vt, korr::automation::VT_DISPATCH);
    EXPECT_EQ(call(map.result.pdispVal, L"SetProperty",
                   {Variant::ofBstr("Mode"), Variant::ofI4(3)})
                  .hr,
              korr::S_OK);
    const Answer mode = call(map.result.pdispVal, L"GetProperty", {Variant::ofBstr("Mode")});
    EXPECT_EQ(mode.hr, korr::S_OK);
    EXPECT_EQ(mode.result.lVal, 3);

    // 2. A script of the program reads the connected unit through `ecu`.
    Answer script = call(application, L"CreateScript");
    ASSERT_EQ(script.hr, korr::S_OK);
    const Answer compiled = call(
        script.result.pdispVal, L"Compile",
        {Variant::ofBstr("[ecu.isConnected, ecu.map('Fuel Map').name, vdf.name].join()")});
    EXPECT_EQ(compiled.hr, korr::S_OK);
    EXPECT_EQ(compiled.result.lVal, 1);
    const Answer read = call(script.result.pdispVal, L"Execute");
    EXPECT_EQ(read.hr, korr::S_OK);
    EXPECT_EQ(read.result.bstrVal, String("true,Fuel Map,DEMO16"));

    // 3. An ECU object over the fuel map sets the cell at [3, 4]: the unit
    // takes it, and the demo layout's grid of the fuel map shows it.
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            txcore::IWorkPage* current = documents->currentWorkPage();
            return current && txcore::Views::findView(String("MapGridPanel"), fuel, current);
        },
        std::chrono::seconds(30)));
    auto* panel = dynamic_cast<korr::MapGridPanel*>(txcore::Views::findView(
        String("MapGridPanel"), fuel, documents->currentWorkPage()));
    ASSERT_NE(panel, nullptr);
    korr::MetaGrid2* grid = panel->grid();
    const auto cellsShowing = [&](const String& text) {
        std::vector<std::pair<int, int>> found;
        for (int row = 0; row < fuel->axisObject(1).count(); ++row)
            for (int column = 0; column < fuel->axisObject(0).count(); ++column)
                if (grid->cellText(korr::MetaGrid2::Values, row, column, nullptr) == text)
                    found.push_back({row, column});
        return found;
    };
    ASSERT_TRUE(cellsShowing(String("7.77")).empty()) << "the demo's map holds the value already";
    const std::uint32_t mapStart = fuel->baseAddress();
    const int cells = fuel->axisObject(0).count() * fuel->axisObject(1).count();
    std::vector<int> base(static_cast<std::size_t>(cells));
    for (int i = 0; i < cells; ++i)
        base[std::size_t(i)] = ecuWord(mapStart + 2 * std::uint32_t(i));
    const auto changedCells = [&] {
        std::vector<std::pair<int, int>> changed;
        for (int i = 0; i < cells; ++i)
            if (const int now = ecuWord(mapStart + 2 * std::uint32_t(i));
                now != base[std::size_t(i)])
                changed.push_back({i, now});
        return changed;
    };
    auto* fuelObject = new korr::ComEcuObject(fuel);
    const Variant site =
        Variant::ofArray(SafeArray::ofVariants({Variant::ofI4(3), Variant::ofI4(4)}));
    EXPECT_EQ(call(fuelObject, L"setreal", {Variant::ofR8(7.77), site}).hr, korr::S_OK);
    const auto writesDone = [&] {
        vellora::Ecu* ecu = frame->ecu();
        return ecu && ecu->commsApi().writeCacheIdle() && !ecu->writesInFlight();
    };
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return changedCells().size() == 1 && writesDone(); },
                                         std::chrono::seconds(30)));
    const std::pair<int, int> written = changedCells().front();
    EXPECT_EQ(written.second, 777);
    // The model's own cell of x 3, y 4 (its layout lets y vary fastest).
    EXPECT_EQ(written.first, int(fuel->siteOffset({3, 4}))) << "the cell at x 3, y 4";
    const Answer back = call(fuelObject, L"GetReal", {site});
    EXPECT_EQ(back.hr, korr::S_OK);
    EXPECT_NEAR(back.result.dblVal, 7.77, 1e-9);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            grid->Refresh();
            return cellsShowing(String("7.77")).size() == 1;
        },
        std::chrono::seconds(30)))
        << "the grid does not show the value";
    picture(panel, "automation-1-fuel-map-cell.png");

    // 4. A job over a verify of the calibration (the automation way: no box)
    // ends without failure: the unit holds what the program holds.
    korr::ComJob* job = nullptr;
    {
        gw::SilentModeScope silent;
        job = new korr::ComJob(new txcore::EcuJob(frame->mediator()->verifyCalibration().get()));
    }
    EXPECT_EQ(call(job, L"Wait").hr, korr::S_OK) << korr::lastMessage().ToStdString();
    const Answer completed = invoke(job, L"completed", korr::DISPATCH_PROPERTYGET);
    EXPECT_EQ(completed.result.lVal, 1);
    const Answer failed = invoke(job, L"Failed", korr::DISPATCH_PROPERTYGET);
    EXPECT_EQ(failed.hr, korr::S_OK);
    EXPECT_EQ(failed.result.lVal, 0) << invoke(job, L"Error", korr::DISPATCH_PROPERTYGET)
                                            .result.bstrVal.ToStdString();
    picture(frame, "automation-2-verified.png");

    // 5. Through the object's own ECU: the calibration read into a file.
    const korr::testing::TempDir files;
    Answer ecuObject = invoke(application, L"Ecu", korr::DISPATCH_PROPERTYGET);
    ASSERT_EQ(ecuObject.hr, korr::S_OK);
    ASSERT_EQ(ecuObject.result.vt, korr::automation::VT_DISPATCH);
    const std::string calPath = (files.path() / "read-by-client.cal").string();
    Answer readCal = call(ecuObject.result.pdispVal, L"ReadCalibration",
                       {Variant::ofBstr(String::FromUTF8(calPath.c_str())), Variant()});
    ASSERT_EQ(readCal.hr, korr::S_OK) << korr::lastMessage().ToStdString();
    ASSERT_EQ(readCal.result.vt, korr::automation::VT_DISPATCH);
    EXPECT_EQ(call(readCal.result.pdispVal, L"Wait").hr, korr::S_OK);
    EXPECT_EQ(invoke(readCal.result.pdispVal, L"Failed", korr::DISPATCH_PROPERTYGET).result.lVal, 0);
    EXPECT_TRUE(std::filesystem::exists(calPath));

    // 6. PC logging of the engine speed: started, marked, stopped, exported.
    Answer logging = invoke(application, L"PCLogging", korr::DISPATCH_PROPERTYGET);
    ASSERT_EQ(logging.result.vt, korr::automation::VT_DISPATCH);
    korr::ComDispatch* pc = logging.result.pdispVal;
    ASSERT_EQ(call(pc, L"CreateTab", {Variant::ofI4(1)}).hr, korr::S_OK);
    ASSERT_EQ(call(pc, L"ClearChannelList").hr, korr::S_OK);
    EXPECT_EQ(call(pc, L"AppendChannel", {Variant::ofBstr("Engine Speed")}).result.lVal, 1);
    const Answer started = call(pc, L"Start", {Variant::ofBstr("unused")});
    ASSERT_EQ(started.hr, korr::S_OK) << korr::lastMessage().ToStdString();
    EXPECT_EQ(call(pc, L"AddMarker").hr, korr::S_OK);
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(500));
    const Answer stopped = call(pc, L"Stop");
    EXPECT_EQ(stopped.result.bstrVal, started.result.bstrVal);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return invoke(pc, L"Running", korr::DISPATCH_PROPERTYGET).result.lVal == 0; },
        std::chrono::seconds(30)));
    Answer exporter = call(pc, L"CreateExporter", {Variant::ofBstr(started.result.bstrVal)});
    ASSERT_EQ(exporter.hr, korr::S_OK) << korr::lastMessage().ToStdString();
    const std::string stfPath = (files.path() / "client.stf").string();
    Answer exported = call(exporter.result.pdispVal, L"Export",
                           {Variant::ofBstr(String::FromUTF8(stfPath.c_str())), Variant()});
    ASSERT_EQ(exported.hr, korr::S_OK) << korr::lastMessage().ToStdString();
    EXPECT_EQ(call(exported.result.pdispVal, L"Wait").hr, korr::S_OK);
    EXPECT_TRUE(std::filesystem::exists(stfPath));

    // 7. A frame command by its id.
    const bool coarse = frame->coarseEdit();
    EXPECT_EQ(
        call(application, L"InvokeAction", {Variant::ofBstr("actions/toggleCoarseEdit"), Variant()})
            .hr,
        korr::S_OK);
    EXPECT_NE(frame->coarseEdit(), coarse);
    picture(frame, "automation-3-pc-logging.png");

    exported.result.clear();
    exporter.result.clear();
    logging.result.clear();
    readCal.result.clear();
    ecuObject.result.clear();
    job->Release();
    fuelObject->Release();
    map.result.clear();
    script.result.clear();
    application->Release();
}

// An options map of the values, made by name as a client makes one.
Variant optionsOf(korr::ComDispatch* application,
                  std::vector<std::pair<const wchar_t*, Variant>> values)
{
    korr::DISPID id = 0;
    const wchar_t* name = L"CreateOptionsMap";
    Variant made;
    korr::DispParams none{nullptr, nullptr, 0, 0};
    if (korr::failed(application->GetIDsOfNames(korr::IID_NULL, &name, 1, 0, &id)) ||
        korr::failed(application->Invoke(id, korr::IID_NULL, 0, korr::DISPATCH_METHOD, &none, &made,
                                         nullptr, nullptr)) ||
        made.vt != korr::automation::VT_DISPATCH)
        return Variant();
    for (auto& [key, value] : values) {
        const wchar_t* set = L"SetProperty";
        korr::DISPID setId = 0;
        made.pdispVal->GetIDsOfNames(korr::IID_NULL, &set, 1, 0, &setId);
        Variant args[] = {value, Variant::ofBstr(String(key))};
        korr::DispParams params{args, nullptr, 2, 0};
        Variant ignored;
        made.pdispVal->Invoke(setId, korr::IID_NULL, 0, korr::DISPATCH_METHOD, &params, &ignored,
                              nullptr, nullptr);
    }
    return made;
}

bool menuOpen()
{
    return !gw::shownNativeMenus().empty();
}

TEST_F(AutomationWalkTest, TheObjectSimulatesConnectsDescribesAndPicturesTheFrameByName)
{
    void* own = nullptr;
    ASSERT_EQ(
        korr::ComApplicationFactory::instance().CreateInstance(nullptr, korr::IID_IDispatch, &own),
        korr::S_OK);
    auto* application = static_cast<korr::ComDispatch*>(own);
    const std::unique_ptr<korr::ComDispatch, void (*)(korr::ComDispatch*)> release(
        application, [](korr::ComDispatch* object) { object->Release(); });
    const auto options = [&](std::vector<std::pair<const wchar_t*, Variant>> values) {
        return optionsOf(application, std::move(values));
    };
    const korr::testing::TempDir files;
    const auto fileText = [&](const char* name) {
        return Variant::ofBstr(korr::testing::pathText(files / name));
    };

    // 1. The Ethernet simulator runs the demo unit and the object's own
    // connect reaches it. The demo unit by name and version, as the
    // program's store has it.
    const std::vector<vellora::InstalledEcu> units =
        vellora::EcuInstallHandler::instance().installations();
    ASSERT_FALSE(units.empty());
    const vellora::EcuIdentity& unit = units.front().identity;
    // Another program's demo unit on this machine is listed first.
    const std::uint16_t listening = listeningPort();
    ASSERT_NE(listening, 0);
    vellora::test::ZEthernetEcuOptions elsewhere;
    elsewhere.beaconPort = listening;
    vellora::test::ZEthernetEcu other(elsewhere);
    vellora::test::ZEthernetBeaconFields announced;
    announced.name = unit.name();
    announced.version = unit.version();
    announced.serial = 1;
    other.sendBeacon(announced);
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return frame->ethernetListener()->beacons().size() == 1; },
                                 std::chrono::seconds(10)));
    const Answer simulated =
        call(application, L"SimulateEcu",
             {options({{L"name", Variant::ofBstr(String::FromUTF8(unit.name().c_str()))},
                       {L"version", Variant::ofBstr(String::FromUTF8(unit.version().c_str()))},
                       {L"ethernet", Variant::ofBool(true)},
                       {L"start", Variant::ofBool(true)},
                       {L"connect", Variant::ofBool(true)}})});
    ASSERT_EQ(simulated.hr, korr::S_OK) << korr::lastMessage().ToStdString();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            return frame->session() && frame->session()->isConnected() && frame->session()->vdf() &&
                   frame->ecu() && frame->ecu()->synchronised();
        },
        std::chrono::seconds(60)))
        << [&] {
               std::string all;
               for (const std::string& prompt : prompts)
                   all += "[" + prompt + "] ";
               for (const auto& message : frame->mediator()->statusMessages().messages())
                   all += "{" + message.text.ToStdString() + "} ";
               return all;
           }();
    EXPECT_EQ(invoke(application, L"IsEcuConnected", korr::DISPATCH_PROPERTYGET).result.lVal, 1);
    EcuSimulation* simulator = EcuSimulation::instance(EcuSimulation::Mode::Ethernet);
    ASSERT_NE(simulator, nullptr);
    const auto* answering =
        dynamic_cast<const EthernetEcuSimulator*>(simulator->ethernetTransport());
    ASSERT_NE(answering, nullptr);
    EXPECT_EQ(txcore::PortSettings(korr::UserSettings::instance())
                  .integer(txcore::portkey::ZethernetPort)
                  .value(),
              int(answering->localPort()));
    EXPECT_EQ(other.receivedCount(), 0u) << "the other program's unit was spoken to";

    // 2. The fuel map by kind and name: a site set through it reads back,
    // and the program's own simulator holds it.
    vellora::Map* map = frame->ecu()->vdf()->findMap(String("Fuel Map"));
    ASSERT_NE(map, nullptr);
    Answer fuel = call(application, L"GetObject",
                       {Variant::ofBstr("Map"), Variant::ofBstr("Fuel Map"), Variant()});
    ASSERT_EQ(fuel.hr, korr::S_OK);
    ASSERT_EQ(fuel.result.vt, korr::automation::VT_DISPATCH);
    ASSERT_NE(fuel.result.pdispVal, nullptr);
    const Variant site =
        Variant::ofArray(SafeArray::ofVariants({Variant::ofI4(2), Variant::ofI4(5)}));
    ASSERT_EQ(call(fuel.result.pdispVal, L"SetReal", {Variant::ofR8(6.25), site}).hr, korr::S_OK)
        << korr::lastMessage().ToStdString();
    EXPECT_NEAR(call(fuel.result.pdispVal, L"GetReal", {site}).result.dblVal, 6.25, 1e-9);
    const std::uint32_t cell = map->baseAddress() + 2 * std::uint32_t(map->siteOffset({2, 5}));
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            std::uint8_t bytes[2] = {};
            simulator->readMemory(cell, 0, bytes, 2);
            return (bytes[0] | (bytes[1] << 8)) == 625;
        },
        std::chrono::seconds(30)))
        << "the program's own simulator does not hold the value";

    // 3. The window tree names the fuel map's grid.
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    korr::MapGridPanel* panel = nullptr;
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            txcore::IWorkPage* current = documents->currentWorkPage();
            panel = current ? dynamic_cast<korr::MapGridPanel*>(
                                  txcore::Views::findView(String("MapGridPanel"), map, current))
                            : nullptr;
            return panel != nullptr;
        },
        std::chrono::seconds(30)));
    const Answer windows = call(application, L"EnumerateWindows", {Variant()});
    ASSERT_EQ(windows.hr, korr::S_OK);
    const std::string tree = windows.result.bstrVal.utf8_string();
    const std::string gridType = txcore::UiDescriptionWriter::typeName(*panel->grid());
    EXPECT_NE(tree.find("\"id\": " + std::to_string(panel->grid()->GetId()) + ","),
              std::string::npos);
    EXPECT_NE(tree.find("\"type\": \"" + gridType + "\""), std::string::npos) << gridType;

    // 4. The frame pictured by the object.
    const Variant frameId = Variant::ofBstr(String(std::to_string(frame->GetId())));
    ASSERT_EQ(
        call(application, L"TakeScreenShot", {options({{L"outputFile", fileText("frame.png")}})})
            .hr,
        korr::S_OK);
    wxImage framePicture;
    ASSERT_TRUE(
        framePicture.LoadFile(korr::testing::pathText(files / "frame.png"), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(framePicture.GetSize(), frame->GetScreenRect().GetSize());
    std::filesystem::copy_file(files / "frame.png",
                               korr::testing::screenshotPath("automation-4-frame.png"),
                               std::filesystem::copy_options::overwrite_existing);

    // 5. A click on the first menu's title opens it; the object pictures the
    // open menu and closes it.
    wxMenu* first = frame->GetMenuBar() ? frame->GetMenuBar()->GetMenu(0) : nullptr;
    ASSERT_NE(first, nullptr);
    const wxRect title = gw::menuTitleScreenRect(*first);
    ASSERT_FALSE(title.IsEmpty());
    const wxPoint at = title.GetPosition() + wxPoint(title.width / 2, title.height / 2) -
                       frame->ClientToScreen(wxPoint(0, 0));
    ASSERT_EQ(
        call(
            application, L"Click",
            {options({{L"id", frameId}, {L"x", Variant::ofI4(at.x)}, {L"y", Variant::ofI4(at.y)}})})
            .hr,
        korr::S_OK);
    ASSERT_TRUE(korr::testing::pumpUntil(menuOpen, std::chrono::seconds(10)))
        << "the click opened no menu";
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_EQ(
        call(application, L"TakeScreenShot",
             {options({{L"menu", Variant::ofBool(true)}, {L"outputFile", fileText("menu.PNG")}})})
            .hr,
        korr::S_OK);
    wxImage menuPicture;
    ASSERT_TRUE(
        menuPicture.LoadFile(korr::testing::pathText(files / "menu.PNG"), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(menuPicture.GetSize(), gw::shownNativeMenus().front().screen.GetSize());
    std::filesystem::copy_file(files / "menu.PNG",
                               korr::testing::screenshotPath("automation-5-open-menu.png"),
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(call(application, L"CloseWindow", {options({{L"menu", Variant::ofBool(true)}})}).hr,
              korr::S_OK);
    EXPECT_TRUE(korr::testing::pumpUntil([] { return !menuOpen(); }, std::chrono::seconds(10)));
    EXPECT_EQ(call(application, L"CloseWindow", {options({{L"menu", Variant::ofBool(true)}})}).hr,
              korr::E_INVALIDARG)
        << "no menu is open";

    // 6. A key on the frame: the menu bar's key opens the first menu, which
    // the object closes again.
    ASSERT_EQ(call(application, L"Keyboard",
                   {options({{L"id", frameId}, {L"key", Variant::ofBstr("F10")}})})
                  .hr,
              korr::S_OK);
    EXPECT_TRUE(korr::testing::pumpUntil(menuOpen, std::chrono::seconds(10)))
        << "F10 opened no menu";
    EXPECT_EQ(call(application, L"CloseWindow", {options({{L"menu", Variant::ofBool(true)}})}).hr,
              korr::S_OK);
    EXPECT_TRUE(korr::testing::pumpUntil([] { return !menuOpen(); }, std::chrono::seconds(10)));

    fuel.result.clear();
}

} // namespace automationwalktest
