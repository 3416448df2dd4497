/*
 * Carries out the calls an automation client makes on the application object. A call arrives at
 * invokeMember, which picks the member by id, hands its arguments to the typed method and wraps
 * what comes back in a variant. Most methods run inside withFrame, which finds the main frame, and
 * then work through its mediator, document panel or action table. The object keeps a reference of
 * its own to the ECU, logging and definition-object wrappers it hands out, so repeated requests
 * get the same one. Its last Release asks a running main loop to end.
 */
#include "app/automation/server/ComApplication.h"

#include "app/automation/AutomationArguments.h"
#include "app/automation/AutomationCall.h"
#include "app/automation/ComEcuObject.h"
#include "app/automation/ComFileOptions.h"
#include "app/automation/ComOptionsMap.h"
#include "app/automation/ComScript.h"
#include "app/automation/Designations.h"
#include "app/automation/KeyStrokes.h"
#include "app/automation/server/AutomationTarget.h"
#include "app/automation/server/ComECU.h"
#include "app/automation/server/ComPCLogging.h"
#include "app/automation/server/ComPorts.h"
#include "app/automation/server/ServerArguments.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/NewCalCreator.h"
#include "app/scripting/IScriptHost.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimPanelState.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/EthernetEcuSimulator.h"
#include "app/simulator_ui/EcuSimFrame.h"
#include "app/simulator_ui/EcuSimPanel.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/Vdf.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace korr {
namespace {

// Raised in the constructor, lowered in the destructor and read through liveCount. Being atomic,
// it needs no lock.
std::atomic<int> liveObjects{0};

// The main frame's script host, or null without a frame.
txcore::IScriptHost* frameScriptHost()
{
    txcore::AppMainFrame* frame = txcore::AppMainFrame::instance();
    return frame ? &frame->scriptHost() : nullptr;
}

// What a script sees of the frame's session, asked at each compile.
txcore::AsyncScriptSession frameScriptSession()
{
    // CreateScript passes the address of this function, not a session, so each compile sees the
    // frame as it is then. Without a frame the answer is an empty session.
    txcore::IScriptHost* host = frameScriptHost();
    return host ? host->scriptSession() : txcore::AsyncScriptSession();
}

using AVariant = automation::Variant;
using txcore::AppMainFrame;

AppMainFrame* mainFrame()
{
    return AppMainFrame::instance();
}

EcuMediator* currentMediator()
{
    AppMainFrame* frame = mainFrame();
    return frame ? frame->mediator() : nullptr;
}

// The frame's store of installed units: its own, else the process-wide one
// (a frame made without one uses that).
vellora::EcuInstallHandler* frameStore(AppMainFrame& frame)
{
    vellora::EcuInstallHandler* own = frame.installHandler();
    return own ? own : &vellora::EcuInstallHandler::instance();
}

// Null when the frame, the mediator or the ECU is missing. A non-null answer therefore also proves
// that there is a mediator, which the baud rate members rely on.
vellora::Ecu* mediatorEcu()
{
    EcuMediator* mediator = currentMediator();
    return mediator ? mediator->ecu() : nullptr;
}

// Runs `work` with the frame in an automation scope; E_POINTER without one.
template <class Work>
HRESULT withFrame(const char* fixedMessage, Work&& work,
                  std::optional<unsigned> fileOptions = std::nullopt,
                  automation::OwnExceptions own = automation::OwnExceptions::Unexpected)
{
    return automation::automationCall(
        fixedMessage,
        [&] {
            // Looked up at each call and handed on as a reference, so `work` need not test for a
            // missing frame.
            AppMainFrame* frame = mainFrame();
            if (!frame)
                return E_POINTER;
            return work(*frame);
        },
        fileOptions, own);
}

// The current calibration, with "No ECU." or "No Calibration." when there
// is none.
vellora::Calibration* currentCalibration(AppMainFrame& frame)
{
    EcuMediator* mediator = frame.mediator();
    vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
    if (!ecu) {
        // Only the message is left here; get_CalibrationNotes and put_CalibrationNotes turn the
        // null into E_FAIL.
        setLastMessage(translate(String("No ECU.")));
        return nullptr;
    }
    vellora::Calibration* calibration =
        ecu->calibration() ? vellora::asCalibration(*ecu->calibration()) : nullptr;
    if (!calibration)
        setLastMessage(translate(String("No Calibration.")));
    return calibration;
}

// The status message type of a severity: 1 error (3), 2 warning (2), 4
// information (1), anything else plain (0).
std::int32_t statusTypeOf(const korr::Variant& severity)
{
    if (severity.isNull() || severity.isEmpty())
        return 0;
    bool ok = false;
    // A value that does not read as a number is treated as plain, the same as a missing one.
    const std::int32_t value = severity.toInt(&ok);
    if (!ok)
        return 0;
    // The two scales run in opposite directions, so the values are mapped one by one. A severity
    // of 3 has no case and gives 0.
    switch (value) {
    case 1:
        return 3;
    case 2:
        return 2;
    case 4:
        return 1;
    default:
        return 0;
    }
}

// The tab an argument designates: a null value the current tab, a number
// its index, anything else its text (a view's script id, then a title).
gui::wx::TabPage designatedTab(txcore::MainDocumentPanel& documents, const AVariant& tab)
{
    // Whichever way the tab is named, the result may be a null page, so callers test isNull before
    // they use it.
    const automation::TabDesignation which = automation::tabDesignationOf(tab);
    switch (which.kind) {
    case automation::TabDesignation::Kind::Current:
        return documents.currentPage();
    case automation::TabDesignation::Kind::Index:
        return documents.pageAt(which.index);
    default:
        return documents.findPage(korr::Variant(which.text));
    }
}

// The object of the definition a type name and name designate; null when
// the kind is known but nothing matches. `known` is false for a type name
// outside the list.
vellora::MetaObject* lookUpObject(const vellora::Vdf& vdf, const String& type, const String& name,
                                  bool& known)
{
    using vellora::VdfObjectId;
    // Assumed true and withdrawn only at the very end, so each return in between means a known
    // kind. GetObject reports an unknown kind as E_INVALIDARG, but a known kind without a match as
    // success with a null object.
    known = true;
    // Type names match exactly, case included: "Map" is known, "map" is not.
    const std::wstring kind = type.ToStdWstring();
    if (kind == L"ECU Register") {
        // Registers are searched slot by slot; a slot may be empty, hence the test of `item`
        // before its name is read.
        for (int i = 0; i < vellora::Vdf::kRegisterCount; ++i)
            if (vellora::EcuRegister* item = vdf.registerAt(i); item && item->name() == name)
                return item;
        return nullptr;
    }
    // The name plays no part for this kind: any name gives the definition's log buffer.
    if (kind == L"Log Buffer")
        return vdf.logBuffer();
    if (kind == L"Option")
        return vdf.findOption(name);
    // Both words lead to the same search, so a client may use either; the same holds for the two
    // table names below.
    if (kind == L"Channel" || kind == L"Parameter")
        return vdf.findParameterNoCase(name);
    if (kind == L"Table")
        return vdf.findTable(name);
    if (kind == L"Map")
        return vdf.findMap(name);
    if (kind == L"String")
        return vdf.find(VdfObjectId::EcuString, name);
    if (kind == L"User Scalar")
        return vdf.findUserScalar(name);
    if (kind == L"Log Map")
        return vdf.findLogMap(name);
    if (kind == L"Log Map Target")
        return vdf.find(VdfObjectId::LogMapTarget, name);
    if (kind == L"Category")
        return vdf.findCategory(name);
    if (kind == L"Channel Table" || kind == L"Parameter Table")
        return vdf.find(VdfObjectId::ParameterTable, name);
    if (kind == L"Enumeration") {
        for (int i = 0; i < vdf.enumerationCount(); ++i)
            if (vellora::Enumeration* item = vdf.enumerationAt(i); item && item->name() == name)
                return item;
        return nullptr;
    }
    // Kinds the definition holds no objects of, to be looked up by name.
    static const wchar_t* const kNotLookedUp[] = {
        L"Title",       L"Calibration Name", L"Author",       L"Serial Number", L"Security",
        L"Data Stream", L"Profile",          L"Feature Stat", L"Feature Ctrl",  L"Virtual Object"};
    // These return null with `known` still true, so the client gets a null object instead of an
    // error.
    for (const wchar_t* other : kNotLookedUp)
        if (kind == other)
            return nullptr;
    known = false;
    return nullptr;
}

// An option's value when the options hold it.
std::optional<korr::Variant> presentOption(const AVariant& options, const wchar_t* name)
{
    korr::Variant value;
    // Keeps an absent option apart from one given as false or zero. Click needs that: "press" set
    // to false only releases the button, while no "press" at all makes a full click.
    if (!automation::readValueOption(options, name, value))
        return std::nullopt;
    return value;
}

std::int32_t intOption(const AVariant& options, const wchar_t* name, std::int32_t fallback)
{
    const std::optional<korr::Variant> value = presentOption(options, name);
    bool ok = false;
    // `ok` stays false when the option is absent, and also when its value does not read as an
    // integer, so both cases end in the fallback.
    const std::int32_t number = value ? value->toInt(&ok) : 0;
    return ok ? number : fallback;
}

// The port the program's own Ethernet simulator announces itself from
// while it answers on 127.0.0.1 (0 while its socket is not open yet);
// nullopt when the window's engine is no such simulator.
std::optional<std::uint16_t> ownLoopbackSimulatorPort(txcore::EcuSimPanel& panel)
{
    EcuSimulation* simulation = panel.simulation();
    const auto* transport =
        simulation ? dynamic_cast<const EthernetEcuSimulator*>(simulation->ethernetTransport())
                   : nullptr;
    if (!transport || transport->listenAddress() != 0x7F000001)
        return std::nullopt;
    return transport->localPort();
}

// The port part of an Ethernet entry's device text "host;port;serial"; 0
// when it has none.
unsigned long ethernetDevicePort(const String& dev)
{
    const wxString port = dev.AfterFirst(L';').BeforeFirst(L';');
    unsigned long value = 0;
    return port.ToULong(&value) ? value : 0;
}

// The simulator's entry of a port list: the first Ethernet unit on
// 127.0.0.1, else on "localhost", else the serial simulator. Other
// programs' simulators on this machine announce themselves on 127.0.0.1
// too: with the own one's port known, only its entry is taken (none while
// it is not listed yet).
const PortListEntry* simulatorPortEntry(const std::vector<PortListEntry>& entries,
                                        std::optional<std::uint16_t> ownPort)
{
    for (const char* host : {"127.0.0.1", "localhost"})
        for (const PortListEntry& entry : entries)
            if (entry.type == PortEthernet && entry.dev.Contains(host) &&
                (!ownPort || (*ownPort != 0 && ethernetDevicePort(entry.dev) == *ownPort)))
                return &entry;
    // Reached when no Ethernet entry was accepted, also when the own port is 0 or not listed yet.
    for (const PortListEntry& entry : entries)
        if (entry.type == PortSimulator)
            return &entry;
    return nullptr;
}

// The simulator window of the kind, shown; null while none can be made.
txcore::EcuSimPanel* shownSimulator(bool ethernet)
{
    // The two calls return different window types, so each is cast to the shared base to give the
    // conditional one type. Asking for the panel always shows the window too.
    txcore::EcuSimFrameImpl* window =
        ethernet ? static_cast<txcore::EcuSimFrameImpl*>(txcore::showEthernetEcuSimulator())
                 : static_cast<txcore::EcuSimFrameImpl*>(txcore::showEcuSimulator());
    return window ? window->panel() : nullptr;
}

void yieldToPendingEvents()
{
    // With true, a call made from inside another yield returns quietly instead of asserting. Any
    // pending handler may run here, so a window or panel held across this call has to be checked
    // again afterwards.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->Yield(true);
}

} // namespace

