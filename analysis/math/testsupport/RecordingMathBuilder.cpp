/*
 * Turns the calls made on a math program builder into lines of text, so that a test can compare a
 * whole sequence at once. Each push method formats its arguments and appends one line; those that
 * carry a math information go through note, which also checks it. constructs joins the lines of
 * the program proper and drops the set-up calls.
 */
#include "analysis/math/testsupport/RecordingMathBuilder.h"

#include <charconv>
#include <cmath>

namespace lumo::test {

const char* mathOpName(MathOp op)
{
    // Indexed by the opcode's value, so the order must follow the enumerator. A missing entry at
    // the end would leave a null pointer, while one too many does not compile.
    static const char* const kNames[kMathOpCount] = {
        "Invalid",
        "Reserved",
        "End",
        "Negate",
        "LogicalNot",
        "BitNot",
        "Add",
        "Subtract",
        "Multiply",
        "Divide",
        "ShiftLeft",
        "ShiftRight",
        "Modulo",
        "Power",
        "BitAnd",
        "BitOr",
        "BitXor",
        "LogicalAnd",
        "LogicalOr",
        "Equal",
        "NotEqual",
        "Greater",
        "Less",
        "GreaterEqual",
        "LessEqual",
        "PushInt",
        "PushUInt",
        "PushReal",
        "PushChannelSlot",
        "PushChannel",
        "Units",
        "PushVariable",
        "Call",
        "ConstMultiply",
        "ConstAdd",
        "ConstSubtract",
        "ConstDivide",
        "Assign",
        "AddAssign",
        "SubtractAssign",
        "MultiplyAssign",
        "DivideAssign",
        "ShiftLeftAssign",
        "ShiftRightAssign",
        "ModuloAssign",
        "BitAndAssign",
        "BitOrAssign",
        "BitXorAssign",
        "ConvertUnits",
        "ConvertUnitsPerLayer",
        "LayerBegin",
        "LayerEnd",
        "ProgramEnd",
    };
    const auto index = static_cast<std::int32_t>(op);
    // Values outside the table give "?" instead of reading past it.
    return index >= 0 && index < kMathOpCount ? kNames[index] : "?";
}

namespace {

std::string realText(double value)
{
    // The sign of a NaN is kept, as comparing it with zero would not reveal it.
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Ample for the shortest form of a double; to_chars writes no terminator, hence the end
    // pointer below.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string at(std::int32_t position)
{
    return " @" + std::to_string(position);
}

} // namespace

void RecordingMathBuilder::note(std::string line, const MathInfoPtr& mathInfo)
{
    // Compares identity, not content: an equal context in another object counts as foreign. With
    // expectedInfo left null, each non-null one counts.
    if (mathInfo.get() != expectedInfo)
        ++foreignInfo;
    calls.push_back(std::move(line));
}

void RecordingMathBuilder::setSource(const korr::String& text)
{
    calls.push_back("setSource " + text.toUtf8());
}

void RecordingMathBuilder::reset()
{
    calls.push_back("reset");
}

void RecordingMathBuilder::pushOperator(MathOp op)
{
    calls.push_back(std::string("op ") + mathOpName(op));
}

void RecordingMathBuilder::pushInteger(std::int64_t value)
{
    calls.push_back("int " + std::to_string(value));
}

void RecordingMathBuilder::pushUnsigned(std::uint64_t value)
{
    calls.push_back("uint " + std::to_string(value));
}

void RecordingMathBuilder::pushReal(double value)
{
    calls.push_back("real " + realText(value));
}

void RecordingMathBuilder::pushChannel(const korr::String& name, std::int32_t position,
                                       const MathInfoPtr& mathInfo)
{
    note("channel " + name.toUtf8() + at(position), mathInfo);
}

void RecordingMathBuilder::pushUnits(const korr::String& text, std::int32_t position,
                                     const MathInfoPtr& mathInfo)
{
    note("units " + text.toUtf8() + at(position), mathInfo);
}

void RecordingMathBuilder::pushVariable(const korr::String& name, std::int32_t position,
                                        const MathInfoPtr& mathInfo)
{
    note("var " + name.toUtf8() + at(position), mathInfo);
}

void RecordingMathBuilder::pushFunction(const korr::String& name, std::int32_t argumentCount,
                                        std::int32_t position, const MathInfoPtr& mathInfo)
{
    note("call " + name.toUtf8() + "/" + std::to_string(argumentCount) + at(position), mathInfo);
}

void RecordingMathBuilder::pushIdentifier(const korr::String& name, std::int32_t position,
                                          const MathInfoPtr& mathInfo)
{
    note("ident " + name.toUtf8() + at(position), mathInfo);
}

std::string RecordingMathBuilder::constructs() const
{
    std::string joined;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Matches "setSource " only at the start of a line.
        if (calls[i] == "reset" || calls[i].rfind("setSource ", 0) == 0)
            continue;
        // Asks whether anything was joined yet, not whether i is 0, because skipped lines may come
        // first: "reset", "int 1", "op Add" gives "int 1, op Add".
        if (!joined.empty())
            joined += ", ";
        joined += calls[i];
    }
    return joined;
}

} // namespace lumo::test
