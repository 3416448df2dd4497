/*
 * Drives the reading and writing of keyword nodes from their KeywordInfo tables. Composite
 * supplies the steps for parameters and children; Block, Tagged and Struct combine them and differ
 * in the tokens they put around them. While reading, findChild() turns the next keyword into a
 * slot and the member there parses itself, until a word is no child of the class. Writing walks
 * the same tables, and both directions share the cursor's position.
 */
#include "ecu/a2l/KeywordInfo.h"

#include "ecu/a2l/Block.h"
#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/Struct.h"
#include "ecu/a2l/Tagged.h"
#include "ecu/a2l/TokenCursor.h"

#include <array>
#include <cstring>
#include <vector>

namespace A2L {
namespace {

// The child keywords of every keyword class by name: each distinct name
// once in an open hash table, and per class the slot each name has in it
// (kNone when none), so that finding a child costs one hash of the name and
// one comparison instead of a search through the class's sorted names.
class ChildIndex
{
public:
    // Slot numbers must stay below 255, or a real slot would read as no child.
    static constexpr std::uint8_t kNone = 0xFF;

    ChildIndex()
    {
        buckets_.fill(-1);
        rows_.fill(-1);
        // Two passes: names_.size() is the row width of slots_, so every distinct name has to be
        // known before the first slot is stored.
        const auto infos = keywordInfos();
        for (const KeywordInfo* info : infos)
            for (const kw::ChildEntry& c : info->children)
                if (find(c.name) < 0)
                    insert(c.name);
        slots_.assign(infos.size() * names_.size(), kNone);
        int row = 0;
        for (const KeywordInfo* info : infos) {
            // A description whose code is out of range or already has a row gets none; findChild()
            // then searches its sorted children instead.
            const int at = codeIndex(info->code);
            if (at < 0 || rows_[static_cast<std::size_t>(at)] >= 0)
                continue;
            rows_[static_cast<std::size_t>(at)] = static_cast<std::int16_t>(row);
            infos_.push_back(info);
            for (const kw::ChildEntry& c : info->children)
                slots_[static_cast<std::size_t>(row) * names_.size() +
                       static_cast<std::size_t>(find(c.name))] = c.slot;
            ++row;
        }
    }

    // The class's row; -1 for a description the table does not hold.
    int rowOf(const KeywordInfo& info) const
    {
        const int at = codeIndex(info.code);
        if (at < 0)
            return -1;
        const int row = rows_[static_cast<std::size_t>(at)];
        // The address is compared too, so that a second description with the same code does not
        // get the slots of the first.
        return row >= 0 && infos_[static_cast<std::size_t>(row)] == &info ? row : -1;
    }
    // The name's id; -1 when no class has such a child.
    int find(std::string_view name) const
    {
        // Probing ends only at an empty bucket, so the table must hold fewer than kBuckets
        // distinct names.
        for (std::size_t b = hash(name);; b = (b + 1) & (kBuckets - 1)) {
            const int id = buckets_[b];
            if (id < 0)
                return -1;
            const std::string_view known = names_[static_cast<std::size_t>(id)];
            if (known.size() == name.size() &&
                std::memcmp(known.data(), name.data(), name.size()) == 0)
                return id;
        }
    }
    std::uint8_t slot(int row, int id) const
    {
        return slots_[static_cast<std::size_t>(row) * names_.size() + static_cast<std::size_t>(id)];
    }

private:
    // Must be a power of two, since kBuckets - 1 serves as the mask when probing wraps round.
    static constexpr std::size_t kBuckets = 1024;

    // Type codes 0x3000 to 0x5FFF as an index.
    static int codeIndex(std::uint16_t code)
    {
        return code >= 0x3000 && code < 0x6000 ? code - 0x3000 : -1;
    }
    // The length and the first and last four bytes (every byte of a shorter
    // name): keyword names differ there, and the hash costs the same for
    // every name.
    static std::size_t hash(std::string_view name)
    {
        const std::size_t n = name.size();
        std::uint64_t h = n;
        // From four to seven letters head and tail overlap, so each byte still counts. Longer
        // names of equal length that differ only in the middle share a hash, and find() tells them
        // apart by the full comparison.
        if (n >= 4) {
            std::uint32_t head, tail;
            std::memcpy(&head, name.data(), 4);
            std::memcpy(&tail, name.data() + n - 4, 4);
            h = (h * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(head) << 32 | tail);
        } else {
            // "AB" goes from 2 (its length) to 0x0241 and then to 0x024142.
            for (const char c : name)
                h = (h << 8) | static_cast<unsigned char>(c);
        }
        h *= 0xD6E8FEB86659FD93ull;
        // The top ten bits of the product give a bucket from 0 to 1023; a larger kBuckets needs a
        // smaller shift.
        return static_cast<std::size_t>(h >> 54) & (kBuckets - 1);
    }
    void insert(std::string_view name)
    {
        std::size_t b = hash(name);
        while (buckets_[b] >= 0)
            b = (b + 1) & (kBuckets - 1);
        buckets_[b] = static_cast<std::int16_t>(names_.size());
        names_.push_back(name);
    }

