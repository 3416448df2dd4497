#pragma once
// The simulated waveform of a channel: the ECU simulator steps it on each of
// its ticks with the milliseconds since the previous one and writes the
// output into the channel's object as a scaled value. Settings (shape,
// minimum, maximum, step, period) are stored with the channel list; the
// state (phase, pending time, output) is not. Plain value type, no toolkit;
// main thread.
#include "core/foundation/archive/EnumNameTable.h"

namespace korr {

class Archive;

enum class SimWaveformShape
{
    None = 0,
    Sine = 1,
    SawUp = 2,
    SawDown = 3,
    Triangle = 4,
    Square = 5,
    Random = 6,
};

// "None", "Sine", "Saw Up", "Saw Down", "Triangle", "Square", "Random", in
// that order; None is the default.
const EnumNameTable<SimWaveformShape>& simWaveformShapeNames();

// With x = v - lo: lo when x < 0, lo + fmod(x, hi - lo) when x > hi - lo,
// otherwise v.
double wrapWave(double v, double lo, double hi);

// A channel's waveform (a parameter entry is one).
struct SimWaveform
{
    SimWaveformShape waveShape = SimWaveformShape::None;
    double waveMin = 0.0;
    double waveMax = 255.0;
    double waveStep = 1.0;    // phase movement per elapsed period
    double waveRateMs = 50.0; // the period
    double wavePhase = 0.0;
    double waveElapsedMs = 0.0; // received, not yet used up by whole periods
    double waveOutput = 0.0;    // the last value produced

    // Adds the milliseconds; for every whole period elapsed moves the phase
    // by the step and answers the new output, else the last one. A period
    // that is not a positive finite number, an elapsed time that is not
    // finite, or an empty range (min = max) where the shape divides by it,
    // advances nothing and keeps the output.
    double step(double elapsedMs);

    // The settings as the elements "shape" (its name in a text archive, its
    // number in a binary one), "min", "max", "step" and "rate_ms". Loading
    // restarts the state from 0.0; a value that is not finite leaves the
    // setting at what it was.
    void transferWave(Archive& archive);

    // Back to phase, pending time and output 0.0.
    void resetWaveState() { wavePhase = waveElapsedMs = waveOutput = 0.0; }
};

} // namespace korr
