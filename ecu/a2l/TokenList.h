#pragma once
// The token list of an A2L file: a doubly linked list of tokens that keeps
// every character of the sources it was read from, so an unchanged file is
// written back byte for byte.
//
// Records are compact: a token read from a source is a kind byte and a 32-bit
// position in the source set's position space (see SourceSet); its text runs
// to the next read token's position. Only what that rule cannot give (the
// decoded value of a string with escapes, the view of an include path, the
// end of the last token of a source, the text of a token made by program) is
// kept in side tables, and so are the links changed by inserting or removing
// tokens; an unchanged list links each token to the one stored after it.
//
// A2L::Token is a small handle (list, index) on one record. Handles stay
// valid until clear(); a removed token's handle must not be used any more.
// Not thread-safe, except that several threads may read tokens and their
// texts while none changes the list.
#include "ecu/a2l/LargeArray.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/StringView.h"
#include "ecu/a2l/Symbol.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace A2L {

class SourceSet;
class TokenList;

class Token
{
public:
    Token() = default;
    Token(const TokenList* list, std::uint32_t index) : list_(list), index_(index) {}

    explicit operator bool() const { return list_ != nullptr; }
    bool isNull() const { return list_ == nullptr; }
    const TokenList* list() const { return list_; }
    std::uint32_t index() const { return index_; }

    Symbol kind() const;
    // The owned text when it is not empty or the kind is "string", else the
    // bytes of the view.
    std::string_view text() const;
    std::string textString() const { return std::string(text()); }
    // The view into the source: empty and unplaced (null first) for tokens
    // made by program and for comments.
    StringView view() const;
    // True when the token's text equals `name` byte for byte.
    bool isName(std::string_view name) const { return text() == name; }
    Token next() const;
    Token prev() const;

    friend bool operator==(const Token& a, const Token& b)
    {
        return a.list_ == b.list_ && (a.list_ == nullptr || a.index_ == b.index_);
    }

private:
    const TokenList* list_ = nullptr;
    std::uint32_t index_ = 0;
};

class TokenList
{
public:
    static constexpr std::uint32_t npos = 0xFFFFFFFFu;

    // What the lexer knows of a token it read. Positions are in the source
    // set's space; an unplaced view has viewBegin == npos.
    struct ReadToken
    {
        Symbol kind = Undefined;
        std::uint32_t rawBegin = npos;
        std::uint32_t rawEnd = npos;
        std::uint32_t viewBegin = npos;
        std::uint32_t viewEnd = npos;
        // The value to keep: an include path's, or a string's that the A2L
        // escapes would not give back from its text (A2ML strings); kept
        // when it differs from the view's bytes, or always with forceValue.
        // Other strings are decoded from their text when asked for.
        const std::string* value = nullptr;
        bool forceValue = false;
    };

    explicit TokenList(const SourceSet* sources) : sources_(sources) {}
    TokenList(const TokenList&) = delete;
    TokenList& operator=(const TokenList&) = delete;

    const SourceSet* sources() const { return sources_; }

