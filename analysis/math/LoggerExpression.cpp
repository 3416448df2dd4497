/*
 * Turns a logger's token list into a tree of math VM nodes by recursive descent, and offers the
 * text form made from that tree. The parser itself keeps just a read position and a nesting depth;
 * nodes go to the builder, which owns them and stacks the unfinished operands, so a rule reads its
 * operands first and then reduces them to one node. Rules answer false when no term starts at the
 * current token, and the calling rule decides whether that is an error. Syntax errors leave by
 * exception, while a missing operand is recorded in the builder and parsing goes on.
 */
#include "analysis/math/LoggerExpression.h"

#include "analysis/math/MathVMException.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>

namespace lumo {

namespace {

// One row of the function table: token kind, the name used in nodes and messages, and the argument
// counts that call() works with. A maxArgs of 0 or 1 also selects a call syntax of its own there.
struct LoggerFunction
{
    std::int32_t kind;
    const char* name;
    int minArgs;
    int maxArgs;
};

// Kind 18 doubles as the infix power operator: at the start of a term it is read as pow(a, b),
// after a finished term expression() takes it as an operator. Kind 24 has to stay out of the
// table, since advance() skips it as filler.
constexpr LoggerFunction kFunctions[] = {
    {10, "acos", 1, 1},          {11, "asin", 1, 1},       {12, "atan", 1, 1},
    {13, "cos", 1, 1},           {14, "exp", 1, 1},        {15, "ln", 1, 1},
    {16, "log10", 1, 1},         {17, "pi", 0, 0},         {18, "pow", 2, 2},
    {19, "sin", 1, 1},           {20, "sqr", 1, 1},        {21, "sqrt", 1, 1},
    {22, "tan", 1, 1},           {23, "abs", 1, 1},        {25, "min", 2, 99},
    {26, "max", 2, 99},          {40, "derivative", 1, 2}, {41, "integrate", 1, 2},
    {42, "integrate_lap", 1, 2}, {43, "filter_avg", 1, 2},
};

const LoggerFunction* functionOf(std::int32_t kind)
{
    for (const LoggerFunction& function : kFunctions)
        if (function.kind == kind)
            return &function;
    return nullptr;
}

// Tests a closed range, so it relies on the stateful kinds 40 to 43 being consecutive.
bool isStateful(std::int32_t kind)
{
    return kind >= loggertoken::kDerivative && kind <= loggertoken::kFilterAvg;
}

[[noreturn]] void syntaxError(const korr::String& inner)
{
    throw MathVMException(korr::String(korr::translate("Syntax Error: %0")).arg(inner));
}

// Kinds of the function table are found by a reverse search through the name map; a kind found
// nowhere gives an empty text.
korr::String kindText(std::int32_t kind)
{
    switch (kind) {
    case 0:
        return "'channel'";
    case loggertoken::kPlus:
        return "'+'";
    case loggertoken::kMinus:
        return "'-'";
    case loggertoken::kTimes:
        return "'*'";
    case loggertoken::kDivide:
        return "'/'";
    case loggertoken::kOpen:
        return "'('";
    case loggertoken::kClose:
        return "')'";
    case loggertoken::kComma:
        return "','";
    default:
        break;
    }
    for (const auto& [name, named] : loggerTokenNames())
        if (named == kind)
            return name;
    return {};
}

// Searches the whole subtree. The recursion stays within kLoggerExprMaxDepth because the parser's
// reduce() rejects a deeper tree as soon as it is made.
bool containsChannel(const LoggerExprNode& node)
{
    if (node.opcode == MathOp::PushChannelSlot || node.opcode == MathOp::PushChannel ||
        node.opcode == MathOp::PushVariable)
        return true;
    for (const LoggerExprNode* child : node.children)
        if (child && containsChannel(*child))
            return true;
    return false;
}

// Holds references to the token list and the builder, so both must outlive it. One object parses
// once, as nothing rewinds the index.
class LoggerParser
{
public:
    LoggerParser(const std::vector<LoggerToken>& tokens, LoggerExprBuilder& builder)
        : tokens_(tokens), builder_(builder)
    {}

