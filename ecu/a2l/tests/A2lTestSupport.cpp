/*
 * Runs the lexer alone over a text in memory, into plain pairs or into a document's token list,
 * and writes files byte for byte.
 */
#include "A2lTestSupport.h"

#include "ecu/a2l/InputStack.h"
#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/TokenListBuilder.h"

#include <fstream>

namespace a2ltest {

std::vector<LexedToken> lexAll(const std::string& text, A2L::Lexer::Mode mode,
                               A2L::Reporter* reporter)
{
    A2L::SourceSet sources;
    sources.loadMemory("test.a2l", text.data(), text.size());
    A2L::InputStack input(sources);
    A2L::Lexer lexer(input, mode, reporter);
    std::vector<LexedToken> tokens;
    // The end is tested before a token is stored, so it never becomes an entry and an empty text
    // gives an empty vector.
    while (!lexer.atEnd()) {
        tokens.push_back({lexer.kind(), std::string(lexer.current().text())});
        lexer.next();
    }
    return tokens;
}

void tokenize(A2L::Document& document, const std::string& text, A2L::Lexer::Mode mode)
{
    // Clearing first lets a test put several texts through one document in turn.
    document.clear();
    document.sources().loadMemory("test.a2l", text.data(), text.size());
    A2L::InputStack input(document.sources());
    A2L::Lexer lexer(input, mode, document.reporter());
    std::string scratch;
    while (!lexer.atEnd()) {
        A2L::TokenListBuilder::appendLexeme(document.tokens(), lexer.current(), lexer.kind(),
                                            scratch);
        lexer.next();
    }
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode keeps line breaks as given on every platform.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace a2ltest
