#include "ecu/a2l/Lexer.h"

#include "ecu/a2l/ByteScan.h"
#include "ecu/a2l/Error.h"
#include "ecu/a2l/Reporter.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/TokenList.h"
#include "ecu/a2l/Utf8.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace A2L {
namespace {

// Character classes for the lexer's dispatch and its name runs.
enum LexClass : unsigned char
{
    LexOther = 0,
    LexSpace,
    LexSlash,
    LexQuote,
    LexLetter, // A-Z, a-z, _
    LexDigit,  // 0-9, and "-" for the dispatch
};

struct LexClassTable
{
    unsigned char cls[256] = {};
    bool name[256] = {};
    LexClassTable()
    {
        for (int c : {9, 10, 11, 12, 13, 32})
            cls[c] = LexSpace;
        cls[static_cast<unsigned char>('/')] = LexSlash;
        cls[static_cast<unsigned char>('"')] = LexQuote;
        cls[static_cast<unsigned char>('-')] = LexDigit;
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            const bool digit = c >= '0' && c <= '9';
            if (letter)
                cls[c] = LexLetter;
            if (digit)
                cls[c] = LexDigit;
            name[c] = letter || digit;
        }
    }
};

const LexClassTable lexTable;

inline bool lexIsSpace(unsigned char c)
{
    return lexTable.cls[c] == LexSpace;
}
inline bool lexIsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
inline bool lexIsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool lexIsNameChar(unsigned char c)
{
    return lexTable.name[c];
}
inline bool lexIsHexDigit(unsigned char c)
{
    return lexIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Characters that may not start or appear in a bare include path.
inline bool lexIsPathStop(unsigned char c)
{
    return c <= 32 || std::strchr("<>:\"/\\|?*", c) != nullptr;
}

Symbol punctuationKind(unsigned char c)
{
    switch (c) {
    case '&':
        return Ampersand;
    case '(':
        return LeftParen;
    case ')':
        return RightParen;
    case '*':
        return Star;
    case '+':
        return Plus;
    case ',':
        return Comma;
    case '.':
        return Dot;
    case ';':
        return Semicolon;
    case '=':
        return Equals;
    case '[':
        return LeftBracket;
    case ']':
        return RightBracket;
    case '^':
        return Caret;
    case '{':
        return LeftBrace;
    case '|':
        return Bar;
    case '}':
        return RightBrace;
    case '~':
        return Tilde;
    default:
        return Undefined;
    }
}

// The first byte from p on that is not whitespace / not a name character
// (letters, digits, "_"), as the lexer's own loops find it: sixteen bytes at
// a time where the processor has the instructions and sixteen bytes remain.
inline const char* skipSpaces(const char* p, const char* end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i control = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(8)),
                                              _mm_cmplt_epi8(v, _mm_set1_epi8(14)));
        const __m128i space = _mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(space));
        if (mask != 0xFFFF)
            return p + std::countr_one(mask);
        p += 16;
    }
#endif
    while (p < end && lexIsSpace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

inline const char* skipNameChars(const char* p, const char* end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes of 128 and more are negative here and fall outside every range.
        const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                             _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                            _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
        const __m128i name =
            _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(name));
        if (mask != 0xFFFF)
            return p + std::countr_one(mask);
        p += 16;
    }