    void run()
    {
        // An empty list has no token to start the expression with.
        if (tokens_.empty())
            throw MathVMException(korr::translate("Syntax Error"));
        expression();
    }

private:
    // Bounds the recursion of the rules, which nest without making nodes.
    class Nesting
    {
    public:
        // Each entry into a rule counts, so a parenthesis costs two levels, one in expression()
        // and one in term(): 49 nested pairs reach 2 + 2 * 49 = 100 and pass, a 50th throws. A
        // throw here skips the destructor and leaves the counter raised, which no longer matters
        // because the exception ends the parse.
        explicit Nesting(int& depth) : depth_(depth)
        {
            if (++depth_ > kLoggerExprMaxDepth)
                tooDeep();
        }
        ~Nesting() { --depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& depth_;
    };

    [[noreturn]] static void tooDeep()
    {
        syntaxError(korr::translate("Expression nested too deeply"));
    }

    bool atEnd() const { return index_ >= tokens_.size(); }
    std::optional<std::int32_t> currentKind() const
    {
        if (atEnd())
            return std::nullopt;
        return tokens_[index_].kind;
    }

    // Also steps over fillers behind the consumed token, so that index_ comes to rest on a
    // non-filler token or at the end.
    void advance()
    {
        ++index_;
        while (!atEnd() && tokens_[index_].kind == loggertoken::kFiller)
            ++index_;
    }

    bool accept(std::int32_t kind)
    {
        if (atEnd() || tokens_[index_].kind != kind)
            return false;
        advance();
        return true;
    }

    void expect(std::int32_t kind)
    {
        if (!accept(kind))
            syntaxError(korr::String(korr::translate("Expected %0")).arg(kindText(kind)));
    }

    void push(LoggerExprNode node) { builder_.push(std::move(node)); }

    // Checks the tree's depth apart from the rule nesting, because a flat chain deepens the tree
    // without any recursion in the parser: a + b + c has depth 3, so a chain of 100 operands fits
    // and a 101st is an error. Later walks over the tree recurse and depend on this bound.
    void reduce(LoggerExprNode node, std::size_t count)
    {
        const LoggerExprNode* made = builder_.reduce(std::move(node), count);
        if (made->depth > kLoggerExprMaxDepth)
            tooDeep();
    }

    // Folds from left to right: the term after each operator is reduced with everything before it,
    // so 2 + 3 * 4 becomes Multiply(Add(2, 3), 4). The loop stops without an error at the first
    // token that is no operator, such as a comma or closing parenthesis, and leaves it to the
    // caller.
    bool expression()
    {
        Nesting nesting(depth_);
        if (!term())
            return false;
        static constexpr std::pair<std::int32_t, MathOp> kOperators[] = {
            {loggertoken::kPlus, MathOp::Add},       {loggertoken::kMinus, MathOp::Subtract},
            {loggertoken::kTimes, MathOp::Multiply}, {loggertoken::kDivide, MathOp::Divide},
            {loggertoken::kPow, MathOp::Power},
        };
        while (!atEnd()) {
            const MathOp* accepted = nullptr;
            for (const auto& [kind, op] : kOperators) {
                if (accept(kind)) {
                    accepted = &op;
                    break;
                }
            }
            if (!accepted)
                break;
            if (!term())
                syntaxError(korr::translate("Binary op: Expected term"));
            reduce({*accepted, 0, {}, {}}, 2);
        }
        return true;
    }

    // A sign applies to the next term alone, so - a + b means (-a) + b, and - a ** b means (-a) **
    // b. A plus makes no node.
    bool term()
    {
        Nesting nesting(depth_);
        if (accept(loggertoken::kPlus)) {
            term();
            return true;
        }
        if (accept(loggertoken::kMinus)) {
            if (!term())
                syntaxError(korr::translate("Negation: Expected term"));
            reduce({MathOp::Negate, 0, {}, {}}, 1);
            return true;
        }
        return primary();
    }