ComApplication::ComApplication()
{
    liveObjects.fetch_add(1);
    cache_.max_load_factor(1.0f);
    // With a load factor of 1, at least eight wrappers fit before the table has to grow.
    cache_.rehash(8);
}

ComApplication::~ComApplication()
{
    // Only this object's own references are given back; a client that still holds a child or a
    // wrapper keeps it alive through its own.
    clearCache();
    if (ecu_)
        ecu_->Release();
    if (pcLogging_)
        pcLogging_->Release();
    liveObjects.fetch_sub(1);
}

std::uint32_t ComApplication::Release()
{
    // The base call may delete this object, so nothing after it touches a member, and the function
    // queued below captures nothing.
    const std::uint32_t left = ComDispatchObject<IComApplication>::Release();
    // The object is gone: the main loop ends once the events pending now
    // have run.
    // Only a running main loop has anything to end (start-up's own object
    // goes after it ended).
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (left == 0 && app && wxThread::IsMain() && wxAppConsole::IsMainLoopRunning())
        app->CallAfter([] {
            // The queued function runs later, so it asks for the application again instead of
            // using the pointer from above.
            if (wxAppConsole* running = wxAppConsole::GetInstance())
                running->ExitMainLoop();
        });
    return left;
}

void ComApplication::clearCache()
{
    std::unordered_map<vellora::MetaObject*, ComEcuObject*> wrappers;
    // The cache is emptied before the first Release, so anything that reaches back into this
    // object meanwhile finds no wrapper that is about to go.
    wrappers.swap(cache_);
    for (auto& [object, wrapper] : wrappers)
        wrapper->Release();
}

