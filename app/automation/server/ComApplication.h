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
// nothing. The other members answer E_NOTIMPL for now.
//
// Main thread (the server's apartment).
#include "app/automation/ComDispatchObject.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <atomic>

namespace korr {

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

    // Objects alive now (tests and diagnostics).
    static int liveCount();

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
};

} // namespace korr
