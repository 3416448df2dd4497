// Readers of a parallel and an in-order math channel (two of each, the
// in-order ones upgrading their lock) racing invalidations, compiles, new
// descriptions, new layers, a channel whose reads fail and a constant.
// Every sample a read returns must be the channel's value; nothing may crash or hang.
#include "analysis/math/MathChannel.h"
#include "analysis/math/tests/MathChannelTestSupport.h"
#include "analysis/math/tests/MathTestValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

using lumo::LogChannelPtr;
using lumo::MathChannel;
using lumo::MathOp;
using lumo::MathProgram;
using lumo::MathStatus;
using lumo::MathValue;

constexpr int kSamples = 3000;
constexpr int kRounds = 150;

struct MathChannelStress : ::testing::Test
{
    MathChannelStress()
    {
        std::vector<double> values(kSamples);
        for (int i = 0; i < kSamples; ++i)
            values[i] = i;
        log.addEvenly("a", "", 1'000'000, values).period = 1'000'000;
        log.updateDuration();
        source = lumo::LogDataSourcePtr(new lumo::test::MemoryLogSource(&host, log));
        korr::String error;
        EXPECT_TRUE(source->openFile("memory.mem", &error));
        source->setActive(false);
    }
    ~MathChannelStress() override { source->closeFile(); }

    korr::RCPtr<MathChannel> script(const char* name, const char* text, std::uint32_t flags)
    {
        lumo::LogChannelInfoPtr d = mathtest::mathDescription(name, text);
        d->flags |= flags;
        korr::RCPtr<MathChannel> made(new MathChannel(d, source.get()));
        made->setMathContext(host.context);
        return made;
    }

    mathtest::CountingHost host;
    lumo::test::MemoryLog log;
    lumo::LogDataSourcePtr source;
};

TEST_F(MathChannelStress, ReadersRaceInvalidationCompileDescriptionsLayersAndErrors)
{
    // 'a' * 2 in parallel, 'a' + 1 in order; each script has a twin of the
    // same values that the mutators switch to.
    auto parallel = script("parallel", "'a' * 2", 0);
    auto inOrder = script("ordered", "'a' + 1", MathChannel::kInOrder);
    ASSERT_TRUE(parallel->compile().ok);
    ASSERT_TRUE(inOrder->compile().ok);
    // A variable read before it has a value: every read fails.
    korr::RCPtr<mathtest::HandMathChannel> failing(new mathtest::HandMathChannel(
        mathtest::mathDescription("failing"), source.get(), [this](MathProgram& p) {
            const LogChannelPtr a = source->channelByName("a");
            p.setTimeBase(a);
            p.variableNames() = {"x"};
            p.addPush(MathValue::ofVariable(0));
            p.addPush(MathValue::ofVariable(0));
            p.addPush(p.bindChannel(a));
            p.add(MathOp::Add);
            p.add(MathOp::Assign);
            p.add(MathOp::ProgramEnd);
            return MathStatus{};
        }));
    failing->setMathContext(host.context);
    failing->compile();

    std::atomic<bool> bad{false};
    std::atomic<long> served{0};
    const auto reader = [&](MathChannel& channel, double scale, double offset, unsigned seed) {
        std::mt19937 random(seed);
        for (int round = 0; round < kRounds * 4; ++round) {
            const std::int64_t first = random() % kSamples;
            const std::size_t count = 1 + random() % 300;
            const auto r = mathtest::readChannel(channel, first, count, round % 2 == 0);
            for (std::int64_t i = 0; i < r.written; ++i) {
                if (r.number(i) != double(first + i) * scale + offset)
                    bad = true;
            }
            served += r.written;
            if (round % 16 == 0) {
                lumo::TimeValue time = 0;
                channel.timeAtIndex(time, first);
                std::int64_t index = 0;
                channel.indexAtTime(time, index);
            }
        }
    };

    std::vector<std::thread> threads;
    threads.emplace_back(reader, std::ref(*parallel), 2.0, 0.0, 1u);
    threads.emplace_back(reader, std::ref(*parallel), 2.0, 0.0, 2u);
    threads.emplace_back(reader, std::ref(*inOrder), 1.0, 1.0, 3u);
    threads.emplace_back(reader, std::ref(*inOrder), 1.0, 1.0, 4u);
    threads.emplace_back([&] {
        for (int round = 0; round < kRounds; ++round) {
            parallel->setScript(round % 2 ? "2 * 'a'" : "'a' * 2");
            inOrder->invalidate();
            parallel->compile();
            inOrder->compile();
        }
    });
    threads.emplace_back([&] {
        const std::vector<lumo::LayerEntry> layers{lumo::LayerEntry(source)};
        for (int round = 0; round < kRounds; ++round) {
            lumo::LogChannelInfoPtr d = inOrder->description()->cloneWithSensor();
            d->cacheTime += 1;
            d->storedMaximum = round;
            inOrder->applyDescription(d);
            parallel->setLayers(round % 2 ? layers : std::vector<lumo::LayerEntry>{}, 0);
            inOrder->setLayers(layers, round % 2);
            parallel->compile();
            inOrder->compile();
        }
    });
    // A constant, computed once under the upgraded lock, while it is
    // invalidated and compiled again.
    auto constant = script("constant", "1 + 2", 0);
    constant->compile();
    threads.emplace_back([&] {
        for (int round = 0; round < kRounds * 4; ++round) {
            const auto r = mathtest::readChannel(*constant, 0, 4);
            if (r.written > 1 || (r.written == 1 && r.number(0) != 3.0))
                bad = true;
        }
    });
    threads.emplace_back([&] {
        for (int round = 0; round < kRounds; ++round) {
            constant->invalidate();
            constant->compile();
        }
    });
    threads.emplace_back([&] {
        for (int round = 0; round < kRounds; ++round) {
            mathtest::readChannel(*failing, round % kSamples, 50);
            if (round % 4 == 0) {
                failing->invalidate();
                failing->compile();
            }
        }
    });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(bad.load());
    // Once the mutators are done every channel reads again.
    ASSERT_TRUE(parallel->compile().ok);
    ASSERT_TRUE(inOrder->compile().ok);
    EXPECT_EQ(mathtest::readChannel(*parallel, 10, 5).number(4), 28.0);
    EXPECT_EQ(mathtest::readChannel(*inOrder, 10, 5).number(4), 15.0);
    korr::String message, detail;
    EXPECT_FALSE(failing->lastError(message, detail));
    EXPECT_EQ(message.toStdString(), "Variable 'x' does not have a value");
}

} // namespace