#endif
    while (p < end && lexIsNameChar(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// The end of a token at p (p < end, A2L mode) that the lexer reads
// without any check that could fail, and its kind: whitespace; a name of
// parts of letters, digits and "_" joined by single dots, ending at
// whitespace or the end, each part no longer than a partial may be and the
// whole no longer than a name; a number; a string closed by its quote
// without backslash, doubled quote or byte of 128 or more; or punctuation.
// Null for any other token, which the lexer reads the usual way; where it is
// not null, lex() reads the same token with no report and no value.
inline const char* scanPlain(const char* p, const char* end, Symbol& kind)
{
    const auto c = static_cast<unsigned char>(*p);
    switch (lexTable.cls[c]) {
    case LexSpace:
        kind = Whitespace;
        return skipSpaces(p + 1, end);
    case LexLetter: {
        const char* part = p;
        const char* q = p + 1;
        for (;;) {
            q = skipNameChars(q, end);
            if (q - part > Lexer::kMaxPartialIdent)
                return nullptr;
            if (q == end || *q != '.')
                break;
            // A dot starts the next part, which must not be empty.
            if (q + 1 == end || !lexIsNameChar(static_cast<unsigned char>(q[1])))
                return nullptr;
            part = q + 1;
            q += 2;
        }
        if ((q < end && !lexIsSpace(static_cast<unsigned char>(*q))) || q - p > Lexer::kMaxIdent)
            return nullptr;
        kind = Ident;
        return q;
    }
    case LexDigit: {
        // As lexNumber.
        const char* q = p + 1;
        while (q < end) {
            const auto d = static_cast<unsigned char>(*q);
            if (lexIsDigit(d) || lexIsLetter(d) || d == '.')
                ++q;
            else if ((d == '+' || d == '-') && (q[-1] == 'e' || q[-1] == 'E'))
                ++q;
            else
                break;
        }
        kind = q - p >= 2 && p[0] == '0' && p[1] == 'x' ? Hex : Decimal;
        return q;
    }
    case LexQuote: {
        // As lexString: the closing quote, and before it nothing to decode.
        const char* q = byteScan::skipPlain(p + 1, end, '"', '\\');
        while (q < end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) < 0x80)
            ++q;
        if (q == end || *q != '"' || (q + 1 < end && q[1] == '"'))
            return nullptr;
        kind = StringLiteral;
        return q + 1;
    }
    case LexOther:
        if (c < 0x80 && (kind = punctuationKind(c)) != Undefined)
            return p + 1;
        return nullptr;
    default:
        return nullptr;
    }
}

// As scanPlain, and "/begin" and "/end" before whitespace (kinds Begin and
// End, as lexSlash reads them).
inline const char* scanPlainOrBlock(const char* p, const char* end, Symbol& kind)
{
    if (*p != '/')
        return scanPlain(p, end, kind);
    if (end - p > 6 && std::memcmp(p + 1, "begin", 5) == 0 &&
        lexIsSpace(static_cast<unsigned char>(p[6]))) {
        kind = Begin;
        return p + 6;
    }
    if (end - p > 4 && std::memcmp(p + 1, "end", 3) == 0 &&
        lexIsSpace(static_cast<unsigned char>(p[4]))) {
        kind = End;
        return p + 4;
    }
    return nullptr;
}

// The kinds scanPlain gives.
inline bool isPlainKind(Symbol kind)
{
    switch (kind) {
    case Ident:
    case Decimal:
    case Hex:
    case Whitespace:
    case StringLiteral:
    case Ampersand:
    case LeftParen:
    case RightParen:
    case Star:
    case Plus:
    case Comma:
    case Dot:
    case Semicolon:
    case Equals:
    case LeftBracket:
    case RightBracket:
    case Caret:
    case LeftBrace:
    case Bar:
    case RightBrace:
    case Tilde:
        return true;
    default:
        return false;
    }
}

// Appends one decoded character of [p, end) to the value, moving p on.
// Returns false when the bytes were not the UTF-8 form of what they decode
// to (the value then differs from the raw text).
bool appendDecoded(const char*& p, const char* end, std::string& value)
{
    const char* start = p;
    std::uint32_t cp = decodeUtf8(p, end);
    // Encoded surrogates and code points beyond U+10FFFF are malformed text
    // like any other: they read as U+FFFD instead of failing the file.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    const std::size_t before = value.size();
    encodeUtf8(cp, value);
    const std::size_t written = value.size() - before;
    return written == static_cast<std::size_t>(p - start) &&
           std::memcmp(value.data() + before, start, written) == 0;
}

} // namespace

