/*
 * Writes the trees on a builder's stack as math-language text, walking each tree depth first and
 * appending straight to the caller's string. A node is told the opcode of its parent and compares
 * precedence classes to decide on its own parentheses; where that comparison leaves out a pair
 * that a right operand needs, the parent writes it. Text already appended stays there when a node
 * throws.
 */
#include "analysis/math/LoggerExpression.h"

#include "analysis/math/MathVMException.h"

#include <bit>
#include <charconv>
#include <string>

namespace lumo {

namespace {

// Six significant digits in the general format, independent of the locale.
korr::String numberText(double value)
{
    // Six digits with sign, point and exponent take at most 13 characters, as in -1.23457e-308, so
    // the buffer cannot run out. to_chars writes no terminator, hence the end taken from
    // result.ptr. 1234567 comes out as 1.23457e+06.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return korr::String(std::string(buffer, result.ptr));
}

// The math language quotes channel names of ASCII characters other than "'".
korr::String quotedName(const korr::String& name)
{
    const std::string utf8 = name.toUtf8();
    for (const char c : utf8) {
        // Each byte of a multi-byte UTF-8 character is 0x80 or above. The cast is needed because
        // plain char may be signed.
        if (c == '\'' || static_cast<unsigned char>(c) >= 0x80)
            throw MathVMException(
                korr::String(korr::translate("Channel name cannot be written in a math text: %0"))
                    .arg(name));
    }
    return korr::String("'") + name + "'";
}

// The tokens of these functions put a constant ahead of the operand, while the text has it last:
// derivative 2 a is printed as derivative(a, 2).
bool reversesArguments(const korr::String& name)
{
    return name == "derivative" || name == "integrate" || name == "integrate_lap" ||
           name == "filter_avg";
}

// Refers to the text and the name table without owning them, so both must outlive the printer. The
// table pointer may be null.
class LoggerPrinter
{
public:
    LoggerPrinter(korr::String& text, const std::vector<korr::String>* names)
        : text_(text), names_(names)
    {}

    // The parent is the opcode this node is an operand of, or Invalid at the top of a tree. It
    // matters to two-operand nodes only; leaves, signs and calls write no parentheses around
    // themselves.
    void print(const LoggerExprNode& node, MathOp parent)
    {
        switch (node.opcode) {
        case MathOp::Negate:
            text_ += "-";
            print(child(node, 0), MathOp::Negate);
            break;
        case MathOp::Add:
        case MathOp::Subtract:
        case MathOp::Multiply:
        case MathOp::Divide:
            binary(node, parent);
            break;
        case MathOp::Power:
            power(node, parent);
            break;
        case MathOp::PushInt:
            text_ += numberText(static_cast<double>(static_cast<std::int64_t>(node.operand)));
            break;
        case MathOp::PushUInt:
            text_ += numberText(static_cast<double>(node.operand));
            break;
        case MathOp::PushReal:
            text_ += numberText(std::bit_cast<double>(node.operand));
            break;
        case MathOp::PushChannelSlot:
        case MathOp::PushVariable:
            // The mask keeps the low eight bits, so channel number 258 is written as channel 2.
            channel(node.operand & 0xFF);
            break;
        case MathOp::Call:
            call(node);
            break;
        case MathOp::ProgramEnd:
            break;
        default:
            throw MathVMException("Instruction not supported");
        }
    }

private:
    // A node the parser left short of operands (after a stack underflow)
    // cannot be written.
    static const LoggerExprNode& child(const LoggerExprNode& node, std::size_t index)
    {
        if (index >= node.children.size() || !node.children[index])
            throw MathVMException("Stack underflow");
        return *node.children[index];
    }

    // Any difference in precedence asks for parentheses, even where the child binds tighter: a * b
    // under Add gives (a * b) + c. Equal classes get none, which suits a left operand, as (a + b)
    // - c reads the same as a + b - c. The top level and call arguments are already delimited.
    static bool needsParens(const LoggerExprNode& node, MathOp parent)
    {
        if (parent == MathOp::Invalid || parent == MathOp::Call)
            return false;
        const int precedence = GetPrecedenceOf(node.opcode);
        return precedence != 0 && precedence != GetPrecedenceOf(parent);
    }

    void binary(const LoggerExprNode& node, MathOp parent)
    {
        const LoggerExprNode& left = child(node, 0);
        const LoggerExprNode& right = child(node, 1);
        const bool parens = needsParens(node, parent);
        if (parens)
            text_ += "(";
        print(left, node.opcode);
        switch (node.opcode) {
        case MathOp::Add:
            text_ += " + ";
            break;
        case MathOp::Subtract:
            text_ += " - ";
            break;
        case MathOp::Multiply:
            text_ += " * ";
            break;
        default:
            text_ += " / ";
            break;
        }
        const int rightPrecedence = GetPrecedenceOf(right.opcode);
        // A right operand of the same class gets no parentheses from its own call, so they are
        // added here; without them a - (b - c) would turn into a - b - c. A two-operand node of
        // another class adds its own, which keeps it to one pair.
        const bool rightParens =
            rightPrecedence != 0 && rightPrecedence == GetPrecedenceOf(node.opcode);
        if (rightParens)
            text_ += "(";
        print(right, node.opcode);
        if (rightParens)
            text_ += ")";
        if (parens)
            text_ += ")";
    }

