#pragma once
// The XML scanner shared by the DOM reader (over wide text) and the compact
// document (over UTF-8 bytes). It accepts the XML this program writes and the
// common XML of its data files, and reports what it finds to a handler; the
// handler builds its own tree. Internal to the XML readers.
//
// Handler requirements (Char is char or wchar_t):
//   static bool isNameStart(Char), isNameChar(Char)
//   static constexpr bool kCheckReferences   (validate every '&...;')
//   static constexpr std::size_t kMaxNameLength
//   bool checkReference(const Char* amp, const Char* semicolon)   (when checking)
//   void startElement(const Char* name, const Char* nameEnd)
//   void attribute(name, nameEnd, value, valueEnd, unsigned flags, bool singleQuoted)
//   void attributeWithoutValue(name, nameEnd)
//   void closeStartTag(bool emptyElement)
//   void endTag(const Char* name, const Char* nameEnd)   (may throw)
//   void text(const Char* begin, const Char* end, unsigned flags)
//   void comment(begin, end), cdata(begin, end)
//   void instruction(name, nameEnd), instructionAttribute(name, nameEnd, value, valueEnd)
#include "core/foundation/xml/XmlCharRefs.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace korr::xml {

// Nesting deeper than this is refused: the tree code that walks a document
// recursively must not run out of stack on hostile input.
inline constexpr std::ptrdiff_t kMaxDepth = 1024;

// What the scanner saw in a text or attribute value.
enum TextFlag : unsigned
{
    kTextNonSpace = 1u << 0,     // a character other than white space
    kTextLeadingSpace = 1u << 1, // begins with white space
    kTextSpacePair = 1u << 2,    // two white-space characters in a row
    kTextLineSpace = 1u << 3,    // a TAB, LF or CR
    kTextAmpersand = 1u << 4,    // an ampersand
    kTextQuote = 1u << 5,        // a quotation mark (inside a single-quoted value)
    kTextLessThan = 1u << 6,     // a less-than sign (inside a quoted value)
};

enum class ScanError
{
    None,
    Syntax,       // a character the grammar does not allow here, or the end of the text
    TooDeep,      // more than kMaxDepth open elements
    NameTooLong,  // a name longer than the handler's limit
    BadReference, // an ampersand that does not start a known reference
};

namespace detail {

enum CharClass : std::uint8_t
{
    kSpace = 1,   // ' '
    kLineWs = 2,  // TAB, LF, CR
    kLess = 4,    // '<'
    kAmp = 8,     // '&'
    kQuot = 16,   // '"'
    kApos = 32,   // '\''
    kGreater = 64 // '>'
};

struct ClassTable
{
    std::uint8_t entries[256] = {};
    constexpr void set(char c, std::uint8_t cls) { entries[static_cast<unsigned char>(c)] = cls; }
    constexpr ClassTable()
    {
        set(' ', kSpace);
        set('\t', kLineWs);
        set('\n', kLineWs);
        set('\r', kLineWs);
        set('<', kLess);
        set('&', kAmp);
        set('"', kQuot);
        set('\'', kApos);
        set('>', kGreater);
    }
};

inline constexpr ClassTable kClasses{};

template <class Char>
inline unsigned classOf(Char c)
{
    using U = std::make_unsigned_t<Char>;
    const auto u = static_cast<U>(c);
    if constexpr (sizeof(Char) == 1)
        return kClasses.entries[u];
    else
        return u < 256 ? kClasses.entries[u] : 0u;
}

} // namespace detail

template <class Char>
inline bool isXmlSpace(Char c)
{
    return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\r');
}

template <class Char, class Handler>
class Scanner
{
public:
    Scanner(const Char* begin, const Char* end, Handler& handler)
        : begin_(begin), end_(end), handler_(handler)
    {}

    // Scans the whole text; false on the first error (see error() and errorAt()).
    bool run();

