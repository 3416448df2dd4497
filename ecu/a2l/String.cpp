#include "ecu/a2l/String.h"

#include "ecu/a2l/TokenCursor.h"

namespace A2L {

void String::parse(TokenCursor& cursor)
{
    const Token t = cursor.expect(StringLiteral);
    if (!t)
        return;
    attach(t);
    text_ = t.textString();
}

void String::write(TokenCursor& cursor)
{
    if (token) {
        if (token.text() != text_)
            cursor.owner().tokens().replace(token, StringLiteral, text_);
        cursor.setCurrent(token.next());
        cursor.separatorMode = separatorAfter;
        return;
    }
    attach(cursor.insertToken(StringLiteral, text_, separatorAfter));
}

} // namespace A2L
