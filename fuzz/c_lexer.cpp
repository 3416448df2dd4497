// Scans untrusted bytes with the lexer of the C-like language.
#include "core/foundation/parsers/CLexer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace korr::parsers;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Source source(std::string_view(reinterpret_cast<const char*>(data), size));
    lang_c::CLexer lexer(source);
    lexer.addName(0, "size_t", lang_c::Symbol::TypedefName);
    lexer.addName(1, "RED", lang_c::Symbol::EnumLiteral);
    try {
        // Each token consumes at least one byte; a preprocessor line adds
        // one token that may consume none.
        for (std::size_t tokens = 0;; ++tokens) {
            if (tokens > 2 * size + 2)
                std::abort();
            lexer.scan();
            if (lexer.symbol() == lang_c::Symbol::EndOfInput)
                break;
        }
    } catch (const ErrorException&) {
    }
    return 0;
}
