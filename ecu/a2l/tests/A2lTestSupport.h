#pragma once
// Helpers of the A2L reader tests: lexing a text, collecting reports, writing
// files into a temporary folder.
#include "ecu/a2l/Document.h"
#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/Reporter.h"
#include "ecu/a2l/Symbol.h"

#include <filesystem>
#include <string>
#include <vector>

namespace a2ltest {

// Keeps every report.
class CollectingReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report& report) override { reports.push_back(report); }
    std::vector<A2L::Report> reports;
};

struct LexedToken
{
    A2L::Symbol kind;
    std::string text;
};

// The tokens the lexer alone reads from `text` (no block checks); reports go
// to `reporter` when given.
std::vector<LexedToken> lexAll(const std::string& text,
                               A2L::Lexer::Mode mode = A2L::Lexer::Mode::A2l,
                               A2L::Reporter* reporter = nullptr);

// Loads `text` into the document and appends every token the lexer reads
// (no block checks) to its token list; reports go to the document's reporter.
void tokenize(A2L::Document& document, const std::string& text,
              A2L::Lexer::Mode mode = A2L::Lexer::Mode::A2l);

// Writes bytes to a file.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace a2ltest
