// The math formula lexer styles whatever the user types or pastes, with
// word lists that come from definitions: any bytes are split into three
// word lists and a text (at the first three zero bytes), then styled whole
// and from a range chosen by two bytes of the input, in any starting style.
// Every byte of a range gets one style of the table, and a range styled
// from the start of the text in the default style matches the whole.
#include "gui/controls/MathFormulaLexer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t rangeByte = data[0];
    const int initialStyle = data[1] % 16;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    txcore::MathFormulaLexer lexer;
    for (int list = 0; list < txcore::MathFormulaLexer::kWordLists; ++list) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos)
            break;
        lexer.setWordList(list, rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    const std::vector<std::uint8_t> whole = lexer.style(rest, 0, rest.size());
    if (whole.size() != rest.size())
        __builtin_trap();
    for (std::uint8_t style : whole)
        if (style > txcore::MathDollarNumber)
            __builtin_trap();

    const std::size_t start = rest.empty() ? 0 : rangeByte % (rest.size() + 1);
    const std::vector<std::uint8_t> part =
        lexer.style(rest, start, rest.size() - start, initialStyle);
    if (part.size() != rest.size() - start)
        __builtin_trap();
    for (std::uint8_t style : part)
        if (style > txcore::MathDollarNumber)
            __builtin_trap();
    if (lexer.style(rest, 0, rest.size(), txcore::MathDefault) != whole)
        __builtin_trap();
    return 0;
}