    bool primary()
    {
        const std::optional<std::int32_t> kind = currentKind();
        if (!kind)
            return false;
        if (*kind == loggertoken::kNumber) {
            // Read before advance(), which moves index_ on to the next token.
            const std::uint64_t bits = tokens_[index_].value;
            advance();
            push({MathOp::PushReal, bits, {}, {}});
            return true;
        }
        if (*kind <= 0) {
            advance();
            // Widened to 64 bits before the negation, because the smallest 32-bit kind has no
            // positive 32-bit counterpart. Kind -3 gives channel 3.
            push({MathOp::PushVariable, static_cast<std::uint64_t>(-std::int64_t(*kind)), {}, {}});
            return true;
        }
        if (accept(loggertoken::kOpen)) {
            if (!expression())
                syntaxError(korr::translate("(...): Expected Expression"));
            expect(loggertoken::kClose);
            return true;
        }
        if (const LoggerFunction* function = functionOf(*kind)) {
            advance();
            call(*function);
            return true;
        }
        return false;
    }

    // Reads the arguments behind a function token in one of four syntaxes, then makes a Call node
    // that takes count operands from the stack. While open is set, an opening parenthesis still
    // waits for its closing one; listFollows lets the comma-separated loop read further arguments.
    void call(const LoggerFunction& function)
    {
        const korr::String name = function.name;
        int minArgs = function.minArgs;
        int maxArgs = function.maxArgs;
        bool open = false;
        int count = 0;
        bool listFollows = true;
        if (maxArgs == 0) {
            // An empty pair of parentheses is optional here, and the node gets no children.
            if (accept(loggertoken::kOpen))
                expect(loggertoken::kClose);
            listFollows = false;
        } else if (isStateful(function.kind)) {
            // The first argument is a term, not an expression, so derivative a + b means
            // derivative(a) + b. If it holds a channel it is the operand and the only argument;
            // otherwise it counts as the constant ahead of the operand, as in the tokens
            // derivative ( 2 a ).
            open = accept(loggertoken::kOpen);
            const std::size_t before = builder_.stack.size();
            if (term()) {
                count = 1;
                // The size test shows that this term pushed a node; without it, back() could be an
                // operand of an enclosing operator, or be called on an empty stack.
                const bool channel =
                    builder_.stack.size() > before && containsChannel(*builder_.stack.back());
                if (channel) {
                    maxArgs = 1;
                } else {
                    // A constant first argument: the operand may follow
                    // without a comma.
                    minArgs = 2;
                    if (term())
                        count = 2;
                }
            }
            if (open) {
                expect(loggertoken::kClose);
                open = false;
            }
        } else if (maxArgs == 1) {
            // Without a parenthesis the argument is one term, so sin a * b means sin(a) * b. With
            // one, the loop below reads a full expression.
            open = accept(loggertoken::kOpen);
            if (!open) {
                if (!term())
                    syntaxError(
                        korr::String(korr::translate("%0 function: Expected term")).arg(name));
                count = 1;
                listFollows = false;
            }
        } else {
            expect(loggertoken::kOpen);
            open = true;
        }
        if (listFollows) {
            // A list that may grow further ends at a closing parenthesis consumed in the loop, as
            // in min(a, b). pow(a, b) reaches its maximum of 2 first and leaves the parenthesis to
            // the check after the loop.
            while (count < maxArgs) {
                if (count > 0) {
                    if (accept(loggertoken::kClose)) {
                        open = false;
                        break;
                    }
                    expect(loggertoken::kComma);
                }
                if (!expression()) {
                    // An empty argument closes the list.
                    expect(loggertoken::kClose);
                    open = false;
                    ++count;
                    break;
                }
                ++count;
            }
        }
        if (open)
            expect(loggertoken::kClose);
        if (count < minArgs)
            syntaxError(korr::String(korr::translate("%0 function: Expected at least %1 arguments"))
                            .arg(name)
                            .arg(minArgs));
        reduce({MathOp::Call, 0, name, {}}, static_cast<std::size_t>(count));
    }

