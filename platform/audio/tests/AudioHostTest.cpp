/*
 * Checks the system host against real hardware and the hook that replaces it. The first test walks
 * the full sequence of loading, initializing, choosing a device, opening, starting and closing,
 * and skips at whichever early step the machine cannot provide. The second compares addresses
 * returned by host() around the life of a FakeHost.
 */
#include "platform/audio/AudioHost.h"
#include "platform/audio/testsupport/FakeAudioHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace korr::platform::audio {
namespace {

// Counts the blocks PortAudio asks for and writes silence.
class SilentRenderer : public Renderer
{
public:
    void render(const float* const*, float* const* output, unsigned long frames) noexcept override
    {
        for (int c = 0; c < channels; ++c)
            for (unsigned long i = 0; i < frames; ++i)
                output[c][i] = 0.0f;
        blocks.fetch_add(1);
    }
    // Set before the stream opens, since the audio thread reads it without a lock.
    int channels = 0;
    std::atomic<int> blocks{0};
};

// The system's host, where the machine has a sound output; the build and CI
// machines have none, and then the test says it skipped.
TEST(AudioHostTest, SystemHostPlaysAStreamWhereThereIsADevice)
{
    Host& system = host();
    if (!system.available())
        GTEST_SKIP() << kPortAudioLibrary << " cannot be loaded";
    if (const int error = system.initialize(); error != 0)
        GTEST_SKIP() << "PortAudio does not start: " << system.errorText(error);
    std::optional<DeviceInfo> output;
    // Stops at the first device with an output channel.
    for (int i = 0; i < system.deviceCount() && !output; ++i)
        if (std::optional<DeviceInfo> d = system.device(i); d && d->maxOutputChannels > 0)
            output = d;
    if (!output)
        GTEST_SKIP() << "no sound output device";

    StreamParameters p;
    p.device = output->index;
    p.outputChannels = output->maxOutputChannels;
    p.outputLatency = output->defaultHighOutputLatency;
    p.sampleRate = output->defaultSampleRate;
    p.framesPerBuffer = 4096;
    // Declared before the stream, so that even an early return destroys the stream first and the
    // renderer outlives it.
    SilentRenderer renderer;
    renderer.channels = p.outputChannels;
    std::unique_ptr<Stream> stream;
    const int opened = system.openStream(p, renderer, stream);
    if (opened != 0)
        GTEST_SKIP() << "the device refuses a stream: " << system.errorText(opened);
    ASSERT_EQ(stream->start(), 0);
    EXPECT_GT(stream->sampleRate(), 0.0);
    // Waits at most 200 x 10 ms, about two seconds, and leaves early after two blocks.
    for (int i = 0; i < 200 && renderer.blocks.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Closing the stream ends the callbacks, so the count below is final.
    stream.reset();
    EXPECT_GE(renderer.blocks.load(), 1);
}

TEST(AudioHostTest, InstalledHostStandsInForTheSystemOneForItsLife)
{
    Host* before = &host();
    {
        fake::FakeHost fake;
        EXPECT_EQ(&host(), &fake);
    }
    EXPECT_EQ(&host(), before);
}

} // namespace
} // namespace korr::platform::audio