    ScanError error() const { return error_; }
    // Where the refused character is, or the end of the text.
    const Char* errorAt() const { return errorAt_; }

private:
    using Ptr = const Char*;

    bool fail(Ptr at, ScanError error = ScanError::Syntax)
    {
        error_ = error;
        errorAt_ = at;
        return false;
    }

    Ptr skipSpace(Ptr p) const
    {
        while (p < end_ && isXmlSpace(*p))
            ++p;
        return p;
    }

    // Scans a name starting at p (which holds a name-start character).
    bool scanName(Ptr& p, Ptr& nameEnd)
    {
        Ptr start = p;
        ++p;
        while (p < end_ && Handler::isNameChar(*p))
            ++p;
        nameEnd = p;
        if (static_cast<std::size_t>(nameEnd - start) > Handler::kMaxNameLength)
            return fail(start, ScanError::NameTooLong);
        return true;
    }

    // At an ampersand: checks the reference when the handler wants it.
    bool reference(Ptr amp)
    {
        if constexpr (Handler::kCheckReferences) {
            const Ptr semicolon = findReferenceEnd(amp + 1, end_);
            if (!semicolon || !handler_.checkReference(amp, semicolon))
                return fail(amp, ScanError::BadReference);
        }
        return true;
    }

    bool scanText(Ptr& p);
    bool scanStartTag(Ptr& p);
    bool scanEndTag(Ptr& p);
    bool scanBang(Ptr& p);
    bool scanInstruction(Ptr& p);
    bool scanQuoted(Ptr& p, Char quote, unsigned& flags);

    Ptr begin_;
    Ptr end_;
    Handler& handler_;
    std::ptrdiff_t open_ = 0;
    bool underflow_ = false;
    ScanError error_ = ScanError::None;
    Ptr errorAt_ = nullptr;
};

template <class Char, class Handler>
bool Scanner<Char, Handler>::run()
{
    Ptr p = begin_;
    bool prolog = true; // only white space may come before the next tag
    while (p < end_) {
        if (prolog) {
            p = skipSpace(p);
            if (p == end_)
                break;
            if (*p != Char('<'))
                return fail(p);
        } else {
            if (!scanText(p))
                return false;
            if (p == end_)
                break; // character data after the last tag is dropped
        }
        // *p is '<'
        Ptr lt = p++;
        if (p == end_)
            return fail(p);
        const Char c = *p;
        if (c == Char('/')) {
            ++p;
            if (!scanEndTag(p))
                return false;
            prolog = false;
        } else if (c == Char('!')) {
            ++p;
            if (!scanBang(p))
                return false;
        } else if (c == Char('?')) {
            ++p;
            if (!scanInstruction(p))
                return false;
            prolog = true;
        } else if (Handler::isNameStart(c)) {
            if (open_ >= kMaxDepth)
                return fail(lt, ScanError::TooDeep);
            if (!scanStartTag(p))
                return false;
            prolog = false;
        } else {
            return fail(p);
        }
    }
    // An element left open, or an end tag too many (even when a later element
    // is left open), fails at the end of the text.
    if (open_ != 0 || underflow_)
        return fail(end_);
    return true;
}

template <class Char, class Handler>
bool Scanner<Char, Handler>::scanText(Ptr& p)
{
    using namespace detail;
    constexpr unsigned kStop = kSpace | kLineWs | kLess | kAmp;
    Ptr start = p;
    unsigned flags = 0;
    bool previousSpace = false;
    for (;;) {
        Ptr q = p;
        while (q < end_ && !(classOf(*q) & kStop))
            ++q;
        if (q != p) {
            flags |= kTextNonSpace;
            previousSpace = false;
            p = q;
        }
        if (p == end_)
            return true; // no '<' follows: dropped
        const unsigned cls = classOf(*p);
        if (cls & kLess)
            break;
        if (cls & (kSpace | kLineWs)) {
            if (previousSpace)
                flags |= kTextSpacePair;
            else if (p == start)
                flags |= kTextLeadingSpace;
            if (cls & kLineWs)
                flags |= kTextLineSpace;
            previousSpace = true;
        } else { // ampersand
            flags |= kTextNonSpace | kTextAmpersand;
            previousSpace = false;
            if (!reference(p))
                return false;
        }
        ++p;
    }
    if (p != start)
        handler_.text(start, p, flags);
    return true;
}

