#pragma once
// Runs the lexer over a whole file and appends every token to the token list
// while checking that each "/begin X" has its "/end X". Between "/begin" and
// its name one whitespace or comment token may stand. The content of
// "/begin A2ML" is lexed in A2ML mode. An "/end" with no open block ends the
// run; the rest of the file is not read.
//
// A mismatched "/end" clears ok() and reports code 1000 "End of block mismatch
// \"FOUND\", expected \"BEGUN\""; a missing token reports 1001 (unexpected
// symbol). Blocks nested deeper than kMaxBlockDepth report 1000 and clear
// ok(), so no file can exhaust the stack of the readers that follow. Errors go
// through the lexer (its reporter, or its exceptions). Lives for one parse.
#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/TokenList.h"

namespace A2L {

class TokenListBuilder
{
public:
    static constexpr int kMaxBlockDepth = 256;

    TokenListBuilder(Lexer& lexer, TokenList& tokens) : lexer_(lexer), tokens_(tokens) {}

    // The tokens of a part of the main source read ahead (on another thread)
    // from `at`, a "/begin" at block depth `depth`, up to the "/end" that
    // closes the block holding it. When the run arrives at exactly that
    // token, at that depth and in A2L mode, take() is asked to append them
    // and restart the lexer after them (true), or to leave both as they are
    // (false); arriving anywhere else past it, or at an include before it
    // (which adds to the sources), drop() is called. Either is called at
    // most once.
    class Splice
    {
    public:
        virtual ~Splice() = default;
        virtual bool take(TokenList& tokens, Lexer& lexer) = 0;
        virtual void drop() = 0;
        const Source* source = nullptr;
        const char* at = nullptr;
        int depth = 0;
    };

    void run() { pass(0); }
    // Runs as inside blocks nested `depth` deep: up to an "/end" that closes
    // none of the blocks the run opens, which is left current.
    void runNested(int depth) { pass(depth); }
    void setSplice(Splice* splice) { splice_ = splice; }
    bool ok() const { return ok_; }
    // Off: every token the lexer's usual way, none through its plain runs
    // (for tests that compare the two).
    void setPlainRuns(bool on) { plainRuns_ = on; }

    // Appends one lexeme as a token of `kind` (`scratch` holds a value while
    // it is appended).
    static Token appendLexeme(TokenList& tokens, const Lexer::Lexeme& lexeme, Symbol kind,
                              std::string& scratch);

private:
    void pass(int depth);
    // Takes the current token: reads the next one, appends the taken one.
    Token take();
    bool expect(Symbol kind);
    Token appendPrevious(Symbol kind);
    // Whether the current token is at or past the splice's token.
    bool reachedSplice() const
    {
        return splice_ && lexer_.current().source == splice_->source &&
               lexer_.current().rawBegin >= splice_->at;
    }
    // At or past the splice's token: takes it or drops it.
    void arriveAtSplice(int depth);

    Lexer& lexer_;
    TokenList& tokens_;
    bool ok_ = true;
    bool plainRuns_ = true;
    Splice* splice_ = nullptr;
    std::string rawValue_;
};

} // namespace A2L
