#pragma once
// A sound host for tests: devices a test lists, the rates each supports and
// failures it asks for. Its streams play nothing by themselves: a test runs
// one block at a time through run(), on whichever thread it chooses (the
// audio thread of the test), and reads the block's output buffers.
#include "platform/audio/AudioHost.h"

#include <algorithm>
#include <vector>

namespace korr::platform::audio::fake {

struct FakeDevice
{
    DeviceInfo info;
    std::vector<double> supportedRates;
};

class FakeHost;

class FakeStream final : public Stream
{
public:
    FakeStream(FakeHost& host, const StreamParameters& parameters, Renderer& renderer);
    ~FakeStream() override;

    int start() override
    {
        started = true;
        return 0;
    }
    double sampleRate() const override { return parameters.sampleRate; }

    // One block of `frames` samples a channel; the output is kept in
    // `output` (one vector a channel). Call it only while the stream lives.
    void run(unsigned long frames)
    {
        output.assign(std::size_t(parameters.outputChannels), std::vector<float>(frames, -99.0f));
        pointers.clear();
        for (std::vector<float>& channel : output)
            pointers.push_back(channel.data());
        renderer.render(nullptr, pointers.data(), frames);
    }

    FakeHost& host;
    StreamParameters parameters;
    Renderer& renderer;
    bool started = false;
    std::vector<std::vector<float>> output;
    std::vector<float*> pointers;
};

class FakeHost final : public Host
{
public:
    FakeHost() : installed_(this) {}

    FakeDevice& add(const std::string& name, int outputs, std::vector<double> rates = {44100},
                    int inputs = 0, const std::string& api = "ALSA")
    {
        FakeDevice d;
        d.info.index = int(devices.size());
        d.info.name = name;
        d.info.hostApi = api;
        d.info.maxInputChannels = inputs;
        d.info.maxOutputChannels = outputs;
        d.info.defaultSampleRate = rates.empty() ? 44100 : rates.front();
        d.info.defaultHighOutputLatency = 0.1;
        d.supportedRates = std::move(rates);
        devices.push_back(std::move(d));
        return devices.back();
    }

    bool available() override { return libraryPresent; }
    int initialize() override
    {
        ++initializeCalls;
        if (initializeError != 0)
            return initializeError;
        initialized = true;
        return 0;
    }
    std::string errorText(int code) override { return "Fake error " + std::to_string(code); }
    int deviceCount() override
    {
        if (deviceListFailsAfter >= 0)
            return std::min(int(devices.size()), deviceListFailsAfter);
        return int(devices.size());
    }
    std::optional<DeviceInfo> device(int index) override
    {
        if (index < 0 || index >= int(devices.size()))
            return std::nullopt;
        return devices[std::size_t(index)].info;
    }
    bool isFormatSupported(const StreamParameters& p) override
    {
        if (p.device < 0 || p.device >= int(devices.size()))
            return false;
        const FakeDevice& d = devices[std::size_t(p.device)];
        return std::find(d.supportedRates.begin(), d.supportedRates.end(), p.sampleRate) !=
               d.supportedRates.end();
    }
    int openStream(const StreamParameters& p, Renderer& renderer,
                   std::unique_ptr<Stream>& stream) override
    {
        if (openError != 0)
            return openError;
        ++openCount;
        auto made = std::make_unique<FakeStream>(*this, p, renderer);
        last = made.get();
        stream = std::move(made);
        return 0;
    }

    std::vector<FakeDevice> devices;
    bool libraryPresent = true;
    int initializeError = 0;
    int openError = 0;
    // When 0 or more, the device count the host reports.
    int deviceListFailsAfter = -1;
    bool initialized = false;
    int initializeCalls = 0;
    int openCount = 0;
    int liveStreams = 0;
    // The stream opened last while it lives, else null.
    FakeStream* last = nullptr;

private:
    const HostHook::Scope installed_;
};

inline FakeStream::FakeStream(FakeHost& h, const StreamParameters& p, Renderer& r)
    : host(h), parameters(p), renderer(r)
{
    ++host.liveStreams;
}

inline FakeStream::~FakeStream()
{
    --host.liveStreams;
    if (host.last == this)
        host.last = nullptr;
}

} // namespace korr::platform::audio::fake
