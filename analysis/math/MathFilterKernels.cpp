/*
 * Designs FIR kernels as plain coefficient vectors, each design built on a simpler one. The
 * low-pass shapes a Blackman window with a sinc, the high-pass is its complement, the band-stop
 * adds a low-pass and a high-pass, and the band-pass is the complement of the band-stop. The order
 * of normalising and inverting matters, because inversion gives the wanted response only for a
 * kernel of unit sum.
 */
#include "analysis/math/MathFilterKernels.h"

#include <cmath>
#include <numbers>

namespace lumo {

std::vector<double> blackmanWindow(std::size_t taps)
{
    std::vector<double> window(taps, 1.0);
    if (taps < 2)
        return window;
    const double last = double(taps - 1);
    for (std::size_t i = 0; i < taps; ++i) {
        // For 3 taps the phases are 0, pi and 2 pi, which gives the weights 0, 1 and 0 up to
        // rounding.
        const double phase = 2.0 * std::numbers::pi * double(i) / last;
        window[i] = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
    }
    return window;
}

void normaliseKernel(std::vector<double>& kernel)
{
    if (kernel.empty())
        return;
    double sum = 0.0;
    for (double c : kernel)
        sum += c;
    for (double& c : kernel)
        c /= sum;
}

std::vector<double> lowPassKernel(std::size_t taps, double cutoff)
{
    std::vector<double> kernel = blackmanWindow(taps);
    if (cutoff == 0.0) {
        // Every sinc term is 0 and so is their sum: the kernel is the limit
        // for a cutoff that tends to 0, the window with unit gain.
        normaliseKernel(kernel);
        return kernel;
    }
    const double centre = (double(taps) - 1.0) / 2.0;
    for (std::size_t i = 0; i < taps; ++i) {
        // With an odd count the centre is a whole number, so x is exactly 0 at the middle tap,
        // where the general formula would divide 0 by 0.
        const double x = double(i) - centre;
        const double sinc =
            x == 0.0 ? 2.0 * cutoff
                     : std::sin(2.0 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
        kernel[i] *= sinc;
    }
    normaliseKernel(kernel);
    return kernel;
}

namespace {

// Negates every coefficient and adds 1 at the centre: the complement of
// the response.
void spectralInversion(std::vector<double>& kernel, std::size_t centre)
{
    for (double& c : kernel)
        c = -c;
    if (centre < kernel.size())
        kernel[centre] += 1.0;
}

} // namespace

std::vector<double> highPassKernel(std::size_t taps, double cutoff)
{
    std::vector<double> kernel = lowPassKernel(taps, cutoff);
    spectralInversion(kernel, taps / 2);
    return kernel;
}

std::vector<double> bandStopKernel(std::size_t taps, double low, double high)
{
    std::vector<double> kernel = lowPassKernel(taps, low);
    const std::vector<double> upper = highPassKernel(taps, high);
    for (std::size_t i = 0; i < taps; ++i)
        kernel[i] += upper[i];
    normaliseKernel(kernel);
    return kernel;
}

std::vector<double> bandPassKernel(std::size_t taps, double low, double high)
{
    std::vector<double> kernel = bandStopKernel(taps, low, high);
    if (taps > 0)
        spectralInversion(kernel, (taps - 1) / 2);
    return kernel;
}

std::vector<double> gaussianKernel(std::size_t taps)
{
    const auto half = std::ptrdiff_t(taps / 2);
    double sigma = double(half) / 3.0;
    // One tap gives half = 0. The tiny sigma makes k = 0 / sigma = 0 and the coefficient 1, where
    // a zero sigma would give NaN. For 3 taps sigma is 1/3, k is -3, 0, 3, and the result is about
    // 0.011, 0.978, 0.011.
    if (sigma == 0.0)
        sigma = 2.220446049250313e-16;
    std::vector<double> kernel(taps);
    for (std::size_t i = 0; i < taps; ++i) {
        const double k = double(std::ptrdiff_t(i) - half) / sigma;
        kernel[i] = std::exp(-0.5 * k * k);
    }
    normaliseKernel(kernel);
    return kernel;
}

std::vector<double> averageKernel(std::size_t taps)
{
    return std::vector<double>(taps, taps ? 1.0 / double(taps) : 0.0);
}

} // namespace lumo
