#include "ecu/a2l/File.h"

#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/TokenCursor.h"
#include "ecu/a2l/TokenListBuilder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

namespace A2L {
namespace {

// The root keywords in byte order.
const char* const kRootKeywords[] = {"A2ML_VERSION", "ASAP2_VERSION", "PROJECT"};

// Whether `name` is a child keyword of MODULE and of no other class (not
// IF_DATA, say, which measurements hold too).
bool onlyModuleChild(std::string_view name)
{
    if (MODULE::kInfo.findChild(name) < 0)
        return false;
    for (const KeywordInfo* info : keywordInfos())
        if (info != &MODULE::kInfo && info->findChild(name) >= 0)
            return false;
    return true;
}

// The first "/begin" of a keyword that only MODULE holds from token `from`
// on, looking at no more than `within` tokens; npos when there is none.
// Whether it is a child of the MODULE is only known when the MODULE's
// reading meets it.
std::uint32_t moduleChildFrom(const TokenList& tokens, std::uint32_t from, std::uint32_t within)
{
    Token t(&tokens, from);
    for (std::uint32_t n = 0; t && n < within; t = t.next(), ++n) {
        if (t.kind() != Begin)
            continue;
        Token name = t.next();
        while (name && isTrivia(name.kind()))
            name = name.next();
        if (name && name.kind() == Ident && onlyModuleChild(name.text()))
            return t.index();
    }
    return TokenList::npos;
}

// Whether the byte is blank space between tokens.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first "/begin" of a keyword that only MODULE holds, after blank space,
// in `text` from `from` on and before `until`; null when there is none.
// Whether it is a token there (and not inside a comment, say) is only known
// when the lexing meets it.
const char* moduleChildText(std::string_view text, std::size_t from, std::size_t until)
{
    constexpr std::string_view kBegin = "/begin";
    until = std::min(until, text.size());
    std::size_t at = from;
    while (at < until) {
        const void* hit = std::memchr(text.data() + at, '/', until - at);
        if (!hit)
            return nullptr;
        at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        if (at > 0 && isBlank(text[at - 1]) && text.substr(at, kBegin.size()) == kBegin) {
            std::size_t name = at + kBegin.size();
            const std::size_t blank = name;
            while (name < text.size() && isBlank(text[name]))
                ++name;
            std::size_t end = name;
            while (end < text.size() && !isBlank(text[end]))
                ++end;
            if (name > blank && end < text.size() && onlyModuleChild(text.substr(name, end - name)))
                return text.data() + at;
        }
        ++at;
    }
    return nullptr;
}

// The tokens of the main source from a MODULE child's "/begin" on, up to the
// "/end" of the MODULE, lexed on a thread of their own into a list of their
// own while the lexing from the start goes on (see File.h). The thread stops
// at its first problem (and at an include); the destructor waits for it.
class TokensAhead final : public TokenListBuilder::Splice
{
public:
    // Made while the sources are the main one alone.
    TokensAhead(SourceSet& sources, const char* first)
        : input_(sources), list_(std::make_unique<TokenList>(&sources))
    {
        source = sources.at(0);
        at = first;
        depth = 2;
        input_.top().cur = first;
        thread_ = std::thread([this] { read(); });
    }
    TokensAhead(const TokensAhead&) = delete;
    TokensAhead& operator=(const TokensAhead&) = delete;
    ~TokensAhead() override { wait(); }

    bool take(TokenList& tokens, Lexer& lexer) override
    {
        wait();
        if (!ok_ || !tokens.appendReadList(*list_))
            return false;
        lexer.restartAt(end_);
        taken_ = true;
        return true;
    }
    void drop() override { wait(); }
    bool taken() const { return taken_; }

private:
    void wait()
    {
        if (thread_.joinable())
            thread_.join();
    }

