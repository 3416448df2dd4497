// Runs math programs made from untrusted bytes: well-formed postfix
// instruction vectors of pushed extremes (NaN, infinities, 64-bit limits,
// shift counts up to 2^32), every operator, every built-in that computes
// from its arguments and the lane context, and layer scopes over two empty
// layers, for 1 to 64 lanes. Each run gives a value or a MathVMException.
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using namespace lumo;

const MathValue kValues[] = {
    MathValue::ofInt(0),
    MathValue::ofInt(1),
    MathValue::ofInt(-1),
    MathValue::ofInt(2),
    MathValue::ofInt(63),
    MathValue::ofInt(64),
    MathValue::ofInt(65),
    MathValue::ofInt(std::numeric_limits<std::int64_t>::min()),
    MathValue::ofInt(std::numeric_limits<std::int64_t>::max()),
    MathValue::ofInt(std::int64_t(1) << 32),
    MathValue::ofUInt(0),
    MathValue::ofUInt(~std::uint64_t(0)),
    MathValue::ofUInt(std::uint64_t(1) << 63),
    MathValue::ofUInt(0xFFFFFFFFu),
    MathValue::ofReal(0.0),
    MathValue::ofReal(-0.0),
    MathValue::ofReal(0.5),
    MathValue::ofReal(-2.5),
    MathValue::ofReal(1e300),
    MathValue::ofReal(std::numeric_limits<double>::quiet_NaN()),
    MathValue::ofReal(std::numeric_limits<double>::infinity()),
    MathValue::ofReal(-std::numeric_limits<double>::infinity()),
    MathValue::ofReal(9.3e18),
    MathValue::ofReal(std::numeric_limits<double>::denorm_min()),
};

// The built-ins a program may call here: all but the ones that read other
// samples or keep state between runs.
std::vector<const MathFunction*> callable()
{
    std::vector<const MathFunction*> functions;
    for (std::size_t i = 0; i < builtinFunctionCount(); ++i) {
        const MathFunction& f = builtinFunctionAt(i);
        if (!(f.flags & MathFunctionFlags::Stateful))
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<const MathFunction*> functions = callable();
    Input in(data, size);
    const std::int32_t lanes = 1 + in.next() % 64;

    MathProgram program;
    program.addLayer();
    program.addLayer();
    program.setUsesLayers(in.next() & 1);
    std::size_t depth = 0;
    std::size_t scopes = 0;
    for (int steps = 0; in.more() && steps < 512; ++steps) {
        const std::uint8_t choice = in.next();
        switch (choice % 5) {
        case 0:
        case 1:
            if (depth < 400) {
                program.addPush(kValues[in.next() % std::size(kValues)]);
                ++depth;
            }
            break;
        case 2: {
            const auto op = MathOp(3 + in.next() % 22); // Negate .. LessEqual
            const std::size_t operands = op <= MathOp::BitNot ? 1 : 2;
            if (depth >= operands) {
                program.add(op);
                depth -= operands - 1;
            }
            break;
        }
        case 3: {
            const MathFunction& f = *functions[in.next() % functions.size()];
            const std::uint32_t count = f.arity < 0 ? in.next() % 6 : std::uint32_t(f.arity);
            if (depth >= count && depth - count + 1 < 400) {
                program.addCall(f, count);
                depth = depth - count + 1;
            }
            break;
        }
        case 4:
            if (scopes > 0 && (choice & 8)) {
                program.add(MathOp::LayerEnd);
                --scopes;
            } else if (depth < 400) {
                program.addPush(MathValue::ofInt(in.next() % 4 - 1));
                program.add(MathOp::LayerBegin);
                ++scopes;
            }
            break;
        }
    }
    while (scopes-- > 0)
        program.add(MathOp::LayerEnd);

    MathVM vm;
    MathValueBlock result;
    try {
        vm.execute(result, program, lanes);
        // The machine stays usable after a run.
        vm.execute(result, program, lanes);
    } catch (const MathVMException&) {
    }
    return 0;
}
