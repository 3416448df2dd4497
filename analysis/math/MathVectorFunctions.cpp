/*
 * Computes sine, cosine, tangent, exponential and natural logarithm over arrays of doubles through
 * tables of kernels. On x86-64 with a GNU-compatible compiler there is one table of SLEEF kernels
 * per instruction set, and the widest one the processor supports is picked on first use and kept;
 * elsewhere a single table wraps the C library. Calls index the table with the numeric value of
 * VectorFunction, so the enumeration and the tables must keep the same order. A single value takes
 * the same path as an array of length one.
 */
#include "analysis/math/MathVectorFunctions.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#include <sleef.h>
// Left undefined on other platforms, where the #if below reads it as 0 and selects the C library
// branch.
#define KORR_SLEEF 1
#endif

namespace lumo {

namespace {

using Kernel = void (*)(double* out, const double* x, std::int32_t n);

// One family of kernels, one per function in the enumeration's order.
struct Family
{
    // Doubles handled per vector.
    std::int32_t width;
    // Indexed by VectorFunction, so a new enumerator needs a larger array and an entry at the same
    // position in each table.
    Kernel kernels[5];
};

#if KORR_SLEEF

// The header declares the AVX forms only where the whole build targets AVX;
// these kernels choose them at run time, so they are declared here as the
// library exports them, each for the instructions it needs.
extern "C" {
// The target attribute lets these vector types be used without compiling the whole file for AVX2.
// With C linkage the linker matches names only, so a wrong signature here would go unnoticed.
[[gnu::target("avx2,fma")]] __m256d Sleef_sind4_u10avx2(__m256d);
[[gnu::target("avx2,fma")]] __m256d Sleef_cosd4_u10avx2(__m256d);
[[gnu::target("avx2,fma")]] __m256d Sleef_tand4_u10avx2(__m256d);
[[gnu::target("avx2,fma")]] __m256d Sleef_expd4_u10avx2(__m256d);
[[gnu::target("avx2,fma")]] __m256d Sleef_logd4_u10avx2(__m256d);
[[gnu::target("avx512f")]] __m512d Sleef_sind8_u10avx512f(__m512d);
[[gnu::target("avx512f")]] __m512d Sleef_cosd8_u10avx512f(__m512d);
[[gnu::target("avx512f")]] __m512d Sleef_tand8_u10avx512f(__m512d);
[[gnu::target("avx512f")]] __m512d Sleef_expd8_u10avx512f(__m512d);
[[gnu::target("avx512f")]] __m512d Sleef_logd8_u10avx512f(__m512d);
}

// Each kernel runs whole vectors and puts the last few samples through one
// more vector filled with zeros, so every sample meets the same routine.
// Every vector is read before its result is written: out may be x.
#define KORR_VECTOR_KERNEL(name, isa, width, load, store, routine)                         \
    [[gnu::target(isa)]] void name(double* out, const double* x, std::int32_t n)         \
    {                                                                                     \
        std::int32_t i = 0;                                                               \
        for (; i + (width) <= n; i += (width))                                            \
            store(out + i, routine(load(x + i)));                                         \
        if (i < n) {                                                                      \
            double last[width] = {};                                                      \
            const auto bytes = static_cast<std::size_t>(n - i) * sizeof(double);          \
            std::memcpy(last, x + i, bytes);                                              \
            store(last, routine(load(last)));                                             \
            std::memcpy(out + i, last, bytes);                                            \
        }                                                                                 \
    }

// Stamps out five kernels and their table: the suffix Avx2 yields sinAvx2 to lnAvx2 and kAvx2. The
// initialiser order has to follow VectorFunction.
#define KORR_FAMILY(family, isa, width, load, store, fSin, fCos, fTan, fExp, fLn)   \
    KORR_VECTOR_KERNEL(sin##family, isa, width, load, store, fSin)                         \
    KORR_VECTOR_KERNEL(cos##family, isa, width, load, store, fCos)                         \
    KORR_VECTOR_KERNEL(tan##family, isa, width, load, store, fTan)                         \
    KORR_VECTOR_KERNEL(exp##family, isa, width, load, store, fExp)                         \
    KORR_VECTOR_KERNEL(ln##family, isa, width, load, store, fLn)                           \
    const Family k##family{width, {sin##family, cos##family, tan##family, exp##family,     \
                                   ln##family}};

// The loads and stores are the unaligned forms, so callers may pass any double arrays. With width
// 8 and n = 11, one full vector covers samples 0 to 7 and the padded one covers 8 to 10; only
// those three results are copied back, so what the function gives for the zero padding is dropped.
KORR_FAMILY(Avx512, "avx512f", 8, _mm512_loadu_pd, _mm512_storeu_pd,
            Sleef_sind8_u10avx512f, Sleef_cosd8_u10avx512f, Sleef_tand8_u10avx512f,
            Sleef_expd8_u10avx512f, Sleef_logd8_u10avx512f)
KORR_FAMILY(Avx2, "avx2,fma", 4, _mm256_loadu_pd, _mm256_storeu_pd,
            Sleef_sind4_u10avx2, Sleef_cosd4_u10avx2, Sleef_tand4_u10avx2,
            Sleef_expd4_u10avx2, Sleef_logd4_u10avx2)
KORR_FAMILY(Sse4, "sse4.1", 2, _mm_loadu_pd, _mm_storeu_pd,
            Sleef_sind2_u10sse4, Sleef_cosd2_u10sse4, Sleef_tand2_u10sse4,
            Sleef_expd2_u10sse4, Sleef_logd2_u10sse4)
KORR_FAMILY(Sse2, "sse2", 2, _mm_loadu_pd, _mm_storeu_pd,
            Sleef_sind2_u10sse2, Sleef_cosd2_u10sse2, Sleef_tand2_u10sse2,
            Sleef_expd2_u10sse2, Sleef_logd2_u10sse2)

#undef KORR_FAMILY
#undef KORR_VECTOR_KERNEL

bool runs(VectorFamily family)
{
    switch (family) {
    case VectorFamily::Avx512:
        return __builtin_cpu_supports("avx512f");
    case VectorFamily::Avx2:
        // Both features are tested because the AVX2 kernels are compiled for fused multiply-adds
        // too.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case VectorFamily::Sse4:
        return __builtin_cpu_supports("sse4.1");
    case VectorFamily::Sse2:
        // SSE2 belongs to the x86-64 baseline, so there is always a family to fall back on.
        return true;
    }
    return false;
}

const Family& familyOf(VectorFamily family)
{
    // Does not check the processor: running a kernel it lacks the instructions for would raise an
    // illegal instruction, so ask runs() first.
    switch (family) {
    case VectorFamily::Avx512:
        return kAvx512;
    case VectorFamily::Avx2:
        return kAvx2;
    case VectorFamily::Sse4:
        return kSse4;
    case VectorFamily::Sse2:
        break;
    }
    return kSse2;
}

// The widest family the processor runs. AVX-512 and AVX2 both use fused
// multiply-adds and agree bit for bit, as do SSE4.1 and SSE2 without them.
const Family& chosenFamily()
{
    // The static local is initialised once, even with several threads calling, and later calls
    // skip the detection. The tests go from widest to narrowest, so the first match wins.
    static const Family& family = familyOf(runs(VectorFamily::Avx512) ? VectorFamily::Avx512
                                           : runs(VectorFamily::Avx2) ? VectorFamily::Avx2
                                           : runs(VectorFamily::Sse4) ? VectorFamily::Sse4
                                                                      : VectorFamily::Sse2);
    return family;
}

#else

// Elsewhere the C library's functions.
template <double (*F)(double)>
void libraryKernel(double* out, const double* x, std::int32_t n)
{
    // Each element is read before its own slot is written, so out may be x.
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = F(x[i]);
}

// The std functions are overloaded; these wrappers give the template one plain double(double)
// function each.
double sinOf(double x) { return std::sin(x); }
double cosOf(double x) { return std::cos(x); }
double tanOf(double x) { return std::tan(x); }
double expOf(double x) { return std::exp(x); }
double lnOf(double x) { return std::log(x); }

const Family kLibrary{1,
                      {libraryKernel<sinOf>, libraryKernel<cosOf>, libraryKernel<tanOf>,
                       libraryKernel<expOf>, libraryKernel<lnOf>}};

const Family& chosenFamily()
{
    return kLibrary;
}

bool runs(VectorFamily)
{
    // With no vector families here, applyVectorFunctionIn returns false for every request and
    // never gets to familyOf.
    return false;
}

const Family& familyOf(VectorFamily)
{
    return kLibrary;
}

#endif

} // namespace

void applyVectorFunction(VectorFunction f, double* out, const double* x, std::int32_t n)
{
    // A zero or negative n writes nothing and does not trigger the processor detection.
    if (n > 0)
        chosenFamily().kernels[static_cast<int>(f)](out, x, n);
}

double vectorFunctionOf(VectorFunction f, double x)
{
    double y = 0.0;
    // One sample is less than any SLEEF width, so it goes through the zero-padded vector, just
    // like the tail of an array.
    chosenFamily().kernels[static_cast<int>(f)](&y, &x, 1);
    return y;
}

std::int32_t vectorFunctionWidth()
{
    return chosenFamily().width;
}

bool applyVectorFunctionIn(VectorFamily family, VectorFunction f, double* out, const double* x,
                           std::int32_t n)
{
    // Support is tested before n, so an unsupported family gives false even for an empty array,
    // and true with n = 0 means only that the family could run.
    if (!runs(family))
        return false;
    if (n > 0)
        familyOf(family).kernels[static_cast<int>(f)](out, x, n);
    return true;
}

} // namespace lumo
