#include "ecu/a2l/AmlClass.h"

#include "ecu/a2l/AmlInstance.h"
#include "ecu/a2l/Enum.h"
#include "ecu/a2l/TokenCursor.h"

#include <algorithm>

namespace A2L {
namespace {

// Counts one level of instance nesting on the cursor.
class AmlDepthScope
{
public:
    explicit AmlDepthScope(TokenCursor& cursor) : cursor_(cursor) { ++cursor_.depth; }
    ~AmlDepthScope() { --cursor_.depth; }
    AmlDepthScope(const AmlDepthScope&) = delete;
    AmlDepthScope& operator=(const AmlDepthScope&) = delete;
    bool tooDeep() const { return cursor_.depth > TokenCursor::kMaxDepth; }

private:
    TokenCursor& cursor_;
};

template <class T>
bool readAmlNumber(AmlInstance& instance, TokenCursor& cursor)
{
    auto holder = std::make_unique<Dynamic::TImpl<T>>(&instance);
    holder->value.parse(cursor);
    instance.attachIndex(holder->value.tokenIndex());
    instance.setValue(std::move(holder));
    return true;
}

// A block member, or a list of block members: written with "/begin".
bool amlIsBlockLike(const AmlClass* c)
{
    if (c->classKind == AmlClass::BlockKind)
        return true;
    return c->classKind == AmlClass::ListKind && c->member() &&
           c->member()->classKind == AmlClass::BlockKind;
}

} // namespace

AmlClass::AmlClass(AmlClass* parentClass, int classKind)
    : Node(parentClass, kKind), classKind(classKind), tag(this), name(this),
      parentClass(parentClass)
{}

const char* AmlClass::classKindName(int classKind)
{
    static const char* const names[] = {"root",        "block", "struct", "taggedstruct",
                                        "taggedunion", "enum",  "value",  "char[]",
                                        "tag",         "list",  "array"};
    if (classKind < 0 || classKind > ArrayKind)
        return "undefined";
    return names[classKind];
}

Object* AmlClass::child(int index) const
{
    const auto i = static_cast<unsigned>(index);
    if (i == 0)
        return const_cast<String*>(&tag);
    if (i == 1)
        return const_cast<Identifier*>(&name);
    return i - 2 < children.size() ? children[i - 2].get() : nullptr;
}

void AmlClass::parse(TokenCursor&)
{
    throw InternalError("Not implemented");
}

bool AmlClass::parse(AmlInstance&, TokenCursor&)
{
    return false;
}

bool AmlClass::parseMember(AmlClass* member, AmlInstance& instance, TokenCursor& cursor)
{
    AmlDepthScope scope(cursor);
    if (scope.tooDeep()) {
        cursor.lastCode = 1000;
        cursor.reportText(1000, "A2ML nesting deeper than " +
                                    std::to_string(TokenCursor::kMaxDepth) + " levels");
        return false;
    }
    AmlInstance& child = instance.addChild(member);
    if (member->parse(child, cursor))
        return true;
    instance.removeChild(child);
    return false;
}

bool AmlClass::parseReferenced(AmlInstance& instance, TokenCursor& cursor)
{
    AmlDepthScope scope(cursor);
    if (scope.tooDeep()) {
        cursor.lastCode = 1000;
        cursor.reportText(1000, "A2ML nesting deeper than " +
                                    std::to_string(TokenCursor::kMaxDepth) + " levels");
        return false;
    }
    return referenced->parse(instance, cursor);
}

void AmlClass::write(TokenCursor& cursor)
{
    // A class read from the file keeps its text; its children are written
    // in place, so new ones land after them.
    const bool fromFile = hasToken();
    auto keyword = [&](const char* text, int next) {
        if (!fromFile)
            cursor.insertToken(Ident, text, next);
    };
    auto punct = [&](Symbol kind, const char* text, int next) {
        if (!fromFile)
            cursor.insertToken(kind, text, next);
    };
    switch (classKind) {
    case RootKind:
        for (const auto& c : children) {
            c->write(cursor);
            punct(Semicolon, ";", 0);
        }
        return;
    case BlockKind:
        keyword("block", 1);
        tag.write(cursor);
        if (member())
            member()->write(cursor);
        return;
    case TagKind:
        tag.write(cursor);
        if (member())
            member()->write(cursor);
        return;
    case ListKind:
        punct(LeftParen, "(", 1);
        if (member())
            member()->write(cursor);
        punct(RightParen, ")", 1);
        punct(Star, "*", 1);
        return;
    case ArrayKind:
        if (member())
            member()->write(cursor);
        punct(LeftBracket, "[", 1);
        static_cast<AmlArray*>(this)->dimension.write(cursor);
        punct(RightBracket, "]", 1);
        return;
    default:
        break;
    }
    // struct, taggedstruct, taggedunion, enum.
    keyword(kindName(), 1);
    if (!name.text().empty())
        name.write(cursor);
    if (referenced || (!isDefinition() && fromFile))
        return;
    punct(LeftBrace, "{", 0);
    if (classKind == EnumKind) {
        auto& entries = static_cast<AmlEnumerator*>(this)->entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i]->name.write(cursor);
            if (entries[i]->hasValue && !fromFile) {
                cursor.insertToken(Equals, "=", 1);
                cursor.insertToken(Decimal, std::to_string(entries[i]->value), 1);
            }
            if (i + 1 < entries.size())
                punct(Comma, ",", 0);
        }
    } else {
        for (const auto& c : children) {
            c->write(cursor);
            punct(Semicolon, ";", 0);
        }
    }
    punct(RightBrace, "}", 1);
}

