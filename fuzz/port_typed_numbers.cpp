// Arbitrary bytes as the text typed into a port panel's number field (a
// baud rate): reading never crashes nor throws, and a number it gives reads
// back from its own decimal text.
#include "app/ports/TypedNumbers.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const std::int64_t value = txcore::decimalOrZero(text);
    const korr::String again = korr::String::fromUtf8(std::to_string(value));
    if (txcore::decimalOrZero(again) != value)
        std::abort();
    return 0;
}
