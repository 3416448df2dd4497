#pragma once
// The math language's parser. It reads a math text once, left to right, and
// hands every construct to an IMathProgramBuilder in postfix order: operators
// after their operands, calls after their arguments, units after the value
// they follow. A syntax error stops the parse; the builder keeps whatever it
// received before it, so callers look at the returned status.
//
// The text is read as UTF-16 code units; positions in the status, the
// builder calls and the tokens are indexes of those units.
#include "analysis/logs/MathInfo.h"
#include "analysis/math/IMathProgramBuilder.h"
#include "analysis/math/MathOp.h"
#include "analysis/math/MathStatus.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace lumo {

// The deepest nesting of parentheses, unary operators, call argument lists
// and layer expressions (counted together) that a text may use. A construct
// that goes deeper is a syntax error "Expression nested too deeply" at its
// first character.
constexpr int kMathMaxNesting = 256;

// The skipping rule between tokens: ASCII white space, and comments from "#"
// over ASCII characters up to the end of the line. A character from 0x80 up
// ends a comment and is not skipped.
struct white_space
{
    static const char16_t* skip(const char16_t* first, const char16_t* last);
};

// The state of one parse: what the grammar's actions report to. Lives on the
// stack of parseMathProgram for one call.
class MathProgramBuilder
{
public:
    // A name whose call or non-call is still being read; calls nest.
    struct Identifier
    {
        const char16_t* begin = nullptr;
        const char16_t* end = nullptr;
        std::int32_t argCount = 0;
    };

    MathProgramBuilder(const char16_t* textBegin, const char16_t* textEnd,
                       IMathProgramBuilder& builder, MathStatus& status,
                       std::vector<MathToken>* tokens, MathInfoPtr mathInfo);

    const char16_t* textBegin() const { return textBegin_; }
    const char16_t* textEnd() const { return textEnd_; }
    std::int32_t positionOf(const char16_t* at) const
    {
        return static_cast<std::int32_t>(at - textBegin_);
    }

    void pushOperator(MathOp op);
    void pushInteger(std::uint32_t value);
    void pushReal(double value);
    // The ranges are the texts inside the quotes or brackets.
    void pushChannel(const char16_t* begin, const char16_t* end);
    void pushUnits(const char16_t* begin, const char16_t* end);
    // "$" and the name.
    void pushVariable(const char16_t* begin, const char16_t* end);

    // A name starts; its call (if any) counts its arguments on the entry.
    void beginIdentifier(const char16_t* begin, const char16_t* end);
    void countArgument();
    // The name is complete: a call when it had an argument list, else one of
    // the variables w, x, y, z or a named constant.
    void endIdentifier(bool withArguments);

    // The error handler: an element that had to follow did not parse at
    // `where`. `description` names the element.
    void expectationFailure(const char16_t* where, const char* description);
    // A construct at `where` nests deeper than kMathMaxNesting.
    void nestingFailure(const char16_t* where);
    bool failed() const { return !status_.ok; }

private:
    void addToken(const char16_t* begin, const char16_t* end, const korr::String& text, MathOp kind,
                  std::int32_t argCount = 0);

    std::vector<Identifier> identifiers_;
    IMathProgramBuilder& builder_;
    MathStatus& status_;
    const char16_t* textBegin_;
    const char16_t* textEnd_;
    std::vector<MathToken>* tokens_;
    MathInfoPtr mathInfo_;
    korr::String identifierText_;
};

// The rules of the language over one text, reporting to a parse state.
class MathGrammar
{
public:
    explicit MathGrammar(MathProgramBuilder& state);

    // The start rule: statements, then the end of the text. False when the
    // text does not parse; the state's status then tells an expectation
    // failure from a plain mismatch.
    bool parse();

private:
    struct Stop
    {};

    const char16_t* skip(const char16_t* at) const { return white_space::skip(at, end_); }
    [[noreturn]] void expected(const char16_t* where, const char* description);
    void enter(const char16_t* construct);
    void leave() { --depth_; }

    bool statements();
    bool expression();
    bool factor();
    bool layerExpression(const char16_t* at);
    bool hexLiteral(const char16_t* at);
    bool decimalLiteral(const char16_t* at);
    bool channelName(const char16_t* at);
    bool variable(const char16_t* at);
    bool name(const char16_t* at);
    bool parenthesis(const char16_t* at);
    bool unary(const char16_t* at);
    void units();

    MathProgramBuilder& state_;
    const char16_t* end_;
    // End of the last token read; the next token is looked for after it.
    const char16_t* at_;
    int depth_ = 0;
};

// Parses `text` into `builder`: setSource and reset first, then every
// construct, then ProgramEnd when the whole text parsed. Tokens, when a list
// is given, are appended to it; mathInfo is handed to the builder with every
// name.
MathStatus parseMathProgram(const korr::String& text, IMathProgramBuilder& builder,
                            std::vector<MathToken>* tokens = nullptr,
                            const MathInfoPtr& mathInfo = {});

} // namespace lumo