HRESULT ComApplication::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, IComApplication::iid);
}

String ComApplication::errorDescription()
{
    return automation::lastErrorText();
}

HRESULT ComApplication::get_LastErrorString(String* text)
{
    // This needs no frame, so the text can be read even while members run through withFrame answer
    // E_POINTER.
    if (!text)
        return E_POINTER;
    *text = automation::lastErrorText();
    return S_OK;
}

HRESULT ComApplication::CreateFileOptions(ComFileOptions** options)
{
    // Made without asking for a frame. The new object's one reference goes to the caller; nothing
    // is kept here.
    return automation::automationCall(nullptr, [&] {
        if (!options)
            return E_INVALIDARG;
        *options = new ComFileOptions;
        return S_OK;
    });
}

HRESULT ComApplication::CreateScript(ComScript** script)
{
    return automation::automationCall(nullptr, [&] {
        // The result is nulled before the engine is tested, so a refusal leaves the caller with
        // null and not with an old pointer. The script host is taken once, now, and may be null.
        if (!script)
            return E_INVALIDARG;
        *script = nullptr;
        // Only while the program's script engine runs.
        if (!txcore::AutomationScript::engineRunning())
            return E_UNEXPECTED;
        *script = new ComScript(frameScriptHost(), &frameScriptSession);
        return S_OK;
    });
}

HRESULT ComApplication::CreateOptionsMap(ComOptionsMap** map)
{
    return automation::automationCall(nullptr, [&] {
        if (!map)
            return E_INVALIDARG;
        *map = new ComOptionsMap;
        return S_OK;
    });
}

HRESULT ComApplication::CreatePortList(ComPorts** ports)
{
    return automation::automationCall(nullptr, [&] {
        if (!ports)
            return E_INVALIDARG;
        // Without a frame the sources keep their defaults and the list is made all the same.
        ComPortSources sources;
        if (txcore::AppMainFrame* frame = txcore::AppMainFrame::instance()) {
            // The help generation is read once, at this moment, while the Ethernet units below are
            // asked for anew at each use.
            sources.helpGeneration = frame->helpGeneration();
            // The frame may go while the list lives: asked through it each time.
            sources.ethernet = [] {
                txcore::AppMainFrame* now = txcore::AppMainFrame::instance();
                vellora::ZEthernetBroadcastListener* listener =
                    now ? now->ethernetListener() : nullptr;
                // A missing frame or listener counts as no units found, not as an error.
                return listener ? listener->beacons() : std::vector<vellora::ZEthernetBroadcast>();
            };
        }
        *ports = new ComPorts(UserSettings::instance(), std::move(sources));
        return S_OK;
    });
}

// Flags go out as 1 or 0, and withFlag in invokeMember passes them on as VT_I4, so a client sees 1
// for true and not the boolean -1.
HRESULT ComApplication::get_Visible(std::int32_t* visible)
{
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        if (!visible)
            return E_INVALIDARG;
        *visible = frame.IsShown() ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComApplication::put_Visible(std::int32_t visible)
{
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        // Any nonzero value shows the frame, so a client's -1 works as well as 1.
        frame.Show(visible != 0);
        return S_OK;
    });
}

HRESULT ComApplication::get_FullScreen(std::int32_t* on)
{
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        if (!on)
            return E_INVALIDARG;
        *on = frame.IsFullScreen() ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComApplication::put_FullScreen(std::int32_t on)
{
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        frame.showFullScreen(on != 0);
        return S_OK;
    });
}

HRESULT ComApplication::get_Ecu(ComECU** ecu)
{
    return withFrame(nullptr, [&](AppMainFrame&) {
        if (!ecu)
            return E_INVALIDARG;
        // Made at the first request and kept, so later requests return the same object. The AddRef
        // below is the caller's reference; the one from creation stays here until the destructor.
        if (!ecu_)
            ecu_ = new ComECU;
        ecu_->AddRef();
        *ecu = ecu_;
        return S_OK;
    });
}

HRESULT ComApplication::get_PCLogging(ComPCLogging** logging)
{
    return withFrame(nullptr, [&](AppMainFrame&) {
        if (!logging)
            return E_INVALIDARG;
        // Kept and counted like the object of get_Ecu: one reference stays here, one goes out with
        // each request.
        if (!pcLogging_)
            pcLogging_ = new ComPCLogging;
        pcLogging_->AddRef();
        *logging = pcLogging_;
        return S_OK;
    });
}

// Answers for the members with ids 7, 8, 11 and 12. A given pointer is nulled, so the client is
// not left with an old one; without a frame the answer is E_POINTER instead of E_NOTIMPL.
HRESULT ComApplication::notOffered(ComDispatch** object)
{
    return withFrame(nullptr, [&](AppMainFrame&) {
        if (object)
            *object = nullptr;
        return E_NOTIMPL;
    });
}

HRESULT ComApplication::OpenCalibration(const String& path, ITXv4FileOptions* options)
{
    return withFrame(
        "Failed to open calibration file.",
        [&](AppMainFrame& frame) {
            // A missing mediator and an open that fails both give E_FAIL, under the one message
            // passed above.
            EcuMediator* mediator = frame.mediator();
            return mediator && mediator->open(path, false) ? S_OK : E_FAIL;
        },
        automation::fileOptionsWordOf(options));
}

