// Reads untrusted bytes as extended JSON with the pull parser, generically
// and grammar-style (throwing the symbol errors), or through a reporter.
#include "core/foundation/json/JsonxParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using korr::parsers::ErrorException;
using korr::parsers::ListReporter;
using korr::parsers::Source;
using korr::parsers::lang_jsonx::Parser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte only picks the mode and the rest is the text: a byte of 5 gives mode 2, and a
    // one-byte input parses empty text.
    const int mode = data[0] % 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    Source source(text);
    ListReporter reporter;
    Parser parser(source, mode == 2 ? nullptr : &reporter);
    try {
        switch (mode) {
        case 0: {
            std::size_t steps = 0;
            while (parser.next())
                if (++steps > 2 * size + 2)
                    std::abort(); // every step consumes a token
            break;
        }
        case 1:
            parser.start();
            while (parser.skipValue()) {
            }
            break;
        default:
            parser.start();
            parser.expectBeginObject();
            while (parser.acceptKey()) {
                if (parser.acceptKey("skip"))
                    parser.skipValue();
                else
                    parser.expectValue();
                // An accepted value may be just the opening of an array, so the rest is skipped
                // before the loop asks for the next key.
                if (parser.acceptedSymbol() == korr::parsers::lang_jsonx::Symbol::BeginArray)
                    parser.skipValue();
            }
            parser.expectEndObject();
            break;
        }
    } catch (const ErrorException&) {
    }
    // Malformed text thrown as ErrorException is a normal outcome and ends here too; another
    // exception type would escape and fail the run.
    return 0;
}
