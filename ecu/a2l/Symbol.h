#pragma once
// The token kinds of the A2L lexer and their names as messages print them.
// Kinds 7 to 12 (comments, include, include path, end of include, whitespace)
// are trivia that the token cursor skips. The lexer never makes kinds 22 and
// 31; they exist for the names only.
#include <cstdint>

namespace A2L {

enum Symbol : std::int32_t
{
    Undefined = 0,
    Begin = 1,
    End = 2,
    Ident = 3,
    Decimal = 4,
    Hex = 5,
    StringLiteral = 6,
    BlockComment = 7,
    LineComment = 8,
    Include = 9,
    IncludePath = 10,
    EndInclude = 11,
    Whitespace = 12,
    Semicolon = 13,
    Equals = 14,
    LeftBrace = 15,
    RightBrace = 16,
    LeftParen = 17,
    RightParen = 18,
    LeftBracket = 19,
    RightBracket = 20,
    Star = 21,
    Arrow = 22,
    Plus = 23,
    Slash = 24,
    Comma = 25,
    Dot = 26,
    Bar = 27,
    Ampersand = 28,
    Caret = 29,
    Tilde = 30,
    ArrayDim = 31,
};

// The kind's name ("undefined", "begin", ..., "|" for 27); any other value
// raises A2L::InternalError "to_string: unhandled symbol".
const char* to_string(int symbol);

inline bool isTrivia(int symbol)
{
    return symbol >= BlockComment && symbol <= Whitespace;
}

} // namespace A2L