HRESULT ComApplication::SaveCalibration(ITXv4FileOptions* options)
{
    return withFrame(
        "Failed to save calibration.",
        [&](AppMainFrame& frame) {
            EcuMediator* mediator = frame.mediator();
            // Saves under the name the mediator holds for the current file; SaveCalibrationAs is
            // the way to another name.
            return mediator && mediator->saveCalibration(mediator->fileName()) ? S_OK : E_FAIL;
        },
        automation::fileOptionsWordOf(options));
}

HRESULT ComApplication::SaveCalibrationAs(const String& path, ITXv4FileOptions* options)
{
    return withFrame(
        "Failed to save project.",
        [&](AppMainFrame& frame) {
            // The overwrite question comes before any writing, so a refusal returns E_FAIL with
            // the existing file untouched.
            if (!gui::wx::mayOverwriteFile(path))
                return E_FAIL;
            EcuMediator* mediator = frame.mediator();
            return mediator && mediator->saveCalibration(path) ? S_OK : E_FAIL;
        },
        automation::fileOptionsWordOf(options));
}

HRESULT ComApplication::CloseCalibration(ITXv4FileOptions* options)
{
    // Read ahead of the scope because it serves twice: as the scope's options, and inside for the
    // flag that decides whether a changed calibration is offered for saving.
    const unsigned word = automation::fileOptionsWordOf(options);
    return withFrame(
        nullptr,
        [&](AppMainFrame& frame) {
            return frame.closeCalibration((word & gui::wx::PromptSaveModified) != 0) ? S_OK
                                                                                     : E_FAIL;
        },
        word);
}

HRESULT ComApplication::get_CalibrationNotes(String* notes)
{
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        if (!notes)
            return E_INVALIDARG;
        // Cleared first, so the caller gets an empty text and not an old one when there is no
        // calibration.
        notes->clear();
        vellora::Calibration* calibration = currentCalibration(frame);
        if (!calibration)
            return E_FAIL;
        *notes = calibration->notes();
        return S_OK;
    });
}

HRESULT ComApplication::put_CalibrationNotes(const String& notes)
{
    return withFrame("Failed to set notes.", [&](AppMainFrame& frame) {
        vellora::Calibration* calibration = currentCalibration(frame);
        if (!calibration)
            return E_FAIL;
        // The setter's refusal and a missing calibration both end as E_FAIL; for the second,
        // currentCalibration has also set the message.
        return calibration->setNotes(notes) ? S_OK : E_FAIL;
    });
}

HRESULT ComApplication::NewCalibration(const String* identity, const AVariant& options)
{
    return withFrame(
        nullptr,
        [&](AppMainFrame& frame) {
            // A null argument and an empty one are kept apart: null is E_POINTER, empty text
            // E_INVALIDARG.
            if (!identity)
                return E_POINTER;
            const bool setDefaults = automation::readBoolOption(options, L"set_defaults", true);
            const std::string json = identity->utf8_string();
            if (json.empty())
                return E_INVALIDARG;
            const vellora::EcuIdentity parsed = vellora::EcuIdentity::fromJson(json);
            const vellora::EcuServices* services = frame.ecuServices();
            std::shared_ptr<vellora::Vdf> definition;
            // The services may be missing, and the lookup in them may be unset; either way
            // `definition` stays null and the call is refused below.
            if (services && services->findDefinition)
                definition = services->findDefinition(vellora::EcuIdentityList{parsed});
            EcuMediator* mediator = frame.mediator();
            // The definition and the mediator are tested before anything is closed, so an identity
            // that matches no definition leaves the open calibration as it is.
            if (!definition || !mediator)
                return E_INVALIDARG;
            // The calibration is built and given its defaults before the mediator receives it, so
            // no one sees it half filled.
            auto calibration = std::make_shared<vellora::Calibration>(definition);
            if (setDefaults)
                txcore::NewCalCreator::setDefaultValues(*calibration);
            // The one open goes first, offered for saving.
            frame.closeCalibration(true);
            mediator->setCal(String(), calibration);
            return S_OK;
        },
        automation::readFileOptionsWord(options));
}

HRESULT ComApplication::InstallEcu(const String& path)
{
    return automation::automationCall(
        nullptr,
        [&] {
            AppMainFrame* frame = mainFrame();
            vellora::EcuInstallHandler* store = frame ? frameStore(*frame) : nullptr;
            // The store is also null when there is no frame, so past this test `frame` can be used
            // without another.
            if (!store)
                return E_POINTER;
            vellora::InstalledEcu installed(path);
            installed.install(*store);
            // Comes after the install, so the mediator looks at the store with the new unit in it;
            // an exception from install leaves before this point.
            if (EcuMediator* mediator = frame->mediator())
                mediator->onInstallationsChanged();
            return S_OK;
        },
        std::nullopt, automation::OwnExceptions::Fail);
}

HRESULT ComApplication::ConnectEcu()
{
    // S_OK tells nothing about the outcome, and a missing mediator gives it too. A client that
    // needs the state asks get_IsEcuConnected.
    return withFrame(nullptr, [](AppMainFrame& frame) {
        if (EcuMediator* mediator = frame.mediator())
            mediator->doConnect();
        return S_OK;
    });
}

HRESULT ComApplication::DisconnectEcu()
{
    return withFrame(nullptr, [](AppMainFrame& frame) {
        // Without a mediator there is no connection to close, which counts as success.
        if (EcuMediator* mediator = frame.mediator())
            mediator->closeConnection();
        return S_OK;
    });
}

