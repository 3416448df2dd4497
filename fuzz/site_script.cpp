// Arbitrary text as a function tool's site script: compiled once in a
// SiteScript context on the program's isolate with "object" over the small
// test definition's map and "vdf"/"ecu" (its definition), then run for each
// site of a 3 x 4 grid the way the function tool runs it: the site's
// globals set, `result` deleted, the run, then what it left in `result`,
// `state` and `completed` read back. Each run is bounded by the script time
// limit (one second, the program's own watchdog) and by a near-limit
// callback that ends a run whose heap grows past the engine's limit; a
// prelude caps what the program's array-buffer allocator would be asked for
// (it has no budget of its own). Bad scripts raise script exceptions, which
// end the grid as they end the tool's run; the host must not crash, hang or
// exhaust memory.
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/ScriptTimeLimit.h"
#include "app/scripting/ScriptedMetaObject.h"
#include "app/scripting/SiteScript.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"

#include <v8.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using korr::String;

constexpr const char* kHeapFlags = "--max-old-space-size=96 --max-semi-space-size=4";
constexpr std::size_t kHeapCeiling = std::size_t(1) << 30;
constexpr int kColumns = 3;
constexpr int kRows = 4;

// Before the text, in the same script: array buffers above the cap fail as
// a failed allocation does.
constexpr const char* kPrelude = R"JS((function () {
  var cap = 16 << 20;
  var g = globalThis;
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
})();
)JS";

std::size_t nearHeapLimit(void* data, std::size_t current, std::size_t)
{
    static_cast<v8::Isolate*>(data)->TerminateExecution();
    return std::max(current, std::min(current * 2, kHeapCeiling));
}

struct Engine
{
    Engine()
    {
        v8::V8::SetFlagsFromString(kHeapFlags);
        initJavaScriptPlatform();
        v8::Isolate* isolate = mainJavaScriptIsolate()->isolate();
        isolate->AddNearHeapLimitCallback(nearHeapLimit, isolate);
        isolate->AutomaticallyRestoreInitialHeapLimit(0.5);
        txcore::ScriptTimeLimit::setLimit(std::chrono::seconds(1));
    }
    ~Engine() { shutdownJavaScriptPlatform(); }
};

std::unique_ptr<Engine>& engineSlot()
{
    static std::unique_ptr<Engine> slot;
    return slot;
}

void engine()
{
    std::unique_ptr<Engine>& slot = engineSlot();
    if (!slot) {
        slot = std::make_unique<Engine>();
        std::atexit([] { engineSlot().reset(); });
    }
}

// The tool's loop over the grid; false at the first error.
bool runSites(txcore::SiteScript& site)
{
    site.setNumber("xcount", kColumns);
    site.setNumber("ycount", kRows);
    site.setNumber("minvalue", 0);
    site.setNumber("maxvalue", 255);
    site.setNumber("range", 255);
    site.setBoolean("completed", false);
    for (int x = 0; x < kColumns; ++x) {
        site.setNumber("x", x);
        for (int y = 0; y < kRows; ++y) {
            site.setNumber("y", y);
            site.setNumber("v", 10 * (x + y));
            site.setNumber("state", 3);
            site.remove("result");
            if (!site.run())
                return false;
            std::optional<vellora::Var> value;
            if (!site.newValue(value))
                return false;
            if (!value)
                break;
            value->toDouble();
            std::optional<double> state;
            bool completed = false;
            if (!site.number("state", state) || !site.boolean("completed", completed))
                return false;
            if (completed)
                return true;
        }
    }
    return true;
}

} // namespace

// The engine's bookkeeping of its heap pages, freed at its disposal at exit.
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
    engine();
    auto ecu = std::make_unique<txcore::test::ScriptTestEcu>();
    {
        txcore::ScriptedMetaObject handle(ecu->vdf->mapAt(0));
        txcore::SiteScript site;
        site.installObject(handle);
        site.installDefinition(ecu->vdf.get());
        const String text =
            String(kPrelude) +
            String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
        if (site.compile(text) && site.isCompiled())
            runSites(site);
    }
    ecu.reset();
    txcore::takeQueuedScriptErrors();
    static unsigned runs = 0;
    if (++runs % 64 == 0)
        mainJavaScriptIsolate()->isolate()->LowMemoryNotification();
    return 0;
}
