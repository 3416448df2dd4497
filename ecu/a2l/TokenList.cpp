/*
 * Stores tokens as numbered records in chunks that are appended to and not moved, so an index
 * stays good while the list around it changes. Storage order and list order are two things: a new
 * record goes at the end of storage, and flagged links in next_ and prev_ put it in its place. The
 * text of a read token ends where its storage successor begins, so positions must survive removal
 * and replacement. Bits in the kind byte announce entries in the side tables, and both have to be
 * set together. Reading text consults the side tables first, then the source bytes.
 */
#include "ecu/a2l/TokenList.h"

#include "ecu/a2l/ByteScan.h"
#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/SourceSet.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace A2L {

// Flag and entry are made together because extra() dereferences the lookup unchecked. A second
// call for the same record returns the entry already there, so a view and a text can be added in
// separate steps.
TokenList::Extra& TokenList::makeExtra(std::uint32_t i)
{
    kindByte(i) |= kHasExtra;
    return extras_[i];
}

// Takes the next storage index without linking it into the list; the caller does that.
// `linkAfterTail` says that the record is about to be linked behind tail_, which makes the pin
// below unnecessary when the tail is also the record stored last.
std::uint32_t TokenList::newSlot(std::uint8_t kind, std::uint32_t position, bool linkAfterTail)
{
    const std::uint32_t i = size_;
    // The record stored last linked to "none" by default; once another record
    // follows it in storage that default would change, so pin it unless the
    // new record is about to become its successor anyway.
    if (i > 0 && !(linkAfterTail && tail_ == i - 1) && !(kindByte(i - 1) & kNextLinked)) {
        kindByte(i - 1) |= kNextLinked;
        next_[i - 1] = npos;
    }
    // Capacity is capped at npos, so index npos, which means "no token", is never handed out.
    if (i == capacity_) {
        if (i == npos)
            throw std::length_error("A2L token list full");
        addChunk();
    }
    // Raised before the caller links the record: setNext derives the default successor from size_,
    // and the newest record must have npos there.
    ++size_;
    const unsigned c = chunkOf(i);
    const std::uint32_t offset = i - chunkStart(c);
    kinds_[c][offset] = kind;
    positions_[c][offset] = position;
    setFillChunk(c);
    return i;
}

// The size follows from the number of chunks before the push: 4096 records, then 8192, then 16384.
// Chunk 1 thus covers indices 4096 to 12287, and index 5000 is its offset 904.
void TokenList::addChunk()
{
    // Records are written before they are read: no zero fill.
    const std::size_t size = std::size_t(1) << (kFirstChunkBits + positions_.size());
    positions_.push_back(allocateLarge<std::uint32_t>(size));
    kinds_.push_back(allocateLarge<std::uint8_t>(size));
    capacity_ = static_cast<std::uint32_t>(std::min<std::size_t>(capacity_ + size, npos));
}

// The end is summed in 64 bits because chunk 20 starts at 4294963200 and its nominal 2^32 records
// would overflow 32 bits; the cap leaves it 4095 usable ones.
void TokenList::setFillChunk(unsigned c)
{
    fillStart_ = chunkStart(c);
    fillEnd_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        std::uint64_t(fillStart_) + (std::uint64_t(1) << (kFirstChunkBits + c)), capacity_));
    fillKinds_ = kinds_[c].get();
    fillPositions_ = positions_[c].get();
}

// A link equal to the storage default costs no map entry. Once flagged, a record stays flagged and
// its entry is updated even if the target is the default again, since next() trusts the flag and
// reads the map unchecked.
void TokenList::setNext(std::uint32_t i, std::uint32_t target)
{
    const bool linked = kindByte(i) & kNextLinked;
    const std::uint32_t byDefault = i + 1 < size_ ? i + 1 : npos;
    if (!linked && target == byDefault)
        return;
    kindByte(i) |= kNextLinked;
    next_[i] = target;
}

void TokenList::setPrev(std::uint32_t i, std::uint32_t target)
{
    const bool linked = kindByte(i) & kPrevLinked;
    const std::uint32_t byDefault = i ? i - 1 : npos;
    if (!linked && target == byDefault)
        return;
    kindByte(i) |= kPrevLinked;
    prev_[i] = target;
}

