#pragma once
// The signal generator's sound output: PortAudio made ready once for the
// process (SignalAudio), and the output device that all signal generator
// views of the process share (AudioDevice), each view playing one of its
// output channels. The samples are computed in the stream's callback on the
// audio thread; everything else runs on the main thread.
//
// Hand-over to the audio thread is lock-free, per channel: the frequency
// through the channel's mailbox, the enabled flag and a phase reset by
// atomic stores, and the waveform through an atomic pending slot. The
// callback installs a pending waveform itself and puts the one it replaces
// into the channel's retired slot; the main thread frees that one (at its
// next hand-over to the channel, or when the stream closes), so the callback
// never allocates or frees. It takes a pending waveform only while the
// retired slot is empty, so each channel holds at most three records.
#include "app/signal_output/SignalWaveform.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "platform/audio/AudioHost.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace txcore {

// What the signal generator itself refuses.
class GeneratorException : public korr::Exception
{
public:
    explicit GeneratorException(const korr::String& message) : korr::Exception(message) {}
};

// PortAudio for the whole process.
class SignalAudio
{
public:
    SignalAudio() = delete;

    // Loads and initialises PortAudio unless that is done. Throws
    // korr::Exception "Failed to load %0" (the library's file) or "Failed to
    // initialize portaudio: %0" (PortAudio's text); a later call tries again.
    static void ensureReady();
    // The devices PortAudio lists (after ensureReady).
    static int deviceCount();
    // The device of that index; none for a negative or unknown one.
    static std::optional<korr::platform::audio::DeviceInfo> deviceAt(int index);
    // A callback stream over every input and output channel of the device,
    // 32-bit float, one buffer a channel, at `rate` (the device's default
    // rate for 0), its default high output latency, 4096 frames a buffer.
    // None when the device has no channel at all.
    static std::optional<korr::platform::audio::StreamParameters>
    streamParameters(const korr::platform::audio::DeviceInfo& device, double rate);
    static bool isFormatSupported(const korr::platform::audio::StreamParameters& parameters);
    // PortAudio's text for its error code.
    static korr::String errorText(int code);
};

inline constexpr unsigned long kGeneratorFramesPerBuffer = 4096;

class AudioDevice final : public korr::RefCountedGuardedObject,
                          private korr::platform::audio::Renderer
{
public:
    // The shared device of that PortAudio device index: the live one, else a
    // new one recorded in the process's registry (main thread only).
    static korr::RefCountedGuardedPtr<AudioDevice> forDevice(int device);
    // Devices in the registry, alive or not (for the tests).
    static std::size_t registeredDevices();

    explicit AudioDevice(int device);
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int device() const { return device_; }

    // Without a stream the channel storage grows to the channel; with one a
    // channel beyond the stream's is ignored.
    void setFrequency(std::size_t channel, double hertz);
    // On also restarts every channel's phase at the next block.
    void setChannelEnabled(std::size_t channel, bool on);
    bool isChannelEnabled(std::size_t channel) const;
    // Posts a copy; a copy still pending is freed.
    void setWaveform(std::size_t channel, const GeneratorWaveform& waveform);

    // Opens and starts the callback stream over the device's output
    // channels, to which the channel storage is resized first. Throws
    // GeneratorException "Stream is already open", or korr::Exception with
    // PortAudio's text when PortAudio refuses.
    void open(const korr::platform::audio::StreamParameters& parameters);
    void close();
    bool isOpen() const { return stream_ != nullptr; }
    // 44100 until a stream opens, then the stream's rate.
    double sampleRate() const { return sampleRate_; }
    std::size_t channelCount() const { return channels_.size(); }
    const korr::platform::audio::StreamParameters& parameters() const { return parameters_; }

    // The stream's callback (audio thread): one block of every channel,
    // from the last to the first. No allocation, no lock, no wait.
    void render(const float* const* input, float* const* output,
                unsigned long frames) noexcept override;

private:
    struct Slot
    {
        GeneratorChannel channel;
        // Handed over by the main thread, taken by the callback.
        std::atomic<GeneratorWaveform*> pending{nullptr};
        // Replaced by the callback, freed by the main thread.
        std::atomic<GeneratorWaveform*> retired{nullptr};
        ~Slot();
    };

    Slot* slot(std::size_t channel);
    static void freeRetired(Slot& slot);

    int device_;
    std::vector<std::unique_ptr<Slot>> channels_;
    std::unique_ptr<korr::platform::audio::Stream> stream_;
    double sampleRate_ = 44100.0;
    korr::platform::audio::StreamParameters parameters_;
    std::atomic<int> resetPhases_{0};
};

} // namespace txcore