    Token head() const { return handle(head_); }
    Token tail() const { return handle(tail_); }
    std::uint32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Appends a token read from a source at the tail (inline into the
    // lexer's loops).
    [[gnu::always_inline]] Token appendRead(const ReadToken& token)
    {
        // The common case inline: the token follows the last one read, in
        // storage and in text, and its view is the one its kind implies.
        // The record before it lies in the chunk being filled (the first
        // record of a chunk takes the slow way).
        const std::uint32_t i = size_;
        if (i > fillStart_ && i < fillEnd_ && tail_ == i - 1 && lastRead_ == i - 1 &&
            lastReadEnd_ == token.rawBegin && !token.value && impliedView(token) &&
            !(fillKinds_[i - 1 - fillStart_] & kNextLinked)) {
            const std::uint32_t offset = i - fillStart_;
            fillKinds_[offset] = static_cast<std::uint8_t>(token.kind);
            fillPositions_[offset] = token.rawBegin;
            size_ = i + 1;
            tail_ = i;
            ++count_;
            lastRead_ = i;
            lastReadEnd_ = token.rawEnd;
            return Token(this, i);
        }
        return appendReadSlow(token);
    }
    // Records stored in place for a run of read tokens (the lexer's plain
    // runs): each token of the run starts where the one before it ends, the
    // first where the last token read ends, and its view is the one its kind
    // implies (see appendRead). Records [next, stop) of the chunk being
    // filled are free for it; next == stop when the run cannot go on in
    // place (the caller appends that token with appendRead, then asks for a
    // new run).
    struct ReadRun
    {
        std::uint8_t* kinds = nullptr;
        std::uint32_t* positions = nullptr;
        // Index of the chunk's first record; offsets into the chunk.
        std::uint32_t chunkStart = 0;
        std::uint32_t first = 0;
        std::uint32_t next = 0;
        std::uint32_t stop = 0;

        bool full() const { return next == stop; }
        // Stores a token of `kind` whose text starts at `rawBegin`.
        void put(Symbol kind, std::uint32_t rawBegin)
        {
            kinds[next] = static_cast<std::uint8_t>(kind);
            positions[next] = rawBegin;
            ++next;
        }
    };
    // A run after the tail; `rawBegin` is where its first token starts.
    ReadRun beginReadRun(std::uint32_t rawBegin)
    {
        ReadRun run;
        const std::uint32_t i = size_;
        if (i > fillStart_ && i < fillEnd_ && tail_ == i - 1 && lastRead_ == i - 1 &&
            lastReadEnd_ == rawBegin && !(fillKinds_[i - 1 - fillStart_] & kNextLinked)) {
            run.kinds = fillKinds_;
            run.positions = fillPositions_;
            run.chunkStart = fillStart_;
            run.first = run.next = i - fillStart_;
            run.stop = fillEnd_ - fillStart_;
        }
        return run;
    }
    // Takes the records of the run into the list; `rawEnd` is where the text
    // of its last token ends (unused when the run stored none).
    void endReadRun(const ReadRun& run, std::uint32_t rawEnd)
    {
        if (run.next == run.first)
            return;
        count_ += run.next - run.first;
        size_ = run.chunkStart + run.next;
        tail_ = lastRead_ = size_ - 1;
        lastReadEnd_ = rawEnd;
    }
    // Appends the records of `other`, a list of tokens read from the same
    // sources whose first token starts where the last one read here ends, as
    // appendRead would have stored them one by one; `other` is left empty.
    // False, and nothing done, when the two do not join so (or `other` holds
    // tokens made by program or linked out of storage order).
    bool appendReadList(TokenList& other);
    // Appends a token made by program (kind and owned text) at the tail.
    Token append(Symbol kind, std::string text);
    // Inserts a token made by program before `before` (at the tail when null).
    Token insertBefore(Token before, Symbol kind, std::string text);
    // Unlinks the token and returns the one after it.
    Token remove(Token token);
    // Frees every token.
    void clear();

    // Overwrites a token's kind and owned text; its view becomes empty, and
    // the file is written with the new text from then on.
    void replace(Token token, Symbol kind, std::string text);
    // Sets only the owned text (a program renaming an identifier).
    void setText(Token token, std::string text);

    // Record access by index.
    // Inline everywhere: the parser's cursor steps with these.
    [[gnu::always_inline]] Symbol kind(std::uint32_t i) const
    {
        return static_cast<Symbol>(kindByte(i) & kKindMask);
    }
    [[gnu::always_inline]] std::uint32_t next(std::uint32_t i) const
    {
        if (kindByte(i) & kNextLinked)
            return next_.find(i)->second;
        return i + 1 < size_ ? i + 1 : npos;
    }
    std::uint32_t prev(std::uint32_t i) const
    {
        if (kindByte(i) & kPrevLinked)
            return prev_.find(i)->second;
        return i ? i - 1 : npos;
    }
    // The first token from `i` on, following the links, that is neither a
    // comment nor whitespace; npos when none is left. Inline: the usual
    // cases, a token that is no trivia and one run of trivia before the next
    // record stored; the rest reads the kind bytes of each chunk directly.
    [[gnu::always_inline]] std::uint32_t skipTrivia(std::uint32_t i) const
    {
        if (i == npos)
            return npos;
        const unsigned c = chunkOf(i);
        const std::uint32_t offset = i - chunkStart(c);
        const std::uint8_t* kinds = kinds_[c].get();
        const std::uint8_t k = kinds[offset];
        if (!isTrivia(k & kKindMask))
            return i;
        if (!(k & kNextLinked) && i + 1 < size_ &&
            std::uint64_t(offset) + 1 < (std::uint64_t(1) << (kFirstChunkBits + c)) &&
            !isTrivia(kinds[offset + 1] & kKindMask))
            return i + 1;
        return skipTriviaFrom(i);
    }
    // Inline: a name or number read from a source with nothing on the side,
    // whose successor is stored in the same chunk (the parser asks for the
    // text of nearly every such token); the rest out of line.
    [[gnu::always_inline]] std::string_view text(std::uint32_t i) const
    {
        const unsigned c = chunkOf(i);
        const std::uint32_t offset = i - chunkStart(c);
        const std::uint8_t k = kinds_[c][offset];
        if ((k == Ident || k == Decimal || k == Hex) && i != lastRead_ &&
            std::uint64_t(offset) + 1 < (std::uint64_t(1) << (kFirstChunkBits + c))) {
            const std::uint32_t* positions = positions_[c].get();
            const std::uint32_t b = positions[offset];
            return {sources_->pointerAt(b), positions[offset + 1] - b};
        }
        return textOutOfLine(i);
    }
    StringView view(std::uint32_t i) const;
    // The token's text as the file holds it (or as it is to be written).
    void appendOutput(std::uint32_t i, std::string& out) const;
    // First view position of the token (npos when unplaced).
    std::uint32_t viewPosition(std::uint32_t i) const;
    // The same for `count` tokens far apart in the list: their records are
    // read first, all of them, so the processor waits for the memory of
    // many at once.
    void viewPositions(const std::uint32_t* indices, std::size_t count,
                       std::uint32_t* positions) const;

    // The whole list written out.
    std::string text() const;

    // Bytes held by the records and side tables (for memory checks).
    std::size_t memoryUsage() const;

private:
    static constexpr std::uint8_t kKindMask = 0x1F;
    static constexpr std::uint8_t kHasExtra = 0x20;
    static constexpr std::uint8_t kNextLinked = 0x40;
    static constexpr std::uint8_t kPrevLinked = 0x80;
    // Records live in chunks that double in size (4096 records first), so a
    // small file takes little memory and a big one few, large blocks.
    static constexpr unsigned kFirstChunkBits = 12;

    struct Extra
    {
        std::string text;
        std::uint32_t rawEnd = npos;
        std::uint32_t viewBegin = npos;
        std::uint32_t viewEnd = npos;
        bool hasText = false;
        bool hasRawEnd = false;
        bool hasView = false;
        // Made or changed by program: written from kind and text.
        bool generated = false;
    };

    Token handle(std::uint32_t i) const { return i == npos ? Token() : Token(this, i); }
    std::string_view textOutOfLine(std::uint32_t i) const;
    Token appendReadSlow(const ReadToken& token);
    std::uint32_t skipTriviaFrom(std::uint32_t i) const;
    // True when the token's view is the one its kind and raw range imply
    // (kind 0 and include paths always take the slow way).
    static bool impliedView(const ReadToken& t)
    {
        switch (t.kind) {
        case Undefined:
        case IncludePath:
            return false;
        case BlockComment:
        case LineComment:
            return t.viewBegin == npos;
        case Begin:
        case End:
        case Include:
            return t.viewBegin == t.rawBegin + 1 && t.viewEnd == t.rawEnd;
        case StringLiteral:
            return t.viewBegin == t.rawBegin + 1 && t.rawEnd >= t.viewBegin + 1 &&
                   t.viewEnd == t.rawEnd - 1;
        case EndInclude:
            return t.viewBegin == t.rawBegin && t.viewEnd == t.rawBegin;
        default:
            return t.viewBegin == t.rawBegin && t.viewEnd == t.rawEnd;
        }
    }
    static unsigned chunkOf(std::uint32_t i)
    {
        return static_cast<unsigned>(std::bit_width((i >> kFirstChunkBits) + 1u)) - 1;
    }
    static std::uint32_t chunkStart(unsigned chunk)
    {
        return ((1u << chunk) - 1) << kFirstChunkBits;
    }
    // Read for every step of the parser's cursor: always inline.
    [[gnu::always_inline]] std::uint8_t kindByte(std::uint32_t i) const
    {
        const unsigned c = chunkOf(i);
        return kinds_[c][i - chunkStart(c)];
    }
    std::uint8_t& kindByte(std::uint32_t i)
    {
        const unsigned c = chunkOf(i);
        return kinds_[c][i - chunkStart(c)];
    }
    std::uint32_t pos(std::uint32_t i) const
    {
        const unsigned c = chunkOf(i);
        return positions_[c][i - chunkStart(c)];
    }
    const Extra* extra(std::uint32_t i) const
    {
        return (kindByte(i) & kHasExtra) ? &extras_.find(i)->second : nullptr;
    }
    Extra& makeExtra(std::uint32_t i);
    std::uint32_t newSlot(std::uint8_t kind, std::uint32_t position, bool linkAfterTail);
    // Adds the next chunk of records (twice the last one's size).
    void addChunk();
    // Chunk `c` becomes the one that appendRead fills.
    void setFillChunk(unsigned c);
    void setNext(std::uint32_t i, std::uint32_t target);
    void setPrev(std::uint32_t i, std::uint32_t target);
    void linkAtTail(std::uint32_t i);
    std::uint32_t rawEnd(std::uint32_t i) const;
    // The view the kind and raw range imply when no side record says otherwise.
    void derivedView(std::uint32_t i, std::uint32_t& begin, std::uint32_t& end) const;

    const SourceSet* sources_;
    std::vector<LargeArray<std::uint32_t>> positions_;
    std::vector<LargeArray<std::uint8_t>> kinds_;
    std::uint32_t capacity_ = 0;
    // The chunk that holds the last record stored: [fillStart_, fillEnd_)
    // and its arrays (none while fillEnd_ is 0).
    std::uint32_t fillStart_ = 0;
    std::uint32_t fillEnd_ = 0;
    std::uint8_t* fillKinds_ = nullptr;
    std::uint32_t* fillPositions_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t head_ = npos;
    std::uint32_t tail_ = npos;
    std::uint32_t count_ = 0;
    // The last token read from a source and where its text ends (its end is
    // only known for sure once the next read token arrives).
    std::uint32_t lastRead_ = npos;
    std::uint32_t lastReadEnd_ = npos;
    std::unordered_map<std::uint32_t, Extra> extras_;
    // Values of strings with escapes, decoded on first use.
    mutable std::unordered_map<std::uint32_t, std::string> decoded_;
    // Reading texts is the one thing two readers of the list may do at once
    // (a tree read on two threads): the decoded strings are made under it.
    mutable std::mutex decodedMutex_;
    std::unordered_map<std::uint32_t, std::uint32_t> next_;
    std::unordered_map<std::uint32_t, std::uint32_t> prev_;
};

[[gnu::always_inline]] inline Symbol Token::kind() const
{
    return list_->kind(index_);
}
[[gnu::always_inline]] inline std::string_view Token::text() const
{
    return list_->text(index_);
}
inline StringView Token::view() const
{
    return list_->view(index_);
}
[[gnu::always_inline]] inline Token Token::next() const
{
    const std::uint32_t n = list_->next(index_);
    return n == TokenList::npos ? Token() : Token(list_, n);
}
inline Token Token::prev() const
{
    const std::uint32_t p = list_->prev(index_);
    return p == TokenList::npos ? Token() : Token(list_, p);
}

// Appends `text` quoted as an A2L string: the quotes and backslashes escaped,
// line feed, carriage return and tab as \n, \r and \t.
void appendQuoted(std::string_view text, std::string& out);

} // namespace A2L