// Expects a record just made by newSlot. If record 2 of 0, 1, 2 was removed, the tail is 1 and a
// new record 3 gets prev 1 while 1 gets next 3, both through the maps.
void TokenList::linkAtTail(std::uint32_t i)
{
    // The usual case while reading: the new record follows the tail in
    // storage, and the default links already say so.
    if (tail_ != npos && tail_ + 1 == i && !(kindByte(tail_) & kNextLinked)) {
        tail_ = i;
        ++count_;
        return;
    }
    setNext(i, npos);
    setPrev(i, tail_);
    if (tail_ == npos)
        head_ = i;
    else
        setNext(tail_, i);
    tail_ = i;
    ++count_;
}

// Handles what the inline path refuses, such as the first record of a chunk, a token with a value
// or a break in the text. Side entries are made just where the default rules would give a wrong
// answer.
Token TokenList::appendReadSlow(const ReadToken& token)
{
    const std::uint32_t i = newSlot(static_cast<std::uint8_t>(token.kind), token.rawBegin, true);
    linkAtTail(i);
    // The previous read token's text ends where this one starts, unless the
    // text was interrupted (an include) or this is not its storage successor.
    if (lastRead_ != npos && (lastRead_ + 1 != i || lastReadEnd_ != token.rawBegin)) {
        // Example: token 0 ends at 10, record 1 was made by program, and record 2 is read from 10.
        // The end of token 0 would be looked up as the position of record 1, which is npos, so 10
        // is kept with token 0.
        Extra& e = makeExtra(lastRead_);
        e.rawEnd = lastReadEnd_;
        e.hasRawEnd = true;
    }
    // Must precede the view checks: derivedView and view ask rawEnd(i), which finds the end of the
    // newest token through these two fields.
    lastRead_ = i;
    lastReadEnd_ = token.rawEnd;

    // The view the kind and raw range imply (as derivedView, without lookups).
    std::uint32_t viewBegin = token.rawBegin, viewEnd = token.rawEnd;
    switch (token.kind) {
    case BlockComment:
    case LineComment:
        viewBegin = viewEnd = npos;
        break;
    case Begin:
    case End:
    case Include:
        ++viewBegin;
        break;
    // The quotes are left out: a string at 100 to 105 has the view 101 to 104. A lone quote at 100
    // to 101 gives the empty view 101 to 101 instead of an end before its begin.
    case StringLiteral:
        ++viewBegin;
        viewEnd = viewEnd > viewBegin ? viewEnd - 1 : viewBegin;
        break;
    case EndInclude:
        viewEnd = viewBegin;
        break;
    case Undefined:
        derivedView(i, viewBegin, viewEnd);
        break;
    default:
        break;
    }
    if (viewBegin != token.viewBegin || viewEnd != token.viewEnd) {
        Extra& e = makeExtra(i);
        e.viewBegin = token.viewBegin;
        e.viewEnd = token.viewEnd;
        e.hasView = true;
    }
    // Compared after the view has been settled, because view(i) must already see a view stored
    // just above.
    if (token.value && (token.forceValue || *token.value != view(i).sv())) {
        Extra& e = makeExtra(i);
        e.text = *token.value;
        e.hasText = true;
    }
    return Token(this, i);
}

// Position npos marks a record without source text. lastRead_ stays as it is, so the next token
// read notices the gap and saves the end of the earlier one.
Token TokenList::append(Symbol kind, std::string text)
{
    const std::uint32_t i = newSlot(static_cast<std::uint8_t>(kind), npos, true);
    linkAtTail(i);
    Extra& e = makeExtra(i);
    e.text = std::move(text);
    e.hasText = true;
    e.generated = true;
    return Token(this, i);
}

// Existing handles stay valid, as no record moves. Inserting before 1 in 0, 1, 2 stores record 3
// and links 0, 3, 1, 2; record 2 is pinned to npos by newSlot, or it would run on into 3.
Token TokenList::insertBefore(Token before, Symbol kind, std::string text)
{
    if (!before)
        return append(kind, std::move(text));
    const std::uint32_t t = before.index();
    const std::uint32_t p = prev(t);
    const std::uint32_t i = newSlot(static_cast<std::uint8_t>(kind), npos, false);
    setNext(i, t);
    setPrev(i, p);
    setPrev(t, i);
    if (p == npos)
        head_ = i;
    else
        setNext(p, i);
    ++count_;
    Extra& e = makeExtra(i);
    e.text = std::move(text);
    e.hasText = true;
    e.generated = true;
    return Token(this, i);
}