HRESULT ComApplication::get_IsEcuConnected(std::int32_t* connected)
{
    // Tested ahead of the frame, so a null pointer is E_INVALIDARG even when no frame exists. In
    // get_Visible the order is the other way round and E_POINTER would win.
    if (!connected)
        return E_INVALIDARG;
    return withFrame(nullptr, [&](AppMainFrame&) {
        vellora::Ecu* ecu = mediatorEcu();
        if (!ecu)
            return E_POINTER;
        // Both are required for a 1: a protocol in use and the connected bit in the status word.
        const vellora::CommsApi& comms = ecu->commsApi();
        *connected =
            comms.protocol() && (comms.statusWord() & vellora::Comms::kStatusConnected) ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComApplication::get_HasActiveTransactions(std::int32_t* active)
{
    if (!active)
        return E_INVALIDARG;
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        // The count is reduced to a flag: three active transactions give 1, none gives 0.
        EcuMediator* mediator = frame.mediator();
        if (!mediator)
            return E_POINTER;
        *active = mediator->activeTransactionCount() > 0 ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComApplication::get_CurrentBaudRate(std::uint32_t* rate)
{
    if (!rate)
        return E_INVALIDARG;
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        // A non-null ECU was reached through the frame's mediator, so the mediator can be used
        // below without a test of its own.
        if (!mediatorEcu())
            return E_POINTER;
        *rate = frame.mediator()->currentBaudRate();
        return S_OK;
    });
}

HRESULT ComApplication::put_CurrentBaudRate(std::uint32_t rate)
{
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        if (!mediatorEcu())
            return E_POINTER;
        // The rate is passed on as given; a client can read it back through the getter.
        frame.mediator()->changeBaudRate(rate);
        return S_OK;
    });
}

HRESULT ComApplication::ClearEcuStatus(const AVariant&)
{
    return withFrame(nullptr, [](AppMainFrame& frame) {
        // The options argument is accepted but not read: all status messages go.
        if (EcuMediator* mediator = frame.mediator())
            mediator->statusMessages().clear();
        return S_OK;
    });
}

HRESULT ComApplication::AppendEcuStatus(const String& text, const AVariant& options)
{
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        // A severity of 1 is stored as type 3, and a missing severity as type 0.
        const std::int32_t type = statusTypeOf(automation::readValueOption(options, L"severity"));
        const bool show = automation::readBoolOption(options, L"show", true);
        if (EcuMediator* mediator = frame.mediator())
            mediator->statusMessages().addMessage(text, type);
        if (show)
            frame.showStatusPanel();
        return S_OK;
    });
}

HRESULT ComApplication::GetObject(const String* type, const String* name, const AVariant&,
                                  ComEcuObject** object)
{
    return withFrame(nullptr, [&](AppMainFrame&) {
        if (!type || !name || !object)
            return E_INVALIDARG;
        *object = nullptr;
        vellora::Ecu* ecu = mediatorEcu();
        vellora::Vdf* vdf = ecu ? ecu->vdf() : nullptr;
        if (!vdf)
            return E_POINTER;
        // The cache is keyed by object addresses, which mean something only within the definition
        // they came from, so another definition empties it. The guarded pointer turns null when
        // its definition is destroyed, so a new one at the same address is not taken for the old.
        if (cacheDefinition_.get() != vdf) {
            clearCache();
            cacheDefinition_ = GuardedPtr<vellora::Vdf>(vdf);
        }
        bool known = false;
        vellora::MetaObject* found = lookUpObject(*vdf, *type, *name, known);
        if (!known)
            return E_INVALIDARG;
        // Nothing of that name: success, with the null set above as the answer.
        if (!found)
            return S_OK;
        // A reference to the map's slot, which is created as null at the first request for this
        // object. Assigning to `wrapper` therefore fills the cache.
        ComEcuObject*& wrapper = cache_[found];
        if (!wrapper)
            wrapper = new ComEcuObject(found);
        // One reference for the caller; the one from creation belongs to the cache and is released
        // by clearCache.
        wrapper->AddRef();
        *object = wrapper;
        return S_OK;
    });
}

HRESULT ComApplication::get_TabCountTotal(std::uint32_t* count)
{
    if (!count)
        return E_INVALIDARG;
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        // A frame without a document panel counts as having no tabs.
        txcore::MainDocumentPanel* documents = frame.documentPanel();
        *count = documents ? std::uint32_t(documents->pageCount()) : 0u;
        return S_OK;
    });
}

HRESULT ComApplication::ShowTab(const AVariant& tab)
{
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        // Pending events may add or remove tabs, so the panel and the page are looked up only
        // after they have run.
        yieldToPendingEvents();
        txcore::MainDocumentPanel* documents = frame.documentPanel();
        if (!documents)
            return S_FALSE;
        const gui::wx::TabPage page = designatedTab(*documents, tab);
        // S_FALSE is a success code: a client that tests only for failure will not notice that no
        // such tab was found.
        if (page.isNull())
            return S_FALSE;
        documents->selectPage(page);
        return S_OK;
    });
}

HRESULT ComApplication::CloseTab(const AVariant& tab)
{
    return withFrame(nullptr, [&](AppMainFrame& frame) {
        txcore::MainDocumentPanel* documents = frame.documentPanel();
        if (!documents)
            return S_FALSE;
        const gui::wx::TabPage page = designatedTab(*documents, tab);
        // As in ShowTab, a tab that is not there is S_FALSE and nothing is closed.
        if (page.isNull())
            return S_FALSE;
        documents->closePage(page);
        return S_OK;
    });
}

HRESULT ComApplication::LoadLayout(const String& path, const AVariant& options)
{
    return withFrame(
        nullptr,
        [&](AppMainFrame& frame) {
            const bool append = automation::readBoolOption(options, L"append", false);
            // Tested before the pages are cleared, so a wrong path does not cost the user the open
            // tabs.
            if (!pathExists(path))
                return E_INVALIDARG;
            // Without "append" the new layout replaces the open pages; with it they stay and the
            // loaded ones are added.
            if (!append)
                if (txcore::MainDocumentPanel* documents = frame.documentPanel())
                    documents->clearPages();
            frame.loadLayoutFiles({path}, false);
            return S_OK;
        },
        automation::readFileOptionsWord(options));
}

HRESULT ComApplication::SaveLayout(const String& path, const AVariant& options)
{
    return withFrame(
        nullptr,
        [&](AppMainFrame& frame) {
            const bool current = automation::readBoolOption(options, L"current", false);
            const bool saved =
                current ? frame.saveCurrentTabFile(path) : frame.saveLayoutFile(path);
            // A save that fails is reported as S_FALSE, which passes a test for success; the
            // client has to compare the code itself.
            return saved ? S_OK : S_FALSE;
        },
        automation::readFileOptionsWord(options));
}

