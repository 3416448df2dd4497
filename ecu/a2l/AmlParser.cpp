/*
 * Reads A2ML declarations by recursive descent into AmlClass nodes that hang from one current
 * class. The type readers take tokens from the shared cursor, append what they read as the last
 * child of current_, and return null when no such construct starts there. A body is read with its
 * own class made current, so nested declarations attach to it, and current_ is back on the outer
 * class when the reader returns. Arrays and repetitions show only after their element has been
 * read, so that last child is then wrapped in place.
 */
#include "ecu/a2l/AmlParser.h"

namespace A2L {
namespace {

// Makes a class the current one while its body is read; restores the previous
// one on every way out.
class AmlCurrentScope
{
public:
    // saved_ has to take the old pointer before the body overwrites it. The depth counter is the
    // one enterBody() tests, and a scope is opened only after that test has passed.
    AmlCurrentScope(AmlClass*& current, AmlClass* next, int& depth)
        : current_(current), saved_(current), depth_(depth)
    {
        current_ = next;
        ++depth_;
    }
    ~AmlCurrentScope()
    {
        current_ = saved_;
        --depth_;
    }
    AmlCurrentScope(const AmlCurrentScope&) = delete;
    AmlCurrentScope& operator=(const AmlCurrentScope&) = delete;

private:
    // These refer to the parser's own pointer and the cursor's counter, so the destructor undoes
    // both even when a throwing reporter unwinds out of a body.
    AmlClass*& current_;
    AmlClass* saved_;
    int& depth_;
};

} // namespace

bool AmlParser::isIdent(std::string_view text)
{
    cursor_.skipTrivia();
    return cursor_.currentKind() == Ident && cursor_.current().text() == text;
}

// The parent is whatever class is current at the call, so a class must be appended before its own
// body scope opens. The returned pointer stays good while children grows, since the list owns the
// object through a unique_ptr.
AmlClass* AmlParser::append(std::unique_ptr<AmlClass> cls, Token first)
{
    cls->attach(first);
    cls->parentClass = current_;
    cls->setParent(current_);
    current_->children.push_back(std::move(cls));
    return current_->children.back().get();
}

// Needs at least one child in current_. The wrapper records the inner class's first token, so it
// starts where its element starts, not at a parenthesis or bracket. Only ownership moves: pointers
// to the inner class stay valid.
AmlClass* AmlParser::wrapLast(std::unique_ptr<AmlClass> wrapper)
{
    std::unique_ptr<AmlClass> inner = std::move(current_->children.back());
    current_->children.pop_back();
    const Token first = cursor_.tokenAt(inner->tokenIndex());
    inner->parentClass = wrapper.get();
    inner->setParent(wrapper.get());
    wrapper->children.push_back(std::move(inner));
    return append(std::move(wrapper), first);
}

// Searches the current class and then outwards, so the nearest definition wins, and within one
// class the first. The isDefinition() test matters because composite() has already appended the
// reference being resolved, with the same kind and name.
AmlClass* AmlParser::findNamed(int classKind, std::string_view name) const
{
    for (const AmlClass* scope = current_; scope; scope = scope->parentClass)
        for (const auto& c : scope->children)
            if (c->classKind == classKind && c->isDefinition() && c->name.text() == name)
                return c.get();
    return nullptr;
}

bool AmlParser::enterBody()
{
    // On false the callers return the class they have appended without its body, and the rest of
    // the body's tokens stay unread.
    if (cursor_.depth < TokenCursor::kMaxDepth)
        return true;
    cursor_.lastCode = 1000;
    cursor_.reportText(1000, "A2ML nesting deeper than " + std::to_string(TokenCursor::kMaxDepth) +
                                 " levels");
    return false;
}

void AmlParser::missingMember()
{
    cursor_.lastCode = 1001;
    cursor_.reportText(1001, to_string(cursor_.currentKind()));
}

bool AmlParser::parseSection()
{
    int count = 0;
    // A declaration that lacks its semicolon ends the loop and is not counted, though its class is
    // already in the tree.
    while (declaration())
        ++count;
    if (count == 0) {
        cursor_.lastCode = 2002;
        cursor_.report(2002);
    }
    cursor_.skipTrivia();
    if (cursor_.current() && cursor_.currentKind() != End)
        cursor_.expect(End);
    return count > 0;
}

bool AmlParser::declaration()
{
    AmlClass* c = typeName();
    if (!c)
        c = blockDefinition();
    if (!c)
        return false;
    return static_cast<bool>(cursor_.expect(Semicolon));
}

// Returns null without consuming the word when it starts no type, which lets declaration() go on
// to try blockDefinition().
AmlClass* AmlParser::typeName()
{
    cursor_.skipTrivia();
    if (cursor_.currentKind() != Ident)
        return nullptr;
    const std::string_view word = cursor_.current().text();
    if (word == "struct")
        return composite(AmlClass::StructKind);
    if (word == "taggedstruct")
        return composite(AmlClass::TaggedStructKind);
    if (word == "taggedunion")
        return composite(AmlClass::TaggedUnionKind);
    if (word == "enum")
        return composite(AmlClass::EnumKind);
    if (AmlValue::isPredefined(word))
        return predefined();
    return nullptr;
}

AmlClass* AmlParser::predefined()
{
    const Token first = cursor_.current();
    AmlClass* c = append(std::make_unique<AmlValue>(current_), first);
    c->name.parse(cursor_);
    return c;
}

// Handles a named body, a body without a name, and a bare `struct Name`, which is a reference. The
// class is appended before its name and body are read, so it is returned and stays in the tree
// even when a later part fails.
AmlClass* AmlParser::composite(int classKind)
{
    const Token first = cursor_.current();
    cursor_.advance();
    std::unique_ptr<AmlClass> made;
    switch (classKind) {
    case AmlClass::StructKind:
        made = std::make_unique<AmlStruct>(current_);
        break;
    case AmlClass::TaggedStructKind:
        made = std::make_unique<AmlTaggedStruct>(current_);
        break;
    case AmlClass::TaggedUnionKind:
        made = std::make_unique<AmlTaggedUnion>(current_);
        break;
    default:
        made = std::make_unique<AmlEnumerator>(current_);
        break;
    }
    AmlClass* cls = append(std::move(made), first);

    cursor_.skipTrivia();
    const bool named = cursor_.currentKind() == Ident;
    if (named)
        cls->name.parse(cursor_);
    cursor_.skipTrivia();
    if (cursor_.currentKind() != LeftBrace) {
        if (!named) {
            cursor_.expect(LeftBrace);
            return cls;
        }
        // A reference to a type defined before.
        cls->referenced = findNamed(classKind, cls->name.text());
        if (!cls->referenced) {
            cursor_.lastCode = 2006;
            cursor_.reportText(2006,
                               std::string(cls->kindName()) + " " + std::string(cls->name.text()));
        }
        return cls;
    }
    cursor_.advance();
    if (!enterBody())
        return cls;
    AmlCurrentScope scope(current_, cls, cursor_.depth);

    if (classKind == AmlClass::EnumKind) {
        auto* e = static_cast<AmlEnumerator*>(cls);
        for (;;) {
            cursor_.skipTrivia();
            if (cursor_.currentKind() != StringLiteral) {
                cursor_.expect(StringLiteral);
                break;
            }
            auto entry = std::make_unique<AmlEnumerator::Entry>(cls);
            entry->name.parse(cursor_);
            // `"ON" = 5` stores 5 and its token; an entry without "=" keeps the value and hasValue
            // it was made with.
            if (cursor_.accept(Equals)) {
                Integer<long long> number(cls);
                number.parse(cursor_);
                entry->value = number.value;
                entry->hasValue = number.hasToken();
                entry->valueToken = cursor_.tokenAt(number.tokenIndex());
            }
            e->entries.push_back(std::move(entry));
            if (!cursor_.accept(Comma))
                break;
            cursor_.skipTrivia();
            if (cursor_.currentKind() == RightBrace)
                break; // a trailing comma
        }
        // Called after the loop, so that it works on the complete list of entries.
        e->number();
        cursor_.expect(RightBrace);
        return cls;
    }

    cursor_.skipTrivia();
    if (cursor_.currentKind() == RightBrace) {
        cursor_.lastCode = 1001;
        cursor_.reportText(1001, to_string(cursor_.currentKind()));
    } else if (classKind == AmlClass::StructKind) {
        for (;;) {
            cursor_.skipTrivia();
            if (cursor_.currentKind() == RightBrace || !cursor_.current())
                break;
            if (!typeName())
                break;
            // Must directly follow typeName(), because it may replace or wrap the child that call
            // has just appended.
            arraySpecifiers();
            if (!cursor_.expect(Semicolon))
                break;
        }
    } else {
        for (;;) {
            cursor_.skipTrivia();
            if (cursor_.currentKind() == RightBrace || !cursor_.current())
                break;
            if (!taggedMember())
                break;
        }
    }
    cursor_.expect(RightBrace);
    return cls;
}

AmlClass* AmlParser::blockDefinition()
{
    if (!isIdent("block"))
        return nullptr;
    const Token first = cursor_.current();
    cursor_.advance();
    AmlClass* cls = append(std::make_unique<AmlBlock>(current_), first);
    cls->tag.parse(cursor_);
    if (!enterBody())
        return cls;
    AmlCurrentScope scope(current_, cls, cursor_.depth);
    if (!member(false))
        missingMember();
    return cls;
}

AmlClass* AmlParser::tagDefinition()
{
    cursor_.skipTrivia();
    if (cursor_.currentKind() != StringLiteral)
        return nullptr;
    AmlClass* cls = append(std::make_unique<AmlTagged>(current_), cursor_.current());
    cls->tag.parse(cursor_);
    if (!enterBody())
        return cls;
    AmlCurrentScope scope(current_, cls, cursor_.depth);
    // A tag may stand alone, as in `"FAST";`, so a member that is not there goes unreported,
    // unlike in blockDefinition().
    member(false);
    return cls;
}

AmlClass* AmlParser::member(bool required)
{
    cursor_.skipTrivia();
    if (cursor_.accept(LeftParen)) {
        if (!typeName()) {
            missingMember();
            return nullptr;
        }
        arraySpecifiers();
        cursor_.expect(RightParen);
        cursor_.expect(Star);
        // Wrapping comes after arraySpecifiers(), so `(uint[2])*` becomes a list holding an array
        // holding the value.
        return wrapLast(std::make_unique<AmlList>(current_));
    }
    if (!typeName()) {
        if (required)
            missingMember();
        return nullptr;
    }
    arraySpecifiers();
    return current_->children.back().get();
}

bool AmlParser::taggedMember()
{
    cursor_.skipTrivia();
    if (cursor_.accept(LeftParen)) {
        AmlClass* m = blockDefinition();
        if (!m)
            m = tagDefinition();
        if (!m) {
            missingMember();
            return false;
        }
        // The list gets a copy of its member's tag. The member's own scope has closed by now, so
        // it is the last child of current_, as wrapLast() needs.
        const std::string tag(m->tag.text());
        cursor_.expect(RightParen);
        cursor_.expect(Star);
        AmlClass* list = wrapLast(std::make_unique<AmlList>(current_));
        list->tag.set(tag);
    } else {
        AmlClass* m = blockDefinition();
        if (!m)
            m = tagDefinition();
        if (!m)
            return false;
    }
    return static_cast<bool>(cursor_.expect(Semicolon));
}

void AmlParser::arraySpecifiers()
{
    // Brackets apply from left to right, each around the result so far: a value other than char
    // followed by [3][2] becomes an array of 2 whose child is an array of 3.
    while (cursor_.accept(LeftBracket)) {
        Integer<unsigned int> number(current_);
        number.parse(cursor_);
        cursor_.expect(RightBracket);
        if (!number.hasToken() || current_->children.empty())
            continue;
        AmlClass* last = current_->children.back().get();
        if (last->classKind == AmlClass::ValueKind && last->name.text() == "char") {
            // char [N] is a string of at most N bytes.
            auto text = std::make_unique<AmlString>(current_);
            text->maxLength = number.value;
            text->name = last->name;
            // pop_back() below destroys `last`, so the copied name gets the string as its new
            // parent and the token is fetched beforehand.
            text->name.setParent(text.get());
            const Token first = cursor_.tokenAt(last->tokenIndex());
            current_->children.pop_back();
            append(std::move(text), first);
            continue;
        }
        auto array = std::make_unique<AmlArray>(current_);
        array->dimension.value = number.value;
        array->dimension.setRadix(number.radix());
        array->dimension.attachIndex(number.tokenIndex());
        wrapLast(std::move(array));
    }
}

} // namespace A2L
