#include "ecu/a2l/Enum.h"

#include "ecu/a2l/TokenCursor.h"

namespace A2L {

void Enum::parse(TokenCursor& cursor)
{
    const Token t = cursor.expect(Ident);
    if (!t)
        return;
    attach(t);
    text_ = t.textString();
}

void Enum::write(TokenCursor& cursor)
{
    if (token) {
        if (token.text() != text_)
            cursor.owner().tokens().setText(token, text_);
        cursor.setCurrent(token.next());
        cursor.separatorMode = separatorAfter;
        return;
    }
    attach(cursor.insertToken(Ident, text_, separatorAfter));
}

} // namespace A2L
