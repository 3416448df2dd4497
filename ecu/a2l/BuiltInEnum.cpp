/*
 * Builds the keyword table of each enum class from EnumTable.inc and converts between keywords and
 * 1-based values. Reading attaches the word even when it is unknown, and writing uses that token,
 * or the mark that a read took place, to choose between renaming, passing and inserting.
 */
#include "ecu/a2l/BuiltInEnum.h"

#include "ecu/a2l/TokenCursor.h"

namespace A2L {

#define A2L_ENUM(Name, code, ...)                                                                  \
    namespace {                                                                                    \
    constexpr const char* kWordsOf##Name[] = {__VA_ARGS__};                                        \
    }                                                                                              \
    const EnumInfo Name::kInfo = {#Name, kWordsOf##Name,                                           \
                                  sizeof kWordsOf##Name / sizeof kWordsOf##Name[0]};
#include "ecu/a2l/EnumTable.inc"
#undef A2L_ENUM

std::string_view BuiltInEnum::name() const
{
    const EnumInfo& i = info();
    // Value 1 is keywords[0] and value `count` the last one; 0 is tested first because value - 1
    // would wrap.
    return value >= 1 && value <= i.count ? std::string_view(i.keywords[value - 1])
                                          : std::string_view();
}

std::uint32_t BuiltInEnum::lookup(std::string_view keyword) const
{
    // Compared in place up to the keyword's end, without measuring each
    // keyword first: keywords differ within their first few bytes.
    const EnumInfo& i = info();
    const char* const text = keyword.data();
    const std::size_t size = keyword.size();
    for (std::uint32_t n = 0; n < i.count; ++n) {
        const char* k = i.keywords[n];
        std::size_t at = 0;
        while (at < size && k[at] == text[at] && k[at] != '\0')
            ++at;
        // Both ends must coincide: "FLOAT32" against "FLOAT32_IEEE" stops at 7 with '_' next, so a
        // prefix is no match.
        if (at == size && k[at] == '\0')
            return n + 1;
    }
    return 0;
}

void BuiltInEnum::parse(TokenCursor& cursor)
{
    // Marked before anything can fail, so write() later passes over a value whose read found no
    // identifier instead of throwing.
    markRead();
    cursor.skipTrivia();
    if (cursor.currentKind() != Ident) {
        cursor.expect(Ident);
        return;
    }
    const Token word = cursor.current();
    value = lookup(word.text());
    if (value == 0) {
        cursor.lastCode = 2003;
        // Reported before advance(), while the unknown word is still the current token.
        cursor.reportAtToken(2003);
    }
    attach(word);
    cursor.advance();
}

void BuiltInEnum::write(TokenCursor& cursor)
{
    const std::string_view keyword = name();
    if (hasToken()) {
        const Token t = cursor.tokenAt(tokenIndex());
        // A word the class does not know stays as the file has it.
        if (!keyword.empty() && t.text() != keyword)
            cursor.owner().tokens().setText(t, std::string(keyword));
        cursor.setCurrent(t.next());
        cursor.separatorMode = 0;
        return;
    }
    // The read found no word to keep, so nothing is inserted in its place.
    if (wasRead())
        return;
    if (keyword.empty())
        throw EnumValueNotSet(info().className);
    attach(cursor.writeToken(Ident, std::string(keyword), 0));
}

} // namespace A2L
