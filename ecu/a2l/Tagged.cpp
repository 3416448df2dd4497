/*
 * Reads or writes a keyword and then its parameters in order, all through one shared cursor.
 */
#include "ecu/a2l/Tagged.h"

#include "ecu/a2l/KeywordNames.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {

const char* Tagged::keyword() const
{
    return keywordName(kind);
}

Object* Tagged::child(int index) const
{
    // A negative index becomes a huge unsigned value, so one comparison rejects both ends.
    const auto i = static_cast<unsigned>(index);
    return i < parameters.size() ? parameters[i] : nullptr;
}

void Tagged::parse(TokenCursor& cursor)
{
    attach(cursor.expectKeyword(keyword()));
    for (Object* p : parameters)
        p->parse(cursor);
}

void Tagged::write(TokenCursor& cursor)
{
    if (token)
        cursor.setCurrent(token.next());
    else
        attach(cursor.insertToken(Ident, keyword(), 1));
    for (Object* p : parameters) {
        p->write(cursor);
        // The next inserted parameter follows after a blank, not on a new line.
        cursor.separatorMode = 1;
    }
    cursor.separatorMode = 0;
}

} // namespace A2L
