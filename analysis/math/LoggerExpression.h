#pragma once
// Logger expressions: the token lists in which data loggers store a math
// expression (the math channel definitions of STF logs and the math function
// texts of their sensor records). The parser turns a token list into a tree
// of math VM instructions; the printer writes the tree as math-language text
// over the definition's channel name table.
//
// The token language reads strictly from left to right: its two-operand
// operators have no precedence, so a + b * c means (a + b) * c. The printer
// adds the parentheses the math language's precedence needs.
#include "analysis/logs/MathHooks.h"
#include "analysis/math/MathOp.h"
#include "analysis/math/MathStatus.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>

namespace lumo {

// The deepest tree a token list may build, and the deepest nesting of
// parentheses, signs and calls it may use. Deeper lists are syntax errors
// "Expression nested too deeply"; within it every printed text stays inside
// the math language's own nesting limit.
constexpr int kLoggerExprMaxDepth = 100;

// Token kinds of the token language. A kind of 0 or below is a channel
// reference (channel number = -kind); kinds not listed match no rule.
namespace loggertoken {
constexpr std::int32_t kPlus = 1;
constexpr std::int32_t kMinus = 2;
constexpr std::int32_t kTimes = 3;
constexpr std::int32_t kDivide = 4;
constexpr std::int32_t kOpen = 5;
constexpr std::int32_t kClose = 6;
constexpr std::int32_t kComma = 7;
constexpr std::int32_t kPi = 17;
constexpr std::int32_t kPow = 18;
constexpr std::int32_t kFiller = 24;
constexpr std::int32_t kDerivative = 40;
constexpr std::int32_t kFilterAvg = 43;
constexpr std::int32_t kNumber = 255;
} // namespace loggertoken

// The function names the token language knows, by name, with their kinds.
const std::map<korr::String, std::int32_t>& loggerTokenNames();

struct LoggerExprNode
{
    MathOp opcode = MathOp::Invalid;
    // PushReal: the double's bits; PushVariable: the channel number.
    std::uint64_t operand = 0;
    // Call: the function name.
    korr::String name;
    // Operands in source order.
    std::vector<LoggerExprNode*> children;
    // Levels of the subtree below and including this node.
    int depth = 1;
};

// Owns the tree while it is parsed and printed.
struct LoggerExprBuilder
{
    std::list<LoggerExprNode> nodes;
    // Finished operands not yet taken by an operator.
    std::vector<LoggerExprNode*> stack;
    // Problems recorded without stopping.
    std::vector<MathStatus> messages;
    std::uint64_t maxVariable = 0;
    std::set<std::uint64_t> variables;

    void reset();
    // Keeps the node and pushes it as an operand.
    LoggerExprNode* push(LoggerExprNode node);
    // Keeps the node, takes the top `count` operands as its children (in
    // source order) and pushes it. An operand missing from the stack records
    // "Stack underflow"; the node keeps the operands taken so far.
    LoggerExprNode* reduce(LoggerExprNode node, std::size_t count);
};

// Parses one expression from the start of `tokens` into `builder` (reset
// first) and answers its first recorded message, or a success status. A
// syntax error throws MathVMException "Syntax Error: ..."; tokens after the
// expression are not looked at.
MathStatus parseLoggerExpression(const std::vector<LoggerToken>& tokens,
                                 LoggerExprBuilder& builder);

// The math language's precedence of an opcode: smaller binds tighter, 0 for
// leaves. Throws MathVMException for an opcode without one.
int GetPrecedenceOf(MathOp opcode);

// Appends every tree left on the builder's stack, bottom up, to `text`.
// Channels are written by their quoted names from `names`, or as "$n" when
// the table holds no name for them. Throws MathVMException for a node it
// cannot write, and for a channel name the math language cannot quote.
void printLoggerExpression(const LoggerExprBuilder& builder, korr::String& text,
                           const std::vector<korr::String>* names);

// Parses the tokens and appends their math text to `text`. Errors of either
// step propagate as MathVMException.
void parseAndPrintLoggerExpression(const std::vector<LoggerToken>& tokens,
                                   const std::vector<korr::String>& names, korr::String& text);

// Sets the logger-expression printer of `hooks`: a token list that does not
// parse or print gives an empty text.
void addLoggerExpressionHook(MathHooks& hooks);

} // namespace lumo
