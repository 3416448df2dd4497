#pragma once
// The signal generator's value output ("[TX] Value"): a timer on the main
// thread writes the signal's current sample, as a scaled value, into one ECU
// object, `rate` times a second (held to 1 ... 1000). The phase follows a
// millisecond stopwatch rather than the tick count, so late ticks do not
// slow the signal; the stopwatch is re-anchored every 100 s and whenever the
// frequency changes, so the phase stays continuous.
#include "app/signal_output/SignalWaveform.h"
#include "core/foundation/base/GuardedObject.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace vellora {
class ICalibration;
class MetaObject;
} // namespace vellora

namespace txcore {

inline constexpr double kMinValueRate = 1.0;
inline constexpr double kMaxValueRate = 1000.0;

class TxParameterDevice final : public wxEvtHandler, public korr::RefCountedGuardedObject
{
public:
    // The calibration the writes go through (null: the object's own).
    using CalibrationSource = std::function<vellora::ICalibration*()>;

    TxParameterDevice();
    ~TxParameterDevice() override;
    TxParameterDevice(const TxParameterDevice&) = delete;
    TxParameterDevice& operator=(const TxParameterDevice&) = delete;

    void setTarget(vellora::MetaObject* target, CalibrationSource calibration = {});
    vellora::MetaObject* target() const { return target_.get(); }

    // Stores the rate (held to 1 ... 1000; 100 when it is no number), starts
    // the timer every 1000 / rate ms and restarts the phase at 0.
    void start(double rate);
    void stop();
    bool isRunning() const;
    double rate() const { return rate_; }
    // The timer's interval for the rate, in milliseconds.
    static int intervalFor(double rate);

    // Re-anchors the phase at the old frequency, then posts the new one.
    void setFrequency(double hertz);
    // A copy replaces the waveform at once.
    void setWaveform(const GeneratorWaveform& waveform);
    const GeneratorChannel& channel() const { return channel_; }

    // One timer tick: nothing without a target or a waveform; else the
    // sample at the stopwatch's phase is written to the target's first
    // element.
    void tick();

private:
    void onTimer(wxTimerEvent& event);
    // The phase the stopwatch gives now (reading the mailbox).
    double phaseNow();
    void reanchor();

    korr::GuardedPtr<vellora::MetaObject> target_;
    CalibrationSource calibration_;
    GeneratorChannel channel_;
    double rate_ = 100.0;
    double phaseAnchor_ = 0.0;
    std::uint32_t stopwatchStart_ = 0;
    std::uint32_t elapsedMs_ = 0;
    std::unique_ptr<wxTimer> timer_;
};

} // namespace txcore