HRESULT ComApplication::InvokeAction(const String& actionId, const AVariant& options)
{
    // Needed twice: for this scope and for the deferred run, which may take place after this scope
    // has ended.
    const unsigned word = automation::readFileOptionsWord(options);
    return withFrame(
        nullptr,
        [&](AppMainFrame& frame) {
            const std::string id = actionId.utf8_string();
            // An unknown id is refused now, while the client can still be told. Should the action
            // vanish before a deferred run, that run ends with S_OK.
            if (!frame.actions() || !frame.actions()->find(id))
                return E_INVALIDARG;
            const bool deferred = automation::readBoolOption(options, L"deferred", false);
            const std::optional<korr::Variant> toggle = presentOption(options, L"toggle");
            // Only a real boolean sets the state. A "toggle" given as the number 1 is ignored, and
            // the action is triggered instead.
            const bool setState = toggle && toggle->kind() == korr::Variant::Kind::Bool;
            const bool state = setState && toggle->toBool();
            // Found again when it runs: the table may have changed meanwhile.
            return automation::runOrDefer(
                deferred,
                [id, setState, state] {
                    AppMainFrame* now = mainFrame();
                    gui::wx::Action* action =
                        now && now->actions() ? now->actions()->find(id) : nullptr;
                    if (!action)
                        return S_OK;
                    // Setting the state needs both a checkable action and a given boolean. For an
                    // action that is not checkable, "toggle" has no effect and the action simply
                    // runs.
                    if (action->isCheckable() && setState) {
                        action->setChecked(state);
                    } else {
                        gui::wx::ActionEventArgs args;
                        args.action = action;
                        action->trigger(args);
                    }
                    return S_OK;
                },
                word);
        },
        word);
}

HRESULT ComApplication::Click(const AVariant& options)
{
    const unsigned word = automation::readFileOptionsWord(options);
    return withFrame(
        nullptr,
        [&](AppMainFrame&) {
            // With null as the fallback, options that choose nothing and options that match
            // nothing are refused alike.
            wxWindow* target = automation::automationTargetOr(options, nullptr);
            if (!target)
                return E_INVALIDARG;
            // Every option is read here into plain values, which the function below copies,
            // because it may run after the caller's variant is gone.
            const bool deferred = automation::readBoolOption(options, L"deferred", false);
            // The point is relative to the window's client area and defaults to one pixel inside
            // its corner.
            const int x = intOption(options, L"x", 1);
            const int y = intOption(options, L"y", 1);
            const int button = intOption(options, L"button", 1);
            const std::optional<korr::Variant> press = presentOption(options, L"press");
            // Three cases come out of this option: absent makes a full click, true only presses
            // the button and false only releases it.
            const bool pressed = press && press->toBool();
            const bool twice = automation::readBoolOption(options, L"double", false);
            const bool moveOnly = automation::readBoolOption(options, L"move_only", false);
            const bool always = automation::readBoolOption(options, L"always_simulate", false);
            // The window may be destroyed before a deferred click runs. The weak reference then
            // reads null and the click ends with S_OK.
            const wxWeakRef<wxWindow> weak(target);
            return automation::runOrDefer(
                deferred,
                [=] {
                    wxWindow* window = weak.get();
                    if (!window)
                        return S_OK;
                    auto* own = dynamic_cast<gui::wx::Button*>(window);
                    // A plain left click on one of the program's own buttons is sent as a button
                    // event, without moving the pointer or using x and y. Any other wish, or
                    // "always_simulate", takes the route of real mouse input.
                    if (own && !moveOnly && !twice && !press && button == 1 && !always) {
                        wxCommandEvent clicked(wxEVT_BUTTON, own->GetId());
                        clicked.SetEventObject(own);
                        own->ProcessWindowEvent(clicked);
                    } else {
                        wxUIActionSimulator input;
                        // The simulator works in screen coordinates: with the client area's corner
                        // at (300, 200), the default point (1, 1) moves the pointer to (301, 201).
                        input.MouseMove(window->ClientToScreen(wxPoint(x, y)));
                        if (!moveOnly) {
                            // "double" comes first, so "press" is ignored when both are given.
                            if (twice)
                                input.MouseDblClick(button);
                            else if (press)
                                pressed ? input.MouseDown(button) : input.MouseUp(button);
                            else
                                input.MouseClick(button);
                        }
                    }
                    // Simulated input arrives as events; running them here lets the window handle
                    // the click before the call reports back.
                    yieldToPendingEvents();
                    return S_OK;
                },
                word, [weak] { return weak.get() != nullptr; });
        },
        word);
}

HRESULT ComApplication::Keyboard(const AVariant& options)
{
    const unsigned word = automation::readFileOptionsWord(options);
    return withFrame(
        nullptr,
        [&](AppMainFrame&) {
            wxWindow* target = automation::automationTargetOr(options, nullptr);
            if (!target)
                return E_INVALIDARG;
            const bool deferred = automation::readBoolOption(options, L"deferred", false);
            // Stays unset when the option is absent, so the functions that build the strokes can
            // tell that from an explicit false.
            std::optional<bool> pressed;
            if (const std::optional<korr::Variant> value = presentOption(options, L"pressed"))
                pressed = value->toBool();
            std::vector<automation::KeyStroke> strokes;
            if (const std::optional<korr::Variant> key = presentOption(options, L"key")) {
                // A text is read as an accelerator and may be refused; any other value is taken as
                // a key code.
                if (key->kind() == korr::Variant::Kind::String) {
                    const auto parsed = automation::acceleratorStrokes(key->toString(), pressed);
                    if (!parsed)
                        return E_INVALIDARG;
                    strokes = *parsed;
                } else {
                    strokes = automation::keyCodeStrokes(key->toInt(), pressed);
                }
            }
            const std::optional<korr::Variant> typed = presentOption(options, L"text");
            const std::string text = typed ? typed->toString().utf8_string() : std::string();
            const std::optional<korr::Variant> select = presentOption(options, L"select");
            const String item = select ? select->toString() : String();
            // Kept beside the item's text so that a "select" given as empty text still counts as
            // given.
            const bool selecting = select.has_value();
            const wxWeakRef<wxWindow> weak(target);
            return automation::runOrDefer(
                deferred,
                [=] {
                    wxWindow* window = weak.get();
                    if (!window)
                        return S_OK;
                    // Simulated keys go to whichever window has the focus, so the target must take
                    // it before the first stroke.
                    window->SetFocus();
                    wxUIActionSimulator input;
                    // The order is fixed: key strokes first, then the typed text, then the
                    // selection. One call can carry all three.
                    for (const automation::KeyStroke& stroke : strokes)
                        stroke.down ? input.KeyDown(stroke.code) : input.KeyUp(stroke.code);
                    if (!text.empty())
                        input.Text(text.c_str());
                    if (selecting)
                        input.Select(item);
                    yieldToPendingEvents();
                    return S_OK;
                },
                word, [weak] { return weak.get() != nullptr; });
        },
        word);
}