    void read()
    {
        try {
            Lexer lexer(input_, Lexer::Mode::A2l, nullptr);
            lexer.stopAtProblem = true;
            TokenListBuilder builder(lexer, *list_);
            builder.runNested(depth);
            // It ends on the "/end" of the block that holds its first token.
            ok_ = builder.ok() && lexer.ok() && !lexer.atEnd() && lexer.kind() == End &&
                  lexer.mode() == Lexer::Mode::A2l && lexer.inMainSource() &&
                  lexer.current().source == source;
            end_ = lexer.current().rawBegin;
        } catch (...) {
            // A problem, or memory ran out: the lexing from the start reads
            // these tokens itself.
            ok_ = false;
        }
    }

    InputStack input_;
    std::unique_ptr<TokenList> list_;
    std::thread thread_;
    const char* end_ = nullptr;
    bool ok_ = false;
    bool taken_ = false;
};

// Asks the arena for a first block of `bytes`; when there is no such block
// to be had the arena grows as usual.
void reserveIfPossible(NodeArena& arena, std::size_t bytes)
{
    try {
        arena.reserve(bytes);
    } catch (const std::bad_alloc&) {
    }
}

// A MODULE's children from a token on, read on a thread of its own into a
// module of their own while the file's reading goes on (see File.h). The
// thread ends by itself; join() and the destructor wait for it.
class ModuleChildrenAhead final : public ChildrenAhead
{
public:
    ModuleChildrenAhead(Document& document, NodeArena& arena, std::uint32_t first,
                        std::size_t reserve)
        : module_(std::make_unique<MODULE>(nullptr)), source_(*document.sources().at(0))
    {
        at = first;
        thread_ = std::thread(
            [this, &document, &arena, first, reserve] { read(document, arena, first, reserve); });
    }
    ModuleChildrenAhead(const ModuleChildrenAhead&) = delete;
    ModuleChildrenAhead& operator=(const ModuleChildrenAhead&) = delete;
    ~ModuleChildrenAhead() { wait(); }

    void wait()
    {
        if (thread_.joinable())
            thread_.join();
    }

    bool join(Composite& owner, TokenCursor& cursor) override
    {
        at = TokenList::npos;
        // The time until that thread is done goes into the table of line
        // starts, which that thread does not read (it stops before any
        // place is looked up) and the import reads for every object.
        constexpr std::size_t kLineStep = std::size_t(64) << 10;
        while (!done_.load(std::memory_order_acquire) && !source_.indexLines(kLineStep)) {
        }
        wait();
        // What the reading ahead started from: no nesting of the cursor's
        // readers, the slots of a MODULE.
        if (!ok_ || owner.kind() != MODULE::kKind || cursor.depth != 0)
            return false;
        // An optional child read by both would have been reported as repeated.
        bool takeable = true;
        eachSlot(owner, [&](Object& mine, Object& theirs) {
            if (mine.kind() == GenericPtr::kKind)
                takeable = takeable && !(static_cast<GenericPtr&>(mine).get() &&
                                         static_cast<GenericPtr&>(theirs).get());
            else
                takeable = takeable && mine.kind() == GenericList::kKind;
        });
        if (!takeable)
            return false;
        eachSlot(owner, [](Object& mine, Object& theirs) {
            if (mine.kind() == GenericPtr::kKind)
                static_cast<GenericPtr&>(mine).moveTo(static_cast<GenericPtr&>(theirs));
            else
                static_cast<GenericList&>(mine).appendTo(static_cast<GenericList&>(theirs));
        });
        cursor.setCurrent(stop_);
        if (lastCode_ != 0)
            cursor.lastCode = lastCode_;
        taken_ = true;
        return true;
    }
    // Whether the MODULE took the children.
    bool taken() const { return taken_; }

private:
    // Calls visit(mine, theirs) for each optional-child slot of this
    // thread's module and the same slot of `owner`.
    template <class Visit>
    void eachSlot(Composite& owner, Visit&& visit)
    {
        for (int k = 0;; ++k) {
            Object* mine = module_->child(Object::kSlot + k);
            if (!mine)
                break;
            visit(*mine, *owner.child(Object::kSlot + k));
        }
    }

