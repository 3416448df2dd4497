/*
 * Reads, writes and changes a string value while keeping its text and its string token in step.
 */
#include "ecu/a2l/String.h"

#include "ecu/a2l/Document.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {

void String::parse(TokenCursor& cursor)
{
    markRead();
    const Token t = cursor.expect(StringLiteral);
    if (!t)
        return;
    attach(t);
    text_.refer(t.text());
}

void String::write(TokenCursor& cursor)
{
    if (hasToken()) {
        // Replacing only on a difference leaves an unchanged literal's token as it was read.
        const Token t = cursor.tokenAt(tokenIndex());
        if (t.text() != value())
            cursor.owner().tokens().replace(t, StringLiteral, std::string(value()));
        cursor.setCurrent(t.next());
        cursor.separatorMode = 0;
        return;
    }
    // A value whose read found no token inserts nothing here.
    if (wasRead())
        return;
    attach(cursor.writeToken(StringLiteral, std::string(value()), separatorAfter));
}

void String::set(std::string_view text)
{
    text_.own(text);
    if (!hasToken()) {
        // Without this, write would take the value for a failed read and leave the new text out.
        clearRead();
        return;
    }
    if (Document* d = ownerDocument())
        d->tokens().replace(Token(&d->tokens(), tokenIndex()), StringLiteral, std::string(text));
}

} // namespace A2L
