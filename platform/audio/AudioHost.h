#pragma once
// Sound output devices through PortAudio, behind an interface so that the
// tests of the signal generator hand in devices and streams of their own.
//
// The system's host loads PortAudio at run time by its fixed file name
// (kPortAudioLibrary) on first use, so that the program starts on a machine
// without it; callers then learn that it is missing from available() and
// name the file in their message. Everything but the render callback runs on
// the main thread.
#include "platform/hooks/GlobalHook.h"

#include <memory>
#include <optional>
#include <string>

namespace korr::platform::audio {

// The file the system's host loads.
inline constexpr const char* kPortAudioLibrary = "libportaudio.so.2";

struct DeviceInfo
{
    int index = -1;
    std::string name;    // UTF-8
    std::string hostApi; // the host API's name, UTF-8
    int maxInputChannels = 0;
    int maxOutputChannels = 0;
    double defaultSampleRate = 0;
    double defaultHighOutputLatency = 0;
};

// A callback stream's format: 32-bit float samples, one buffer per channel
// (non-interleaved). A direction with no channels is left out.
struct StreamParameters
{
    int device = -1;
    int inputChannels = 0;
    int outputChannels = 0;
    double inputLatency = 0;
    double outputLatency = 0;
    double sampleRate = 0;
    unsigned long framesPerBuffer = 0;
};

// Fills one block of output on the audio thread. It must not block: no
// lock, no allocation, no wait.
class Renderer
{
public:
    virtual ~Renderer() = default;
    // `input` holds inputChannels buffers (or is null), `output`
    // outputChannels buffers, each of `frames` samples.
    virtual void render(const float* const* input, float* const* output,
                        unsigned long frames) noexcept = 0;
};

// An open callback stream; destroying it stops and closes it (after which
// the renderer is no longer called).
class Stream
{
public:
    virtual ~Stream() = default;
    // 0, or the host's error code.
    virtual int start() = 0;
    // The rate the stream actually runs at.
    virtual double sampleRate() const = 0;
};

class Host
{
public:
    virtual ~Host() = default;
    // The library can be loaded.
    virtual bool available() = 0;
    // 0, or the host's error code; once it succeeded later calls return 0.
    virtual int initialize() = 0;
    virtual std::string errorText(int code) = 0;
    virtual int deviceCount() = 0;
    // The device of that index, or none.
    virtual std::optional<DeviceInfo> device(int index) = 0;
    virtual bool isFormatSupported(const StreamParameters& parameters) = 0;
    // 0 with `stream` set, or the host's error code. The renderer must
    // outlive the stream.
    virtual int openStream(const StreamParameters& parameters, Renderer& renderer,
                           std::unique_ptr<Stream>& stream) = 0;
};

// Where the host comes from: a test's host installed through the hook, else
// the system's one over PortAudio.
struct HostTag;
using HostHook = korr::GlobalHook<HostTag, Host*>;

Host& host();

} // namespace korr::platform::audio