template <class Char, class Handler>
bool Scanner<Char, Handler>::scanQuoted(Ptr& p, Char quote, unsigned& flags)
{
    using namespace detail;
    constexpr unsigned kStop = kSpace | kLineWs | kLess | kAmp | kQuot | kApos;
    Ptr start = p;
    bool previousSpace = false;
    for (;;) {
        Ptr q = p;
        while (q < end_ && !(classOf(*q) & kStop))
            ++q;
        if (q != p) {
            flags |= kTextNonSpace;
            previousSpace = false;
            p = q;
        }
        if (p == end_)
            return fail(p);
        const Char c = *p;
        if (c == quote)
            return true;
        const unsigned cls = classOf(c);
        if (cls & (kSpace | kLineWs)) {
            if (previousSpace)
                flags |= kTextSpacePair;
            else if (p == start)
                flags |= kTextLeadingSpace;
            if (cls & kLineWs)
                flags |= kTextLineSpace;
            previousSpace = true;
        } else {
            flags |= kTextNonSpace;
            previousSpace = false;
            if (cls & kAmp) {
                flags |= kTextAmpersand;
                if (!reference(p))
                    return false;
            } else if (cls & kLess) {
                flags |= kTextLessThan;
            } else if (cls & kQuot) {
                flags |= kTextQuote;
            }
        }
        ++p;
    }
}

template <class Char, class Handler>
bool Scanner<Char, Handler>::scanStartTag(Ptr& p)
{
    Ptr name = p;
    Ptr nameEnd;
    if (!scanName(p, nameEnd))
        return false;
    handler_.startElement(name, nameEnd);
    for (;;) {
        Ptr before = p;
        p = skipSpace(p);
        const bool separated = p != before;
        if (p == end_)
            return fail(p);
        Char c = *p;
        if (c == Char('>')) {
            ++p;
            ++open_;
            handler_.closeStartTag(false);
            return true;
        }
        if (c == Char('/')) {
            ++p;
            if (p == end_ || *p != Char('>'))
                return fail(p);
            ++p;
            handler_.closeStartTag(true);
            return true;
        }
        if (!separated || !Handler::isNameStart(c))
            return fail(p);
        Ptr attr = p;
        Ptr attrEnd;
        if (!scanName(p, attrEnd))
            return false;
        before = p;
        p = skipSpace(p);
        if (p == end_)
            return fail(p);
        if (*p != Char('=')) {
            // A name without a value; what follows is looked at again.
            handler_.attributeWithoutValue(attr, attrEnd);
            p = before;
            continue;
        }
        p = skipSpace(p + 1);
        if (p == end_)
            return fail(p);
        c = *p;
        unsigned flags = 0;
        if (c == Char('"') || c == Char('\'')) {
            Ptr value = ++p;
            if (!scanQuoted(p, c, flags))
                return false;
            handler_.attribute(attr, attrEnd, value, p, flags, c == Char('\''));
            ++p;
        } else if (c == Char('<') || c == Char('>')) {
            return fail(p);
        } else {
            // Unquoted: up to the next white space; markup characters are refused.
            Ptr value = p;
            while (p < end_ && !isXmlSpace(*p)) {
                const Char v = *p;
                if (v == Char('"') || v == Char('&') || v == Char('\'') || v == Char('<') ||
                    v == Char('>'))
                    return fail(p);
                ++p;
            }
            handler_.attribute(attr, attrEnd, value, p, kTextNonSpace, false);
        }
    }
}

