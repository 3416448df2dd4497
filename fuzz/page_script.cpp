// Arbitrary text as the script of a real work page: the page's own script
// runner compiles and runs it on the program's isolate, with "window" (the
// page) and "def"/"vdf" (the small test definition), and "view" set to one
// of the page's views. The page holds a few test views in docked windows,
// two of them with script ids, so that the script reaches the Window and
// View objects through their lookups, named properties, view properties,
// listeners and refresh callback. The same text then runs once more after
// the views and the page have gone, against the objects the first run left
// behind.
//
// Each run is bounded: a watchdog ends a run over a second, a near-limit
// callback ends one whose heap grows past the engine's limit, and a prelude
// caps what the program's array-buffer allocator would be asked for (it has
// no budget of its own) and bounds `sleep`, which serves the GUI until its
// time is up. Bad scripts raise script exceptions; the host must not crash,
// hang or exhaust memory.
//
// Windows need a display: without one the target runs nothing.
#include "app/docking/model/DockedWindow.h"
#include "app/scripting/AsyncScript.h"
#include "app/scripting/IScriptHost.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/ViewScript.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "app/workspace/WorkPage.h"
#include "app/workspace/script/WorkPageScript.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "fuzz/DockLayoutContainers.h"
#include "fuzz/ScriptWatchdog.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/graphics/Icon.h"

#include <v8.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/frame.h>

namespace {

using korr::String;

constexpr const char* kHeapFlags = "--max-old-space-size=96 --max-semi-space-size=4";
constexpr std::size_t kHeapCeiling = std::size_t(1) << 30;
constexpr auto kRunLimit = std::chrono::seconds(1);
// Event passes for one run at most: a run that is still not over has been
// ended by the watchdog long before.
constexpr int kMaxPasses = 1 << 20;

// Runs before every input, in the same text (the page's runner has a context
// of its own for each text). The program's array-buffer allocator takes any
// size from the system, so the constructors that would ask it for more than
// the cap throw as a failed allocation does; `sleep` waits at most 50 ms a
// call (the watchdog cannot end a script inside a sleep).
constexpr const char* kPrelude = R"JS((function () {
  var cap = 16 << 20;
  var g = globalThis;
  // Once per context: the second run of a text finds it in place.
  if (Object.getOwnPropertyDescriptor(g, 'ArrayBuffer').configurable === false) return;
  function bytes(n) { n = Number(n); return n === n ? n : 0; }
  function guard(name, size) {
    var C = g[name];
    if (typeof C !== 'function') return;
    var P = new Proxy(C, { construct: function (t, a, n) {
      if (size(a) > cap) throw new RangeError('Array buffer allocation failed');
      return Reflect.construct(t, a, n);
    } });
    Object.defineProperty(C.prototype, 'constructor', { value: P, writable: false, configurable: false });
    Object.defineProperty(g, name, { value: P, writable: false, configurable: false });
  }
  function buffer(a) {
    var o = a[1], m = o !== null && typeof o === 'object' ? bytes(o.maxByteLength) : 0;
    return Math.max(bytes(a[0]), m);
  }
  guard('ArrayBuffer', buffer);
  guard('SharedArrayBuffer', buffer);
  ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array',
   'Uint32Array', 'Float32Array', 'Float64Array', 'BigInt64Array', 'BigUint64Array'].forEach(function (name) {
    var w = g[name] ? g[name].BYTES_PER_ELEMENT : 1;
    guard(name, function (a) {
      var x = a[0];
      if (x !== null && typeof x === 'object')
        return ArrayBuffer.isView(x) || !('length' in x) ? 0 : bytes(x.length) * w;
      return bytes(x) * w;
    });
  });
  delete g.WebAssembly;
  var rest = g.sleep;
  if (typeof rest === 'function')
    g.sleep = function (ms) { return rest(Math.max(0, Math.min(bytes(ms), 50))); };
})();
)JS";

// Near the heap limit: end the script and give the engine room to unwind;
// the limit returns to its first value once the heap shrank again.
std::size_t nearHeapLimit(void* data, std::size_t current, std::size_t)
{
    static_cast<v8::Isolate*>(data)->TerminateExecution();
    return std::max(current, std::min(current * 2, kHeapCeiling));
}

// The program as the page's scripts see it: a session over the test
// definition, and nothing that traces, acts or opens.
class SessionHost : public txcore::IScriptHost
{
public:
    SessionHost(korr::ISettings& settings, vellora::Vdf* vdf) : settings_(settings), vdf_(vdf) {}
    void trace(const String&, int, bool) override {}
    wxWindow* topWindow() override { return nullptr; }
    korr::gui::wx::Action* findAction(const String&) override { return nullptr; }
    bool runUserWizard(const String&) override { return false; }
    korr::ISettings* settings() override { return &settings_; }
    std::vector<String> contextTexts() override { return {}; }
    txcore::AsyncScriptSession scriptSession() override { return {true, vdf_}; }

private:
    korr::ISettings& settings_;
    vellora::Vdf* vdf_;
};

struct Engine
{
    std::unique_ptr<ScriptWatchdog> watchdog;
    korr::MemorySettings settings;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    std::unique_ptr<txcore::test::ScriptTestEcu> ecu;
    std::optional<SessionHost> session;

