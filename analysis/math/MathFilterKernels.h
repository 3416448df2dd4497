#pragma once
// The FIR kernels of the math language's filters: windowed-sinc low-pass,
// high-pass, band-stop and band-pass designs, a Gaussian and a moving
// average. Frequencies are normalised: the cutoff divided by the sample
// rate (0.5 is the Nyquist frequency). Every design takes an odd tap count
// in practice (the filters raise even ones); c = (taps - 1) / 2 is the
// centre. Pure functions; any thread.
#include <cstddef>
#include <vector>

namespace lumo {

// w[i] = 0.42 - 0.5 cos(2 pi i / (M - 1)) + 0.08 cos(4 pi i / (M - 1)).
// One tap gives the window's limit, 1 (the formula reads 0 / 0 there).
std::vector<double> blackmanWindow(std::size_t taps);

// Divides every coefficient by the sum of all of them (nothing for an
// empty kernel).
void normaliseKernel(std::vector<double>& kernel);

// h[i] = sin(2 pi f (i - c)) / (pi (i - c)), h[c] = 2 f, times the
// Blackman window, normalised to unit gain at 0 Hz. One tap gives { 1 };
// a cutoff of 0 (every term 0) the limit towards it, the normalised window.
std::vector<double> lowPassKernel(std::size_t taps, double cutoff);
// The low-pass negated with 1 added at index taps / 2. One tap gives { 0 }.
std::vector<double> highPassKernel(std::size_t taps, double cutoff);
// lowPassKernel(low) + highPassKernel(high), normalised.
std::vector<double> bandStopKernel(std::size_t taps, double low, double high);
// The band-stop negated with 1 added at index (taps - 1) / 2.
std::vector<double> bandPassKernel(std::size_t taps, double low, double high);
// exp(-0.5 (k / sigma)^2) for k = -(taps / 2) ... taps - 1 - taps / 2,
// sigma = (taps / 2) / 3 (the machine epsilon, 2^-52, when
// that is 0), normalised.
std::vector<double> gaussianKernel(std::size_t taps);
// taps coefficients of 1 / taps.
std::vector<double> averageKernel(std::size_t taps);

} // namespace lumo
