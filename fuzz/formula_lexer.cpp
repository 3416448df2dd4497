// Scans untrusted bytes with the lexer of the formula language.
#include "core/foundation/parsers/FormulaLexer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace korr::parsers;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Source source(std::string_view(reinterpret_cast<const char*>(data), size));
    ListReporter reporter;
    lang_formula_a2l::FormulaLexer lexer(source, &reporter);
    // Registers one known name, so that input can also reach the path that turns a name into a
    // reference.
    lexer.addName(0, "rpm", lang_formula_a2l::Symbol::ChannelReference);
    for (std::size_t tokens = 0;; ++tokens) {
        if (tokens > size + 1)
            std::abort(); // every token consumes input
        lexer.scan();
        // An undefined symbol with an empty span marks the end; one that covers text does not stop
        // the scan.
        if (lexer.symbol() == lang_formula_a2l::Symbol::Undefined && lexer.token().span.empty())
            break;
    }
    // However many bad tokens the input holds, at most one message may be reported.
    if (reporter.records.size() > 1)
        std::abort();
    return 0;
}