    void power(const LoggerExprNode& node, MathOp parent)
    {
        const LoggerExprNode& left = child(node, 0);
        const LoggerExprNode& right = child(node, 1);
        const bool parens = needsParens(node, parent);
        if (parens)
            text_ += "(";
        print(left, MathOp::Power);
        text_ += " ** ";
        // Where needsParens() holds, a sum writes its own pair and a call or sign stays bare: a **
        // (b + c), a ** sin(b). For a leaf or an operand of the same class the pair is added here:
        // a ** (2), a ** (b * c).
        if (needsParens(right, MathOp::Power)) {
            print(right, MathOp::Power);
        } else {
            text_ += "(";
            print(right, MathOp::Power);
            text_ += ")";
        }
        if (parens)
            text_ += ")";
    }

    // The index counts from 0 but the fallback name from 1, so index 2 without a table entry
    // becomes $3.
    void channel(std::uint64_t index)
    {
        if (names_ && names_->size() > index)
            text_ += quotedName((*names_)[index]);
        else
            text_ += korr::String("$") + korr::String(std::to_string(index + 1));
    }

    void call(const LoggerExprNode& node)
    {
        // Has to come before the name lookup below, whose map knows this constant only as "PI".
        if (node.name == "pi") {
            text_ += "PI";
            return;
        }
        if (loggerTokenNames().count(node.name) == 0)
            return;
        text_ += node.name;
        text_ += "(";
        const std::size_t count = node.children.size();
        const bool reversed = reversesArguments(node.name);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                text_ += ", ";
            // With two arguments the reversed index runs 1, 0; a single argument is unaffected.
            print(child(node, reversed ? count - 1 - i : i), MathOp::Call);
        }
        text_ += ")";
    }

    korr::String& text_;
    const std::vector<korr::String>* names_;
};

} // namespace

// Multiply, Divide and Power share class 3, so the printer treats them as equals. An opcode needs
// a class here before it can be the right operand of a two-operand node, since the default throws.
int GetPrecedenceOf(MathOp opcode)
{
    switch (opcode) {
    case MathOp::Invalid:
    case MathOp::PushInt:
    case MathOp::PushUInt:
    case MathOp::PushReal:
    case MathOp::PushChannelSlot:
    case MathOp::PushChannel:
    case MathOp::PushVariable:
        return 0;
    case MathOp::Units:
    case MathOp::Call:
    case MathOp::ConvertUnits:
    case MathOp::ConvertUnitsPerLayer:
    case MathOp::LayerBegin:
    case MathOp::LayerEnd:
        return 1;
    case MathOp::Negate:
    case MathOp::LogicalNot:
    case MathOp::BitNot:
        return 2;
    case MathOp::Multiply:
    case MathOp::Divide:
    case MathOp::Modulo:
    case MathOp::Power:
    case MathOp::ConstMultiply:
    case MathOp::ConstDivide:
        return 3;
    case MathOp::Add:
    case MathOp::Subtract:
    case MathOp::ConstAdd:
    case MathOp::ConstSubtract:
        return 4;
    case MathOp::ShiftLeft:
    case MathOp::ShiftRight:
        return 5;
    case MathOp::Greater:
    case MathOp::Less:
    case MathOp::GreaterEqual:
    case MathOp::LessEqual:
        return 6;
    case MathOp::Equal:
    case MathOp::NotEqual:
        return 7;
    case MathOp::BitAnd:
        return 8;
    case MathOp::BitXor:
        return 9;
    case MathOp::BitOr:
        return 10;
    case MathOp::LogicalAnd:
        return 11;
    case MathOp::LogicalOr:
        return 12;
    case MathOp::Assign:
    case MathOp::AddAssign:
    case MathOp::SubtractAssign:
    case MathOp::MultiplyAssign:
    case MathOp::DivideAssign:
    case MathOp::ShiftLeftAssign:
    case MathOp::ShiftRightAssign:
    case MathOp::ModuloAssign:
    case MathOp::BitAndAssign:
    case MathOp::BitOrAssign:
    case MathOp::BitXorAssign:
        return 14;
    default:
        throw MathVMException("GetPrecedenceOf: operator not handled");
    }
}

void printLoggerExpression(const LoggerExprBuilder& builder, korr::String& text,
                           const std::vector<korr::String>* names)
{
    LoggerPrinter printer(text, names);
    // Several trees follow each other without a separator, and an empty stack appends nothing.
    for (const LoggerExprNode* node : builder.stack)
        printer.print(*node, MathOp::Invalid);
}

} // namespace lumo
