#pragma once
// An A2L file (type code 0x3001): its document (sources, token list,
// reporter, options) and the three keywords at its root, ASAP2_VERSION,
// A2ML_VERSION and PROJECT, which may stand in any order.
//
// load() first clears the tree (the three slots), the tokens and the sources
// and sets the line break back to "\n"; a file is thus reloaded whole. It
// then loads the main source from a path or a memory block and parses it. A
// source that cannot be loaded (3000, 3001) is reported with the path as text
// and no location to the current reporter, and its code returned. Otherwise
// the result is 1000 when the tokenizing step failed (a "/end" naming another
// block), else the cursor's status after reading the tree: the code of the
// last problem recorded (0 for none; 3009 for a repeated optional child,
// ...). Codes 0 and from 4000 on are success. With the default throwing
// reporter errors leave as A2L::ReporterError; encoding problems as
// A2L::EncodingError; a problem in the very first token raises the lexer's
// own exception.
//
// Reading the root stops without a report at the first keyword that is not
// one of the three (text after it is left in the token list unread, from
// unreadToken() on). The
// line break is that of the first whitespace token holding a CR or LF: CR LF
// when its first LF directly follows its first CR, CR when it holds a CR
// otherwise, LF when it holds none.
//
// write() brings the token list up to date with the tree and returns the
// file's text: unchanged parts come back exactly as they were read. A new
// line starts with the file's line break; each keyword level indents by two
// blanks.
//
// A large source (one, at least kBytesPerToken times parallelReadTokens()
// bytes, more than one processor) has the tokens of its MODULE's later
// children lexed on a second thread while this one lexes the rest: from the
// first "/begin" of a keyword only MODULE holds after the middle of the
// text, up to the "/end" that closes the MODULE, into a token list of that
// thread's own. They are appended when this lexing arrives exactly at that
// "/begin" inside the MODULE, in A2L mode, and that thread met no problem
// and no include; else (or when an include comes first) this one lexes them
// itself. The token list is the same either way.
//
// A large file (one source, A2ML not interpreted, at least
// parallelReadTokens() tokens, more than one processor) has its MODULE's
// later children read on a second thread while this one reads the rest:
// from a child "/begin" near the middle of the tokens on, into a module of
// that thread's own, whose children the MODULE takes when its own reading
// arrives there. That thread stops at its first problem, and its children
// are taken only when it met none and the MODULE's reading arrives exactly
// at its first token with no optional child that both filled; else the
// MODULE reads them itself as without it. The tree, the reports and the
// result are the same either way.
// Single-threaded otherwise.
#include "ecu/a2l/Document.h"
#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/Ptr.h"

#include <string>

namespace A2L {

class File : public Node
{
public:
    static constexpr std::uint16_t kKind = 0x3001;

    File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() override;

    Document& document() { return document_; }
    const Document& document() const { return document_; }
    Document* ownerDocument() const override { return const_cast<Document*>(&document_); }

    int load(const std::string& path);
    int load(const std::string& name, const char* bytes, std::size_t length);
    // Lexes the loaded main source and reads the keywords.
    int parse();

    using Object::parse;
    using Object::write;
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;
    // kSlot + 0, 1, 2: the ASAP2_VERSION, A2ML_VERSION and PROJECT slots.
    Object* child(int index) const override;

    // Writes the tree into the token list and returns the file's text.
    std::string write();

    Ptr<A2L::ASAP2_VERSION> ASAP2_VERSION;
    Ptr<A2L::A2ML_VERSION> A2ML_VERSION;
    Ptr<A2L::PROJECT> PROJECT;

    // Where the reading of the root stopped: the token (possibly trivia) at
    // which text that begins none of the three keywords starts; null when
    // the root was read to the end of the input.
    Token unreadToken() const { return unread_; }

    // The fewest tokens whose MODULE is read on two threads (see above);
    // kNoParallelRead: never. By default about a million tokens (a file of
    // some 4 to 5 MB): below that the second thread's start, its own arena
    // and the hand-over took what it saved (measured: 0.9 to 1.1 times one
    // thread's wall time at 1.4 to 1.7 times its processor time on 2 to
    // 4.5 MB), from about 9 MB on it saves a tenth to a third of the wall time.
    static constexpr std::uint32_t kDefaultParallelReadTokens = 1u << 20;
    static constexpr std::uint32_t kNoParallelRead = 0xFFFFFFFFu;
    std::uint32_t parallelReadTokens() const { return parallelReadTokens_; }
    void setParallelReadTokens(std::uint32_t tokens) { parallelReadTokens_ = tokens; }
    // Whether the last parse took children read on the second thread.
    bool tookChildrenReadAhead() const { return tookAhead_; }
    // Whether the last parse took tokens lexed on the second thread.
    bool tookTokensReadAhead() const { return tookTokensAhead_; }
    // A source of parallelReadTokens() times this many bytes or more has
    // its tokens lexed on two threads.
    static constexpr std::uint64_t kBytesPerToken = 4;
    // Where in the text (in per cent) the search for the second thread's
    // first token begins.
    static constexpr std::size_t kTokensAheadFrom = 55;

private:
    int loaded(const std::string& path, int code);
    void clearTree();

    Document document_;
    // The tree read from the text lives here; released after the tree.
    NodeArena arena_;
    // The nodes of the children read on the second thread.
    NodeArena aheadArena_;
    Token unread_;
    std::uint32_t parallelReadTokens_ = kDefaultParallelReadTokens;
    bool tookAhead_ = false;
    bool tookTokensAhead_ = false;
};

} // namespace A2L
