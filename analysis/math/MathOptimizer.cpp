#include "analysis/math/MathOptimizer.h"

#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumo {

// Inside a namespace of its own: the library is built in unity batches.
namespace optimizer {
namespace {

bool isConstantPush(MathOp op)
{
    return op == MathOp::PushInt || op == MathOp::PushUInt || op == MathOp::PushReal;
}

bool isAssignment(MathOp op)
{
    return op >= MathOp::Assign && op <= MathOp::BitXorAssign;
}

bool isBinaryOperator(MathOp op)
{
    return op >= MathOp::Add && op <= MathOp::LessEqual;
}

// How many values an instruction takes from the stack and leaves there, as
// the walk over complete sub-expressions counts them. A layer scope is one
// sub-expression: LayerBegin turns the layer number into a mark of the
// scope, which LayerEnd takes together with the scope's value. False for an
// opcode that is no part of an expression.
bool stackEffect(const MathInstruction& instruction, std::int64_t& takes)
{
    const MathOp op = instruction.op();
    if (isBinaryOperator(op) || isAssignment(op)) {
        takes = 2;
        return true;
    }
    switch (op) {
    case MathOp::PushInt:
    case MathOp::PushUInt:
    case MathOp::PushReal:
    case MathOp::PushChannelSlot:
    case MathOp::PushChannel:
    case MathOp::PushVariable:
        takes = 0;
        return true;
    case MathOp::Negate:
    case MathOp::LogicalNot:
    case MathOp::BitNot:
    case MathOp::Units:
    case MathOp::ConstMultiply:
    case MathOp::ConstAdd:
    case MathOp::ConstSubtract:
    case MathOp::ConstDivide:
    case MathOp::ConvertUnits:
    case MathOp::ConvertUnitsPerLayer:
    case MathOp::LayerBegin:
        takes = 1;
        return true;
    case MathOp::LayerEnd:
        takes = 2;
        return true;
    case MathOp::Call:
        takes = std::int64_t(instruction.operand.payload >> 32);
        return true;
    default:
        return false;
    }
}

void setInstruction(MathInstruction& instruction, MathOp op, std::uint64_t payload)
{
    instruction.handler = MathVM::handlerFor(op);
    instruction.operand = operandOf(op, payload);
}

void setPush(MathInstruction& instruction, const MathValue& value)
{
    setInstruction(instruction, static_cast<MathOp>(value.kind), value.payload);
}

std::uint64_t realBits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

[[noreturn]] void fail(const char* message)
{
    throw MathVMException(message);
}

class Optimizer
{
public:
    explicit Optimizer(MathProgram& program) : program_(program), code_(program.instructions()) {}

    std::size_t run()
    {
        while (pc_ < code_.size()) {
            const MathOp op = code_[pc_].op();
            if (isBinaryOperator(op) || isAssignment(op)) {
                binary(op);
                continue;
            }
            switch (op) {
            case MathOp::PushInt:
            case MathOp::PushUInt:
            case MathOp::PushReal:
            case MathOp::PushChannelSlot:
            case MathOp::PushVariable:
                stack_.push_back(code_[pc_].operand);
                ++pc_;
                break;
            case MathOp::PushChannel:
                pushChannel();
                break;
            case MathOp::Negate:
            case MathOp::LogicalNot:
            case MathOp::BitNot:
                unary(op);
                break;
            case MathOp::Call:
                call();
                break;
            case MathOp::ConvertUnits:
                convertUnits();
                break;
            case MathOp::ConvertUnitsPerLayer:
                convertUnitsPerLayer();
                break;
            case MathOp::LayerBegin:
                require(1);
                stack_.pop_back();
                ++pc_;
                break;
            case MathOp::LayerEnd:
                // The scope's instructions lie between the value and what
                // follows, so the value cannot be folded with it.
                if (!stack_.empty())
                    stack_.back() = kNotConstant;
                ++pc_;
                break;
            case MathOp::ProgramEnd:
                return code_.size();
            case MathOp::Units:
                fail("Unresolved Units.");
            default:
                fail("Unhandled Instruction.");
            }
        }
        return code_.size();
    }

private:
    static constexpr MathValue kNotConstant{};

    void require(std::size_t count) const
    {
        if (stack_.size() < count)
            fail("Stack underflow error");
    }

    // A numeric value, or a channel whose data are constant.
    bool isConstant(const MathValue& value)
    {
        if (value.isNumeric())
            return true;
        const SampleCursor* cursor = program_.cursorOf(value);
        return cursor && cursor->isConstant();
    }

