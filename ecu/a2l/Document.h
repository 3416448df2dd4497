#pragma once
// The document of an A2L file: its sources, its token list, its reporter slot
// (a built-in throwing reporter and a pointer to the current one), its
// line-break text (LF until a file says otherwise) and whether A2ML sections
// are interpreted (off by default: A2ML is kept unparsed and IF_DATA read
// generically). Belongs to one thread at a time.
#include "ecu/a2l/Reporter.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/TokenList.h"

#include <string>

namespace A2L {

class Document
{
public:
    Document() : tokens_(&sources_) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    SourceSet& sources() { return sources_; }
    const SourceSet& sources() const { return sources_; }
    TokenList& tokens() { return tokens_; }
    const TokenList& tokens() const { return tokens_; }

    // The current reporter; null when a caller installed none.
    Reporter* reporter() const { return reporter_; }
    void setReporter(Reporter* reporter) { reporter_ = reporter; }
    // Back to the built-in throwing reporter.
    void resetReporter() { reporter_ = &throwing_; }

    const std::string& lineBreak() const { return lineBreak_; }
    void setLineBreak(std::string text) { lineBreak_ = std::move(text); }

    bool interpretA2ml() const { return interpretA2ml_; }
    void setInterpretA2ml(bool on) { interpretA2ml_ = on; }

    // Location of a token's view (empty for tokens made by program and for
    // comments).
    Location location(Token token) const;
    // The same, searched from where `hint` was left (SourceSet::locationAt).
    Location location(Token token, LocationHint& hint) const;

    // Frees the tokens and the sources; the reporter and the options stay.
    void clear()
    {
        tokens_.clear();
        sources_.clear();
    }

private:
    SourceSet sources_;
    TokenList tokens_;
    ThrowingReporter throwing_;
    Reporter* reporter_ = &throwing_;
    std::string lineBreak_ = "\n";
    bool interpretA2ml_ = false;
};

} // namespace A2L
