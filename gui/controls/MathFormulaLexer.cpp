#include "gui/controls/MathFormulaLexer.h"

namespace txcore {
namespace {

bool isWordChar(unsigned char c)
{
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isNumberChar(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x';
}

bool isOperator(unsigned char c)
{
    switch (c) {
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Walks the range as the editor's style context does: the current byte,
// the state, and the start of the run in that state. SetState colours the
// run before the current byte with the state and starts a new run; Forward
// moves on one byte.
class StyleWalker
{
public:
    StyleWalker(std::string_view text, std::size_t start, std::size_t end, int state,
                std::vector<std::uint8_t>& styles)
        : text_(text), start_(start), end_(end), pos_(start), runStart_(start),
          state_(std::uint8_t(state)), styles_(styles)
    {}

    bool more() const { return pos_ < end_; }
    std::size_t pos() const { return pos_; }
    unsigned char ch() const { return at(pos_); }
    unsigned char chNext() const { return at(pos_ + 1); }
    // On the line end characters ("\r", "\n" or both).
    bool atLineEnd() const { return ch() == '\r' || ch() == '\n'; }
    // On the last byte of the text (not of the range: an identifier cut by
    // the end of a range stays open and goes on in the next range).
    bool atLast() const { return pos_ + 1 == text_.size(); }
    std::uint8_t state() const { return state_; }

    void forward()
    {
        if (pos_ < end_)
            ++pos_;
    }
    void setState(std::uint8_t state)
    {
        colourRun();
        state_ = state;
    }
    void forwardSetState(std::uint8_t state)
    {
        forward();
        setState(state);
    }
    void changeState(std::uint8_t state) { state_ = state; }
    std::string_view current(std::size_t limit) const
    {
        std::string_view run = text_.substr(runStart_, pos_ - runStart_);
        return run.substr(0, limit);
    }
    void complete() { colourRun(); }

private:
    // The byte after the range is the text's, as the editor's context reads
    // it; past the text, 0.
    unsigned char at(std::size_t i) const
    {
        return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0;
    }
    void colourRun()
    {
        for (std::size_t i = runStart_; i < pos_; ++i)
            styles_[i - start_] = state_;
        runStart_ = pos_;
    }

    std::string_view text_;
    std::size_t start_;
    std::size_t end_;
    std::size_t pos_;
    std::size_t runStart_;
    std::uint8_t state_;
    std::vector<std::uint8_t>& styles_;
};

} // namespace

void MathFormulaLexer::setWordList(int index, std::string_view words)
{
    if (index < 0 || index >= kWordLists)
        return;
    std::set<std::string, std::less<>>& list = lists_[index];
    list.clear();
    std::size_t i = 0;
    while (i < words.size()) {
        while (i < words.size() && isSpace(static_cast<unsigned char>(words[i])))
            ++i;
        const std::size_t first = i;
        while (i < words.size() && !isSpace(static_cast<unsigned char>(words[i])))
            ++i;
        if (i > first)
            list.emplace(words.substr(first, i - first));
    }
}

std::vector<std::uint8_t> MathFormulaLexer::style(std::string_view text, std::size_t start,
                                                  std::size_t length, int initialStyle) const
{
    if (start > text.size())
        start = text.size();
    if (length > text.size() - start)
        length = text.size() - start;
    std::vector<std::uint8_t> styles(length, MathDefault);
    if (initialStyle < MathDefault || initialStyle > MathDollarNumber)
        initialStyle = MathDefault;
    StyleWalker sc(text, start, start + length, initialStyle, styles);

    for (; sc.more(); sc.forward()) {
        // The end of the run in the current state.
        switch (sc.state()) {
        case MathString:
            if (sc.ch() == '\'')
                sc.forwardSetState(MathDefault);
            break;
        case MathBracketed:
            if (sc.ch() == ']')
                sc.forwardSetState(MathDefault);
            break;
        case MathNumber:
            if (!isNumberChar(sc.ch()))
                sc.setState(MathDefault);
            break;
        case MathOperator:
            if (!isOperator(sc.ch()))
                sc.setState(MathDefault);
            break;
        case MathComment:
            if (sc.atLineEnd())
                sc.setState(MathDefault);
            break;
        case MathDollar:
            if (sc.atLineEnd())
                sc.setState(MathDefault);
            else if (isDigit(sc.ch()))
                sc.setState(MathDollarNumber);
            else if (isWordChar(sc.ch()))
                sc.setState(MathKeyword3);
            else
                sc.setState(MathDefault);
            break;
        case MathKeyword3:
            if (!isWordChar(sc.ch()) || sc.atLineEnd())
                sc.setState(MathDefault);
            break;
        case MathDollarNumber:
            if (!isDigit(sc.ch()) || sc.atLineEnd())
                sc.setState(MathDefault);
            break;
        case MathKeyword1:
        case MathKeyword2:
            // Only set on a finished identifier; nothing continues them.
            sc.setState(MathDefault);
            break;
        default:
            break;
        }

        // The end of an identifier: at a byte that is no word character, or
        // at the last byte of the text, which the identifier takes first.
        if (sc.state() == MathIdentifier && (!isWordChar(sc.ch()) || sc.atLast())) {
            const bool last = sc.atLast() && isWordChar(sc.ch());
            if (last)
                sc.forward();
            const std::string_view word = sc.current(kMaxWord);
            if (lists_[0].count(word))
                sc.changeState(MathKeyword1);
            else if (lists_[1].count(word))
                sc.changeState(MathKeyword2);
            else if (lists_[2].count(word))
                sc.changeState(MathKeyword3);
            sc.setState(MathDefault);
            if (last)
                break;
        }

        // A new run.
        if (sc.state() == MathDefault) {
            const unsigned char c = sc.ch();
            if (c == '#')
                sc.setState(MathComment);
            else if (c == '\'')
                sc.setState(MathString);
            else if (c == '$')
                sc.setState(MathDollar);
            else if (c == '[')
                sc.setState(MathBracketed);
            else if (isDigit(c))
                sc.setState(MathNumber);
            else if ((c == '.' || c == '&') && isDigit(sc.chNext()))
                sc.setState(MathNumber);
            else if (isOperator(c))
                sc.setState(MathOperator);
            else if (isWordChar(c))
                sc.setState(MathIdentifier);
        }
    }
    sc.complete();
    return styles;
}

} // namespace txcore
