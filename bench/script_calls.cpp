// The cost of script calls into the application and of the engine host,
// each beside its baseline in the same run:
// - BM_BoundMemberInScriptLoop: a script loop calling an ECU item's bound
//   member (getAxisPosition through the binding's checks, cast and
//   conversions), beside BM_BareCallbackInScriptLoop (the same loop calling
//   a bare FunctionTemplate callback that reads its argument and returns a
//   number as a plain callback does; aim: at most 2x), also printed against
//   BM_BareCallbackLikeTheBindingInScriptLoop (a bare callback making the
//   binding's own engine calls for the argument and the result), and
//   BM_PlainVirtualCall (a C++ virtual call the compiler cannot resolve;
//   aim: at most 100x); times per call;
// - BM_ArrayRoundTrip_Host: a 100,000-number array to a korr::Variant and
//   back through the host's conversions, beside BM_ArrayRoundTrip_Hand (a
//   hand loop over the same engine calls; aim: at most 2x);
// - start-up (platform, isolate and first context, each measured in a fresh
//   child process, since the engine starts once per process, best of ten,
//   host and bare in turns) beside bare V8 (aim: at most 1.2x), and a new
//   script context beside v8::Context::New (aim: at most 1.5x);
// - BM_EcuMemberInScriptLoop: ecu.isAnyWritePending() called 1,000,000
//   times from a script loop, results summed, beside
//   BM_PlainFunctionInScriptLoop (the same loop calling a plain script
//   function of like work in the same context; aim: at most 5x), and
//   beside BM_BareFlagCallbackInScriptLoop (the same loop calling a bare
//   callback of no arguments returning a boolean: the engine's own cost of
//   any application callback, the floor under the member).
#include "RatioReporter.h"

#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/EcuScript.h"
#include "app/scripting/JSContext.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"
#include "ecu/transactions/Ecu.h"

#include <benchmark/benchmark.h>
#include <libplatform/libplatform.h>
#include <v8.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCallsPerRun = 100000;

// One context with the test definition as "def", entered for the run.
struct ScriptBench
{
    v8::Isolate* isolate = mainJavaScriptIsolate()->isolate();
    txcore::test::ScriptTestEcu ecu;
    std::unique_ptr<jscript::Context> context = std::make_unique<jscript::Context>(isolate);
    std::unique_ptr<JScriptContextScope> entered = std::make_unique<JScriptContextScope>(*context);
    v8::HandleScope handles{isolate};

    ScriptBench() { txcore::installEcuDefinition(*context, ecu.vdf.get()); }
    ~ScriptBench()
    {
        entered.reset();
        context.reset();
    }
    v8::Local<v8::Context> local() const { return jscript::localContext(*context); }
    v8::Local<v8::Script> compile(const std::string& source) const
    {
        return v8::Script::Compile(
                   local(), v8::String::NewFromUtf8(isolate, source.c_str()).ToLocalChecked())
            .ToLocalChecked();
    }
    v8::Local<v8::Value> run(v8::Local<v8::Script> script) const
    {
        return script->Run(local()).ToLocalChecked();
    }
};

std::string callLoop(const char* call)
{
    return "(function () { var s = 0; for (var i = 0; i < " + std::to_string(kCallsPerRun) +
           "; ++i) s += " + call + "; return s; })()";
}

void BM_BoundMemberInScriptLoop(benchmark::State& state)
{
    ScriptBench bench;
    bench.run(bench.compile("var ch = def.channels.at(0);"));
    v8::Local<v8::Script> loop = bench.compile(callLoop("ch.getAxisPosition(0)"));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.run(loop));
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_BoundMemberInScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kEcuCalls = 1000000;

std::string ecuLoop(const char* call)
{
    return "(function () { var s = 0; for (var i = 0; i < " + std::to_string(kEcuCalls) +
           "; ++i) s += " + call + "; return s; })()";
}