    void read(Document& document, NodeArena& arena, std::uint32_t first, std::size_t reserve)
    {
        try {
            reserveIfPossible(arena, reserve);
            const NodeArena::Scope scope(arena);
            TokenCursor cursor(document, Token(&document.tokens(), first));
            cursor.stopAtReport = true;
            module_->readChildren(cursor);
            stop_ = cursor.current();
            lastCode_ = cursor.lastCode;
            ok_ = true;
        } catch (...) {
            // A problem, or memory ran out: the MODULE reads these itself.
            ok_ = false;
        }
        done_.store(true, std::memory_order_release);
    }

    std::unique_ptr<MODULE> module_;
    const Source& source_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    bool ok_ = false;
    bool taken_ = false;
    Token stop_;
    int lastCode_ = 0;
};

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
    aheadArena_.release();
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
    // A large source has the tokens of its MODULE's later children lexed on
    // a second thread, from a child "/begin" near the middle of its text on.
    tookTokensAhead_ = false;
    {
        std::unique_ptr<TokensAhead> tokensAhead;
        SourceSet& sources = document_.sources();
        if (sources.count() == 1 &&
            sources.at(0)->size() >= std::uint64_t(parallelReadTokens_) * kBytesPerToken &&
            std::thread::hardware_concurrency() > 1) {
            const Source& source = *sources.at(0);
            const std::string_view text(source.begin(), source.size());
            // Past the middle: the second thread starts later and lexes a
            // little slower (measured: from 55 % of the text on the two end
            // together).
            if (const char* first = moduleChildText(text, text.size() / 100 * kTokensAheadFrom,
                                                    text.size() / 100 * (kTokensAheadFrom + 25))) {
                try {
                    tokensAhead = std::make_unique<TokensAhead>(sources, first);
                    builder.setSplice(tokensAhead.get());
                } catch (const std::system_error&) {
                    // No thread to be had: one lexes it all.
                } catch (const std::bad_alloc&) {
                }
            }
        }
        builder.run();
        tookTokensAhead_ = tokensAhead && tokensAhead->taken();
    }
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
    // tree leaves of it is not touched). Read by one thread, past 64 MiB at
    // 16 bytes a token the blocks of a tree released before, which malloc
    // hands out again, are cheaper than fresh huge pages (zeroed on first
    // touch), so the arena grows as usual; read by two, each thread's first
    // block takes its half at any size: the faults of growing blocks, which
    // the two threads would take in turn, cost more than the fresh pages.
    constexpr std::size_t kMaxReserve = std::size_t(64) << 20;
    const std::uint32_t tokenCount = tokens.count();
    // The second thread takes the MODULE's children from a little past the
    // middle of the tokens on (it starts later and reads a little slower:
    // 52 % makes the two end together).
    std::unique_ptr<ModuleChildrenAhead> ahead;
    tookAhead_ = false;
    if (tokenCount >= parallelReadTokens_ && document_.sources().count() == 1 &&
        !document_.interpretA2ml() && std::thread::hardware_concurrency() > 1) {
        const std::uint32_t first = moduleChildFrom(
            tokens, std::uint32_t(std::uint64_t(tokenCount) * 52 / 100), tokenCount / 4 + 1);
        if (first != TokenList::npos) {
            try {
                ahead = std::make_unique<ModuleChildrenAhead>(document_, aheadArena_, first,
                                                              std::size_t(tokenCount - first) * 24);
            } catch (const std::system_error&) {
                // No thread to be had: one reads it all.
            }
        }
    }
    if (ahead)
        reserveIfPossible(arena_, static_cast<std::size_t>(ahead->at) * 24);
    else if (static_cast<std::size_t>(tokenCount) * 16 <= kMaxReserve)
        arena_.reserve(static_cast<std::size_t>(tokenCount) * 24);
    TokenCursor cursor(document_, tokens.head());
    cursor.ahead = ahead.get();
    const NodeArena::Scope scope(arena_);
    parse(cursor);
    if (ahead) {
        // Children not taken leave nothing in their arena.
        const bool taken = ahead->taken();
        tookAhead_ = taken;
        ahead.reset();
        if (!taken)
            aheadArena_.release();
    }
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
