// Arbitrary text run as a script in a context with "def" and "vdf" (the
// EcuDefinition object) over the small test definition and its calibration,
// and "object" (the function scripts' handle) over its map, under a heap
// limit (the engine's heap and array buffers) and a watchdog that ends runs
// over a second. The same text then runs again after the
// definition and the handle were released, against the objects the first
// run left behind.
// Bad scripts raise script exceptions; the host must not crash, hang or
// exhaust memory.
#include "app/scripting/AppScript.h"
#include "app/scripting/AppScriptObject.h"
#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/EcuScript.h"
#include "app/scripting/IAppScriptHost.h"
#include "app/scripting/JSContext.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptedMetaObject.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/ScriptedMetaObjectScript.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/transactions/Ecu.h"
#include "fuzz/ScriptHostAllocator.h"
#include "fuzz/ScriptWatchdog.h"

#include <v8.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kHeapLimit = 96u << 20;
constexpr std::size_t kHeapCeiling = std::size_t(1) << 30;
constexpr std::size_t kArrayBufferBudget = 64u << 20;
constexpr auto kRunLimit = std::chrono::seconds(1);

// Near the heap limit: end the script and give the engine room to unwind;
// the limit returns to its first value once the heap shrank again. One
// built-in call (a join, a fill, a stringify) runs on to its end before the
// termination takes effect, so the room doubles each time, up to a ceiling.
// The frame the "app" object reaches: nothing happens, nothing is shown.
class QuietAppHost : public txcore::IAppScriptHost
{
public:
    void connectEcu() override {}
    void verifyCalibration() override {}
    void closeConnection() override {}
    korr::UndoHandler& commandHistory() override { return history; }

    korr::CommandHistory history;
};

// The members of "app" that show windows (boxes, notifications) or ask the
// GUI's theme: no GUI runs here, so the prelude takes them away.
constexpr const char* kPrelude =
    "['confirm', 'error', 'warning', 'information', 'informationNotification', "
    "'warningNotification', 'errorNotification', 'closeNotification', 'hasNotification', "
    "'isDarkTheme'].forEach(function (name) { delete app[name]; });";

std::size_t nearHeapLimit(void* data, std::size_t current, std::size_t)
{
    static_cast<v8::Isolate*>(data)->TerminateExecution();
    return std::max(current, std::min(current * 2, kHeapCeiling));
}

struct Engine
{
    std::unique_ptr<v8::ArrayBuffer::Allocator> allocator;
    v8::Isolate* isolate = nullptr;
    std::unique_ptr<ScriptWatchdog> watchdog;

    Engine()
    {
        initJavaScriptPlatform();
        allocator.reset(newBudgetArrayBufferAllocator(kArrayBufferBudget));
        v8::Isolate::CreateParams params;
        params.array_buffer_allocator = allocator.get();
        params.constraints.ConfigureDefaultsFromHeapSize(0, kHeapLimit);
        isolate = v8::Isolate::New(params);
        isolate->AddNearHeapLimitCallback(nearHeapLimit, isolate);
        isolate->AutomaticallyRestoreInitialHeapLimit(0.5);
        watchdog = std::make_unique<ScriptWatchdog>(isolate, kRunLimit);
    }
    ~Engine()
    {
        watchdog.reset();
        isolate->Dispose();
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

void run(jscript::Context& context, const std::string& source)
{
    Engine& e = engine();
    v8::Isolate* isolate = e.isolate;
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> local = jscript::localContext(context);
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::String> text;
    if (!v8::String::NewFromUtf8(isolate, source.data(), v8::NewStringType::kNormal,
                                 int(source.size()))
             .ToLocal(&text))
        return;
    e.watchdog->arm();
    v8::Local<v8::Script> script;
    if (v8::Script::Compile(local, text).ToLocal(&script))
        (void)script->Run(local);
    isolate->PerformMicrotaskCheckpoint();
    e.watchdog->disarm();
    // Also a termination asked for just as the run ended, which would
    // otherwise end the next run at its start.
    isolate->CancelTerminateExecution();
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::string source(reinterpret_cast<const char*>(data), size);
    Engine& e = engine();
    v8::Isolate::Scope isolateScope(e.isolate);
    auto ecu = std::make_unique<txcore::test::ScriptTestEcu>();
    auto handle = std::make_unique<txcore::ScriptedMetaObject>(ecu->vdf->mapAt(0));
    auto ecuObject = std::make_unique<vellora::Ecu>(nullptr);
    ecuObject->setDefinition(ecu->vdf.get());
    ecuObject->setCalibration(&ecu->cal);
    QuietAppHost appHost;
    auto app = std::make_unique<txcore::AppScript>(appHost);
    {
        jscript::Context context(e.isolate);
        JScriptContextScope entered(context);
        {
            v8::HandleScope handles(e.isolate);
            txcore::installEcuDefinition(context, ecu->vdf.get());
            txcore::installScriptedMetaObject(context, *handle);
            txcore::installEcuGlobal(context, ecuObject.get());
            txcore::installAppGlobal(context, app.get());
        }
        run(context, kPrelude);
        run(context, source);
        // The objects the script kept now outlive their definition, the
        // handle, the ECU object and the application's script object.
        handle.reset();
        app.reset();
        ecuObject->setCalibration(nullptr);
        ecuObject->setDefinition(nullptr);
        ecuObject.reset();
        ecu.reset();
        run(context, source);
    }
    static unsigned runs = 0;
    if (++runs % 64 == 0)
        e.isolate->LowMemoryNotification();
    return 0;
}
