/*
 * Colours a math text in one pass from left to right: the first unit of each piece picks a branch
 * in style(), and a helper consumes the rest of that piece. Plain words are then looked up in the
 * three sets that the constructor builds from its lists. Those sets do not change during styling,
 * so each call starts afresh at the beginning of the text it is given. The two character tests
 * outside the anonymous namespace are shared with the completion code, which keeps both agreed on
 * what a word is.
 */
#include "analysis/math/MathScriptLexer.h"

#include <algorithm>
#include <iterator>

namespace lumo {

namespace {

bool isDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Deliberately loose: hex digits and x may come in any order, so 0x1F and 1e5 are each one run. A
// sign is not included, so 1e-5 becomes number, operator, number.
bool isNumberChar(char16_t ch)
{
    return isDigit(ch) || (ch >= u'A' && ch <= u'F') || (ch >= u'a' && ch <= u'f') || ch == u'x';
}

bool isLineEnd(char16_t ch)
{
    return ch == u'\n' || ch == u'\r';
}

std::unordered_set<std::u16string> wordsOf(const korr::String& list)
{
    std::unordered_set<std::u16string> words;
    const std::u16string text = list.toUtf16();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u' ', start);
        if (end == std::u16string::npos)
            end = text.size();
        // Leading, doubled and trailing spaces give empty pieces, which are dropped here; an empty
        // word never enters the set.
        if (end > start)
            words.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

} // namespace

int mathScriptForegroundEntry(MathScriptStyle style)
{
    static constexpr int entries[mathScriptStyleCount] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12};
    const auto index = static_cast<std::size_t>(style);
    // An out-of-range style falls back to the entry of Default, 2. The table is indexed by the
    // enum value, so its order must follow MathScriptStyle: FunctionName is 7 and yields 10.
    return index < std::size(entries) ? entries[index] : entries[0];
}

bool isMathWordChar(char16_t ch)
{
    return ch > 127 || isDigit(ch) || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') ||
           ch == u'_';
}

bool isMathOperatorChar(char16_t ch)
{
    switch (ch) {
    case u'&':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'<':
    case u'=':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}

MathScriptLexer::MathScriptLexer(const korr::String& functions, const korr::String& constants,
                                 const korr::String& specials)
    : lists_{wordsOf(functions), wordsOf(constants), wordsOf(specials)}
{}

MathScriptStyle MathScriptLexer::identifierStyle(std::u16string_view word) const
{
    // Must stay in the order of lists_, because the index of the matching set selects the style. A
    // word in several lists takes the style of the first.
    static constexpr MathScriptStyle found[3] = {
        MathScriptStyle::FunctionName, MathScriptStyle::ConstantName, MathScriptStyle::SpecialName};
    const std::u16string key(word.substr(0, 99));
    for (std::size_t list = 0; list < lists_.size(); ++list)
        if (lists_[list].count(key))
            return found[list];
    return MathScriptStyle::Identifier;
}

std::vector<MathScriptStyle> MathScriptLexer::style(std::u16string_view text) const
{
    using S = MathScriptStyle;
    const std::size_t n = text.size();
    std::vector<S> styles(n, S::Default);
    // Styles the run [begin, i) while `more` holds for its characters.
    auto run = [&](std::size_t begin, S style, auto more) {
        std::size_t i = begin;
        while (i < n && more(text[i]))
            styles[i++] = style;
        return i;
    };
    // Styles from `begin` through the next `close` (or to the end).
    auto through = [&](std::size_t begin, S style, char16_t close) {
        std::size_t i = begin;
        // The opening unit is styled before the search starts; otherwise a quote, which opens and
        // closes with the same character, would end at once. Line ends do not stop the search.
        styles[i++] = style;
        while (i < n) {
            const char16_t ch = text[i];
            styles[i++] = style;
            if (ch == close)
                break;
        }
        return i;
    };

    std::size_t i = 0;
    // Every branch advances i by at least one, which is what ends the loop. The order of the tests
    // matters: digits are also word characters, and & is also an operator, so numbers are tried
    // before both.
    while (i < n) {
        const char16_t ch = text[i];
        const bool digitNext = i + 1 < n && isDigit(text[i + 1]);
        if (ch == u'#') {
            i = run(i, S::Comment, [](char16_t c) { return !isLineEnd(c); });
        } else if (ch == u'$') {
            // In $12a the dollar is Dollar, 12 is ArgumentNumber and a starts a new word. In $x1
            // all of x1 is SpecialName, without a lookup in the lists.
            styles[i++] = S::Dollar;
            if (i < n && isDigit(text[i]))
                i = run(i, S::ArgumentNumber, isDigit);
            else if (i < n && isMathWordChar(text[i]))
                i = run(i, S::SpecialName, isMathWordChar);
        } else if (isDigit(ch) || ((ch == u'&' || ch == u'.') && digitNext)) {
            styles[i++] = S::Number;
            // The run stops at a decimal point, but a point followed by a digit starts another
            // Number, so 1.5 is coloured throughout.
            i = run(i, S::Number, isNumberChar);
        } else if (ch == u'\'') {
            i = through(i, S::QuotedName, u'\'');
        } else if (ch == u'[') {
            i = through(i, S::Unit, u']');
        } else if (isMathOperatorChar(ch)) {
            i = run(i, S::Operator, isMathOperatorChar);
        } else if (isMathWordChar(ch)) {
            const std::size_t begin = i;
            i = run(i, S::Identifier, isMathWordChar);
            const S style = identifierStyle(text.substr(begin, i - begin));
            if (style != S::Identifier)
                std::fill(styles.begin() + std::ptrdiff_t(begin),
                          styles.begin() + std::ptrdiff_t(i), style);
        } else {
            // Blanks, line ends, brackets and the like keep the Default that the vector was filled
            // with.
            ++i;
        }
    }
    return styles;
}

} // namespace lumo