void BM_EcuMemberInScriptLoop(benchmark::State& state)
{
    ScriptBench bench;
    vellora::Ecu ecu(nullptr);
    txcore::installEcuGlobal(*bench.context, &ecu);
    v8::Local<v8::Script> loop = bench.compile(ecuLoop("ecu.isAnyWritePending()"));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.run(loop));
    state.SetItemsProcessed(state.iterations() * kEcuCalls);
}
BENCHMARK(BM_EcuMemberInScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same answer from a plain script function: whether a protocol layer
// exists and its write cache is busy.
void BM_PlainFunctionInScriptLoop(benchmark::State& state)
{
    ScriptBench bench;
    bench.run(bench.compile("var comms = {protocol: null, idle: true};"
                            "function isAnyWritePending() {"
                            "  return comms.protocol !== null && !comms.idle; }"));
    v8::Local<v8::Script> loop = bench.compile(ecuLoop("isAnyWritePending()"));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.run(loop));
    state.SetItemsProcessed(state.iterations() * kEcuCalls);
}
BENCHMARK(BM_PlainFunctionInScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the ECU member: the same loop calling a bare callback of
// no arguments that returns a boolean, on a plain object named "ecu". What
// the engine spends entering and leaving any application callback, which a
// plain script function, inlined into the loop, never pays.
bool g_pending = false; // read at run time, as the member's answer is

void bareFlagCallback(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    info.GetReturnValue().Set(g_pending);
}

void BM_BareFlagCallbackInScriptLoop(benchmark::State& state)
{
    ScriptBench bench;
    v8::Local<v8::Object> holder = v8::Object::New(bench.isolate);
    holder
        ->Set(bench.local(), v8::String::NewFromUtf8Literal(bench.isolate, "isAnyWritePending"),
              v8::FunctionTemplate::New(bench.isolate, bareFlagCallback)
                  ->GetFunction(bench.local())
                  .ToLocalChecked())
        .Check();
    bench.local()
        ->Global()
        ->Set(bench.local(), v8::String::NewFromUtf8Literal(bench.isolate, "ecu"), holder)
        .Check();
    v8::Local<v8::Script> loop = bench.compile(ecuLoop("ecu.isAnyWritePending()"));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.run(loop));
    state.SetItemsProcessed(state.iterations() * kEcuCalls);
}
BENCHMARK(BM_BareFlagCallbackInScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the bound member does at the engine's side, the way a plain callback
// does it: argument 0 through the engine's int32 conversion, a double back.
double g_position = 0.0; // read at run time, as the member's result is

void bareCallback(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    std::int32_t axis = 0;
    if (!info[0]->Int32Value(isolate->GetCurrentContext()).To(&axis))
        return;
    info.GetReturnValue().Set(axis < 0 ? 0.0 : g_position);
}

// The same with the engine calls the binding makes: an int32 argument read
// without the conversion, and a whole-number result set as an integer,
// which needs no heap number.
void bareCallbackLikeTheBinding(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    v8::Local<v8::Value> argument = info[0];
    std::int32_t axis = 0;
    if (argument->IsInt32())
        axis = argument.As<v8::Int32>()->Value();
    else if (!argument->Int32Value(info.GetIsolate()->GetCurrentContext()).To(&axis))
        return;
    const double position = axis < 0 ? 0.0 : g_position;
    if (position >= -2147483648.0 && position <= 2147483647.0) {
        const auto whole = static_cast<std::int32_t>(position);
        if (whole == position && (whole != 0 || !std::signbit(position))) {
            info.GetReturnValue().Set(whole);
            return;
        }
    }
    info.GetReturnValue().Set(position);
}

void runBareLoop(benchmark::State& state, v8::FunctionCallback callback)
{
    ScriptBench bench;
    v8::Local<v8::Object> holder = v8::Object::New(bench.isolate);
    holder
        ->Set(bench.local(), v8::String::NewFromUtf8Literal(bench.isolate, "getAxisPosition"),
              v8::FunctionTemplate::New(bench.isolate, callback)
                  ->GetFunction(bench.local())
                  .ToLocalChecked())
        .Check();
    bench.local()
        ->Global()
        ->Set(bench.local(), v8::String::NewFromUtf8Literal(bench.isolate, "ch"), holder)
        .Check();
    v8::Local<v8::Script> loop = bench.compile(callLoop("ch.getAxisPosition(0)"));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.run(loop));
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

void BM_BareCallbackInScriptLoop(benchmark::State& state)
{
    runBareLoop(state, bareCallback);
}
BENCHMARK(BM_BareCallbackInScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCallbackLikeTheBindingInScriptLoop(benchmark::State& state)
{
    runBareLoop(state, bareCallbackLikeTheBinding);
}
BENCHMARK(BM_BareCallbackLikeTheBindingInScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// A virtual call the compiler cannot resolve: two implementations, out of
// line, the object chosen at run time.
struct Positioned
{
    virtual ~Positioned() = default;
    virtual double axisPosition(int index) const = 0;
};
struct Scalar final : Positioned
{
    [[gnu::noinline]] double axisPosition(int) const override { return g_position; }
};
struct Axis final : Positioned
{
    [[gnu::noinline]] double axisPosition(int index) const override { return index; }
};
volatile bool g_useAxis = false;

void BM_PlainVirtualCall(benchmark::State& state)
{
    std::unique_ptr<Positioned> object;
    if (g_useAxis)
        object = std::make_unique<Axis>();
    else
        object = std::make_unique<Scalar>();
    Positioned* volatile through = object.get();
    for (auto _ : state) {
        double s = 0;
        for (int i = 0; i < kCallsPerRun; ++i)
            s += through->axisPosition(0);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_PlainVirtualCall)->Unit(benchmark::kMillisecond)->UseRealTime();

using Clock = std::chrono::steady_clock;

// Each start-up is timed until its first context exists; taking the context
// down again is not part of it (the bare one leaves its context alone too).
double startHost()
{
    const auto start = Clock::now();
    initJavaScriptPlatform();
    auto context = std::make_unique<jscript::Context>(mainJavaScriptIsolate()->isolate());
    benchmark::DoNotOptimize(context.get());
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    context.reset();
    return took;
}

double startBare()
{
    const auto start = Clock::now();
    std::unique_ptr<v8::Platform> platform = v8::platform::NewDefaultPlatform();
    v8::V8::InitializePlatform(platform.get());
    v8::V8::Initialize();
    std::unique_ptr<v8::ArrayBuffer::Allocator> allocator(
        v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator.get();
    v8::Isolate* isolate = v8::Isolate::New(params);
    {
        v8::Isolate::Scope scope(isolate);
        v8::HandleScope handles(isolate);
        v8::Local<v8::Context> context = v8::Context::New(isolate);
        benchmark::DoNotOptimize(*context);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One start-up in a child process of its own; -1 when it failed.
double startUpInChild(double (*startUp)())
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        double took = startUp();
        ssize_t written = write(fds[1], &took, sizeof took);
        _exit(written == sizeof took ? 0 : 1);
    }
    close(fds[1]);
    double took = -1;
    if (read(fds[0], &took, sizeof took) != sizeof took)
        took = -1;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return took;
}

// The best of ten start-ups of each kind, taken in turns so that the load
// of the machine weighs on both alike.
void bestStartUps(double& host, double& bare)
{
    host = bare = 1e9;
    for (int k = 0; k < 10; ++k) {
        const double tookHost = startUpInChild(startHost);
        const double tookBare = startUpInChild(startBare);
        if (tookHost > 0 && tookHost < host)
            host = tookHost;
        if (tookBare > 0 && tookBare < bare)
            bare = tookBare;
    }
}

void BM_NewContext_Host(benchmark::State& state)
{
    v8::Isolate* isolate = mainJavaScriptIsolate()->isolate();
    for (auto _ : state) {
        jscript::Context context(isolate);
        benchmark::DoNotOptimize(&context);
    }
}

void BM_NewContext_Bare(benchmark::State& state)
{
    v8::Isolate* isolate = mainJavaScriptIsolate()->isolate();
    v8::Isolate::Scope scope(isolate);
    for (auto _ : state) {
        v8::HandleScope handles(isolate);
        v8::Local<v8::Context> context = v8::Context::New(isolate);
        benchmark::DoNotOptimize(*context);
    }
}

// A 100,000-number array to a Variant list and back, through the host's
// conversions and by a hand loop over the same engine calls.
struct ArrayFixture
{
    v8::Isolate* isolate = mainJavaScriptIsolate()->isolate();
    jscript::Context context{isolate};
    v8::Isolate::Scope isolateScope{isolate};
    v8::HandleScope handles{isolate};
    v8::Local<v8::Context> local = jscript::localContext(context);
    v8::Context::Scope contextScope{local};
    v8::Local<v8::Array> array;

    ArrayFixture()
    {
        array = v8::Array::New(isolate, 100000);
        for (std::uint32_t i = 0; i < 100000; ++i)
            array->Set(local, i, v8::Number::New(isolate, i * 0.5)).Check();
    }
};

void BM_ArrayRoundTrip_Host(benchmark::State& state)
{
    ArrayFixture f;
    for (auto _ : state) {
        v8::HandleScope inner(f.isolate);
        korr::Variant list;
        scriptToVariant(f.isolate, f.local, f.array, list);
        v8::Local<v8::Value> back = toScript(f.isolate, list);
        benchmark::DoNotOptimize(*back);
    }
}

void BM_ArrayRoundTrip_Hand(benchmark::State& state)
{
    ArrayFixture f;
    for (auto _ : state) {
        v8::HandleScope inner(f.isolate);
        std::uint32_t n = f.array->Length();
        korr::Variant::List list(n);
        for (std::uint32_t i = 0; i < n; ++i)
            list[i] =
                korr::Variant(f.array->Get(f.local, i).ToLocalChecked().As<v8::Number>()->Value());
        korr::Variant variant(std::move(list));
        const korr::Variant::List& elements = variant.arrayElements();
        v8::Local<v8::Array> back = v8::Array::New(f.isolate, static_cast<int>(elements.size()));
        for (std::uint32_t i = 0; i < elements.size(); ++i)
            back->Set(f.local, i, v8::Number::New(f.isolate, elements[i].toDouble())).Check();
        benchmark::DoNotOptimize(*back);
    }
}

BENCHMARK(BM_ArrayRoundTrip_Host)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayRoundTrip_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewContext_Host)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewContext_Bare)->Unit(benchmark::kMicrosecond);

void printRatio(RatioReporter& reporter, const char* name, const char* baseline, const char* what,
                double aim)
{
    const auto seconds = [&](const char* benchmark) {
        auto& s = reporter.seconds;
        auto found = s.find(std::string(benchmark) + "/real_time");
        if (found == s.end())
            found = s.find(benchmark);
        return found == s.end() ? 0.0 : found->second;
    };
    const double measured = seconds(name);
    const double base = seconds(baseline);
    if (measured > 0 && base > 0)
        std::printf("%s: %.2f (%.4f ms, baseline %.4f ms; aim at most %.1f)\n", what,
                    measured / base, measured * 1e3, base * 1e3, aim);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Before this process starts the engine: the children start it.
    double host = 0;
    double bare = 0;
    bestStartUps(host, bare);

    initJavaScriptPlatform();
    {
        v8::Isolate::Scope isolate(mainJavaScriptIsolate()->isolate());
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\nRatios and aims:\n");
        printRatio(reporter, "BM_BoundMemberInScriptLoop", "BM_BareCallbackInScriptLoop",
                   "bound_member_over_bare_callback", 2);
        printRatio(reporter, "BM_BoundMemberInScriptLoop",
                   "BM_BareCallbackLikeTheBindingInScriptLoop",
                   "bound_member_over_bare_callback_like_the_binding", 2);
        printRatio(reporter, "BM_BoundMemberInScriptLoop", "BM_PlainVirtualCall",
                   "bound_member_over_virtual_call", 100);
        printRatio(reporter, "BM_EcuMemberInScriptLoop", "BM_PlainFunctionInScriptLoop",
                   "ecu_member_over_plain_function", 5);
        printRatio(reporter, "BM_BareFlagCallbackInScriptLoop", "BM_PlainFunctionInScriptLoop",
                   "bare_callback_floor_over_plain_function", 5);
        printRatio(reporter, "BM_EcuMemberInScriptLoop", "BM_BareFlagCallbackInScriptLoop",
                   "ecu_member_over_bare_callback_floor", 2);
        printRatio(reporter, "BM_ArrayRoundTrip_Host", "BM_ArrayRoundTrip_Hand",
                   "array_round_trip_over_hand_loop", 2);
        printRatio(reporter, "BM_NewContext_Host", "BM_NewContext_Bare",
                   "new_context_over_bare_context", 1.5);
        if (host > 0 && bare > 0 && host < 1e9 && bare < 1e9)
            std::printf("start_up_over_bare_v8: %.2f (%.2f ms, bare V8 %.2f ms; aim at most 1.2)\n",
                        host / bare, host * 1e3, bare * 1e3);
    }
    benchmark::Shutdown();
    shutdownJavaScriptPlatform();
    return 0;
}
