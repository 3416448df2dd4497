#pragma once
// The automation object of the program (coclass Application, interface
// ITXv4Application): created with new, reference counted, and guarded, so
// that the class factory's weak reference learns of its death. It answers
// for IUnknown, IDispatch and ITXv4Application, late-bound through the type
// catalogue by name in any case.
//
// The one last error text (korr::lastMessage, which boxes suppressed by an
// automation scope fill) is what clients read as LastErrorString, and what
// describes a member that failed through Invoke (errorDescription).
// LastErrorString opens no automation scope, so reading it keeps the text.
//
// It hands out new objects: file options (word 6), option maps, port lists
// and scripts.
// A script runs in a context of the main frame's script host with the
// globals of the frame's session as they are at each compile ("app", "ecu",
// "vdf", "def"); without a main frame it has no host and only "app", on
// nothing.
//
// The members that drive the program find the main frame, its mediator and
// the mediator's ECU anew at each call; without a frame they answer
// E_POINTER. It keeps one ECU object and one PC logging object, made when
// first asked for, and one wrapper per ECU object of the definition
// (GetObject), until another definition is loaded. Session, Tabs,
// LogPlayback and Telemetry are not offered (E_NOTIMPL).
//
// Calibrations: open, save, save under a name (over an existing file only
// as the file options allow), close (with the save prompt only when the
// options ask for it; else unsaved changes are dropped), a new one for an
// identity (JSON) of an installed unit, its notes. Tabs are designated by a
// null value (the current tab), a number (the index) or a text (a view's
// script id first, then a title); ShowTab and CloseTab answer S_FALSE when
// none matches. Status messages take a "severity" (1 error, 2 warning, 4
// information, else plain) and show the status window unless "show" is
// false.
//
// Windows: the window tree and help catalogue as JSON, screenshots (a
// window, with the shadow of a top-level one recovered over a white and a
// black matte, or the open menu), closing and focusing windows, a view's
// properties one by one or all at once as JSON, and the state of single
// controls (grids, combo boxes, text fields, check boxes, spin boxes, tab
// controls, the preferences' pages, the unit picker, the knob).
//
// InvokeAction runs a frame command ("toggle" sets a checkable one's state);
// Click and Keyboard simulate input on a window named by the options (a
// plain click on one of the program's buttons is delivered as its click,
// everything else goes through the system's input); each may be "deferred"
// to after the call, and does nothing when its window went meanwhile.
//
// The last Release on the main thread ends the program's main loop (once
// the events pending then have run): a process started for a client ends
// when its last client lets go.
//
// Main thread (the server's apartment).
#include "app/automation/ComDispatchObject.h"
#include "app/automation/ComInterfaces.h"
#include "app/scripting/AutomationVariant.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <atomic>
#include <unordered_map>

namespace vellora {
class MetaObject;
class Vdf;
} // namespace vellora

namespace korr {

class ComECU;
class ComEcuObject;
class ComPCLogging;
class ComFileOptions;
class ComOptionsMap;
class ComPorts;
class ComScript;

class IComApplication : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4Application;

protected:
    ~IComApplication() = default;
};

class ComApplication final : public ComDispatchObject<IComApplication>, public GuardedObject
{
public:
    // One reference, the creator's.
    ComApplication();
    ~ComApplication() override;

    HRESULT QueryInterface(const Guid& iid, void** result) override;
    // The last reference on the main thread also ends the main loop.
    std::uint32_t Release() override;

    // The last error text.
    String errorDescription() override;

    // E_POINTER for a null pointer.
    HRESULT get_LastErrorString(String* text);
    // Each a new object with one reference for the caller; E_INVALIDARG for
    // a null pointer.
    HRESULT CreateFileOptions(ComFileOptions** options);
    HRESULT CreateScript(ComScript** script);
    HRESULT CreateOptionsMap(ComOptionsMap** map);
    // A new, empty port list over the user settings (Refresh fills it), with
    // the main frame's Ethernet discovery when there is a frame.
    HRESULT CreatePortList(ComPorts** ports);

    HRESULT get_Visible(std::int32_t* visible);
    HRESULT put_Visible(std::int32_t visible);
    HRESULT get_FullScreen(std::int32_t* on);
    HRESULT put_FullScreen(std::int32_t on);
    // The one ECU and PC logging objects, with a reference for the caller.
    HRESULT get_Ecu(ComECU** ecu);
    HRESULT get_PCLogging(ComPCLogging** logging);
    // Session, Tabs, LogPlayback, Telemetry: null stored, E_NOTIMPL.
    HRESULT notOffered(ComDispatch** object);

