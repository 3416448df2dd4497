/*
 * Writes a waveform sample to the target on each timer tick, taking the phase from elapsed time.
 * start, setFrequency and tick share the stopwatch start and the phase anchor, which must change
 * together or the signal jumps.
 */
#include "app/signal_output/TxParameterDevice.h"

#include "ecu/objects/MetaObject.h"
#include "platform/clock/Clock.h"

#include <cmath>

namespace txcore {

namespace {

// The state the written bytes get: a value written by the user.
constexpr std::uint8_t kUserWrite = 2;
constexpr double kReanchorSeconds = 100.0;

} // namespace

TxParameterDevice::TxParameterDevice()
    : stopwatchStart_(korr::platform::timeGetTime()), timer_(std::make_unique<wxTimer>(this))
{
    Bind(wxEVT_TIMER, &TxParameterDevice::onTimer, this, timer_->GetId());
}

TxParameterDevice::~TxParameterDevice()
{
    timer_->Stop();
    Unbind(wxEVT_TIMER, &TxParameterDevice::onTimer, this, timer_->GetId());
}

void TxParameterDevice::setTarget(vellora::MetaObject* target, CalibrationSource calibration)
{
    target_ = korr::GuardedPtr<vellora::MetaObject>(target);
    calibration_ = std::move(calibration);
}

int TxParameterDevice::intervalFor(double rate)
{
    // Truncates: 300 a second gives 3 ms. The rate must not be 0, which start ensures by clamping
    // first.
    return int(1000.0 / rate);
}

void TxParameterDevice::start(double rate)
{
    // Caught before the clamp, where fmax would ignore the NaN and yield 1 instead of 100.
    if (!(rate == rate))
        rate = 100.0;
    rate_ = std::fmin(std::fmax(rate, kMinValueRate), kMaxValueRate);
    timer_->Start(intervalFor(rate_), wxTIMER_CONTINUOUS);
    channel_.phase = 0.0;
    phaseAnchor_ = 0.0;
    stopwatchStart_ = korr::platform::timeGetTime();
}

void TxParameterDevice::stop()
{
    timer_->Stop();
}

bool TxParameterDevice::isRunning() const
{
    return timer_->IsRunning();
}

void TxParameterDevice::setFrequency(double hertz)
{
    // Must precede the publish, as phaseNow uses the newest frequency. After 250 ms at 1 Hz the
    // anchor becomes 0.25; publishing 10 Hz first would make it 0.5.
    reanchor();
    channel_.frequency.publish(hertz);
}

void TxParameterDevice::setWaveform(const GeneratorWaveform& waveform)
{
    channel_.waveform = std::make_unique<GeneratorWaveform>(waveform);
    if (channel_.waveform->cells.empty())
        channel_.waveform->cells.assign(1, 0.0f);
}

double TxParameterDevice::phaseNow()
{
    // Unsigned arithmetic spans the clock's 32-bit wrap.
    elapsedMs_ = korr::platform::timeGetTime() - stopwatchStart_;
    const double hertz = channel_.frequency.take();
    // For example, 250 ms at 3 Hz from anchor 0.5 gives 1.25, so phase 0.25.
    const double phase = std::fmod(elapsedMs_ / 1000.0 * hertz + phaseAnchor_, 1.0);
    return std::isfinite(phase) ? phase : 0.0;
}

void TxParameterDevice::reanchor()
{
    const double phase = phaseNow();
    stopwatchStart_ = korr::platform::timeGetTime();
    elapsedMs_ = 0;
    phaseAnchor_ = phase;
    channel_.phase = phase;
}

void TxParameterDevice::tick()
{
    vellora::MetaObject* target = target_.get();
    if (!target || !channel_.waveform)
        return;
    channel_.phase = phaseNow();
    if (elapsedMs_ / 1000.0 > kReanchorSeconds)
        reanchor();
    // nextSample also advances the phase, but the next tick overwrites that from the stopwatch.
    const float sample = channel_.nextSample();
    target->writeScaled(vellora::Var::ofDouble(sample), vellora::SiteIndex(), kUserWrite,
                        calibration_ ? calibration_() : nullptr);
}

void TxParameterDevice::onTimer(wxTimerEvent&)
{
    tick();
}

} // namespace txcore
