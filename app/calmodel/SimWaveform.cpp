#include "app/calmodel/SimWaveform.h"

#include "core/foundation/archive/Archive.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace korr {

const EnumNameTable<SimWaveformShape>& simWaveformShapeNames()
{
    static const EnumNameTable<SimWaveformShape> table(
        SimWaveformShape::None, {
                                    {L"None", SimWaveformShape::None},
                                    {L"Sine", SimWaveformShape::Sine},
                                    {L"Saw Up", SimWaveformShape::SawUp},
                                    {L"Saw Down", SimWaveformShape::SawDown},
                                    {L"Triangle", SimWaveformShape::Triangle},
                                    {L"Square", SimWaveformShape::Square},
                                    {L"Random", SimWaveformShape::Random},
                                });
    return table;
}

double wrapWave(double v, double lo, double hi)
{
    const double x = v - lo;
    if (x < 0)
        return lo;
    if (x > hi - lo)
        return lo + std::fmod(x, hi - lo);
    return v;
}

double SimWaveform::step(double elapsedMs)
{
    // A period or a time that is no positive finite number would make the
    // period count infinite (or NaN) and its conversion undefined: such a
    // call moves nothing and leaves the pending time as it was.
    if (!(waveRateMs > 0.0) || !std::isfinite(waveRateMs) || !std::isfinite(elapsedMs))
        return waveOutput;
    waveElapsedMs += elapsedMs;
    const double periods = std::trunc(waveElapsedMs / waveRateMs);
    // More periods than an int holds: keep the output, drop the time.
    if (!(periods < double(std::numeric_limits<int>::max()))) {
        waveElapsedMs = 0.0;
        return waveOutput;
    }
    const int n = int(periods);
    if (n <= 0)
        return waveOutput;
    waveElapsedMs -= n * waveRateMs;
    if (waveElapsedMs < 0.0)
        waveElapsedMs = 0.0;
    const double advance = n * waveStep;
    // The shapes below divide by the range (fmod, the sine's period): an
    // empty (or not finite) range, or a step that is no number, moves nothing.
    const double range = waveMax - waveMin;
    const bool emptyRange = range == 0.0 || !std::isfinite(range) || !std::isfinite(advance);
    double out = waveOutput;
    switch (waveShape) {
    case SimWaveformShape::Sine: {
        if (emptyRange)
            return waveOutput;
        constexpr double twoPi = 6.283185307179586;
        wavePhase = wrapWave(wavePhase + advance, waveMin, waveMax);
        out = (std::sin((wavePhase - waveMin) * twoPi / (waveMax - waveMin)) * 0.5 + 0.5) *
                  (waveMax - waveMin) +
              waveMin;
        break;
    }
    case SimWaveformShape::SawUp:
        if (emptyRange)
            return waveOutput;
        wavePhase = wrapWave(wavePhase + advance, waveMin, waveMax);
        out = wavePhase;
        break;
    case SimWaveformShape::SawDown:
        if (emptyRange)
            return waveOutput;
        wavePhase = wrapWave(wavePhase - advance, waveMin, waveMax);
        out = wavePhase;
        break;
    case SimWaveformShape::Triangle:
        if (emptyRange)
            return waveOutput;
        wavePhase = wrapWave(wavePhase + advance, waveMin, 2 * waveMax - waveMin);
        out = wavePhase <= waveMax ? wavePhase : waveMax - (wavePhase - waveMax);
        break;
    case SimWaveformShape::Square:
        out = wavePhase == waveMin ? waveMax : waveMin;
        wavePhase = out;
        break;
    case SimWaveformShape::Random:
        // The 15-bit generator the stored settings were made for.
        out = (waveMax - waveMin) * (std::rand() & 0x7FFF) / 32767.0 + waveMin;
        break;
    default:
        return waveOutput;
    }
    waveOutput = out;
    return waveOutput;
}

void SimWaveform::transferWave(Archive& archive)
{
    {
        ArchiveElement element(L"shape", archive);
        if (element)
            simWaveformShapeNames().transfer(archive, waveShape);
    }
    if (archive.loading()) {
        // Only known shapes (a binary archive carries any number).
        String name;
        if (!simWaveformShapeNames().nameOf(waveShape, name))
            waveShape = SimWaveformShape::None;
    }
    double* const settings[] = {&waveMin, &waveMax, &waveStep, &waveRateMs};
    const wchar_t* const names[] = {L"min", L"max", L"step", L"rate_ms"};
    for (int i = 0; i < 4; ++i) {
        double value = *settings[i];
        transferElement(archive, names[i], value);
        if (std::isfinite(value))
            *settings[i] = value;
    }
    if (archive.loading())
        resetWaveState();
}

} // namespace korr