template <class Char, class Handler>
bool Scanner<Char, Handler>::scanEndTag(Ptr& p)
{
    if (p == end_ || !Handler::isNameStart(*p))
        return fail(p);
    Ptr name = p;
    Ptr nameEnd;
    if (!scanName(p, nameEnd))
        return false;
    p = skipSpace(p);
    if (p == end_ || *p != Char('>'))
        return fail(p);
    ++p;
    if (--open_ < 0)
        underflow_ = true;
    handler_.endTag(name, nameEnd);
    return true;
}

template <class Char, class Handler>
bool Scanner<Char, Handler>::scanBang(Ptr& p)
{
    if (p == end_)
        return fail(p);
    if (*p == Char('-')) {
        ++p;
        if (p == end_ || *p != Char('-'))
            return fail(p);
        Ptr content = ++p;
        for (;;) {
            while (p < end_ && *p != Char('-'))
                ++p;
            if (p == end_)
                return fail(p);
            if (p + 1 < end_ && p[1] == Char('-')) {
                if (p + 2 == end_)
                    return fail(end_);
                if (p[2] != Char('>'))
                    return fail(p + 2);
                handler_.comment(content, p);
                p += 3;
                return true;
            }
            ++p;
        }
    }
    if (*p == Char('[')) {
        ++p;
        static constexpr char kCData[] = "CDATA[";
        for (const char* k = kCData; *k; ++k, ++p)
            if (p == end_ || *p != Char(*k))
                return fail(p);
        Ptr content = p;
        for (;;) {
            while (p < end_ && *p != Char(']'))
                ++p;
            if (end_ - p < 3)
                return fail(end_);
            if (p[1] == Char(']') && p[2] == Char('>')) {
                handler_.cdata(content, p);
                p += 3;
                return true;
            }
            ++p;
        }
    }
    if (Handler::isNameStart(*p)) {
        // A declaration such as a document type: skipped up to the first '>'.
        while (p < end_ && *p != Char('>'))
            ++p;
        if (p == end_)
            return fail(p);
        ++p;
        return true;
    }
    return fail(p);
}

template <class Char, class Handler>
bool Scanner<Char, Handler>::scanInstruction(Ptr& p)
{
    if (p == end_ || !Handler::isNameStart(*p))
        return fail(p);
    Ptr name = p;
    Ptr nameEnd;
    if (!scanName(p, nameEnd))
        return false;
    handler_.instruction(name, nameEnd);
    for (;;) {
        p = skipSpace(p);
        if (p == end_)
            return fail(p);
        if (*p == Char('?')) {
            while (p < end_ && *p != Char('>'))
                ++p;
            if (p == end_)
                return fail(p);
            ++p;
            return true;
        }
        if (!Handler::isNameStart(*p))
            return fail(p);
        Ptr attr = p;
        Ptr attrEnd;
        if (!scanName(p, attrEnd))
            return false;
        p = skipSpace(p);
        if (p == end_ || *p != Char('='))
            return fail(p);
        p = skipSpace(p + 1);
        if (p == end_ || (*p != Char('"') && *p != Char('\'')))
            return fail(p);
        const Char quote = *p;
        Ptr value = ++p;
        while (p < end_ && *p != quote)
            ++p;
        if (p == end_)
            return fail(p);
        handler_.instructionAttribute(attr, attrEnd, value, p);
        ++p;
    }
}

// Line (from 1) and column (characters before `at` on its line, CR not counted)
// of a position in the text.
template <class Char>
void lineAndColumn(const Char* begin, const Char* at, std::uint32_t& line, std::uint32_t& column)
{
    line = 1;
    column = 0;
    for (const Char* p = begin; p < at; ++p) {
        if (*p == Char('\n')) {
            ++line;
            column = 0;
        } else if (*p != Char('\r')) {
            ++column;
        }
    }
}

} // namespace korr::xml
