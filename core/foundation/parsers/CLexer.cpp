/*
 * Splits C and C++ source text into symbols, one per call of scan(). Scanning looks at the current
 * character ch_, which the constructor loads and each scan leaves on the first character not yet
 * used. Blanks are skipped, then the character picks the path: comment or division, directive,
 * literal, word, number or operator. Words and operators are resolved through two fixed tables.
 * The flag inPreprocessor_ lasts from one call to the next and makes the end of a directive's line
 * a symbol of its own, where line breaks otherwise count as blanks.
 */
#include "core/foundation/parsers/CLexer.h"

#include <iterator>

namespace korr::parsers::lang_c {

namespace {

// Indexed by symbol value: the names come from the same macro list, in list order, so no name has
// to be kept in step by hand.
const char* const kNames[] = {
#define KORR_SYMBOL_NAME(name) #name,
    KORR_LANG_C_SYMBOLS(KORR_SYMBOL_NAME)
#undef KORR_SYMBOL_NAME
};

// These checks pin the numbering. An entry added to or removed from the middle of the list shifts
// the later values and stops the build here; 245 names match a last value of 244.
static_assert(std::size(kNames) == 245);
static_assert(static_cast<int>(Symbol::LeftBrace) == 18);
static_assert(static_cast<int>(Symbol::MemberSelectStar) == 67);
static_assert(static_cast<int>(Symbol::Auto) == 70);
static_assert(static_cast<int>(Symbol::BoolC) == 102);
static_assert(static_cast<int>(Symbol::TypenameKeyword) == 126);
static_assert(static_cast<int>(Symbol::LAST) == 244);

constexpr std::uint32_t code(Symbol s)
{
    return static_cast<std::uint32_t>(s);
}

// The table is built on the first call and shared afterwards. A lookup that finds nothing returns
// 0, so no keyword may have the symbol value 0.
const TokenTable& keywords()
{
    using S = Symbol;
    static const TokenTable table{
        {code(S::BoolC), "_Bool"},
        {code(S::FuncName), "__func__"},
        {code(S::Complex), "_Complex"},
        {code(S::Imaginary), "_Imaginary"},
        {code(S::Restrict), "restrict"},
        {code(S::Alignof), "_Alignof"},
        {code(S::Atomic), "_Atomic"},
        {code(S::Generic), "_Generic"},
        {code(S::StaticAssert), "_Static_assert"},
        {code(S::ThreadLocal), "_Thread_local"},
        {code(S::NoReturn), "_Noreturn"},
        {code(S::BoolCpp), "bool"},
        {code(S::Alignas), "alignas"},
        {code(S::Class), "class"},
        {code(S::Explicit), "explicit"},
        {code(S::Final), "final"},
        {code(S::Friend), "friend"},
        {code(S::Namespace), "namespace"},
        {code(S::TypenameKeyword), "typename"},
        {code(S::Auto), "auto"},
        {code(S::Break), "break"},
        {code(S::Case), "case"},
        {code(S::Char), "char"},
        {code(S::Const), "const"},
        {code(S::Continue), "continue"},
        {code(S::Default), "default"},
        {code(S::Do), "do"},
        {code(S::Double), "double"},
        {code(S::Else), "else"},
        {code(S::Enum), "enum"},
        {code(S::Extern), "extern"},
        {code(S::For), "for"},
        {code(S::Float), "float"},
        {code(S::Goto), "goto"},
        {code(S::If), "if"},
        {code(S::Int), "int"},
        {code(S::Long), "long"},
        {code(S::Register), "register"},
        {code(S::Return), "return"},
        {code(S::Short), "short"},
        {code(S::Signed), "signed"},
        {code(S::Sizeof), "sizeof"},
        {code(S::Static), "static"},
        {code(S::Struct), "struct"},
        {code(S::Switch), "switch"},
        {code(S::Typedef), "typedef"},
        {code(S::Union), "union"},
        {code(S::Unsigned), "unsigned"},
        {code(S::Void), "void"},
        {code(S::Volatile), "volatile"},
        {code(S::While), "while"},
        {code(S::Inline), "inline"},
    };
    return table;
}

// Several entries begin with another one, such as >, >> and >>=, so the longest spelling that fits
// has to win. scan() handles a slash before it asks this table, because the slash may open a
// comment.
const TokenTable& operators()
{
    using S = Symbol;
    static const TokenTable table{
        {code(S::LeftBrace), "{"},
        {code(S::RightBrace), "}"},
        {code(S::LeftBracket), "["},
        {code(S::RightBracket), "]"},
        {code(S::LeftParen), "("},
        {code(S::RightParen), ")"},
        {code(S::Ellipsis), "..."},
        {code(S::ShiftRightAssign), ">>="},
        {code(S::ShiftLeftAssign), "<<="},
        {code(S::AddAssign), "+="},
        {code(S::SubAssign), "-="},
        {code(S::MulAssign), "*="},
        {code(S::DivAssign), "/="},
        {code(S::ModAssign), "%="},
        {code(S::AndAssign), "&="},
        {code(S::XorAssign), "^="},
        {code(S::OrAssign), "|="},
        {code(S::ShiftRight), ">>"},
        {code(S::ShiftLeft), "<<"},
        {code(S::Increment), "++"},
        {code(S::Decrement), "--"},
        {code(S::Arrow), "->"},
        {code(S::LogicalAnd), "&&"},
        {code(S::LogicalOr), "||"},
        {code(S::LeOp), "<="},
        {code(S::GeOp), ">="},
        {code(S::EqOp), "=="},
        {code(S::NeOp), "!="},
        {code(S::Semicolon), ";"},
        {code(S::Comma), ","},
        {code(S::Colon), ":"},
        {code(S::Assign), "="},
        {code(S::Dot), "."},
        {code(S::And), "&"},
        {code(S::Bang), "!"},
        {code(S::Tilde), "~"},
        {code(S::Minus), "-"},
        {code(S::Plus), "+"},
        {code(S::Star), "*"},
        {code(S::Slash), "/"},
        {code(S::Percent), "%"},
        {code(S::LtOp), "<"},
        {code(S::GtOp), ">"},
        {code(S::Xor), "^"},
        {code(S::BitOr), "|"},
        {code(S::Question), "?"},
        {code(S::ScopeOp), "::"},
        {code(S::MemberSelectPointer), "->*"},
        {code(S::MemberSelectStar), ".*"},
    };
    return table;
}

} // namespace

const char* symbolName(Symbol symbol)
{
    // Values past the last name, such as 245, get the text "Undefined" and do not read beyond the
    // array.
    const auto i = static_cast<std::size_t>(symbol);
    return i < std::size(kNames) ? kNames[i] : "Undefined";
}

CLexer::CLexer(Source& source) : Lexer<Symbol>(source, nullptr)
{
    // Loads the first character; the scan methods expect ch_ to be filled when they start. The
    // token then begins at that character.
    advance();
    token_.reset(charStart());
}

// Inside a preprocessor line: skips blanks and continued line breaks. True
// when the line ends here.
bool CLexer::scanPreprocessorSpace()
{
    for (;;) {
        // Codes 11 and 12 are vertical tab and form feed. Line feed and carriage return are left
        // out on purpose, since they end the directive.
        while (ch_ == ' ' || ch_ == '\t' || ch_ == 11 || ch_ == 12)
            advance();
        if (ch_ == '\\' && !atIncludeEnd()) {
            // Looks one byte ahead without consuming anything: a backslash joins lines only
            // directly before a line break. Any other backslash stays in ch_ for scan() to deal
            // with.
            const int next = source_->peekByte();
            if (next == '\n' || next == '\r') {
                advance(); // the backslash
                // Noted before the character is passed, so that backslash, CR, LF counts as one
                // joined line break; otherwise the LF left over would end the directive.
                const bool cr = ch_ == '\r';
                advance();
                if (cr && ch_ == '\n')
                    advance();
                continue;
            }
        }
        return eof_ || isLineBreak(ch_);
    }
}

void CLexer::scan()
{
    // Must come before the general skipping of blanks, which covers codes 9 to 13 and would
    // swallow the line break that ends the directive.
    if (inPreprocessor_ && scanPreprocessorSpace()) {
        token_.reset(charStart());
        set(Symbol::PreprocessorEnd);
        // Cleared even when the input ends without a line break, so the next call moves on to
        // EndOfInput and does not report the directive's end again.
        inPreprocessor_ = false;
        // One line break, a CR LF pair counting once; the end of the input
        // ends the line as well.
        if (!eof_) {
            const bool cr = ch_ == '\r';
            take();
            if (cr && ch_ == '\n')
                take();
        }
        return;
    }
    while (!eof_ && (ch_ == ' ' || (ch_ >= 9 && ch_ <= 13)))
        advance();
    // Reset after the blanks, so the token starts at its own first character.
    token_.reset(charStart());
    if (eof_) {
        set(Symbol::EndOfInput);
        return;
    }
    if (atIncludeEnd()) {
        set(Symbol::EndInclude);
        advance();
        return;
    }
    switch (ch_) {
    case '/':
        readDivideOrComment();
        return;
    case '#':
        // Only a # outside a directive opens one. Inside, as in the second # of "#define S(x) #x",
        // the character goes on to the operator lookup at the end.
        if (!inPreprocessor_) {
            set(Symbol::PreprocessorStart);
            inPreprocessor_ = true;
            take();
            return;
        }
        break;
    case '"':
        set(Symbol::StringLiteral);
        scanCString();
        return;
    case '\'':
        set(Symbol::CharLiteral);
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
    // Whatever no branch above claimed is looked up here, with Undefined passed along as the
    // fallback symbol.
    takeOperator(operators(), static_cast<std::uint32_t>(Symbol::Undefined));
}

void CLexer::readDivideOrComment()
{
    if (ch_ != '/')
        throw InternalException("readDivideOrComment invalid state");
    take();
    if (ch_ == '/' || ch_ == '*') {
        // The comment's kind is stored before scanCComment() runs, while ch_ still holds the
        // second character.
        blockComment_ = ch_ == '*';
        set(Symbol::Comment);
        scanCComment();
    } else if (ch_ == '=') {
        set(Symbol::DivAssign);
        take();
    } else {
        set(Symbol::Slash);
    }
}

void CLexer::scanIdentifier()
{
    // The whole word is taken before any lookup, so "int32" is an identifier and not the keyword
    // int followed by a number.
    while (isLetter(ch_) || isDigit(ch_) || ch_ == '_')
        take();
    const std::string_view text = token_.span.view();
    // The first table that knows the word wins: built-in keywords, then names_[0], then names_[1].
    // An entry in names_ therefore cannot redefine a keyword.
    std::uint32_t s = keywords().keyword(text);
    if (!s)
        s = names_[0].keyword(text);
    if (!s)
        s = names_[1].keyword(text);
    token_.symbol = s ? s : code(Symbol::Identifier);
}

void CLexer::scanNumber()
{
    char32_t previous = 0;
    bool hex = false;
    bool decimal = false;
    // Letters, digits and points are taken greedily, and a sign only directly after e or E. So
    // "1.5e-3f" is one number, while "10-3" stops before the minus because the character before it
    // is 0.
    while (!eof_) {
        const char32_t c = ch_;
        if (isDigit(c) || isLetter(c) || c == '.') {
            if (c == 'x' || c == 'X')
                hex = true;
            else if (c == '.' || c == 'e' || c == 'E')
                decimal = true;
        } else if (!(isSign(c) && (previous == 'e' || previous == 'E'))) {
            break;
        }
        previous = c;
        take();
    }
    // Hex is tested first because hex digits look like decimal marks: 0x1E sets both flags through
    // its E, and 0x1F ends in F, yet both are integers.
    if (hex || !decimal) {
        set(Symbol::IntLiteral);
    } else if (previous == 'f' || previous == 'F') {
        // Letters belong to the number, so the float suffix is its last letter.
        set(Symbol::FloatLiteral);
    } else {
        set(Symbol::DoubleLiteral);
    }
}

} // namespace korr::parsers::lang_c
