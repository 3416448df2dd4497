/*
 * Weights a window with a reversed kernel: two taps give window[0] * kernel[1] + window[1] *
 * kernel[0].
 */
#include "analysis/math/MathFilterSum.h"

#include <cstddef>

namespace lumo {

double applyFilterKernel(std::span<const double> kernel, std::span<const double> window)
{
    const std::size_t n = kernel.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double product = window[i] * kernel[n - 1 - i];
        sum += product;
    }
    return sum;
}

} // namespace lumo
