#include "ecu/a2l/Identifier.h"

#include "ecu/a2l/Error.h"
#include "ecu/a2l/InputStack.h"
#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {

void Identifier::parse(TokenCursor& cursor)
{
    const Token t = cursor.expect(Ident);
    if (!t)
        return;
    attach(t);
    text_ = t.textString();
}

void Identifier::write(TokenCursor& cursor)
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

void Identifier::set(const std::string& name)
{
    if (!isValidIdentifier(name))
        throw IllegalIdentifierError(name);
    text_ = name;
}

bool isValidIdentifier(const std::string& name)
{
    SourceSet sources;
    if (!sources.addString(name))
        return false;
    InputStack input(sources);
    LastErrorReporter reporter;
    Lexer lexer(input, Lexer::A2lMode, &reporter);
    if (lexer.atEnd() || lexer.kind() != Ident)
        return false;
    lexer.next();
    return lexer.atEnd() && reporter.lastReport().code == 0;
}

} // namespace A2L
