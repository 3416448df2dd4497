#pragma once
// The lexer of the math script editor ("korrmath"): the style of every
// character of a math text, given the editor's three keyword lists
// (function names, constant names, the special names). Texts are read as
// UTF-16 code units, the way the math parser counts positions; every unit
// above 127 is a word character.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lumo {

// The style numbers of the editor; the values are fixed.
enum class MathScriptStyle : std::uint8_t
{
    Default = 0,
    QuotedName = 1,
    Unit = 2,
    Number = 3,
    Identifier = 4,
    Operator = 5,
    Comment = 6,
    FunctionName = 7,
    ConstantName = 8,
    Dollar = 9,
    SpecialName = 10,
    ArgumentNumber = 11,
};

inline constexpr int mathScriptStyleCount = 12;
// The name and number under which the editor's lexer catalogue holds it.
inline constexpr const char* mathScriptLexerName = "korrmath";
inline constexpr int mathScriptLexerNumber = 999;
// Keyword list 2: the special names.
inline constexpr const char* mathScriptSpecialNames = "W X Y Z w x y z";

// The entry of the editor's syntax colour set that gives a style its
// foreground; every style takes entry 0 as its background.
int mathScriptForegroundEntry(MathScriptStyle style);
inline constexpr int mathScriptBackgroundEntry = 0;

// The character classes the lexer and the completion read the text with.
bool isMathWordChar(char16_t ch);
bool isMathOperatorChar(char16_t ch);

class MathScriptLexer
{
public:
    // Three space-separated word lists; the first that holds an identifier
    // (its first 99 units, compared case-sensitively as a whole word) gives
    // it FunctionName, ConstantName or SpecialName.
    MathScriptLexer(const korr::String& functions, const korr::String& constants,
                    const korr::String& specials = mathScriptSpecialNames);

    // One style per UTF-16 unit of the text.
    std::vector<MathScriptStyle> style(std::u16string_view text) const;

private:
    MathScriptStyle identifierStyle(std::u16string_view word) const;

    std::array<std::unordered_set<std::u16string>, 3> lists_;
};

} // namespace lumo
