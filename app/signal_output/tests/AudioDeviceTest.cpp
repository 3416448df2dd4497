/*
 * Drives AudioDevice and SignalAudio against a fake audio host, so blocks run on demand and their
 * samples can be compared exactly. Most tests open a device, post settings and call run on the
 * host's last stream; the final one runs blocks from a second thread while the main thread keeps
 * posting.
 */
#include "app/signal_output/AudioDevice.h"
#include "platform/audio/testsupport/FakeAudioHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace txcore {
namespace {

namespace fake = korr::platform::audio::fake;

// Each test gets its own fake host with two devices. Device references are locals of the test
// bodies, so they are released, and their streams closed, before the host member goes.
class AudioDeviceTest : public ::testing::Test
{
protected:
    AudioDeviceTest()
    {
        host.add("Speakers", 2, {44100, 48000});
        // Rates of 8 and 16 keep the phase steps large enough to work out the samples by hand.
        host.add("Headset", 4, {8, 16}, 1, "JACK");
    }
    // The device opened over all its output channels at `rate`.
    korr::RefCountedGuardedPtr<AudioDevice> opened(int index, double rate)
    {
        korr::RefCountedGuardedPtr<AudioDevice> device = AudioDevice::forDevice(index);
        SignalAudio::ensureReady();
        // Both optionals are dereferenced unchecked, so the index must name a listed device that
        // has channels.
        device->open(*SignalAudio::streamParameters(*SignalAudio::deviceAt(index), rate));
        return device;
    }
    static GeneratorWaveform wave(std::vector<float> cells, bool interpolate = false)
    {
        return GeneratorWaveform{interpolate, std::move(cells)};
    }

    fake::FakeHost host;
};

TEST_F(AudioDeviceTest, ReadinessNamesTheLibraryOrPortAudiosError)
{
    host.libraryPresent = false;
    try {
        SignalAudio::ensureReady();
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), korr::String("Failed to load libportaudio.so.2"));
    }
    host.libraryPresent = true;
    host.initializeError = -9999;
    try {
        SignalAudio::ensureReady();
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), korr::String("Failed to initialize portaudio: Fake error -9999"));
    }
    // Clearing the error and calling again shows that earlier failures do not stick.
    host.initializeError = 0;
    EXPECT_NO_THROW(SignalAudio::ensureReady());
    EXPECT_EQ(SignalAudio::deviceCount(), 2);
    EXPECT_FALSE(SignalAudio::deviceAt(-1));
}

TEST_F(AudioDeviceTest, StreamParametersCoverEveryChannelOfTheDevice)
{
    const korr::platform::audio::DeviceInfo headset = *SignalAudio::deviceAt(1);
    const auto p = SignalAudio::streamParameters(headset, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->inputChannels, 1);
    EXPECT_EQ(p->outputChannels, 4);
    // A requested rate of 0 falls back to the device's default, here the first rate listed for it;
    // the 16 below is passed through.
    EXPECT_EQ(p->sampleRate, 8.0);
    EXPECT_EQ(p->framesPerBuffer, 4096u);
    EXPECT_EQ(SignalAudio::streamParameters(headset, 16)->sampleRate, 16.0);
    EXPECT_TRUE(SignalAudio::isFormatSupported(*SignalAudio::streamParameters(headset, 16)));
    EXPECT_FALSE(SignalAudio::isFormatSupported(*SignalAudio::streamParameters(headset, 44100)));
    korr::platform::audio::DeviceInfo mute = headset;
    mute.maxInputChannels = mute.maxOutputChannels = 0;
    EXPECT_FALSE(SignalAudio::streamParameters(mute, 0));
}

