/*
 * Walks the lexer through nested blocks by recursion: pass() handles one block level and calls
 * itself for each "/begin" it opens itself. The lexer runs one token ahead of the list, so a token
 * is first stepped over with next() and then appended from previous(). expect() steps over a
 * required token without appending it, which leaves that choice to pass(). Problems are reported
 * through the lexer, while ok_ records depth and block name failures for the caller.
 */
#include "ecu/a2l/TokenListBuilder.h"

#include "ecu/a2l/SourceSet.h"

#include <utility>

namespace A2L {
namespace {

// Restores the lexer's mode when a nested pass ends, also by an exception.
class LexerModeScope
{
public:
    // saved_ is initialised before the body runs, so it holds the mode from before setMode().
    LexerModeScope(Lexer& lexer, Lexer::Mode mode) : lexer_(lexer), saved_(lexer.mode())
    {
        lexer.setMode(mode);
    }
    ~LexerModeScope() { lexer_.setMode(saved_); }
    LexerModeScope(const LexerModeScope&) = delete;
    LexerModeScope& operator=(const LexerModeScope&) = delete;

private:
    Lexer& lexer_;
    Lexer::Mode saved_;
};

} // namespace

Token TokenListBuilder::appendLexeme(TokenList& tokens, const Lexer::Lexeme& lexeme, Symbol kind,
                                     std::string& scratch)
{
    TokenList::ReadToken token;
    token.kind = kind;
    const Source* source = lexeme.source;
    // A lexeme without a source keeps the token's default offsets. Otherwise pointers become
    // offsets counted from the source's base, so that tokens of different sources share one number
    // range.
    if (source) {
        const std::uint32_t base = source->base();
        const char* text = source->begin();
        token.rawBegin = base + static_cast<std::uint32_t>(lexeme.rawBegin - text);
        token.rawEnd = base + static_cast<std::uint32_t>(lexeme.rawEnd - text);
        if (lexeme.viewBegin) {
            token.viewBegin = base + static_cast<std::uint32_t>(lexeme.viewBegin - text);
            token.viewEnd = base + static_cast<std::uint32_t>(lexeme.viewEnd - text);
        }
    }
    if (kind == IncludePath && lexeme.hasValue) {
        token.value = &lexeme.value;
    } else if (kind == StringLiteral && !lexeme.escapes) {
        // A2ML strings have no escapes: keep their value when decoding with
        // escapes would not give it back.
        const std::string_view raw = lexeme.view().sv();
        bool special = false;
        // One backslash or non-ASCII byte is enough: a\b in quotes keeps its value, plain ab does
        // not.
        for (char c : raw)
            special = special || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
        if (special) {
            if (!lexeme.hasValue)
                scratch.assign(raw);
            token.value = lexeme.hasValue ? &lexeme.value : &scratch;
            token.forceValue = true;
        }
    }
    return tokens.appendRead(token);
}

Token TokenListBuilder::appendPrevious(Symbol kind)
{
    return appendLexeme(tokens_, lexer_.previous(), kind, rawValue_);
}

Token TokenListBuilder::take()
{
    // The kind has to be read before next(), which makes this token the previous one.
    const Symbol kind = lexer_.kind();
    lexer_.next();
    return appendPrevious(kind);
}

bool TokenListBuilder::expect(Symbol kind)
{
    const Symbol current = lexer_.kind();
    // A single whitespace or comment token is appended and passed over; a second one counts as the
    // unexpected symbol.
    if (!lexer_.atEnd() &&
        (current == Whitespace || current == BlockComment || current == LineComment))
        take();
    if (lexer_.atEnd() || lexer_.kind() != kind) {
        // The wrong token stays current, so pass() goes on with it.
        lexer_.unexpectedSymbol(kind);
        return false;
    }
    lexer_.next();
    return true;
}

void TokenListBuilder::arriveAtSplice(int depth)
{
    // Clearing splice_ first means that no later token can reach the same splice again. When
    // take() answers false, drop() still follows.
    Splice* splice = std::exchange(splice_, nullptr);
    const Lexer::Lexeme& current = lexer_.current();
    if (current.rawBegin == splice->at && current.kind == Begin && depth == splice->depth &&
        lexer_.mode() == Lexer::Mode::A2l && lexer_.ok() && lexer_.inMainSource() &&
        splice->take(tokens_, lexer_))
        return;
    splice->drop();
}

void TokenListBuilder::pass(int depth)
{
    while (!lexer_.atEnd()) {
        if (reachedSplice()) [[unlikely]] {
            arriveAtSplice(depth);
            // take() may have restarted the lexer at the end of the input.
            if (lexer_.atEnd())
                return;
        }
        if (lexer_.kind() == End)
            return;
        // An include adds a source to the set, which the tokens read ahead
        // read: they are given up first.
        if (splice_ && lexer_.kind() == Include) [[unlikely]]
            std::exchange(splice_, nullptr)->drop();
        // Most tokens: straight into the list, the last of the run current,
        // with the blocks that hold nothing else. A run may end on the
        // "/end" of this level, or on the splice's token.
        if (plainRuns_) {
            // The depth left for blocks inside the run matches the check further down: at depth 0
            // it is 255, at depth 255 it is 0, where any further "/begin" is an error.
            lexer_.takePlainRun(tokens_, kMaxBlockDepth - 1 - depth,
                                splice_ ? splice_->at : nullptr);
            if (lexer_.kind() == End)
                return;
            // Goes back to the top of the loop, where the splice is taken or dropped before its
            // token could be appended as an ordinary one.
            if (reachedSplice())
                continue;
        }
        const Symbol kind = lexer_.kind();
        lexer_.next();
        appendPrevious(kind);
        if (kind != Begin)
            continue;

        // Views into the source text, which outlives the run.
        std::string_view beginName;
        if (expect(Ident)) {
            appendPrevious(Ident);
            beginName = lexer_.previous().text();
        }
        if (depth + 1 >= kMaxBlockDepth) {
            ok_ = false;
            lexer_.syntaxError("Blocks nested deeper than " + std::to_string(kMaxBlockDepth) +
                               " levels");
            return;
        }
        if (beginName == "A2ML") {
            // The scope closes before expect(End) steps past the "/end", so the outer mode is back
            // by then.
            LexerModeScope scope(lexer_, Lexer::Mode::A2ml);
            pass(depth + 1);
        } else {
            pass(depth + 1);
        }
        if (expect(End))
            appendPrevious(End);
        std::string_view endName;
        const bool haveName = expect(Ident);
        if (haveName)
            endName = lexer_.previous().text();
        // A block whose "/begin" had no name has an empty beginName, so any name after its "/end"
        // is a mismatch. A mismatching name is consumed but not appended, and the loop carries on
        // at this level.
        if (haveName && endName == beginName) {
            appendPrevious(Ident);
        } else {
            ok_ = false;
            lexer_.syntaxError("End of block mismatch \"" + std::string(endName) +
                               "\", expected \"" + std::string(beginName) + "\"");
        }
    }
}

} // namespace A2L
