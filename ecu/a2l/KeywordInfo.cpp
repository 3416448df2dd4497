#include "ecu/a2l/KeywordInfo.h"

#include "ecu/a2l/Block.h"
#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/Struct.h"
#include "ecu/a2l/Tagged.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {

int KeywordInfo::findChild(std::string_view name) const
{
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
        auto* run = static_cast<GenericList*>(member);
        while (runGoesOn(cursor, p.run)) {
            const Token before = cursor.current();
            run->createChild()->parse(cursor);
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
    if (!cursor.current() && !(info().flags & kw::EndAtInputEnd))
        return;
    if (const Token end = cursor.expect(End))
        end_ = end.index();
    cursor.expectKeyword(keyword());
}

void Block::write(TokenCursor& cursor)
{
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
    if (end_ != kNoToken) {
        cursor.setCurrent(cursor.tokenAt(end_).next());
        cursor.skipTrivia();
        if (cursor.currentKind() == Ident && cursor.current().text() == keyword())
            cursor.advance();
    }
    cursor.separatorMode = 0;
}

Token Block::endToken() const
{
    const Document* d = ownerDocument();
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