TEST_F(AudioDeviceTest, ViewsShareOneDeviceUntilTheLastReleaseRemovesIt)
{
    // The registry is static and outlives a single test, so the counts are compared with this
    // starting value rather than with 0.
    const std::size_t before = AudioDevice::registeredDevices();
    korr::RefCountedGuardedPtr<AudioDevice> first = opened(0, 44100);
    korr::RefCountedGuardedPtr<AudioDevice> second = AudioDevice::forDevice(0);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_TRUE(second->isOpen());
    EXPECT_EQ(host.openCount, 1);
    EXPECT_EQ(AudioDevice::registeredDevices(), before + 1);
    try {
        second->open(*SignalAudio::streamParameters(*SignalAudio::deviceAt(0), 44100));
        FAIL();
    } catch (const GeneratorException& e) {
        EXPECT_EQ(e.message(), korr::String("Stream is already open"));
    }
    // The second reference still holds the device, so its stream must survive this release; only
    // the next one closes it and removes the registry entry.
    first.reset();
    EXPECT_EQ(host.liveStreams, 1);
    second.reset();
    EXPECT_EQ(host.liveStreams, 0);
    EXPECT_EQ(AudioDevice::registeredDevices(), before);
    // The index is free again, so this is a new device without a stream.
    korr::RefCountedGuardedPtr<AudioDevice> again = AudioDevice::forDevice(0);
    EXPECT_FALSE(again->isOpen());
}

TEST_F(AudioDeviceTest, ChannelStorageGrowsWithoutAStreamAndFitsTheStreamOnceOpen)
{
    korr::RefCountedGuardedPtr<AudioDevice> device = AudioDevice::forDevice(1);
    // Channel 6 needs seven slots. Opening then cuts them to the headset's four outputs, dropping
    // this frequency.
    device->setFrequency(6, 10.0);
    EXPECT_EQ(device->channelCount(), 7u);
    SignalAudio::ensureReady();
    device->open(*SignalAudio::streamParameters(*SignalAudio::deviceAt(1), 16));
    EXPECT_EQ(device->channelCount(), 4u);
    EXPECT_EQ(device->sampleRate(), 16.0);
    // With a stream open the call finds no slot and is ignored, and the query answers false for a
    // channel out of range.
    device->setChannelEnabled(6, true);
    EXPECT_EQ(device->channelCount(), 4u);
    EXPECT_FALSE(device->isChannelEnabled(6));
}

TEST_F(AudioDeviceTest, OpeningRefusedByPortAudioLeavesNoStream)
{
    // The refusal comes from openStream, before stream_ is assigned, so the device still counts as
    // closed.
    host.openError = -9996;
    korr::RefCountedGuardedPtr<AudioDevice> device = AudioDevice::forDevice(0);
    SignalAudio::ensureReady();
    try {
        device->open(*SignalAudio::streamParameters(*SignalAudio::deviceAt(0), 44100));
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), korr::String("Fake error -9996"));
    }
    EXPECT_FALSE(device->isOpen());
}