HRESULT ComApplication::SimulateEcu(const AVariant& options)
{
    const unsigned word = automation::readFileOptionsWord(options);
    return withFrame(
        nullptr,
        [&](AppMainFrame& frame) {
            const bool ethernet = automation::readBoolOption(options, L"ethernet", false);
            const bool start = automation::readBoolOption(options, L"start", false);
            const bool connect = automation::readBoolOption(options, L"connect", false);
            const bool upload = automation::readBoolOption(options, L"upload_current_cal", false);
            // The window is shown and its panel fetched before anything is stopped or chosen;
            // without it the call fails.
            txcore::EcuSimPanel* panel = shownSimulator(ethernet);
            if (!panel)
                return E_FAIL;
            // Events run several times below and may close the simulator window. The guard turns
            // null then, and is tested after each yield before the panel is used.
            const korr::GuardedPtr<txcore::EcuSimPanel> live(panel);
            // A running simulator is stopped before another unit is chosen, and the yield lets the
            // events of that stop run first.
            panel->setRunning(false);
            yieldToPendingEvents();
            if (!live)
                return E_FAIL;

            vellora::EcuIdentityList identities;
            const String identity = automation::readTextOption(options, L"identity");
            // A given identity wins, and "name" and "version" are then not read.
            if (!identity.empty()) {
                identities.push_back(vellora::EcuIdentity::fromJson(identity.utf8_string()));
            } else if (vellora::EcuInstallHandler* store = frameStore(frame)) {
                const std::string name = automation::readTextOption(options, L"name").utf8_string();
                const std::string version =
                    automation::readTextOption(options, L"version").utf8_string();
                // Name and version must both match exactly, and the first match is taken. Without
                // one the list stays empty and is passed to the panel that way.
                for (const vellora::InstalledEcu& installed : store->installations())
                    if (installed.identity.name() == name &&
                        installed.identity.version() == version) {
                        identities.push_back(installed.identity);
                        break;
                    }
            }
            panel->selectEcu(identities);
            // "connect" implies a start, because the port searched for below appears only once the
            // simulator runs.
            if (start || connect)
                panel->setRunning(true);
            // "upload_current_cal" has an effect only together with "connect", since the call ends
            // here without it.
            if (!connect)
                return S_OK;

            // The simulator's port appears once it runs: looked for again
            // and again, for 2 s at most. The panel may go while events
            // are yielded to.
            ComPorts* ports = nullptr;
            // The list comes with one reference, owned here. The loop below is left by break and
            // not by return, so that the Release after it is always reached.
            if (failed(CreatePortList(&ports)) || !ports)
                return E_FAIL;
            const String kinds(ethernet ? L"Ethernet" : L"Simulator");
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
            bool selected = false;
            while (!selected && std::chrono::steady_clock::now() < deadline) {
                yieldToPendingEvents();
                if (!live)
                    break;
                // Only ports of the simulator's own kind are refreshed, so the search does not
                // pick up the other one.
                ports->Refresh(&kinds);
                // The own port is asked for in each round, because it is 0 until the socket is
                // open and no Ethernet entry matches before that.
                const PortListEntry* chosen = simulatorPortEntry(
                    ports->entries(), ethernet ? ownLoopbackSimulatorPort(*panel) : std::nullopt);
                if (chosen) {
                    std::int32_t found = 0;
                    // A copy, so the text handed to SelectPort does not depend on the list entry
                    // that `chosen` points to.
                    const String device = chosen->dev;
                    // A call that succeeds without finding the port leaves `found` at 0 and the
                    // search goes on.
                    selected =
                        succeeded(ports->SelectPort(chosen->type, &device, &found)) && found != 0;
                }
                // The pause keeps the loop from spinning: with 20 ms each, at most about 100
                // rounds fit into the 2000 ms.
                if (!selected)
                    wxMilliSleep(20);
            }
            ports->Release();
            // The simulator was started, but no port could be selected in time or its window went
            // away.
            if (!selected)
                return S_FALSE;
            // Events have run since the call began, so the frame is looked up again instead of
            // using the reference passed in.
            AppMainFrame* now = mainFrame();
            EcuMediator* mediator = now ? now->mediator() : nullptr;
            if (!mediator)
                return E_POINTER;
            // The upload takes the place of the plain connect; only one of the two is requested.
            if (upload)
                mediator->uploadCurrentCalibration();
            else
                mediator->doConnect();
            return S_OK;
        },
        word, automation::OwnExceptions::Fail);
}

HRESULT ComApplication::SetSimulationProperty(const AVariant& options)
{
    const unsigned word = automation::readFileOptionsWord(options);
    return withFrame(
        nullptr,
        [&](AppMainFrame&) {
            const bool ethernet = automation::readBoolOption(options, L"ethernet", false);
            txcore::EcuSimPanel* panel = shownSimulator(ethernet);
            // No simulator window means nothing to set, and the call still succeeds, unlike
            // SimulateEcu, which fails in that case.
            if (!panel)
                return S_OK;
            const String channel = automation::readTextOption(options, L"channel");
            const String property = automation::readTextOption(options, L"prop");
            const korr::Variant value = automation::readValueOption(options, L"value");
            // A channel takes precedence over a property. With neither named, the call does
            // nothing beyond showing the window.
            if (!channel.empty())
                panel->setChannelValue(channel, value);
            else if (!property.empty())
                panel->state().setSimulationProperty(property, value);
            return S_OK;
        },
        word, automation::OwnExceptions::Fail);
}

