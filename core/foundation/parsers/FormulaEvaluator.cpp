/*
 * Computes a formula in one pass from left to right with a stack of values and a stack of pending
 * operators, without building a tree. run() sends numbers and words to push() and operators to
 * op(), which first applies the stacked operators that bind at least as tightly as the new one.
 * The flag operand_ links the two: it says whether an operand has just ended, and so whether "-"
 * subtracts or negates. At the end the remaining operators are applied, and one value has to be
 * left.
 */
#include "core/foundation/parsers/FormulaEvaluator.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

namespace korr {
namespace {

enum class Op
{
    Negate,
    Times,
    Divide,
    Plus,
    Minus,
    Open,
    Close,
};

// Open ranks highest so that an opening bracket causes no pending operator to be applied. Close
// ranks lowest so that it causes all of them to be applied, back to the matching Open.
int precedence(Op op)
{
    switch (op) {
    case Op::Open:
        return 4;
    case Op::Negate:
        return 3;
    case Op::Times:
    case Op::Divide:
        return 2;
    case Op::Plus:
    case Op::Minus:
        return 1;
    case Op::Close:
        return 0;
    }
    return 0;
}

bool isBlank(char c)
{
    // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= 9 && c <= 13);
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isWordChar(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// Returns -1 for other characters, because 0 is a valid digit value; callers test for >= 0.
int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Serves one formula: run() does not clear the stacks or operand_, so a second text needs a new
// object.
class Evaluator
{
public:
    explicit Evaluator(double x) : x_(x) {}

    bool run(std::string_view text, double& result)
    {
        std::size_t pos = 0;
        while (true) {
            while (pos < text.size() && isBlank(text[pos]))
                ++pos;
            if (pos >= text.size() || text[pos] == ';')
                break;
            const char c = text[pos];
            bool ok = true;
            // Digits are word characters too, so this test has to come before isWordChar(). A
            // number must begin with a digit: ".5" reaches the default case and fails.
            if (isDigit(c))
                ok = decimal(text, pos);
            else if (c == '$')
                ok = hexadecimal(text, pos);
            else if (isWordChar(c))
                ok = word(text, pos);
            else {
                ++pos;
                switch (c) {
                case '+':
                    // A plus sign with no operand before it is skipped and leaves operand_ false.
                    ok = operand_ ? op(Op::Plus) : true;
                    break;
                case '-':
                    // In "3 - -2" the first sign follows an operand and is Minus, the second does
                    // not and is Negate, which gives 3 - (-2) = 5.
                    ok = op(operand_ ? Op::Minus : Op::Negate);
                    break;
                case '*':
                    ok = operand_ && op(Op::Times);
                    break;
                case '/':
                    ok = operand_ && op(Op::Divide);
                    break;
                case '(':
                case '{':
                    ok = op(Op::Open);
                    break;
                case ')':
                case '}':
                    ok = op(Op::Close);
                    break;
                default:
                    // No token starts with this character.
                    ok = false;
                }
            }
            if (!ok)
                return false;
        }
        // The top goes first, which is the tighter operator: "2+3*4" leaves Plus below Times, so
        // 12 is computed before 14.
        while (!ops_.empty()) {
            const Op top = ops_.back();
            ops_.pop_back();
            if (!apply(top))
                return false;
        }
        // An empty formula leaves no value and "2 3" leaves two; both are refused.
        if (values_.size() != 1)
            return false;
        result = values_.back();
        return true;
    }

private:
    bool push(double value)
    {
        if (values_.size() >= kMaxFormulaDepth)
            return false;
        values_.push_back(value);
        operand_ = true;
        return true;
    }

    bool decimal(std::string_view text, std::size_t& pos)
    {
        const std::size_t start = pos;
        // No exponent is read. In "1e3" the number is 1 and "e3" becomes a word, so two values
        // remain and run() returns false.
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            while (pos < text.size() && isDigit(text[pos]))
                ++pos;
        }
        double value = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + pos;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc::result_out_of_range) {
            // Too large or too small for a double: infinity or zero, as the C
            // library's conversion gives them.
            value = 0;
            // The error code does not say in which direction the range was left. A nonzero digit
            // before the point means too large; otherwise the number was too small and stays zero.
            for (const char* p = first; p < last && *p != '.'; ++p)
                if (*p != '0')
                    value = std::numeric_limits<double>::infinity();
        } else if (error != std::errc() || end != last) {
            return false;
        }
        return push(value);
    }

    // The digits are accumulated exactly; a number too long for 64 bits is
    // refused rather than rounded.
    bool hexadecimal(std::string_view text, std::size_t& pos)
    {
        ++pos;
        const std::size_t start = pos;
        std::uint64_t value = 0;
        for (; pos < text.size() && hexDigit(text[pos]) >= 0; ++pos) {
            // A bit set in the top four would be lost by the multiplication. Sixteen digits "F"
            // still fit and a seventeenth is refused, while leading zeros cost nothing.
            if (value >> 60)
                return false;
            value = value * 16 + static_cast<std::uint64_t>(hexDigit(text[pos]));
        }
        if (pos == start)
            return false;
        return push(static_cast<double>(value));
    }

    bool word(std::string_view text, std::size_t& pos)
    {
        const std::size_t start = pos;
        while (pos < text.size() && isWordChar(text[pos]))
            ++pos;
        // The whole word is compared, with case: "mult2" and "MULT" stand for the variable.
        if (text.substr(start, pos - start) == std::string_view("mult"))
            return operand_ && op(Op::Times);
        return push(x_);
    }

    bool op(Op incoming)
    {
        operand_ = false;
        while (!ops_.empty()) {
            const Op top = ops_.back();
            // An open bracket is a floor that only Close passes. For "2*(3+4)", Close applies Plus
            // to get 7, drops the Open and marks an operand as ended; Times waits below until the
            // end and gives 14.
            if (top == Op::Open) {
                if (incoming != Op::Close)
                    break;
                ops_.pop_back();
                operand_ = true;
                return true;
            }
            // Equal precedence does not stop the loop, which makes operators group from the left:
            // in "8/4/2" the second "/" first turns 8/4 into 2, and the result is 1.
            if (precedence(top) < precedence(incoming))
                break;
            ops_.pop_back();
            if (!apply(top))
                return false;
        }
        if (ops_.size() >= kMaxFormulaDepth)
            return false;
        ops_.push_back(incoming);
        return true;
    }

    bool apply(Op op)
    {
        switch (op) {
        case Op::Open:
        case Op::Close:
            // An unmatched bracket.
            return true;
        case Op::Negate:
            if (values_.empty())
                return false;
            values_.back() = -values_.back();
            return true;
        default:
            break;
        }
        // A missing operand shows up here: "2+" has one value when Plus is applied.
        if (values_.size() < 2)
            return false;
        // The right operand was pushed last, so it is popped first. The left one is overwritten in
        // place with the result. Division by zero is not refused; it yields infinity or NaN by the
        // usual floating-point rules.
        const double b = values_.back();
        values_.pop_back();
        double& a = values_.back();
        switch (op) {
        case Op::Plus:
            a += b;
            break;
        case Op::Minus:
            a -= b;
            break;
        case Op::Times:
            a *= b;
            break;
        default:
            a /= b;
            break;
        }
        return true;
    }

    double x_;
    bool operand_ = false;
    std::vector<double> values_;
    std::vector<Op> ops_;
};

} // namespace

bool evaluateFormula(std::string_view text, double x, double& result)
{
    return Evaluator(x).run(text, result);
}

} // namespace korr
