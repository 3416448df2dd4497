/*
 * Names the symbols of the C-like language and declares the lexer that produces them. A single
 * macro list feeds the Symbol enumeration, so a symbol's place in the list is its numeric value.
 * Those values travel as plain 32-bit numbers in the shared token_ and in the two name tables, and
 * the small inline methods cast between both forms. A caller runs scan() and then reads symbol()
 * and text(), which look at the same token_ that the next scan reuses.
 */
#pragma once
// The lexer of the C-like language (C keywords up to C11 and a few C++
// keywords). The grammar that consumes its tokens lives elsewhere and may add
// type names and enumeration constants to the lexer's two name tables.
#include "core/foundation/parsers/LexerBase.h"
#include "core/foundation/parsers/TokenTable.h"

#include <cstdint>

namespace korr::parsers::lang_c {

// The names after LEXEME_MAX are grammar symbols, not tokens.
// clang-format off
#define KORR_LANG_C_SYMBOLS(X) \
    X(Undefined) X(EndInclude) X(EndOfInput) X(StartOfInput) X(LEXEME_MIN) X(Comment) \
    X(PreprocessorStart) X(PreprocessorEnd) X(IntLiteral) X(FloatLiteral) X(DoubleLiteral) \
    X(CharLiteral) X(EnumLiteral) X(TypedefName) X(Identifier) X(StringLiteral) X(OPERATOR_MIN) \
    X(BRACKET_OPERATOR_MIN) X(LeftBrace) X(RightBrace) X(LeftBracket) X(RightBracket) \
    X(LeftParen) X(RightParen) X(BRACKET_OPERATOR_MAX) X(Ellipsis) X(ShiftRightAssign) \
    X(ShiftLeftAssign) X(AddAssign) X(SubAssign) X(MulAssign) X(DivAssign) X(ModAssign) \
    X(AndAssign) X(XorAssign) X(OrAssign) X(ShiftRight) X(ShiftLeft) X(Increment) X(Decrement) \
    X(Arrow) X(LogicalAnd) X(LogicalOr) X(LeOp) X(GeOp) X(EqOp) X(NeOp) X(Semicolon) X(Comma) \
    X(Colon) X(Assign) X(Dot) X(And) X(Bang) X(Tilde) X(Minus) X(Plus) X(Star) X(Slash) \
    X(Percent) X(LtOp) X(GtOp) X(Xor) X(BitOr) X(Question) X(ScopeOp) X(MemberSelectPointer) \
    X(MemberSelectStar) X(OPERATOR_MAX) X(KEYWORD_MIN) X(Auto) X(Break) X(Case) X(Char) \
    X(Const) X(Continue) X(Default) X(Do) X(Double) X(Else) X(Enum) X(Extern) X(For) X(Float) \
    X(Goto) X(If) X(Int) X(Long) X(Register) X(Return) X(Short) X(Signed) X(Sizeof) X(Static) \
    X(Struct) X(Switch) X(Typedef) X(Union) X(Unsigned) X(Void) X(Volatile) X(While) X(BoolC) \
    X(Inline) X(KEYWORD_C99_MIN) X(Restrict) X(FuncName) X(Complex) X(Imaginary) \
    X(KEYWORD_C99_MAX) X(KEYWORD_C11_MIN) X(Alignof) X(Atomic) X(Generic) X(StaticAssert) \
    X(ThreadLocal) X(NoReturn) X(KEYWORD_C11_MAX) X(KEYWORD_CPP_MIN) X(Alignas) X(Class) \
    X(Explicit) X(Final) X(Friend) X(Namespace) X(BoolCpp) X(TypenameKeyword) \
    X(KEYWORD_CPP_MAX) X(KEYWORD_MAX) X(LEXEME_MAX) X(PARSER_SYMBOL_MIN) X(TranslationUnit) \
    X(ExternalDeclaration) X(StorageClassSpecifier) X(TypeSpecifier) X(TypeQualifier) \
    X(AtomicTypeSpecifier) X(StructSpecifier) X(UnionSpecifier) X(EnumSpecifier) \
    X(EnumeratorList) X(EnumerationConstant) X(FunctionSpecifier) X(AlignmentSpecifier) \
    X(ParameterTypeList) X(Pointer) X(PrimaryExpression) X(Constant) X(StringRule) \
    X(Expression) X(GenericSelection) X(PostfixExpression) X(UnaryExpression) X(UnaryOperator) \
    X(CastExpression) X(MultiplicativeExpression) X(AdditiveExpression) X(ShiftExpression) \
    X(RelationalExpression) X(EqualityExpression) X(AndExpression) X(ExclusiveOrExpression) \
    X(InclusiveOrExpression) X(LogicalAndExpression) X(LogicalOrExpression) \
    X(ConditionalExpression) X(AssignmentOperator) X(Statement) X(SelectionStatement) \
    X(IterationStatement) X(JumpStatement) X(BlockItemList) X(BlockItem) X(FunctionDefinition) \
    X(Declaration) X(DeclarationList) X(StaticAssertDeclaration) X(InitDeclaratorList) \
    X(DeclarationSpecifiers) X(CompoundStatement) X(LabeledStatement) X(ExpressionStatement) \
    X(Declarator) X(InitDeclarator) X(PointerStar) X(TypeQualifierList) X(AssignmentExpression) \
    X(ConditionalTernary) X(CommaSeparatedExpressionList) X(ConstantExpression) X(AddressOf) \
    X(Dereference) X(Multiply) X(Divide) X(Modulo) X(UnaryPlus) X(UnaryMinus) X(BitwiseNot) \
    X(LogicalNot) X(PrefixIncrement) X(PrefixDecrement) X(PostfixIncrement) X(PostfixDecrement) \
    X(SizeofExpression) X(SizeofType) X(CStyleCast) X(FunctionCall) X(ArraySubscript) \
    X(MemberSelectDot) X(MemberSelectArrow) X(CompoundLiteral) X(TypeName) \
    X(AbstractDeclarator) X(GenericAssocList) X(GenericAssociation) X(ParameterList) \
    X(ParameterDeclaration) X(StructDeclarationList) X(StructDeclaration) \
    X(StructDeclaratorList) X(StructDeclarator) X(SpecifierQualifierList) X(Bitfield) \
    X(Enumerator) X(IdentifierList) X(ArgumentExpressionList) X(InitializerList) X(Initializer) \
    X(Designator) X(DesignatorList) X(Designation) X(ArrayDesignator) X(MemberDesignator) \
    X(PointerDirectDeclarator) X(DirectDeclarator) X(DirectAbstractDeclarator) \
    X(DirectAbstractDeclaratorList) X(BracketedDeclarator) X(InnerDeclarator) \
    X(DesignatedInitializer) X(PARSER_SYMBOL_MAX) X(N) X(V) X(E) X(LAST)
// clang-format on

enum class Symbol : std::uint32_t
{
// The order of the list carries meaning. Undefined comes first and so is 0, the value
// Token::reset() stores and takeOperator() reads as "no match". The _MIN and _MAX names are
// enumerators with values of their own that enclose a group: LeftBrace lies between
// BRACKET_OPERATOR_MIN and BRACKET_OPERATOR_MAX, which in turn lie between OPERATOR_MIN and
// OPERATOR_MAX. A new symbol has to go inside the pair it belongs to, or range tests miss it.
#define KORR_SYMBOL_ENUM(name) name,
    KORR_LANG_C_SYMBOLS(KORR_SYMBOL_ENUM)
#undef KORR_SYMBOL_ENUM
};

// Lexer<Symbol> calls this unqualified when it builds error messages. Argument-dependent lookup
// finds it through Symbol, so it has to stay in the namespace of Symbol. The result is appended to
// a std::string and therefore must not be null.
const char* symbolName(Symbol symbol);

// After setThrowing(false) an error is recorded without a throw; the lexer then stands at the end
// of the input, and isOff() tells this apart from a normal end.
class CLexer : public Lexer<Symbol>
{
public:
    // Errors are thrown: the lexer has no reporter. The first character is
    // read; scan() reads each token.
    explicit CLexer(Source& source);

