// Untrusted bytes as the co-processor version text a unit reports: reading
// must never crash, and the order must be a strict weak order (irreflexive,
// asymmetric, consistent with equality) between the text and its halves.
#include "ecu/transactions/CoProVersion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t half = size / 2;
    const vellora::CoProVersion whole(korr::String::fromUtf8(bytes));
    const vellora::CoProVersion first(korr::String::fromUtf8(bytes.substr(0, half)));
    const vellora::CoProVersion second(korr::String::fromUtf8(bytes.substr(half)));
    for (const auto* a : {&whole, &first, &second}) {
        require(!(*a < *a));
        require(*a == *a);
        for (const auto* b : {&whole, &first, &second}) {
            require(!(*a < *b && *b < *a));
            require((*a == *b) == (*b == *a));
        }
    }
    return 0;
}
