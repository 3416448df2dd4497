// The script engine host against bare V8: start-up (platform, isolate and
// first context, each measured in a fresh child process, since the engine
// starts once per process), a new script context beside v8::Context::New,
// and a 100,000-number array converted to a Variant and back beside a hand
// loop. Aims: start-up <= 1.2x, new context <= 1.5x, conversion <= 2x.
#include "RatioReporter.h"

#include "app/scripting/JSContext.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"

#include <libplatform/libplatform.h>
#include <v8.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Runs in a forked child, where the engine has not been started yet. The inner block ends before
// the clock is read, so taking the context down counts towards the returned seconds.
double startHost()
{
    const auto start = Clock::now();
    initJavaScriptPlatform();
    {
        jscript::Context context(mainJavaScriptIsolate()->isolate());
        benchmark::DoNotOptimize(&context);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bare counterpart of startHost, also meant for a child process of its own. V8 fixes the
// order: the platform is set first, then V8 is initialised, and only then can an isolate be
// created.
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
        // Context::New needs an entered isolate and an open handle scope. Leaving the block closes
        // both but does not dispose of the context, which belongs to the isolate's heap.
        v8::Isolate::Scope scope(isolate);
        v8::HandleScope handles(isolate);
        v8::Local<v8::Context> context = v8::Context::New(isolate);
        benchmark::DoNotOptimize(*context);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of five start-ups, each in a child process of its own.
double bestStartUp(double (*startUp)())
{
    // Larger than a real start-up, so the first child that succeeds replaces it.
    double best = 1e9;
    for (int k = 0; k < 5; ++k) {
        int fds[2];
        if (pipe(fds) != 0)
            return -1;
        pid_t child = fork();
        if (child == 0) {
            double took = startUp();
            ssize_t written = write(fds[1], &took, sizeof took);
            // _exit skips exit handlers and static destructors, and does not flush the stdio
            // buffers copied by fork, so the parent's pending output cannot appear twice.
            _exit(written == sizeof took ? 0 : 1);
        }
        // The parent must drop its own write end: otherwise, if a child died before writing, read
        // would wait forever instead of seeing end of file.
        close(fds[1]);
        double took = -1;
        // A short or empty read becomes -1, which the took > 0 test below leaves out of the best.
        if (read(fds[0], &took, sizeof took) != sizeof took)
            took = -1;
        close(fds[0]);
        int status = 0;
        // Reaps the child so that no zombie is left behind; the status itself is not used.
        waitpid(child, &status, 0);
        if (took > 0 && took < best)
            best = took;
    }
    return best;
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
        // Opened per iteration, so that the handle to each context is dropped and the collector
        // may reclaim it instead of contexts piling up.
        v8::HandleScope handles(isolate);
        v8::Local<v8::Context> context = v8::Context::New(isolate);
        benchmark::DoNotOptimize(*context);
    }
}

// A 100,000-number array to a Variant list and back, through the host's
// conversions and by a hand loop over the same engine calls.
struct ArrayFixture
{
    // The order of these members matters: each initialiser uses the ones above it, and destruction
    // runs in reverse, so the context is exited before the handle scope closes and the isolate is
    // left.
    v8::Isolate* isolate = mainJavaScriptIsolate()->isolate();
    jscript::Context context{isolate};
    v8::Isolate::Scope isolateScope{isolate};
    v8::HandleScope handles{isolate};
    v8::Local<v8::Context> local = jscript::localContext(context);
    v8::Context::Scope contextScope{local};
    v8::Local<v8::Array> array;

    ArrayFixture()
    {
        // Elements are i * 0.5, so index 3 holds 1.5 and the last one 49999.5; the odd indices
        // keep this from being an array of integers only.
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
        // Each pass creates a handle per element read and another per element written back;
        // without this scope they would gather in the fixture's scope until the benchmark ends.
        v8::HandleScope inner(f.isolate);
        std::uint32_t n = f.array->Length();
        // Sized up front, so the loop assigns in place and never regrows the list. The unchecked
        // cast to Number holds because the fixture stores nothing but numbers.
        korr::Variant::List list(n);
        for (std::uint32_t i = 0; i < n; ++i)
            list[i] = korr::Variant(f.array->Get(f.local, i).ToLocalChecked().As<v8::Number>()->Value());
        korr::Variant variant(std::move(list));
        // A reference into variant, which therefore has to outlive the loop below.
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

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Before this process starts the engine: the children start it.
    const double host = bestStartUp(startHost);
    const double bare = bestStartUp(startBare);

    // Has to precede the run, since the benchmark bodies fetch the main isolate; the shutdown
    // comes after it, once their contexts are gone.
    initJavaScriptPlatform();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    shutdownJavaScriptPlatform();

    auto& s = reporter.seconds;
    std::printf("\nStart-up (platform, isolate, first context), best of 5 processes:\n");
    std::printf("  host %.2f ms, bare V8 %.2f ms\n", host * 1e3, bare * 1e3);
    std::printf("\nRatios and aims:\n");
    // With host at 22 ms and bare at 20 ms this prints 1.10 and "met", as 22 is within 1.2 * 20 =
    // 24.
    if (host > 0 && bare > 0)
        std::printf("  start-up / bare V8                  %6.2f   aim <= 1.2   %s\n", host / bare,
                    host <= 1.2 * bare ? "met" : "missed");
    const char* ours = "BM_NewContext_Host";
    const char* plain = "BM_NewContext_Bare";
    // A benchmark filter on the command line can leave either name out. Testing with count first
    // avoids operator[] inserting a zero and the ratio being made from it.
    if (s.count(ours) && s.count(plain))
        std::printf("  new context / v8::Context::New      %6.2f   aim <= 1.5   %s\n",
                    s[ours] / s[plain], s[ours] <= 1.5 * s[plain] ? "met" : "missed");
    const char* convert = "BM_ArrayRoundTrip_Host";
    const char* hand = "BM_ArrayRoundTrip_Hand";
    if (s.count(convert) && s.count(hand))
        std::printf("  100,000 numbers there and back / hand   %6.2f   aim <= 2     %s\n",
                    s[convert] / s[hand], s[convert] <= 2 * s[hand] ? "met" : "missed");
    return 0;
}
