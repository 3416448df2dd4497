// Preloaded into a benchmark program (LD_PRELOAD) to run each of its
// benchmarks once, for the smallest time: whatever iteration count, minimum
// time or number of repetitions a benchmark asks for, it gets one iteration,
// the least time there is and one repetition. The test command runs every
// benchmark program so, to show that it links, starts, measures and ends
// without a fault; its figures mean nothing.
//
// The three settings are the benchmark library's own functions, taken over
// here by their linker names (a preloaded library comes first) and passed on
// to the library's with the smallest values its checks allow.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename Function>
Function next(const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::fprintf(stderr, "benchmark once: the benchmark library has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

} // namespace

#define KORR_ITERATIONS "_ZN9benchmark8internal9Benchmark10IterationsEl"
#define KORR_MIN_TIME "_ZN9benchmark8internal9Benchmark7MinTimeEd"
#define KORR_REPETITIONS "_ZN9benchmark8internal9Benchmark11RepetitionsEi"

extern "C" {
void* korrOnceIterations(void* benchmark, std::int64_t) __asm__(KORR_ITERATIONS);
void* korrOnceMinTime(void* benchmark, double) __asm__(KORR_MIN_TIME);
void* korrOnceRepetitions(void* benchmark, int) __asm__(KORR_REPETITIONS);

void* korrOnceIterations(void* benchmark, std::int64_t)
{
    static const auto real = next<void* (*)(void*, std::int64_t)>(KORR_ITERATIONS);
    return real(benchmark, 1);
}

void* korrOnceMinTime(void* benchmark, double)
{
    // Above zero, which the library refuses; one iteration always takes longer.
    static const auto real = next<void* (*)(void*, double)>(KORR_MIN_TIME);
    return real(benchmark, 1e-9);
}

void* korrOnceRepetitions(void* benchmark, int)
{
    static const auto real = next<void* (*)(void*, int)>(KORR_REPETITIONS);
    return real(benchmark, 1);
}
}
