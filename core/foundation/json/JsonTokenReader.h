#pragma once
// A token reader over a wide JSON text for small grammars (the text forms of
// selections): object and array brackets, member keys and scalars. Commas
// and white space only separate tokens.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <string>

namespace korr {

class JsonTokenReader
{
public:
    enum Kind : int
    {
        ObjectBegin = 0,
        ObjectEnd = 1,
        ArrayBegin = 2,
        ArrayEnd = 3,
        MemberKey = 4,
        Scalar = 5, // numbers, strings, true, false, null
        End = 6,    // the end of the text, or an error
    };

    explicit JsonTokenReader(const String& text);

    Kind kind() const { return kind_; }
    // The key or scalar text (strings unescaped).
    const String& text() const { return text_; }

    // Consumes the current token when it has that kind.
    bool accept(Kind kind);
    // The same; otherwise records the error "expect: unexpected symbol".
    bool expect(Kind kind);
    // Skips an object, an array or a scalar (with the key before it).
    bool skipValue();

    bool error() const { return error_; }
    // Line and column (from 1) of the error.
    int errorLine() const { return errorLine_; }
    int errorColumn() const { return errorColumn_; }
    const std::string& errorText() const { return errorText_; }

private:
    void read();
    void fail(const char* message, std::size_t at);
    bool readString();

    String source_;
    const wchar_t* p_ = nullptr;
    std::size_t length_ = 0;
    std::size_t pos_ = 0;
    Kind kind_ = End;
    String text_;
    std::size_t tokenStart_ = 0;
    bool error_ = false;
    int errorLine_ = 0;
    int errorColumn_ = 0;
    std::string errorText_;
};

} // namespace korr
