#pragma once
// Texts read by the lexers: the registry of loaded files, a reading position
// with a stack of included files, UTF-8 decoding with byte locations, and the
// character classes the lexers share.
#include "core/foundation/parsers/ParseError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korr::parsers {

// ---------------------------------------------------------------------------
// Character classes (on decoded code points).
// ---------------------------------------------------------------------------
inline bool isSpace(char32_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 9 && c <= 13);
    return c == 0xA0 || c == 0xFEFF || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}
inline bool isLetter(char32_t c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}
inline bool isHexDigit(char32_t c)
{
    return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
// 0 to 15; -1 for a character that is no hexadecimal digit.
inline int hexValue(char32_t c)
{
    if (isDigit(c))
        return static_cast<int>(c - '0');
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return static_cast<int>((c | 0x20) - 'a' + 10);
    return -1;
}
// The character a C escape stands for, given the letter after its
// backslash: \a \b \f \n \r \t \v their control characters, and \" \' \?
// \\ the character itself; -1 for any other letter (what becomes of those,
// and of \x, each reader decides).
inline int cEscapeValue(char32_t letter)
{
    switch (letter) {
    case '"':
    case '\'':
    case '?':
    case '\\':
        return static_cast<int>(letter);
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    default:
        return -1;
    }
}
inline bool isSign(char32_t c)
{
    return c == '+' || c == '-';
}
inline bool isLineBreak(char32_t c)
{
    return c == 10 || c == 13;
}

// Decodes one code point at `p` (before `end`) and moves `p` past the bytes
// looked at. A missing or wrong continuation byte gives U+FFFD and false.
// At or past the end: 0 and true.
bool decodeUtf8(const char*& p, const char* end, char32_t& out);
// The same returning the code point: U+FFFD for a bad sequence, 0 at or
// past the end. Overlong forms and encoded surrogates are not refused.
inline char32_t decodeUtf8(const char*& p, const char* end)
{
    char32_t c = 0;
    decodeUtf8(p, end, c);
    return c;
}
// Appends the UTF-8 form of a code point (U+FFFD for one beyond U+10FFFF;
// surrogates are written as they are).
void appendUtf8(std::string& out, char32_t c);
// Appends the UTF-8 form of a code point, refusing what UTF-8 cannot hold:
// a surrogate (U+D800 to U+DFFF) throws EncodingException "Can't UTF8 encode
// a UTF16 surrogate character", a code point beyond U+10FFFF "Can't UTF8
// encode codepoints larger than 0x10FFFF"; nothing is appended then.
void encodeUtf8(char32_t codePoint, std::string& out);
void encodeUtf8(char32_t codePoint, std::vector<char>& out);

// ---------------------------------------------------------------------------
// A half-open byte range inside one file's content.
// ---------------------------------------------------------------------------
struct SourceView
{
    const char* first = nullptr;
    const char* last = nullptr;

    SourceView() = default;
    SourceView(const char* f, const char* l) : first(f), last(l) {}
    // Throws korr::InternalException when `p` lies before `first`.
    void setLast(const char* p);
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
    bool empty() const { return first == last; }
    std::string_view view() const { return {first, size()}; }
};

// The range without leading white space, cut at its first NUL byte, then
// without trailing white space: the bytes below 0x80 that korr::isWhiteSpace
// accepts (a byte from 0x80 belongs to a UTF-8 sequence and is kept).
SourceView trim(SourceView range);

// ---------------------------------------------------------------------------
// One loaded text.
// ---------------------------------------------------------------------------
class SourceFile
{
public:
    SourceFile(std::vector<char> bytes, std::string fileName);
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    const char* begin() const { return content.data(); }
    const char* end() const { return content.data() + content.size(); }
    bool contains(const char* p) const { return p >= begin() && p <= end(); }
    // The start of the content and the position after every line feed; built
    // on first use.
    const std::vector<const char*>& lineStarts() const;
    Location locationOf(const char* p) const;

    const std::string name; // UTF-8: a path, or "source" and a number
    const std::vector<char> content;

private:
    mutable std::vector<const char*> lineStarts_;
};

// Reads the whole file at `path` into `bytes`: None, FailedToOpenFile (also
// for a folder) or FailedToReadFile.
ErrorCode readSourceBytes(const std::string& path, std::vector<char>& bytes);

// The loaded texts in loading order, shared between a source and the parsers
// that report on it.
class SourceFiles
{
public:
    struct OpenResult
    {
        SourceFile* file = nullptr;
        ErrorCode code = ErrorCode::None;
    };

    SourceFile* add(std::vector<char> content, std::string name);
    // An already loaded file of that exact name, or the file read whole.
    // Codes FailedToOpenFile and FailedToReadFile.
    OpenResult open(const std::string& path);
    SourceFile* findByName(std::string_view name) const;
    SourceFile* findContaining(const char* p) const;
    // The empty location when no file contains the pointer.
    Location locationOf(const char* p) const;
    Location locationOf(const SourceView& view) const;

    std::size_t size() const { return files_.size(); }
    SourceFile* at(std::size_t i) const { return files_[i].get(); }

private:
    std::vector<std::shared_ptr<SourceFile>> files_;
};

struct Cursor
{
    const char* begin = nullptr;
    const char* end = nullptr;
    const char* position = nullptr;  // next byte to decode
    char32_t current = 0;            // the last decoded code point
    const char* charStart = nullptr; // where `current` began
    SourceFile* file = nullptr;
    // The files whose includes led here, outermost first.
    std::vector<const SourceFile*> includers;

    bool atEnd() const { return position == end && current == 0; }
    // `current` is the end-of-include mark the cursor delivers where an
    // included text ended (it covers no bytes).
    bool atIncludeEnd() const { return current == 3 && charStart == position; }
};

// ---------------------------------------------------------------------------
// A reading position over the registry: the bottom cursor reads the first
// text, each include pushes one.
// ---------------------------------------------------------------------------
class Source
{
public:
    // Includes nest at most this deep; one file never includes itself, directly
    // or through others.
    static constexpr std::size_t maxIncludeDepth = 64;

    Source();
    explicit Source(std::shared_ptr<SourceFiles> files);
    Source(const char* begin, const char* end);
    explicit Source(std::string_view bytes);
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Registers the bytes as "source" and the number of files registered before
    // (unless a name is given) and starts reading them.
    SourceFile* addMemory(std::string_view bytes, std::string name = {});
    // Opens the file and reads it next. The include belongs to the text the
    // current character comes from; at an end-of-include mark that is the
    // text that just ended. A file that is among its own includers (an
    // include cycle, also one closed at the very end of a text) and includes
    // nested too deeply are refused with FailedToOpenFile; `refusal()` then
    // tells why.
    ErrorCode include(const std::string& path);
    // `path` resolved against the folder of the including text.
    ErrorCode includeRelative(const std::string& path);
    // Where the including text is being read (for errors about an include).
    Location includeLocation() const;
    // Why the last include was refused; empty when it was not.
    const std::string& refusal() const { return refusal_; }

    // Decodes the next code point. At the end of an included text the cursor
    // is popped and the one below delivers the end-of-include mark 3. False
    // at the end of the bottom text.
    bool next()
    {
        Cursor* c = top_;
        if (c && c->position < c->end) {
            const auto b = static_cast<unsigned char>(*c->position);
            if (b < 0x80) {
                c->charStart = c->position++;
                c->current = b;
                return true;
            }
        }
        return nextSlow();
    }
    // Drops every include and moves to the end of the bottom text.
    void finish();

    Cursor* top() { return top_; }
    const Cursor* top() const { return top_; }
    std::size_t depth() const { return cursors_.size(); }
    char32_t current() const { return top_ ? top_->current : 0; }
    const char* charStart() const { return top_ ? top_->charStart : nullptr; }
    // The byte after the current character, or -1 at the end of the text.
    int peekByte() const
    {
        return top_ && top_->position < top_->end ? static_cast<unsigned char>(*top_->position)
                                                  : -1;
    }
    const std::shared_ptr<SourceFiles>& files() const { return files_; }
    Location locationOf(const char* p) const { return files_->locationOf(p); }
    Location locationOf(const SourceView& view) const { return files_->locationOf(view); }

    // The path an include of `path` from the file `including` reads: absolute
    // paths as they are; otherwise the including file's folder with the
    // parts of `path` appended ("." skipped, ".." removing the last folder
    // while more than one remains).
    static std::string resolveRelative(const std::string& including, const std::string& path);

private:
    bool nextSlow();
    void push(SourceFile* file, std::vector<const SourceFile*> includers);
    // The cursor of the including text: the top one, or at an end-of-include
    // mark the one just popped.
    const Cursor* including() const;

    std::shared_ptr<SourceFiles> files_;
    std::vector<Cursor> cursors_;
    Cursor* top_ = nullptr;
    Cursor popped_;
    std::string refusal_;
};

} // namespace korr::parsers
