#include "ecu/a2l/Enum.h"

#include "ecu/a2l/TokenCursor.h"

namespace A2L {

void Enum::parse(TokenCursor& cursor)
{
    markRead();
    const Token t = cursor.expect(Ident);
    if (!t)
        return;
    attach(t);
    text_ = t.textString();
}

void Enum::write(TokenCursor& cursor)
{
    if (hasToken()) {
        const Token t = cursor.tokenAt(tokenIndex());
        if (t.text() != text_)
            cursor.owner().tokens().setText(t, text_);
        cursor.setCurrent(t.next());
        cursor.separatorMode = 0;
        return;
    }
    if (wasRead())
        return;
    attach(cursor.writeToken(Ident, text_, separatorAfter));
}

} // namespace A2L