// The record stays in storage with its position, which the token stored before it still needs as
// the end of its text. Hence count_ drops but size_ does not.
Token TokenList::remove(Token token)
{
    const std::uint32_t t = token.index();
    const std::uint32_t n = next(t);
    const std::uint32_t p = prev(t);
    if (p == npos)
        head_ = n;
    else
        setNext(p, n);
    if (n == npos)
        tail_ = p;
    else
        setPrev(n, p);
    --count_;
    return handle(n);
}

bool TokenList::appendReadList(TokenList& other)
{
    // All checks come before the first change, so a refusal leaves both lists as they were. Side
    // links and decoded strings are refused because their indices would need shifting.
    if (other.size_ == 0 || other.sources_ != sources_ || other.count_ != other.size_ ||
        other.head_ != 0 || other.tail_ != other.size_ - 1 || other.lastRead_ != other.tail_ ||
        !other.next_.empty() || !other.prev_.empty() || !other.decoded_.empty())
        return false;
    // As the texts meet exactly, the old last token finds its end in the first copied position and
    // needs no side entry.
    if (size_ == 0 || tail_ != size_ - 1 || lastRead_ != tail_ || (kindByte(tail_) & kNextLinked) ||
        lastReadEnd_ != other.pos(0) || std::uint64_t(size_) + other.size_ >= npos)
        return false;
    for (const auto& [index, extra] : other.extras_)
        if (extra.generated)
            return false;
    const std::uint32_t offset = size_;
    std::uint32_t i = 0;
    while (i < other.size_) {
        // Each pass stops at the nearer chunk border. With 4000 records here, capacity 4096 and
        // 5000 in `other`, the passes copy 96, 4000 and 904.
        if (size_ == capacity_)
            addChunk();
        // As many records as both chunks hold from here.
        const unsigned to = chunkOf(size_);
        const std::uint32_t toOffset = size_ - chunkStart(to);
        const unsigned from = chunkOf(i);
        const std::uint32_t fromOffset = i - chunkStart(from);
        const std::uint64_t room = std::min<std::uint64_t>(
            (std::uint64_t(1) << (kFirstChunkBits + to)) - toOffset, capacity_ - size_);
        const std::uint64_t left = (std::uint64_t(1) << (kFirstChunkBits + from)) - fromOffset;
        const auto n = static_cast<std::uint32_t>(
            std::min<std::uint64_t>({room, left, std::uint64_t(other.size_ - i)}));
        std::memcpy(kinds_[to].get() + toOffset, other.kinds_[from].get() + fromOffset, n);
        std::memcpy(positions_[to].get() + toOffset, other.positions_[from].get() + fromOffset,
                    std::size_t(n) * sizeof(std::uint32_t));
        size_ += n;
        i += n;
    }
    // The copied kind bytes already carry the extra flag, so each entry has to reappear under its
    // shifted index.
    for (auto& [index, extra] : other.extras_)
        extras_.emplace(index + offset, std::move(extra));
    count_ += other.count_;
    tail_ = size_ - 1;
    lastRead_ = other.lastRead_ + offset;
    lastReadEnd_ = other.lastReadEnd_;
    // The fill pointers were left behind by the loop; appendRead and beginReadRun rely on them
    // matching size_.
    setFillChunk(chunkOf(tail_));
    other.clear();
    return true;
}

// With the fill range empty, the next append takes the slow way and allocates a first chunk. Every
// handle, and every text view into extras_ or decoded_, ends here.
void TokenList::clear()
{
    positions_.clear();
    kinds_.clear();
    positions_.shrink_to_fit();
    kinds_.shrink_to_fit();
    size_ = 0;
    capacity_ = 0;
    fillStart_ = fillEnd_ = 0;
    fillKinds_ = nullptr;
    fillPositions_ = nullptr;
    head_ = tail_ = npos;
    count_ = 0;
    lastRead_ = lastReadEnd_ = npos;
    extras_.clear();
    decoded_.clear();
    next_.clear();
    prev_.clear();
}

// The position is left alone because the preceding token may take its end from it. Text views
// obtained earlier from this token's owned text become invalid.
void TokenList::replace(Token token, Symbol kind, std::string text)
{
    const std::uint32_t i = token.index();
    Extra& e = makeExtra(i);
    // Keeps the three flag bits; losing a link flag would silently restore the storage order
    // around this token.
    kindByte(i) = static_cast<std::uint8_t>((kindByte(i) & ~kKindMask) | kind);
    e.text = std::move(text);
    e.hasText = true;
    e.viewBegin = e.viewEnd = npos;
    e.hasView = true;
    e.generated = true;
}

