#include "ecu/a2l/File.h"

#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/TokenCursor.h"
#include "ecu/a2l/TokenListBuilder.h"

namespace A2L {
namespace {

// The root keywords in byte order.
const char* const kRootKeywords[] = {"A2ML_VERSION", "ASAP2_VERSION", "PROJECT"};

} // namespace

File::File() : Node(nullptr, kKind), ASAP2_VERSION(this), A2ML_VERSION(this), PROJECT(this) {}

// The tree points into the token list: it goes first.
File::~File()
{
    clearTree();
}

void File::clearTree()
{
    unread_ = Token();
    ASAP2_VERSION.reset();
    A2ML_VERSION.reset();
    PROJECT.reset();
    arena_.release();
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
    clearTree();
    document_.clear();
    document_.setLineBreak("\n");
    return loaded(path, document_.sources().loadFile(path).code);
}

int File::load(const std::string& name, const char* bytes, std::size_t length)
{
    clearTree();
    document_.clear();
    document_.setLineBreak("\n");
    return loaded(name, document_.sources().loadMemory(name, bytes, length).code);
}

int File::parse()
{
    InputStack input(document_.sources());
    // No reporter yet: a problem in the very first token raises.
    Lexer lexer(input, Lexer::Mode::A2l, nullptr);
    lexer.setReporter(document_.reporter());
    TokenList& tokens = document_.tokens();
    tokens.clear();
    TokenListBuilder builder(lexer, tokens);
    builder.run();
    if (!builder.ok())
        return 1000;

    for (Token t = tokens.head(); t; t = t.next()) {
        if (t.kind() != Whitespace)
            continue;
        const std::string_view text = t.text();
        const std::size_t cr = text.find('\r');
        const std::size_t lf = text.find('\n');
        if (cr == std::string_view::npos && lf == std::string_view::npos)
            continue;
        if (cr == std::string_view::npos)
            document_.setLineBreak("\n");
        else if (lf == cr + 1)
            document_.setLineBreak("\r\n");
        else
            document_.setLineBreak("\r");
        break;
    }

    // The nodes of a typical description take about 22 bytes a token: a
    // first block of 24 a token holds the whole tree of nearly every file,
    // and its huge pages spare the faults of the growing blocks (what the
    // tree leaves of it is not touched). Past 64 MiB at 16 bytes a token the
    // blocks of a tree released before, which malloc hands out again, are
    // cheaper than fresh huge pages (zeroed on first touch), so the arena
    // grows as usual.
    constexpr std::size_t kMaxReserve = std::size_t(64) << 20;
    if (const std::size_t tokenCount = tokens.count(); tokenCount * 16 <= kMaxReserve)
        arena_.reserve(tokenCount * 24);
    TokenCursor cursor(document_, tokens.head());
    const NodeArena::Scope scope(arena_);
    parse(cursor);
    return cursor.lastCode;
}

void File::parse(TokenCursor& cursor)
{
    markRead();
    unread_ = Token();
    while (cursor.current()) {
        Object* slot = nullptr;
        switch (cursor.findKeyword(kRootKeywords, 3)) {
        case 0:
            slot = &A2ML_VERSION;
            break;
        case 1:
            slot = &ASAP2_VERSION;
            break;
        case 2:
            slot = &PROJECT;
            break;
        default:
            unread_ = cursor.current();
            return;
        }
        const Token before = cursor.current();
        slot->parse(cursor);
        if (cursor.current() == before) {
            unread_ = cursor.current();
            return;
        }
    }
}

void File::write(TokenCursor& cursor)
{
    ASAP2_VERSION.write(cursor);
    A2ML_VERSION.write(cursor);
    PROJECT.write(cursor);
}

Object* File::child(int index) const
{
    switch (static_cast<unsigned>(index)) {
    case 0x80000000u:
        return const_cast<Ptr<A2L::ASAP2_VERSION>*>(&ASAP2_VERSION);
    case 0x80000001u:
        return const_cast<Ptr<A2L::A2ML_VERSION>*>(&A2ML_VERSION);
    case 0x80000002u:
        return const_cast<Ptr<A2L::PROJECT>*>(&PROJECT);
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
