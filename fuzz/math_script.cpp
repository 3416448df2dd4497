// Reads untrusted bytes as a math script the user types: the first two bytes
// give a caret position, the rest are UTF-16 units (low byte first). The
// lexer styles every unit with a known style; the completion scan, its word
// and the call tip's function name stay inside the text.
#include "analysis/math/MathScriptLexer.h"
#include "analysis/math/MathScriptPanelModel.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned caretSeed = data[0] | (data[1] << 8);
    std::u16string text;
    text.reserve(size / 2);
    for (std::size_t i = 2; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    static const lumo::MathScriptLexer lexer("abs min max ", "PI e ");
    const auto styles = lexer.style(text);
    if (styles.size() != text.size())
        std::abort();
    for (lumo::MathScriptStyle style : styles)
        if (static_cast<int>(style) >= lumo::mathScriptStyleCount)
            std::abort();

    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t caret :
         {length, std::int32_t(caretSeed % (text.size() + 1)), -1, length + 1}) {
        for (lumo::CompletionKind initial :
             {lumo::CompletionKind::None, lumo::CompletionKind::Identifier,
              lumo::CompletionKind::Unit}) {
            const lumo::CompletionContext context =
                lumo::mathCompletionContext(text, caret, initial);
            if (context.wordStart < 0 || context.wordStart > length)
                std::abort();
            const std::u16string word = lumo::mathCompletionWord(text, context);
            if (word.size() > text.size() - std::size_t(context.wordStart))
                std::abort();
        }
        if (const auto name = lumo::mathCallTipName(text, caret))
            if (name->empty() || name->size() > text.size())
                std::abort();
    }
    return 0;
}