    HRESULT OpenCalibration(const String& path, ITXv4FileOptions* options);
    HRESULT SaveCalibration(ITXv4FileOptions* options);
    HRESULT SaveCalibrationAs(const String& path, ITXv4FileOptions* options);
    HRESULT CloseCalibration(ITXv4FileOptions* options);
    HRESULT get_CalibrationNotes(String* notes);
    HRESULT put_CalibrationNotes(const String& notes);
    // `identity` may not be null (E_POINTER).
    HRESULT NewCalibration(const String* identity, const automation::Variant& options);
    HRESULT InstallEcu(const String& path);

    HRESULT ConnectEcu();
    HRESULT DisconnectEcu();
    HRESULT get_IsEcuConnected(std::int32_t* connected);
    HRESULT get_HasActiveTransactions(std::int32_t* active);
    HRESULT get_CurrentBaudRate(std::uint32_t* rate);
    HRESULT put_CurrentBaudRate(std::uint32_t rate);
    HRESULT ClearEcuStatus(const automation::Variant& options);
    HRESULT AppendEcuStatus(const String& text, const automation::Variant& options);
    // `type` and `name` may not be null (E_INVALIDARG).
    HRESULT GetObject(const String* type, const String* name, const automation::Variant& options,
                      ComEcuObject** object);

    HRESULT get_TabCountTotal(std::uint32_t* count);
    HRESULT ShowTab(const automation::Variant& tab);
    HRESULT CloseTab(const automation::Variant& tab);
    HRESULT LoadLayout(const String& path, const automation::Variant& options);
    HRESULT SaveLayout(const String& path, const automation::Variant& options);

    // A command of the frame's action table by its id; E_INVALIDARG for none.
    HRESULT InvokeAction(const String& actionId, const automation::Variant& options);
    // Input on the target window ("id", "label" or "name"; none by default:
    // E_INVALIDARG). A key text that does not parse is E_INVALIDARG with
    // nothing sent.
    HRESULT Click(const automation::Variant& options);
    HRESULT Keyboard(const automation::Variant& options);
    // The built-in simulator: shown, given a unit, run, and connected to
    // when asked; S_FALSE when its port did not appear within 2 s.
    HRESULT SimulateEcu(const automation::Variant& options);
    HRESULT SetSimulationProperty(const automation::Variant& options);

    // Windows, screenshots and view properties. The target window is chosen
    // by "lastCreatedView", then "id", "label" or "name" (automationTarget);
    // FocusWindow, SetProperty and TakeScreenShot default to the main frame,
    // the others to none (E_INVALIDARG).
    // The window tree or the help catalogue as JSON, into "outputFile" or
    // `result` (E_INVALIDARG with neither).
    HRESULT EnumerateWindows(const automation::Variant& options, String* result);
    HRESULT GenerateHelpInfo(const automation::Variant& options, String* result);
    // A window (or, with "menu", the open menu) captured from the screen,
    // put on the clipboard or saved to "outputFile" (S_FALSE when the file
    // could not be written).
    HRESULT TakeScreenShot(const automation::Variant& options);
    // `closed` (may be null) tells whether a rule closed the window.
    HRESULT CloseWindow(const automation::Variant& options, automation::Variant* closed);
    HRESULT FocusWindow(const automation::Variant& options);
    HRESULT GetProperty(const automation::Variant& options, const String& name,
                        automation::Variant* result);
    HRESULT SetProperty(const automation::Variant& options, const String& name,
                        const automation::Variant& value);
    HRESULT GetProperties(const automation::Variant& options, automation::Variant* result);
    HRESULT SetProperties(const automation::Variant& options, const automation::Variant& props);

    // Objects alive now (tests and diagnostics).
    static int liveCount();

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
    // Empties the wrapper cache, letting its references go.
    void clearCache();

    ComPCLogging* pcLogging_ = nullptr;
    ComECU* ecu_ = nullptr;
    GuardedPtr<vellora::Vdf> cacheDefinition_;
    std::unordered_map<vellora::MetaObject*, ComEcuObject*> cache_;
};

} // namespace korr
