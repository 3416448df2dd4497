/*
 * Drives sound devices through a table of PortAudio function pointers filled at run time by
 * portAudio(). host() hands out either an installed host or the one static PortAudioHost, whose
 * initialize() must succeed before it lists devices, checks formats or opens streams. Opening a
 * stream registers renderBlock with the address of the caller's Renderer, so each block goes from
 * PortAudio's audio thread straight to that object. The returned PortAudioStream then owns the
 * PortAudio handle and ends it on destruction.
 */
#include "platform/audio/AudioHost.h"

#include "platform/dynlib/LibraryBinder.h"

#include <portaudio.h>

namespace korr::platform::audio {

namespace {

// The functions of PortAudio this host calls.
struct PortAudioFunctions
{
    // Each pointer must keep the exact signature of the PortAudio function whose name it is bound
    // to in portAudio(); a new one needs an entry in both places.
    PaError (*initialize)() = nullptr;
    PaError (*terminate)() = nullptr;
    const char* (*errorText)(PaError) = nullptr;
    PaDeviceIndex (*deviceCount)() = nullptr;
    const PaDeviceInfo* (*deviceInfo)(PaDeviceIndex) = nullptr;
    const PaHostApiInfo* (*hostApiInfo)(PaHostApiIndex) = nullptr;
    PaError (*isFormatSupported)(const PaStreamParameters*, const PaStreamParameters*,
                                 double) = nullptr;
    PaError (*openStream)(PaStream**, const PaStreamParameters*, const PaStreamParameters*,
                          double, unsigned long, PaStreamFlags, PaStreamCallback*,
                          void*) = nullptr;
    PaError (*startStream)(PaStream*) = nullptr;
    PaError (*stopStream)(PaStream*) = nullptr;
    PaError (*closeStream)(PaStream*) = nullptr;
    const PaStreamInfo* (*streamInfo)(PaStream*) = nullptr;
};

// Loaded once for the life of the process; null when the library or one of
// its functions is missing.
const PortAudioFunctions* portAudio()
{
    // The lambda runs once, on the first call, and its result is remembered even when it is null,
    // so a failed load is not tried again.
    static const PortAudioFunctions* loaded = [] () -> const PortAudioFunctions* {
        // Static, because the returned pointer and the streams' references to the table outlive
        // this lambda.
        static PortAudioFunctions functions;
        LibraryBinder binder({kPortAudioLibrary});
        binder.bind("Pa_Initialize", functions.initialize);
        binder.bind("Pa_Terminate", functions.terminate);
        binder.bind("Pa_GetErrorText", functions.errorText);
        binder.bind("Pa_GetDeviceCount", functions.deviceCount);
        binder.bind("Pa_GetDeviceInfo", functions.deviceInfo);
        binder.bind("Pa_GetHostApiInfo", functions.hostApiInfo);
        binder.bind("Pa_IsFormatSupported", functions.isFormatSupported);
        binder.bind("Pa_OpenStream", functions.openStream);
        binder.bind("Pa_StartStream", functions.startStream);
        binder.bind("Pa_StopStream", functions.stopStream);
        binder.bind("Pa_CloseStream", functions.closeStream);
        binder.bind("Pa_GetStreamInfo", functions.streamInfo);
        // Callers get the whole table or null, so one null check covers every pointer in it.
        return binder.keep() ? &functions : nullptr;
    }();
    return loaded;
}

// Turns one StreamParameters into the two optional structures PortAudio expects. The pointers
// refer to this object's own members, so use it in place and do not copy it. For example, device 3
// with 0 inputs and 2 outputs leaves inputOrNull null and points outputOrNull at a two-channel
// structure.
struct ParameterPair
{
    PaStreamParameters input{};
    PaStreamParameters output{};
    const PaStreamParameters* inputOrNull = nullptr;
    const PaStreamParameters* outputOrNull = nullptr;