bool decodeStringText(std::string_view raw, bool escapes, std::string& value)
{
    value.clear();
    bool changed = false;
    const char* q = raw.data();
    const char* end = q + raw.size();
    while (q < end) {
        const auto c = static_cast<unsigned char>(*q);
        if (c == '\\' && escapes) {
            changed = true;
            ++q;
            if (q == end)
                break;
            switch (*q) {
            case '"':
            case '\'':
            case '\\':
                value += *q++;
                break;
            case 'n':
                value += '\n';
                ++q;
                break;
            case 'r':
                value += '\r';
                ++q;
                break;
            case 't':
                value += '\t';
                ++q;
                break;
            default:
                // Any other escaped character is dropped with its backslash.
                decodeUtf8(q, end);
                break;
            }
            continue;
        }
        if (c >= 0x80) {
            if (!appendDecoded(q, end, value))
                changed = true;
            continue;
        }
        value += static_cast<char>(c);
        ++q;
    }
    return changed;
}

Lexer::Lexer(InputStack& input, Mode mode, Reporter* reporter)
    : input_(input), mode_(mode), reporter_(reporter)
{
    atEnd_ = !lex();
}

void Lexer::clearCurrent()
{
    current_->escapes = true;
    current_->kind = Undefined;
    current_->source = nullptr;
    current_->rawBegin = current_->rawEnd = nullptr;
    current_->viewBegin = current_->viewEnd = nullptr;
    if (current_->hasValue) {
        current_->value.clear();
        current_->hasValue = false;
    }
}

bool Lexer::next()
{
    // The current token becomes the previous one by swapping the two records;
    // the new current one starts empty.
    std::swap(current_, previous_);
    clearCurrent();
    atEnd_ = !lex();
    return !atEnd_;
}

void Lexer::restartAt(const char* p)
{
    clearCurrent();
    input_.top().cur = p;
    atEnd_ = !lex();
}

void Lexer::takePlainRun(TokenList& tokens, int blockRoom, const char* stopAt)
{
    if (!ok_ || atEnd_ || mode_ != Mode::A2l || includePathFlag_ || hasPendingInclude_ ||
        input_.empty() || current_->hasValue || !isPlainKind(current_->kind))
        return;
    InputStack::Frame& frame = input_.top();
    // The current token must be the last one read from the top source (an
    // abandoned input has moved on to its end).
    if (frame.source != current_->source || frame.cur != current_->rawEnd)
        return;
    const std::uint32_t base = frame.source->base();
    const char* text = frame.source->begin();
    const char* const end = frame.end;
    auto at = [&](const char* c) { return base + static_cast<std::uint32_t>(c - text); };
    const char* p = current_->rawEnd;
    Symbol kind;
    const char* q = p < end ? scanPlainOrBlock(p, end, kind) : nullptr;
    if (!q || kind == End)
        return;
    // The current token is complete: append it as appendLexeme does (it has
    // no value).
    TokenList::ReadToken token;
    token.kind = current_->kind;
    token.rawBegin = at(current_->rawBegin);
    token.rawEnd = at(current_->rawEnd);
    token.viewBegin = at(current_->viewBegin);
    token.viewEnd = at(current_->viewEnd);
    tokens.appendRead(token);

    // The blocks the run has opened, and where it stood last outside them:
    // the records stored by then and the token that was to become current.
    // A block the run cannot finish is given back from there.
    constexpr int kMaxOpen = 32;
    const int room = blockRoom < kMaxOpen ? blockRoom : kMaxOpen;
    std::string_view open[kMaxOpen];
    int depth = 0;
    // After "/begin" or "/end": 1 when the name comes next, 2 when one
    // whitespace token has stood before it; 0 otherwise.
    int name = 0;
    bool closing = false;
    std::uint32_t savedNext = 0;
    Symbol savedKind = Undefined;
    const char* savedFirst = nullptr;
    const char* savedLast = nullptr;

    // The tokens after it go into the list's records in place while they
    // can; the last one found becomes the current token.
    TokenList::ReadRun run = tokens.beginReadRun(at(p));
    const char* first = p;
    const char* last = q;
    Symbol lastKind = kind;
    auto finish = [&](Symbol k, const char* f, const char* l) {
        setToken(k, f, l);
        if (k == StringLiteral) {
            current_->viewBegin = f + 1;
            current_->viewEnd = l - 1;
        } else if (k == Begin || k == End) {
            current_->viewBegin = f + 1;
        }
    };
    auto giveBack = [&] {
        run.next = savedNext;
        tokens.endReadRun(run, at(savedFirst));
        finish(savedKind, savedFirst, savedLast);
    };
    for (;;) {
        // The token [first, last) is the one found last. Outside the run's
        // blocks it is where a block that cannot be finished is given back
        // from.
        if (depth == 0 && name == 0) {
            savedNext = run.next;
            savedKind = lastKind;
            savedFirst = first;
            savedLast = last;
        }
        // Whether it keeps the run's blocks as the builder would.
        if (name) {
            if (lastKind == Whitespace && name == 1) {
                name = 2;
            } else if (lastKind != Ident) {
                giveBack();
                return;
            } else {
                const std::string_view word(first, static_cast<std::size_t>(last - first));
                if (!closing) {
                    if (depth == room || word == "A2ML") {
                        giveBack();
                        return;
                    }
                    open[depth++] = word;
                } else {
                    if (open[depth - 1] != word) {
                        giveBack();
                        return;
                    }
                    --depth;
                }
                name = 0;
            }
        } else if (lastKind == Begin) {
            if (first == stopAt && depth == 0) {
                tokens.endReadRun(run, at(first));
                finish(Begin, first, last);
                return;
            }
            name = 1;
            closing = false;
        } else if (lastKind == End) {
            if (depth == 0) {
                // The end of a block the builder opened: it takes it on.
                tokens.endReadRun(run, at(first));
                finish(End, first, last);
                return;
            }
            name = 1;
            closing = true;
        }
        p = last;
        q = p < end ? scanPlainOrBlock(p, end, kind) : nullptr;
        if (!q) {
            if (depth != 0 || name != 0) {
                giveBack();
                return;
            }
            tokens.endReadRun(run, at(first));
            finish(lastKind, first, last);
            return;
        }
        if (!run.full()) {
            run.put(lastKind, at(first));
        } else if (depth != 0 || name != 0) {
            giveBack();
            return;
        } else {
            tokens.endReadRun(run, at(first));
            token.kind = lastKind;
            token.rawBegin = token.viewBegin = at(first);
            token.rawEnd = token.viewEnd = at(last);
            if (lastKind == StringLiteral) {
                ++token.viewBegin;
                --token.viewEnd;
            }
            tokens.appendRead(token);
            run = tokens.beginReadRun(at(last));
        }
        first = p;
        last = q;
        lastKind = kind;
    }
}

