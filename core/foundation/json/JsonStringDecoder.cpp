#include "core/foundation/json/JsonStringDecoder.h"

#include "core/foundation/parsers/ParseSource.h"

namespace korr {

JsonStringDecoder::Step JsonStringDecoder::feedSlow(unsigned char b, std::string& out)
{
    switch (state_) {
    case Plain:
        if (high_) {
            // A high surrogate followed by anything but "\u".
            if (b == '\\') {
                state_ = AfterHighEsc;
                return Continue;
            }
            high_ = 0;
            parsers::appendUtf8(out, 0xFFFD);
            // high_ is 0 by now, so feed() takes its short path: a closing quote after a lone
            // surrogate still returns Closed.
            return feed(b, out);
        }
        if (b == '\\') {
            state_ = Escape;
            return Continue;
        }
        return feed(b, out);
    case AfterHighEsc:
        if (b == 'u') {
            state_ = Unit;
            digits_ = 0;
            unit_ = 0;
            return Continue;
        }
        high_ = 0;
        parsers::appendUtf8(out, 0xFFFD);
        return escape(b, out);
    case Escape:
        return escape(b, out);
    case Unit: {
        const int v = parsers::hexValue(b);
        if (v < 0)
            return Invalid;
        unit_ = unit_ * 16 + static_cast<char32_t>(v);
        if (++digits_ == 4) {
            state_ = Plain;
            unit(out);
        }
        return Continue;
    }
    }
    return Invalid;
}

JsonStringDecoder::Step JsonStringDecoder::escape(unsigned char b, std::string& out)
{
    char plain;
    switch (b) {
    case '"':
    case '\\':
    case '/':
        plain = static_cast<char>(b);
        break;
    case 'b':
        plain = '\b';
        break;
    case 'f':
        plain = '\f';
        break;
    case 'n':
        plain = '\n';
        break;
    case 'r':
        plain = '\r';
        break;
    case 't':
        plain = '\t';
        break;
    case 'u':
        state_ = Unit;
        digits_ = 0;
        unit_ = 0;
        return Continue;
    default:
        return Invalid;
    }
    out += plain;
    state_ = Plain;
    return Continue;
}

void JsonStringDecoder::unit(std::string& out)
{
    const char32_t u = unit_;
    if (high_) {
        const char32_t high = high_;
        high_ = 0;
        if (u >= 0xDC00 && u <= 0xDFFF) {
            // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            parsers::appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
            return;
        }
        parsers::appendUtf8(out, 0xFFFD);
    }
    // Also reached after the U+FFFD above: a second high surrogate in a row waits in place of the
    // first.
    if (u >= 0xD800 && u <= 0xDBFF) {
        high_ = u;
        return;
    }
    parsers::appendUtf8(out, u >= 0xDC00 && u <= 0xDFFF ? 0xFFFD : u);
}

} // namespace korr