    void scan();
    // The cast undoes the one in set(): Token is shared by several languages and so holds a bare
    // number.
    Symbol symbol() const { return static_cast<Symbol>(token_.symbol); }
    // The view points into the token's own text or into the source bytes. Resetting the token
    // clears that text, so copy the view if it has to outlive the token.
    std::string_view text() const { return token_.textView(); }
    // Both comment forms share the one symbol Comment, so this flag is what tells them apart.
    bool lastCommentWasBlock() const { return blockComment_; }

    // With ch() on "/": a comment, "/=" or "/". On any other character it
    // throws korr::InternalException.
    void readDivideOrComment();

    // Table 0 holds type names, table 1 enumeration constants.
    TokenTable& names(int table) { return names_[table ? 1 : 0]; }
    // The table number is reduced by names(): 0 picks table 0, and any other value, 2 as well as
    // 1, picks table 1.
    void addName(int table, std::string_view text, Symbol symbol)
    {
        names(table).insert(text, static_cast<std::uint32_t>(symbol));
    }

private:
    // Changes the symbol alone; the span and text collected so far stay, so it may be called
    // before or after characters are taken.
    void set(Symbol symbol) { token_.symbol = static_cast<std::uint32_t>(symbol); }
    bool scanPreprocessorSpace();
    void scanNumber();
    void scanIdentifier();

    // Kept beside the token, not in it, so Token::reset() leaves it alone and it can span several
    // tokens.
    bool inPreprocessor_ = false;
    bool blockComment_ = false;
    // names() maps its argument to index 0 or 1, so an access through it stays inside this array.
    TokenTable names_[2];
};

} // namespace korr::parsers::lang_c
