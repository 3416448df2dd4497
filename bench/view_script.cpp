// The cost of a view's bound member from script: BM_ViewEnabledInScriptLoop
// reads `view.enabled` (the binding's checks, the cast to the view, the
// window's enabled state) 1,000,000 times in a script loop, results summed,
// beside BM_PlainGetterInScriptLoop, the same loop reading a plain script
// getter of like work in the same context (aim: at most 5x).
#include "RatioReporter.h"
#include "WxBenchmarkMain.h"

#include "app/scripting/JSPlatform.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ViewScript.h"
#include "app/views/testsupport/ViewTestSupport.h"

#include <benchmark/benchmark.h>
#include <v8.h>
#include <wx/frame.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kCallsPerRun = 1000000;

struct ViewBench
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    txcore::testing::TestView* view = new txcore::testing::TestView(frame);
    std::unique_ptr<JScriptContext> context =
        std::make_unique<JScriptContext>(mainJavaScriptIsolate(), nullptr);

    ViewBench()
    {
        txcore::installViewGlobal(*context, "view", view);
        run("var plain = { on: true, get enabled() { return this.on; } };");
    }
    ~ViewBench()
    {
        context.reset();
        frame->Destroy();
    }
    void run(const std::string& source)
    {
        jscript::Script script(*context, korr::String::fromUtf8(source));
        v8::Local<v8::Value> ignored;
        JScriptContextScope scope(*context);
        v8::HandleScope handles(context->isolate());
        script.run(ignored);
    }
};

std::string sumLoop(const char* read)
{
    return "(function () { var s = 0; for (var i = 0; i < " + std::to_string(kCallsPerRun) +
           "; ++i) s += " + read + " ? 1 : 0; return s; })()";
}

void BM_ViewEnabledInScriptLoop(benchmark::State& state)
{
    ViewBench bench;
    const std::string loop = sumLoop("view.enabled");
    for (auto _ : state)
        bench.run(loop);
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_ViewEnabledInScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainGetterInScriptLoop(benchmark::State& state)
{
    ViewBench bench;
    const std::string loop = sumLoop("plain.enabled");
    for (auto _ : state)
        bench.run(loop);
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_PlainGetterInScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "view_script", [] {
        initJavaScriptPlatform();
        {
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            const double bound = reporter.seconds["BM_ViewEnabledInScriptLoop/real_time"];
            const double plain = reporter.seconds["BM_PlainGetterInScriptLoop/real_time"];
            if (bound > 0 && plain > 0)
                std::printf("view_enabled_over_plain_getter: %.2f (aim at most 5)\n",
                            bound / plain);
        }
        shutdownJavaScriptPlatform();
    });
}
