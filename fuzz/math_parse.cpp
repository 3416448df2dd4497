// Parses untrusted bytes, read as UTF-16 units (low byte first), as a math
// text into a builder that records every call, with tokens. Every parse ends
// with a status: ProgramEnd last on success; on failure one position inside
// the text and a message. Tokens lie inside the text.
#include "analysis/math/MathGrammar.h"
#include "analysis/math/testsupport/RecordingMathBuilder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string units;
    units.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const korr::String text = korr::String::fromUtf16(units.data(), units.size());
    const auto length = static_cast<std::int32_t>(text.toUtf16().size());

    lumo::test::RecordingMathBuilder builder;
    std::vector<lumo::MathToken> tokens;
    const lumo::MathStatus status = lumo::parseMathProgram(text, builder, &tokens);

    if (status.length != 1)
        std::abort();
    if (status.ok) {
        if (!status.message.empty() || builder.calls.empty() ||
            builder.calls.back() != "op ProgramEnd")
            std::abort();
    } else if (status.message.empty() || status.position < 0 || status.position > length) {
        std::abort();
    }
    for (const lumo::MathToken& token : tokens)
        if (token.begin < 0 || token.begin > token.end || token.end > length)
            std::abort();
    return 0;
}
