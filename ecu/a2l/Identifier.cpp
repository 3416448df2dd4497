/*
 * Carries one identifier between the token list and text_. parse() keeps the token's index, and
 * write() uses that index to update or pass the same token. set() tries a name on a lexer of its
 * own before it changes anything.
 */
#include "ecu/a2l/Identifier.h"

#include "ecu/a2l/Document.h"
#include "ecu/a2l/Error.h"
#include "ecu/a2l/InputStack.h"
#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {

void Identifier::parse(TokenCursor& cursor)
{
    markRead();
    const Token t = cursor.expect(Ident);
    if (!t)
        return;
    attach(t);
    text_.refer(t.text());
}

void Identifier::write(TokenCursor& cursor)
{
    if (hasToken()) {
        const Token t = cursor.tokenAt(tokenIndex());
        if (t.text() != value())
            cursor.owner().tokens().setText(t, std::string(value()));
        cursor.setCurrent(t.next());
        cursor.separatorMode = 0;
        return;
    }
    // Read but without a token, as after a failed expect() in parse(): nothing is inserted for it.
    if (wasRead())
        return;
    if (value().empty())
        throw IllegalIdentifierError(std::string());
    attach(cursor.writeToken(Ident, std::string(value()), separatorAfter));
}

void Identifier::set(std::string_view name)
{
    if (!isValidIdentifier(name))
        throw IllegalIdentifierError(std::string(name));
    text_.own(name);
    if (!hasToken()) {
        // A value the text did not hold is written as a new one.
        clearRead();
        return;
    }
    if (Document* d = ownerDocument())
        d->tokens().setText(Token(&d->tokens(), tokenIndex()), std::string(name));
}

bool isValidIdentifier(std::string_view name)
{
    if (name.empty())
        return false;
    SourceSet sources;
    if (!sources.addString(std::string(name)))
        return false;
    InputStack input(sources);
    LastErrorReporter reporter;
    Lexer lexer(input, Lexer::Mode::A2l, &reporter);
    if (lexer.atEnd() || lexer.kind() != Ident)
        return false;
    // One identifier has to be the whole input: "Speed Max" passes the kind test above, but Max is
    // still ahead here, so the name is refused.
    lexer.next();
    return lexer.atEnd() && reporter.lastReport().code == 0;
}

} // namespace A2L