    const std::vector<LoggerToken>& tokens_;
    LoggerExprBuilder& builder_;
    std::size_t index_ = 0;
    int depth_ = 0;
};

} // namespace

// Built once, on first use. The constant is listed as "PI", its spelling in the math text, whereas
// Call nodes carry the table's "pi", so a lookup by node name does not find it.
const std::map<korr::String, std::int32_t>& loggerTokenNames()
{
    static const std::map<korr::String, std::int32_t> names = [] {
        std::map<korr::String, std::int32_t> made;
        for (const LoggerFunction& function : kFunctions)
            made.emplace(function.kind == loggertoken::kPi ? "PI" : function.name, function.kind);
        return made;
    }();
    return names;
}

// The stack points into nodes, so the two must be cleared together.
void LoggerExprBuilder::reset()
{
    nodes.clear();
    stack.clear();
    messages.clear();
    maxVariable = 0;
    variables.clear();
}

// The returned and stacked pointers stay valid until reset(), because a std::list does not move
// its elements when it grows.
LoggerExprNode* LoggerExprBuilder::push(LoggerExprNode node)
{
    LoggerExprNode& kept = nodes.emplace_back(std::move(node));
    kept.children.clear();
    kept.depth = 1;
    if (kept.opcode == MathOp::PushVariable) {
        // A maximum of 0 can mean channel 0 or no channel at all; the set tells the two apart.
        maxVariable = std::max(maxVariable, kept.operand);
        variables.insert(kept.operand);
    }
    stack.push_back(&kept);
    return &kept;
}

LoggerExprNode* LoggerExprBuilder::reduce(LoggerExprNode node, std::size_t count)
{
    LoggerExprNode& kept = nodes.emplace_back(std::move(node));
    kept.children.clear();
    for (std::size_t taken = 0; taken < count; ++taken) {
        if (stack.empty()) {
            MathStatus underflow;
            underflow.ok = false;
            underflow.position = -1;
            underflow.length = 0;
            underflow.message = korr::translate("Stack underflow");
            messages.push_back(std::move(underflow));
            break;
        }
        kept.children.push_back(stack.back());
        stack.pop_back();
    }
    // Operands come off the stack last one first: a - b yields b, then a, so the order is turned
    // back.
    std::reverse(kept.children.begin(), kept.children.end());
    kept.depth = 1;
    for (const LoggerExprNode* child : kept.children)
        kept.depth = std::max(kept.depth, child->depth + 1);
    stack.push_back(&kept);
    return &kept;
}

// When a syntax error is thrown, the builder keeps the nodes made up to that point.
MathStatus parseLoggerExpression(const std::vector<LoggerToken>& tokens, LoggerExprBuilder& builder)
{
    builder.reset();
    LoggerParser(tokens, builder).run();
    if (!builder.messages.empty())
        return builder.messages.front();
    return MathStatus{true, 0, 1, {}};
}

// The parse status is not looked at here; a sign or operator node short of operands makes the
// printer throw instead. By then text may already hold part of the output.
void parseAndPrintLoggerExpression(const std::vector<LoggerToken>& tokens,
                                   const std::vector<korr::String>& names, korr::String& text)
{
    LoggerExprBuilder builder;
    parseLoggerExpression(tokens, builder);
    printLoggerExpression(builder, text, &names);
}

void addLoggerExpressionHook(MathHooks& hooks)
{
    hooks.printLoggerExpression = [](const std::vector<LoggerToken>& tokens,
                                     const std::vector<korr::String>& names) {
        korr::String text;
        // Returning a fresh string drops whatever was appended before the throw. Exceptions of
        // unrelated types pass through.
        try {
            parseAndPrintLoggerExpression(tokens, names, text);
        } catch (const MathVMException&) {
            return korr::String();
        }
        return text;
    };
}

} // namespace lumo
