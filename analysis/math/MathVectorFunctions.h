#pragma once

#include <cstdint>

namespace lumo {

// The transcendental functions math channels apply sample by sample, taken
// from SLEEF in its variants accurate to 1.0 ULP, in the widest vectors the
// processor has (AVX-512, AVX2 with fused multiply-adds, SSE4.1 or SSE2),
// chosen once when first used. Their results lie within 1 ULP of the C
// library's (a test sweeps every function against it); this is the one place
// where a channel's answer may differ from the C library's in the last bit.
// log10 stays the C library's: SLEEF's and the library's each lie within
// 1 ULP of the true value, on opposite sides of it at times (2 ULP apart).
// One sample is computed with the same vector routine as a buffer, so the
// virtual machine and the block plans give the same bits for it. Where a
// value must match a stored one exactly, use the C library's own function.
enum class VectorFunction : std::uint8_t
{
    Sin,
    Cos,
    Tan,
    Exp,
    Ln,
};

// out[i] = f(x[i]) for i < n; out may be x.
void applyVectorFunction(VectorFunction f, double* out, const double* x, std::int32_t n);

// f(x) with the bits applyVectorFunction gives for it.
double vectorFunctionOf(VectorFunction f, double x);

// The instruction sets the functions may run in, widest first.
enum class VectorFamily : std::uint8_t
{
    Avx512,
    Avx2,
    Sse4,
    Sse2,
};

// The vector width in doubles the functions run at (8, 4 or 2; 1 on a
// processor without SLEEF's forms, where they are the C library's).
std::int32_t vectorFunctionWidth();

// applyVectorFunction in the family named, for comparing them; false, with
// nothing written, when the processor cannot run it.
bool applyVectorFunctionIn(VectorFamily family, VectorFunction f, double* out, const double* x,
                           std::int32_t n);

} // namespace lumo
