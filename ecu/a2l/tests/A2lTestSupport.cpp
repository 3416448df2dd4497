#include "A2lTestSupport.h"

#include "ecu/a2l/InputStack.h"
#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/SourceSet.h"

#include <fstream>

namespace a2ltest {

std::vector<LexedToken> lexAll(const std::string& text, int mode, A2L::Reporter* reporter)
{
    A2L::SourceSet sources;
    sources.loadMemory("test.a2l", text.data(), text.size());
    A2L::InputStack input(sources);
    A2L::Lexer lexer(input, mode, reporter);
    std::vector<LexedToken> tokens;
    while (!lexer.atEnd()) {
        tokens.push_back({lexer.kind(), std::string(lexer.current().text())});
        lexer.next();
    }
    return tokens;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace a2ltest