    // The value of a constant entry: a constant channel's first sample as
    // Real.
    MathValue constantOf(const MathValue& value)
    {
        if (value.isNumeric())
            return value;
        SampleCursor* cursor = program_.cursorOf(value);
        if (!cursor || !cursor->isConstant())
            fail("Optimizer internal error");
        return firstSample(*cursor);
    }

    static MathValue firstSample(SampleCursor& cursor)
    {
        cursor.seekIndex(0);
        return MathValue::ofReal(cursor.currentValue());
    }

    // The value on top of the stack replaces the k constant pushes before
    // the current instruction and the instruction itself (k = 0: the
    // instruction becomes the push); the pass goes on after it.
    void fold(std::size_t k)
    {
        MathValue& top = stack_.back();
        if (!isConstant(top))
            fail("Optimizer: unexpected fold of non-const result.");
        top = constantOf(top);
        if (pc_ < k)
            fail("Optimizer: unexpected fold of non-const expression.");
        for (std::size_t j = pc_ - k; j < pc_; ++j) {
            if (!isConstantPush(code_[j].op()))
                fail("Optimizer: unexpected fold of non-const expression.");
        }
        if (k == 0) {
            setPush(code_[pc_], top);
            ++pc_;
            return;
        }
        const std::size_t first = pc_ - k;
        setPush(code_[first], top);
        code_.erase(code_.begin() + std::ptrdiff_t(first + 1),
                    code_.begin() + std::ptrdiff_t(pc_ + 1));
        pc_ = first + 1;
    }

    // The first instruction of the complete sub-expression that ends just
    // before `end`; false when the instructions before it do not make one.
    bool subExpressionStart(std::size_t end, std::size_t& start) const
    {
        std::int64_t open = 1;
        for (std::size_t j = end; j > 0;) {
            --j;
            std::int64_t takes = 0;
            if (!stackEffect(code_[j], takes))
                return false;
            open += takes - 1;
            if (open == 0) {
                start = j;
                return true;
            }
        }
        return false;
    }

    void pushChannel()
    {
        const MathValue operand = code_[pc_].operand;
        SampleCursor* cursor = program_.cursorOf(operand);
        if (cursor && cursor->isConstant()) {
            const MathValue value = firstSample(*cursor);
            setPush(code_[pc_], value);
            stack_.push_back(value);
        } else {
            stack_.push_back(operand);
        }
        ++pc_;
    }

    void unary(MathOp op)
    {
        require(1);
        MathValue& top = stack_.back();
        if (!isConstant(top)) {
            ++pc_;
            return;
        }
        top = constantOf(top);
        scalarUnaryOperation(op, top);
        fold(1);
    }

    void binary(MathOp op)
    {
        require(2);
        const MathValue right = stack_.back();
        const MathValue left = stack_[stack_.size() - 2];
        const bool leftConstant = isConstant(left);
        const bool rightConstant = isConstant(right);
        stack_.pop_back();
        if (leftConstant && rightConstant) {
            MathValue result = constantOf(left);
            // An operation that cannot combine the kinds is left to the run,
            // which reports it.
            if (isAssignment(op) || scalarOperation(op, result, constantOf(right))) {
                stack_.back() = result;
                fold(2);
                return;
            }
        } else if (rightConstant) {
            constantRight(op, right);
        } else if (leftConstant) {
            constantLeft(op, left);
        }
        stack_.back() = kNotConstant;
        ++pc_;
    }

    // x op k: the push of k becomes the one-operand form and the operator
    // goes; pc_ is left one before the instruction that follows.
    void constantRight(MathOp op, const MathValue& right)
    {
        if (pc_ == 0 || !isConstantPush(code_[pc_ - 1].op()))
            return;
        MathValue k = constantOf(right);
        double factor = 0.0;
        MathOp form = MathOp::ConstMultiply;
        switch (op) {
        case MathOp::Multiply:
            scalarToReal(k);
            factor = k.realPayload();
            break;
        case MathOp::Divide:
            scalarToReal(k);
            factor = 1.0 / k.realPayload();
            break;
        case MathOp::Add:
            scalarToReal(k);
            factor = k.realPayload();
            form = MathOp::ConstAdd;
            break;
        case MathOp::Subtract:
            scalarToReal(k);
            factor = -k.realPayload();
            form = MathOp::ConstAdd;
            break;
        default:
            return;
        }
        setInstruction(code_[pc_ - 1], form, realBits(factor));
        code_.erase(code_.begin() + std::ptrdiff_t(pc_));
        --pc_;
    }