bool AmlRoot::parse(AmlInstance&, TokenCursor&)
{
    throw InternalError("AmlRoot::parse unexpected");
}

bool AmlBlock::parse(AmlInstance& instance, TokenCursor& cursor)
{
    cursor.skipTrivia();
    if (cursor.currentKind() != Begin)
        return false;
    Token t = cursor.current().next();
    while (t && isTrivia(t.kind()))
        t = t.next();
    if (!t || t.kind() != Ident || t.text() != tag.text())
        return false;
    cursor.expect(Begin);
    cursor.expectKeyword(tag.text());
    bool ok = true;
    if (AmlClass* m = member())
        ok = parseMember(m, instance, cursor);
    cursor.expectEnd(tag.text());
    return ok;
}

bool AmlStruct::parse(AmlInstance& instance, TokenCursor& cursor)
{
    if (referenced)
        return parseReferenced(instance, cursor);
    for (const auto& c : children)
        if (!parseMember(c.get(), instance, cursor))
            return false;
    return true;
}

bool AmlTaggedBase::parseTagged(AmlInstance& instance, TokenCursor& cursor)
{
    const std::string_view keyword = cursor.peekKeyword();
    if (keyword.empty())
        return false;
    AmlClass* chosen = nullptr;
    for (const auto& c : children) {
        if (c->tag.text() == keyword) {
            chosen = c.get();
            break;
        }
    }
    if (!chosen)
        return false;
    const bool atBegin = cursor.currentKind() == Begin;
    if (amlIsBlockLike(chosen)) {
        if (!atBegin)
            return false;
        return parseMember(chosen, instance, cursor);
    }
    if (!atBegin)
        return parseMember(chosen, instance, cursor);
    // A member that is no block may still stand between /begin TAG and /end TAG.
    const std::string tagText(chosen->tag.text());
    cursor.expect(Begin);
    const bool ok = parseMember(chosen, instance, cursor);
    cursor.expectEnd(tagText);
    return ok;
}

bool AmlTaggedStruct::parse(AmlInstance& instance, TokenCursor& cursor)
{
    if (referenced)
        return parseReferenced(instance, cursor);
    for (;;) {
        const Token before = cursor.current();
        if (!parseTagged(instance, cursor) || cursor.current() == before)
            return true;
    }
}

bool AmlTaggedUnion::parse(AmlInstance& instance, TokenCursor& cursor)
{
    if (referenced)
        return parseReferenced(instance, cursor);
    return parseTagged(instance, cursor);
}

Object* AmlEnumerator::child(int index) const
{
    const auto i = static_cast<unsigned>(index);
    if (i < entries.size())
        return &entries[i]->name;
    return AmlClass::child(static_cast<int>(i - static_cast<unsigned>(entries.size())));
}

void AmlEnumerator::number()
{
    std::int64_t next = 0;
    map.clear();
    for (const auto& e : entries) {
        if (!e->hasValue)
            e->value = next;
        // An explicit value at the top of the range wraps for the next
        // implicit one rather than overflowing.
        next = static_cast<std::int64_t>(static_cast<std::uint64_t>(e->value) + 1u);
        map.emplace_back(e->name.text(), e->value);
    }
    // Sorted by name; of a repeated name the first entry stays.
    std::stable_sort(map.begin(), map.end(), [](const auto& a, const auto& b) {
        return StringView::compare(a.first, b.first) < 0;
    });
    map.erase(std::unique(map.begin(), map.end(),
                          [](const auto& a, const auto& b) {
                              return StringView::compare(a.first, b.first) == 0;
                          }),
              map.end());
}

