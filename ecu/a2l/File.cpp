#include "ecu/a2l/File.h"

#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/TokenCursor.h"
#include "ecu/a2l/TokenListBuilder.h"

namespace A2L {

File::File() : Object(nullptr, kKind), asap2Version(this), a2mlVersion(this), project(this) {}

void File::resetModel()
{
    asap2Version = Ptr<ASAP2_VERSION>(this);
    a2mlVersion = Ptr<A2ML_VERSION>(this);
    project = Ptr<PROJECT>(this);
}

int File::loaded(const std::string& path, int code)
{
    if (code == 0)
        return parse();
    if (Reporter* reporter = document_.reporter())
        reporter->report(Report(path, code, Location()));
    return code;
}

int File::load(const std::string& path)
{
    resetModel();
    document_.clear();
    return loaded(path, document_.sources().loadFile(path).code);
}

int File::load(const std::string& name, const char* bytes, std::size_t length)
{
    resetModel();
    document_.clear();
    return loaded(name, document_.sources().loadMemory(name, bytes, length).code);
}

int File::parse()
{
    InputStack input(document_.sources());
    // No reporter yet: a problem in the very first token raises.
    Lexer lexer(input, Lexer::A2lMode, nullptr);
    lexer.setReporter(document_.reporter());
    TokenList& tokens = document_.tokens();
    tokens.clear();
    TokenListBuilder builder(lexer, tokens);
    builder.run();
    if (!builder.ok())
        return 1000;

    // The first line break in the file sets the style of new lines.
    document_.setLineBreak("\n");
    for (Token t = tokens.head(); t; t = t.next()) {
        if (t.kind() != Whitespace)
            continue;
        const std::string_view text = t.text();
        const std::size_t at = text.find_first_of("\r\n");
        if (at == std::string_view::npos)
            continue;
        if (text[at] == '\n')
            document_.setLineBreak("\n");
        else if (at + 1 < text.size() && text[at + 1] == '\n')
            document_.setLineBreak("\r\n");
        else
            document_.setLineBreak("\r");
        break;
    }

    TokenCursor cursor(document_, tokens.head());
    parse(cursor);
    return cursor.lastCode;
}

void File::parse(TokenCursor& cursor)
{
    for (;;) {
        cursor.skipTrivia();
        if (!cursor.current())
            return;
        const Token before = cursor.current();
        const std::string_view keyword = cursor.peekKeyword();
        const bool block = cursor.currentKind() == Begin;
        if (!block && keyword == "ASAP2_VERSION")
            asap2Version.parse(cursor);
        else if (!block && keyword == "A2ML_VERSION")
            a2mlVersion.parse(cursor);
        else if (block && keyword == "PROJECT")
            project.parse(cursor);
        if (cursor.current() == before)
            skipItem(cursor);
    }
}

void File::write(TokenCursor& cursor)
{
    asap2Version.write(cursor);
    a2mlVersion.write(cursor);
    project.write(cursor);
}

Object* File::child(int index) const
{
    switch (index) {
    case 0:
        return const_cast<Ptr<ASAP2_VERSION>*>(&asap2Version);
    case 1:
        return const_cast<Ptr<A2ML_VERSION>*>(&a2mlVersion);
    case 2:
        return const_cast<Ptr<PROJECT>*>(&project);
    default:
        return nullptr;
    }
}

std::string File::write()
{
    TokenCursor cursor(document_, document_.tokens().head());
    write(cursor);
    return document_.tokens().text();
}

} // namespace A2L
