// Compiles untrusted bytes, read as UTF-8, as the script of a math channel
// over a log held in memory, and reads samples of it. The log has fixed-
// and variable-rate channels (repeated and jumping times among them), a
// distance channel, units, laps and a second layer that lacks some of the
// channels; the channel computes in parallel or in order, layers aligned
// by time or by distance, as bits of the input choose. A compile ends with
// a status; a read gives at most the samples asked for, and an evaluation
// error stays in the channel's last error. A math failure or a
// korr::Exception is a clean end; a crash, a hang or an unbounded
// allocation is not.
#include "analysis/logdata/LayerEntry.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/testsupport/MathContextHost.h"
#include "core/foundation/base/Exception.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using lumo::TimeValue;

constexpr TimeValue kMs = 1'000'000;

std::vector<double> wave(std::size_t n, double scale, double offset)
{
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = offset + scale * std::sin(0.05 * static_cast<double>(i));
    return values;
}

lumo::test::MemoryChannel& fixed(lumo::test::MemoryLog& log, const char* name, const char* unit,
                                 TimeValue period, std::vector<double> values)
{
    lumo::test::MemoryChannel& c = log.addEvenly(name, unit, period, std::move(values));
    c.period = period;
    return c;
}

// The first layer: 4 s of data.
lumo::test::MemoryLog mainLog()
{
    lumo::test::MemoryLog log;
    fixed(log, "a", "", 10 * kMs, wave(400, 2.0, 0.5));
    fixed(log, "b", "", kMs, wave(4000, 100.0, -3.0));
    fixed(log, "c", "", 10 * kMs, std::vector<double>(400, 7.0));
    fixed(log, "Engine Speed", "angularvelocity:rpm", 10 * kMs, wave(400, 3000.0, 4000.0));
    fixed(log, "speed", "speed:km/h", 10 * kMs, wave(400, 50.0, 60.0));
    fixed(log, "Oil", "pressure:bar", 20 * kMs, wave(200, 1.5, 3.0));
    fixed(log, "B", "", 5 * kMs, wave(800, 1.0, 0.0));
    std::vector<double> metres(400);
    for (std::size_t i = 0; i < metres.size(); ++i)
        metres[i] = 0.25 * static_cast<double>(i * i) / 40.0;
    fixed(log, "Distance", "distance:m", 10 * kMs, std::move(metres));
    // Variable rate: repeated times, a jump, a lone sample far on.
    log.add("v", "", {0, 3 * kMs, 3 * kMs, 7 * kMs, 20 * kMs, 21 * kMs, 900 * kMs, 3999 * kMs},
            {1.0, 2.0, -2.0, 4.0, 8.0, std::nan(""), 1e300, -0.0});
    log.add("x", "", {5 * kMs}, {42.0});
    log.laps = {1000 * kMs, 2000 * kMs, 3000 * kMs};
    log.updateDuration();
    return log;
}

// The second layer: shorter, without "b" and "Oil", "speed" in m/s.
lumo::test::MemoryLog otherLog()
{
    lumo::test::MemoryLog log;
    fixed(log, "a", "", 10 * kMs, wave(150, -1.0, 0.0));
    fixed(log, "speed", "speed:m/s", 10 * kMs, wave(150, 10.0, 15.0));
    fixed(log, "Distance", "distance:m", 10 * kMs, wave(150, 0.0, 0.0));
    log.add("v", "", {0, kMs, 100 * kMs}, {3.0, 1.0, 2.0});
    log.laps = {500 * kMs};
    log.updateDuration();
    return log;
}

struct World
{
    lumo::test::MathContextHost host;
    lumo::LogDataSourcePtr main;
    lumo::LogDataSourcePtr other;
    std::vector<lumo::LayerEntry> layers;

    World()
    {
        main = open(mainLog());
        other = open(otherLog());
        layers = {lumo::LayerEntry(main), lumo::LayerEntry(other)};
    }

    lumo::LogDataSourcePtr open(const lumo::test::MemoryLog& log)
    {
        lumo::LogDataSourcePtr source(new lumo::test::MemoryLogSource(&host, log));
        korr::String error;
        if (!source->openFile("memory.mem", &error))
            std::abort();
        // No background statistics: they would read from other threads.
        source->setActive(false);
        return source;
    }
};

constexpr std::size_t kMaxText = 4096;
constexpr std::size_t kSamples = 256;

void read(lumo::MathChannel& channel, std::int64_t first, std::size_t count)
{
    lumo::SampleBlock block;
    block.resize(count);
    block.firstIndex = first;
    block.times.assign(count, -1);
    std::int64_t next = -1;
    const std::int64_t written = channel.readSamples(block, next);
    if (written < 0 || static_cast<std::size_t>(written) > count)
        std::abort();
    korr::String message, detail;
    channel.lastError(message, detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    if (size > kMaxText)
        return 0;
    // The choices come from the text's bytes, so that every seed is plain
    // script text.
    unsigned choice = 0;
    for (std::size_t i = 0; i < size; ++i)
        choice = choice * 31 + data[i];
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    lumo::LogChannelInfoPtr description = lumo::LogChannelInfo::create();
    lumo::MathChannel::initMathDescription(*description, "fuzzed");
    description->script = korr::String::fromUtf8(bytes);
    if (choice & 1)
        description->flags |= lumo::MathChannel::kInOrder;
    korr::RCPtr<lumo::MathChannel> channel(new lumo::MathChannel(description, world.main.get()));
    try {
        channel->setMathContext(lumo::test::MathContextHost::context());
        channel->setLayers(world.layers, (choice & 2) ? 1 : 0);
        const lumo::MathStatus status = channel->compile();
        if (!status.ok && status.message.empty())
            std::abort();
        if (status.ok) {
            read(*channel, 0, kSamples);
            // A read further on, then one back at the start: the in-order
            // walk starts again.
            read(*channel, 1 + (choice >> 2) % 512, 64);
            read(*channel, 0, 8);
        }
    } catch (const lumo::MathVMException&) {
    } catch (const korr::Exception&) {
    }
    return 0;
}