    explicit ParameterPair(const StreamParameters& p)
    {
        if (p.device >= 0 && p.inputChannels > 0) {
            // Without paNonInterleaved the callback would get one mixed buffer instead of an array
            // of channel pointers, and the casts in renderBlock would be wrong.
            input = {p.device, p.inputChannels, paFloat32 | paNonInterleaved, p.inputLatency,
                     nullptr};
            inputOrNull = &input;
        }
        if (p.device >= 0 && p.outputChannels > 0) {
            output = {p.device, p.outputChannels, paFloat32 | paNonInterleaved, p.outputLatency,
                      nullptr};
            outputOrNull = &output;
        }
    }
};

class PortAudioStream final : public Stream
{
public:
    PortAudioStream(const PortAudioFunctions& pa, PaStream* stream) : pa_(pa), stream_(stream) {}
    ~PortAudioStream() override
    {
        // Pa_StopStream returns once the pending buffers have played, so the callback is no longer
        // running when the handle is closed.
        pa_.stopStream(stream_);
        pa_.closeStream(stream_);
    }
    int start() override { return pa_.startStream(stream_); }
    double sampleRate() const override
    {
        const PaStreamInfo* info = pa_.streamInfo(stream_);
        // PortAudio gives no info for a stream it rejects; 0.0 then stands for an unknown rate.
        return info ? info->sampleRate : 0.0;
    }

private:
    const PortAudioFunctions& pa_;
    PaStream* stream_;
};

// The user pointer was made from a Renderer& in openStream, so it must be cast back to exactly
// Renderer*. A null input stays null through the cast. Returning paContinue keeps the blocks
// coming until the stream is stopped.
int renderBlock(const void* input, void* output, unsigned long frames,
                const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user)
{
    static_cast<Renderer*>(user)->render(static_cast<const float* const*>(input),
                                         static_cast<float* const*>(output), frames);
    return paContinue;
}

class PortAudioHost final : public Host
{
public:
    ~PortAudioHost() override
    {
        // Pa_Terminate is owed only for a Pa_Initialize that succeeded. The flag also proves that
        // the table was loaded, which is why the methods that test it use portAudio() without a
        // null check.
        if (initialized_)
            portAudio()->terminate();
    }
    bool available() override { return portAudio() != nullptr; }
    int initialize() override
    {
        if (initialized_)
            return 0;
        const PortAudioFunctions* pa = portAudio();
        if (!pa)
            return paNotInitialized;
        const PaError error = pa->initialize();
        // A failure leaves the flag false, so a later call tries again.
        initialized_ = error == paNoError;
        return error;
    }
    std::string errorText(int code) override
    {
        const PortAudioFunctions* pa = portAudio();
        const char* text = pa ? pa->errorText(code) : nullptr;
        // Works without the library too: the paNotInitialized that initialize() returns then reads
        // "PortAudio error -10000".
        return text ? text : "PortAudio error " + std::to_string(code);
    }
    int deviceCount() override
    {
        // Pa_GetDeviceCount reports failure as a negative error code, which becomes an empty list
        // here.
        const int count = initialized_ ? portAudio()->deviceCount() : 0;
        return count > 0 ? count : 0;
    }
    std::optional<DeviceInfo> device(int index) override
    {
        if (!initialized_ || index < 0)
            return std::nullopt;
        const PortAudioFunctions& pa = *portAudio();
        const PaDeviceInfo* info = pa.deviceInfo(index);
        if (!info)
            return std::nullopt;
        DeviceInfo d;
        d.index = index;
        d.name = info->name ? info->name : "";
        // A device whose host API cannot be looked up is still returned, with hostApi left empty.
        if (const PaHostApiInfo* api = pa.hostApiInfo(info->hostApi); api && api->name)
            d.hostApi = api->name;
        d.maxInputChannels = info->maxInputChannels;
        d.maxOutputChannels = info->maxOutputChannels;
        d.defaultSampleRate = info->defaultSampleRate;
        d.defaultHighOutputLatency = info->defaultHighOutputLatency;
        return d;
    }
    bool isFormatSupported(const StreamParameters& parameters) override
    {
        if (!initialized_)
            return false;
        const ParameterPair pair(parameters);
        // Any other result is an error code, so a refused rate and a bad device both come back as
        // false.
        return portAudio()->isFormatSupported(pair.inputOrNull, pair.outputOrNull,
                                              parameters.sampleRate) == paFormatIsSupported;
    }
    int openStream(const StreamParameters& parameters, Renderer& renderer,
                   std::unique_ptr<Stream>& stream) override
    {
        if (!initialized_)
            return paNotInitialized;
        const PortAudioFunctions& pa = *portAudio();
        const ParameterPair pair(parameters);
        PaStream* opened = nullptr;
        const PaError error =
            pa.openStream(&opened, pair.inputOrNull, pair.outputOrNull, parameters.sampleRate,
                          parameters.framesPerBuffer, paNoFlag, &renderBlock, &renderer);
        // On failure the caller's stream pointer is left as it was.
        if (error != paNoError)
            return error;
        stream = std::make_unique<PortAudioStream>(pa, opened);
        return 0;
    }

private:
    bool initialized_ = false;
};

} // namespace

Host& host()
{
    // Asked on every call, so an installed host takes over at once, and the system host is not
    // even built until a call finds none installed.
    if (Host* installed = HostHook::get())
        return *installed;
    // Terminated at process exit, after the streams (owned by objects that
    // end before statics do).
    static PortAudioHost system;
    return system;
}

} // namespace korr::platform::audio