TEST_F(AudioDeviceTest, EnabledChannelsPlayTheirWaveformOthersAreSilent)
{
    korr::RefCountedGuardedPtr<AudioDevice> device = opened(1, 8);
    // At half the rate every period is two samples, at the phases 0 and 0.5.
    device->setWaveform(0, wave({1, 2, 3, 4}));
    device->setFrequency(0, 4.0);
    device->setChannelEnabled(0, true);
    device->setWaveform(1, wave({5}));
    host.last->run(4);
    // The step is 4 / 8 = 0.5. Phase 0.5 over four cells is position 2, whose value is 3, so 1 and
    // 3 alternate. Channel 1 has a waveform but was never enabled, and channel 3 has neither.
    EXPECT_EQ(host.last->output[0], (std::vector<float>{1, 3, 1, 3}));
    EXPECT_EQ(host.last->output[1], (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(host.last->output[3], (std::vector<float>{0, 0, 0, 0}));

    device->setChannelEnabled(0, false);
    host.last->run(2);
    EXPECT_EQ(host.last->output[0], (std::vector<float>{0, 0}));
}

TEST_F(AudioDeviceTest, EnablingASecondChannelRestartsEveryPhase)
{
    korr::RefCountedGuardedPtr<AudioDevice> device = opened(1, 8);
    device->setWaveform(0, wave({1, 2, 3, 4, 5, 6, 7, 8}));
    // A step of 1 / 8 over eight cells plays one cell a sample.
    device->setFrequency(0, 1.0);
    device->setChannelEnabled(0, true);
    host.last->run(3);
    EXPECT_EQ(host.last->output[0], (std::vector<float>{1, 2, 3}));
    device->setWaveform(2, wave({9, 8}));
    device->setFrequency(2, 4.0);
    // Channel 0 stands at phase 0.375 here. Enabling channel 2 sends it back to 0 as well, so it
    // repeats 1, 2 and both start together; the block after that has no reset and goes on with 3,
    // 4.
    device->setChannelEnabled(2, true);
    host.last->run(2);
    EXPECT_EQ(host.last->output[0], (std::vector<float>{1, 2}));
    EXPECT_EQ(host.last->output[2], (std::vector<float>{9, 8}));
    host.last->run(2);
    EXPECT_EQ(host.last->output[0], (std::vector<float>{3, 4}));
}

TEST_F(AudioDeviceTest, TheLatestWaveformWinsAndNoneIsLost)
{
    korr::RefCountedGuardedPtr<AudioDevice> device = opened(0, 44100);
    device->setChannelEnabled(1, true);
    // At 0 Hz the phase stays at 0, so each block reads the first cell and the sample tells which
    // waveform is installed.
    device->setFrequency(1, 0.0);
    device->setWaveform(1, wave({1}));
    // No block has run since the previous call, so {1} is still pending and is freed unplayed.
    device->setWaveform(1, wave({2}));
    host.last->run(1);
    EXPECT_EQ(host.last->output[1][0], 2.0f);
    // The replaced record goes back to the main thread, which frees it at
    // its next hand-over.
    device->setWaveform(1, wave({3}));
    host.last->run(1);
    EXPECT_EQ(host.last->output[1][0], 3.0f);
    // An empty table is posted as a single zero cell, so the output falls to 0 although the
    // channel stays enabled.
    device->setWaveform(1, wave({}));
    host.last->run(1);
    EXPECT_EQ(host.last->output[1][0], 0.0f);
}

// The hand-over under a thread that plays as the audio thread does: run it
// under ThreadSanitizer (the tsan build) to see that nothing races.
TEST_F(AudioDeviceTest, HandOverToAPlayingThreadIsRaceFree)
{
    korr::RefCountedGuardedPtr<AudioDevice> device = opened(1, 48);
    fake::FakeStream* stream = host.last;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> sawNonSilence{false};
    std::thread audio([&] {
        while (!stop.load()) {
            stream->run(64);
            for (float sample : stream->output[3])
                if (sample != 0.0f)
                    sawNonSilence.store(true);
            blocks.fetch_add(1);
        }
    });
    // Runs at least 2000 rounds and until 50 blocks have played, so that the two threads really
    // overlap. The first cell is 1 to 7 and the second 2, with no zero among them: a non-zero
    // sample therefore means that an enabled channel played a posted waveform.
    for (int i = 0; i < 2000 || blocks.load() < 50; ++i) {
        device->setWaveform(3, wave({float(i % 7 + 1), 2.0f}, i % 2 == 0));
        device->setFrequency(3, double(i % 24));
        device->setChannelEnabled(3, i % 5 != 0);
        device->setChannelEnabled(2, i % 3 == 0);
        if (i % 3 == 0)
            std::this_thread::yield();
    }
    // The last round may have left the channel off. The block now running may already have passed
    // channel 3, so two more are awaited: the second of them starts after the enable and must
    // sound.
    device->setChannelEnabled(3, true);
    const int seen = blocks.load();
    while (blocks.load() < seen + 2)
        std::this_thread::yield();
    stop.store(true);
    // The thread uses a raw pointer to the device's stream, so it has to end before the device is
    // released at the end of the test.
    audio.join();
    EXPECT_TRUE(sawNonSilence.load());
}

} // namespace
} // namespace txcore