const char* Lexer::cursor() const
{
    if (input_.empty())
        return nullptr;
    return input_.frames().back().cur;
}

Location Lexer::currentLocation() const
{
    return input_.sources().location(cursor());
}

void Lexer::abandon()
{
    input_.abandon();
    includePathFlag_ = false;
    hasPendingInclude_ = false;
    pendingInclude_.clear();
}

void Lexer::syntaxError(const std::string& text)
{
    if (stopAtProblem)
        throw Stopped{};
    const Location location = currentLocation();
    if (!reporter_)
        throw SyntaxError(location, text, 1000);
    reporter_->report(Report(text, 1000, location));
    abandon();
}

void Lexer::unexpectedSymbol(Symbol expected)
{
    if (stopAtProblem)
        throw Stopped{};
    const Location location = currentLocation();
    const std::string found(current_->text());
    ok_ = false;
    if (!reporter_)
        throw UnexpectedSymbolError(location, expected, current_->kind, found);
    reporter_->report(
        Report(unexpectedSymbolText(expected, current_->kind, found), 1001, location));
    abandon();
}

void Lexer::illegalIdentifier(const char* at, const std::string& reason)
{
    if (stopAtProblem)
        throw Stopped{};
    std::string text = "Illegal identifier after:" + std::string(current_->view().sv());
    if (!reason.empty())
        text += ": " + reason;
    const Location location = input_.sources().location(at);
    if (!reporter_)
        throw IllegalIdentifierError(location, text);
    reporter_->report(Report(text, 3011, location));
    abandon();
}

void Lexer::includeError(int code, const std::string& path)
{
    if (stopAtProblem)
        throw Stopped{};
    const Location location = currentLocation();
    if (!reporter_)
        throw IncludeError(location, code, path);
    reporter_->report(Report("including file: \"" + path + "\"", code, location));
    abandon();
}

