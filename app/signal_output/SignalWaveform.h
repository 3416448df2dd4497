#pragma once
// One period of the signal generator's signal and the state that plays it:
// the waveform record an output is handed, the frequency mailbox between the
// main thread and the sampling side, one generated channel with its sampling
// step, and the waveform's saved form in a view's layout.
#include "core/foundation/archive/Archive.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace txcore {

// One period of the signal. An output owns the record it was handed and
// frees the one it replaces.
struct GeneratorWaveform
{
    // Linear interpolation between neighbouring cells, else a staircase.
    bool interpolate = false;
    // At least one cell.
    std::vector<float> cells{0.0f};
};
using SignalWaveform = GeneratorWaveform;

// The frequency handed from the main thread (one writer) to the sampling
// side (one reader) without locks: the newest value wins. A publish stores
// the value by one atomic exchange; a take reads it whole, so it never sees
// a torn value and never misses the newest one.
class FrequencyMailbox
{
public:
    static_assert(std::atomic<double>::is_always_lock_free);

    FrequencyMailbox() = default;
    // A copy starts from the newest value, published or taken.
    FrequencyMailbox(const FrequencyMailbox& other)
        : newest_(other.newest_.load(std::memory_order_acquire)), current_(newest_.load())
    {
    }
    FrequencyMailbox& operator=(const FrequencyMailbox&) = delete;

    // Main thread; never blocks.
    void publish(double hertz) noexcept { newest_.exchange(hertz, std::memory_order_acq_rel); }
    // Sampling side; never blocks. The newest value published, 0 before any.
    double take() noexcept
    {
        current_ = newest_.load(std::memory_order_acquire);
        return current_;
    }
    // What the last take returned.
    double current() const noexcept { return current_; }

private:
    std::atomic<double> newest_{0.0};
    double current_ = 0.0;
};

// One generated signal. The main thread hands in the frequency through the
// mailbox and switches `enabled` atomically; the sampling side alone owns the
// waveform, the increment and the phase while it runs.
struct GeneratorChannel
{
    FrequencyMailbox frequency;
    std::atomic<int> enabled{0};
    std::unique_ptr<GeneratorWaveform> waveform;
    // Periods a sample.
    double phaseIncrement = 0.001;
    // 0 <= phase < 1.
    double phase = 0.0;

    GeneratorChannel() = default;
    // Moving to new storage keeps the frequency (a published one taken),
    // the flag, the waveform, the increment and the phase.
    GeneratorChannel(GeneratorChannel&& other) noexcept
        : frequency(other.frequency), enabled(other.enabled.load()),
          waveform(std::move(other.waveform)), phaseIncrement(other.phaseIncrement),
          phase(other.phase)
    {
    }
    GeneratorChannel& operator=(GeneratorChannel&&) = delete;

    // The sample at the current phase, then the phase advanced by one
    // increment (wrapped by whole periods; held at 0 below 0). Silence
    // without a waveform. No allocation, no lock.
    float nextSample() noexcept
    {
        if (!waveform || waveform->cells.empty())
            return 0.0f;
        double next = phase + phaseIncrement;
        if (!std::isfinite(next))
            next = 0.0;
        return step(waveform->cells, waveform->interpolate, next);
    }

    // `frames` samples of nextSample into `out`, with the checks made once.
    void fill(float* out, unsigned long frames) noexcept
    {
        if (!waveform || waveform->cells.empty() || !std::isfinite(phase + phaseIncrement)) {
            for (unsigned long i = 0; i < frames; ++i)
                out[i] = nextSample();
            return;
        }
        const std::vector<float>& cells = waveform->cells;
        const bool interpolate = waveform->interpolate;
        for (unsigned long i = 0; i < frames; ++i)
            out[i] = step(cells, interpolate, phase + phaseIncrement);
    }

private:
    // The sample at `phase`, which then becomes `next` wrapped.
    float step(const std::vector<float>& cells, bool interpolate, double next) noexcept
    {
        const double p = phase;
        if (next >= 1.0) {
            next -= 1.0;
            if (next >= 1.0)
                next -= std::floor(next);
        }
        if (next < 0.0)
            next = 0.0;
        phase = next;

        const auto n = static_cast<std::uint32_t>(cells.size());
        const double x = double(n) * p;
        // Truncated towards zero; a position outside the period (or not a
        // number) samples the first cell.
        std::uint32_t i = x > -1.0 && x < double(n) ? std::uint32_t(std::int64_t(x)) : 0;
        if (i >= n)
            i = 0;
        if (!interpolate)
            return cells[i];
        const std::uint32_t j = i + 1 >= n ? 0 : i + 1;
        const float rise = cells[j] - cells[i];
        return float(double(rise) * (x - double(i)) + double(cells[i]));
    }
};

// The waveform's saved form inside the view's "signalgen" element.
struct SavedWaveform
{
    // The view's cell count, as written (the reader holds it to 2 ... 1024).
    std::uint32_t size = 0;
    std::vector<float> cells;
    bool interpolate = false;
};

inline constexpr std::uint32_t kMinWaveformCells = 2;
inline constexpr std::uint32_t kMaxWaveformCells = 1024;

// The size held to kMinWaveformCells ... kMaxWaveformCells.
std::uint32_t clampWaveformSize(std::uint32_t size);

// The table's cells after loading: `cells` (the table as it was) resized to
// the saved size held to 2 ... 1024 (new cells 0), then cell i set to the
// saved item i for each item that exists within the size; the others keep
// their value.
void applySavedCells(const SavedWaveform& saved, std::vector<float>& cells);

// Element "waveform": "size", "data" (the cells in the archive's sequence
// form) and the attribute "interp". Loading leaves `saved` as read (the
// size unclamped); a missing element leaves it untouched and answers false.
bool transferWaveform(korr::Archive& archive, SavedWaveform& saved);

} // namespace txcore