// Unlike replace, this leaves the view on the old source bytes, so view and text may differ
// afterwards. On a begin, end or include token the new text is not what gets written, as
// appendOutput uses fixed words for them.
void TokenList::setText(Token token, std::string text)
{
    Extra& e = makeExtra(token.index());
    e.text = std::move(text);
    e.hasText = true;
    e.generated = true;
}

// Meant for tokens read from a source. It looks at the storage successor, not the linked one, so
// removing or inserting neighbours does not change the result.
std::uint32_t TokenList::rawEnd(std::uint32_t i) const
{
    if (const Extra* e = extra(i); e && e->hasRawEnd)
        return e->rawEnd;
    if (i == lastRead_)
        return lastReadEnd_;
    return pos(i + 1);
}

void TokenList::derivedView(std::uint32_t i, std::uint32_t& begin, std::uint32_t& end) const
{
    const std::uint32_t b = pos(i);
    const std::uint32_t e = rawEnd(i);
    begin = b;
    end = e;
    switch (kind(i)) {
    case BlockComment:
    case LineComment:
        begin = end = npos;
        break;
    case Begin:
    case End:
    case Include:
        begin = b + 1;
        break;
    // An undefined token at 50 to 54 that starts with a slash gets the view 51 to 54. The
    // emptiness test keeps an empty token from reading a byte that is not its own.
    case Undefined:
        if (b != e && *sources_->pointerAt(b) == '/')
            begin = b + 1;
        break;
    case StringLiteral:
        begin = b + 1;
        end = e > begin ? e - 1 : begin;
        break;
    case EndInclude:
        end = b;
        break;
    default:
        break;
    }
}

StringView TokenList::view(std::uint32_t i) const
{
    std::uint32_t begin, end;
    const Extra* e = extra(i);
    // Asked before the position, since a replaced token still has a position although its view is
    // empty.
    if (e && e->hasView) {
        begin = e->viewBegin;
        end = e->viewEnd;
    } else if (pos(i) == npos) {
        return StringView();
    } else {
        derivedView(i, begin, end);
    }
    if (begin == npos)
        return StringView();
    const char* first = sources_->pointerAt(begin);
    return StringView(first, first + (end - begin));
}

std::uint32_t TokenList::viewPosition(std::uint32_t i) const
{
    const Extra* e = extra(i);
    if (e && e->hasView)
        return e->viewBegin;
    if (pos(i) == npos)
        return npos;
    std::uint32_t begin, end;
    derivedView(i, begin, end);
    return begin;
}

void TokenList::viewPositions(const std::uint32_t* indices, std::size_t count,
                              std::uint32_t* positions) const
{
    // Reads that do not depend on each other, summed so they are made.
    std::uint32_t touched = 0;
    for (std::size_t k = 0; k < count; ++k)
        if (indices[k] < size_)
            touched += kindByte(indices[k]) + pos(indices[k]);
    // The empty instruction takes the sum as input, so the compiler cannot drop the loop above as
    // unused.
    asm volatile("" : : "r"(touched));
    for (std::size_t k = 0; k < count; ++k)
        positions[k] = indices[k] < size_ ? viewPosition(indices[k]) : npos;
}

std::uint32_t TokenList::skipTriviaFrom(std::uint32_t i) const
{
    // Records stored in a row link to each other unless flagged: read the
    // kind bytes of a chunk until a flagged record or the chunk's end.
    while (i != npos) {
        const unsigned c = chunkOf(i);
        const std::uint32_t start = chunkStart(c);
        const std::uint64_t chunkEnd = start + (std::uint64_t(1) << (kFirstChunkBits + c));
        const std::uint32_t stop = chunkEnd < size_ ? static_cast<std::uint32_t>(chunkEnd) : size_;
        const std::uint8_t* kinds = kinds_[c].get();
        for (;;) {
            const std::uint8_t k = kinds[i - start];
            if (!isTrivia(k & kKindMask))
                return i;
            // A flagged link may lead to another chunk or to npos, so the outer loop works out the
            // chunk anew or ends.
            if (k & kNextLinked) {
                i = next_.find(i)->second;
                break;
            }
            // Stepping from 4095 to 4096 leaves chunk 0 and starts over in chunk 1; reaching size_
            // means that the last record stored was trivia with no successor.
            if (++i == stop) {
                if (i == size_)
                    return npos;
                break;
            }
        }
    }
    return npos;
}