HRESULT ComApplication::invokeMember(automation::MemberCall& call)
{
    const auto& args = call.args;
    AVariant& out = call.result;
    // Ids 1, 2, 17 and 23 stand for both a getter and a setter, and this tells the two apart; the
    // other cases do not look at it.
    const bool put = call.member->kind == automation::MemberKind::PropertyPut;
    std::int32_t flag = 0;
    std::uint32_t number = 0;
    String text;
    // The getter runs as the argument of this call, so `flag` is filled before the body reads it
    // through the captured reference. On failure `out` is left alone. withNumber and withText work
    // the same way.
    const auto withFlag = [&](HRESULT hr) {
        if (succeeded(hr))
            out = AVariant::ofI4(flag);
        return hr;
    };
    const auto withNumber = [&](HRESULT hr) {
        if (succeeded(hr)) {
            // Built by hand so that the client receives an unsigned number; a tab count of 3 goes
            // out as VT_UINT 3.
            out.vt = automation::VT_UINT;
            out.uintVal = number;
        }
        return hr;
    };
    const auto withText = [&](HRESULT hr) {
        if (succeeded(hr))
            out = AVariant::ofBstr(text);
        return hr;
    };
    const auto textAt = [&](std::size_t i) { return automation::textArgument(args.at(i)); };
    switch (call.member->id) {
    case 1:
        // lVal is read without a look at the variant's type, so the arguments must have been
        // converted to the member's declared types before this point.
        return put ? put_Visible(args.at(0).lVal) : withFlag(get_Visible(&flag));
    case 2:
        return put ? put_FullScreen(args.at(0).lVal) : withFlag(get_FullScreen(&flag));
    case 3: {
        const HRESULT hr = get_LastErrorString(&text);
        return withText(hr);
    }
    case 4: {
        ComFileOptions* made = nullptr;
        return automation::dispatchResult(CreateFileOptions(&made), made, out);
    }
    case 5: {
        ComScript* made = nullptr;
        return automation::dispatchResult(CreateScript(&made), made, out);
    }
    case 6: {
        ComPorts* made = nullptr;
        return automation::dispatchResult(CreatePortList(&made), made, out);
    }
    case 7:
    case 8:
    case 11:
    case 12: {
        // A local null pointer is enough, since notOffered hands back no object and the result is
        // not touched.
        ComDispatch* none = nullptr;
        return notOffered(&none);
    }
    case 9: {
        ComECU* made = nullptr;
        return automation::dispatchResult(get_Ecu(&made), made, out);
    }
    case 10: {
        ComPCLogging* made = nullptr;
        return automation::dispatchResult(get_PCLogging(&made), made, out);
    }
    case 13: {
        // The local outlives the call it feeds, so the pointer from get() can be used throughout
        // OpenCalibration. The other members with file options follow the same pattern.
        automation::FileOptionsArgument options(args.at(1));
        return OpenCalibration(textAt(0), options.get());
    }
    case 14: {
        automation::FileOptionsArgument options(args.at(0));
        return SaveCalibration(options.get());
    }
    case 15: {
        automation::FileOptionsArgument options(args.at(1));
        return SaveCalibrationAs(textAt(0), options.get());
    }
    case 16: {
        automation::FileOptionsArgument options(args.at(0));
        return CloseCalibration(options.get());
    }
    case 17:
        if (put)
            return put_CalibrationNotes(textAt(0));
        return withText(get_CalibrationNotes(&text));
    case 18:
        return InstallEcu(textAt(0));
    case 19:
        return ConnectEcu();
    case 20:
        return DisconnectEcu();
    case 21:
        return withFlag(get_IsEcuConnected(&flag));
    case 22:
        return withNumber(get_TabCountTotal(&number));
    case 23:
        // The same id reads or changes the rate, and both directions carry it as an unsigned
        // number.
        if (put)
            return put_CurrentBaudRate(args.at(0).uintVal);
        return withNumber(get_CurrentBaudRate(&number));
    case 24: {
        ComOptionsMap* made = nullptr;
        return automation::dispatchResult(CreateOptionsMap(&made), made, out);
    }
    case 25:
        return InvokeAction(textAt(0), args.at(1));
    case 26:
    case 27: {
        // Written to a file, the result is not touched.
        const bool toFile = !automation::readTextOption(args.at(0), L"outputFile").empty();
        // The two members differ only in the call made; both fill `text` and share the handling of
        // the result.
        const HRESULT hr = call.member->id == 26 ? GenerateHelpInfo(args.at(0), &text)
                                                 : EnumerateWindows(args.at(0), &text);
        return toFile ? hr : withText(hr);
    }
    case 28:
        return TakeScreenShot(args.at(0));
    case 29:
        // This member and the two property getters below receive the result variant itself, so
        // nothing is wrapped here.
        return CloseWindow(args.at(0), &out);
    case 30:
        return FocusWindow(args.at(0));
    case 31:
        return SetProperties(args.at(0), args.at(1));
    case 32:
        return GetProperties(args.at(0), &out);
    case 33:
        return SetProperty(args.at(0), textAt(1), args.at(2));
    case 34:
        return GetProperty(args.at(0), textAt(1), &out);
    case 35:
        return LoadLayout(textAt(0), args.at(1));
    case 36:
        return SaveLayout(textAt(0), args.at(1));
    case 37:
        return ShowTab(args.at(0));
    case 38:
        return CloseTab(args.at(0));
    case 39:
        return SimulateEcu(args.at(0));
    case 40:
        return SetSimulationProperty(args.at(0));
    case 41:
        return withFlag(get_HasActiveTransactions(&flag));
    case 42:
        return Click(args.at(0));
    case 43:
        return Keyboard(args.at(0));
    case 44:
        return ClearEcuStatus(args.at(0));
    case 45:
        return AppendEcuStatus(textAt(0), args.at(1));
    case 46:
        // A null text stays null here instead of becoming empty, which lets NewCalibration answer
        // the two with different codes.
        return NewCalibration(automation::nullableText(args.at(0)), args.at(1));
    case 47: {
        ComEcuObject* made = nullptr;
        const HRESULT hr = GetObject(automation::nullableText(args.at(0)),
                                     automation::nullableText(args.at(1)), args.at(2), &made);
        // Nothing of that name: a null object.
        if (succeeded(hr) && !made)
            out = AVariant::ofDispatch(nullptr);
        return automation::dispatchResult(hr, made, out);
    }
    default:
        // An id without a case above is refused and the result is left as it was.
        return E_NOTIMPL;
    }
}

int ComApplication::liveCount()
{
    // A snapshot of the count, which can change as soon as it is returned.
    return liveObjects.load();
}

} // namespace korr
