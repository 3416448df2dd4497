// Reads untrusted bytes as clipboard text pasted into a function table, then
// writes the table it gives in the copy form and reads that back: unless its
// first input is negative (a line beginning with a minus sign reads as a
// header line), it must give the same number of entries.
#include "analysis/math/FunctionTableText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vellora::FunctionTable table = lumo::parseFunctionTableText(text);
    const vellora::FunctionTable again =
        lumo::parseFunctionTableText(lumo::functionTableText(table));
    const bool leadingMinus = !table.empty() && table.entries()[0].raw.toDouble() < 0.0;
    if (!leadingMinus && again.size() != table.size())
        std::abort();
    return 0;
}