std::string_view TokenList::textOutOfLine(std::uint32_t i) const
{
    // The usual case: a token read from a source with nothing on the side.
    // Its text runs from its position to the next read token's (a name or
    // number all of it, a string between its quotes).
    // One chunk look-up for the record and, within the chunk, its successor.
    const unsigned c = chunkOf(i);
    const std::uint32_t offset = i - chunkStart(c);
    const std::uint8_t k = kinds_[c][offset];
    std::string_view raw;
    if (!(k & kHasExtra) && static_cast<Symbol>(k & kKindMask) != Undefined) {
        const auto kind = static_cast<Symbol>(k & kKindMask);
        const std::uint32_t* positions = positions_[c].get();
        const std::uint32_t b = positions[offset];
        const std::uint32_t e =
            i == lastRead_ ? lastReadEnd_
            : std::uint64_t(offset) + 1 < (std::uint64_t(1) << (kFirstChunkBits + c))
                ? positions[offset + 1]
                : pos(i + 1);
        if (kind == Ident || kind == Decimal || kind == Hex)
            return {sources_->pointerAt(b), e - b};
        if (kind != StringLiteral)
            return view(i).sv();
        // A string at 10 to 14 yields the two bytes from 11. The length test keeps a text shorter
        // than two quotes from wrapping below zero.
        raw = std::string_view(sources_->pointerAt(b) + 1, e - b >= 2 ? e - b - 2 : 0);
    } else {
        // An owned text is the finished value and is not decoded again. An entry that holds just
        // an end or a view falls through to the source bytes.
        if (const Extra* e = extra(i); e && e->hasText)
            return e->text;
        raw = view(i).sv();
        if (kind(i) != StringLiteral)
            return raw;
    }
    // Plain strings are returned straight from the source, without the lock or a copy.
    if (!byteScan::hasBackslashOrHigh(raw.data(), raw.data() + raw.size()))
        return raw;
    // Covers both lookup and insertion, as another reader may be adding an entry. The result
    // outlives the lock because map elements do not move when the table grows, and entries go away
    // only in clear().
    const std::lock_guard<std::mutex> lock(decodedMutex_);
    auto it = decoded_.find(i);
    if (it == decoded_.end()) {
        std::string value;
        decodeStringText(raw, true, value);
        it = decoded_.emplace(i, std::move(value)).first;
    }
    return it->second;
}

void TokenList::appendOutput(std::uint32_t i, std::string& out) const
{
    const Extra* e = extra(i);
    // Tests `generated`, not `hasText`: a read token with a kept value, such as an include path,
    // is still written from its source bytes.
    if (!e || !e->generated) {
        const std::uint32_t b = pos(i);
        if (b == npos)
            return;
        const char* first = sources_->pointerAt(b);
        out.append(first, rawEnd(i) - b);
        return;
    }
    switch (kind(i)) {
    case StringLiteral:
        appendQuoted(e->text, out);
        break;
    case Begin:
        out += "/begin";
        break;
    case End:
        out += "/end";
        break;
    case Include:
        out += "/include";
        break;
    default:
        out += text(i);
        break;
    }
}

// Follows the links, so removed tokens drop out and inserted ones appear in their place.
std::string TokenList::text() const
{
    std::string out;
    for (std::uint32_t i = head_; i != npos; i = next(i))
        appendOutput(i, out);
    return out;
}

// An estimate: 1000 records without side entries count as 5000 bytes. Removed records are
// included; decoded strings and the unused part of a chunk are not.
std::size_t TokenList::memoryUsage() const
{
    std::size_t bytes = std::size_t(size_) * (sizeof(std::uint32_t) + 1);
    bytes += extras_.size() * (sizeof(Extra) + 32);
    for (const auto& [index, e] : extras_)
        bytes += e.text.capacity() > 15 ? e.text.capacity() : 0;
    bytes += (next_.size() + prev_.size()) * 32;
    return bytes;
}

// One pass, so the backslashes it adds are not escaped again: a"b becomes "a\"b". Other bytes pass
// unchanged. `text` must not point into `out`, whose buffer may move as it grows.
void appendQuoted(std::string_view text, std::string& out)
{
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
            break;
        }
    }
    out += '"';
}

} // namespace A2L