void Lexer::setToken(Symbol kind, const char* rawBegin, const char* rawEnd)
{
    current_->kind = kind;
    current_->source = input_.top().source;
    current_->rawBegin = rawBegin;
    current_->rawEnd = rawEnd;
    current_->viewBegin = rawBegin;
    current_->viewEnd = rawEnd;
    input_.top().cur = rawEnd;
}

bool Lexer::openPendingInclude()
{
    if (stopAtProblem)
        throw Stopped{};
    hasPendingInclude_ = false;
    const std::string path = std::move(pendingInclude_);
    pendingInclude_.clear();
    SourceSet& sources = input_.sources();
    const std::string name = SourceSet::resolveInclude(input_.top().source->name(), path);
    if (static_cast<int>(input_.frames().size()) > InputStack::kMaxIncludeDepth) {
        syntaxError("Include nesting deeper than " + std::to_string(InputStack::kMaxIncludeDepth) +
                    " files at \"" + path + "\"");
        return false;
    }
    if (input_.includesOpened() >= InputStack::kMaxIncludes) {
        syntaxError("More than " + std::to_string(InputStack::kMaxIncludes) + " includes at \"" +
                    path + "\"");
        return false;
    }
    const SourceSet::LoadResult loaded = sources.loadFile(name);
    if (loaded.code != 0) {
        includeError(loaded.code, path);
        return false;
    }
    if (input_.isOpen(loaded.source)) {
        syntaxError("Recursive include of \"" + path + "\"");
        return false;
    }
    // Including one file many times multiplies its text: bound the total.
    if (input_.bytesOpened() + loaded.source->size() > sources.maxTotalBytes()) {
        includeError(3001, path);
        return false;
    }
    input_.push(loaded.source);
    return true;
}

bool Lexer::lex()
{
    if (!ok_ || input_.empty())
        return false;
    if (hasPendingInclude_ && !openPendingInclude())
        return false;
    for (;;) {
        InputStack::Frame& frame = input_.top();
        if (!frame.exhausted())
            break;
        if (input_.frames().size() == 1)
            return false;
        input_.frames().pop_back();
        InputStack::Frame& resumed = input_.top();
        if (input_.frames().size() == 1 && resumed.exhausted())
            return false;
        // Back in the including file: mark the return.
        setToken(EndInclude, resumed.cur, resumed.cur);
        return true;
    }
    const InputStack::Frame& frame = input_.top();
    const char* p = frame.cur;
    const char* end = frame.end;
    if (includePathFlag_) {
        lexIncludePath(p, end);
        return true;
    }
    switch (lexTable.cls[static_cast<unsigned char>(*p)]) {
    case LexSpace:
        lexWhitespace(p, end);
        break;
    case LexSlash:
        lexSlash(p, end);
        break;
    case LexQuote:
        lexString(p, end, mode_ == Mode::A2l);
        break;
    case LexLetter:
        lexIdentifier(p, end);
        break;
    case LexDigit:
        lexNumber(p, end);
        break;
    default:
        lexOther(p, end);
        break;
    }
    return true;
}

void Lexer::lexWhitespace(const char* p, const char* end)
{
    const char* q = p + 1;
    while (q < end && lexIsSpace(static_cast<unsigned char>(*q)))
        ++q;
    setToken(Whitespace, p, q);
}

