#pragma once
// txcore::MathFormulaLexer: the colouring of math expressions ("korrmath",
// language number 999) for the styled text editor, which hands the lexing of
// such text to its container: the editor asks for a range to be styled and
// the container answers with one style number per byte. The lexer marks
// quoted strings, bracketed channel names, numbers, operators, comments,
// "$" references and identifiers, and gives identifiers one of three
// keyword styles when a word list that the editor sets holds them (exact,
// case-sensitive; list 1 is looked at first, then 2, then 3).
//
// Text is the editor's bytes (UTF-8): a byte above 127 counts as a word
// character. Any bytes are styled; besides the range only the byte after it
// is read (a "." or "&" before a digit starts a number).
// A lexer is a plain value; style() keeps no state between calls, so one
// lexer may serve several editors on the main thread.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace txcore {

enum MathStyle : std::uint8_t
{
    MathDefault = 0,
    MathString = 1,     // from ' to the next ' (included)
    MathBracketed = 2,  // from [ to the next ] (included)
    MathNumber = 3,     // digits, hexadecimal digits and x
    MathIdentifier = 4, // a word in no list
    MathOperator = 5,   // & * + - / < = > |
    MathComment = 6,    // from # to the end of the line
    MathKeyword1 = 7,   // a word of list 1
    MathKeyword2 = 8,   // a word of list 2
    MathDollar = 9,     // the $ of a reference
    MathKeyword3 = 10,  // a word of list 3, or the name after a $
    MathDollarNumber = 11,
};

class MathFormulaLexer
{
public:
    static constexpr int kLanguage = 999;
    static constexpr const char* kName = "korrmath";
    static constexpr int kWordLists = 3;
    // The longest identifier looked up in the word lists; beyond it only the
    // first characters are compared.
    static constexpr std::size_t kMaxWord = 100;

    // List 1, 2 or 3 (index 0, 1 or 2) as the editor sets it: words separated
    // by white space. Another index is ignored.
    void setWordList(int index, std::string_view words);

    // The styles of text[start, start + length), one per byte, starting in
    // `initialStyle` (the style of the byte before start; 0 at the start of
    // the text). The range is clipped to the text. A word is looked up in
    // the lists when it ends, at a byte that is no word character or at the
    // end of the text: a word that the end of the range cuts keeps the
    // identifier style and goes on in a range started in that style.
    std::vector<std::uint8_t> style(std::string_view text, std::size_t start, std::size_t length,
                                    int initialStyle = MathDefault) const;

private:
    std::set<std::string, std::less<>> lists_[kWordLists];
};

} // namespace txcore
