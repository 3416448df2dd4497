/*
 * Splits a wide JSON text into tokens, holding one at a time in kind_ and text_. The constructor
 * reads the first token; accept(), expect() and skipValue() test the current one and call read()
 * to move on, so the caller's grammar drives the scan. The first failure goes through fail(),
 * which fixes its position and turns the current token into End; from then on read() does nothing
 * and accept() refuses, so a caller may check error() once at the end.
 */
#include "core/foundation/json/JsonTokenReader.h"

#include "core/foundation/parsers/ParseSource.h"

namespace korr {

namespace {

bool isSeparator(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L',';
}

// An opening quote ends a word too, so abc"d" gives the word abc and then the string d.
bool endsScalar(wchar_t c)
{
    return isSeparator(c) || c == L'{' || c == L'}' || c == L'[' || c == L']' || c == L':' ||
           c == L'"';
}

} // namespace

// p_ points into the reader's own source_, so source_ has to stay declared before p_ and length_.
JsonTokenReader::JsonTokenReader(const String& text)
    : source_(text), p_(source_.wc_str()), length_(source_.length())
{
    read();
}

void JsonTokenReader::fail(const char* message, std::size_t at)
{
    if (error_)
        return;
    error_ = true;
    errorText_ = message;
    errorLine_ = 1;
    errorColumn_ = 1;
    for (std::size_t i = 0; i < at && i < length_; ++i) {
        if (p_[i] == L'\n') {
            ++errorLine_;
            errorColumn_ = 1;
        } else {
            ++errorColumn_;
        }
    }
    kind_ = End;
    text_.clear();
}

bool JsonTokenReader::readString()
{
    // p_[pos_] is the opening quote.
    std::wstring out;
    ++pos_;
    while (pos_ < length_) {
        const wchar_t c = p_[pos_++];
        if (c == L'"') {
            text_ = String(out);
            return true;
        }
        if (c != L'\\') {
            out += c;
            continue;
        }
        if (pos_ >= length_)
            break;
        const wchar_t e = p_[pos_++];
        switch (e) {
        case L'"':
        case L'\\':
        case L'/':
            out += e;
            break;
        case L'b':
            out += L'\b';
            break;
        case L'f':
            out += L'\f';
            break;
        case L'n':
            out += L'\n';
            break;
        case L'r':
            out += L'\r';
            break;
        case L't':
            out += L'\t';
            break;
        case L'u': {
            // \u escapes are UTF-16 units; wchar_t holds whole code points,
            // so a surrogate pair becomes one character.
            const auto unitAt = [&](std::size_t at, char32_t& unit) {
                if (at + 4 > length_)
                    return false;
                unit = 0;
                for (std::size_t i = at; i < at + 4; ++i) {
                    const int v = parsers::hexValue(static_cast<char32_t>(p_[i]));
                    if (v < 0)
                        return false;
                    unit = unit * 16 + static_cast<char32_t>(v);
                }
                return true;
            };
            char32_t unit;
            if (!unitAt(pos_, unit)) {
                fail("invalid \\u escape", pos_);
                return false;
            }
            pos_ += 4;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                char32_t low;
                // The second escape is consumed only as a valid low half; otherwise pos_ stays on
                // it and the loop reads it as an escape of its own.
                if (pos_ + 1 < length_ && p_[pos_] == L'\\' && p_[pos_ + 1] == L'u' &&
                    unitAt(pos_ + 2, low) && low >= 0xDC00 && low <= 0xDFFF) {
                    pos_ += 6;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                } else {
                    unit = 0xFFFD;
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                unit = 0xFFFD;
            }
            out += static_cast<wchar_t>(unit);
            break;
        }
        default:
            fail("invalid escape sequence", pos_ - 1);
            return false;
        }
    }
    fail("unterminated string", tokenStart_);
    return false;
}

void JsonTokenReader::read()
{
    if (error_)
        return;
    text_.clear();
    while (pos_ < length_ && isSeparator(p_[pos_]))
        ++pos_;
    tokenStart_ = pos_;
    if (pos_ >= length_) {
        kind_ = End;
        return;
    }
    const wchar_t c = p_[pos_];
    switch (c) {
    case L'{':
        kind_ = ObjectBegin;
        ++pos_;
        return;
    case L'}':
        kind_ = ObjectEnd;
        ++pos_;
        return;
    case L'[':
        kind_ = ArrayBegin;
        ++pos_;
        return;
    case L']':
        kind_ = ArrayEnd;
        ++pos_;
        return;
    case L':':
        fail("unexpected ':'", pos_);
        return;
    default:
        break;
    }
    if (c == L'"') {
        if (!readString())
            return;
    } else {
        // c is no separator, bracket, colon or quote here, so the word has at least one character
        // and the reader moves forward. The word is not checked: numbers and true stay as written.
        const std::size_t start = pos_;
        while (pos_ < length_ && !endsScalar(p_[pos_]))
            ++pos_;
        text_ = String::fromRange(p_ + start, p_ + pos_);
    }
    // A string or word followed by a colon is a member key.
    std::size_t look = pos_;
    // The comma is left out of this test, unlike in isSeparator(): in "a, :" the word is a Scalar,
    // and the colon then fails as unexpected.
    while (look < length_ &&
           (p_[look] == L' ' || p_[look] == L'\t' || p_[look] == L'\n' || p_[look] == L'\r'))
        ++look;
    if (look < length_ && p_[look] == L':') {
        kind_ = MemberKey;
        pos_ = look + 1;
    } else {
        kind_ = Scalar;
    }
}

bool JsonTokenReader::accept(Kind kind)
{
    // End is never accepted, as no token follows it.
    if (error_ || kind_ != kind || kind == End)
        return false;
    read();
    return true;
}

bool JsonTokenReader::expect(Kind kind)
{
    if (accept(kind))
        return true;
    fail("expect: unexpected symbol", tokenStart_);
    return false;
}

bool JsonTokenReader::skipValue()
{
    accept(MemberKey);
    if (accept(Scalar))
        return true;
    if (kind_ != ObjectBegin && kind_ != ArrayBegin) {
        fail("expect: unexpected symbol", tokenStart_);
        return false;
    }
    // Iteratively, so deep nesting cannot exhaust the stack.
    std::string open;
    // open holds the closing brackets still due, innermost last. For {"a":[1]} it grows to "}]"
    // and is empty again at the last brace. The read() after that already loads the token behind
    // the value, and an error in it makes the skip fail as well.
    do {
        if (kind_ == ObjectBegin || kind_ == ArrayBegin) {
            open += kind_ == ObjectBegin ? '}' : ']';
        } else if (kind_ == ObjectEnd || kind_ == ArrayEnd) {
            const char close = kind_ == ObjectEnd ? '}' : ']';
            if (open.back() != close) {
                fail("expect: unexpected symbol", tokenStart_);
                return false;
            }
            open.pop_back();
        } else if (kind_ == End) {
            fail("unexpected end of text", tokenStart_);
            return false;
        }
        read();
    } while (!open.empty() && !error_);
    return !error_;
}

} // namespace korr