void Lexer::lexSlash(const char* p, const char* end)
{
    const char* q = p + 1;
    if (q == end) {
        // A lone slash at the end of the input: kind 0, empty view.
        setToken(Undefined, p, q);
        current_->viewBegin = q;
        return;
    }
    const auto c = static_cast<unsigned char>(*q);
    if (lexIsSpace(c)) {
        setToken(Slash, p, q);
        return;
    }
    if (c == '/') {
        const char* r = q + 1;
        while (r < end && *r != '\r' && *r != '\n')
            ++r;
        if (r < end)
            ++r; // the line break ends the comment and belongs to it
        setToken(LineComment, p, r);
        current_->viewBegin = current_->viewEnd = nullptr;
        return;
    }
    if (c == '*') {
        // The opening star counts: "/*/" is a whole comment.
        const char* r = q;
        const char* close = nullptr;
        while (r < end) {
            const void* star = std::memchr(r, '*', static_cast<std::size_t>(end - r));
            if (!star)
                break;
            const char* s = static_cast<const char*>(star);
            if (s + 1 < end && s[1] == '/') {
                close = s + 2;
                break;
            }
            r = s + 1;
        }
        setToken(BlockComment, p, close ? close : end);
        current_->viewBegin = current_->viewEnd = nullptr;
        return;
    }
    // A keyword: everything up to the next whitespace.
    const char* r = q;
    while (r < end && !lexIsSpace(static_cast<unsigned char>(*r)))
        ++r;
    Symbol kind = Undefined;
    if (r < end) {
        const std::string_view word(q, static_cast<std::size_t>(r - q));
        if (word == "begin") {
            kind = Begin;
        } else if (word == "end") {
            kind = End;
        } else if (word == "include") {
            kind = Include;
            includePathFlag_ = true;
        }
    }
    setToken(kind, p, r);
    current_->viewBegin = q;
}

void Lexer::lexString(const char* p, const char* end, bool escapes)
{
    // Find the end first; quotes and backslashes are ASCII, so bytes can be
    // stepped over one by one, and words without them or a byte of 128 or
    // more eight at a time.
    const char* q = p + 1;
    const char* viewEnd = end;
    const char* rawEnd = end;
    bool special = false; // a backslash or a byte of 128 or more
    while (q < end) {
        q = byteScan::skipPlain(q, end, '"', '\\');
        if (q == end)
            break;
        const auto c = static_cast<unsigned char>(*q);
        if (c == '"') {
            if (escapes && q + 1 < end && q[1] == '"') {
                q += 2; // a doubled quote stays in the string
                continue;
            }
            viewEnd = q;
            rawEnd = q + 1;
            break;
        }
        if (c == '\\' || c >= 0x80) {
            special = true;
            if (c == '\\' && escapes && q + 1 < end)
                ++q; // the escaped character cannot end the string
        }
        ++q;
    }
    setToken(StringLiteral, p, rawEnd);
    current_->viewBegin = p + 1;
    current_->viewEnd = viewEnd;
    current_->escapes = escapes;
    if (special)
        current_->hasValue =
            decodeStringText(std::string_view(p + 1, static_cast<std::size_t>(viewEnd - p - 1)),
                             escapes, current_->value);
}

