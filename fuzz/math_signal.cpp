// Runs the math language's signal functions (other samples, differences,
// derivatives, integrals, de-clicking, filters) on untrusted bytes: a
// short log whose times may repeat or jump, fixed-rate or not, a call of a
// signal function, possibly nested in another, with extreme arguments
// (windows and taps up to 64-bit limits, NaN, infinite seconds), evaluated
// over every sample in runs of 1 to 64 lanes and at random samples. Each
// run gives values or a MathVMException.
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace lumo;

const MathValue kValues[] = {
    MathValue::ofInt(0),
    MathValue::ofInt(1),
    MathValue::ofInt(-1),
    MathValue::ofInt(2),
    MathValue::ofInt(5),
    MathValue::ofInt(30),
    MathValue::ofInt(51),
    MathValue::ofInt(10001),
    MathValue::ofInt(100000),
    MathValue::ofInt(1048576),
    MathValue::ofInt(std::numeric_limits<std::int32_t>::min()),
    MathValue::ofInt(std::numeric_limits<std::int64_t>::min()),
    MathValue::ofInt(std::numeric_limits<std::int64_t>::max()),
    MathValue::ofInt(std::int64_t(1) << 32),
    MathValue::ofUInt(~std::uint64_t(0)),
    MathValue::ofReal(0.0),
    MathValue::ofReal(0.5),
    MathValue::ofReal(-2.5),
    MathValue::ofReal(10.0),
    MathValue::ofReal(24.9),
    MathValue::ofReal(1e300),
    MathValue::ofReal(std::numeric_limits<double>::quiet_NaN()),
    MathValue::ofReal(std::numeric_limits<double>::infinity()),
    MathValue::ofReal(-std::numeric_limits<double>::infinity()),
};

// The stateful built-ins: those that read other samples.
std::vector<const MathFunction*> signalFunctions()
{
    std::vector<const MathFunction*> functions;
    for (std::size_t i = 0; i < builtinFunctionCount(); ++i) {
        const MathFunction& f = builtinFunctionAt(i);
        if ((f.flags & MathFunctionFlags::Stateful) && f.arity >= 0)
            functions.push_back(&f);
    }
    return functions;
}

class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// f(first argument, further arguments): each further one a pushed value or
// the log's second channel.
void addCall(MathProgram& program, Input& in, const MathFunction& f, const MathValue& second,
             std::size_t first)
{
    for (std::int32_t k = 1; k < f.arity; ++k) {
        const std::uint8_t choice = in.next();
        program.addPush(choice % 8 == 0 ? second : kValues[choice % std::size(kValues)]);
    }
    const std::size_t last = program.instructions().size() - 1;
    const std::size_t call = program.addCall(f, std::uint32_t(f.arity));
    if (f.arity > 0)
        program.setArgumentRange(call, {first, last});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<const MathFunction*> functions = signalFunctions();
    Input in(data, size);

    // The log: up to 48 samples of two channels.
    const std::size_t samples = 1 + in.next() % 48;
    const bool fixed = in.next() & 1;
    lumo::test::MemoryLog log;
    std::vector<TimeValue> times;
    std::vector<double> x;
    std::vector<double> c;
    TimeValue t = 0;
    for (std::size_t k = 0; k < samples; ++k) {
        times.push_back(fixed ? TimeValue(k) * 10'000'000 : t);
        t += TimeValue(in.next() % 4) * 5'000'000; // may repeat a time
        const std::uint8_t v = in.next();
        x.push_back(v % 16 == 0 ? kValues[v % std::size(kValues)].realPayload() : double(v) - 128);
        c.push_back(double(in.next() % 3) * 0.5);
    }
    if (fixed) {
        log.addEvenly("x", "", 10'000'000, x);
        log.addEvenly("c", "", 10'000'000, c);
    } else {
        log.add("x", "", times, x);
        log.add("c", "", times, c);
    }
    log.updateDuration();
    LogDataSourcePtr source(new lumo::test::MemoryLogSource(nullptr, log));
    korr::String error;
    if (!source->openFile("memory.mem", &error))
        return 0;
    const LogChannelPtr xChannel = source->channelByName("x");
    const LogChannelPtr cChannel = source->channelByName("c");
    if (!xChannel || !cChannel)
        return 0;

    MathProgram program;
    program.setTimeBase(xChannel);
    const MathValue first = program.bindChannel(xChannel);
    const MathValue second = program.bindChannel(cChannel);
    program.addPush(first);
    // One call, or one nested in another.
    const std::size_t calls = 1 + in.next() % 2;
    for (std::size_t k = 0; k < calls; ++k) {
        const MathFunction& f = *functions[in.next() % functions.size()];
        if (f.arity == 0) {
            program.addCall(f, 0);
            program.add(MathOp::Add);
        } else {
            addCall(program, in, f, second, 0);
        }
    }
    program.add(MathOp::ProgramEnd);

    MathVM vm;
    MathValueBlock result;
    const std::int32_t lanes = 1 + in.next() % 64;
    try {
        for (std::size_t at = 0; at < samples; at += std::size_t(lanes)) {
            program.seekTimeBase(std::int64_t(at));
            vm.execute(result, program, lanes);
        }
    } catch (const MathVMException&) {
    }
    // Then samples at random, with the caches of the walk above.
    while (in.more()) {
        try {
            program.seekTimeBase(in.next() % std::int64_t(samples));
            vm.execute(result, program, 1 + in.next() % 64);
        } catch (const MathVMException&) {
        }
    }
    return 0;
}
