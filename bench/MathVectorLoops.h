#pragma once
// The two baselines of the math benchmarks, over whole arrays of doubles:
// numpy-style vector loops (one loop per operator over whole arrays, each
// into a new temporary) and one fused loop per expression, for the six
// classes of expression (linear, hypot, trig, horner5, if, maxmin) over the
// inputs a, b, c and d.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace mathloops {

// The Horner coefficients, highest power first.
constexpr double kPoly[6] = {0.25, -1.5, 0.75, 2.0, -3.25, 1.125};

// ---- The numpy-style form: one pass per operator, a new array each ----

struct Array
{
    std::unique_ptr<double[]> at;
    std::size_t size = 0;
};

inline Array view(const std::vector<double>& values, std::size_t n)
{
    Array a{std::make_unique_for_overwrite<double[]>(n), n};
    std::memcpy(a.at.get(), values.data(), n * sizeof(double));
    return a;
}

template <class F>
inline Array map(const Array& x, F f)
{
    Array out{std::make_unique_for_overwrite<double[]>(x.size), x.size};
    for (std::size_t i = 0; i < x.size; ++i)
        out.at[i] = f(x.at[i]);
    return out;
}

template <class F>
inline Array zip(const Array& x, const Array& y, F f)
{
    Array out{std::make_unique_for_overwrite<double[]>(x.size), x.size};
    for (std::size_t i = 0; i < x.size; ++i)
        out.at[i] = f(x.at[i], y.at[i]);
    return out;
}

// The input channels as arrays, made once outside the timed loops (numpy
// would hold them so).
struct Inputs
{
    Array a, b, c, d;
};

inline Array take(const Array& x, std::size_t n)
{
    Array out{std::make_unique_for_overwrite<double[]>(n), n};
    std::memcpy(out.at.get(), x.at.get(), n * sizeof(double));
    return out;
}

const auto mul = [](double x, double y) { return x * y; };
const auto add = [](double x, double y) { return x + y; };
const auto sub = [](double x, double y) { return x - y; };
const auto scale = [](double k) { return [k](double x) { return x * k; }; };
const auto offset = [](double k) { return [k](double x) { return x + k; }; };

inline Array numpyLinear(const Inputs& in)
{
    return zip(map(in.a, scale(2.5)), in.b, add);
}

inline Array numpyHypot(const Inputs& in)
{
    return map(zip(zip(in.a, in.a, mul), zip(in.b, in.b, mul), add),
               [](double x) { return std::sqrt(x); });
}

inline Array numpyTrig(const Inputs& in)
{
    const Array s = map(in.a, [](double x) { return std::sin(x); });
    const Array c = map(in.b, [](double x) { return std::cos(x); });
    const Array product = zip(s, c, mul);
    const Array negated = map(in.a, [](double x) { return -x; });
    const Array square = zip(negated, in.a, mul);
    const Array e = map(square, [](double x) { return std::exp(x); });
    return zip(product, e, add);
}

inline Array numpyHorner(const Inputs& in)
{
    Array p = map(map(in.d, scale(kPoly[0])), offset(kPoly[1]));
    for (int k = 2; k < 6; ++k)
        p = map(zip(p, in.d, mul), offset(kPoly[k]));
    return p;
}

inline Array numpyWhere(const Inputs& in)
{
    // a > b as 1 or 0, both branches worked out whole, then chosen.
    const Array test = zip(in.a, in.b, [](double x, double y) { return x > y ? 1.0 : 0.0; });
    const Array whenTrue = zip(in.a, in.b, sub);
    const Array whenFalse = map(zip(in.b, in.a, sub), scale(0.5));
    Array out{std::make_unique_for_overwrite<double[]>(test.size), test.size};
    for (std::size_t i = 0; i < test.size; ++i)
        out.at[i] = test.at[i] != 0 ? whenTrue.at[i] : whenFalse.at[i];
    return out;
}

inline Array numpyRange(const Inputs& in)
{
    const auto maximum = [](double x, double y) { return x > y ? x : y; };
    const auto minimum = [](double x, double y) { return x < y ? x : y; };
    // In the machine's order: from the last argument to the first.
    return zip(zip(zip(in.c, in.b, maximum), in.a, maximum),
               zip(zip(in.c, in.b, minimum), in.a, minimum), sub);
}

// ---- The fused form: one loop, no temporaries ----

template <class F>
void fused(const Inputs& in, std::vector<double>& out, F f)
{
    const std::size_t n = out.size();
    const double *a = in.a.at.get(), *b = in.b.at.get(), *c = in.c.at.get(), *d = in.d.at.get();
    double* o = out.data();
    for (std::size_t i = 0; i < n; ++i)
        o[i] = f(a[i], b[i], c[i], d[i]);
}

const auto fusedLinear = [](double a, double b, double, double) { return a * 2.5 + b; };
const auto fusedHypot = [](double a, double b, double, double) { return std::sqrt(a * a + b * b); };
const auto fusedTrig = [](double a, double b, double, double) {
    return std::sin(a) * std::cos(b) + std::exp(-a * a);
};
const auto fusedHorner = [](double, double, double, double d) {
    double p = d * kPoly[0] + kPoly[1];
    for (int k = 2; k < 6; ++k)
        p = p * d + kPoly[k];
    return p;
};
const auto fusedWhere = [](double a, double b, double, double) {
    return a > b ? a - b : (b - a) * 0.5;
};
const auto fusedRange = [](double a, double b, double c, double) {
    double high = c > b ? c : b;
    high = high > a ? high : a;
    double low = c < b ? c : b;
    low = low < a ? low : a;
    return high - low;
};

template <const auto& F>
void fusedInto(const Inputs& in, std::vector<double>& out)
{
    fused(in, out, F);
}

} // namespace mathloops
