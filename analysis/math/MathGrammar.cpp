// The math language, read by recursive descent. The binary operator levels
// are read with one operator stack per expression, which gives the same
// postfix order as one rule per level (every level is left-associative) at
// one stack frame per nesting instead of eleven.
#include "analysis/math/MathGrammar.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace lumo {

namespace grammar {
namespace {

bool isAsciiSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Letters and digits are what the C library says of characters below 256;
// nothing from 256 up is either.
bool isAlpha(char16_t c)
{
    // The range test must come first: the C function is defined only for unsigned char values and
    // EOF, and a char16_t can be far larger. For values from 128 up the answer depends on the C
    // locale.
    return c < 256 && std::isalpha(static_cast<int>(c)) != 0;
}

bool isDigit(char16_t c)
{
    return c < 256 && std::isdigit(static_cast<int>(c)) != 0;
}

bool isAlnum(char16_t c)
{
    return c < 256 && std::isalnum(static_cast<int>(c)) != 0;
}

bool isNameStart(char16_t c)
{
    return isAlpha(c) || c == u'_';
}

bool isNamePart(char16_t c)
{
    return isAlnum(c) || c == u'_';
}

// Used for number literals, whose characters are narrowed to char and handed to std::from_chars.
// It accepts just 0 to 9, whatever the C locale says.
bool isDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// True when [at, end) starts with the ASCII word, letters in either case.
bool startsWithNoCase(const char16_t* at, const char16_t* end, const char* word)
{
    for (; *word; ++word, ++at) {
        if (at == end)
            return false;
        // Only the text is folded to lower case, so the word must be given in lower case or it can
        // never match.
        const char16_t c = *at;
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        if (lower != static_cast<char16_t>(*word))
            return false;
    }
    return true;
}

bool startsWith(const char16_t* at, const char16_t* end, const char* word)
{
    for (; *word; ++word, ++at)
        if (at == end || *at != static_cast<char16_t>(*word))
            return false;
    return true;
}

korr::String textOf(const char16_t* begin, const char16_t* end)
{
    return korr::String::fromUtf16(begin, static_cast<std::size_t>(end - begin));
}

// The binary operators, tightest level first; within a level in the order
// they are tried. An operator matches where its text starts and none of the
// longer texts it must not start does.
enum Level : int
{
    // Numbered from the loosest level to the tightest, because expression() compares levels as
    // numbers. A new level belongs at the place of its binding strength and before LevelCount,
    // which sizes the operator stack.
    Assignment = 0,
    LogicalOrLevel,
    LogicalAndLevel,
    BitOrLevel,
    BitXorLevel,
    BitAndLevel,
    EqualityLevel,
    RelationLevel,
    ShiftLevel,
    AdditiveLevel,
    MultiplicativeLevel,
    LevelCount
};

struct BinaryOperator
{
    const char* text;
    // Unused places are null and are skipped by the matcher.
    const char* notStarting[2];
    MathOp op;
    Level level;
};

// The order of the rows carries meaning. "**" has to stand before "*", whose exclusions name only
// "*=", and ">=" before ">", which excludes only ">>".
constexpr BinaryOperator kBinaryOperators[] = {
    {"**", {}, MathOp::Power, MultiplicativeLevel},
    {"*", {"*="}, MathOp::Multiply, MultiplicativeLevel},
    {"/", {"/="}, MathOp::Divide, MultiplicativeLevel},
    {"%", {"%="}, MathOp::Modulo, MultiplicativeLevel},
    {"+", {"+="}, MathOp::Add, AdditiveLevel},
    {"-", {"-="}, MathOp::Subtract, AdditiveLevel},
    {"<<", {"<<="}, MathOp::ShiftLeft, ShiftLevel},
    {">>", {">>="}, MathOp::ShiftRight, ShiftLevel},
    {">=", {}, MathOp::GreaterEqual, RelationLevel},
    {"<=", {}, MathOp::LessEqual, RelationLevel},
    {">", {">>"}, MathOp::Greater, RelationLevel},
    {"<", {"<<"}, MathOp::Less, RelationLevel},
    {"==", {}, MathOp::Equal, EqualityLevel},
    {"!=", {}, MathOp::NotEqual, EqualityLevel},
    {"&", {"&&", "&="}, MathOp::BitAnd, BitAndLevel},
    {"^", {"^="}, MathOp::BitXor, BitXorLevel},
    {"|", {"||", "|="}, MathOp::BitOr, BitOrLevel},
    {"&&", {}, MathOp::LogicalAnd, LogicalAndLevel},
    {"||", {}, MathOp::LogicalOr, LogicalOrLevel},
    {"+=", {}, MathOp::AddAssign, Assignment},
    {"-=", {}, MathOp::SubtractAssign, Assignment},
    {"*=", {}, MathOp::MultiplyAssign, Assignment},
    {"/=", {}, MathOp::DivideAssign, Assignment},
    {"<<=", {}, MathOp::ShiftLeftAssign, Assignment},
    {">>=", {}, MathOp::ShiftRightAssign, Assignment},
    {"%=", {}, MathOp::ModuloAssign, Assignment},
    {"&=", {}, MathOp::BitAndAssign, Assignment},
    {"|=", {}, MathOp::BitOrAssign, Assignment},
    {"^=", {}, MathOp::BitXorAssign, Assignment},
    {"=", {"=="}, MathOp::Assign, Assignment},
};

// Gives the first row that fits, or null when no operator starts here, which ends the expression.
// For ">>=" the row ">>" is ruled out by its longer text, ">=" does not match at the first
// character, ">" is ruled out by ">>", and the assignment row ">>=" is taken.
const BinaryOperator* matchBinaryOperator(const char16_t* at, const char16_t* end)
{
    for (const BinaryOperator& candidate : kBinaryOperators) {
        if (!startsWith(at, end, candidate.text))
            continue;
        bool excluded = false;
        for (const char* longer : candidate.notStarting)
            if (longer && startsWith(at, end, longer))
                excluded = true;
        if (!excluded)
            return &candidate;
    }
    return nullptr;
}

// How the operand after an operator of a level is named in errors.
const char* operandName(Level level)
{
    switch (level) {
    case MultiplicativeLevel:
        return "<factor>";
    case AdditiveLevel:
        return "<term>";
    default:
        return "<expression>";
    }
}

constexpr const char* kExpectedCloseUnits = "<sequence>\")\"<units>";
constexpr const char* kExpectedCloseCall = "\")\"";
constexpr const char* kExpectedOpenLayer = "\"(\"";
constexpr const char* kExpectedLayerBody = "<sequence>\")\"<expression>";
constexpr const char* kExpectedQuote = "\"'\"";
constexpr const char* kExpectedCloseBracket = "\"]\"";
constexpr const char* kExpectedHexDigits = "<unsigned-integer>";
constexpr const char* kExpectedVariableName =
    "<alternative><sequence><alternative><alpha>\"_\"<alternative><alnum>\"_\""
    "<sequence><digit><digit>";

// The decimal digits of a number as read, converted to the nearest double.
// A value beyond the range of double becomes an infinity, one below it zero.
double decimalValue(const std::string& mantissa, const std::string& exponent, bool exponentNegative)
{
    // The parts are joined again for from_chars: mantissa "1.5" with exponent "3" becomes "1.5e3".
    // The sign of the number is not part of the text; the caller applies it to the result.
    std::string text = mantissa;
    if (!exponent.empty())
        text += (exponentNegative ? "e-" : "e") + exponent;
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // On a range error from_chars leaves the value untouched and does not say in which direction
    // it failed, so the rest of the function works that out from the digits.
    if (result.ec != std::errc::result_out_of_range)
        return value;

    // Out of range: the decimal magnitude of the first significant digit
    // tells an overflow from an underflow.
    long long magnitude = 0;
    const auto dot = mantissa.find('.');
    const std::size_t integerDigits = dot == std::string::npos ? mantissa.size() : dot;
    const auto first = mantissa.find_first_of("123456789");
    if (first == std::string::npos)
        return 0.0;
    // A magnitude m means that the mantissa lies from 10^(m-1) up to 10^m. "1" gives 1, "0.5"
    // gives 0 and "0.001" gives -2. With the exponent added, "1e400" reaches 401 and becomes
    // infinity, while "1e-400" reaches -399 and becomes 0.
    magnitude = first < integerDigits ? static_cast<long long>(integerDigits - first)
                                      : -static_cast<long long>(first - integerDigits - 1);
    long long exponentValue = 0;
    for (const char digit : exponent) {
        exponentValue = exponentValue * 10 + (digit - '0');
        if (exponentValue > 1000000)
            break; // far beyond any double either way
    }
    magnitude += exponentNegative ? -exponentValue : exponentValue;
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

} // namespace
} // namespace grammar

// ---------------------------------------------------------------------------

const char16_t* white_space::skip(const char16_t* first, const char16_t* last)
{
    // Spaces and comments may alternate any number of times. A "#" comment runs up to the line
    // end, which the next round takes as white space, or up to the first character that is not
    // ASCII, where skipping stops. The result is only returned: the grammar's own position stays
    // before the white space until a construct is accepted.
    while (first != last) {
        if (grammar::isAsciiSpace(*first)) {
            ++first;
        } else if (*first == u'#') {
            ++first;
            while (first != last && *first < 0x80 && *first != u'\r' && *first != u'\n')
                ++first;
        } else {
            break;
        }
    }
    return first;
}

// ---------------------------------------------------------------------------

MathProgramBuilder::MathProgramBuilder(const char16_t* textBegin, const char16_t* textEnd,
                                       IMathProgramBuilder& builder, MathStatus& status,
                                       std::vector<MathToken>* tokens, MathInfoPtr mathInfo)
    : builder_(builder), status_(status), textBegin_(textBegin), textEnd_(textEnd), tokens_(tokens),
      mathInfo_(std::move(mathInfo))
{}

void MathProgramBuilder::addToken(const char16_t* begin, const char16_t* end,
                                  const korr::String& text, MathOp kind, std::int32_t argCount)
{
    // Tokens are collected only when the caller asked for them; the program is built the same way
    // without a list.
    if (!tokens_)
        return;
    MathToken token;
    token.begin = positionOf(begin);
    token.end = positionOf(end);
    token.text = text;
    token.kind = static_cast<std::int32_t>(kind);
    token.argCount = argCount;
    tokens_->push_back(std::move(token));
}

void MathProgramBuilder::pushOperator(MathOp op)
{
    builder_.pushOperator(op);
}

void MathProgramBuilder::pushInteger(std::uint32_t value)
{
    // Widening from unsigned keeps large hexadecimal values positive: 0xFFFFFFFF arrives as
    // 4294967295, not as -1.
    builder_.pushInteger(static_cast<std::int64_t>(value));
}

void MathProgramBuilder::pushReal(double value)
{
    builder_.pushReal(value);
}

void MathProgramBuilder::pushChannel(const char16_t* begin, const char16_t* end)
{
    const korr::String name = grammar::textOf(begin, end);
    builder_.pushChannel(name, positionOf(begin), mathInfo_);
    addToken(begin, end, name, MathOp::PushChannelSlot);
}

void MathProgramBuilder::pushUnits(const char16_t* begin, const char16_t* end)
{
    const korr::String text = grammar::textOf(begin, end);
    builder_.pushUnits(text, positionOf(begin), mathInfo_);
    addToken(begin, end, text, MathOp::Units);
}

void MathProgramBuilder::pushVariable(const char16_t* begin, const char16_t* end)
{
    const korr::String name = grammar::textOf(begin, end);
    builder_.pushVariable(name, positionOf(begin), mathInfo_);
    addToken(begin, end, name, MathOp::PushVariable);
}

void MathProgramBuilder::beginIdentifier(const char16_t* begin, const char16_t* end)
{
    // Open names form a stack because calls nest. In f(g(1), 2) the entry of g lies above that of
    // f while its argument is counted, and is gone before f counts its first one.
    identifiers_.push_back({begin, end, 0});
}

void MathProgramBuilder::countArgument()
{
    ++identifiers_.back().argCount;
}

void MathProgramBuilder::endIdentifier(bool withArguments)
{
    // Copied before the pop, which destroys the stacked entry. Each beginIdentifier needs exactly
    // one endIdentifier, or later arguments would be counted for the wrong name.
    const Identifier entry = identifiers_.back();
    identifiers_.pop_back();
    identifierText_ = grammar::textOf(entry.begin, entry.end);
    const std::int32_t position = positionOf(entry.begin);
    if (withArguments) {
        // Pushed when the closing parenthesis has been read, so the arguments' code is already in
        // the program and the call follows it, as postfix order requires.
        builder_.pushFunction(identifierText_, entry.argCount, position, mathInfo_);
        addToken(entry.begin, entry.end, identifierText_, MathOp::Call, entry.argCount);
        return;
    }
    // A single letter from w to z, in either case, is a variable and not an identifier, and its
    // name is passed on in lower case: "X" reaches the builder as "x". The token still spans the
    // letter as written. With an argument list the same letter is a function name, handled above.
    if (entry.end - entry.begin == 1) {
        const char16_t letter = *entry.begin;
        if ((letter >= u'w' && letter <= u'z') || (letter >= u'W' && letter <= u'Z')) {
            const char16_t lower = letter >= u'a' ? letter : char16_t(letter + 32);
            identifierText_ = grammar::textOf(&lower, &lower + 1);
            builder_.pushVariable(identifierText_, position, mathInfo_);
            addToken(entry.begin, entry.end, identifierText_, MathOp::PushVariable);
            return;
        }
    }
    builder_.pushIdentifier(identifierText_, position, mathInfo_);
    addToken(entry.begin, entry.end, identifierText_, MathOp::PushReal);
}

void MathProgramBuilder::expectationFailure(const char16_t* where, const char* description)
{
    status_.ok = false;
    status_.position = positionOf(where);
    status_.length = 1;
    status_.message = korr::String(korr::translate("Expected: %0")).arg(description);
}

void MathProgramBuilder::nestingFailure(const char16_t* where)
{
    status_.ok = false;
    status_.position = positionOf(where);
    status_.length = 1;
    status_.message = korr::translate("Expression nested too deeply");
}

// ---------------------------------------------------------------------------

MathGrammar::MathGrammar(MathProgramBuilder& state)
    : state_(state), end_(state.textEnd()), at_(state.textBegin())
{}

void MathGrammar::expected(const char16_t* where, const char* description)
{
    // The status must be filled before the throw, because Stop carries no data and parse() turns
    // it into a plain false.
    state_.expectationFailure(where, description);
    throw Stop{};
}

void MathGrammar::enter(const char16_t* construct)
{
    // Bounds the recursion, and with it the use of the call stack, for input such as a long run of
    // "(" or "-". Every construct that enters must leave on its successful way out; after a
    // failure the depth no longer matters, since parsing ends there.
    if (depth_ >= kMathMaxNesting) {
        state_.nestingFailure(construct);
        throw Stop{};
    }
    ++depth_;
}

bool MathGrammar::parse()
{
    try {
        // Reading the statements is not enough: after them only white space and comments may
        // remain. "1 2" reads as one expression and leaves "2", so it fails here without a
        // recorded place.
        return statements() && skip(at_) == end_;
    } catch (const Stop&) {
        return false;
    }
}

// One or more expressions separated by ";", with at most one ";" after the
// last.
bool MathGrammar::statements()
{
    if (!expression())
        return false;
    for (;;) {
        const char16_t* separator = skip(at_);
        if (separator == end_ || *separator != u';')
            return true;
        // The separator is consumed even if nothing follows. "a;" is therefore complete, while
        // "a;;" leaves the second ";" unread and is refused by parse().
        at_ = separator + 1;
        if (!expression())
            return true; // the ";" was the trailing one
    }
}

// Factors joined by binary operators. An operator waits on the stack until
// one of its own level or a looser one follows (or the expression ends), so
// it reaches the builder after its right operand's own operators.
bool MathGrammar::expression()
{
    if (!factor())
        return false;
    // Before an operator is stacked, all of its own or a tighter level are popped, so levels rise
    // strictly from bottom to top. No level can appear twice, and LevelCount places are enough for
    // an expression of any length.
    const grammar::BinaryOperator* pending[grammar::LevelCount];
    int count = 0;
    for (;;) {
        const char16_t* at = skip(at_);
        const grammar::BinaryOperator* op = grammar::matchBinaryOperator(at, end_);
        if (!op)
            break;
        // The ">=" makes a level left-associative: in a - b - c the first "-" is emitted before
        // the second is stacked, giving a b - c -. In a + b * c the "*" is tighter, so "+" waits
        // and the result is a b c * +.
        while (count > 0 && pending[count - 1]->level >= op->level)
            state_.pushOperator(pending[--count]->op);
        pending[count++] = op;
        at_ = at + std::char_traits<char>::length(op->text);
        // After an operator an operand is required, so a missing one is an error here. A missing
        // first operand only returns false, which lets callers accept an empty argument list or a
        // trailing ";".
        if (!factor())
            expected(at_, grammar::operandName(op->level));
    }
    while (count > 0)
        state_.pushOperator(pending[--count]->op);
    return true;
}

bool MathGrammar::factor()
{
    const char16_t* at = skip(at_);
    // The readers below look at *at without testing for the end, so this check protects them. One
    // that returns false has not moved at_, and the next can try from the same place.
    if (at == end_)
        return false;
    // The order decides between readings of the same text. "0x10" must be tried as hexadecimal
    // before decimal, which would take the "0" and leave "x10", and "layer" must be tried before
    // it could pass as an ordinary name.
    if (layerExpression(at) || hexLiteral(at) || decimalLiteral(at) || channelName(at) ||
        variable(at) || name(at)) {
        units();
        return true;
    }
    return parenthesis(at) || unary(at);
}

// "layer" (not the start of a longer name) "(" expression ")" expression:
// the second expression is evaluated on the layer the first one chooses.
bool MathGrammar::layerExpression(const char16_t* at)
{
    if (!grammar::startsWith(at, end_, "layer"))
        return false;
    const char16_t* after = at + 5;
    // A longer name such as "layers" is left to name(). Past this point the word is committed:
    // without a "(" it is an error, not an identifier.
    if (after != end_ && grammar::isNamePart(*after))
        return false;
    enter(at);
    const char16_t* open = skip(after);
    if (open == end_ || *open != u'(')
        expected(open, grammar::kExpectedOpenLayer);
    at_ = open + 1;
    const char16_t* body = skip(at_);
    if (!expression())
        expected(body, "<expression>");
    // Emitted between the two expressions, so the layer's value has been computed when the body
    // starts and LayerEnd closes the body.
    state_.pushOperator(MathOp::LayerBegin);
    const char16_t* firstEnd = at_;
    const char16_t* close = skip(at_);
    if (close == end_ || *close != u')')
        expected(firstEnd, grammar::kExpectedLayerBody);
    at_ = close + 1;
    // The body is a whole expression and takes every operator that follows: layer(1) a + b applies
    // the layer to a + b, not to a alone.
    if (!expression())
        expected(firstEnd, grammar::kExpectedLayerBody);
    state_.pushOperator(MathOp::LayerEnd);
    leave();
    return true;
}

// "0x" and hexadecimal digits whose value fits 32 bits unsigned.
bool MathGrammar::hexLiteral(const char16_t* at)
{
    if (!grammar::startsWith(at, end_, "0x"))
        return false;
    const char16_t* digits = at + 2;
    const char16_t* p = digits;
    std::uint64_t value = 0;
    while (p != end_ && grammar::hexDigitValue(*p) >= 0) {
        value = value * 16 + static_cast<std::uint64_t>(grammar::hexDigitValue(*p));
        // Tested after each digit, so the 64-bit value can never overflow: it is at most
        // 0xFFFFFFFF before the next multiplication by 16. 0x100000000 fails at its ninth digit,
        // and the error points at the first one.
        if (value > 0xFFFFFFFFu)
            expected(digits, grammar::kExpectedHexDigits);
        ++p;
    }
    if (p == digits)
        expected(digits, grammar::kExpectedHexDigits);
    at_ = p;
    state_.pushInteger(static_cast<std::uint32_t>(value));
    return true;
}

// A real number: an optional sign, then digits with an optional point and
// fraction (or a point and a fraction) and an optional exponent, or "nan"
// (with an optional parenthesised text), "inf" or "infinity" in any case.
bool MathGrammar::decimalLiteral(const char16_t* at)
{
    const char16_t* p = at;
    bool negative = false;
    // A sign directly before the digits belongs to the literal, so "-5" is pushed as one number
    // without a Negate. In "a-5" the operator loop has already taken the "-" as a subtraction, and
    // in "- 5" the space makes this reader give up, which leaves the sign to unary().
    if (p != end_ && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }
    std::string mantissa;
    while (p != end_ && grammar::isDecimalDigit(*p))
        mantissa += static_cast<char>(*p++);
    const bool integerDigits = !mantissa.empty();
    if (!integerDigits) {
        if (grammar::startsWithNoCase(p, end_, "nan")) {
            const char16_t* q = p + 3;
            bool matched = true;
            if (q != end_ && *q == u'(') {
                const char16_t* close = q + 1;
                while (close != end_ && *close != u')')
                    ++close;
                if (close == end_)
                    matched = false; // an unclosed "(" is not part of the number
                else
                    q = close + 1;
            }
            if (matched) {
                at_ = q;
                const double nan = std::numeric_limits<double>::quiet_NaN();
                state_.pushReal(negative ? -nan : nan);
                return true;
            }
        } else if (grammar::startsWithNoCase(p, end_, "inf")) {
            const char16_t* q = p + 3;
            if (grammar::startsWithNoCase(q, end_, "inity"))
                q += 5;
            at_ = q;
            const double inf = std::numeric_limits<double>::infinity();
            state_.pushReal(negative ? -inf : inf);
            return true;
        }
    }
    if (p != end_ && *p == u'.') {
        const char16_t* fraction = p + 1;
        const char16_t* q = fraction;
        while (q != end_ && grammar::isDecimalDigit(*q))
            ++q;
        // A lone "." is no number. The digits before or after the point may be missing, but not
        // both: "5." and ".5" are accepted.
        if (q == fraction && !integerDigits)
            return false;
        if (q != fraction) {
            // A zero is put in front, so ".5" is converted as "0.5" and decimalValue finds an
            // integer part when it counts digits.
            if (!integerDigits)
                mantissa += '0';
            mantissa += '.';
            for (const char16_t* d = fraction; d != q; ++d)
                mantissa += static_cast<char>(*d);
        }
        p = q;
    } else if (!integerDigits) {
        return false;
    }
    std::string exponent;
    bool exponentNegative = false;
    if (p != end_ && (*p == u'e' || *p == u'E')) {
        const char16_t* q = p + 1;
        bool minus = false;
        if (q != end_ && (*q == u'+' || *q == u'-')) {
            minus = *q == u'-';
            ++q;
        }
        const char16_t* digits = q;
        while (q != end_ && grammar::isDecimalDigit(*q))
            ++q;
        if (q != digits) {
            // Leading zeros say nothing; an exponent of only zeros stays "0".
            const char16_t* significant = digits;
            // Stops one short of the end so that at least one digit remains: "005" becomes "5" and
            // "00" becomes "0".
            while (significant + 1 != q && *significant == u'0')
                ++significant;
            for (const char16_t* d = significant; d != q; ++d)
                exponent += static_cast<char>(*d);
            exponentNegative = minus;
            p = q;
        }
        // An exponent mark without digits is not part of the number.
    }
    at_ = p;
    const double value = grammar::decimalValue(mantissa, exponent, exponentNegative);
    // The sign is applied after the conversion, so "-1e400" becomes negative infinity and "-0" a
    // negative zero.
    state_.pushReal(negative ? -value : value);
    return true;
}

// "'" then ASCII characters other than "'", then "'".
bool MathGrammar::channelName(const char16_t* at)
{
    if (*at != u'\'')
        return false;
    const char16_t* first = at + 1;
    const char16_t* p = first;
    // The quotes are not part of the name, and the position handed on is that of the first
    // character inside them. Two quotes in a row give an empty name, which is passed to the
    // builder like any other.
    while (p != end_ && *p < 0x80 && *p != u'\'')
        ++p;
    if (p == end_ || *p != u'\'')
        expected(p, grammar::kExpectedQuote);
    at_ = p + 1;
    state_.pushChannel(first, p);
    return true;
}

// "$" then a letter or "_" and any letters, digits and "_", or one or more
// digits.
bool MathGrammar::variable(const char16_t* at)
{
    if (*at != u'$')
        return false;
    const char16_t* p = at + 1;
    if (p != end_ && grammar::isNameStart(*p)) {
        ++p;
        while (p != end_ && grammar::isNamePart(*p))
            ++p;
    } else if (p != end_ && grammar::isDigit(*p)) {
        // A name that starts with a digit consists of digits only: "$12ab" ends after "$12". In
        // both forms the "$" stays part of the text handed to the builder.
        while (p != end_ && grammar::isDigit(*p))
            ++p;
    } else {
        expected(p, grammar::kExpectedVariableName);
    }
    at_ = p;
    state_.pushVariable(at, p);
    return true;
}

// A name ("@" may start it), with an argument list when "(" follows.
bool MathGrammar::name(const char16_t* at)
{
    const char16_t* p = at;
    if (*p == u'@')
        ++p;
    if (p == end_ || !grammar::isNameStart(*p))
        return false;
    ++p;
    while (p != end_ && grammar::isNamePart(*p))
        ++p;
    state_.beginIdentifier(at, p);
    at_ = p;
    const char16_t* open = skip(p);
    if (open == end_ || *open != u'(') {
        state_.endIdentifier(false);
        return true;
    }
    enter(at);
    at_ = open + 1;
    // A failed first expression means an empty list, so f() is a call with 0 arguments, unlike a
    // plain f without parentheses.
    if (expression()) {
        state_.countArgument();
        for (;;) {
            const char16_t* comma = skip(at_);
            if (comma == end_ || *comma != u',')
                break;
            const char16_t* beforeComma = at_;
            at_ = comma + 1;
            if (!expression()) {
                // Going back before the comma makes the check for ")" below find the comma and
                // report it there, so "f(1,)" is an error at the comma.
                at_ = beforeComma;
                break;
            }
            state_.countArgument();
        }
    }
    const char16_t* close = skip(at_);
    if (close == end_ || *close != u')')
        expected(close, grammar::kExpectedCloseCall);
    at_ = close + 1;
    leave();
    state_.endIdentifier(true);
    return true;
}

// "(" expression ")" and its units.
bool MathGrammar::parenthesis(const char16_t* at)
{
    if (*at != u'(')
        return false;
    enter(at);
    at_ = at + 1;
    if (!expression())
        expected(at_, "<expression>");
    const char16_t* close = skip(at_);
    if (close == end_ || *close != u')')
        expected(at_, grammar::kExpectedCloseUnits);
    at_ = close + 1;
    // Units after ")" apply to the whole group. They are read here because factor() reads units
    // only after the other operand forms.
    units();
    leave();
    return true;
}

// "!", "~", "-" or "+" then a factor.
bool MathGrammar::unary(const char16_t* at)
{
    MathOp op;
    switch (*at) {
    case u'!':
        op = MathOp::LogicalNot;
        break;
    case u'~':
        op = MathOp::BitNot;
        break;
    case u'-':
        op = MathOp::Negate;
        break;
    case u'+':
        op = MathOp::Invalid; // nothing to emit
        break;
    default:
        return false;
    }
    enter(at);
    at_ = at + 1;
    // The operand is a single factor, so a sign binds tighter than any binary operator: -a * b is
    // emitted as a, Negate, b, Multiply. Units after the operand are read with it and come before
    // the Negate.
    if (!factor())
        expected(at_, "<factor>");
    if (op != MathOp::Invalid)
        state_.pushOperator(op);
    leave();
    return true;
}

// Any number of "[" ASCII characters other than "]" "]".
void MathGrammar::units()
{
    for (;;) {
        const char16_t* open = skip(at_);
        if (open == end_ || *open != u'[')
            return;
        const char16_t* first = open + 1;
        const char16_t* p = first;
        while (p != end_ && *p < 0x80 && *p != u']')
            ++p;
        if (p == end_ || *p != u']')
            expected(p, grammar::kExpectedCloseBracket);
        // Moving on before the push lets the loop look for another "[": several units in a row are
        // pushed in the order they are written.
        at_ = p + 1;
        state_.pushUnits(first, p);
    }
}

// ---------------------------------------------------------------------------

MathStatus parseMathProgram(const korr::String& text, IMathProgramBuilder& builder,
                            std::vector<MathToken>* tokens, const MathInfoPtr& mathInfo)
{
    // The builder is given its source and emptied before the first push, so nothing from an
    // earlier parse stays in the program.
    builder.setSource(text);
    builder.reset();

    // The parser state and the grammar keep raw pointers into this string, so it has to outlive
    // both.
    const std::u16string units = text.toUtf16();
    MathStatus status;
    MathProgramBuilder state(units.data(), units.data() + units.size(), builder, status, tokens,
                             mathInfo);
    MathGrammar grammar(state);
    if (grammar.parse()) {
        // The end mark is pushed only after a complete parse. On failure the builder has already
        // received what was read before the stop, so its program must not be used.
        builder.pushOperator(MathOp::ProgramEnd);
        return MathStatus{};
    }
    // A stop has filled the status with its own place and message. What remains is text that fits
    // no rule without such a stop, for example an empty text or "1 2", and it is reported at
    // position 0.
    if (state.failed())
        return status;
    MathStatus failure;
    failure.ok = false;
    failure.position = 0;
    failure.length = 1;
    failure.message = "Parse failure";
    return failure;
}

} // namespace lumo
