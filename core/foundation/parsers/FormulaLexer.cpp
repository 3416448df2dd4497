/*
 * Turns formula text into tokens, one for each call of scan(). After skipping blanks, scan()
 * starts token_ at the current character and picks a branch by it. The branches grow the token
 * with take(), which adds ch_ to the span and reads the next character, so ch_ is left on the
 * first character after the token. The constructor reads the first character in advance to set up
 * this state. Words are looked up in the fixed keywords first, then in the lexer's two name
 * tables.
 */
#include "core/foundation/parsers/FormulaLexer.h"

#include <iterator>

namespace korr::parsers::lang_formula_a2l {

namespace {

// Built from the same list as the enumeration, so a symbol's value is its index here.
const char* const kNames[] = {
#define KORR_SYMBOL_NAME(name) #name,
    KORR_LANG_FORMULA_SYMBOLS(KORR_SYMBOL_NAME)
#undef KORR_SYMBOL_NAME
};

// These checks pin positions in the list. An operator added just before Question moves Question,
// Sysc and InputVariable by one and stops the build until the numbers are adjusted.
static_assert(std::size(kNames) == 53);
static_assert(static_cast<int>(Symbol::LeftParen) == 9);
static_assert(static_cast<int>(Symbol::Question) == 33);
static_assert(static_cast<int>(Symbol::Sysc) == 36);
static_assert(static_cast<int>(Symbol::InputVariable) == 43);

constexpr std::uint32_t code(Symbol s)
{
    return static_cast<std::uint32_t>(s);
}

// Built once, on first use, and shared by all lexers; names that belong to one lexer go into
// names_ instead.
const TokenTable& keywords()
{
    static const TokenTable table{
        {code(Symbol::Sysc), "sysc"},
        {code(Symbol::OptionReference), "option"},
        {code(Symbol::TableReference), "table"},
        {code(Symbol::MapReference), "map"},
        {code(Symbol::ChannelReference), "channel"},
    };
    return table;
}

// The longest match wins, so "<<" is not read as two "<". A lone "=" has no entry and becomes
// Undefined.
const TokenTable& operators()
{
    using S = Symbol;
    static const TokenTable table{
        {code(S::LeftParen), "("},  {code(S::RightParen), ")"},  {code(S::ShiftRight), ">>"},
        {code(S::ShiftLeft), "<<"}, {code(S::LogicalAnd), "&&"}, {code(S::LogicalOr), "||"},
        {code(S::LeOp), "<="},      {code(S::GeOp), ">="},       {code(S::EqOp), "=="},
        {code(S::NeOp), "!="},      {code(S::Comma), ","},       {code(S::Colon), ":"},
        {code(S::And), "&"},        {code(S::Bang), "!"},        {code(S::Minus), "-"},
        {code(S::Plus), "+"},       {code(S::Star), "*"},        {code(S::Slash), "/"},
        {code(S::Percent), "%"},    {code(S::LtOp), "<"},        {code(S::GtOp), ">"},
        {code(S::Xor), "^"},        {code(S::BitOr), "|"},       {code(S::Question), "?"},
    };
    return table;
}

} // namespace

const char* symbolName(Symbol symbol)
{
    const auto i = static_cast<std::size_t>(symbol);
    // The value may have been cast from any number in a token, hence the bound check.
    return i < std::size(kNames) ? kNames[i] : "Undefined";
}

FormulaLexer::FormulaLexer(Source& source, Reporter* reporter) : Lexer<Symbol>(source, reporter)
{
    advance();
    // The base constructor set the token before any character was read, so it is started again at
    // the first one.
    token_.reset(charStart());
}

bool FormulaLexer::isInputVariable(std::string_view identifier)
{
    // Only a capital X counts. "X", "X12" and "X0x1F" are accepted; "x1", "X1a" and "X0x" are not.
    if (identifier.empty() || identifier[0] != 'X')
        return false;
    // The rest must read completely as a number; only its first 63
    // characters are looked at.
    std::string_view rest = identifier.substr(1, 63);
    if (rest.empty())
        return true;
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        rest.remove_prefix(2);
        if (rest.empty())
            return false;
        for (const char c : rest)
            if (!isHexDigit(static_cast<unsigned char>(c)))
                return false;
        return true;
    }
    for (const char c : rest)
        if (!isDigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void FormulaLexer::scan()
{
    while (!eof_ && (ch_ == ' ' || (ch_ >= 9 && ch_ <= 13)))
        advance();
    token_.reset(charStart());
    if (eof_)
        return; // Undefined with an empty span
    if (atIncludeEnd()) {
        set(Symbol::EndInclude);
        // Uses advance(), not take(), so the EndInclude token keeps an empty span.
        advance();
        return;
    }
    switch (ch_) {
    case '/':
        // The slash is taken first because scanCComment() expects ch_ on the second character of
        // the comment opening.
        take();
        if (ch_ == '/' || ch_ == '*') {
            // Has to be noted before scanCComment() moves ch_ on.
            blockComment_ = ch_ == '*';
            set(Symbol::Comment);
            scanCComment();
        } else {
            set(Symbol::Slash);
        }
        return;
    case '"':
    case '\'':
        set(Symbol::StringLiteral);
        scanCString();
        return;
    default:
        break;
    }
    if (isLetter(ch_) || ch_ == '_') {
        scanIdentifier();
        return;
    }
    if (isDigit(ch_)) {
        scanNumber();
        return;
    }
    takeOperator(operators(), static_cast<std::uint32_t>(Symbol::Undefined));
}

void FormulaLexer::scanIdentifier()
{
    while (isLetter(ch_) || isDigit(ch_) || ch_ == '_')
        take();
    const std::string_view text = token_.span.view();
    // A result of 0, the value of Undefined, means not found. The order sets the priority: an
    // added name cannot replace a keyword such as "map", table 0 wins over table 1, and "X1" is an
    // input variable only if no table knows it.
    std::uint32_t s = keywords().keyword(text);
    if (!s)
        s = names_[0].keyword(text);
    if (!s)
        s = names_[1].keyword(text);
    if (!s)
        s = code(isInputVariable(text) ? Symbol::InputVariable : Symbol::Identifier);
    token_.symbol = s;
}

void FormulaLexer::scanNumber()
{
    const char32_t first = ch_;
    bool dot = false;
    bool exponent = false;
    bool hex = false;
    int count = 0;
    for (;;) {
        const char32_t c = ch_;
        if (eof_) {
            // Hexadecimal digits are tested before the exponent, so the E in "0x1E5" is a digit
            // and not the start of an exponent.
            break;
        } else if (isDigit(c) || (hex && isHexDigit(c))) {
            take();
        } else if (c == '.' && !dot) {
            dot = true;
            take();
        } else if ((c == 'e' || c == 'E') && !exponent) {
            exponent = true;
            take();
            // A sign belongs to the number only right after the exponent letter: "2e-3" is one
            // token, "2-3" is three.
            if (isSign(ch_))
                take();
        } else if ((c == 'x' || c == 'X') && count == 1 && first == '0') {
            hex = true;
            take();
        } else {
            break;
        }
        ++count;
    }
    if (hex) {
        set(Symbol::IntLiteral);
    } else if (dot || exponent) {
        set(Symbol::DoubleLiteral);
        if (ch_ == 'f') {
            take();
            return;
        }
    } else {
        set(Symbol::IntLiteral);
    }
    // In "12ab" the loop stops at the a. The symbol is set first because error() may throw; with a
    // reporter it returns, and scan() ends with an Undefined token.
    if (!eof_ && isLetter(ch_)) {
        const SourceView span = token_.span;
        set(Symbol::Undefined);
        error(translate(String("Invalid character in numeric literal")).toUtf8(), locationOf(span));
    }
}

} // namespace korr::parsers::lang_formula_a2l