    std::array<std::int16_t, kBuckets> buckets_;
    // Views, not copies: the names of the descriptions must live as long as the index. A name's
    // position here is its id.
    std::vector<std::string_view> names_;
    std::array<std::int16_t, 0x3000> rows_;
    std::vector<const KeywordInfo*> infos_;
    std::vector<std::uint8_t> slots_;
};

const ChildIndex& childIndex()
{
    // A local static is initialised once even if two reading threads arrive here together.
    static const ChildIndex index;
    return index;
}

} // namespace

int KeywordInfo::findChild(std::string_view name) const
{
    if (children.empty())
        return -1;
    const ChildIndex& index = childIndex();
    if (const int row = index.rowOf(*this); row >= 0) {
        const int id = index.find(name);
        if (id < 0)
            return -1;
        const std::uint8_t s = index.slot(row, id);
        return s == ChildIndex::kNone ? -1 : s;
    }
    // Needs children sorted by name in the order of StringView::compare().
    std::size_t lo = 0, hi = children.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const int c = StringView::compare(children[mid].name, name);
        if (c == 0)
            return children[mid].slot;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

Object* Composite::child(int index) const
{
    const KeywordInfo& k = info();
    const auto i = static_cast<std::size_t>(static_cast<unsigned>(index));
    if (i < k.params.size())
        return k.params[i].get(this);
    // Slots are counted from 0x80000000: index 0x80000002, negative as an int, gives s == 2, the
    // third slot.
    const auto s = static_cast<std::size_t>(static_cast<unsigned>(index) - 0x80000000u);
    if (static_cast<unsigned>(index) >= 0x80000000u && s < k.slots.size())
        return k.slots[s].get(this);
    return nullptr;
}

Object* Composite::slot(std::string_view name) const
{
    const KeywordInfo& k = info();
    const int s = k.findChild(name);
    return s < 0 ? nullptr : k.slots[static_cast<std::size_t>(s)].get(this);
}

bool Composite::runGoesOn(TokenCursor& cursor, kw::Run run) const
{
    switch (run) {
    case kw::Run::Identifiers:
        return cursor.atIdentifier();
    case kw::Run::Numbers:
        return cursor.atNumber();
    case kw::Run::Strings:
        return cursor.atString();
    case kw::Run::Values:
        // Identifiers up to the first child keyword of the class.
        return cursor.atIdentifier() && info().findChild(cursor.current().text()) < 0;
    case kw::Run::Single:
        break;
    }
    return false;
}

void Composite::readParameters(TokenCursor& cursor)
{
    for (const kw::Member& p : info().params) {
        Object* member = p.get(this);
        if (p.run == kw::Run::Single) {
            member->parse(cursor);
            continue;
        }
        // static_cast does no check at run time, so a table entry with a run other than Single
        // must name a GenericList.
        auto* run = static_cast<GenericList*>(member);
        while (runGoesOn(cursor, p.run)) {
            const Token before = cursor.current();
            run->createChild()->parse(cursor);
            // An element that took no token would be created again without end, as runGoesOn()
            // would see the same token.
            if (cursor.current() == before)
                break;
        }
    }
}

void Composite::readChildren(TokenCursor& cursor)
{
    const KeywordInfo& k = info();
    if (k.slots.empty())
        return;
    for (;;) {
        const int s = k.findChild(cursor.peekKeyword());
        if (s < 0)
            return;
        const Token before = cursor.current();
        // Tested before the child is parsed, so children from the second thread are not read
        // twice. When join() declines, the child at this token is parsed here as usual.
        if (cursor.ahead && before.index() == cursor.ahead->at && cursor.ahead->join(*this, cursor))
            continue;
        k.slots[static_cast<std::size_t>(s)].get(this)->parse(cursor);
        // A child that reads nothing (a keyword outside "/begin" written after
        // one) would be met again and again.
        if (cursor.current() == before)
            return;
    }
}

void Composite::repairConversion()
{
    if (!(info().flags & kw::RepairConversion))
        return;
    for (const kw::Member& p : info().params) {
        if (std::string_view(p.name) != "Conversion")
            continue;
        // Runs before the parameters are written because Identifier::write() throws on an empty
        // new value. An identifier that was read without a token gets the value here too, but
        // still writes nothing.
        auto* conversion = static_cast<Identifier*>(p.get(this));
        if (conversion->empty())
            conversion->assign("NO_COMPU_METHOD");
        return;
    }
}

void Composite::writeParameters(TokenCursor& cursor)
{
    cursor.separatorMode = info().firstSeparator;
    for (const kw::Member& p : info().params)
        p.get(this)->write(cursor);
}

void Composite::writeChildren(TokenCursor& cursor)
{
    const KeywordInfo& k = info();
    // A write order replaces the slot order entirely: a slot it does not name is not written, and
    // a name that is no child is passed over.
    if (!k.writeOrder.empty()) {
        for (const char* name : k.writeOrder) {
            const int s = k.findChild(name);
            if (s >= 0)
                k.slots[static_cast<std::size_t>(s)].get(this)->write(cursor);
        }
        return;
    }
    for (const kw::Member& s : k.slots)
        s.get(this)->write(cursor);
}

void Block::parse(TokenCursor& cursor)
{
    markRead();
    attach(cursor.expectBegin(keyword()));
    readParameters(cursor);
    readChildren(cursor);
    readEnd(cursor);
}

void Block::readEnd(TokenCursor& cursor)
{
    cursor.skipTrivia();
    // At the end of the input end_ stays unset and nothing more is expected, unless the class has
    // EndAtInputEnd; then the missing "/end" still goes through expect().
    if (!cursor.current() && !(info().flags & kw::EndAtInputEnd))
        return;
    if (const Token end = cursor.expect(End))
        end_ = end.index();
    cursor.expectKeyword(keyword());
}

void Block::write(TokenCursor& cursor)
{
    // Asked before beginBlock() receives the node, so that writeEnd() goes by the state before
    // this write.
    const bool made = !fromText();
    repairConversion();
    cursor.beginBlock(*this, keyword());
    writeParameters(cursor);
    writeChildren(cursor);
    writeEnd(cursor, made);
}

void Block::writeEnd(TokenCursor& cursor, bool made)
{
    if (made) {
        if (const Token end = cursor.endBlock(keyword()))
            end_ = end.index();
        return;
    }
    // A block read from the text passes its own "/end", wherever the
    // cursor stands; one that ended without it writes none.
    cursor.unindent();
    // Jumping to the stored "/end" leaves whatever lies between untouched, such as the VERSION of
    // a HEADER, which has no member for it.
    if (end_ != kNoToken) {
        cursor.setCurrent(cursor.tokenAt(end_).next());
        cursor.skipTrivia();
        // The name is passed only if it is this block's keyword; another identifier stays ahead of
        // the cursor.
        if (cursor.currentKind() == Ident && cursor.current().text() == keyword())
            cursor.advance();
    }
    cursor.separatorMode = 0;
}

Token Block::endToken() const
{
    const Document* d = ownerDocument();
    // Built from the index on each call; a null token when there is no document or no "/end" was
    // recorded.
    return d && end_ != kNoToken ? Token(&d->tokens(), end_) : Token();
}

void Tagged::parse(TokenCursor& cursor)
{
    markRead();
    attach(cursor.expectKeyword(keyword()));
    readParameters(cursor);
}

void Tagged::write(TokenCursor& cursor)
{
    cursor.beginKeyword(*this, keyword());
    writeParameters(cursor);
    cursor.endKeyword();
    cursor.separatorMode = 0;
}

void Struct::parse(TokenCursor& cursor)
{
    // A Struct has no keyword of its own, so it attaches no token and only its parameters do the
    // reading.
    markRead();
    readParameters(cursor);
}

void Struct::write(TokenCursor& cursor)
{
    writeParameters(cursor);
    cursor.separatorMode = 0;
}

void skipItem(TokenCursor& cursor)
{
    cursor.skipTrivia();
    if (cursor.currentKind() != Begin) {
        cursor.advance();
        return;
    }
    // For "/begin A /begin B /end B /end A" depth runs 1, 2, 1, 0. The inner name B is passed as
    // an ordinary token, the last A by accept(). An unclosed block ends with the input.
    int depth = 0;
    while (Token t = cursor.current()) {
        const Symbol kind = t.kind();
        cursor.advance();
        if (kind == Begin) {
            ++depth;
        } else if (kind == End && --depth == 0) {
            // The name after "/end" belongs to the block too.
            cursor.accept(Ident);
            return;
        }
    }
}

} // namespace A2L
