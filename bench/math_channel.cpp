// A parallel math channel ('a' * 2 + 1 over 4 M doubles at 1 ms, held in
// memory) read through MathChannel::readSamples by 1, 2, 4 and 8 threads at
// once, each over its own part of the samples, in blocks of 4096. Every
// thread evaluates its own copy of the program. The summary gives M
// samples/s for each thread count and the speed-up against one thread (the
// aim: at least 0.7 x threads, up to the machine's core count).
#include "analysis/logs/LogRate.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathProgram.h"
#include "bench/MemoryChannel.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using lumo::MathOp;
using lumo::MathProgram;

constexpr std::size_t kSamples = 4'000'000;
constexpr std::size_t kBlock = 4096;
constexpr int kThreadCounts[] = {1, 2, 4, 8};

const benchsupport::Samples& samples()
{
    static const benchsupport::Samples held = [] {
        benchsupport::Samples s;
        s.times.resize(kSamples);
        s.values.resize(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) {
            // Times are in nanoseconds, so sample 3 lies at 3,000,000, in step with the 1 ms rate
            // given to channelOver. The last time is near 4e12, beyond 32 bits, hence the cast
            // before the multiplication.
            s.times[i] = static_cast<lumo::TimeValue>(i) * 1'000'000;
            s.values[i] = static_cast<double>(i % 1000) * 0.5;
        }
        return s;
    }();
    return held;
}

// The program built as the optimiser leaves it, bound to the memory channel.
class BenchChannel : public lumo::MathChannel
{
public:
    // The input is kept because parseScript binds it directly; no data source is passed to the
    // base class.
    explicit BenchChannel(lumo::LogChannelPtr input)
        : MathChannel(description(), nullptr), input_(std::move(input))
    {}

protected:
    ~BenchChannel() override = default;

    // Ignores the script text and writes the operations itself: push the input, double it, add 1,
    // end. An input of 1.5 becomes 3, then 4. Constants travel as the bit pattern of a double, so
    // a numeric cast in place of bit_cast would encode a different value.
    lumo::MathStatus parseScript(MathProgram& program, const korr::String&,
                                 const lumo::MathInfoPtr&) override
    {
        program.setTimeBase(input_);
        program.addPush(program.bindChannel(input_));
        program.add(MathOp::ConstMultiply, std::bit_cast<std::uint64_t>(2.0));
        program.add(MathOp::ConstAdd, std::bit_cast<std::uint64_t>(1.0));
        program.add(MathOp::ProgramEnd);
        return {};
    }
    // Nothing is left to bind, since parseScript has already attached the input channel.
    bool bindProgram(MathProgram&, const std::vector<lumo::LayerEntry>&, std::int32_t) override
    {
        return true;
    }

private:
    static lumo::LogChannelInfoPtr description()
    {
        lumo::LogChannelInfoPtr d = lumo::LogChannelInfo::create();
        lumo::MathChannel::initMathDescription(*d, "bench");
        // The text is not parsed in this class; a change to the arithmetic belongs in parseScript.
        d->script = "'bench' * 2 + 1";
        return d;
    }

    lumo::LogChannelPtr input_;
};

lumo::MathChannel& channel()
{
    // Built and compiled once, on the first call, then shared by every reader. A failed compile
    // only prints a message and the channel is still returned, so check stderr before using the
    // figures.
    static const korr::RCPtr<BenchChannel> made = [] {
        korr::RCPtr<BenchChannel> c(new BenchChannel(
            benchsupport::channelOver(samples(), lumo::LogRate::fromMilliseconds(1))));
        c->setMathContext(lumo::MathInfoPtr(new lumo::MathInfo()));
        if (!c->compile().ok)
            std::fprintf(stderr, "the benchmark channel did not compile\n");
        return c;
    }();
    return *made;
}

// One thread's part: every sample from first to last, block by block.
double readRange(std::size_t first, std::size_t last)
{
    // The channel is shared between threads, but each call fills a block of its own.
    lumo::SampleBlock block;
    block.resize(kBlock);
    double sum = 0.0;
    for (std::size_t at = first; at < last; at += kBlock) {
        block.firstIndex = static_cast<std::int64_t>(at);
        std::int64_t next = 0;
        const std::int64_t n = channel().readSamples(block, next);
        // Unpacking one value per block gives the reads a used result while adding little to the
        // time measured.
        if (n > 0)
            sum += korr::TypedNumber::unpack(block.decoded[0].data()).toDouble();
    }
    return sum;
}

void BM_Readers(benchmark::State& state)
{
    const auto threads = static_cast<std::size_t>(state.range(0));
    // Called here so that filling the samples and compiling happen before timing starts.
    channel();
    for (auto _ : state) {
        std::vector<std::thread> workers;
        // Sized before the threads start, so each writes its own element without a lock and no
        // reallocation can move it.
        std::vector<double> sums(threads);
        // The thread counts must divide kSamples, or the remainder would go unread; 8 threads get
        // 500,000 each.
        const std::size_t part = kSamples / threads;
        // t is captured by value because the loop changes it while workers run; the references
        // stay valid until the joins below.
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] { sums[t] = readRange(t * part, (t + 1) * part); });
        for (std::thread& worker : workers)
            worker.join();
        benchmark::DoNotOptimize(sums.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}

std::string nameOf(int threads)
{
    return "Readers/" + std::to_string(threads);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int threads : kThreadCounts)
        benchmark::RegisterBenchmark("Readers", BM_Readers)
            ->Arg(threads)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto seconds = [&](int threads) {
        for (const auto& [name, value] : reporter.seconds) {
            // Names continue after the argument, as in "Readers/1/iterations:3/real_time". The
            // added slash stops a count of 1 from matching 16.
            if (name.rfind(nameOf(threads) + "/", 0) == 0)
                return value;
        }
        return 0.0;
    };
    const double one = seconds(1);
    // hardware_concurrency may return 0 when the count is unknown; the aim then assumes one core.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("\nM samples/s and speed-up against one thread (aim: 0.7 x threads, up to %u "
                "cores):\n",
                cores);
    for (int threads : kThreadCounts) {
        const double s = seconds(threads);
        if (s <= 0 || one <= 0)
            continue;
        const double speedUp = one / s;
        // On 4 cores, 8 threads are held to 0.7 * 4 = 2.8, not 5.6.
        const double aim = 0.7 * std::min<unsigned>(unsigned(threads), cores);
        std::printf("  %d threads %10.1f %8.2f %s\n", threads, kSamples / s / 1e6, speedUp,
                    speedUp >= aim ? "met" : "missed");
    }
    return 0;
}
