/*
 * Builds PortAudio stream parameters from a device's description and plays the generator channels
 * in the stream's callback. The order is ensureReady, deviceAt and streamParameters, then
 * forDevice and open; the channel setters work before and after open. channels_ is shared by both
 * threads: its length stays fixed while a stream lives, and settings reach the callback through
 * atomics inside the slots. Destroying the device closes the stream before the slots are freed.
 */
#include "app/signal_output/AudioDevice.h"

#include <algorithm>
#include <map>

namespace txcore {

namespace audio = korr::platform::audio;

// ---- SignalAudio ----------------------------------------------------------------------------

void SignalAudio::ensureReady()
{
    audio::Host& host = audio::host();
    if (!host.available())
        throw korr::Exception(
            korr::String(korr::translate("Failed to load %0")).arg(audio::kPortAudioLibrary));
    if (const int error = host.initialize(); error != 0)
        throw korr::Exception(korr::String(korr::translate("Failed to initialize portaudio: %0"))
                                  .arg(korr::String::fromUtf8(host.errorText(error))));
}

int SignalAudio::deviceCount()
{
    return audio::host().deviceCount();
}

std::optional<audio::DeviceInfo> SignalAudio::deviceAt(int index)
{
    if (index < 0)
        return std::nullopt;
    return audio::host().device(index);
}

std::optional<audio::StreamParameters> SignalAudio::streamParameters(const audio::DeviceInfo& device,
                                                                     double rate)
{
    if (device.index < 0 || (device.maxInputChannels <= 0 && device.maxOutputChannels <= 0))
        return std::nullopt;
    audio::StreamParameters p;
    p.device = device.index;
    // Negative counts become 0, so a device with -1 inputs and 2 outputs gives an output-only
    // stream.
    p.inputChannels = std::max(device.maxInputChannels, 0);
    p.outputChannels = std::max(device.maxOutputChannels, 0);
    p.inputLatency = device.defaultHighOutputLatency;
    p.outputLatency = device.defaultHighOutputLatency;
    p.sampleRate = rate != 0 ? rate : device.defaultSampleRate;
    p.framesPerBuffer = kGeneratorFramesPerBuffer;
    return p;
}

bool SignalAudio::isFormatSupported(const audio::StreamParameters& parameters)
{
    return audio::host().isFormatSupported(parameters);
}

korr::String SignalAudio::errorText(int code)
{
    return korr::String::fromUtf8(audio::host().errorText(code));
}

// ---- AudioDevice ----------------------------------------------------------------------------

namespace {

// The shared devices by PortAudio device index (main thread only).
std::map<int, korr::GuardedPtr<AudioDevice>>& registry()
{
    static std::map<int, korr::GuardedPtr<AudioDevice>> devices;
    return devices;
}

} // namespace

korr::RefCountedGuardedPtr<AudioDevice> AudioDevice::forDevice(int device)
{
    // Indexing inserts an empty entry for a new device. The reference stays valid while the device
    // is built, as std::map does not move its elements.
    korr::GuardedPtr<AudioDevice>& entry = registry()[device];
    if (AudioDevice* live = entry.get())
        return korr::RefCountedGuardedPtr<AudioDevice>(live);
    korr::RefCountedGuardedPtr<AudioDevice> made(new AudioDevice(device));
    entry = korr::GuardedPtr<AudioDevice>(made.get());
    return made;
}

std::size_t AudioDevice::registeredDevices()
{
    return registry().size();
}

AudioDevice::Slot::~Slot()
{
    delete pending.exchange(nullptr);
    delete retired.exchange(nullptr);
}

AudioDevice::AudioDevice(int device) : device_(device) {}

AudioDevice::~AudioDevice()
{
    close();
    std::map<int, korr::GuardedPtr<AudioDevice>>& devices = registry();
    // An entry naming another live device stays, which matters when a device was constructed
    // directly with an index that is already registered.
    if (auto it = devices.find(device_); it != devices.end() && (!it->second || it->second.get() == this))
        devices.erase(it);
}

AudioDevice::Slot* AudioDevice::slot(std::size_t channel)
{
    // Growth happens only while closed, since push_back could move the array under the callback.
    // Closed with 2 slots, slot(6) adds five and returns the seventh; open with 4, it returns null
    // and the setters do nothing.
    if (!isOpen())
        while (channels_.size() <= channel)
            channels_.push_back(std::make_unique<Slot>());
    return channel < channels_.size() ? channels_[channel].get() : nullptr;
}

void AudioDevice::freeRetired(Slot& slot)
{
    delete slot.retired.exchange(nullptr, std::memory_order_acq_rel);
}

void AudioDevice::setFrequency(std::size_t channel, double hertz)
{
    if (Slot* s = slot(channel))
        s->channel.frequency.publish(hertz);
}

void AudioDevice::setChannelEnabled(std::size_t channel, bool on)
{
    if (Slot* s = slot(channel)) {
        s->channel.enabled.store(on ? 1 : 0, std::memory_order_release);
        // Raised after the flag, so a block that takes the reset also sees the channel enabled and
        // does not spend the reset while it is still silent.
        if (on)
            resetPhases_.store(1, std::memory_order_release);
    }
}

bool AudioDevice::isChannelEnabled(std::size_t channel) const
{
    return channel < channels_.size() &&
           channels_[channel]->channel.enabled.load(std::memory_order_acquire) != 0;
}

void AudioDevice::setWaveform(std::size_t channel, const GeneratorWaveform& waveform)
{
    Slot* s = slot(channel);
    if (!s)
        return;
    // Emptying the retired slot first lets the next block take the copy posted below.
    freeRetired(*s);
    auto copy = std::make_unique<GeneratorWaveform>(waveform);
    if (copy->cells.empty())
        copy->cells.assign(1, 0.0f);
    // The exchange yields either a copy the callback never took, which is freed here, or null if
    // the callback already owns it.
    delete s->pending.exchange(copy.release(), std::memory_order_acq_rel);
}

void AudioDevice::open(const audio::StreamParameters& parameters)
{
    if (isOpen())
        throw GeneratorException(korr::translate("Stream is already open"));
    parameters_ = parameters;
    const std::size_t n = std::size_t(std::max(parameters.outputChannels, 0));
    // Slots beyond the stream's outputs are destroyed with their settings; the kept ones retain
    // what was set before opening.
    channels_.resize(std::min(channels_.size(), n));
    while (channels_.size() < n)
        channels_.push_back(std::make_unique<Slot>());
    for (const std::unique_ptr<Slot>& s : channels_)
        freeRetired(*s);
    audio::Host& host = audio::host();
    // Held locally until started: a throw below destroys the stream and leaves stream_ null, so
    // isOpen() stays false.
    std::unique_ptr<audio::Stream> stream;
    if (const int error = host.openStream(parameters, *this, stream); error != 0)
        throw korr::Exception(korr::String::fromUtf8(host.errorText(error)));
    // Stored before start(), because render divides by it without synchronisation.
    sampleRate_ = stream->sampleRate();
    resetPhases_.store(1, std::memory_order_release);
    if (const int error = stream->start(); error != 0)
        throw korr::Exception(korr::String::fromUtf8(host.errorText(error)));
    stream_ = std::move(stream);
}

void AudioDevice::close()
{
    // Destroying the stream stops it: the callback has ended when it returns.
    stream_.reset();
    // Installed and pending waveforms stay in their slots, so a later open plays them again.
    for (const std::unique_ptr<Slot>& s : channels_)
        freeRetired(*s);
}

void AudioDevice::render(const float* const*, float* const* output, unsigned long frames) noexcept
{
    // Read and cleared once a block, so one request reaches each enabled channel; a request made
    // during the block waits for the next.
    const bool reset = resetPhases_.exchange(0, std::memory_order_acq_rel) != 0;
    const double rate = sampleRate_ > 0 ? sampleRate_ : 44100.0;
    for (std::size_t k = channels_.size(); k-- > 0;) {
        Slot& s = *channels_[k];
        GeneratorChannel& channel = s.channel;
        // Overwriting a filled retired slot would leak the record in it. A first waveform replaces
        // null, which leaves the slot empty, so a second can be taken before the main thread frees
        // anything.
        if (!s.retired.load(std::memory_order_acquire))
            if (GeneratorWaveform* taken = s.pending.exchange(nullptr, std::memory_order_acq_rel)) {
                s.retired.store(channel.waveform.release(), std::memory_order_release);
                channel.waveform.reset(taken);
            }
        float* out = output[k];
        if (channel.waveform && channel.enabled.load(std::memory_order_acquire)) {
            if (reset)
                channel.phase = 0.0;
            // Periods a sample: 4 Hz at a rate of 8 gives 0.5.
            channel.phaseIncrement = channel.frequency.take() / rate;
            channel.fill(out, frames);
        } else {
            std::fill(out, out + frames, 0.0f);
        }
    }
}

} // namespace txcore
