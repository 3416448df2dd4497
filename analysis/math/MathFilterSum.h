#pragma once
// The weighted sum with which the filter functions of the math language turn
// a window of input values into one filtered value. No state; any thread.
#include <span>

namespace lumo {

// The window convolved with the kernel taken last tap first:
// sum of window[i] * kernel[n - 1 - i] for i from 0 up, starting from +0.0,
// each product rounded to a double before it is added (this file is built
// without contraction into fused multiply-adds). The window must hold at
// least as many values as the kernel has taps; it is not checked.
double applyFilterKernel(std::span<const double> kernel, std::span<const double> window);

} // namespace lumo