bool AmlEnumerator::lookup(std::string_view name, std::int64_t& value) const
{
    std::size_t lo = 0, hi = map.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const int c = StringView::compare(map[mid].first, name);
        if (c == 0) {
            value = map[mid].second;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

bool AmlEnumerator::parse(AmlInstance& instance, TokenCursor& cursor)
{
    if (referenced)
        return parseReferenced(instance, cursor);
    if (!cursor.isIdent())
        return false;
    auto holder = std::make_unique<Dynamic::TImpl<Enum>>(&instance);
    Enum& e = holder->value;
    e.parse(cursor);
    std::int64_t value = 0;
    if (lookup(e.text(), value)) {
        e.set(value);
    } else {
        cursor.lastCode = 2003;
        cursor.reportAt(cursor.tokenAt(e.tokenIndex()), 2003);
    }
    instance.attachIndex(e.tokenIndex());
    instance.setValue(std::move(holder));
    return true;
}

bool AmlValue::isPredefined(std::string_view k)
{
    return k == "char" || k == "int" || k == "long" || k == "int64" || k == "uchar" ||
           k == "uint" || k == "ulong" || k == "uint64" || k == "float" || k == "double";
}

bool AmlValue::parse(AmlInstance& instance, TokenCursor& cursor)
{
    cursor.skipTrivia();
    if (!cursor.isNumber())
        return false;
    const std::string_view k = name.text();
    if (k == "char")
        return readAmlNumber<Integer<signed char>>(instance, cursor);
    if (k == "int")
        return readAmlNumber<Integer<short>>(instance, cursor);
    if (k == "long")
        return readAmlNumber<Integer<int>>(instance, cursor);
    if (k == "int64")
        return readAmlNumber<Integer<long long>>(instance, cursor);
    if (k == "uchar")
        return readAmlNumber<Integer<unsigned char>>(instance, cursor);
    if (k == "uint")
        return readAmlNumber<Integer<unsigned short>>(instance, cursor);
    if (k == "ulong")
        return readAmlNumber<Integer<unsigned int>>(instance, cursor);
    if (k == "uint64")
        return readAmlNumber<Integer<unsigned long long>>(instance, cursor);
    if (k == "float")
        return readAmlNumber<Float<float>>(instance, cursor);
    if (k == "double")
        return readAmlNumber<Float<double>>(instance, cursor);
    return false;
}

void AmlValue::write(TokenCursor& cursor)
{
    name.write(cursor);
}

bool AmlString::parse(AmlInstance& instance, TokenCursor& cursor)
{
    cursor.skipTrivia();
    if (cursor.currentKind() != StringLiteral)
        return false;
    auto holder = std::make_unique<Dynamic::TImpl<String>>(&instance);
    String& s = holder->value;
    s.parse(cursor);
    if (s.text().size() > maxLength) {
        cursor.lastCode = 4009;
        cursor.reportText(4009, "max: " + std::to_string(maxLength));
    }
    instance.attachIndex(s.tokenIndex());
    instance.setValue(std::move(holder));
    return true;
}

bool AmlTagged::parse(AmlInstance& instance, TokenCursor& cursor)
{
    cursor.skipTrivia();
    if (cursor.currentKind() != Ident || cursor.current().text() != tag.text())
        return false;
    instance.attach(cursor.current());
    cursor.advance();
    if (AmlClass* m = member())
        return parseMember(m, instance, cursor);
    return true;
}

bool AmlList::parse(AmlInstance& instance, TokenCursor& cursor)
{
    AmlClass* m = member();
    if (!m)
        return false;
    int count = 0;
    for (;;) {
        cursor.skipTrivia();
        const Token before = cursor.current();
        if (!parseMember(m, instance, cursor))
            break;
        ++count;
        // A member that reads nothing would repeat for ever.
        if (cursor.current() == before)
            break;
    }
    return count > 0;
}

Object* AmlArray::child(int index) const
{
    if (index == 0)
        return const_cast<Integer<unsigned int>*>(&dimension);
    const auto i = static_cast<unsigned>(index) - 1;
    return i < children.size() ? children[i].get() : nullptr;
}

bool AmlArray::parse(AmlInstance& instance, TokenCursor& cursor)
{
    AmlClass* m = member();
    if (!m)
        return false;
    for (std::uint32_t i = 0; i < dimension.value; ++i) {
        cursor.skipTrivia();
        const Token before = cursor.current();
        if (!parseMember(m, instance, cursor))
            return false;
        // Members that read nothing: the rest would read nothing as well.
        if (cursor.current() == before)
            break;
    }
    return true;
}

} // namespace A2L