    // k op x: the operator becomes the one-operand form and the push of k,
    // before x's sub-expression, goes; pc_ is left on the rewritten
    // operator.
    void constantLeft(MathOp op, const MathValue& left)
    {
        MathOp form = MathOp::ConstMultiply;
        switch (op) {
        case MathOp::Multiply:
            break;
        case MathOp::Divide:
            form = MathOp::ConstDivide;
            break;
        case MathOp::Add:
            form = MathOp::ConstAdd;
            break;
        case MathOp::Subtract:
            form = MathOp::ConstSubtract;
            break;
        default:
            return;
        }
        std::size_t start = 0;
        if (!subExpressionStart(pc_, start) || start == 0 || !isConstantPush(code_[start - 1].op()))
            return;
        MathValue k = constantOf(left);
        scalarToReal(k);
        setInstruction(code_[pc_], form, k.payload);
        code_.erase(code_.begin() + std::ptrdiff_t(start - 1));
        --pc_;
    }

    // The result of an expression that is not folded: n values become one.
    void notConstantResult(std::size_t n)
    {
        if (n == 0) {
            stack_.push_back(kNotConstant);
            return;
        }
        stack_.resize(stack_.size() - (n - 1));
        stack_.back() = kNotConstant;
    }

    void call()
    {
        const MathInstruction& instruction = code_[pc_];
        const auto n = std::size_t(instruction.operand.payload >> 32);
        require(n);
        const MathFunction* function = program_.calledFunction(instruction.operand);
        const bool pure =
            function && function->implementation &&
            (function->flags & (MathFunctionFlags::Position | MathFunctionFlags::Stateful)) == 0;
        bool constant = pure;
        for (std::size_t i = 0; constant && i < n; ++i)
            constant = isConstant(stack_[stack_.size() - 1 - i]);
        if (!constant) {
            notConstantResult(n);
            ++pc_;
            return;
        }
        MathValue result;
        const bool folded = evaluate(*function, n, result);
        stack_.resize(stack_.size() - n);
        if (!folded) {
            stack_.push_back(kNotConstant);
            ++pc_;
            return;
        }
        stack_.push_back(result);
        fold(n);
    }

    // Runs the function once over the n constants on top of the stack, on
    // a scratch machine of one lane; false when its result is not a
    // constant.
    bool evaluate(const MathFunction& function, std::size_t n, MathValue& result)
    {
        MathProgram scratchProgram;
        for (std::size_t i = stack_.size() - n; i < stack_.size(); ++i)
            scratchProgram.addPush(constantOf(stack_[i]));
        scratchProgram.addCall(function, std::uint32_t(n));
        if (!machine_)
            machine_ = std::make_unique<MathVM>();
        MathValueBlock block;
        machine_->execute(block, scratchProgram, 1);
        if (block.count < 1 || !block.lanes[0].isNumeric())
            return false;
        result = block.lanes[0];
        return true;
    }

    void convertUnits()
    {
        const std::vector<MathUnitFactors>* pairs =
            program_.unitFactorTable(code_[pc_].operand.payload);
        if (!pairs || pairs->empty()) {
            // A label: nothing to convert.
            code_.erase(code_.begin() + std::ptrdiff_t(pc_));
            return;
        }
        convertConstant(pairs->front());
    }

    void convertUnitsPerLayer()
    {
        const std::vector<MathUnitFactors>* pairs =
            program_.unitFactorTable(code_[pc_].operand.payload);
        if (!pairs || pairs->empty()) {
            code_.erase(code_.begin() + std::ptrdiff_t(pc_));
            return;
        }
        const MathUnitFactors& first = pairs->front();
        bool same = true;
        for (const MathUnitFactors& pair : *pairs)
            same = same && pair.scale == first.scale && pair.offset == first.offset;
        if (same) {
            convertConstant(first);
            return;
        }
        // The value differs by layer from here on.
        require(1);
        stack_.back() = kNotConstant;
        ++pc_;
    }

    void convertConstant(const MathUnitFactors& factors)
    {
        require(1);
        MathValue& top = stack_.back();
        if (!isConstant(top)) {
            ++pc_;
            return;
        }
        MathValue value = constantOf(top);
        scalarToReal(value);
        top = MathValue::ofReal(value.realPayload() * factors.scale + factors.offset);
        fold(1);
    }

    MathProgram& program_;
    std::vector<MathInstruction>& code_;
    std::vector<MathValue> stack_;
    std::size_t pc_ = 0;
    std::unique_ptr<MathVM> machine_;
};

} // namespace
} // namespace optimizer

std::size_t optimizeMathProgram(MathProgram& program)
{
    return optimizer::Optimizer(program).run();
}

} // namespace lumo
