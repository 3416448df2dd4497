#include "app/automation/server/ComApplication.h"

#include "app/automation/AutomationCall.h"
#include "app/automation/ComFileOptions.h"
#include "app/automation/ComOptionsMap.h"
#include "app/automation/ComScript.h"
#include "app/automation/server/ComPorts.h"
#include "app/frame/AppMainFrame.h"
#include "app/scripting/IScriptHost.h"
#include "app/settings/UserSettings.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "gui/windows/AppMessageBox.h"

namespace korr {
namespace {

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
    txcore::IScriptHost* host = frameScriptHost();
    return host ? host->scriptSession() : txcore::AsyncScriptSession();
}

// Hands `made` (one reference) to the caller as a dispatch result.
template <class T>
HRESULT asResult(HRESULT hr, T* made, automation::Variant& out)
{
    if (succeeded(hr) && made) {
        out = automation::Variant::ofDispatch(made);
        made->Release();
    }
    return hr;
}

} // namespace

ComApplication::ComApplication()
{
    liveObjects.fetch_add(1);
}

ComApplication::~ComApplication()
{
    liveObjects.fetch_sub(1);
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
    if (!text)
        return E_POINTER;
    *text = automation::lastErrorText();
    return S_OK;
}

HRESULT ComApplication::CreateFileOptions(ComFileOptions** options)
{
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
        ComPortSources sources;
        if (txcore::AppMainFrame* frame = txcore::AppMainFrame::instance()) {
            sources.helpGeneration = frame->helpGeneration();
            // The frame may go while the list lives: asked through it each time.
            sources.ethernet = [] {
                txcore::AppMainFrame* now = txcore::AppMainFrame::instance();
                vellora::ZEthernetBroadcastListener* listener =
                    now ? now->ethernetListener() : nullptr;
                return listener ? listener->beacons() : std::vector<vellora::ZEthernetBroadcast>();
            };
        }
        *ports = new ComPorts(UserSettings::instance(), std::move(sources));
        return S_OK;
    });
}

HRESULT ComApplication::invokeMember(automation::MemberCall& call)
{
    automation::Variant& out = call.result;
    switch (call.member->id) {
    case 3: {
        String text;
        const HRESULT hr = get_LastErrorString(&text);
        if (succeeded(hr))
            out = automation::Variant::ofBstr(std::move(text));
        return hr;
    }
    case 4: {
        ComFileOptions* made = nullptr;
        const HRESULT hr = CreateFileOptions(&made);
        return asResult(hr, made, out);
    }
    case 5: {
        ComScript* made = nullptr;
        const HRESULT hr = CreateScript(&made);
        return asResult(hr, made, out);
    }
    case 6: {
        ComPorts* made = nullptr;
        const HRESULT hr = CreatePortList(&made);
        return asResult(hr, made, out);
    }
    case 24: {
        ComOptionsMap* made = nullptr;
        const HRESULT hr = CreateOptionsMap(&made);
        return asResult(hr, made, out);
    }
    default:
        // The members that drive the frame and the ECU come later.
        return E_NOTIMPL;
    }
}

int ComApplication::liveCount()
{
    return liveObjects.load();
}

} // namespace korr