    Engine()
    {
        v8::V8::SetFlagsFromString(kHeapFlags);
        initJavaScriptPlatform();
        v8::Isolate* isolate = mainJavaScriptIsolate()->isolate();
        isolate->AddNearHeapLimitCallback(nearHeapLimit, isolate);
        isolate->AutomaticallyRestoreInitialHeapLimit(0.5);
        watchdog = std::make_unique<ScriptWatchdog>(isolate, kRunLimit);
        settingsAccessor.emplace([this] { return static_cast<korr::ISettings*>(&settings); });
        ecu = std::make_unique<txcore::test::ScriptTestEcu>();
        session.emplace(settings, ecu->vdf.get());
    }
    ~Engine()
    {
        session.reset();
        ecu.reset();
        settingsAccessor.reset();
        watchdog.reset();
        shutdownJavaScriptPlatform();
    }
};

std::unique_ptr<Engine>& engineSlot()
{
    static std::unique_ptr<Engine> slot;
    return slot;
}

Engine& engine()
{
    std::unique_ptr<Engine>& slot = engineSlot();
    if (!slot) {
        slot = std::make_unique<Engine>();
        // Before the leak check at exit, which would otherwise see the
        // engine's heap as lost.
        std::atexit([] { engineSlot().reset(); });
    }
    return *slot;
}

void serveEvents()
{
    korr::MainThreadQueue::instance().emitQueuedSignals();
    wxTheApp->ProcessPendingEvents();
}

// The page with its views: two with script ids, one with a title only.
struct Page
{
    explicit Page(wxWindow* parent) : services(txcore::testing::hostServices(host))
    {
        page = new txcore::WorkPage(parent, services, txcore::workPageScripts(&*engine().session));
        page->SetSize(wxSize(640, 480));
        const auto add = [&](const char* title, const char* id) {
            auto* view = new txcore::testing::TestView(page);
            view->setTitle(String(title));
            auto* docked = new txcore::DockedWindow(view, String(title), korr::gui::wx::Icon());
            const txcore::DockComponentPtr keep(docked);
            page->addWindow(docked, 200, 120);
            // Named once docked: the docked window's tab keeps the id.
            if (*id)
                view->setScriptId(id);
            return view;
        };
        boost = add("Boost", "boost");
        add("Fuel Map", "fuelGrid");
        add("Lambda", "");
    }

    // The page goes before the host it reports to.
    ~Page() { page->Destroy(); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    txcore::testing::FakeHost host;
    txcore::ViewServices services;
    txcore::WorkPage* page = nullptr;
    txcore::testing::TestView* boost = nullptr;
};

// Serves events until the script's deferred run is over, under the
// watchdog.
void awaitRun(txcore::AsyncScript& script)
{
    Engine& e = engine();
    const korr::GuardedPtr<txcore::AsyncScript> alive(&script);
    bool finished = false;
    const korr::SignalConnectionTemporary connection = script.finished.connect(
        [&](txcore::AsyncScript::ErrorCode, const korr::Variant&) { finished = true; });
    e.watchdog->arm();
    for (int pass = 0; pass < kMaxPasses && !finished && alive.get(); ++pass)
        serveEvents();
    e.watchdog->disarm();
    fuzzcontainers::require(finished || !alive.get());
    if (alive.get())
        connection.disconnect();
    mainJavaScriptIsolate()->isolate()->CancelTerminateExecution();
}

// Sets the text as the page's script (its runner starts it), gives the
// runner's context "view" and waits for the run. Then the page keeps its
// content aside (its views are destroyed) and the same script runs again in
// the same context, where what the first run kept names views that are gone.
void runOnPage(txcore::WorkPage& page, txcore::AppView* view, const String& text)
{
    page.setScript(text);
    auto* runner = dynamic_cast<txcore::WorkPageScript*>(page.scriptRunner());
    fuzzcontainers::require(runner != nullptr);
    txcore::AsyncScript* script = runner->current();
    if (!script)
        return;
    const korr::GuardedPtr<txcore::AsyncScript> alive(script);
    {
        JScriptContext& context = script->context();
        JScriptContextScope entered(context);
        v8::HandleScope handles(context.isolate());
        txcore::installViewGlobal(context, "view", view);
    }
    awaitRun(*script);
    if (!alive.get())
        return;
    page.unload();
    serveEvents();
    if (!alive.get())
        return;
    script->start();
    awaitRun(*script);
}

} // namespace

// The engine keeps the bookkeeping of its heap pages in memory the leak
// check does not scan (the pages themselves); the engine's disposal at exit
// frees it, but the fuzzer's check after each input would call it lost.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:v8::internal::MemoryChunk::MemoryChunk\n"
           "leak:v8::internal::MemoryChunk::AllocateSlotSet\n"
           "leak:v8::internal::MemoryChunk::AllocateTypedSlotSet\n"
           "leak:v8::internal::Page::AllocateFreeListCategories\n"
           "leak:v8::internal::Heap::GenerationalBarrierSlow\n"
           "leak:v8::internal::CodeObjectRegistry::RegisterNewlyAllocatedCodeObject\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzcontainers::prepareApplication();
    fuzzwx::initialiseGuiLibrary();
    if (!fuzzcontainers::available())
        std::fprintf(stderr, "page_script: no display, so no work page: nothing runs\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024 || !fuzzcontainers::available())
        return 0;
    const String text =
        String(kPrelude) + String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    engine();
    {
        const fuzzcontainers::InputWindows windows;
        Page page(fuzzcontainers::frame());
        runOnPage(*page.page, page.boost, text);
    }
    txcore::takeQueuedScriptErrors();
    static unsigned runs = 0;
    if (++runs % 64 == 0)
        mainJavaScriptIsolate()->isolate()->LowMemoryNotification();
    return 0;
}
