#pragma once
// The inside of a JSON string, one byte at a time, decoded into UTF-8: the
// escapes "\"", "\\", "\/", "\b", "\f", "\n", "\r", "\t" and "\uXXXX". A
// "\u" escape is one UTF-16 unit: a high surrogate followed by a low one
// gives the character beyond U+FFFF, a surrogate without its partner
// gives U+FFFD. Other bytes are kept as they are.
//
// Shared by the byte-driven JSON readers for their keys and strings.
#include <string>

namespace korr {

class JsonStringDecoder
{
public:
    enum Step
    {
        Continue, // the byte was taken
        Closed,   // the closing quote: the string is complete
        Invalid,  // an escape that is none, or a refused control character
    };

    // Bytes below 0x20 outside escapes are refused when `rejectControl` is set.
    explicit JsonStringDecoder(bool rejectControl) : rejectControl_(rejectControl) {}

    // Forgets a string left unfinished.
    void reset()
    {
        state_ = Plain;
        high_ = 0;
    }

    // True when the next byte, unless it is a quote or a backslash, is
    // taken as it is.
    bool isPlain() const { return state_ == Plain && high_ == 0; }

    // Takes the next byte after the opening quote, appending to `out`.
    Step feed(unsigned char b, std::string& out)
    {
        if (state_ == Plain && high_ == 0) {
            // The common case, kept short.
            if (b == '"')
                return Closed;
            if (b != '\\') {
                if (b < 0x20 && rejectControl_)
                    return Invalid;
                out += static_cast<char>(b);
                return Continue;
            }
        }
        return feedSlow(b, out);
    }

private:
    enum State
    {
        Plain,
        Escape,
        Unit,         // the four digits of "\u"
        AfterHighEsc, // a waiting high surrogate and the backslash after it
    };

    Step feedSlow(unsigned char b, std::string& out);
    Step escape(unsigned char b, std::string& out);
    void unit(std::string& out);

    bool rejectControl_;
    State state_ = Plain;
    int digits_ = 0;
    char32_t unit_ = 0;
    char32_t high_ = 0; // a high surrogate waiting for its partner
};

} // namespace korr
