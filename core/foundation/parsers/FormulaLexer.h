#pragma once
// The lexer of the formula language of A2L conversion formulas and enabler
// formulas: numbers, strings, operators, the input variables X, X1, X2 ...
// and references to system constants, options, tables, maps and channels.
#include "core/foundation/parsers/LexerBase.h"
#include "core/foundation/parsers/TokenTable.h"

#include <cstdint>

namespace korr::parsers::lang_formula_a2l {

// The names after KEYWORD_MAX other than InputVariable are compiler symbols.
// clang-format off
#define KORR_LANG_FORMULA_SYMBOLS(X) \
    X(Undefined) X(EndInclude) X(Comment) X(IntLiteral) X(DoubleLiteral) X(StringLiteral) \
    X(Identifier) X(OPERATOR_MIN) X(BRACKET_OPERATOR_MIN) X(LeftParen) X(RightParen) \
    X(BRACKET_OPERATOR_MAX) X(ShiftRight) X(ShiftLeft) X(LogicalAnd) X(LogicalOr) X(LeOp) \
    X(GeOp) X(EqOp) X(NeOp) X(Comma) X(Colon) X(And) X(Bang) X(Minus) X(Plus) X(Star) X(Slash) \
    X(Percent) X(LtOp) X(GtOp) X(Xor) X(BitOr) X(Question) X(OPERATOR_MAX) X(KEYWORD_MIN) \
    X(Sysc) X(OptionReference) X(TableReference) X(MapReference) X(ChannelReference) \
    X(KEYWORD_MAX) X(FunctionCall) X(InputVariable) X(ObjectReference) X(Negate) X(LogicalNot) \
    X(Number) X(Expression) X(ArgumentList) X(JumpIfZero) X(Jump) X(LAST)
// clang-format on

enum class Symbol : std::uint32_t
{
#define KORR_SYMBOL_ENUM(name) name,
    KORR_LANG_FORMULA_SYMBOLS(KORR_SYMBOL_ENUM)
#undef KORR_SYMBOL_ENUM
};

const char* symbolName(Symbol symbol);

class FormulaLexer : public Lexer<Symbol>
{
public:
    // The first character is read; scan() reads each token.
    explicit FormulaLexer(Source& source, Reporter* reporter = nullptr);

    void scan();
    Symbol symbol() const { return static_cast<Symbol>(token_.symbol); }
    std::string_view text() const { return token_.textView(); }
    bool lastCommentWasBlock() const { return blockComment_; }

    TokenTable& names(int table) { return names_[table ? 1 : 0]; }
    void addName(int table, std::string_view text, Symbol symbol)
    {
        names(table).insert(text, static_cast<std::uint32_t>(symbol));
    }

    // X alone, or X followed by a number in base 10 or, after 0x, base 16.
    static bool isInputVariable(std::string_view identifier);

private:
    void set(Symbol symbol) { token_.symbol = static_cast<std::uint32_t>(symbol); }
    void scanNumber();
    void scanIdentifier();

    bool blockComment_ = false;
    TokenTable names_[2];
};

} // namespace korr::parsers::lang_formula_a2l
