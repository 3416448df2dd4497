// The cost of script calls into the application, each beside its baseline
// in the same run:
// - BM_BoundMemberInScriptLoop: a script loop calling an ECU item's bound
//   member (getAxisPosition through the binding's checks, cast and
//   conversions), beside BM_BareCallbackInScriptLoop (the same loop calling
//   a bare FunctionTemplate callback; aim: at most 2x) and
//   BM_PlainVirtualCall (a C++ virtual call; aim: at most 100x);
// - BM_ArrayToVariantAndBack: a 100,000-number array to a korr::Variant and
//   back through the binding's conversions, beside BM_HandLoopArray (a hand
//   loop reading the numbers into a vector and building the array again;
//   aim: at most 2x).
// Times are per call (the loops) and per round trip (the arrays).
#include "RatioReporter.h"

#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/JSContext.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/tests/ScriptTestDefinition.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"

#include <benchmark/benchmark.h>
#include <v8.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCallsPerRun = 100000;
constexpr std::uint32_t kArrayLength = 100000;

// One context with the test definition as "def", entered for the run.
struct ScriptBench
{
    v8::Isolate* isolate = mainJavaScriptIsolate()->isolate();
    txcore::test::ScriptTestEcu ecu;
    std::unique_ptr<jscript::Context> context = std::make_unique<jscript::Context>(isolate);
    std::unique_ptr<JScriptContextScope> entered =
        std::make_unique<JScriptContextScope>(*context);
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
        return v8::Script::Compile(local(),
                                   v8::String::NewFromUtf8(isolate, source.c_str()).ToLocalChecked())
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

void bareCallback(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    info.GetReturnValue().Set(0.0);
}

void BM_BareCallbackInScriptLoop(benchmark::State& state)
{
    ScriptBench bench;
    v8::Local<v8::Object> holder = v8::Object::New(bench.isolate);
    holder
        ->Set(bench.local(), v8::String::NewFromUtf8Literal(bench.isolate, "getAxisPosition"),
              v8::FunctionTemplate::New(bench.isolate, bareCallback)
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
BENCHMARK(BM_BareCallbackInScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Positioned
{
    virtual ~Positioned() = default;
    virtual double axisPosition(int index) const = 0;
};
struct Scalar final : Positioned
{
    double axisPosition(int) const override { return 0.0; }
};

void BM_PlainVirtualCall(benchmark::State& state)
{
    std::unique_ptr<Positioned> object = std::make_unique<Scalar>();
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

v8::Local<v8::Array> numbers(const ScriptBench& bench)
{
    return bench
        .run(bench.compile("Array.from({length: " + std::to_string(kArrayLength) +
                           "}, (_, i) => i * 0.5)"))
        .As<v8::Array>();
}

void BM_ArrayToVariantAndBack(benchmark::State& state)
{
    ScriptBench bench;
    v8::Local<v8::Array> array = numbers(bench);
    for (auto _ : state) {
        v8::HandleScope round(bench.isolate);
        korr::Variant list;
        if (!scriptToVariant(bench.isolate, bench.local(), array, list))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(toScript(bench.isolate, list));
    }
}
BENCHMARK(BM_ArrayToVariantAndBack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HandLoopArray(benchmark::State& state)
{
    ScriptBench bench;
    v8::Local<v8::Array> array = numbers(bench);
    v8::Local<v8::Context> local = bench.local();
    for (auto _ : state) {
        v8::HandleScope round(bench.isolate);
        std::vector<double> values(array->Length());
        for (std::uint32_t i = 0; i < values.size(); ++i)
            values[i] = array->Get(local, i).ToLocalChecked()->NumberValue(local).FromJust();
        v8::Local<v8::Array> back = v8::Array::New(bench.isolate, int(values.size()));
        for (std::uint32_t i = 0; i < values.size(); ++i)
            back->Set(local, i, v8::Number::New(bench.isolate, values[i])).Check();
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_HandLoopArray)->Unit(benchmark::kMillisecond)->UseRealTime();

void printRatio(RatioReporter& reporter, const char* name, const char* baseline, const char* what,
                double aim)
{
    const double measured = reporter.seconds[std::string(name) + "/real_time"];
    const double base = reporter.seconds[std::string(baseline) + "/real_time"];
    if (measured > 0 && base > 0)
        std::printf("%s: %.2f (%.3f ms, baseline %.3f ms; aim at most %.0f)\n", what,
                    measured / base, measured * 1e3, base * 1e3, aim);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    initJavaScriptPlatform();
    {
        v8::Isolate::Scope isolate(mainJavaScriptIsolate()->isolate());
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printRatio(reporter, "BM_BoundMemberInScriptLoop", "BM_BareCallbackInScriptLoop",
                   "bound_member_over_bare_callback", 2);
        printRatio(reporter, "BM_BoundMemberInScriptLoop", "BM_PlainVirtualCall",
                   "bound_member_over_virtual_call", 100);
        printRatio(reporter, "BM_ArrayToVariantAndBack", "BM_HandLoopArray",
                   "array_round_trip_over_hand_loop", 2);
    }
    benchmark::Shutdown();
    shutdownJavaScriptPlatform();
    return 0;
}