void Lexer::lexIdentifier(const char* p, const char* end)
{
    if (mode_ == Mode::A2ml) {
        const char* q = p + 1;
        while (q < end && lexIsNameChar(static_cast<unsigned char>(*q)))
            ++q;
        setToken(Ident, p, q);
        return;
    }
    int state = 1;
    int partial = 1;
    const char* q = p + 1;
    const char* reason = nullptr;
    while (q < end && !lexIsSpace(static_cast<unsigned char>(*q))) {
        if (state == 1 || state == 0) {
            // A run of name characters: state 1, one partial count each.
            const char* run = q;
            while (q < end && lexIsNameChar(static_cast<unsigned char>(*q)))
                ++q;
            if (q != run) {
                state = 1;
                const long room = kMaxPartialIdent - partial;
                if (q - run > room) {
                    q = run + room; // the character that makes it too long
                    reason = "Partial exceeds MAX_PARTIAL_IDENT (128) chars";
                    break;
                }
                partial += static_cast<int>(q - run);
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(*q);
        int nextState = -1;
        bool restart = false;
        switch (state) {
        case 0:
            if (lexIsNameChar(c))
                nextState = 1;
            break;
        case 1:
            if (c == '.') {
                nextState = 0;
                restart = true;
            } else if (c == '[') {
                nextState = 2;
            } else if (lexIsNameChar(c)) {
                nextState = 1;
            }
            break;
        case 2:
            if (c == '0')
                nextState = 4;
            else if (c >= '1' && c <= '9')
                nextState = 5;
            else if (lexIsLetter(c) || c == '_')
                nextState = 3;
            break;
        case 3:
            if (c == ']')
                nextState = 8;
            else if (lexIsNameChar(c))
                nextState = 3;
            break;
        case 4:
            if (c == 'x' || c == 'X')
                nextState = 6;
            else if (c == ']')
                nextState = 8;
            else if (lexIsDigit(c))
                nextState = 4;
            break;
        case 5:
            if (c == ']')
                nextState = 8;
            else if (lexIsDigit(c))
                nextState = 5;
            break;
        case 6:
            if (lexIsHexDigit(c))
                nextState = 7;
            break;
        case 7:
            if (lexIsHexDigit(c))
                nextState = 7;
            else if (c == ']')
                nextState = 8;
            break;
        case 8:
            if (c == '.' || c == '[') {
                nextState = c == '.' ? 0 : 2;
                restart = true;
            }
            break;
        default:
            throw InternalError("Invalid IdentState");
        }
        if (nextState < 0) {
            reason = "";
            break;
        }
        state = nextState;
        if (restart) {
            partial = 0;
        } else if (++partial > kMaxPartialIdent) {
            reason = "Partial exceeds MAX_PARTIAL_IDENT (128) chars";
            break;
        }
        ++q;
    }
    setToken(Ident, p, q);
    const char* stop = q;
    if (reason)
        illegalIdentifier(stop, reason);
    // After a report the checks go on, so one identifier can give two.
    if (q - p > kMaxIdent)
        illegalIdentifier(stop, "Exceeds MAX_IDENT (1024) chars");
    if (state != 1 && state != 8)
        illegalIdentifier(stop, "Invalid array specifier");
}

void Lexer::lexNumber(const char* p, const char* end)
{
    const char* q = p + 1;
    while (q < end) {
        const auto c = static_cast<unsigned char>(*q);
        if (lexIsDigit(c) || lexIsLetter(c) || c == '.') {
            ++q;
        } else if ((c == '+' || c == '-') && (q[-1] == 'e' || q[-1] == 'E')) {
            ++q;
        } else {
            break;
        }
    }
    const bool hex = q - p >= 2 && p[0] == '0' && p[1] == 'x';
    setToken(hex ? Hex : Decimal, p, q);
}

void Lexer::lexOther(const char* p, const char* end)
{
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
        setToken(punctuationKind(c), p, p + 1);
        return;
    }
    const char* q = p;
    decodeUtf8(q, end);
    setToken(Undefined, p, q);
}

void Lexer::lexIncludePath(const char* p, const char* end)
{
    includePathFlag_ = false;
    const char* q = p;
    while (q < end && lexIsSpace(static_cast<unsigned char>(*q)))
        ++q;
    if (q < end && *q == '"') {
        // A quoted path: raw text, no escapes, up to the next quote.
        const char* r = q + 1;
        const char* close =
            static_cast<const char*>(std::memchr(r, '"', static_cast<std::size_t>(end - r)));
        const char* viewEnd = close ? close : end;
        setToken(IncludePath, p, close ? close + 1 : end);
        current_->viewBegin = r;
        current_->viewEnd = viewEnd;
        std::string value;
        bool same = true;
        for (const char* s = r; s < viewEnd;) {
            if (static_cast<unsigned char>(*s) < 0x80) {
                value += *s++;
                continue;
            }
            same = appendDecoded(s, viewEnd, value) && same;
        }
        if (!same) {
            current_->value = value;
            current_->hasValue = true;
        }
        pendingInclude_ = std::move(value);
        hasPendingInclude_ = true;
        return;
    }
    if (q == end || lexIsPathStop(static_cast<unsigned char>(*q))) {
        setToken(IncludePath, p, q);
        current_->viewBegin = current_->viewEnd = q;
        syntaxError("Expected a valid include file name or quoted path.");
        return;
    }
    const char* r = q + 1;
    while (r < end && !lexIsPathStop(static_cast<unsigned char>(*r)))
        ++r;
    setToken(IncludePath, p, r);
    current_->viewBegin = q;
    current_->viewEnd = r;
    pendingInclude_.assign(q, r);
    hasPendingInclude_ = true;
}

} // namespace A2L
